#include "host/ogl/internal/GraphPicker.h"

#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/internal/ElementGeometry.h"

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {
// Pixels around an edge's line that still pick it (plus half its drawn width).
constexpr float edgeTolerancePixels = 2.f;

// Most nodes a scan keeps its listing room for.
constexpr std::size_t keptScanNodes = 1 << 16;
// Room made at once for a scan's listing (the graph's count, which a decorator view may report
// for its underlying graph, up to this): a new composite's list then grows seldom if at all.
constexpr std::size_t reservedScanNodes = 1 << 14;

Iterator<node>* elementList(const Graph& graph, node) { return graph.getNodes(); }
Iterator<edge>* elementList(const Graph& graph, edge) { return graph.getEdges(); }

// Calls f on each of the graph's nodes (or edges, as ELEMENT says) in getNodes() (getEdges())
// order: read from the graph's own array when it keeps one, else listed. The array is valid only
// until the graph's elements change, so it is asked for anew each time and never kept.
template <class ELEMENT, class F> void forEachElement(const Graph& graph, F&& f) {
  const ELEMENT *first, *last;
  if (graph.elementArray(first, last)) {
    for (; first != last; ++first) f(*first);
    return;
  }
  for (ELEMENT x : iterate(elementList(graph, ELEMENT()))) f(x);
}

// How many elements the graph lists, counted up to `ceiling` (listed nodes first, then edges),
// after `already` counted; constant time for a graph that keeps arrays.
unsigned long long countEdgesUpTo(const Graph& graph, unsigned long long already, unsigned long long ceiling) {
  if (already >= ceiling) return already;
  const edge *first, *last;
  if (graph.edgeArray(first, last)) return std::min<unsigned long long>(already + (last - first), ceiling);
  for (edge e : iterate(graph.getEdges())) {
    (void)e;
    if (++already >= ceiling) break;
  }
  return already;
}

// The pick's world box widened by the edges' tolerance at this zoom: an edge meeting it is picked.
BoundingBox edgePickBox(const BoundingBox& box, const GlGraphRenderingParameters& params, double zoom) {
  const float tolerance = float((edgeTolerancePixels + 0.5f * std::max(1.f, params.getEdgeWidth())) / zoom);
  return BoundingBox(Coord(box[0][0] - tolerance, box[0][1] - tolerance, -1.f),
                     Coord(box[1][0] + tolerance, box[1][1] + tolerance, 1.f));
}

BoundingBox nodeBox(const NodeGeometry& g) {
  const float r = g.boundingRadius();
  return BoundingBox(Coord(g.center[0] - r, g.center[1] - r, 0.f), Coord(g.center[0] + r, g.center[1] + r, 0.f));
}


// Builds a node index of `graph` as `data` draws it into `grid`; `cell` receives the base cell
// chosen (also the edge index's). Returns the number of nodes listed. Reads only: safe on a
// worker thread while nothing writes.
std::size_t buildNodeGrid(const Graph& graph, const GlGraphInputData& data, SpatialGrid* grid, float& cell) {
  // Base cell: about two nodes per cell for an even spread, never smaller than a typical node.
  std::vector<NodeGeometry> geometries;
  std::vector<node> nodes;
  BoundingBox all;
  std::vector<float> radii;
  std::size_t listed = 0;
  forEachElement<node>(graph, [&](node n) {
    ++listed;
    const NodeGeometry g = nodeGeometry(data, n);
    if (grid) {
      geometries.push_back(g);
      nodes.push_back(n);
    }
    all.expand(g.center);
    if (radii.size() < 4096) radii.push_back(g.boundingRadius());
  });
  cell = 1.f;
  if (!radii.empty()) {
    const std::size_t count = grid ? nodes.size() : std::size_t(graph.numberOfNodes());
    std::nth_element(radii.begin(), radii.begin() + long(radii.size() / 2), radii.end());
    const float typical = 2.f * radii[radii.size() / 2];
    const double area = double(std::max(all.width(), 1e-6f)) * double(std::max(all.height(), 1e-6f));
    const float spread = float(std::sqrt(2.0 * area / double(std::max<std::size_t>(count, 1))));
    cell = std::max(typical, spread);
    if (!(cell > 0.f) || !std::isfinite(cell)) cell = std::max(all.width(), all.height()) > 0.f ? std::max(all.width(), all.height()) : 1.f;
  }
  if (!grid) return listed;
  grid->clear(cell);
  grid->reserveItems(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) grid->insertBox(nodes[i].id, nodeBox(geometries[i]));
  grid->prepareQueries();
  return listed;
}
} // namespace

