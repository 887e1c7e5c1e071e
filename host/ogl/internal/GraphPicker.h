#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Node.h"
#include "host/core/Observable.h"
#include "host/ogl/internal/EdgeRoutes.h"
#include "host/ogl/internal/SpatialGrid.h"

#include <memory>
#include <thread>
#include <vector>

namespace zvr {

class Camera;
class Graph;
class GlGraphComposite;
class PropertyInterface;
struct GraphPickHit;

/// The spatial indexes of a composite's nodes and of its edges, and the picks through them.
///
/// The two indexes are separate, each built at the first pick that needs it (a pick of nodes
/// only never builds the edge index), and kept current by observing the graph (elements added,
/// removed, ends changed), the layout (a node moved: the node and its edges; bends changed: the
/// edge) and the size property (a node resized). A setAll, a clear, or a change of the input
/// data's layout or size property marks them for a rebuild. A composite of fewer elements than
/// the direct-scan limit builds no index: its picks test every element. One of up to
/// scanCeilingFactor times the limit scans its first directScansBeforeIndexing picks too (a
/// first pick scanned costs a few percent of building the index and picking through it), then
/// builds the index; a larger one scans its first pick only (an overlay replaced after a single
/// pick, as a wheel step's is, never pays for an index), then builds it.
///
/// The node index may be built ahead on a worker thread (buildNodesInBackground); a pick, a
/// rebuild or any event of the observed graph and properties waits for it first.
class GraphPicker : public Observer {
public:
  /// Below this many nodes and edges together, picks scan every element.
  static constexpr unsigned int defaultDirectScanLimit = 4096;
  /// Up to this many times the limit, the first picks scan as well...
  static constexpr unsigned int scanCeilingFactor = 16;
  /// ... this many of them, after which the index is built.
  static constexpr unsigned int directScansBeforeIndexing = 16;

  explicit GraphPicker(GlGraphComposite* composite);
  ~GraphPicker() override;

  void pick(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
            std::vector<GraphPickHit>& hits);
  void pickBruteForce(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                      std::vector<GraphPickHit>& hits);
  /// Rebuilds both indexes now. Linear in the graph's size.
  void rebuild();
  /// Starts building the node index on a worker thread (nothing when it is already current).
  /// Until it is done, the graph's structure must not change; property writes wait for it.
  void buildNodesInBackground();

  /// See GlGraphComposite::setPickingDirectScanLimit.
  void setDirectScanLimit(unsigned int elements);

  /// For drawing a zoomed-in view of a large graph: writes the ids of the nodes and edges that
  /// may lie in `box` (a superset), in increasing order, and returns true. Returns false,
  /// writing nothing, when scanning the graph is as good: a graph of fewer than 20,000
  /// elements, or a box covering more than a quarter of `graphExtent` (the caller's idea of
  /// where the nodes lie; invalid when it has none). May build the indexes.
  bool elementsIn(const BoundingBox& box, const BoundingBox& graphExtent, std::vector<unsigned int>& nodes,
                  std::vector<unsigned int>& edges);
  /// Whether elementsIn may answer true for `graph` (large enough, an extent known); when
  /// false it answers false whatever the box. Constant time.
  static bool mayCull(const Graph* graph, const BoundingBox& graphExtent);

  /// See GlGraphComposite::getPickingIndexCapacity.
  std::size_t indexCapacity() const { return nodeGrid.itemCapacity() + edgeGrid.itemCapacity(); }
  unsigned int nodeBuildCount() const { return nodeBuilds; }
  unsigned int edgeBuildCount() const { return edgeBuilds; }

  void treatEvent(const Event& event) override;

private:
  struct Pending; // a node index being built on a worker thread

  /// Whether this pick scans every element. When it lists the graph to count its elements and
  /// answers true, the nodes listed are left in scanNodes and `nodesListed` is set (it tells
  /// nothing when the answer is false). A graph that keeps its elements in arrays is counted from
  /// them, in constant time, and nothing is listed.
  bool scansDirectly(bool& nodesListed);
  /// Lists the graph's nodes into scanNodes, in getNodes() order, stopping at `ceiling` of them;
  /// returns how many were listed.
  unsigned long long listNodes(unsigned long long ceiling);
  void observeProperties();
  void checkBindings();
  void ensureNodes();
  void ensureEdges();
  void buildNodes();
  void buildEdges();
  void finishBackground(bool stale);
  void detach();
  void updateNode(node n, bool withEdges);
  // `alone`: not one of a node's edges updated together, so the rest of its fan is updated too.
  void updateEdge(edge e, bool alone = true);
  /// Tests the candidates given, or every element when null (the nodes from scanNodes when
  /// `nodesListed`, else from the graph's node array when it keeps one, else listed now).
  void collectHits(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                   const std::vector<unsigned int>* nodeCandidates, const std::vector<unsigned int>* edgeCandidates,
                   bool nodesListed, std::vector<GraphPickHit>& hits);

  GlGraphComposite* composite;
  Graph* graph;
  PropertyInterface* layout = nullptr; // the observed layout and size properties
  PropertyInterface* size = nullptr;
  bool graphObserved = false;
  // Each index is current when built and not dirty.
  bool nodesBuilt = false, nodesDirty = true;
  bool edgesBuilt = false, edgesDirty = true;
  float cellSize = 0.f; // the base cell the node index chose; 0 before one was built
  // The counts the graph reported when indexed, kept current by its events: a change that no event
  // told (a view whose lists moved) shows as a difference. A decorator view reports its underlying
  // graph's counts, so these are not the numbers of indexed elements.
  unsigned int reportedNodes = 0, reportedEdges = 0;
  // How many elements the graph lists, up to the scan ceiling, found by listing them (a
  // decorator view may report its underlying graph's counts); valid until a graph event.
  bool sizeKnown = false;
  unsigned long long listedElements = 0; // at most the ceiling; valid while sizeKnown
  unsigned int directScans = 0;          // picks scanned above the limit
  unsigned int directScanLimit = defaultDirectScanLimit;
  unsigned int nodeBuilds = 0, edgeBuilds = 0;
  SpatialGrid nodeGrid, edgeGrid;
  std::unique_ptr<Pending> pending;
  std::vector<Coord> polyline;
  EdgeRoutes routes;           // the drawn route of each edge, which the edge index holds
  bool curvedEdges = false;    // the edge index holds a self-loop or a fanned edge
  std::vector<unsigned int> nodeCandidates, edgeCandidates;
  std::vector<node> scanNodes; // a scan's nodes, listed once: read as an array, positions ahead
  std::vector<unsigned int> nearIds; // a scan's ids of stored positions within reach of the box
};

} // namespace zvr
