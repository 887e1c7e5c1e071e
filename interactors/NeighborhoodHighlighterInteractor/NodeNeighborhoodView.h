#pragma once

#include "host/core/GraphDecorator.h"
#include "interactors/NeighborhoodHighlighterInteractor/StlVectorIterator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zvr {
class DoubleProperty;
}

/// A light view of the neighbourhood of one central node of a graph (the wrapped graph): the
/// nodes within a distance of the centre following output edges, input edges or both, and the
/// edges met on the way, in the order a depth-first walk from the centre meets them.
///
/// Nodes and edges are filed by level ("rings"): level j+1 holds what was first found as a
/// neighbour of a level-j node, so changing the distance by one adds or removes one ring. The
/// depth-first walk may find a node first along a longer path than its shortest one, so a ring
/// can hold what lies nearer the centre; the view keeps each node's distance per walk (the lowest
/// level at which that walk met it) and a shrink keeps, and files again in the ring of its
/// distance, whatever is still within the new distance. No empty ring is stored.
/// Optionally a limit keeps only the first or the lowest-ranked nodes, and a reachable mode
/// asks the host's "Reachable Sub-Graph" algorithm instead of walking.
///
/// As a graph, the view answers the element lists, membership and adjacency from its own lists;
/// everything else (counts, ends, properties, changes of structure) is forwarded to the wrapped
/// graph. getRoot() returns the view itself.
///
/// Cost: a construction at distance d visits each node at most d times and each edge around a
/// visited node once per visit (a descent already made with at least the same remaining distance
/// is not made again, and a node visited again only lists its neighbours), with expected
/// constant-time membership tests; over the root graph the adjacency is read in place
/// (Graph::adjacencyEntries), over any other graph through its iterators. A distance change costs
/// the size of the ring it adds (a stored ring, or one step from the outer nodes) or, to shrink,
/// the size of the ring when what leaves is the lists' tail (as right after a growth) and one pass
/// over the lists otherwise, never a rebuild; past the deepest ring the walk reaches it is
/// constant and stores nothing. The memory is linear in the number of collected elements, plus,
/// for a small view, the few KiB of buffers it may take over from views of the thread destroyed
/// before it (each thread keeps a few small buffers of destroyed views for the next ones, which
/// spares small views most of their allocations).
///
/// The view keeps, never owns, the wrapped graph and the ranking property; both must outlive it.
/// GUI thread only.
class NodeNeighborhoodView : public zvr::GraphDecorator {
public:
  /// What the walks follow.
  enum NeighborNodesType {
    IN_NEIGHBORS = 0,     ///< input edges: from a node to the sources of its input edges
    OUT_NEIGHBORS = 1,    ///< output edges: from a node to the targets of its output edges
    IN_OUT_NEIGHBORS = 2, ///< an input walk then a separate output walk; no path changes direction
  };

  /// Collects the neighbourhood of `n` in `graph` at distance `neighborhoodDist` (at least 1).
  ///
  /// A non-empty `propertyName` names the double property that ranks the nodes when `nbNodes`
  /// is positive: an existing property of another type ranks nothing (the limit then keeps the
  /// first nodes found), and a name the graph does not know creates a local double property of
  /// that name on `graph` (its only change to the graph). `nbNodes` <= 0 means no limit.
  NodeNeighborhoodView(zvr::Graph* graph, zvr::node n, NeighborNodesType neighborsNodesType,
                       unsigned int neighborhoodDist, bool computeReachableSubGraph = false,
                       std::string propertyName = "", int nbNodes = 0);
  ~NodeNeighborhoodView() override;

  /// Changes the shown distance to `dist`, one level at a time: growing appends the stored ring
  /// of the next level (what is listed already is not listed twice), or walks one step from the
  /// outer nodes and files what it finds at that level; shrinking from level D removes from the
  /// lists what ring D holds at distance D (an edge's distance: one more than the distance of the
  /// end its walk scanned) and files the rest of ring D in the rings of their distances. Without
  /// a limit the node and edge sets are then those of a view built at `dist`, after any sequence
  /// of changes; the lists keep the order they had, less what left (a fresh build's order is the
  /// walk's). With a limit, a shrink keeps the listed nodes met within the new distance and the
  /// listed edges within it whose ends both stay; it brings back nothing the limit dropped, and a
  /// growth appends a stored ring's nodes and its edges whose ends are both listed. Past the
  /// deepest ring the walk reaches (or, shrinking, past the deepest stored ring) the distance
  /// changes in one step. In the reachable mode the host's algorithm runs again, also when `dist`
  /// equals the current distance. Cost: linear in the rings added or removed, or one pass over
  /// the lists for a ring spread through them (and always with a limit, which keeps them small).
  void updateWithDistance(const unsigned int dist);

  /// One collection step from `n` followed by the limit step: with `noRecursion`, the direct
  /// neighbours of `n`, filed at level `dist`; otherwise a walk from `n` with remaining distance
  /// `dist`, filed from level 1 (what the constructor runs from the centre). In the reachable
  /// mode, the reachable step at distance `dist` instead.
  void getNeighbors(zvr::node n, unsigned int dist, bool noRecursion);
  /// The input walk of getNeighbors alone (no limit step).
  void getInNeighbors(zvr::node n, unsigned int dist, bool noRecursion);
  /// The output walk of getNeighbors alone (no limit step).
  void getOutNeighbors(zvr::node n, unsigned int dist, bool noRecursion);