struct GraphPicker::Pending {
  std::thread worker;
  SpatialGrid grid;
  float cell = 1.f;
  unsigned int reportedNodes = 0, reportedEdges = 0;
  // The elements listed, counted up to the scan ceiling of `limit` as scansDirectly counts them,
  // so that the first pick after it need not list the graph again.
  unsigned int limit = 0;
  unsigned long long listed = 0;
};

GraphPicker::GraphPicker(GlGraphComposite* c) : composite(c), graph(c->getGraph()) {
  // Observed from the start, so that the composite hears of the graph's destruction.
  if (graph) {
    graph->addObserver(this);
    graphObserved = true;
  }
}

GraphPicker::~GraphPicker() {
  finishBackground(true);
  detach();
}

void GraphPicker::detach() {
  if (layout) layout->removeObserver(this);
  if (size && size != layout) size->removeObserver(this);
  if (graph && graphObserved) graph->removeObserver(this);
  layout = size = nullptr;
  graphObserved = false;
}

void GraphPicker::setDirectScanLimit(unsigned int elements) {
  directScanLimit = elements;
  sizeKnown = false;
}

bool GraphPicker::scansDirectly(bool& nodesListed) {
  nodesListed = false;
  if (!graph || directScanLimit == 0) return false;
  const unsigned long long reported = (unsigned long long)graph->numberOfNodes() + graph->numberOfEdges();
  if (reported < directScanLimit) return true;
  const unsigned long long ceiling = (unsigned long long)directScanLimit * scanCeilingFactor;
  // A node index built ahead counted the elements as well (the first hover after a load need not
  // list a large graph's first elements on the GUI thread); the pick waits for it anyway.
  if (pending) finishBackground(false);
  if (!sizeKnown) {
    // Counted as listed: a decorator view may report its underlying graph's counts. At most the
    // ceiling. A graph keeping its nodes in an array tells their number at once (the scan reads
    // the array); otherwise the nodes listed are kept, so that a scan tests them without listing
    // them again.
    unsigned long long listed = 0;
    const node *first, *last;
    if (graph->nodeArray(first, last)) {
      listed = std::min<unsigned long long>((unsigned long long)(last - first), ceiling);
    } else {
      listed = listNodes(ceiling);
      nodesListed = listed < ceiling; // every node, when the listing ran to its end
    }
    listedElements = countEdgesUpTo(*graph, listed, ceiling);
    sizeKnown = true;
  }
  if (listedElements < directScanLimit) return true;
  // A composite of moderate size scans its first picks (an overlay replaced after one or two),
  // then builds the index (one kept and picked on each move). An index already made is used.
  // A larger one scans its first pick alone: an overlay is often picked once before it is
  // replaced (a wheel step over a hub), and one scan costs a fraction of building the index.
  if (nodesBuilt || edgesBuilt || pending) return false;
  if (directScans >= (listedElements >= ceiling ? 1u : directScansBeforeIndexing)) return false;
  ++directScans;
  return true;
}

unsigned long long GraphPicker::listNodes(unsigned long long ceiling) {
  scanNodes.clear();
  scanNodes.reserve(std::min<std::size_t>(graph->numberOfNodes(), reservedScanNodes));
  for (node n : iterate(graph->getNodes())) {
    scanNodes.push_back(n);
    if (scanNodes.size() >= ceiling) break;
  }
  return scanNodes.size();
}

void GraphPicker::observeProperties() {
  GlGraphInputData* data = composite->getInputData();
  if (data->getElementLayout() != layout || data->getElementSize() != size) {
    if (layout) layout->removeObserver(this);
    if (size && size != layout) size->removeObserver(this);
    layout = data->getElementLayout();
    size = data->getElementSize();
    layout->addObserver(this);
    if (size != layout) size->addObserver(this);
  }
  if (graph && !graphObserved) {
    graph->addObserver(this);
    graphObserved = true;
  }
}

