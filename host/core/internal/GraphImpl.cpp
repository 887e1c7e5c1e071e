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
      : graph(g), n(n), out(out), bound(g->adjacencySize(n, out)) {}
  bool hasNext() override { return pos < std::min(bound, size()); }
  edge next() override { return graph->adjacency(n, out)[pos++].e; }

private:
  unsigned int size() const { return graph->isElement(n) ? graph->adjacencySize(n, out) : 0u; }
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

// ---- adjacency storage -----------------------------------------------------------------

void GraphImpl::relocate(ListPlace& p, std::uint32_t capacity) {
  const std::size_t offset = entries.size();
  entries.resize(offset + capacity);
  std::copy(entries.begin() + p.offset, entries.begin() + p.offset + p.size, entries.begin() + offset);
  abandoned += p.capacity;
  p.offset = static_cast<std::uint32_t>(offset);
  p.capacity = capacity;
}

void GraphImpl::append(const node n, bool out, const AdjacencyEntry& entry) {
  ListPlace& p = place(n, out);
  if (p.size == p.capacity) {
    if (p.capacity > 0 && std::size_t(p.offset) + p.capacity == entries.size()) {
      // The last list grows in place.
      const std::uint32_t more = std::max<std::uint32_t>(4, p.capacity);
      entries.resize(entries.size() + more);
      p.capacity += more;
    } else {
      relocate(p, std::max<std::uint32_t>(4, 2 * p.capacity));
      compactIfWasteful();
    }
  }
  ListPlace& q = place(n, out); // the same place, after a possible compaction
  entries[std::size_t(q.offset) + q.size++] = entry;
}

void GraphImpl::dropList(ListPlace& p) {
  abandoned += p.capacity;
  p = ListPlace();
}

void GraphImpl::compactIfWasteful() {
  if (abandoned < 4096 || abandoned * 2 < entries.size()) return;
  std::vector<AdjacencyEntry> packed;
  packed.reserve(entries.size() - abandoned);
  for (std::vector<ListPlace>* places : {&outPlaces, &inPlaces})
    for (ListPlace& p : *places) {
      const std::size_t offset = packed.size();
      packed.insert(packed.end(), entries.begin() + p.offset, entries.begin() + p.offset + p.size);
      packed.resize(offset + p.capacity);
      p.offset = static_cast<std::uint32_t>(offset);
    }
  entries.swap(packed);
  abandoned = 0;
}

void GraphImpl::eraseEntry(ListPlace& p, const edge e) {
  AdjacencyEntry* first = listBegin(p);
  AdjacencyEntry* last = first + p.size;
  AdjacencyEntry* found = std::find_if(first, last, [e](const AdjacencyEntry& entry) { return entry.e == e; });
  if (found == last) return;
  std::copy(found + 1, last, found);
  --p.size;
}

void GraphImpl::indexNode(const node n) {
  nodeAlive[n.id] |= INDEXED;
  for (const AdjacencyEntry& entry : adjacency(n, true)) firstEdge.insertIfAbsent(pairKey(n, entry.opposite), entry.e);
}

edge GraphImpl::firstEdgeOut(const node source, const node target) const {
  if (indexed(source)) {
    const edge* found = firstEdge.find(pairKey(source, target));
    return found != nullptr ? *found : edge();
  }
  for (const AdjacencyEntry& entry : adjacency(source, true))
    if (entry.opposite == target) return entry.e;
  return edge();
}

// ---- nodes -----------------------------------------------------------------------------

node GraphImpl::addNode() {
  node n(static_cast<unsigned int>(nodeAlive.size()));
  outPlaces.emplace_back();
  inPlaces.emplace_back();
  nodeAlive.push_back(ALIVE);
  ++nbNodes;
  notifyGraphEvent(GraphEvent::ADD_NODE, n.id);
  return n;
}

