#pragma once

// The neighbourhood view's own bookkeeping: its membership tables and their slots, the rings, the
// scratch of a walk shared by the views of a thread, and the pool that keeps a thread's tables
// for the next view. Private to NodeNeighborhoodView.cpp, which alone includes it.
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/core/IdHashMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using zvr::edge;
using zvr::node;

namespace view_detail {

// The view's membership tables: slots keyed by element id, at most 70% full.
template <class Slot> using IdTable = zvr::IdHashMap<Slot, 70>;
constexpr uint32_t EMPTY_KEY = UINT32_MAX; // the invalid id: never a key (the tables' empty slot)

constexpr uint32_t NO_LEVEL = UINT32_MAX;

/// Per node of the view: how many times it is in the node list, whether each walk of an
/// IN_OUT_NEIGHBORS view has reached it (kept while the node is out of the list), the number of
/// the last scan that met it, and per walk (input, output) the lowest level at which that walk
/// met it, which is its distance from the centre in that direction (the centre: 0). The levels
/// are what a shrink needs: a node or edge may be filed in a deeper ring than its distance, since
/// the depth-first walk can find it first along a longer path.
/// And the bookkeeping of the recursive walk in progress, valid when `walk` is that walk's
/// number: the greatest remaining distance of a finished descent into the node (0: none
/// finished yet) and whether the walk has scanned it (SCANNED); kept here rather than in a table
/// of its own, which spares a look-up per neighbour and the table's set-up per walk.
struct NodeSlot {
  uint32_t key = EMPTY_KEY;
  uint32_t countAndFlags = 0;
  uint32_t stamp = 0;
  uint32_t level[2] = {NO_LEVEL, NO_LEVEL};
  uint32_t walk = 0;
  uint32_t descent = 0;
};
constexpr uint32_t SCANNED = 1u << 31;
constexpr uint32_t DESCENT_DIST_MASK = SCANNED - 1;
constexpr uint32_t REACHED_BY_INPUT_WALK = 1u << 31;
constexpr uint32_t REACHED_BY_OUTPUT_WALK = 1u << 30;
// Marks, for the time of one removal, an element that leaves the lists (in a node's flags and
// in an edge's count).
constexpr uint32_t LEAVING = 1u << 29;
constexpr uint32_t COUNT_MASK = LEAVING - 1;

inline uint32_t countOf(const NodeSlot* s) { return s ? (s->countAndFlags & COUNT_MASK) : 0; }
inline uint32_t countOfSlot(const NodeSlot* s) { return countOf(s); }

/// Per edge of the view: how many times it is in the edge list.
struct EdgeSlot {
  uint32_t key = EMPTY_KEY;
  uint32_t count = 0;
};
inline uint32_t countOfSlot(const EdgeSlot* s) { return s->count; }
inline uint32_t& markWord(NodeSlot* s) { return s->countAndFlags; }
inline uint32_t& markWord(EdgeSlot* s) { return s->count; }

/// A node of the current path of a recursive walk.
struct WalkFrame {
  node x;
  unsigned int dist;
  unsigned int level;
  uint32_t next;  // index in the walk's `children` of the next child to descend into
  uint32_t end;   // end of this frame's children
  uint32_t begin;
  NodeSlot* slot; // x's slot (see Index::childSlots)
};

/// Orders doubles with every NaN after every number and all NaNs equal, so that a NaN value
/// cannot break the ordering of the ranking.
inline bool rankLess(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

} // namespace view_detail

namespace view_detail {
// Fewer scans to come than this: not worth the extra adjacency look-ups of prefetchScans.
constexpr size_t PREFETCH_MIN_SCANS = 32;

struct Scratch {
  std::vector<WalkFrame> frames;
  std::vector<node> children;
  std::vector<NodeSlot*> childSlots;
  std::vector<node> outerCandidates;
  std::vector<uint32_t> metByWalk;
  std::vector<zvr::AdjacencyEntry> metInScan;
  std::vector<node> pairsWithSeveralEdges;
  std::vector<node> leavingNodes;
  std::vector<edge> leavingEdges;
  static Scratch& ofThisThread() {
    static thread_local Scratch scratch;
    return scratch;
  }
};
} // namespace view_detail

namespace view_detail {
// Set when the thread's pool of view containers is destroyed: views destroyed later free theirs.
inline thread_local bool poolIsGone = false;

// The outer nodes of a walk, kept until the next expansion: a large buffer much larger than
// they need is given back; a small one is kept as it is, which costs less than a copy.
constexpr size_t KEPT_OUTER_BUFFER = 256;
inline void trimOuter(std::vector<node>& outer) {
  if (outer.capacity() > KEPT_OUTER_BUFFER && outer.capacity() > 2 * outer.size()) outer.shrink_to_fit();
}
} // namespace view_detail

namespace view_detail {
/// The rings of one kind of element, by ascending level: a few rings at most, so a flat vector
/// searched by halving serves them better than a tree (no allocation per ring, and the vector is
/// kept with the pooled bookkeeping). Adding or erasing a ring moves the others: a reference to a
/// ring's vector is valid until the next ring is added or erased.
template <class T> class Rings {
public:
  using Ring = std::pair<unsigned int, std::vector<T>>;
  /// The ring of `level`, or null when none is stored. The ring found last is checked first
  /// (the scans of a walk ask for the same few rings over and over).
  std::vector<T>* find(unsigned int level) {
    if (last < rings.size() && rings[last].first == level) return &rings[last].second;
    auto it = lowerBound(level);
    if (it == rings.end() || it->first != level) return nullptr;
    last = static_cast<size_t>(it - rings.begin());
    return &it->second;
  }
  const std::vector<T>* find(unsigned int level) const { return const_cast<Rings*>(this)->find(level); }
  /// The ring of `level`, added empty when absent (`added` tells which).
  std::vector<T>& at(unsigned int level, bool* added = nullptr) {
    if (last < rings.size() && rings[last].first == level) {
      if (added) *added = false;
      return rings[last].second;
    }
    auto it = lowerBound(level);
    const bool absent = it == rings.end() || it->first != level;
    if (absent) it = rings.insert(it, Ring(level, std::vector<T>()));
    if (added) *added = absent;
    last = static_cast<size_t>(it - rings.begin());
    return it->second;
  }
  void erase(unsigned int level) {
    auto it = lowerBound(level);
    if (it != rings.end() && it->first == level) rings.erase(it);
  }
  bool empty() const { return rings.empty(); }
  unsigned int deepest() const { return rings.empty() ? 0u : rings.back().first; }
  typename std::vector<Ring>::iterator begin() { return rings.begin(); }
  typename std::vector<Ring>::iterator end() { return rings.end(); }
  typename std::vector<Ring>::const_iterator begin() const { return rings.begin(); }
  typename std::vector<Ring>::const_iterator end() const { return rings.end(); }
  void clear() { rings.clear(); }
  size_t capacity() const { return rings.capacity(); }

private:
  typename std::vector<Ring>::iterator lowerBound(unsigned int level) {
    return std::lower_bound(rings.begin(), rings.end(), level,
                            [](const Ring& r, unsigned int l) { return r.first < l; });
  }
  std::vector<Ring> rings;
  size_t last = 0; // where find or at found a ring last (checked against its level)
};
} // namespace view_detail

using namespace view_detail; // the view's own file is the only one to include this

/// A node to scan and its adjacency in the walk's direction, read in place beforehand.
struct NodeNeighborhoodView::AdjacencyRange {
  node x;
  uint32_t direction; // a Walk
  const zvr::AdjacencyEntry* begin;
  const zvr::AdjacencyEntry* end;
};

struct NodeNeighborhoodView::Index {
  // The rings of nodes and of edges (no empty ring is stored).
  Rings<node> nodeRings;
  Rings<edge> edgeRings;
  IdTable<NodeSlot> nodes;
  IdTable<EdgeSlot> edges;
  uint32_t stamp = 0;
  // False when every edge of the list is known to have both ends in the node list.
  bool edgesMayDangle = false;

