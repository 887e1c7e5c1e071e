/*
 * Joins a graph and its input data to the code that draws and picks it: a drawer and a picker,
 * each made at its first use. Drawing and its preparation both go to the drawer and hide the
 * labels in the same way while the drawing is coarse. An observer made by the first version query
 * follows the graph and the properties read by the drawing, and replaces its version number when
 * it hears of a change. A second observer, registered from construction, only clears the graph
 * pointer when the graph is destroyed, and picks and the bounding box test that pointer first.
 */
#include "host/ogl/GlGraphComposite.h"

#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/internal/ClusterLayer.h"
#include "host/ogl/internal/ElementGeometry.h"
#include "host/ogl/internal/GraphDrawer.h"
#include "host/ogl/internal/EdgeLabels.h"
#include "host/ogl/internal/RecordDrawing.h"
#include "host/ogl/internal/GraphPicker.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace zvr {

namespace {
// Versions are unique across composites, so that a composite made where a deleted one lived
// never repeats its predecessor's version.
std::atomic<std::uint64_t> lastVersion{0};
// The first number given is 1, which leaves 0 to an observer that has not bound yet. The atomic
// increment keeps two threads from getting the same number.
std::uint64_t nextVersion() { return ++lastVersion; }
} // namespace

/// Counts the changes of what a composite draws: observes the graph and the properties in use,
/// and follows the rebinding of roles.
class GlGraphComposite::DrawingObserver : public Observer {
public:
  explicit DrawingObserver(GlGraphComposite* c) : composite(c) {}
  ~DrawingObserver() override { detach(); }

  // Binds lazily: an event only clears `attached`, and the next call here registers again and
  // takes a new version. When nothing was rebound, a call just compares and returns the stored
  // number.
  std::uint64_t currentVersion() {
    GlGraphInputData* data = composite->getInputData();
    if (!attached || data->getRoleVersion() != roleVersion || composite->getGraph() != graph) {
      // Must come before the new graph is stored, as detach unregisters through these same fields
      // and then clears them.
      detach();
      graph = composite->getGraph();
      roleVersion = data->getRoleVersion();
      if (graph) graph->addObserver(this);
      // This call makes the defaults of roles still unset, but does not raise the role version, so
      // the value stored just above stays current.
      for (PropertyInterface* p : data->getPropertiesInUse()) {
        observed.push_back(p); // each once: the set in use holds each once
        p->addObserver(this);
      }
      // And what the drawing reads besides the roles.
      IntegerProperty* styles = nullptr;
      DoubleProperty* penWidths = nullptr;
      StringProperty* justifications = nullptr;
      GraphDrawer::styleInputs(graph, styles, penWidths, justifications);
      // Any of these may be null, or may hold a role as well. Skipping those already listed keeps
      // one entry per property, so that detach leaves each one once.
      for (PropertyInterface* p : {static_cast<PropertyInterface*>(styles), static_cast<PropertyInterface*>(penWidths),
                                   static_cast<PropertyInterface*>(justifications),
                                   static_cast<PropertyInterface*>(RecordDrawing::labelsOf(graph)),
                                   static_cast<PropertyInterface*>(EdgeLabels::placesOf(graph))})
        if (p && std::find(observed.begin(), observed.end(), p) == observed.end()) {
          observed.push_back(p);
          p->addObserver(this);
        }
      attached = true;
      version = nextVersion();
    }
    return version;
  }
  void bump() { version = nextVersion(); }