void GraphImpl::addNodes(unsigned int nb, std::vector<node>* addedNodes) {
  if (addedNodes != nullptr) addedNodes->reserve(addedNodes->size() + nb);
  reserveNodes(static_cast<unsigned int>(nodeAlive.size()) + nb);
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
  for (bool out : {false, true})
    for (const AdjacencyEntry& entry : adjacency(n, out))
      if (done.insert(entry.e.id).second) incident.push_back(entry.e);
  for (edge e : incident) {
    const std::pair<node, node> ends = edgeEnds[e.id];
    if (ends.first != n) eraseEntry(place(ends.first, true), e);
    if (ends.second != n) eraseEntry(place(ends.second, false), e);
    if (indexed(ends.first)) firstEdge.erase(pairKey(ends.first, ends.second)); // every edge of that pair goes
    edgeAlive[e.id] = 0;
    --nbEdges;
  }
  dropList(place(n, false));
  dropList(place(n, true));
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
  edge e(static_cast<unsigned int>(edgeEnds.size()));
  edgeEnds.emplace_back(source, target);
  edgeAlive.push_back(1);
  attachEdge(e);
  ++nbEdges;
  notifyGraphEvent(GraphEvent::ADD_EDGE, e.id);
  return e;
}

void GraphImpl::makeRoomForEdges(const std::vector<std::uint32_t>& moreOut, const std::vector<std::uint32_t>& moreIn) {
  // A list that needs room moves once to the array's end. One that was empty gets exactly its
  // final size (a bulk load leaves no slack); one that already held entries at least doubles,
  // as append would, so that many small batches on one node stay linear.
  auto grownCapacity = [](const ListPlace& p, std::uint32_t more) -> std::uint32_t {
    if (more == 0 || p.size + more <= p.capacity) return 0;
    return p.size == 0 ? more : std::max(p.size + more, 2 * p.capacity);
  };
  std::size_t needed = 0;
  for (std::size_t i = 0; i < moreOut.size(); ++i)
    needed += std::size_t(grownCapacity(outPlaces[i], moreOut[i])) + grownCapacity(inPlaces[i], moreIn[i]);
  if (needed == 0) return;
  // Grown once (not list by list: a bulk load moves millions of empty lists), each moved list
  // taking the next room at the end, as relocate() would place it.
  const std::size_t size = entries.size();
  if (entries.capacity() < size + needed) entries.reserve(std::max(size + needed, size + size / 2));
  entries.resize(size + needed);
  std::size_t offset = size;
  for (std::size_t i = 0; i < moreOut.size(); ++i)
    for (auto [p, more] : {std::pair<ListPlace*, std::uint32_t>{&outPlaces[i], moreOut[i]}, {&inPlaces[i], moreIn[i]}})
      if (const std::uint32_t capacity = grownCapacity(*p, more)) {
        std::copy(entries.begin() + p->offset, entries.begin() + p->offset + p->size, entries.begin() + offset);
        abandoned += p->capacity;
        p->offset = static_cast<std::uint32_t>(offset);
        p->capacity = capacity;
        offset += capacity;
      }
  compactIfWasteful();
}

