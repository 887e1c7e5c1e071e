#pragma once

#include "host/core/internal/GraphAbstract.h"

#include <vector>

namespace zvr {

/// A sub-graph: the subset of its parent's nodes and edges it was given. Membership is a flag
/// per root id (constant-time isElement); the elements are also listed for iteration (linear,
/// in an order that deletions may change). Adjacency walks filter the root's ordered lists by
/// membership: linear in the node's degree in the root. Every structure change is made in the
/// root and the ancestors first.
class GraphView final : public GraphAbstract {
public:
  GraphView(GraphImpl* root, Graph* super, unsigned int id);
  ~GraphView() override;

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
  void reserveNodes(unsigned int) override {}
  void reserveEdges(unsigned int) override {}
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
  /// The member lists themselves (getNodes() and getEdges() copy them).
  bool nodeArray(const node*& begin, const node*& end) const override {
    begin = nodeList.data();
    end = begin + nodeList.size();
    return true;
  }
  bool edgeArray(const edge*& begin, const edge*& end) const override {
    begin = edgeList.data();
    end = begin + edgeList.size();
    return true;
  }

  unsigned int deg(const node n) const override { return indeg(n) + outdeg(n); }
  unsigned int indeg(const node n) const override;
  unsigned int outdeg(const node n) const override;
  unsigned int numberOfNodes() const override { return static_cast<unsigned int>(nodeList.size()); }
  unsigned int numberOfEdges() const override { return static_cast<unsigned int>(edgeList.size()); }
  bool isElement(const node n) const override { return n.id < nodeIn.size() && nodeIn[n.id]; }
  bool isElement(const edge e) const override { return e.id < edgeIn.size() && edgeIn[e.id]; }
  node source(const edge e) const override;
  node target(const edge e) const override;
  const std::pair<node, node>& ends(const edge e) const override;
  edge existEdge(const node source, const node target, bool directed = true) const override;

  void removeNodeHere(const node n) override;
  void removeEdgeHere(const edge e) override;

private:
  void insertNode(const node n);
  void insertEdge(const edge e);
  edge firstEdgeBetween(const node source, const node target) const;
  Iterator<edge>* filteredAdjacency(const node n, bool out) const;
  node nthNeighbour(const node n, unsigned int i, bool out) const;

  std::vector<char> nodeIn, edgeIn;     // membership flag per root id
  std::vector<node> nodeList;           // members, for iteration
  std::vector<edge> edgeList;
  std::vector<unsigned int> nodePos, edgePos; // position in the lists per root id
};

} // namespace zvr