  // ---- graph queries, answered from the view's lists; each iterator is a new snapshot that
  // the caller deletes. getNodes() and getEdges() cost a constant (they read the lists in place,
  // and copy what they have left only when the view changes or goes before they end); the
  // adjacency queries are linear in the number of edges of the view.
  /// The view itself, not the wrapped graph's root.
  zvr::Graph* getRoot() const override;
  zvr::Iterator<zvr::node>* getNodes() const override;
  /// The source of each view edge whose target is `n`, in edge-list order.
  zvr::Iterator<zvr::node>* getInNodes(const zvr::node n) const override;
  /// The target of each view edge whose source is `n`, in edge-list order.
  zvr::Iterator<zvr::node>* getOutNodes(const zvr::node n) const override;
  /// getInNodes(n) followed by getOutNodes(n) (a self-loop gives `n` twice).
  zvr::Iterator<zvr::node>* getInOutNodes(const zvr::node n) const override;
  zvr::Iterator<zvr::edge>* getEdges() const override;
  zvr::Iterator<zvr::edge>* getOutEdges(const zvr::node n) const override;
  /// getInEdges(n) followed by getOutEdges(n).
  zvr::Iterator<zvr::edge>* getInOutEdges(const zvr::node n) const override;
  zvr::Iterator<zvr::edge>* getInEdges(const zvr::node n) const override;
  /// Membership in the view's lists; expected constant time.
  bool isElement(const zvr::node n) const override;
  bool isElement(const zvr::edge e) const override;
  /// The node and edge lists themselves, which getNodes() and getEdges() read.
  bool nodeArray(const zvr::node*& begin, const zvr::node*& end) const override;
  bool edgeArray(const zvr::edge*& begin, const zvr::edge*& end) const override;

  // ---- read access for tests and tools
  zvr::node getCentralNode() const { return centralNode; }
  NeighborNodesType getNeighborsType() const { return neighborsType; }
  unsigned int getCurrentDist() const { return currentDist; }
  /// The ranking property, or null.
  zvr::DoubleProperty* getRankingProperty() const { return property; }
  /// The nodes of the view in the order of addition (the centre first outside the reachable mode).
  const std::vector<zvr::node>& nodes() const { return graphViewNodes; }
  const std::vector<zvr::edge>& edges() const { return graphViewEdges; }
  /// A copy of the rings as stored (never empty ones), by level. Linear in their size.
  std::map<unsigned int, std::vector<zvr::node>> ringsOfNodes() const;
  std::map<unsigned int, std::vector<zvr::edge>> ringsOfEdges() const;
  /// Bytes held by the view's containers, counted from their capacities (not the allocator's
  /// overhead). Linear in the number of rings.
  size_t memoryBytes() const;

private:
  struct Index;
  struct AdjacencyRange;
  enum Walk { INPUT_WALK, OUTPUT_WALK };

  void collect(zvr::node n, unsigned int dist, unsigned int level, bool noRecursion);
  void walk(Walk direction, zvr::node from, unsigned int dist, unsigned int level, bool noRecursion,
            bool trackOuterNodes, const AdjacencyRange* fromAdjacency = nullptr);
  void scan(Walk direction, zvr::node x, unsigned int level, std::vector<zvr::node>* children,
            std::vector<zvr::node>* newNodesOfWalk, bool markDeepest, const AdjacencyRange* given = nullptr);
  template <class Skip>
  void scanEach(Walk direction, const std::vector<zvr::node>& from, unsigned int level, std::vector<zvr::node>* newOfWalk, Skip skip);
  template <class Skip> size_t gatherAdjacency(Walk direction, const std::vector<zvr::node>& from, Skip skip);
  void scanGathered(size_t entries, unsigned int level, std::vector<zvr::node>* newOfInputWalk, std::vector<zvr::node>* newOfOutputWalk);
  void prefetchScans(Walk direction, const zvr::node* upcoming, size_t count) const;
  void rescan(Walk direction, zvr::node x, unsigned int level, std::vector<zvr::node>* children, bool markDeepest);
  void limitStep();
  void dropEdgesWithMissingEnds();
  void reachableStep(unsigned int dist);
  bool canExpand() const;
  uint32_t edgeLevel(const std::pair<zvr::node, zvr::node>& ends) const;
  void growOneLevel();
  void shrinkOneLevel();
  void shrinkLimited();
  void expandOneLevel(unsigned int newLevel);
  void expandWalks(unsigned int newLevel);
  void reserveForScans(const std::vector<zvr::node>& inputFrom, const std::vector<zvr::node>& outputFrom);
  void reserveForEntries(size_t scans, size_t entries);
  void rebuildIndex();

  zvr::node centralNode;
  std::vector<zvr::node> graphViewNodes;
  std::vector<zvr::edge> graphViewEdges;
  NeighborNodesType neighborsType;
  unsigned int currentDist;
  bool computeReachableSubGraph;
  int nbNodes;
  zvr::DoubleProperty* property;

  // The iterators of getNodes() and getEdges() that read the lists in place; detached (they copy
  // what they have left) before the lists change or go.
  mutable ListIterator<zvr::node>::Registry nodeIterators;
  mutable ListIterator<zvr::edge>::Registry edgeIterators;
  void detachIterators() {
    nodeIterators.detachAll();
    edgeIterators.detachAll();
  }

  // The rings, membership counts beside the two lists, the walks' bookkeeping and, for
  // IN_OUT_NEIGHBORS, the nodes each walk reached at the outer level.
  std::unique_ptr<Index> index;
};