void GraphImpl::addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* addedEdges) {
  if (addedEdges != nullptr) addedEdges->reserve(addedEdges->size() + ends.size());
  if (ends.size() < nodeAlive.size() / 64) {
    // A batch much smaller than the graph: the passes over every node below would cost more
    // than the batch itself.
    for (const auto& pair : ends) {
      edge e = addEdge(pair.first, pair.second);
      if (addedEdges != nullptr) addedEdges->push_back(e);
    }
    return;
  }
  edgeEnds.reserve(edgeEnds.size() + ends.size());
  edgeAlive.reserve(edgeAlive.size() + ends.size());
  // The new entries of each list, counted; pairs with an end that is not a node are left out
  // (and reported) as addEdge would.
  std::vector<std::uint32_t> outCursor(nodeAlive.size(), 0), inCursor(nodeAlive.size(), 0);
  std::vector<std::size_t> rejected;
  constexpr std::size_t COUNT_AHEAD = 32; // the counters of pairs ahead are fetched early (see below)
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (i + COUNT_AHEAD < ends.size()) {
      const std::pair<node, node>& ahead = ends[i + COUNT_AHEAD];
      if (ahead.first.id < outCursor.size()) __builtin_prefetch(outCursor.data() + ahead.first.id, 1);
      if (ahead.second.id < inCursor.size()) __builtin_prefetch(inCursor.data() + ahead.second.id, 1);
    }
    const std::pair<node, node>& pair = ends[i];
    if (isElement(pair.first) && isElement(pair.second)) {
      ++outCursor[pair.first.id];
      ++inCursor[pair.second.id];
    } else {
      rejected.push_back(i);
    }
  }
  makeRoomForEdges(outCursor, inCursor);

  if (hasObservers()) {
    // Observers are told of each edge with the graph as addEdge leaves it, and may change it in
    // between: the edges go one by one (into the room made above).
    std::vector<std::uint32_t>().swap(outCursor);
    std::vector<std::uint32_t>().swap(inCursor);
    for (const auto& pair : ends) {
      edge e = addEdge(pair.first, pair.second);
      if (addedEdges != nullptr) addedEdges->push_back(e);
    }
    return;
  }

  // Nobody is told anything: the counts become the positions where each list's new entries go,
  // and every entry is written straight there, in the order of `ends`, which is the order in
  // which addEdge would append them.
  bool anyIndexedSource = false;
  for (std::size_t i = 0; i < outCursor.size(); ++i) {
    for (bool out : {true, false}) {
      std::uint32_t& cursor = (out ? outCursor : inCursor)[i];
      ListPlace& p = (out ? outPlaces : inPlaces)[i];
      const std::uint32_t more = cursor;
      cursor = p.offset + p.size;
      p.size += more;
      if (out && more > 0 && indexed(node(static_cast<unsigned int>(i)))) anyIndexedSource = true;
    }
  }
  // The writes land at random in a large array: the counters and the entries of pairs a little
  // ahead are fetched early, so that many misses overlap. Plain pointers, so that no store in
  // the loop makes the compiler reload a container.
  constexpr std::size_t CURSOR_AHEAD = 32, ENTRY_AHEAD = 16;
  AdjacencyEntry* const stored = entries.data();
  std::uint32_t* const outAt = outCursor.data();
  std::uint32_t* const inAt = inCursor.data();
  const std::pair<node, node>* const pairs = ends.data();
  const std::size_t count = ends.size();
  const std::size_t nodeBound = nodeAlive.size();
  const unsigned int firstId = static_cast<unsigned int>(edgeEnds.size());
  unsigned int nextId = firstId;
  std::size_t nextRejected = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + CURSOR_AHEAD < count) {
      const std::pair<node, node>& ahead = pairs[i + CURSOR_AHEAD];
      if (ahead.first.id < nodeBound) __builtin_prefetch(outAt + ahead.first.id, 1);
      if (ahead.second.id < nodeBound) __builtin_prefetch(inAt + ahead.second.id, 1);
    }
    if (i + ENTRY_AHEAD < count) {
      const std::pair<node, node>& ahead = pairs[i + ENTRY_AHEAD];
      if (ahead.first.id < nodeBound) __builtin_prefetch(stored + outAt[ahead.first.id], 1);
      if (ahead.second.id < nodeBound) __builtin_prefetch(stored + inAt[ahead.second.id], 1);
    }
    if (nextRejected < rejected.size() && rejected[nextRejected] == i) {
      ++nextRejected;
      continue;
    }
    const node source = pairs[i].first, target = pairs[i].second;
    const edge e(nextId++);
    stored[outAt[source.id]++] = AdjacencyEntry{e, target};
    stored[inAt[target.id]++] = AdjacencyEntry{e, source};
  }
  if (rejected.empty()) {
    edgeEnds.insert(edgeEnds.end(), ends.begin(), ends.end());
  } else {
    nextRejected = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (nextRejected < rejected.size() && rejected[nextRejected] == i)
        ++nextRejected;
      else
        edgeEnds.push_back(pairs[i]);
  }
  if (addedEdges != nullptr) {
    unsigned int id = firstId;
    nextRejected = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (nextRejected < rejected.size() && rejected[nextRejected] == i) {
        ++nextRejected;
        addedEdges->push_back(edge());
      } else {
        addedEdges->push_back(edge(id++));
      }
  }
  // Sources indexed before the batch get their new pairs in edge order (an earlier edge stays
  // first); the others are indexed below if they grew long enough.
  if (anyIndexedSource)
    for (unsigned int id = firstId; id < nextId; ++id) {
      const std::pair<node, node>& pair = edgeEnds[id];
      if (indexed(pair.first)) firstEdge.insertIfAbsent(pairKey(pair.first, pair.second), edge(id));
    }
  edgeAlive.resize(edgeAlive.size() + (nextId - firstId), 1);
  nbEdges += nextId - firstId;
  std::vector<std::uint32_t>().swap(outCursor);
  std::vector<std::uint32_t>().swap(inCursor);
  for (unsigned int i = 0; i < nodeAlive.size(); ++i)
    if (outPlaces[i].size > INDEXED_DEGREE && (nodeAlive[i] & (ALIVE | INDEXED)) == ALIVE) indexNode(node(i));
  for (std::size_t i : rejected)
    qWarning() << "Graph::addEdge: an end is not a node of the graph (" << ends[i].first.id << "," << ends[i].second.id << ")";
}

