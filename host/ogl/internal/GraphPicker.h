#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Node.h"
#include "host/core/Observable.h"
#include "host/ogl/internal/SpatialGrid.h"

#include <vector>

namespace zvr {

class Camera;
class Graph;
class GlGraphComposite;
class PropertyInterface;
struct GraphPickHit;

/// The spatial index of a composite's nodes and edges, and the picks through it.
///
/// Built lazily (at the first pick after a change it cannot follow); kept current by observing
/// the graph (elements added, removed, ends changed), the layout (a node moved: the node and its
/// edges; bends changed: the edge) and the size property (a node resized). A setAll, a clear,
/// or a change of the input data's layout or size property marks it for a rebuild.
class GraphPicker : public Observer {
public:
  explicit GraphPicker(GlGraphComposite* composite);
  ~GraphPicker() override;

  void pick(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
            std::vector<GraphPickHit>& hits);
  void pickBruteForce(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                      std::vector<GraphPickHit>& hits);
  /// Rebuilds the index now. Linear in the graph's size.
  void rebuild();

  /// For drawing a zoomed-in view of a large graph: writes the ids of the nodes and edges that
  /// may lie in `box` (a superset), in increasing order, and returns true. Returns false,
  /// writing nothing, when scanning the graph is as good: a graph of fewer than 20,000
  /// elements, or a box covering more than a quarter of `graphExtent` (the caller's idea of
  /// where the nodes lie; invalid when it has none). May build the index.
  bool elementsIn(const BoundingBox& box, const BoundingBox& graphExtent, std::vector<unsigned int>& nodes,
                  std::vector<unsigned int>& edges);

  /// See GlGraphComposite::getPickingIndexCapacity.
  std::size_t indexCapacity() const { return nodeGrid.itemCapacity() + edgeGrid.itemCapacity(); }
  /// See GlGraphComposite::getPickingIndexBuildCount.
  unsigned int buildCount() const { return builds; }

  void treatEvent(const Event& event) override;

private:
  void ensureCurrent();
  void detach();
  void updateNode(node n, bool withEdges);
  void updateEdge(edge e);
  void collectHits(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                   const std::vector<unsigned int>* nodeCandidates, const std::vector<unsigned int>* edgeCandidates,
                   std::vector<GraphPickHit>& hits);

  GlGraphComposite* composite;
  Graph* graph;
  PropertyInterface* layout = nullptr; // the observed layout and size properties
  PropertyInterface* size = nullptr;
  bool graphObserved = false;
  bool built = false;
  bool dirty = true;
  unsigned int indexedNodes = 0, indexedEdges = 0;
  // The counts the graph reported when indexed, kept current by its events: a change that no event
  // told (a view whose lists moved) shows as a difference. A decorator view reports its underlying
  // graph's counts, so these are not the numbers of indexed elements.
  unsigned int reportedNodes = 0, reportedEdges = 0;
  unsigned int builds = 0;
  SpatialGrid nodeGrid, edgeGrid;
  std::vector<Coord> polyline;
  std::vector<unsigned int> candidates;
};

} // namespace zvr
