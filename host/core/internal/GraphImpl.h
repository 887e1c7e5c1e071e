#pragma once

#include "host/core/internal/GraphAbstract.h"
#include "host/core/internal/PairIndex.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zvr {

/// The root graph: owns node and edge storage for the whole hierarchy.
///
/// Ids grow from 0 and are never reused while the graph lives; a deleted id leaves a hole.
/// Each node keeps its output and input edges in order (a self-loop appears once in each), each
/// beside its other end, so adjacency walks are linear in the degree, start in constant time and
/// read no edge record (adjacencyEntries exposes the lists themselves). The lists live in one
/// shared array (8 bytes per entry, 24 per node for the two lists' places), laid out exactly when
/// edges are added in bulk (addEdges); a list that outgrows its place moves to the array's end,
/// and the array is compacted once half of it is abandoned places. existEdge(a, b) scans a's
/// output list while it has at most INDEXED_DEGREE entries, and otherwise reads a hash map from
/// the pair (a, b) to its first edge in a's order: constant time either way (expected).
/// Node and edge walks are linear in the largest id (holes included). Deleting an edge is linear
/// in the degrees of its ends; deleting a node, in its degree plus its neighbours' degrees.
class GraphImpl final : public GraphAbstract {
public:
  GraphImpl();
  ~GraphImpl() override;

  Graph* getRoot() const override { return const_cast<GraphImpl*>(this); }

  node addNode() override;
  void addNodes(unsigned int nb, std::vector<node>* addedNodes = nullptr) override;
  void addNode(const node n) override;
  void delNode(const node n, bool deleteInAllGraphs = false) override;
  void delNodes(Iterator<node>* itN, bool deleteInAllGraphs = false) override;
  edge addEdge(const node source, const node target) override;
  /// The same as addEdge for each pair in order: the same ids, list orders, existEdge answers,
  /// warnings, events and addedEdges (an invalid edge for a pair with an end that is not a node).
  /// A batch of at least a 64th as many pairs as node ids moves every list that lacks room once,
  /// to its final size, and then, while nobody observes the graph, writes each entry in place:
  /// linear (expected) in the pairs and the node count, two temporary counters per node. An
  /// observed graph (each ADD_EDGE finds the graph as addEdge leaves it) or a smaller batch
  /// takes addEdge per pair.
  void addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* addedEdges = nullptr) override;
  void addEdge(const edge e) override;
  void delEdge(const edge e, bool deleteInAllGraphs = false) override;
  void delEdges(Iterator<edge>* itE, bool deleteInAllGraphs = false) override;
  void setEdgeOrder(const node n, const std::vector<edge>& edges) override;
  void swapEdgeOrder(const node n, const edge e1, const edge e2) override;
  void setSource(const edge e, const node source) override;
  void setTarget(const edge e, const node target) override;
  void setEnds(const edge e, const node source, const node target) override;
  void reverse(const edge e) override;
  void reserveNodes(unsigned int nbNodes) override;
  void reserveEdges(unsigned int nbEdges) override;
  void clear() override;

  node getOneNode() const override;
  edge getOneEdge() const override;
  node getInNode(const node n, unsigned int i) const override;
  node getOutNode(const node n, unsigned int i) const override;
  Iterator<node>* getNodes() const override;
  Iterator<node>* getInNodes(const node n) const override;
  Iterator<node>* getOutNodes(const node n) const override;
  Iterator<node>* getInOutNodes(const node n) const override;
  Iterator<edge>* getEdges() const override;
  Iterator<edge>* getOutEdges(const node n) const override;
  Iterator<edge>* getInOutEdges(const node n) const override;
  Iterator<edge>* getInEdges(const node n) const override;
  bool adjacencyEntries(const node n, bool out, const AdjacencyEntry*& begin, const AdjacencyEntry*& end) const override;

  unsigned int deg(const node n) const override;
  unsigned int indeg(const node n) const override;
  unsigned int outdeg(const node n) const override;
  unsigned int numberOfNodes() const override { return nbNodes; }
  unsigned int numberOfEdges() const override { return nbEdges; }
  bool isElement(const node n) const override { return n.id < nodeAlive.size() && (nodeAlive[n.id] & ALIVE); }
  bool isElement(const edge e) const override { return e.id < edgeAlive.size() && edgeAlive[e.id]; }
  node source(const edge e) const override { return ends(e).first; }
  node target(const edge e) const override { return ends(e).second; }
  const std::pair<node, node>& ends(const edge e) const override;
  edge existEdge(const node source, const node target, bool directed = true) const override;

  void removeNodeHere(const node n) override { delNode(n, true); }
  void removeEdgeHere(const edge e) override { delEdge(e, true); }

  // ---- storage access for sub-graphs and iterators ---------------------------------------
  unsigned int nodeIdBound() const { return static_cast<unsigned int>(nodeAlive.size()); }
  unsigned int edgeIdBound() const { return static_cast<unsigned int>(edgeAlive.size()); }
  /// A node's list in place; valid until the structure next changes.
  struct AdjacencySpan {
    const AdjacencyEntry* first;
    const AdjacencyEntry* last;
    const AdjacencyEntry* begin() const { return first; }
    const AdjacencyEntry* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    const AdjacencyEntry& operator[](std::size_t i) const { return first[i]; }
  };
  /// The ordered output (`out` true) or input edges of a node of this graph, with their other ends.
  AdjacencySpan adjacency(const node n, bool out) const {
    const ListPlace& place = (out ? outPlaces : inPlaces)[n.id];
    const AdjacencyEntry* first = entries.data() + place.offset;
    return AdjacencySpan{first, first + place.size};
  }
  /// adjacency(n, out).size(), reading only the list's place.
  unsigned int adjacencySize(const node n, bool out) const { return (out ? outPlaces : inPlaces)[n.id].size; }
  unsigned int allocateSubGraphId() { return nextSubGraphId++; }