  // The scratch of one call (walk, scan, shrink), shared by the views of the thread: no call
  // runs inside another, and what is small is kept between calls (see releaseScratch), so that
  // the many small walks of hovering and of the wheel allocate nothing for it.
  Scratch& scratch = Scratch::ofThisThread();
  // Bookkeeping of one recursive walk; emptied when it ends.
  std::vector<WalkFrame>& frames = scratch.frames;
  std::vector<node>& children = scratch.children;
  // The slot of each of `children`, and each frame's, valid while the node table's generation
  // stays the one they were taken in (the walk finds them again when it changes): a walk looks
  // up no slot it has seen already.
  std::vector<NodeSlot*>& childSlots = scratch.childSlots;
  std::vector<node>& outerCandidates = scratch.outerCandidates;
  // The nodes the recursive walk in progress has met (entered), once each.
  std::vector<uint32_t>& metByWalk = scratch.metByWalk;
  // Scratch of one scan: the neighbours met (once each) with their edge, and the neighbours
  // joined to the scanned node by several edges.
  std::vector<zvr::AdjacencyEntry>& metInScan = scratch.metInScan;
  std::vector<node>& pairsWithSeveralEdges = scratch.pairsWithSeveralEdges;
  // Scratch of a shrink: the ring's elements that leave the lists.
  std::vector<node>& leavingNodes = scratch.leavingNodes;
  std::vector<edge>& leavingEdges = scratch.leavingEdges;
  // The nodes an expansion scans with their adjacency, read once for its room, its read-ahead
  // and the scans (one adjacency call per node instead of one for each).
  std::vector<AdjacencyRange> ranges;
  // The deepest level a walk or an expansion has reached: growing up to it appends stored rings
  // (an absent one is empty).
  unsigned int walkedDist = 0;
  // Without a limit, every ring from this level on holds only what is at exactly its distance
  // (an expansion's rings, and rings a shrink has sorted), so shrinking from such a level removes
  // the ring whole. UINT_MAX: none known.
  unsigned int pureFrom = UINT32_MAX;

