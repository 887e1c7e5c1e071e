/*
 * Keeps a sub-graph as a selection over the root graph: membership flags, member lists and
 * positions are held here, while edge ends and adjacency order are read from the root. Additions
 * run from the root through the ancestors down to this graph, and removals run from the sub-graphs
 * up to it, so a sub-graph does not keep an element its parent has dropped. Both paths end by
 * updating the local arrays and then sending an event. Neighbourhood queries walk the root's list
 * of a node and pass over edges that are not members here.
 */
#include "host/core/internal/GraphView.h"

#include "host/core/internal/GraphImpl.h"
#include "host/core/internal/GraphIterators.h"

#include <QDebug>

#include <algorithm>

namespace zvr {

using internal::ConcatIterator;
using internal::EndIterator;
using internal::emptyIterator;

namespace {

// ends() returns a reference, so its answer for an edge outside the sub-graph must be an object
// that outlives the call.
const std::pair<node, node> invalidEnds{node(), node()};

/// The root's ordered output or input edges of a node, keeping those of a sub-graph.
/// Bounded by the list's size at creation; checks bounds at every step.
class FilteredAdjacencyIterator : public Iterator<edge> {
public:
  // Fixing the bound at creation keeps a loop that adds edges to n while walking from chasing its
  // own additions. The first skip() puts pos on the first member edge, or at the limit when there
  // is none.
  FilteredAdjacencyIterator(const GraphImpl* root, const GraphView* view, node n, bool out)
      : root(root), view(view), n(n), out(out), bound(static_cast<unsigned int>(root->adjacency(n, out).size())) {
    skip();
  }
  bool hasNext() override { return pos < limit(); }
  // Call only after hasNext() returned true, as nothing is checked here. The list is looked up by
  // index at each step because a structure change may move it, which would invalidate a kept
  // pointer.
  edge next() override {
    edge e = root->adjacency(n, out)[pos++].e;
    skip();
    return e;
  }

private:
  // Computed afresh on each call, since n may have been deleted or its list shortened during the
  // walk: with a bound of 5 and 3 entries left, the limit is 3.
  unsigned int limit() const {
    if (!root->isElement(n)) return 0;
    return std::min(bound, static_cast<unsigned int>(root->adjacency(n, out).size()));
  }
  void skip() {
    const unsigned int end = limit();
    while (pos < end && !view->isElement(root->adjacency(n, out)[pos].e)) ++pos;
  }
  const GraphImpl* root;
  const GraphView* view;
  node n;
  bool out;
  unsigned int bound;
  unsigned int pos = 0;
};

} // namespace

GraphView::GraphView(GraphImpl* root, Graph* super, unsigned int id) : GraphAbstract(root, super, id) {}

GraphView::~GraphView() { destroyHierarchy(); }

// ---- membership ------------------------------------------------------------------------

void GraphView::insertNode(const node n) {
  // The arrays are indexed by root id and grow on demand. Inserting id 7 into arrays of size 3
  // extends them to 8, with ids 3 to 6 marked absent.
  if (nodeIn.size() <= n.id) {
    nodeIn.resize(n.id + 1, 0);
    nodePos.resize(n.id + 1, UINT_MAX);
  }
  nodeIn[n.id] = 1;
  nodePos[n.id] = static_cast<unsigned int>(nodeList.size());
  nodeList.push_back(n);
  // Sent last, so that an observer finds the node already flagged and listed.
  notifyGraphEvent(GraphEvent::ADD_NODE, n.id);
}

void GraphView::insertEdge(const edge e) {
  if (edgeIn.size() <= e.id) {
    edgeIn.resize(e.id + 1, 0);
    edgePos.resize(e.id + 1, UINT_MAX);
  }
  edgeIn[e.id] = 1;
  edgePos[e.id] = static_cast<unsigned int>(edgeList.size());
  edgeList.push_back(e);
  notifyGraphEvent(GraphEvent::ADD_EDGE, e.id);
}

// Sub-graphs give the node up first, then its edges leave this graph, and only then the node
// itself, so no member edge is left without its ends. The loop runs over a copy of the sub-graph
// list, which stays valid if that list changes meanwhile.
void GraphView::removeNodeHere(const node n) {
  if (!isElement(n)) return;
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(subGraphList())) sub->removeNodeHere(n);
  // Edges are collected before any is removed, because removal changes what the iterator filters
  // on. A self-loop is collected twice; its second removal returns at once at the membership test.
  std::vector<edge> incident;
  for (edge e : iterate(getInOutEdges(n))) incident.push_back(e);
  for (edge e : incident) removeEdgeHere(e);
  // The events sent by the removals above may have led an observer to remove n already; going on
  // would then index with a cleared position.
  if (!isElement(n)) return;
  // Constant-time removal: the last listed node takes the freed place.
  const unsigned int pos = nodePos[n.id];
  // Removing 4 from [4, 7, 9] moves 9 to position 0 and leaves [9, 7]. When n is itself last, the
  // move assigns it to itself, so its position must be cleared after these lines, not before.
  nodeList[pos] = nodeList.back();
  nodePos[nodeList[pos].id] = pos;
  nodeList.pop_back();
  nodeIn[n.id] = 0;
  nodePos[n.id] = UINT_MAX;
  notifyGraphEvent(GraphEvent::DEL_NODE, n.id);
}