private:
  /// Where a list lives in `entries`.
  struct ListPlace {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
  };
  /// Out-degree above which a node's pairs are kept in `firstEdge` rather than found by a scan.
  static constexpr std::uint32_t INDEXED_DEGREE = 16;
  enum : unsigned char { ALIVE = 1, INDEXED = 2 };

  ListPlace& place(const node n, bool out) { return (out ? outPlaces : inPlaces)[n.id]; }
  AdjacencyEntry* listBegin(const ListPlace& p) { return entries.data() + p.offset; }
  void append(const node n, bool out, const AdjacencyEntry& entry);
  /// Moves a list to the end of `entries` with room for `capacity` entries.
  void relocate(ListPlace& p, std::uint32_t capacity);
  /// Gives every list room for the given numbers of new entries (per node id), moving each list
  /// that lacks it to the end of `entries` once. Linear in the node count and the moved entries.
  void makeRoomForEdges(const std::vector<std::uint32_t>& moreOut, const std::vector<std::uint32_t>& moreIn);
  /// Gives up a list's place (its node is deleted).
  void dropList(ListPlace& p);
  /// Rewrites `entries` without abandoned places once they are more than half of it.
  void compactIfWasteful();
  /// Removes the entry of e from one of the lists.
  void eraseEntry(ListPlace& p, const edge e);
  /// The first edge source -> target in the source's order, or the invalid edge.
  edge firstEdgeOut(const node source, const node target) const;
  bool indexed(const node n) const { return (nodeAlive[n.id] & INDEXED) != 0; }
  /// Starts keeping n's pairs in `firstEdge`.
  void indexNode(const node n);
  static std::uint64_t pairKey(node source, node target) {
    return (std::uint64_t(source.id) << 32) | std::uint64_t(target.id);
  }
  /// Takes e out of its ends' lists and out of the first-edge map.
  void detachEdge(const edge e);
  /// Appends e to its (new) ends' lists and records it in the first-edge map when first.
  void attachEdge(const edge e);
  /// Recomputes the first-edge entries of every pair (n, x).
  void refreshFirstEdges(const node n);
  /// Sends `type` for e to this graph and every sub-graph that holds e.
  void notifyEdgeEverywhere(GraphAbstract* g, GraphEvent::GraphEventType type, const edge e);
  /// Removes e from the sub-graphs that do not hold both its ends.
  void dropEdgeWhereEndsMissing(GraphAbstract* g, const edge e);

  std::vector<AdjacencyEntry> entries; // every list, each in its place
  std::vector<ListPlace> outPlaces;     // per node id: other end the target
  std::vector<ListPlace> inPlaces;      // per node id: other end the source
  std::size_t abandoned = 0;            // entries of `entries` in no list's place
  std::vector<unsigned char> nodeAlive; // per node id: ALIVE, INDEXED; apart, so membership tests stay in cache
  std::vector<std::pair<node, node>> edgeEnds;
  std::vector<unsigned char> edgeAlive;
  unsigned int nbNodes = 0;
  unsigned int nbEdges = 0;
  internal::PairIndex firstEdge; // pairs of INDEXED sources only
  unsigned int nextSubGraphId = 1;
};

} // namespace zvr