void GraphImpl::addEdge(const edge e) {
  if (!isElement(e)) qWarning() << "Graph::addEdge: edge" << e.id << "does not exist in the root graph";
}

void GraphImpl::delEdge(const edge e, bool) {
  if (!isElement(e)) return;
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(subGraphList())) sub->removeEdgeHere(e);
  if (!isElement(e)) return;
  detachEdge(e);
  edgeAlive[e.id] = 0;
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
  const std::pair<node, node> ends = edgeEnds[e.id];
  append(ends.first, true, AdjacencyEntry{e, ends.second});
  append(ends.second, false, AdjacencyEntry{e, ends.first});
  if (indexed(ends.first))
    firstEdge.insertIfAbsent(pairKey(ends.first, ends.second), e); // an earlier edge stays first
  else if (place(ends.first, true).size > INDEXED_DEGREE)
    indexNode(ends.first);
}

void GraphImpl::detachEdge(const edge e) {
  const std::pair<node, node> ends = edgeEnds[e.id];
  eraseEntry(place(ends.first, true), e);
  eraseEntry(place(ends.second, false), e);
  if (!indexed(ends.first)) return;
  edge* found = firstEdge.find(pairKey(ends.first, ends.second));
  if (found != nullptr && *found == e) {
    // The next edge with the same ends in the source's order takes over.
    AdjacencySpan out = adjacency(ends.first, true);
    auto next = std::find_if(out.begin(), out.end(), [&](const AdjacencyEntry& o) { return o.opposite == ends.second; });
    if (next != out.end())
      *found = next->e;
    else
      firstEdge.erase(pairKey(ends.first, ends.second));
  }
}

void GraphImpl::refreshFirstEdges(const node n) {
  if (!indexed(n)) return;
  std::unordered_set<unsigned int> seen;
  for (const AdjacencyEntry& entry : adjacency(n, true))
    if (seen.insert(entry.opposite.id).second) firstEdge.assign(pairKey(n, entry.opposite), entry.e);
}

void GraphImpl::notifyEdgeEverywhere(GraphAbstract* g, GraphEvent::GraphEventType type, const edge e) {
  if (!g->isElement(e)) return;
  g->notifyGraphEvent(type, e.id);
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(g->subGraphList())) notifyEdgeEverywhere(sub, type, e);
}

