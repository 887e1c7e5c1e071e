#include "host/ogl/GlGraphComposite.h"

#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/internal/ElementGeometry.h"
#include "host/ogl/internal/GraphDrawer.h"
#include "host/ogl/internal/GraphPicker.h"

namespace zvr {

GlGraphComposite::GlGraphComposite(Graph* g, GlGraphRenderer* r)
    : graph(g), renderer(r), inputData(new GlGraphInputData(g)) {
  picker.reset(new GraphPicker(this));
  drawer.reset(new GraphDrawer(this));
}

GlGraphComposite::~GlGraphComposite() {
  // The picker observes properties of the input data: it goes first.
  picker.reset();
  drawer.reset();
  inputData.reset();
}

void GlGraphComposite::draw(float, Camera* camera) { drawer->draw(camera, statistics); }

BoundingBox GlGraphComposite::getBoundingBox() {
  BoundingBox box;
  if (!graph) return box;
  const GlGraphInputData& data = *inputData;
  if (parameters.isDisplayNodes())
    for (node n : iterate(graph->getNodes())) {
      const NodeGeometry g = nodeGeometry(data, n);
      box.expand(Coord(g.center[0] - g.extentX(), g.center[1] - g.extentY(), g.center[2]));
      box.expand(Coord(g.center[0] + g.extentX(), g.center[1] + g.extentY(), g.center[2]));
    }
  else
    for (node n : iterate(graph->getNodes())) box.expand(data.getElementLayout()->getNodeValue(n));
  if (parameters.isDisplayEdges())
    for (edge e : iterate(graph->getEdges()))
      for (const Coord& bend : data.getElementLayout()->getEdgeValue(e)) box.expand(bend);
  return box;
}

void GlGraphComposite::pick(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                            std::vector<GraphPickHit>& hits) {
  picker->pick(camera, x, y, width, height, nodes, edges, hits);
}

void GlGraphComposite::pickBruteForce(const Camera& camera, int x, int y, int width, int height, bool nodes,
                                      bool edges, std::vector<GraphPickHit>& hits) {
  picker->pickBruteForce(camera, x, y, width, height, nodes, edges, hits);
}

void GlGraphComposite::buildPickingIndex() { picker->rebuild(); }

std::size_t GlGraphComposite::getPickingIndexCapacity() const { return picker->indexCapacity(); }
unsigned int GlGraphComposite::getPickingIndexBuildCount() const { return picker->buildCount(); }

} // namespace zvr