void GraphPicker::checkBindings() {
  GlGraphInputData* data = composite->getInputData();
  // The counts are recorded by a build: before the first, they differ and tell nothing (the
  // elements listed by the pick that asks for the build are still those of the graph).
  const bool recounted = (nodesBuilt || edgesBuilt) && graph &&
                         (graph->numberOfNodes() != reportedNodes || graph->numberOfEdges() != reportedEdges);
  if (recounted || data->getElementLayout() != layout || data->getElementSize() != size) {
    nodesDirty = edgesDirty = true;
    if (recounted) sizeKnown = false;
  }
}

void GraphPicker::rebuild() {
  finishBackground(true);
  buildNodes();
  buildEdges();
}

void GraphPicker::buildNodes() {
  ++nodeBuilds;
  observeProperties();
  nodesBuilt = true;
  nodesDirty = false;
  if (!graph) {
    nodeGrid.clear(1.f);
    return;
  }
  buildNodeGrid(*graph, *composite->getInputData(), &nodeGrid, cellSize);
  if (edgesBuilt && reportedNodes == graph->numberOfNodes() && reportedEdges == graph->numberOfEdges()) return;
  reportedNodes = graph->numberOfNodes();
  reportedEdges = graph->numberOfEdges();
  if (edgesBuilt) edgesDirty = true; // indexed against other counts
}

void GraphPicker::buildEdges() {
  ++edgeBuilds;
  observeProperties();
  edgesBuilt = true;
  edgesDirty = false;
  if (!graph) {
    edgeGrid.clear(1.f);
    return;
  }
  GlGraphInputData* data = composite->getInputData();
  float cell = cellSize;
  if (!(nodesBuilt && !nodesDirty && cell > 0.f)) buildNodeGrid(*graph, *data, nullptr, cell);
  // Counted as listed: a decorator view may report its underlying graph's counts.
  // The graph's own array when it keeps one, else the edges listed once.
  std::vector<edge> listedEdges;
  const edge *first, *last;
  if (!graph->edgeArray(first, last)) {
    for (edge e : iterate(graph->getEdges())) listedEdges.push_back(e);
    first = listedEdges.data();
    last = first + listedEdges.size();
  }
  edgeGrid.clear(cell);
  edgeGrid.reserveItems(std::size_t(last - first));
  routes.begin(graph, true); // every edge is asked about
  curvedEdges = false;
  for (; first != last; ++first) {
    routes.route(*data, *graph, *first, routes.splined(*first), polyline);
    curvedEdges = curvedEdges || (polyline.size() > 2 && data->getElementLayout()->getEdgeValue(*first).empty());
    edgeGrid.insertPolyline(first->id, polyline);
  }
  edgeGrid.prepareQueries();
  if (nodesBuilt && reportedNodes == graph->numberOfNodes() && reportedEdges == graph->numberOfEdges()) return;
  reportedNodes = graph->numberOfNodes();
  reportedEdges = graph->numberOfEdges();
  if (nodesBuilt) nodesDirty = true; // indexed against other counts
}

void GraphPicker::buildNodesInBackground() {
  if (!graph || pending) return;
  checkBindings();
  if (nodesBuilt && !nodesDirty) return;
  observeProperties();
  GlGraphInputData* data = composite->getInputData();
  data->getPropertiesInUse(); // every role bound now, so that the worker only reads
  pending.reset(new Pending());
  pending->reportedNodes = graph->numberOfNodes();
  pending->reportedEdges = graph->numberOfEdges();
  pending->limit = directScanLimit;
  Pending* p = pending.get();
  const Graph* g = graph;
  p->worker = std::thread([p, g, data] {
    const unsigned long long ceiling = (unsigned long long)p->limit * scanCeilingFactor;
    const unsigned long long listed = std::min<unsigned long long>(buildNodeGrid(*g, *data, &p->grid, p->cell), ceiling);
    p->listed = countEdgesUpTo(*g, listed, ceiling);
  });
}

void GraphPicker::finishBackground(bool stale) {
  if (!pending) return;
  pending->worker.join();
  std::unique_ptr<Pending> done = std::move(pending);
  GlGraphInputData* data = composite->getInputData();
  if (stale || !graph || data->getElementLayout() != layout || data->getElementSize() != size ||
      graph->numberOfNodes() != done->reportedNodes || graph->numberOfEdges() != done->reportedEdges)
    return;
  ++nodeBuilds;
  nodeGrid = std::move(done->grid);
  cellSize = done->cell;
  if (done->limit == directScanLimit) {
    listedElements = done->listed;
    sizeKnown = true;
  }
  nodesBuilt = true;
  nodesDirty = false;
  if (edgesBuilt && (reportedNodes != done->reportedNodes || reportedEdges != done->reportedEdges)) edgesDirty = true;
  reportedNodes = done->reportedNodes;
  reportedEdges = done->reportedEdges;
}