  void treatEvent(const Event& event) override {
    Observable* sender = event.sender();
    // The dying sender is struck from the record without a call to it; otherwise the next detach
    // would go through a dangling pointer.
    if (event.type() == Event::DELETED) {
      if (sender == static_cast<Observable*>(graph)) graph = nullptr;
      observed.erase(std::remove_if(observed.begin(), observed.end(),
                                    [sender](PropertyInterface* p) { return static_cast<Observable*>(p) == sender; }),
                     observed.end());
      attached = false; // bind again at the next question
      bump();
      return;
    }
    if (const auto* ge = dynamic_cast<const GraphEvent*>(&event)) {
      // A STYLE, PEN_WIDTH or LABEL_JUSTIFICATION property may have come or gone: bind again at the next question.
      if (ge->getType() == GraphEvent::ADD_LOCAL_PROPERTY || ge->getType() == GraphEvent::AFTER_DEL_LOCAL_PROPERTY)
        attached = false;
    }
    if (const auto* pe = dynamic_cast<const PropertyEvent*>(&event)) {
      switch (pe->getType()) {
      // These events come before the value is written, so the current version still describes the
      // drawing.
      case PropertyEvent::BEFORE_SET_NODE_VALUE:
      case PropertyEvent::BEFORE_SET_ALL_NODE_VALUE:
      case PropertyEvent::BEFORE_SET_EDGE_VALUE:
      case PropertyEvent::BEFORE_SET_ALL_EDGE_VALUE:
        return;
      default:
        break;
      }
    }
    bump();
  }

private:
  // Works from what was registered, not from the composite's present graph, which may differ by
  // now.
  void detach() {
    for (PropertyInterface* p : observed) p->removeObserver(this);
    observed.clear();
    if (graph) graph->removeObserver(this);
    graph = nullptr;
    attached = false;
  }

  GlGraphComposite* composite;
  Graph* graph = nullptr;
  std::vector<PropertyInterface*> observed;
  unsigned int roleVersion = 0;
  // False asks for a new binding; the old registrations may still stand until detach ends them.
  bool attached = false;
  std::uint64_t version = 0;
};

// Clears only the pointer: the input data, picker and drawer stay until the composite goes.
void GlGraphComposite::GraphWatch::treatEvent(const Event& event) {
  if (event.type() == Event::DELETED && event.sender() == static_cast<Observable*>(composite->graph))
    composite->graph = nullptr;
}

GlGraphComposite::GlGraphComposite(Graph* g, GlGraphRenderer* r) : graph(g), renderer(r), inputData(g) {
  if (graph) graph->addDeletionObserver(&graphWatch);
}

GlGraphComposite::~GlGraphComposite() {
  // Its destructor unregisters from the properties, some of which the input data owns and deletes,
  // so it has to run while they live.
  drawingObserver.reset();
  // The picker and the drawer observe properties of the input data: they go first.
  picker.reset();
  drawer.reset();
  if (graph) graph->removeObserver(&graphWatch);
}

GraphPicker& GlGraphComposite::ensurePicker() {
  if (!picker) picker.reset(new GraphPicker(this));
  return *picker;
}

GraphDrawer& GlGraphComposite::ensureDrawer() {
  if (!drawer) drawer.reset(new GraphDrawer(this));
  return *drawer;
}

// The budget is kept in the drawer, so setting it makes one even before the first draw.
void GlGraphComposite::setDrawingSlice(std::size_t vertices) { ensureDrawer().setSliceBudget(vertices); }

void GlGraphComposite::restartDrawing() { ensureDrawer().restartSlices(); }

bool GlGraphComposite::prepareDrawing(Camera* camera, double seconds) {
  GraphDrawer& d = ensureDrawer();
  if (!coarseDrawing) return d.prepare(camera, seconds);
  // With the parameters of the coarse draw, which it then finds prepared.
  const GlGraphRenderingParameters full = parameters;
  // Written straight to the member, not through setRenderingParameters, so that this passing
  // change does not raise the drawing version.
  parameters.setViewNodeLabel(false);
  parameters.setViewEdgeLabel(false);
  const bool ready = d.prepare(camera, seconds);
  parameters = full;
  return ready;
}

// Without a drawer no frame is pending, hence true.
bool GlGraphComposite::drawingFinished() const { return !drawer || drawer->lastSliceFinished(); }

bool GlGraphComposite::drawingBegan() const { return !drawer || drawer->lastSliceBegan(); }

void GlGraphComposite::draw(float, Camera* camera) {
  GraphDrawer& d = ensureDrawer();
  if (!coarseDrawing) {
    d.draw(camera, statistics);
    return;
  }
  // The drawer is given no parameters here, so the composite's own are changed for the call and
  // put back after it.
  const GlGraphRenderingParameters full = parameters;
  parameters.setViewNodeLabel(false);
  parameters.setViewEdgeLabel(false);
  d.draw(camera, statistics);
  parameters = full;
}