  /// Frees the scratch of the last scans unless it is small: a small one is kept, so that the
  /// many small walks of hovering and of the wheel allocate nothing for it.
  void releaseScratch() {
    constexpr size_t KEPT_SCRATCH = 256; // entries: 2 KiB at most
    if (metInScan.capacity() > KEPT_SCRATCH) std::vector<zvr::AdjacencyEntry>().swap(metInScan);
    if (pairsWithSeveralEdges.capacity() > KEPT_SCRATCH) std::vector<node>().swap(pairsWithSeveralEdges);
    if (frames.capacity() > KEPT_SCRATCH / 4) std::vector<WalkFrame>().swap(frames);
    if (children.capacity() > KEPT_SCRATCH) std::vector<node>().swap(children);
    if (childSlots.capacity() > KEPT_SCRATCH) std::vector<NodeSlot*>().swap(childSlots);
    if (leavingNodes.capacity() > KEPT_SCRATCH) std::vector<node>().swap(leavingNodes);
    if (leavingEdges.capacity() > KEPT_SCRATCH) std::vector<edge>().swap(leavingEdges);
    if (outerCandidates.capacity() > KEPT_SCRATCH) std::vector<node>().swap(outerCandidates);
    if (metByWalk.capacity() > KEPT_SCRATCH) std::vector<uint32_t>().swap(metByWalk);
    if (ranges.capacity() > KEPT_SCRATCH) std::vector<AdjacencyRange>().swap(ranges);
  }

  // IN_OUT_NEIGHBORS: the nodes each walk reached at level outerLevel and at no lower level,
  // in the order it reached them; the next expansion continues each walk from them.
  unsigned int outerLevel = 0;
  std::vector<node> outerOfInputWalk;
  std::vector<node> outerOfOutputWalk;

