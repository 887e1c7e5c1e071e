#include "host/core/internal/GraphImpl.h"

#include "host/core/internal/GraphIterators.h"
#include "host/core/internal/GraphView.h"

#include <QDebug>

#include <algorithm>
#include <unordered_set>

namespace zvr {

Graph* newGraph() { return new GraphImpl(); }

namespace {

const std::pair<node, node> invalidEnds{node(), node()};

// Live walks over the root's storage. Each one is bounded by the size at its creation, so that
// elements added during the walk are not visited, and re-checks bounds at every step, so that a
// deletion during the walk never reads outside the storage (it may skip an element).

class NodeScanIterator : public Iterator<node> {
public:
  explicit NodeScanIterator(const GraphImpl* g) : graph(g), bound(g->nodeIdBound()) { skip(); }
  bool hasNext() override { return pos < bound; }
  node next() override {
    node n(pos++);
    skip();
    return n;
  }

private:
  void skip() {
    bound = std::min(bound, graph->nodeIdBound());
    while (pos < bound && !graph->isElement(node(pos))) ++pos;
  }
  const GraphImpl* graph;
  unsigned int bound;
  unsigned int pos = 0;
};

class EdgeScanIterator : public Iterator<edge> {
public:
  explicit EdgeScanIterator(const GraphImpl* g) : graph(g), bound(g->edgeIdBound()) { skip(); }
  bool hasNext() override { return pos < bound; }
  edge next() override {
    edge e(pos++);
    skip();
    return e;
  }

private:
  void skip() {
    bound = std::min(bound, graph->edgeIdBound());
    while (pos < bound && !graph->isElement(edge(pos))) ++pos;
  }
  const GraphImpl* graph;
  unsigned int bound;
  unsigned int pos = 0;
};

/// The ordered output or input edges of a node.
class AdjacentEdgeIterator : public Iterator<edge> {
public:
  AdjacentEdgeIterator(const GraphImpl* g, node n, bool out)
      : graph(g), n(n), out(out), bound(static_cast<unsigned int>(g->adjacency(n, out).size())) {}
  bool hasNext() override { return pos < std::min(bound, size()); }
  edge next() override { return graph->adjacency(n, out)[pos++].e; }

private:
  unsigned int size() const {
    return graph->isElement(n) ? static_cast<unsigned int>(graph->adjacency(n, out).size()) : 0u;
  }
  const GraphImpl* graph;
  node n;
  bool out;
  unsigned int bound;
  unsigned int pos = 0;
};

} // namespace

using internal::ConcatIterator;
using internal::EndIterator;
using internal::emptyIterator;

// ---- construction ----------------------------------------------------------------------

GraphImpl::GraphImpl() : GraphAbstract(this, nullptr, 0) {}

GraphImpl::~GraphImpl() { destroyHierarchy(); }

// ---- nodes -----------------------------------------------------------------------------

node GraphImpl::addNode() {
  node n(static_cast<unsigned int>(nodeRecords.size()));
  nodeRecords.emplace_back();
  nodeAlive.push_back(1);
  ++nbNodes;
  notifyGraphEvent(GraphEvent::ADD_NODE, n.id);
  return n;
}

void GraphImpl::addNodes(unsigned int nb, std::vector<node>* addedNodes) {
  if (addedNodes != nullptr) addedNodes->reserve(addedNodes->size() + nb);
  nodeRecords.reserve(nodeRecords.size() + nb);
  nodeAlive.reserve(nodeAlive.size() + nb);
  for (unsigned int i = 0; i < nb; ++i) {
    node n = addNode();
    if (addedNodes != nullptr) addedNodes->push_back(n);
  }
}

void GraphImpl::addNode(const node n) {
  if (!isElement(n)) qWarning() << "Graph::addNode: node" << n.id << "does not exist in the root graph";
}

void GraphImpl::delNode(const node n, bool) {
  if (!isElement(n)) return;
  // Sub-graphs first: their observers see the node leave while the root still has it. This also
  // takes every edge of n out of the sub-graphs.
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(subGraphList())) sub->removeNodeHere(n);
  if (!isElement(n)) return; // an observer may have deleted it meanwhile

