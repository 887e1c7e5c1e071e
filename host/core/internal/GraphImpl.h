#pragma once

#include "host/core/internal/GraphAbstract.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zvr {

/// The root graph: owns node and edge storage for the whole hierarchy.
///
/// Ids grow from 0 and are never reused while the graph lives; a deleted id leaves a hole.
/// Each node keeps its output and input edges in order (a self-loop appears once in each), each
/// beside its other end, so adjacency walks are linear in the degree, start in constant time and
/// read no edge record (adjacencyEntries exposes the lists themselves). existEdge(a, b)
/// reads a hash map from the pair (a, b) to its first edge in a's order: expected constant time.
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
  bool isElement(const node n) const override { return n.id < nodeAlive.size() && nodeAlive[n.id]; }
  bool isElement(const edge e) const override { return e.id < edgeRecords.size() && edgeRecords[e.id].alive; }
  node source(const edge e) const override { return ends(e).first; }
  node target(const edge e) const override { return ends(e).second; }
  const std::pair<node, node>& ends(const edge e) const override;
  edge existEdge(const node source, const node target, bool directed = true) const override;

  void removeNodeHere(const node n) override { delNode(n, true); }
  void removeEdgeHere(const edge e) override { delEdge(e, true); }

  // ---- storage access for sub-graphs and iterators ---------------------------------------
  unsigned int nodeIdBound() const { return static_cast<unsigned int>(nodeRecords.size()); }
  unsigned int edgeIdBound() const { return static_cast<unsigned int>(edgeRecords.size()); }
  /// The ordered output (`out` true) or input edges of a node of this graph, with their other ends.
  const std::vector<AdjacencyEntry>& adjacency(const node n, bool out) const {
    return out ? nodeRecords[n.id].out : nodeRecords[n.id].in;
  }
  unsigned int allocateSubGraphId() { return nextSubGraphId++; }

private:
  struct NodeRecord {
    std::vector<AdjacencyEntry> out; // other end: the target
    std::vector<AdjacencyEntry> in;  // other end: the source
  };
  struct EdgeRecord {
    std::pair<node, node> ends;
    bool alive = false;
  };
  /// Removes the entry of e from one of the lists.
  static void eraseEntry(std::vector<AdjacencyEntry>& list, const edge e);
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

  std::vector<NodeRecord> nodeRecords;
  std::vector<unsigned char> nodeAlive; // per node id, apart from the records: membership tests stay in cache
  std::vector<EdgeRecord> edgeRecords;
  unsigned int nbNodes = 0;
  unsigned int nbEdges = 0;
  std::unordered_map<std::uint64_t, edge> firstEdge;
  unsigned int nextSubGraphId = 1;
};

} // namespace zvr