bool GlGraphComposite::getDrawingVersion(std::uint64_t& version) {
  if (!drawingObserver) drawingObserver.reset(new DrawingObserver(this));
  version = drawingObserver->currentVersion();
  return true;
}

// Without an observer no version was ever given out, so there is none to outdate.
void GlGraphComposite::parametersChanged() {
  if (drawingObserver) drawingObserver->bump();
}

// Without a graph, the box is returned as constructed, never expanded.
BoundingBox GlGraphComposite::getBoundingBox() {
  BoundingBox box;
  if (!graph) return box;
  const GlGraphInputData& data = inputData;
  // Extents reach from the centre to each side: a node at (10, 5) with extents 2 and 1 adds the
  // corners (8, 4) and (12, 6). Hidden nodes still add their layout points.
  if (parameters.isDisplayNodes())
    for (node n : iterate(graph->getNodes())) {
      const NodeGeometry g = nodeGeometry(data, n);
      box.expand(Coord(g.center[0] - g.extentX(), g.center[1] - g.extentY(), g.center[2]));
      box.expand(Coord(g.center[0] + g.extentX(), g.center[1] + g.extentY(), g.center[2]));
    }
  else
    for (node n : iterate(graph->getNodes())) box.expand(data.getElementLayout()->getNodeValue(n));
  // Bends are enough, since the points of the end nodes are in the box already.
  if (parameters.isDisplayEdges())
    for (edge e : iterate(graph->getEdges()))
      for (const Coord& bend : data.getElementLayout()->getEdgeValue(e)) box.expand(bend);
  // The clusters' boxes and the labels of the graph and its clusters.
  std::vector<ClusterLayer::Box> clusters;
  std::vector<ClusterLayer::Label> labels;
  ClusterLayer::collect(graph, data, clusters, labels);
  for (const ClusterLayer::Box& c : clusters) {
    box.expand(Coord(c.x0, c.y0, 0.f));
    box.expand(Coord(c.x1, c.y1, 0.f));
  }
  // Labels carry a centre and full sizes, hence the halves: a width of 6 around x = 4 covers 1 to
  // 7.
  for (const ClusterLayer::Label& l : labels) {
    box.expand(Coord(l.center[0] - l.width / 2.f, l.center[1] - l.height / 2.f, 0.f));
    box.expand(Coord(l.center[0] + l.width / 2.f, l.center[1] + l.height / 2.f, 0.f));
  }
  return box;
}

// Returns before ensurePicker when there is no graph, so no picker is made and `hits` keeps what
// it held.
void GlGraphComposite::pick(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                            std::vector<GraphPickHit>& hits) {
  if (!graph) return;
  ensurePicker().pick(camera, x, y, width, height, nodes, edges, hits);
}

void GlGraphComposite::pickBruteForce(const Camera& camera, int x, int y, int width, int height, bool nodes,
                                      bool edges, std::vector<GraphPickHit>& hits) {
  if (!graph) return;
  ensurePicker().pickBruteForce(camera, x, y, width, height, nodes, edges, hits);
}

void GlGraphComposite::buildPickingIndex() { ensurePicker().rebuild(); }

// The counters here and below only look at the picker and never make one: before it exists they
// answer 0.
std::size_t GlGraphComposite::getPickingIndexCapacity() const { return picker ? picker->indexCapacity() : 0; }
unsigned int GlGraphComposite::getPickingIndexBuildCount() const {
  return getNodeIndexBuildCount() + getEdgeIndexBuildCount();
}
unsigned int GlGraphComposite::getNodeIndexBuildCount() const { return picker ? picker->nodeBuildCount() : 0; }
unsigned int GlGraphComposite::getEdgeIndexBuildCount() const { return picker ? picker->edgeBuildCount() : 0; }

void GlGraphComposite::buildNodePickingIndexInBackground() {
  if (graph) ensurePicker().buildNodesInBackground();
}

// The limit lives in the picker, so this makes one, though no index is asked for here.
void GlGraphComposite::setPickingDirectScanLimit(unsigned int elements) {
  ensurePicker().setDirectScanLimit(elements);
}

} // namespace zvr