void GraphPicker::ensureNodes() {
  finishBackground(false);
  checkBindings();
  if (!nodesBuilt || nodesDirty) buildNodes();
}

void GraphPicker::ensureEdges() {
  finishBackground(false);
  checkBindings();
  if (!edgesBuilt || edgesDirty) buildEdges();
}

void GraphPicker::updateNode(node n, bool withEdges) {
  const bool nodesCurrent = nodesBuilt && !nodesDirty;
  if (!graph->isElement(n)) {
    if (nodesCurrent) nodeGrid.remove(n.id);
    return;
  }
  if (nodesCurrent) nodeGrid.insertBox(n.id, nodeBox(nodeGeometry(*composite->getInputData(), n)));
  if (withEdges && edgesBuilt && !edgesDirty) {
    routes.begin(graph);
    for (edge e : iterate(graph->getInOutEdges(n))) updateEdge(e, false);
  }
}

void GraphPicker::updateEdge(edge e, bool alone) {
  if (!edgesBuilt || edgesDirty) return;
  if (!graph->isElement(e)) {
    edgeGrid.remove(e.id);
    return;
  }
  if (alone) routes.begin(graph);
  GlGraphInputData* data = composite->getInputData();
  routes.route(*data, *graph, e, routes.splined(e), polyline);
  edgeGrid.insertPolyline(e.id, polyline);
  if (!data->getElementLayout()->getEdgeValue(e).empty()) return;
  const std::pair<node, node> ends = graph->ends(e);
  if (ends.first == ends.second) {
    curvedEdges = true;
    return;
  }
  // A fan's other edges move apart when one joins it or moves (a node's move updates them all).
  if (routes.fanCount(e) <= 1) return;
  curvedEdges = true;
  if (!alone) return;
  const node smaller = graph->deg(ends.first) <= graph->deg(ends.second) ? ends.first : ends.second;
  for (edge other : iterate(graph->getInOutEdges(smaller))) {
    if (other == e) continue;
    const std::pair<node, node>& o = graph->ends(other);
    if ((o.first == ends.first && o.second == ends.second) || (o.first == ends.second && o.second == ends.first)) {
      routes.route(*data, *graph, other, routes.splined(other), polyline);
      edgeGrid.insertPolyline(other.id, polyline);
    }
  }
}