void GraphView::removeEdgeHere(const edge e) {
  if (!isElement(e)) return;
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(subGraphList())) sub->removeEdgeHere(e);
  // Tested again because handling the edge in the sub-graphs may already have removed it here.
  if (!isElement(e)) return;
  const unsigned int pos = edgePos[e.id];
  edgeList[pos] = edgeList.back();
  edgePos[edgeList[pos].id] = pos;
  edgeList.pop_back();
  edgeIn[e.id] = 0;
  edgePos[e.id] = UINT_MAX;
  notifyGraphEvent(GraphEvent::DEL_EDGE, e.id);
}

// ---- structure -------------------------------------------------------------------------

node GraphView::addNode() {
  node n = root->addNode();
  addNode(n);
  return n;
}

void GraphView::addNodes(unsigned int nb, std::vector<node>* addedNodes) {
  for (unsigned int i = 0; i < nb; ++i) {
    node n = addNode();
    if (addedNodes != nullptr) addedNodes->push_back(n);
  }
}

void GraphView::addNode(const node n) {
  if (!root->isElement(n)) {
    qWarning() << "Graph::addNode: node" << n.id << "does not exist in the root graph";
    return;
  }
  if (isElement(n)) return;
  // The parent takes the node before this graph does, and the recursion stops below the root,
  // which was found to hold it above.
  if (superGraph != root) superGraph->addNode(n);
  insertNode(n);
}

void GraphView::delNode(const node n, bool deleteInAllGraphs) {
  if (deleteInAllGraphs)
    root->delNode(n, true);
  else
    removeNodeHere(n);
}

void GraphView::delNodes(Iterator<node>* itN, bool deleteInAllGraphs) {
  if (itN == nullptr) return;
  // The iterator is drained first, since it may be walking the very structure that the deletions
  // change.
  std::vector<node> nodes;
  for (node n : iterate(itN)) nodes.push_back(n);
  for (node n : nodes) delNode(n, deleteInAllGraphs);
}

edge GraphView::addEdge(const node source, const node target) {
  // Checked before the root is touched, so a refused edge leaves nothing behind there.
  if (!isElement(source) || !isElement(target)) {
    qWarning() << "Graph::addEdge: an end is not a node of the sub-graph (" << source.id << "," << target.id << ")";
    return edge();
  }
  edge e = root->addEdge(source, target);
  addEdge(e);
  return e;
}

void GraphView::addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* addedEdges) {
  for (const auto& pair : ends) {
    edge e = addEdge(pair.first, pair.second);
    if (addedEdges != nullptr) addedEdges->push_back(e);
  }
}

void GraphView::addEdge(const edge e) {
  if (!root->isElement(e)) {
    qWarning() << "Graph::addEdge: edge" << e.id << "does not exist in the root graph";
    return;
  }
  if (isElement(e)) return;
  const std::pair<node, node>& ends = root->ends(e);
  // Both ends must already be members; adding an edge does not bring its nodes in.
  if (!isElement(ends.first) || !isElement(ends.second)) {
    qWarning() << "Graph::addEdge: the ends of edge" << e.id << "are not nodes of the sub-graph";
    return;
  }
  if (superGraph != root) superGraph->addEdge(e);
  insertEdge(e);
}

void GraphView::delEdge(const edge e, bool deleteInAllGraphs) {
  if (deleteInAllGraphs)
    root->delEdge(e, true);
  else
    removeEdgeHere(e);
}

void GraphView::delEdges(Iterator<edge>* itE, bool deleteInAllGraphs) {
  if (itE == nullptr) return;
  std::vector<edge> edges;
  for (edge e : iterate(itE)) edges.push_back(e);
  for (edge e : edges) delEdge(e, deleteInAllGraphs);
}