void GraphImpl::dropEdgeWhereEndsMissing(GraphAbstract* g, const edge e) {
  for (GraphAbstract* sub : std::vector<GraphAbstract*>(g->subGraphList())) {
    if (!sub->isElement(e)) continue;
    const std::pair<node, node>& ends = edgeEnds[e.id];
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
  if (edgeEnds[e.id] == std::make_pair(source, target)) return;
  notifyEdgeEverywhere(this, GraphEvent::BEFORE_SET_ENDS, e);
  detachEdge(e);
  edgeEnds[e.id] = {source, target};
  attachEdge(e);
  // A sub-graph keeps the edge only if it holds both new ends.
  dropEdgeWhereEndsMissing(this, e);
  notifyEdgeEverywhere(this, GraphEvent::AFTER_SET_ENDS, e);
}

void GraphImpl::setSource(const edge e, const node source) {
  if (!isElement(e)) return;
  setEnds(e, source, edgeEnds[e.id].second);
}

void GraphImpl::setTarget(const edge e, const node target) {
  if (!isElement(e)) return;
  setEnds(e, edgeEnds[e.id].first, target);
}

void GraphImpl::reverse(const edge e) {
  if (!isElement(e)) return;
  const std::pair<node, node> ends = edgeEnds[e.id];
  detachEdge(e);
  edgeEnds[e.id] = {ends.second, ends.first};
  attachEdge(e);
  notifyEdgeEverywhere(this, GraphEvent::REVERSE_EDGE, e);
}

void GraphImpl::setEdgeOrder(const node n, const std::vector<edge>& edges) {
  if (!isElement(n)) return;
  // The slots that the given edges hold in n's output and input lists are refilled in the
  // given order; `edges` may list all of n's edges or only some of them.
  for (bool out : {true, false}) {
    std::unordered_set<unsigned int> wanted;
    std::vector<edge> order;
    for (edge e : edges) {
      if (!isElement(e)) {
        qWarning() << "Graph::setEdgeOrder: edge" << e.id << "is not an edge of the graph; order unchanged";
        return;
      }
      const std::pair<node, node>& ends = edgeEnds[e.id];
      if ((out ? ends.first : ends.second) == n && wanted.insert(e.id).second) order.push_back(e);
    }
    ListPlace& p = place(n, out);
    std::size_t k = 0;
    for (AdjacencyEntry* slot = listBegin(p); slot != listBegin(p) + p.size; ++slot)
      if (wanted.count(slot->e.id)) {
        const edge e = order[k++];
        *slot = AdjacencyEntry{e, out ? edgeEnds[e.id].second : edgeEnds[e.id].first};
      }
  }
  refreshFirstEdges(n);
}

void GraphImpl::swapEdgeOrder(const node n, const edge e1, const edge e2) {
  if (e1 == e2) return;
  setEdgeOrder(n, {e2, e1});
}

void GraphImpl::reserveNodes(unsigned int nb) {
  outPlaces.reserve(nb);
  inPlaces.reserve(nb);
  nodeAlive.reserve(nb);
}
void GraphImpl::reserveEdges(unsigned int nb) {
  edgeEnds.reserve(nb);
  edgeAlive.reserve(nb);
  entries.reserve(entries.size() + 2 * std::size_t(nb));
}

void GraphImpl::clear() {
  for (unsigned int i = 0; i < nodeAlive.size(); ++i)
    if (isElement(node(i))) delNode(node(i), true);
  notifyGraphEvent(GraphEvent::CLEAR);
}

// ---- queries ---------------------------------------------------------------------------

node GraphImpl::getOneNode() const {
  for (unsigned int i = 0; i < nodeAlive.size(); ++i)
    if (nodeAlive[i] & ALIVE) return node(i);
  return node();
}

edge GraphImpl::getOneEdge() const {
  for (unsigned int i = 0; i < edgeAlive.size(); ++i)
    if (edgeAlive[i]) return edge(i);
  return edge();
}

node GraphImpl::getInNode(const node n, unsigned int i) const {
  if (!isElement(n) || i == 0 || i > inPlaces[n.id].size) return node();
  return adjacency(n, false)[i - 1].opposite;
}

node GraphImpl::getOutNode(const node n, unsigned int i) const {
  if (!isElement(n) || i == 0 || i > outPlaces[n.id].size) return node();
  return adjacency(n, true)[i - 1].opposite;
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
  const AdjacencySpan list = adjacency(n, out);
  begin = list.begin();
  end = list.end();
  return true;
}

Iterator<node>* GraphImpl::getOutNodes(const node n) const { return new EndIterator(this, getOutEdges(n), true); }
Iterator<node>* GraphImpl::getInNodes(const node n) const { return new EndIterator(this, getInEdges(n), false); }
Iterator<node>* GraphImpl::getInOutNodes(const node n) const {
  return new ConcatIterator<node>(getInNodes(n), getOutNodes(n));
}

unsigned int GraphImpl::deg(const node n) const { return indeg(n) + outdeg(n); }
unsigned int GraphImpl::indeg(const node n) const {
  return isElement(n) ? inPlaces[n.id].size : 0u;
}
unsigned int GraphImpl::outdeg(const node n) const {
  return isElement(n) ? outPlaces[n.id].size : 0u;
}

const std::pair<node, node>& GraphImpl::ends(const edge e) const {
  return isElement(e) ? edgeEnds[e.id] : invalidEnds;
}

edge GraphImpl::existEdge(const node source, const node target, bool directed) const {
  // Only live edges are stored, and their ends are live nodes: a found edge proves the target
  // alive, and a target that is not a node matches nothing.
  if (!isElement(source)) return edge();
  edge found = firstEdgeOut(source, target);
  if (!found.isValid() && !directed && isElement(target)) found = firstEdgeOut(target, source);
  return found;
}

} // namespace zvr