void GraphPicker::treatEvent(const Event& event) {
  Observable* sender = event.sender();
  if (pending) {
    // The worker reads what the sender is about to change (a "before" event) or has changed.
    bool before = false;
    if (const auto* pe = dynamic_cast<const PropertyEvent*>(&event))
      before = pe->getType() == PropertyEvent::BEFORE_SET_NODE_VALUE ||
               pe->getType() == PropertyEvent::BEFORE_SET_EDGE_VALUE ||
               pe->getType() == PropertyEvent::BEFORE_SET_ALL_NODE_VALUE ||
               pe->getType() == PropertyEvent::BEFORE_SET_ALL_EDGE_VALUE;
    if (const auto* ge = dynamic_cast<const GraphEvent*>(&event))
      before = ge->getType() == GraphEvent::BEFORE_SET_ENDS || ge->getType() == GraphEvent::ADD_SUBGRAPH ||
               ge->getType() == GraphEvent::ADD_LOCAL_PROPERTY;
    finishBackground(!before);
  }
  if (event.type() == Event::DELETED) {
    if (sender == static_cast<Observable*>(graph)) {
      // The graph goes (the composite's own watch forgets it there): forget everything.
      graphObserved = false;
      if (layout) layout->removeObserver(this);
      if (size && size != layout) size->removeObserver(this);
      layout = size = nullptr;
      graph = nullptr;
      nodesBuilt = edgesBuilt = false;
      return;
    }
    if (sender == static_cast<Observable*>(layout)) layout = nullptr;
    if (sender == static_cast<Observable*>(size)) size = nullptr;
    nodesDirty = edgesDirty = true;
    return;
  }
  if (!graph) return;
  const bool nodesCurrent = nodesBuilt && !nodesDirty, edgesCurrent = edgesBuilt && !edgesDirty;
  if (!nodesCurrent && !edgesCurrent) {
    // Only the graph sends graph events: a property's write (the common case, one per value of a
    // refill) costs no cast.
    if (sender == static_cast<Observable*>(graph) && dynamic_cast<const GraphEvent*>(&event)) sizeKnown = false;
    return;
  }

  if (const auto* pe = dynamic_cast<const PropertyEvent*>(&event)) {
    const bool isLayout = sender == static_cast<Observable*>(layout);
    switch (pe->getType()) {
    case PropertyEvent::AFTER_SET_NODE_VALUE:
      if (graph->isElement(pe->getNode())) updateNode(pe->getNode(), isLayout);
      break;
    case PropertyEvent::AFTER_SET_EDGE_VALUE:
      if (isLayout && graph->isElement(pe->getEdge())) updateEdge(pe->getEdge());
      break;
    case PropertyEvent::AFTER_SET_ALL_NODE_VALUE:
      nodesDirty = edgesDirty = true;
      break;
    case PropertyEvent::AFTER_SET_ALL_EDGE_VALUE:
      if (isLayout) edgesDirty = true;
      break;
    default:
      break;
    }
    return;
  }
  if (const auto* ge = dynamic_cast<const GraphEvent*>(&event)) {
    sizeKnown = false;
    switch (ge->getType()) {
    case GraphEvent::ADD_NODE:
      updateNode(ge->getNode(), false);
      ++reportedNodes;
      break;
    case GraphEvent::DEL_NODE:
      if (nodesCurrent) nodeGrid.remove(ge->getNode().id);
      --reportedNodes;
      break;
    case GraphEvent::ADD_EDGE:
      updateEdge(ge->getEdge());
      ++reportedEdges;
      break;
    case GraphEvent::DEL_EDGE:
      // The ends of a deleted edge are gone with it: the fan it left, if any, is found again
      // by a new build.
      if (edgesCurrent && curvedEdges) edgesDirty = true;
      else if (edgesCurrent) edgeGrid.remove(ge->getEdge().id);
      --reportedEdges;
      break;
    case GraphEvent::REVERSE_EDGE:
    case GraphEvent::AFTER_SET_ENDS:
      updateEdge(ge->getEdge());
      break;
    case GraphEvent::CLEAR:
      nodesDirty = edgesDirty = true;
      break;
    default:
      break;
    }
  }
}

bool GraphPicker::mayCull(const Graph* graph, const BoundingBox& graphExtent) {
  constexpr unsigned int minElements = 20000;
  return graph && graphExtent.isValid() && graph->numberOfNodes() + graph->numberOfEdges() >= minElements;
}

bool GraphPicker::elementsIn(const BoundingBox& box, const BoundingBox& graphExtent, std::vector<unsigned int>& nodes,
                             std::vector<unsigned int>& edges) {
  if (!mayCull(graph, graphExtent)) return false;
  const BoundingBox& e = graphExtent;
  const double whole = double(std::max(e.width(), 1e-6f)) * double(std::max(e.height(), 1e-6f));
  const double seen = double(std::max(0.f, std::min(box[1][0], e[1][0]) - std::max(box[0][0], e[0][0]))) *
                      double(std::max(0.f, std::min(box[1][1], e[1][1]) - std::max(box[0][1], e[0][1])));
  if (seen > whole / 4) return false;
  ensureNodes();
  ensureEdges();
  nodes.clear();
  edges.clear();
  nodeGrid.query(box, nodes);
  edgeGrid.query(box, edges);
  std::sort(nodes.begin(), nodes.end());
  std::sort(edges.begin(), edges.end());
  return true;
}