  // Detach every edge of n first, touching only the other end's list (n's own lists are dropped
  // whole), so that deleting a hub is linear in its degree; observers are told afterwards, when
  // the structure is consistent again.
  std::vector<edge> incident;
  std::unordered_set<unsigned int> done;
  for (const std::vector<AdjacencyEntry>* list : {&nodeRecords[n.id].in, &nodeRecords[n.id].out})
    for (const AdjacencyEntry& entry : *list)
      if (done.insert(entry.e.id).second) incident.push_back(entry.e);
  for (edge e : incident) {
    const std::pair<node, node> ends = edgeRecords[e.id].ends;
    if (ends.first != n) eraseEntry(nodeRecords[ends.first.id].out, e);
    if (ends.second != n) eraseEntry(nodeRecords[ends.second.id].in, e);
    firstEdge.erase(pairKey(ends.first, ends.second)); // every edge of that pair goes
    edgeRecords[e.id].alive = false;
    --nbEdges;
  }
  nodeRecords[n.id].in = std::vector<AdjacencyEntry>();
  nodeRecords[n.id].out = std::vector<AdjacencyEntry>();
  for (edge e : incident) {
    eraseInProperties(e);
    notifyGraphEvent(GraphEvent::DEL_EDGE, e.id);
  }
  if (!isElement(n)) return;
  nodeAlive[n.id] = 0;
  --nbNodes;
  eraseInProperties(n);
  notifyGraphEvent(GraphEvent::DEL_NODE, n.id);
}

void GraphImpl::delNodes(Iterator<node>* itN, bool deleteInAllGraphs) {
  if (itN == nullptr) return;
  std::vector<node> nodes;
  for (node n : iterate(itN)) nodes.push_back(n);
  for (node n : nodes) delNode(n, deleteInAllGraphs);
}

// ---- edges -----------------------------------------------------------------------------

edge GraphImpl::addEdge(const node source, const node target) {
  if (!isElement(source) || !isElement(target)) {
    qWarning() << "Graph::addEdge: an end is not a node of the graph (" << source.id << "," << target.id << ")";
    return edge();
  }
  edge e(static_cast<unsigned int>(edgeRecords.size()));
  edgeRecords.push_back(EdgeRecord{{source, target}, true});
  attachEdge(e);
  ++nbEdges;
  notifyGraphEvent(GraphEvent::ADD_EDGE, e.id);
  return e;
}

void GraphImpl::addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* addedEdges) {
  edgeRecords.reserve(edgeRecords.size() + ends.size());
  for (const auto& pair : ends) {
    edge e = addEdge(pair.first, pair.second);
    if (addedEdges != nullptr) addedEdges->push_back(e);
  }
}

void GraphImpl::addEdge(const edge e) {
  if (!isElement(e)) qWarning() << "Graph::addEdge: edge" << e.id << "does not exist in the root graph";
}

void GraphImpl::delEdge(const edge e, bool) {
  if (!isElement(e)) return;
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(subGraphList())) sub->removeEdgeHere(e);
  if (!isElement(e)) return;
  detachEdge(e);
  edgeRecords[e.id].alive = false;
  --nbEdges;
  eraseInProperties(e);
  notifyGraphEvent(GraphEvent::DEL_EDGE, e.id);
}

void GraphImpl::delEdges(Iterator<edge>* itE, bool deleteInAllGraphs) {
  if (itE == nullptr) return;
  std::vector<edge> edges;
  for (edge e : iterate(itE)) edges.push_back(e);
  for (edge e : edges) delEdge(e, deleteInAllGraphs);
}

void GraphImpl::attachEdge(const edge e) {
  const std::pair<node, node>& ends = edgeRecords[e.id].ends;
  nodeRecords[ends.first.id].out.push_back(AdjacencyEntry{e, ends.second});
  nodeRecords[ends.second.id].in.push_back(AdjacencyEntry{e, ends.first});
  firstEdge.emplace(pairKey(ends.first, ends.second), e); // kept when an earlier edge exists
}

void GraphImpl::detachEdge(const edge e) {
  const std::pair<node, node> ends = edgeRecords[e.id].ends;
  std::vector<AdjacencyEntry>& out = nodeRecords[ends.first.id].out;
  eraseEntry(out, e);
  eraseEntry(nodeRecords[ends.second.id].in, e);
  auto found = firstEdge.find(pairKey(ends.first, ends.second));
  if (found != firstEdge.end() && found->second == e) {
    // The next edge with the same ends in the source's order takes over.
    auto next = std::find_if(out.begin(), out.end(), [&](const AdjacencyEntry& o) { return o.opposite == ends.second; });
    if (next != out.end())
      found->second = next->e;
    else
      firstEdge.erase(found);
  }
}