  // The level of a node ring known to hold only nodes at exactly that distance in the walk's
  // direction, which an expansion from it then scans without looking each one up (UINT_MAX:
  // none). The construction's outer ring is, unless its walk met one of them again nearer (which
  // lowerLevel watches: a walk at distance 2 never does, as the centre's scan lists every node
  // at distance 1 first).
  unsigned int exactNodeRing = UINT32_MAX;
  // The level lowerLevel watches, and whether it saw a node lowered from it.
  unsigned int watchedLevel = UINT32_MAX;
  bool watchedLevelLowered = false;
  void lowerLevel(NodeSlot* slot, unsigned int direction, unsigned int level) {
    if (slot->level[direction] == watchedLevel) watchedLevelLowered = true;
    slot->level[direction] = level;
  }

  // During a ring's expansion: the room to make in a new ring when its first element comes.
  size_t ringCapacityHint = 0;
  // The wrapped graph gives its adjacency in place (Graph::adjacencyEntries): the root graph,
  // whose existEdge(a, b) is the first entry towards b in a's output list, and whose entries
  // of a node that is not in it are none.
  bool adjacencyInPlace = false;
  // During an expansion without a limit: what the scans list is all filed in the new ring, which
  // is then the lists' tail, copied once at the end instead of element by element.
  bool ringIsListTail = false;
  // No limit and only the constructor's walks and expansions have filed anything: every node
  // nearer than the outer level (its level in the walk's direction) has been scanned, and its
  // neighbours and their edges are listed (a shrink and the growth back restore them).
  bool walksComplete = false;
  /// Files list[from, end) as the ring of `level` (absent before; no empty ring is stored).
  template <class T> void fileTail(Rings<T>& rings, std::vector<std::vector<T>>* spare, unsigned int level,
                                   const std::vector<T>& list, size_t from) {
    if (from >= list.size()) return;
    std::vector<T>& ring = rings.at(level);
    if (ring.capacity() == 0 && spare != nullptr) Pool::lend(*spare, ring);
    ring.assign(list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
  }

  // Views of the thread that are gone leave their bookkeeping and their containers, emptied, to
  // the views that come next, so that the many small views of hovering and of the wheel allocate
  // little (see Pool). What is large is freed instead: the pool holds a few small buffers only.
  struct Pool {
    static constexpr size_t KEPT_SLOTS = 4096;    // table slots of a kept bookkeeping
    static constexpr size_t KEPT_ELEMENTS = 1024; // capacity of a kept list or ring: 4 KiB
    // A kept list or ring has room for this many at least, so that the small views and rings
    // that take it over never grow it (a growth costs an allocation, a copy and a free).
    static constexpr size_t LENT_ELEMENTS = 64;
    static constexpr size_t KEPT_VECTORS = 32;
    static constexpr size_t KEPT_INDEXES = 4;
    std::vector<Index*> indexes;
    std::vector<std::vector<node>> nodeVectors;
    std::vector<std::vector<edge>> edgeVectors;
    ~Pool();
    /// The pool of this thread, or null once it is destroyed (at the thread's exit).
    static Pool* ofThisThread();
    template <class T> static void keep(std::vector<std::vector<T>>& spare, std::vector<T>& v) {
      if (v.capacity() == 0 || v.capacity() > KEPT_ELEMENTS || spare.size() >= KEPT_VECTORS) return;
      v.clear();
      if (v.capacity() < LENT_ELEMENTS) v.reserve(LENT_ELEMENTS);
      spare.push_back(std::move(v));
    }
    template <class T> static void lend(std::vector<std::vector<T>>& spare, std::vector<T>& v) {
      if (spare.empty() || v.capacity() != 0) return;
      v.swap(spare.back());
      spare.pop_back();
    }
  };
  /// A kept bookkeeping, emptied, or a new one.
  static Index* take() {
    Pool* pool = Pool::ofThisThread();
    Index* ix = nullptr;
    if (pool == nullptr || pool->indexes.empty()) {
      ix = new Index;
    } else {
      ix = pool->indexes.back();
      pool->indexes.pop_back();
    }
    ix->pool = pool;
    return ix;
  }
  // The pool of the thread that made the view (null once it is gone), looked up once per view:
  // a thread-local look-up costs more than the small scans that need it.
  Pool* pool = nullptr;
  /// Empties the tables, given every key they may hold (the lists and the rings of the view), in
  /// time linear in those keys when the tables are much larger, and keeps this bookkeeping in the
  /// pool (or deletes it).
  template <class NodeKeys, class EdgeKeys> static void give(Index* ix, NodeKeys nodeKeys, EdgeKeys edgeKeys) {
    Pool* pool = Pool::ofThisThread();
    // (a view destroyed on another thread than its own keeps nothing: its scratch is elsewhere)
    if (pool == nullptr || pool->indexes.size() >= Pool::KEPT_INDEXES || &ix->scratch != &Scratch::ofThisThread()) {
      delete ix;
      return;
    }
    emptyTable(ix->nodes, nodeKeys);
    emptyTable(ix->edges, edgeKeys);
    for (std::vector<node>* v : {&ix->outerOfInputWalk, &ix->outerOfOutputWalk, &ix->spareInput, &ix->spareOutput}) {
      if (v->capacity() > KEPT_OUTER_BUFFER) std::vector<node>().swap(*v);
      v->clear();
    }
    ix->edgesMayDangle = false;
    ix->walkedDist = 0;
    ix->pureFrom = UINT32_MAX;
    ix->exactNodeRing = UINT32_MAX;
    ix->outerLevel = 0;
    for (auto& ring : ix->nodeRings) Pool::keep(pool->nodeVectors, ring.second);
    for (auto& ring : ix->edgeRings) Pool::keep(pool->edgeVectors, ring.second);
    ix->nodeRings.clear();
    ix->edgeRings.clear();
    ix->ringCapacityHint = 0;
    pool->indexes.push_back(ix);
  }
  // keys(erase) calls erase(id) for every key the table may hold.
  template <class Table, class Keys> static void emptyTable(Table& table, Keys keys) {
    if (table.slotCount() > Pool::KEPT_SLOTS) {
      table.clear();
      return;
    }
    if (table.size() * 4 < table.slotCount())
      keys([&table](uint32_t key) {
        if (table.size() != 0) table.eraseKey(key);
      });
    table.reset(); // what the keys missed (nothing, usually)
  }
  // IN_OUT_NEIGHBORS: the buffers of the last expansion's starting nodes, for the next one.
  std::vector<node> spareInput, spareOutput;

  // The number of the recursive walk in progress (see NodeSlot::walk).
  uint32_t walkStamp = 0;
  uint32_t nextWalk() {
    if (++walkStamp == 0) {
      nodes.visitAll([](NodeSlot& s) { s.walk = 0; });
      walkStamp = 1;
    }
    return walkStamp;
  }
  /// Makes `s` met by the walk in progress; false when it was already.
  bool enterWalk(NodeSlot* s) {
    if (s->walk == walkStamp) return false;
    s->walk = walkStamp;
    s->descent = 0;
    if (walkMarksReached) metByWalk.push_back(s->key);
    return true;
  }
  // The walk in progress marks what it met as reached by it at its end (metByWalk lists that).
  bool walkMarksReached = false;

  uint32_t nextStamp() {
    if (++stamp == 0) {
      nodes.visitAll([](NodeSlot& s) { s.stamp = 0; });
      stamp = 1;
    }
    return stamp;
  }

  void addNode(node n) { ++nodes.insert(n.id)->countAndFlags; }
  void removeNodeOnce(node n) {
    NodeSlot* s = nodes.find(n.id);
    if (s == nullptr || countOf(s) == 0) return;
    --s->countAndFlags;
    if (s->countAndFlags == 0) nodes.erase(s);
  }
  void addEdge(edge e) { ++edges.insert(e.id)->count; }
  void removeEdgeOnce(edge e) {
    EdgeSlot* s = edges.find(e.id);
    if (s == nullptr) return;
    if (--s->count == 0) edges.erase(s);
  }
};