void GraphPicker::pick(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                       std::vector<GraphPickHit>& hits) {
  if (!graph) return;
  bool nodesListed = false;
  if (scansDirectly(nodesListed)) {
    collectHits(camera, x, y, width, height, nodes, edges, nullptr, nullptr, nodesListed, hits);
    return;
  }
  const BoundingBox box = camera.screenRectToWorld(x, y, width, height);
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();
  // Only the kinds asked for and drawn: a pick of nodes never builds the edge index.
  nodes = nodes && params.isDisplayNodes();
  edges = edges && params.isDisplayEdges();
  nodeCandidates.clear();
  edgeCandidates.clear();
  if (nodes) {
    ensureNodes();
    nodeGrid.query(box, nodeCandidates);
  }
  if (edges) {
    ensureEdges();
    edgeGrid.query(edgePickBox(box, params, camera.getZoomFactor()), edgeCandidates);
  }
  // In id order, which is the drawing order of a graph that lists its elements by id (a root
  // graph's): of two elements alike under the point, the one drawn on top is then the later hit.
  std::sort(nodeCandidates.begin(), nodeCandidates.end());
  std::sort(edgeCandidates.begin(), edgeCandidates.end());
  collectHits(camera, x, y, width, height, nodes, edges, &nodeCandidates, &edgeCandidates, false, hits);
}

void GraphPicker::pickBruteForce(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                                 std::vector<GraphPickHit>& hits) {
  if (!graph) return;
  collectHits(camera, x, y, width, height, nodes, edges, nullptr, nullptr, false, hits);
}