void GraphImpl::eraseEntry(std::vector<AdjacencyEntry>& list, const edge e) {
  list.erase(std::find_if(list.begin(), list.end(), [e](const AdjacencyEntry& entry) { return entry.e == e; }));
}

void GraphImpl::refreshFirstEdges(const node n) {
  const std::vector<AdjacencyEntry>& out = nodeRecords[n.id].out;
  std::unordered_set<unsigned int> seen;
  for (const AdjacencyEntry& entry : out)
    if (seen.insert(entry.opposite.id).second) firstEdge[pairKey(n, entry.opposite)] = entry.e;
}

void GraphImpl::notifyEdgeEverywhere(GraphAbstract* g, GraphEvent::GraphEventType type, const edge e) {
  if (!g->isElement(e)) return;
  g->notifyGraphEvent(type, e.id);
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(g->subGraphList())) notifyEdgeEverywhere(sub, type, e);
}

void GraphImpl::dropEdgeWhereEndsMissing(GraphAbstract* g, const edge e) {
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(g->subGraphList())) {
    if (!sub->isElement(e)) continue;
    const std::pair<node, node>& ends = edgeRecords[e.id].ends;
    if (!sub->isElement(ends.first) || !sub->isElement(ends.second))
      sub->removeEdgeHere(e);
    else
      dropEdgeWhereEndsMissing(sub, e);
  }
}

void GraphImpl::setEnds(const edge e, const node source, const node target) {
  if (!isElement(e) || !isElement(source) || !isElement(target)) {
    qWarning() << "Graph::setEnds: unknown edge or end";
    return;
  }
  if (edgeRecords[e.id].ends == std::make_pair(source, target)) return;
  notifyEdgeEverywhere(this, GraphEvent::BEFORE_SET_ENDS, e);
  detachEdge(e);
  edgeRecords[e.id].ends = {source, target};
  attachEdge(e);
  // A sub-graph keeps the edge only if it holds both new ends.
  dropEdgeWhereEndsMissing(this, e);
  notifyEdgeEverywhere(this, GraphEvent::AFTER_SET_ENDS, e);
}

void GraphImpl::setSource(const edge e, const node source) {
  if (!isElement(e)) return;
  setEnds(e, source, edgeRecords[e.id].ends.second);
}

void GraphImpl::setTarget(const edge e, const node target) {
  if (!isElement(e)) return;
  setEnds(e, edgeRecords[e.id].ends.first, target);
}

void GraphImpl::reverse(const edge e) {
  if (!isElement(e)) return;
  const std::pair<node, node> ends = edgeRecords[e.id].ends;
  detachEdge(e);
  edgeRecords[e.id].ends = {ends.second, ends.first};
  attachEdge(e);
  notifyEdgeEverywhere(this, GraphEvent::REVERSE_EDGE, e);
}

void GraphImpl::setEdgeOrder(const node n, const std::vector<edge>& edges) {
  if (!isElement(n)) return;
  // The slots that the given edges hold in n's output and input lists are refilled in the
  // given order; `edges` may list all of n's edges or only some of them.
  for (bool out : {true, false}) {
    std::vector<AdjacencyEntry>& list = out ? nodeRecords[n.id].out : nodeRecords[n.id].in;
    std::unordered_set<unsigned int> wanted;
    std::vector<edge> order;
    for (edge e : edges) {
      if (!isElement(e)) {
        qWarning() << "Graph::setEdgeOrder: edge" << e.id << "is not an edge of the graph; order unchanged";
        return;
      }
      const std::pair<node, node>& ends = edgeRecords[e.id].ends;
      if ((out ? ends.first : ends.second) == n && wanted.insert(e.id).second) order.push_back(e);
    }
    std::size_t k = 0;
    for (AdjacencyEntry& slot : list)
      if (wanted.count(slot.e.id)) {
        const edge e = order[k++];
        slot = AdjacencyEntry{e, out ? edgeRecords[e.id].ends.second : edgeRecords[e.id].ends.first};
      }
  }
  refreshFirstEdges(n);
}

