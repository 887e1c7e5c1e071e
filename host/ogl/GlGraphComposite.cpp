#include "host/ogl/GlGraphComposite.h"

#include "host/core/Graph.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/internal/GraphDrawer.h"
#include "host/ogl/internal/GraphPicker.h"

namespace zvr {

GlGraphComposite::GlGraphComposite(Graph* g, GlGraphRenderer* r)
    : graph(g), renderer(r), inputData(new GlGraphInputData(g)), picker(new GraphPicker(this)),
      drawer(new GraphDrawer(this)) {}

GlGraphComposite::~GlGraphComposite() = default;

void GlGraphComposite::draw(float, Camera*) {}

BoundingBox GlGraphComposite::getBoundingBox() { return BoundingBox(); }

void GlGraphComposite::pick(const Camera&, int, int, int, int, bool, bool, std::vector<GraphPickHit>&) {}

void GlGraphComposite::pickBruteForce(const Camera&, int, int, int, int, bool, bool, std::vector<GraphPickHit>&) {}

void GlGraphComposite::buildPickingIndex() {}

} // namespace zvr