// Order and ends are stored once, in the root, so these changes show in the whole hierarchy, not
// just in this sub-graph.
void GraphView::setEdgeOrder(const node n, const std::vector<edge>& edges) { root->setEdgeOrder(n, edges); }
void GraphView::swapEdgeOrder(const node n, const edge e1, const edge e2) { root->swapEdgeOrder(n, e1, e2); }
void GraphView::setSource(const edge e, const node source) { root->setSource(e, source); }
void GraphView::setTarget(const edge e, const node target) { root->setTarget(e, target); }
void GraphView::setEnds(const edge e, const node source, const node target) { root->setEnds(e, source, target); }
void GraphView::reverse(const edge e) { root->reverse(e); }

void GraphView::clear() {
  // A copy is needed because each removal reorders nodeList. Edges go along with their nodes, and
  // the root keeps both.
  std::vector<node> nodes(nodeList);
  for (node n : nodes) removeNodeHere(n);
}

// ---- queries ---------------------------------------------------------------------------

node GraphView::getOneNode() const { return nodeList.empty() ? node() : nodeList.front(); }
edge GraphView::getOneEdge() const { return edgeList.empty() ? edge() : edgeList.front(); }

// Counts member edges from 1, so i = 0 gives the invalid node. With root edges e3, e5, e8 and e5
// not a member, i = 2 gives the other end of e8. Parallel edges count separately.
node GraphView::nthNeighbour(const node n, unsigned int i, bool out) const {
  if (!isElement(n) || i == 0) return node();
  unsigned int k = 0;
  for (const AdjacencyEntry& entry : root->adjacency(n, out))
    if (isElement(entry.e) && ++k == i) return entry.opposite;
  return node();
}

node GraphView::getInNode(const node n, unsigned int i) const { return nthNeighbour(n, i, false); }
node GraphView::getOutNode(const node n, unsigned int i) const { return nthNeighbour(n, i, true); }

Iterator<node>* GraphView::getNodes() const { return new CopyIterator<node, std::vector<node>>(nodeList); }
Iterator<edge>* GraphView::getEdges() const { return new CopyIterator<edge, std::vector<edge>>(edgeList); }

Iterator<edge>* GraphView::filteredAdjacency(const node n, bool out) const {
  if (!isElement(n)) return emptyIterator<edge>();
  return new FilteredAdjacencyIterator(root, this, n, out);
}

Iterator<edge>* GraphView::getOutEdges(const node n) const { return filteredAdjacency(n, true); }
Iterator<edge>* GraphView::getInEdges(const node n) const { return filteredAdjacency(n, false); }
// Inputs come before outputs, and a self-loop appears in both parts.
Iterator<edge>* GraphView::getInOutEdges(const node n) const {
  return new ConcatIterator<edge>(getInEdges(n), getOutEdges(n));
}
Iterator<node>* GraphView::getOutNodes(const node n) const { return new EndIterator(this, getOutEdges(n), true); }
Iterator<node>* GraphView::getInNodes(const node n) const { return new EndIterator(this, getInEdges(n), false); }
Iterator<node>* GraphView::getInOutNodes(const node n) const {
  return new ConcatIterator<node>(getInNodes(n), getOutNodes(n));
}

unsigned int GraphView::indeg(const node n) const {
  if (!isElement(n)) return 0;
  unsigned int count = 0;
  for (const AdjacencyEntry& entry : root->adjacency(n, false)) count += isElement(entry.e) ? 1 : 0;
  return count;
}

unsigned int GraphView::outdeg(const node n) const {
  if (!isElement(n)) return 0;
  unsigned int count = 0;
  for (const AdjacencyEntry& entry : root->adjacency(n, true)) count += isElement(entry.e) ? 1 : 0;
  return count;
}

node GraphView::source(const edge e) const { return ends(e).first; }
node GraphView::target(const edge e) const { return ends(e).second; }
const std::pair<node, node>& GraphView::ends(const edge e) const { return isElement(e) ? root->ends(e) : invalidEnds; }

// An invalid answer from the root means there is no such edge here either, and a member that is
// first in the root's order is also first here. If parallel edges e2 and e6 join the pair and only
// e6 is a member, the root answers e2 and the walk finds e6.
edge GraphView::firstEdgeBetween(const node source, const node target) const {
  edge candidate = root->existEdge(source, target, true);
  if (!candidate.isValid() || isElement(candidate)) return candidate;
  // The root's first edge is not in this sub-graph: walk the source's order.
  for (const AdjacencyEntry& entry : root->adjacency(source, true))
    if (isElement(entry.e) && entry.opposite == target) return entry.e;
  return edge();
}

edge GraphView::existEdge(const node source, const node target, bool directed) const {
  if (!isElement(source) || !isElement(target)) return edge();
  edge e = firstEdgeBetween(source, target);
  // The opposite direction is tried only when the asked one has no edge.
  if (!e.isValid() && !directed) e = firstEdgeBetween(target, source);
  return e;
}

} // namespace zvr