void GraphPicker::collectHits(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                              const std::vector<unsigned int>* nodeCandidates,
                              const std::vector<unsigned int>* edgeCandidates, bool nodesListed,
                              std::vector<GraphPickHit>& hits) {
  GlGraphInputData* data = composite->getInputData();
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();
  const BoundingBox box = camera.screenRectToWorld(x, y, width, height);
  const Coord center = box.center();
  const double zoom = camera.getZoomFactor();
  const LayoutProperty* layouts = data->getElementLayout();

  if (nodes && params.isDisplayNodes()) {
    const SizeProperty* sizes = data->getElementSize();
    // A node whose centre is farther than half its width plus half its height from the box
    // (on x or on y) misses it whatever its rotation and shape: rejected before the rest of its
    // geometry is read. The half sizes are those of nodeGeometry, so that the reach is never
    // below the exact test's extents. Comparisons with a value that is not a number fail: such
    // a node goes on to the exact test, which refuses it.
    auto outOfReach = [&box](const Coord& at, float reach) {
      return box[1][0] < at[0] - reach || box[0][0] > at[0] + reach || box[1][1] < at[1] - reach ||
             box[0][1] > at[1] + reach;
    };
    auto reachOf = [](const Size& s) { return std::abs(s[0]) * 0.5f + std::abs(s[1]) * 0.5f; };
    // `at` and `s` are the node's position and size.
    auto test = [&](node n, const Coord& at, const Size& s) {
      if (outOfReach(at, reachOf(s))) return;
      const NodeGeometry g = nodeGeometry(*data, n);
      if (!shapeIntersectsBox(g, box)) return;
      GraphPickHit h;
      h.entity = SelectedEntity(graph, n.id, NODE_SELECTED);
      h.distance = float(distanceToShape(g, center) * zoom);
      const float dx = g.center[0] - center[0], dy = g.center[1] - center[1];
      h.centerDistance = float(std::sqrt(dx * dx + dy * dy) * zoom);
      hits.push_back(h);
    };
    if (nodeCandidates) {
      for (unsigned int id : *nodeCandidates)
        if (graph->isElement(node(id))) test(node(id), layouts->getNodeValue(node(id)), sizes->getNodeValue(node(id)));
    } else {
      // Every node, in the graph's order (the order of the hits breaks ties): listed first, so
      // that the loop reads an array, and each node's position and size requested a few nodes
      // ahead. A scattered-id overlay keeps its positions in a hash table, one random access per
      // node that the loop would otherwise wait for.
      // The graph's own array when it keeps one (asked for now: it is valid only until the
      // graph's elements change).
      const node *scanFirst = nullptr, *scanLast = nullptr;
      if (nodesListed || !graph->nodeArray(scanFirst, scanLast)) {
        if (!nodesListed) listNodes(~0ull);
        scanFirst = scanNodes.data();
        scanLast = scanFirst + scanNodes.size();
      }
      const node* const scan = scanFirst;
      const auto& layoutStorage = layouts->nodeStorage();
      const auto& sizeStorage = sizes->nodeStorage();
      // Sizes all at their default (a graph sized as a whole, the overlay's case): read once.
      const bool oneSize = sizeStorage.numberOfNonDefaultValues() == 0;
      const Size commonSize = sizeStorage.getDefault();
      const std::size_t count = std::size_t(scanLast - scanFirst);
      // Positions in a sparse table of not many more entries than nodes, one size for all, and
      // the default position out of reach (the overlay's case): the table's entries, walked in
      // their array, tell the few ids within reach without a lookup per node; only those are
      // tested, in the graph's order.
      const float commonReach = reachOf(commonSize);
      if (oneSize && layoutStorage.getState() == MutableContainer<Coord>::HASH &&
          layoutStorage.numberOfNonDefaultValues() <= 2 * count + 64 &&
          outOfReach(layoutStorage.getDefault(), commonReach)) {
        nearIds.clear();
        layoutStorage.forEachStored([&](unsigned int id, const Coord& at) {
          if (!outOfReach(at, commonReach)) nearIds.push_back(id);
        });
        if (nearIds.size() == 1) {
          if (graph->isElement(node(nearIds[0]))) test(node(nearIds[0]), layouts->getNodeValue(node(nearIds[0])), commonSize);
        } else if (!nearIds.empty()) {
          std::sort(nearIds.begin(), nearIds.end());
          for (const node* n = scan; n != scanLast; ++n)
            if (std::binary_search(nearIds.begin(), nearIds.end(), n->id)) test(*n, layouts->getNodeValue(*n), commonSize);
        }
        if (nearIds.capacity() > keptScanNodes) std::vector<unsigned int>().swap(nearIds);
      } else {
        constexpr std::size_t ahead = 16;
        for (std::size_t i = 0; i < count; ++i) {
          if (i + ahead < count) {
            layoutStorage.prefetch(scan[i + ahead].id);
            if (!oneSize) sizeStorage.prefetch(scan[i + ahead].id);
          }
          const node n = scan[i];
          if (oneSize)
            test(n, layouts->getNodeValue(n), commonSize);
          else
            test(n, layouts->getNodeValue(n), sizes->getNodeValue(n));
        }
      }
      // A large graph's list is not kept for the composite's lifetime.
      if (scanNodes.capacity() > keptScanNodes) std::vector<node>().swap(scanNodes);
    }
  }

  if (edges && params.isDisplayEdges()) {
    const BoundingBox wide = edgePickBox(box, params, zoom);
    routes.begin(graph);
    auto hit = [&](edge e, float best) {
      GraphPickHit h;
      h.entity = SelectedEntity(graph, e.id, EDGE_SELECTED);
      h.distance = float(best * zoom);
      h.centerDistance = h.distance;
      hits.push_back(h);
    };
    auto test = [&](edge e) {
      const std::pair<node, node>& ends = graph->ends(e);
      const std::vector<Coord>& bends = layouts->getEdgeValue(e);
      if (bends.empty() && ends.first != ends.second) {
        // One segment, the common case: read in place, its distance measured only when it meets.
        // Unless it is drawn as a curve fanned apart from other edges between its ends, which
        // stays within a part of the chord's length from it: only a chord that near the box
        // asks which it is.
        const Coord& a = layouts->getNodeValue(ends.first);
        const Coord& b = layouts->getNodeValue(ends.second);
        const bool meets = segmentIntersectsBox(a, b, wide);
        if (!meets) {
          const float reach = EdgeRoutes::fanReach * a.dist(b);
          if (!(std::max(a[0], b[0]) + reach >= wide[0][0] && std::min(a[0], b[0]) - reach <= wide[1][0] &&
                std::max(a[1], b[1]) + reach >= wide[0][1] && std::min(a[1], b[1]) - reach <= wide[1][1]))
            return;
        }
        if (routes.straight(*data, *graph, e)) {
          if (meets) hit(e, std::min(INFINITY, distanceToSegment(center, a, b)));
          return;
        }
      }
      routes.route(*data, *graph, e, routes.splined(e), polyline);
      bool meets = false;
      for (std::size_t i = 0; i + 1 < polyline.size() && !meets; ++i)
        meets = segmentIntersectsBox(polyline[i], polyline[i + 1], wide);
      if (!meets) return;
      float best = INFINITY;
      for (std::size_t i = 0; i + 1 < polyline.size(); ++i)
        best = std::min(best, distanceToSegment(center, polyline[i], polyline[i + 1]));
      hit(e, best);
    };
    if (edgeCandidates) {
      for (unsigned int id : *edgeCandidates)
        if (graph->isElement(edge(id))) test(edge(id));
    } else {
      forEachElement<edge>(*graph, test);
    }
  }
}

} // namespace zvr