void GraphImpl::swapEdgeOrder(const node n, const edge e1, const edge e2) {
  if (e1 == e2) return;
  setEdgeOrder(n, {e2, e1});
}

void GraphImpl::reserveNodes(unsigned int nb) {
  nodeRecords.reserve(nb);
  nodeAlive.reserve(nb);
}
void GraphImpl::reserveEdges(unsigned int nb) {
  edgeRecords.reserve(nb);
  firstEdge.reserve(nb);
}

void GraphImpl::clear() {
  for (unsigned int i = 0; i < nodeRecords.size(); ++i)
    if (isElement(node(i))) delNode(node(i), true);
  notifyGraphEvent(GraphEvent::CLEAR);
}

// ---- queries ---------------------------------------------------------------------------

node GraphImpl::getOneNode() const {
  for (unsigned int i = 0; i < nodeRecords.size(); ++i)
    if (nodeAlive[i]) return node(i);
  return node();
}

edge GraphImpl::getOneEdge() const {
  for (unsigned int i = 0; i < edgeRecords.size(); ++i)
    if (edgeRecords[i].alive) return edge(i);
  return edge();
}

node GraphImpl::getInNode(const node n, unsigned int i) const {
  if (!isElement(n) || i == 0 || i > nodeRecords[n.id].in.size()) return node();
  return nodeRecords[n.id].in[i - 1].opposite;
}

node GraphImpl::getOutNode(const node n, unsigned int i) const {
  if (!isElement(n) || i == 0 || i > nodeRecords[n.id].out.size()) return node();
  return nodeRecords[n.id].out[i - 1].opposite;
}

Iterator<node>* GraphImpl::getNodes() const { return new NodeScanIterator(this); }
Iterator<edge>* GraphImpl::getEdges() const { return new EdgeScanIterator(this); }

Iterator<edge>* GraphImpl::getOutEdges(const node n) const {
  if (!isElement(n)) return emptyIterator<edge>();
  return new AdjacentEdgeIterator(this, n, true);
}

Iterator<edge>* GraphImpl::getInEdges(const node n) const {
  if (!isElement(n)) return emptyIterator<edge>();
  return new AdjacentEdgeIterator(this, n, false);
}

Iterator<edge>* GraphImpl::getInOutEdges(const node n) const {
  if (!isElement(n)) return emptyIterator<edge>();
  return new ConcatIterator<edge>(getInEdges(n), getOutEdges(n));
}

bool GraphImpl::adjacencyEntries(const node n, bool out, const AdjacencyEntry*& begin, const AdjacencyEntry*& end) const {
  if (!isElement(n)) {
    begin = end = nullptr;
    return true;
  }
  const std::vector<AdjacencyEntry>& list = adjacency(n, out);
  begin = list.data();
  end = begin + list.size();
  return true;
}

Iterator<node>* GraphImpl::getOutNodes(const node n) const { return new EndIterator(this, getOutEdges(n), true); }
Iterator<node>* GraphImpl::getInNodes(const node n) const { return new EndIterator(this, getInEdges(n), false); }
Iterator<node>* GraphImpl::getInOutNodes(const node n) const {
  return new ConcatIterator<node>(getInNodes(n), getOutNodes(n));
}

unsigned int GraphImpl::deg(const node n) const { return indeg(n) + outdeg(n); }
unsigned int GraphImpl::indeg(const node n) const {
  return isElement(n) ? static_cast<unsigned int>(nodeRecords[n.id].in.size()) : 0u;
}
unsigned int GraphImpl::outdeg(const node n) const {
  return isElement(n) ? static_cast<unsigned int>(nodeRecords[n.id].out.size()) : 0u;
}

const std::pair<node, node>& GraphImpl::ends(const edge e) const {
  return isElement(e) ? edgeRecords[e.id].ends : invalidEnds;
}

edge GraphImpl::existEdge(const node source, const node target, bool directed) const {
  if (!isElement(source) || !isElement(target)) return edge();
  auto found = firstEdge.find(pairKey(source, target));
  if (found != firstEdge.end()) return found->second;
  if (!directed) {
    found = firstEdge.find(pairKey(target, source));
    if (found != firstEdge.end()) return found->second;
  }
  return edge();
}

} // namespace zvr
