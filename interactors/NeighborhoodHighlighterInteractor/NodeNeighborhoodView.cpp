#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodViewIndex_p.h"

#include "host/core/BooleanProperty.h"
#include "host/core/DataSet.h"
#include "host/core/DoubleProperty.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>

NodeNeighborhoodView::NodeNeighborhoodView(zvr::Graph* graph, node n, NeighborNodesType neighborsNodesType,
                                           unsigned int neighborhoodDist, bool computeReachableSubGraph,
                                           std::string propertyName, int nbNodes)
    : zvr::GraphDecorator(graph), centralNode(n), neighborsType(neighborsNodesType), currentDist(neighborhoodDist),
      computeReachableSubGraph(computeReachableSubGraph), nbNodes(nbNodes), property(nullptr), index(Index::take()) {
  assert(graph != nullptr);
  if (graph == nullptr) return;
  if (Index::Pool* pool = index->pool) {
    Index::Pool::lend(pool->nodeVectors, graphViewNodes);
    Index::Pool::lend(pool->edgeVectors, graphViewEdges);
  }
  if (!propertyName.empty()) property = graph->getProperty<zvr::DoubleProperty>(propertyName);
  index->walksComplete = !computeReachableSubGraph && nbNodes <= 0;

  // A centre that is not in the graph has no neighbourhood (and must not be walked from).
  const bool inGraph = graph->isElement(n);
  // (the first walked direction's entries tell whether the graph gives them in place; those read
  // here serve the walks' first scans)
  AdjacencyRange centre[2] = {{n, INPUT_WALK, nullptr, nullptr}, {n, OUTPUT_WALK, nullptr, nullptr}};
  bool centreRead[2] = {false, false};
  const Walk firstWalk = neighborsType == OUT_NEIGHBORS ? OUTPUT_WALK : INPUT_WALK;
  index->adjacencyInPlace =
      inGraph && graph->adjacencyEntries(n, firstWalk == OUTPUT_WALK, centre[firstWalk].begin, centre[firstWalk].end);
  centreRead[firstWalk] = index->adjacencyInPlace;
  if (inGraph && !computeReachableSubGraph && nbNodes <= 0) {
    // The direct neighbours at least: fewer reallocations for the small neighbourhoods of a hover.
    size_t degree = 0;
    auto degreeOf = [&](Walk w) -> size_t {
      if (!index->adjacencyInPlace) return w == OUTPUT_WALK ? graph->outdeg(n) : graph->indeg(n);
      if (!centreRead[w]) {
        graph->adjacencyEntries(n, w == OUTPUT_WALK, centre[w].begin, centre[w].end);
        centreRead[w] = true;
      }
      return static_cast<size_t>(centre[w].end - centre[w].begin);
    };
    if (neighborsType != OUT_NEIGHBORS) degree += degreeOf(INPUT_WALK);
    if (neighborsType != IN_NEIGHBORS) degree += degreeOf(OUTPUT_WALK);
    graphViewNodes.reserve(degree + 1);
    graphViewEdges.reserve(degree);
    // The tables too: a hub's neighbours then go in without a rehash on the way.
    index->nodes.reserve(degree + 1);
    index->edges.reserve(degree);
  }
  graphViewNodes.push_back(n);
  NodeSlot* centreSlot = index->nodes.insert(n.id);
  ++centreSlot->countAndFlags;
  // At distance 0 of the walks the view makes (an edge's distance counts only the walk that met it).
  if (neighborsType != OUT_NEIGHBORS) centreSlot->level[INPUT_WALK] = 0;
  if (neighborsType != IN_NEIGHBORS) centreSlot->level[OUTPUT_WALK] = 0;
  if (!inGraph) return;

  bool trackOuter = !computeReachableSubGraph && neighborsType == IN_OUT_NEIGHBORS;
  if (computeReachableSubGraph) {
    reachableStep(currentDist);
    return;
  }
  index->walkedDist = currentDist;
  index->pureFrom = currentDist + 1;
  index->watchedLevel = currentDist;
  index->watchedLevelLowered = false;
  if (neighborsType != OUT_NEIGHBORS)
    walk(INPUT_WALK, n, currentDist, 1, false, trackOuter, centreRead[INPUT_WALK] ? &centre[INPUT_WALK] : nullptr);
  if (neighborsType != IN_NEIGHBORS)
    walk(OUTPUT_WALK, n, currentDist, 1, false, trackOuter, centreRead[OUTPUT_WALK] ? &centre[OUTPUT_WALK] : nullptr);
  if (nbNodes > 0) limitStep();
  // (one walk, no limit: every listed node was filed at the level it was first met)
  if (index->walksComplete && neighborsType != IN_OUT_NEIGHBORS && !index->watchedLevelLowered)
    index->exactNodeRing = currentDist;
  index->watchedLevel = UINT32_MAX;
  if (trackOuter) index->outerLevel = currentDist;
  index->releaseScratch();
}

NodeNeighborhoodView::~NodeNeighborhoodView() {
  detachIterators();
  Index::Pool* pool = Index::Pool::ofThisThread();
  if (pool == nullptr) return;
  // Every key of the tables is in the lists or the rings (a shrink keeps what leaves in its ring).
  Index* ix = index.release();
  Index::give(
      ix,
      [this, ix](auto erase) {
        for (node n : graphViewNodes) erase(n.id);
        for (const auto& ring : ix->nodeRings)
          for (node n : ring.second) erase(n.id);
      },
      [this, ix](auto erase) {
        for (edge e : graphViewEdges) erase(e.id);
        for (const auto& ring : ix->edgeRings)
          for (edge e : ring.second) erase(e.id);
      });
  Index::Pool::keep(pool->nodeVectors, graphViewNodes);
  Index::Pool::keep(pool->edgeVectors, graphViewEdges);
}

void NodeNeighborhoodView::getNeighbors(node n, unsigned int dist, bool noRecursion) {
  detachIterators();
  index->walksComplete = false;
  index->pureFrom = UINT32_MAX; // what it files may lie nearer than its level
  collect(n, dist, noRecursion ? dist : 1, noRecursion);
  index->releaseScratch();
}

void NodeNeighborhoodView::getInNeighbors(node n, unsigned int dist, bool noRecursion) {
  detachIterators();
  index->walksComplete = false;
  index->pureFrom = UINT32_MAX;
  if (graph_component->isElement(n)) walk(INPUT_WALK, n, dist, noRecursion ? dist : 1, noRecursion, false);
  index->releaseScratch();
}

void NodeNeighborhoodView::getOutNeighbors(node n, unsigned int dist, bool noRecursion) {
  detachIterators();
  index->walksComplete = false;
  index->pureFrom = UINT32_MAX;
  if (graph_component->isElement(n)) walk(OUTPUT_WALK, n, dist, noRecursion ? dist : 1, noRecursion, false);
  index->releaseScratch();
}

NodeNeighborhoodView::Index::Pool::~Pool() {
  for (Index* ix : indexes) delete ix;
  indexes.clear();
  poolIsGone = true;
}

NodeNeighborhoodView::Index::Pool* NodeNeighborhoodView::Index::Pool::ofThisThread() {
  if (poolIsGone) return nullptr;
  static thread_local Pool pool;
  return &pool;
}

void NodeNeighborhoodView::collect(node n, unsigned int dist, unsigned int level, bool noRecursion) {
  if (computeReachableSubGraph) {
    reachableStep(dist);
    return;
  }
  if (graph_component->isElement(n)) {
    if (neighborsType != OUT_NEIGHBORS) walk(INPUT_WALK, n, dist, level, noRecursion, false);
    if (neighborsType != IN_NEIGHBORS) walk(OUTPUT_WALK, n, dist, level, noRecursion, false);
  }
  if (nbNodes > 0) limitStep();
}

// The walk appends what a plain depth-first walk would: for each node x it reaches with
// remaining distance b, first x's direct neighbours (and the edge to each), then, when b > 1,
// a walk from each neighbour with b - 1. Two shortcuts keep the result and make the cost
// polynomial:
// - a neighbour met again in the same scan of x changes nothing (its node and its edge are
//   already there), so it is neither processed nor descended into again;
// - a descent into y with remaining distance c is skipped when a descent into y with at least c
//   has already finished in this walk: that one appended every node and edge this one would
//   meet, and nothing is removed during a walk. A descent still in progress (y higher up the
//   current path) does not count: its later part has not run yet.
// - a node scanned before in the same walk has its neighbours and their edges in the lists
//   already, so a descent into it again only lists its neighbours to descend into (rescan).
// The walk is iterative (an explicit stack), so a large distance cannot overflow the call stack.
void NodeNeighborhoodView::walk(Walk direction, node from, unsigned int dist, unsigned int level, bool noRecursion,
                                bool trackOuterNodes, const AdjacencyRange* fromAdjacency) {
  bool descend = !noRecursion && dist > 1;
  if (!descend && !trackOuterNodes) {
    scan(direction, from, level, nullptr, nullptr, false, fromAdjacency);
    return;
  }
  const uint32_t walkFlag = direction == INPUT_WALK ? REACHED_BY_INPUT_WALK : REACHED_BY_OUTPUT_WALK;
  if (!descend && dist == 1) {
    // One step: the nodes at the outer level are the neighbours of `from` but itself, in first-met
    // order, which the scan reports as the nodes it is the first of this walk to reach.
    std::vector<node>& outer = direction == INPUT_WALK ? index->outerOfInputWalk : index->outerOfOutputWalk;
    outer.clear();
    scan(direction, from, level, nullptr, &outer, false, fromAdjacency);
    outer.erase(std::remove(outer.begin(), outer.end(), from), outer.end());
    trimOuter(outer);
    NodeSlot* s = index->nodes.find(from.id);
    if (s != nullptr) s->countAndFlags |= walkFlag;
    return;
  }

  std::vector<WalkFrame>& frames = index->frames;
  std::vector<node>& children = index->children;
  // The frames are a stack of `depth` entries over the kept vector (grown only when deeper than
  // ever): a push is a store.
  size_t depth = 0;
  auto pushFrame = [&frames, &depth](const WalkFrame& f) {
    if (depth == frames.size())
      frames.push_back(f);
    else
      frames[depth] = f;
    ++depth;
  };
  children.clear();
  Index& ix = *index;
  ix.childSlots.clear();
  ix.nextWalk();
  ix.outerCandidates.clear();
  ix.metByWalk.clear();
  ix.walkMarksReached = trackOuterNodes;

  std::vector<NodeSlot*>& childSlots = ix.childSlots;
  size_t slotsTaken = ix.nodes.generation(); // the generation of the slots the walk holds
  scan(direction, from, level, descend ? &children : nullptr, nullptr, trackOuterNodes && dist <= 1, fromAdjacency);
  NodeSlot* start = ix.nodes.insert(from.id); // (a node given to getNeighbors may be out of the lists)
  ix.enterWalk(start);
  start->descent |= SCANNED;
  pushFrame(WalkFrame{from, dist, level, 0, static_cast<uint32_t>(children.size()), 0, start});
  while (depth != 0) {
    if (ix.nodes.generation() != slotsTaken) {
      // The table has moved its slots (it grew): find the held ones again.
      for (size_t i = 0; i < children.size(); ++i) childSlots[i] = ix.nodes.find(children[i].id);
      for (size_t i = 0; i < depth; ++i) frames[i].slot = ix.nodes.find(frames[i].x.id);
      slotsTaken = ix.nodes.generation();
    }
    WalkFrame& top = frames[depth - 1];
    if (descend && top.dist > 1 && top.next < top.end) {
      if (top.end - top.next >= PREFETCH_MIN_SCANS) prefetchScans(direction, children.data() + top.next, top.end - top.next);
      NodeSlot* seen = childSlots[top.next]; // listed by the scan that met it
      node y = children[top.next++];
      unsigned int childDist = top.dist - 1;
      unsigned int childLevel = top.level + 1;
      assert(seen != nullptr && seen->key == y.id);
      ix.enterWalk(seen);
      if ((seen->descent & DESCENT_DIST_MASK) >= childDist) continue;
      const bool scannedBefore = (seen->descent & SCANNED) != 0;
      seen->descent |= SCANNED; // `seen` may be invalidated from here on (then found again)
      const uint32_t begin = static_cast<uint32_t>(children.size());
      std::vector<node>* grandChildren = childDist > 1 ? &children : nullptr;
      const bool markDeepest = trackOuterNodes && childDist == 1;
      if (scannedBefore)
        rescan(direction, y, childLevel, grandChildren, markDeepest);
      else
        scan(direction, y, childLevel, grandChildren, nullptr, markDeepest);
      pushFrame(WalkFrame{y, childDist, childLevel, begin, static_cast<uint32_t>(children.size()), begin, seen}); // `top` is invalid now
    } else {
      NodeSlot* slot = top.slot;
      assert(slot->key == top.x.id);
      ix.enterWalk(slot);
      const uint32_t finished = std::min<uint32_t>(top.dist, DESCENT_DIST_MASK);
      if ((slot->descent & DESCENT_DIST_MASK) < finished) slot->descent = (slot->descent & SCANNED) | finished;
      children.resize(top.begin);
      childSlots.resize(top.begin);
      --depth;
    }
  }

  if (trackOuterNodes) {
    // Met at the outer level and never descended into: the nodes at exactly that distance.
    std::vector<node>& outer = direction == INPUT_WALK ? index->outerOfInputWalk : index->outerOfOutputWalk;
    outer.clear();
    for (node y : ix.outerCandidates)
      if ((ix.nodes.find(y.id)->descent & DESCENT_DIST_MASK) == 0) outer.push_back(y);
    trimOuter(outer);
    // Everything this walk met is in the node list (nothing was removed during the walk).
    for (uint32_t key : ix.metByWalk) ix.nodes.find(key)->countAndFlags |= walkFlag;
  }
  ix.outerCandidates.clear();
  ix.metByWalk.clear();
  ix.walkMarksReached = false;
}

// Scans to come, started early so that their memory reads overlap the scans before them: the
// adjacency of the node scanned PREFETCH_FAR steps later, and the table cells of the first
// entries of the one scanned PREFETCH_NEAR steps later (its adjacency is in cache by then).
namespace {
constexpr size_t PREFETCH_FAR = 8;
constexpr size_t PREFETCH_NEAR = 4;
} // namespace

void NodeNeighborhoodView::prefetchScans(Walk direction, const node* upcoming, size_t count) const {
  const zvr::AdjacencyEntry* begin = nullptr;
  const zvr::AdjacencyEntry* end = nullptr;
  zvr::Graph* g = graph_component;
  const bool out = direction == OUTPUT_WALK;
  if (count < PREFETCH_MIN_SCANS) return;
  if (count > PREFETCH_FAR) {
    if (!g->adjacencyEntries(upcoming[PREFETCH_FAR], out, begin, end)) return;
    if (begin != end) __builtin_prefetch(begin);
  }
  if (count > PREFETCH_NEAR && g->adjacencyEntries(upcoming[PREFETCH_NEAR], out, begin, end)) {
    const Index& ix = *index;
    for (const zvr::AdjacencyEntry* a = begin; a != end && a != begin + 8; ++a) {
      ix.nodes.prefetch(a->opposite.id);
      ix.edges.prefetch(a->e.id);
    }
  }
}

namespace {
// The entries around x in the walked direction, in the graph's order: in place when the graph
// stores them with the other ends (answers true), otherwise gathered into `met` through its
// iterators and the edges' ends (answers false).
bool readAdjacency(zvr::Graph* g, node x, bool input, std::vector<zvr::AdjacencyEntry>& met,
                   const zvr::AdjacencyEntry*& adjacent, const zvr::AdjacencyEntry*& adjacentEnd) {
  if (g->adjacencyEntries(x, !input, adjacent, adjacentEnd)) return true;
  met.clear();
  zvr::Iterator<edge>* it = input ? g->getInEdges(x) : g->getOutEdges(x);
  while (it->hasNext()) {
    edge e = it->next();
    const std::pair<node, node>& ends = g->ends(e);
    met.push_back(zvr::AdjacencyEntry{e, input ? ends.first : ends.second});
  }
  delete it;
  adjacent = met.data();
  adjacentEnd = adjacent + met.size();
  return false;
}
} // namespace

// What a scan of x gives again once x has been scanned in the same walk: nothing to append, only
// the neighbours once each in first-met order into `children`, and the outer-level marks.
void NodeNeighborhoodView::rescan(Walk direction, node x, unsigned int level, std::vector<node>* children,
                                  bool markDeepest) {
  // Without children to list, x is a leaf of the path: a descent into it that finished before
  // would have been skipped, so x is higher up the current path, where its neighbours were met
  // at a lower level already.
  if (children == nullptr && !markDeepest) return;
  zvr::Graph* g = graph_component;
  Index& ix = *index;
  const bool input = direction == INPUT_WALK;
  const uint32_t stamp = ix.nextStamp();
  const zvr::AdjacencyEntry* adjacent = nullptr;
  const zvr::AdjacencyEntry* adjacentEnd = nullptr;
  std::vector<zvr::AdjacencyEntry>& met = ix.metInScan;
  readAdjacency(g, x, input, met, adjacent, adjacentEnd);
  constexpr size_t AHEAD = 8;
  const size_t degree = static_cast<size_t>(adjacentEnd - adjacent);
  for (size_t i = 0; i < degree; ++i) {
    if (i + AHEAD < degree) ix.nodes.prefetch(adjacent[i + AHEAD].opposite.id);
    const node y = adjacent[i].opposite;
    NodeSlot* slot = ix.nodes.find(y.id); // listed by the first scan of x, and nothing left since
    assert(slot != nullptr && countOf(slot) > 0);
    if (level < slot->level[direction]) ix.lowerLevel(slot, direction, level);
    if (slot->stamp == stamp) continue;
    slot->stamp = stamp;
    if (markDeepest && ix.enterWalk(slot)) ix.outerCandidates.push_back(y);
    if (children != nullptr) {
      children->push_back(y);
      ix.childSlots.push_back(slot);
    }
  }
}

// One step from x: each neighbour y of x in the walk's direction, in the wrapped graph's order,
// is appended to the node list (and ring `level`) when absent, and so is the edge that
// existEdge gives for the pair. `children` receives each neighbour once, in first-met order;
// `newNodesOfWalk` each neighbour this walk had never reached (it marks them reached);
// `markDeepest` records neighbours met at the outer level of a construction walk.
//
// The edges are read around x: when a single edge joins x and y in the walked direction it is
// the one existEdge gives, so existEdge is asked only for the pairs joined by several edges.
// Nodes are appended as met and edges after the scan (as met, in one pass, for an output scan
// read in place), each list in the order the step defines.
void NodeNeighborhoodView::scan(Walk direction, node x, unsigned int level, std::vector<node>* children,
                                std::vector<node>* newNodesOfWalk, bool markDeepest, const AdjacencyRange* given) {
  zvr::Graph* g = graph_component;
  Index& ix = *index;
  const bool input = direction == INPUT_WALK;
  const uint32_t stamp = ix.nextStamp();
  const uint32_t walkFlag = input ? REACHED_BY_INPUT_WALK : REACHED_BY_OUTPUT_WALK;
  std::vector<node>* nodeRing = nullptr;
  std::vector<zvr::AdjacencyEntry>& met = ix.metInScan;
  bool severalEdges = false;

  // Passes in adjacency order (the nodes, then the edges of the first entries; one pass for an
  // output scan of the root graph), with the table cells of the entries a few steps ahead
  // fetched meanwhile. A graph that stores its adjacency with the other ends (the root graph) is
  // read in place; any other through its iterators and the edges' ends, into `met`.
  const zvr::AdjacencyEntry* adjacent = nullptr;
  const zvr::AdjacencyEntry* adjacentEnd = nullptr;
  if (given != nullptr) {
    adjacent = given->begin;
    adjacentEnd = given->end;
  }
  const bool inPlace = given != nullptr || readAdjacency(g, x, input, met, adjacent, adjacentEnd);
  const size_t degree = static_cast<size_t>(adjacentEnd - adjacent);
  // The first entry towards y in x's output list is the edge existEdge(x, y) gives: an output
  // scan of the root graph then lists each edge as it meets it, in one pass (which gives both
  // lists the same order as two).
  const bool onePass = inPlace && !input;
  if (inPlace && !onePass) {
    met.clear(); // (filled with the first entries as met: no zeroing first)
    met.reserve(degree);
  }
  std::vector<edge>* edgeRing = nullptr;
  auto listEdge = [&](edge e, size_t remaining) {
    bool inserted = false;
    EdgeSlot* es = ix.edges.insert(e.id, &inserted);
    if (!inserted && es->count != 0) return;
    es->count = 1;
    graphViewEdges.push_back(e);
    ix.edgesMayDangle = true;
    if (ix.ringIsListTail) return;
    if (edgeRing == nullptr) {
      edgeRing = &ix.edgeRings.at(level);
      if (edgeRing->capacity() == 0)
        if (Index::Pool* pool = ix.pool) Index::Pool::lend(pool->edgeVectors, *edgeRing);
      if (edgeRing->empty()) edgeRing->reserve(std::max(remaining, ix.ringCapacityHint));
    }
    edgeRing->push_back(e);
  };

  constexpr size_t AHEAD = 8;
  size_t kept = 0; // met[0, kept): the first entry towards each neighbour (in place when read from met)
  auto listNode = [&](node y, size_t i) {
    graphViewNodes.push_back(y);
    if (ix.ringIsListTail) return;
    if (nodeRing == nullptr) {
      nodeRing = &ix.nodeRings.at(level);
      if (nodeRing->capacity() == 0) // a new ring
        if (Index::Pool* pool = ix.pool) Index::Pool::lend(pool->nodeVectors, *nodeRing);
      if (nodeRing->empty()) nodeRing->reserve(std::max(degree - i, ix.ringCapacityHint));
    }
    nodeRing->push_back(y);
  };
  // The neighbour at i, met for the first time in this scan: a child to descend into, and its
  // first edge listed (one pass) or kept for the edge pass.
  auto keepNeighbour = [&](NodeSlot* slot, size_t i) {
    if (children != nullptr) {
      children->push_back(adjacent[i].opposite);
      ix.childSlots.push_back(slot);
    }
    if (onePass) {
      if (adjacent[i].e.isValid()) listEdge(adjacent[i].e, degree - i);
    } else if (inPlace) {
      met.push_back(adjacent[i]); // the first edge met towards the neighbour
    } else {
      met[kept++] = adjacent[i]; // (compacted in place: `adjacent` is `met`)
    }
  };
  for (size_t i = 0; i < degree; ++i) {
    if (i + AHEAD < degree) {
      ix.nodes.prefetch(adjacent[i + AHEAD].opposite.id);
      if (onePass) ix.edges.prefetch(adjacent[i + AHEAD].e.id);
    }
    const node y = adjacent[i].opposite;
    bool inserted = false;
    NodeSlot* slot = ix.nodes.insert(y.id, &inserted);
    if (inserted) {
      // New to the view: the slot is written, never read back (a read of what was just written
      // in part waits for the write).
      slot->countAndFlags = 1 | (newNodesOfWalk != nullptr ? walkFlag : 0);
      slot->stamp = stamp;
      slot->level[direction] = level;
      listNode(y, i);
      if (newNodesOfWalk != nullptr) newNodesOfWalk->push_back(y);
      if (markDeepest) {
        slot->walk = ix.walkStamp; // (entered by this walk, no descent finished)
        ix.metByWalk.push_back(y.id);
        ix.outerCandidates.push_back(y);
      }
      keepNeighbour(slot, i);
      continue;
    }
    if (level < slot->level[direction]) ix.lowerLevel(slot, direction, level);
    if (countOf(slot) == 0) {
      ++slot->countAndFlags;
      listNode(y, i);
    }
    if (slot->stamp == stamp) { // met before in this scan: x and y are joined by several edges
      if (!onePass) {
        severalEdges = true;
        ix.pairsWithSeveralEdges.push_back(y);
      }
      continue;
    }
    slot->stamp = stamp;
    if (newNodesOfWalk != nullptr && !(slot->countAndFlags & walkFlag)) {
      slot->countAndFlags |= walkFlag;
      newNodesOfWalk->push_back(y);
    }
    if (markDeepest && ix.enterWalk(slot)) ix.outerCandidates.push_back(y);
    keepNeighbour(slot, i);
  }
  if (onePass) return;
  if (!inPlace) met.resize(kept);

  if (severalEdges) {
    // The neighbours joined by several edges get a stamp of their own (no table to build).
    const uint32_t several = ix.nextStamp();
    for (node y : ix.pairsWithSeveralEdges) ix.nodes.find(y.id)->stamp = several;
    ix.pairsWithSeveralEdges.clear();
    for (zvr::AdjacencyEntry& m : met)
      if (ix.nodes.find(m.opposite.id)->stamp == several)
        m.e = input ? g->existEdge(m.opposite, x, true) : g->existEdge(x, m.opposite, true);
  }

  for (size_t i = 0; i < met.size(); ++i) {
    if (i + AHEAD < met.size()) ix.edges.prefetch(met[i + AHEAD].e.id);
    const edge e = met[i].e;
    if (e.isValid()) listEdge(e, met.size() - i);
  }
}

void NodeNeighborhoodView::limitStep() {
  Index& ix = *index;
  if (property == nullptr) {
    size_t keep = static_cast<size_t>(nbNodes) + 1;
    if (graphViewNodes.size() > keep) {
      for (size_t i = keep; i < graphViewNodes.size(); ++i) ix.removeNodeOnce(graphViewNodes[i]);
      graphViewNodes.resize(keep);
      ix.edgesMayDangle = true;
    }
  } else {
    std::vector<node>& ring = ix.nodeRings.at(currentDist);
    ring.clear();
    // Grouping by value in list order, groups by ascending value: a stable sort does exactly that.
    std::vector<std::pair<double, node>> ranked;
    ranked.reserve(graphViewNodes.size());
    for (node n : graphViewNodes) ranked.emplace_back(property->getNodeValue(n), n);
    std::stable_sort(ranked.begin(), ranked.end(), [](const std::pair<double, node>& a, const std::pair<double, node>& b) {
      return rankLess(a.first, b.first);
    });
    std::vector<node> kept;
    kept.push_back(centralNode);
    long counter = 0;
    for (const auto& entry : ranked) {
      if (counter > nbNodes) break;
      ++counter;
      if (entry.second != centralNode) {
        kept.push_back(entry.second);
        ring.push_back(entry.second);
      }
    }
    if (ring.empty()) {
      // No empty ring is stored (in particular none past the deepest level the walk reaches).
      ix.nodeRings.erase(currentDist);
    }
    for (node n : kept) ix.addNode(n);
    for (node n : graphViewNodes) ix.removeNodeOnce(n);
    graphViewNodes.swap(kept);
    ix.edgesMayDangle = true;
  }
  dropEdgesWithMissingEnds();
}

void NodeNeighborhoodView::dropEdgesWithMissingEnds() {
  Index& ix = *index;
  if (!ix.edgesMayDangle) return;
  size_t kept = 0;
  for (edge e : graphViewEdges) {
    const std::pair<node, node>& ends = graph_component->ends(e);
    if (countOf(ix.nodes.find(ends.first.id)) > 0 && countOf(ix.nodes.find(ends.second.id)) > 0)
      graphViewEdges[kept++] = e;
    else
      ix.removeEdgeOnce(e);
  }
  graphViewEdges.resize(kept);
  ix.edgesMayDangle = false;
}

void NodeNeighborhoodView::reachableStep(unsigned int dist) {
  zvr::Graph* g = graph_component;
  if (!g->isElement(centralNode)) return;
  std::unique_ptr<zvr::BooleanProperty> nodesSelection(new zvr::BooleanProperty(g));
  nodesSelection->setAllNodeValue(false);
  nodesSelection->setNodeValue(centralNode, true);
  std::unique_ptr<zvr::DataSet> dataSet(new zvr::DataSet());
  dataSet->set("distance", dist);
  dataSet->set("direction", 2);
  dataSet->set("startingnodes", nodesSelection.get());
  std::unique_ptr<zvr::BooleanProperty> result(new zvr::BooleanProperty(g));
  std::string errorMsg;
  // The lists are rebuilt from `result` whatever the algorithm answers.
  g->applyPropertyAlgorithm("Reachable Sub-Graph", result.get(), errorMsg, nullptr, dataSet.get());

  graphViewNodes.clear();
  graphViewEdges.clear();
  if (g->getRoot() == g) {
    // The root graph walks its elements in id order: the marked ones, sorted by id, are the
    // lists a walk of the whole graph would give, in time of the part marked.
    for (node n : zvr::iterate(result->getNonDefaultValuatedNodes(g)))
      if (result->getNodeValue(n)) graphViewNodes.push_back(n);
    for (edge e : zvr::iterate(result->getNonDefaultValuatedEdges(g)))
      if (result->getEdgeValue(e)) graphViewEdges.push_back(e);
    std::sort(graphViewNodes.begin(), graphViewNodes.end(), [](node a, node b) { return a.id < b.id; });
    std::sort(graphViewEdges.begin(), graphViewEdges.end(), [](edge a, edge b) { return a.id < b.id; });
    rebuildIndex();
    return;
  }
  zvr::Iterator<node>* itN = g->getNodes();
  while (itN->hasNext()) {
    node n = itN->next();
    if (result->getNodeValue(n)) graphViewNodes.push_back(n);
  }
  delete itN;
  zvr::Iterator<edge>* itE = g->getEdges();
  while (itE->hasNext()) {
    edge e = itE->next();
    if (result->getEdgeValue(e)) graphViewEdges.push_back(e);
  }
  delete itE;
  rebuildIndex();
}

void NodeNeighborhoodView::rebuildIndex() {
  Index& ix = *index;
  ix.nodes.clear();
  ix.edges.clear();
  for (node n : graphViewNodes) ix.addNode(n);
  for (edge e : graphViewEdges) ix.addEdge(e);
  ix.edgesMayDangle = true;
}

void NodeNeighborhoodView::updateWithDistance(const unsigned int dist) {
  detachIterators();
  if (computeReachableSubGraph) {
    reachableStep(dist);
    currentDist = dist;
    return;
  }
  // A jump by several levels goes through each level in turn, so that the view always shows
  // the neighbourhood of the distance it reports; past the deepest ring the walk can reach (or
  // past the deepest stored ring, to shrink) it goes in one step, as nothing changes there.
  Index& ix = *index;
  while (currentDist < dist) {
    if (currentDist >= ix.walkedDist && !canExpand()) {
      currentDist = dist;
      ix.walkedDist = dist;
      break;
    }
    growOneLevel();
  }
  while (currentDist > dist) {
    const unsigned int deepest = std::max(ix.nodeRings.deepest(), ix.edgeRings.deepest());
    if (currentDist > deepest) {
      currentDist = std::max(dist, deepest);
      continue;
    }
    shrinkOneLevel();
  }
  index->releaseScratch();
}

bool NodeNeighborhoodView::canExpand() const {
  const Index& ix = *index;
  if (neighborsType == IN_OUT_NEIGHBORS)
    return ix.outerLevel == currentDist && !(ix.outerOfInputWalk.empty() && ix.outerOfOutputWalk.empty());
  const std::vector<node>* ring = ix.nodeRings.find(currentDist);
  return ring != nullptr && !ring->empty();
}

void NodeNeighborhoodView::growOneLevel() {
  const unsigned int next = currentDist + 1;
  Index& ix = *index;
  const std::vector<node>* stored = ix.nodeRings.find(next);
  const std::vector<edge>* storedEdges = ix.edgeRings.find(next);
  if (next <= ix.walkedDist || stored != nullptr || storedEdges != nullptr) {
    // Been there before: append the stored rings as they are.
    // (What a limit kept listed while it filed it again is not listed twice.)
    if (stored != nullptr)
      for (node n : *stored) {
        NodeSlot* s = ix.nodes.insert(n.id);
        if (countOf(s) != 0) continue;
        ++s->countAndFlags;
        graphViewNodes.push_back(n);
      }
    if (storedEdges != nullptr && !storedEdges->empty()) {
      for (edge e : *storedEdges) {
        EdgeSlot* s = ix.edges.insert(e.id);
        if (s->count != 0) continue;
        s->count = 1;
        graphViewEdges.push_back(e);
      }
      ix.edgesMayDangle = true;
      // With a limit, the ring may hold edges to nodes the limit dropped.
      if (nbNodes > 0) dropEdgesWithMissingEnds();
    }
  } else {
    expandOneLevel(next);
  }
  currentDist = next;
  if (ix.walkedDist < next) ix.walkedDist = next;
}

void NodeNeighborhoodView::expandOneLevel(unsigned int newLevel) {
  Index& ix = *index;
  const bool tail = nbNodes <= 0;
  const size_t nodesBefore = graphViewNodes.size(), edgesBefore = graphViewEdges.size();
  ix.ringIsListTail = tail;
  expandWalks(newLevel);
  ix.ringIsListTail = false;
  if (tail) {
    ix.fileTail(ix.nodeRings, ix.pool ? &ix.pool->nodeVectors : nullptr, newLevel, graphViewNodes, nodesBefore);
    ix.fileTail(ix.edgeRings, ix.pool ? &ix.pool->edgeVectors : nullptr, newLevel, graphViewEdges, edgesBefore);
  }
}

void NodeNeighborhoodView::expandWalks(unsigned int newLevel) {
  if (neighborsType != IN_OUT_NEIGHBORS) {
    // One step from each node of the outer ring; a limit step with a ranking property may
    // replace that ring meanwhile, hence the fresh look-up each time.
    Rings<node>& rings = index->nodeRings;
    if (rings.find(currentDist) == nullptr) return;
    if (nbNodes > 0 && property != nullptr) {
      // (an emptied ring is erased: look it up again each time)
      for (size_t i = 0;; ++i) {
        const std::vector<node>* current = rings.find(currentDist);
        if (current == nullptr || i >= current->size()) break;
        collect((*current)[i], newLevel, newLevel, true);
      }
    } else {
      // Nothing replaces the ring meanwhile: no copy, no look-up per node. The ring is held
      // aside while the scans add the next one (adding a ring moves the others).
      std::vector<node> ring;
      ring.swap(*rings.find(currentDist));
      const Walk direction = neighborsType == IN_NEIGHBORS ? INPUT_WALK : OUTPUT_WALK;
      // A node of the ring that lies nearer (the depth-first walk filed it along a longer path)
      // has been scanned: its neighbours are listed already, and a scan of it would add nothing.
      Index& ix = *index;
      const bool skipNearer = ix.walksComplete && currentDist < ix.pureFrom && currentDist != ix.exactNodeRing;
      const unsigned int outer = currentDist;
      auto nearer = [&](node x) {
        if (!skipNearer) return false;
        const NodeSlot* s = ix.nodes.find(x.id);
        return s != nullptr && s->level[direction] < outer;
      };
      if (nbNodes <= 0 && ix.adjacencyInPlace) {
        scanGathered(gatherAdjacency(direction, ring, nearer), newLevel, nullptr, nullptr);
      } else {
        if (nbNodes <= 0) {
          const std::vector<node> none;
          const std::vector<node>& walked = ring;
          reserveForScans(direction == INPUT_WALK ? walked : none, direction == OUTPUT_WALK ? walked : none);
        }
        scanEach(direction, ring, newLevel, nullptr, nearer);
      }
      ix.ringCapacityHint = 0;
      ring.swap(*rings.find(currentDist));
    }
    return;
  }
  // IN_OUT_NEIGHBORS: each walk goes on in its own direction from the nodes it reached at the
  // outer level, so that no path changes direction and no node at the outer distance of a walk
  // is forgotten because the other walk listed it earlier at a lower level.
  Index& ix = *index;
  std::vector<node> fromInput, fromOutput;
  if (ix.outerLevel == currentDist) {
    fromInput.swap(ix.outerOfInputWalk);
    fromOutput.swap(ix.outerOfOutputWalk);
  }
  std::vector<node> nextInput, nextOutput;
  nextInput.swap(ix.spareInput);
  nextOutput.swap(ix.spareOutput);
  auto none = [](node) { return false; };
  if (nbNodes <= 0 && ix.adjacencyInPlace) {
    const size_t entries = gatherAdjacency(INPUT_WALK, fromInput, none) + gatherAdjacency(OUTPUT_WALK, fromOutput, none);
    scanGathered(entries, newLevel, &nextInput, &nextOutput);
  } else {
    if (nbNodes <= 0) reserveForScans(fromInput, fromOutput);
    scanEach(INPUT_WALK, fromInput, newLevel, &nextInput, none);
    scanEach(OUTPUT_WALK, fromOutput, newLevel, &nextOutput, none);
  }
  ix.ringCapacityHint = 0;
  trimOuter(nextInput);
  trimOuter(nextOutput);
  ix.outerOfInputWalk.swap(nextInput);
  ix.outerOfOutputWalk.swap(nextOutput);
  ix.outerLevel = newLevel;
  // Small buffers serve the next expansion.
  if (fromInput.capacity() <= KEPT_OUTER_BUFFER) {
    fromInput.clear();
    ix.spareInput.swap(fromInput);
  }
  if (fromOutput.capacity() <= KEPT_OUTER_BUFFER) {
    fromOutput.clear();
    ix.spareOutput.swap(fromOutput);
  }
}

// Scans each node of `from` but those `skip` tells, filed at `level`, the nodes new to the walk
// reported into `newOfWalk` (when given); a limit step follows each scan under a limit. (The
// adjacency is read scan by scan: a graph that does not give it in place, or a limited step.)
template <class Skip>
void NodeNeighborhoodView::scanEach(Walk direction, const std::vector<node>& from, unsigned int level,
                                    std::vector<node>* newOfWalk, Skip skip) {
  zvr::Graph* g = graph_component;
  const bool inPlace = index->adjacencyInPlace;
  for (size_t i = 0; i < from.size(); ++i) {
    if (skip(from[i])) continue;
    if (nbNodes <= 0 && from.size() - i >= PREFETCH_MIN_SCANS) prefetchScans(direction, from.data() + i, from.size() - i);
    if (inPlace || g->isElement(from[i])) scan(direction, from[i], level, nullptr, newOfWalk, false);
    if (nbNodes > 0) limitStep();
  }
}

// Appends to the index's ranges (empty but between this and scanGathered) each node of `from` but
// those `skip` tells, with its adjacency in `direction` read in place; answers the number of
// entries appended.
template <class Skip> size_t NodeNeighborhoodView::gatherAdjacency(Walk direction, const std::vector<node>& from, Skip skip) {
  Index& ix = *index;
  zvr::Graph* g = graph_component;
  const bool out = direction == OUTPUT_WALK;
  size_t entries = 0;
  for (node x : from) {
    if (skip(x)) continue;
    AdjacencyRange r{x, static_cast<uint32_t>(direction), nullptr, nullptr};
    g->adjacencyEntries(x, out, r.begin, r.end);
    entries += static_cast<size_t>(r.end - r.begin);
    ix.ranges.push_back(r);
  }
  return entries;
}

// Makes room for the gathered nodes' `entries` adjacency entries in all, then scans them in order
// (and forgets them), each filed at `level`; a node of the input walk reports the nodes new to
// that walk into `newOfInputWalk` (when given), and so for the output walk. Large steps read
// ahead: the adjacency a few scans later, and the table cells of the next scans' first entries.
void NodeNeighborhoodView::scanGathered(size_t entries, unsigned int level, std::vector<node>* newOfInputWalk,
                                        std::vector<node>* newOfOutputWalk) {
  Index& ix = *index;
  reserveForEntries(ix.ranges.size(), entries);
  const std::vector<AdjacencyRange>& ranges = ix.ranges;
  const size_t count = ranges.size();
  const bool readAhead = count >= PREFETCH_MIN_SCANS;
  for (size_t i = 0; i < count; ++i) {
    if (readAhead) {
      if (i + PREFETCH_FAR < count && ranges[i + PREFETCH_FAR].begin != ranges[i + PREFETCH_FAR].end)
        __builtin_prefetch(ranges[i + PREFETCH_FAR].begin);
      if (i + PREFETCH_NEAR < count) {
        const AdjacencyRange& near = ranges[i + PREFETCH_NEAR];
        for (const zvr::AdjacencyEntry* a = near.begin; a != near.end && a != near.begin + 8; ++a) {
          ix.nodes.prefetch(a->opposite.id);
          ix.edges.prefetch(a->e.id);
        }
      }
    }
    const AdjacencyRange& r = ranges[i];
    const Walk direction = static_cast<Walk>(r.direction);
    scan(direction, r.x, level, nullptr, direction == INPUT_WALK ? newOfInputWalk : newOfOutputWalk, false, &r);
  }
  ix.ranges.clear();
}

namespace {
// A few scans fill the lists' and the rings' pooled room (or grow them by doubling) at less cost
// than asking each node's degree.
constexpr size_t FEW_SCANS = 32;
} // namespace

// Makes room once for what scans of `from` may add (one node and one edge per adjacency entry at
// most, no more than the graph has outside the view) in the lists, the new rings and, for large
// steps, the membership tables, instead of growing them step by step on the way.
void NodeNeighborhoodView::reserveForScans(const std::vector<node>& inputFrom, const std::vector<node>& outputFrom) {
  if (inputFrom.size() + outputFrom.size() < FEW_SCANS) return;
  zvr::Graph* g = graph_component;
  size_t entries = 0;
  for (node x : inputFrom) entries += g->indeg(x);
  for (node x : outputFrom) entries += g->outdeg(x);
  reserveForEntries(inputFrom.size() + outputFrom.size(), entries);
}

// The room of reserveForScans for `scans` scans of `entries` adjacency entries in all.
void NodeNeighborhoodView::reserveForEntries(size_t scans, size_t entries) {
  if (scans < FEW_SCANS) return;
  zvr::Graph* g = graph_component;
  Index& ix = *index;
  // No more new elements than the graph has outside the view: a large step from a hub would
  // otherwise reserve (and clear) tables several times the size they reach.
  const size_t graphNodes = g->numberOfNodes(), graphEdges = g->numberOfEdges();
  auto unlisted = [](size_t all, size_t listed) { return all - std::min(all, listed); };
  // (at least doubling: a wheel turned step by step would otherwise copy the lists each time)
  auto makeRoom = [](auto& list, size_t more) {
    if (list.size() + more > list.capacity()) list.reserve(std::max(list.size() + more, 2 * list.capacity()));
  };
  makeRoom(graphViewNodes, std::min(entries, unlisted(graphNodes, graphViewNodes.size())));
  makeRoom(graphViewEdges, std::min(entries, unlisted(graphEdges, graphViewEdges.size())));
  ix.ringCapacityHint += entries;
  constexpr size_t WORTH_RESERVING = 4096;
  if (entries < WORTH_RESERVING) return;
  ix.nodes.reserve(ix.nodes.size() + std::min(entries, unlisted(graphNodes, ix.nodes.size())));
  ix.edges.reserve(ix.edges.size() + std::min(entries, unlisted(graphEdges, ix.edges.size())));
}

// Removing every occurrence of a ring's elements from a list: when the ring is the list's tail,
// in order, and each of its elements is in the list once (the usual case right after a growth),
// that is cutting the tail, in time linear in the ring; otherwise one pass over the list.
namespace {
template <class T, class Table> bool ringIsTailOnce(const std::vector<T>& list, const std::vector<T>& ring, Table& table) {
  if (ring.size() > list.size()) return false;
  const size_t start = list.size() - ring.size();
  for (size_t i = 0; i < ring.size(); ++i)
    if (list[start + i] != ring[i]) return false;
  for (const T& x : ring) {
    const auto* slot = table.find(x.id);
    if (slot == nullptr || countOfSlot(slot) != 1) return false;
  }
  return true;
}

// Removes every occurrence of the ring's elements from the list, keeping the others' order, and
// calls `leave` with the id of each element of the ring once.
template <class T, class Table, class Leave>
void removeRing(std::vector<T>& list, const std::vector<T>& ring, Table& table, Leave leave) {
  if (ringIsTailOnce(list, ring, table)) {
    list.resize(list.size() - ring.size());
    for (const T& x : ring) leave(x.id);
    return;
  }
  // What leaves is marked in its slot (every listed element has one), which costs no table of
  // its own.
  for (const T& x : ring)
    if (auto* slot = table.find(x.id)) markWord(slot) |= LEAVING;
  size_t kept = 0;
  for (const T& x : list) {
    auto* slot = table.find(x.id);
    if (slot == nullptr || (markWord(slot) & LEAVING) == 0) list[kept++] = x;
  }
  list.resize(kept);
  for (const T& x : ring) {
    auto* slot = table.find(x.id);
    if (slot == nullptr || (markWord(slot) & LEAVING) == 0) continue; // (met before in the ring)
    markWord(slot) &= ~LEAVING;
    leave(x.id);
  }
}
} // namespace

// A shrink from level D keeps what lies within D - 1 of the centre although filed in ring D (the
// walk found it first along a longer path) and files it in the ring of its distance; the rest of
// ring D leaves the lists, which keep their order otherwise. Ring D then holds exactly what is at
// distance D, so that growing back appends it as it is. A node's distance is the lowest level at
// which a walk met it; an edge's, one more than the distance of the end its walk scanned (the
// source for the output walk, the target for the input walk).
void NodeNeighborhoodView::shrinkOneLevel() {
  Index& ix = *index;
  const bool limited = nbNodes > 0;
  const unsigned int dist = currentDist;
  if (!limited && dist >= ix.pureFrom) {
    // The ring leaves whole (usually the lists' tail, right after a growth).
    const std::vector<node>* ring = ix.nodeRings.find(dist);
    if (ring != nullptr && !ring->empty()) {
      removeRing(graphViewNodes, *ring, ix.nodes, [&](uint32_t key) {
        NodeSlot* s = ix.nodes.find(key);
        if (s != nullptr) s->countAndFlags &= ~COUNT_MASK; // the slot keeps its levels
      });
    }
    const std::vector<edge>* edgeRing = ix.edgeRings.find(dist);
    if (edgeRing != nullptr && !edgeRing->empty()) {
      removeRing(graphViewEdges, *edgeRing, ix.edges, [&](uint32_t key) {
        EdgeSlot* s = ix.edges.find(key);
        if (s != nullptr) ix.edges.erase(s);
      });
    }
    --currentDist;
    return;
  }
  std::vector<node>* storedRing = ix.nodeRings.find(dist);
  if (storedRing != nullptr && !storedRing->empty()) {
    // Held aside while what stays is filed in other rings (adding a ring moves the others).
    std::vector<node> ring;
    ring.swap(*storedRing);
    std::vector<node>& leaving = ix.leavingNodes;
    leaving.clear();
    size_t kept = 0;
    for (node y : ring) {
      const NodeSlot* s = ix.nodes.find(y.id);
      if (s != nullptr && countOf(s) > 0) {
        const uint32_t level = std::min(s->level[INPUT_WALK], s->level[OUTPUT_WALK]);
        if (level < dist) {
          if (level > 0) ix.nodeRings.at(level).push_back(y);
          continue;
        }
        leaving.push_back(y);
      }
      ring[kept++] = y; // what is out of the lists (dropped by a limit) stays filed as it was
    }
    ring.resize(kept);
    if (ring.empty())
      ix.nodeRings.erase(dist);
    else
      ring.swap(*ix.nodeRings.find(dist));
    auto leave = [&](uint32_t key) {
      NodeSlot* s = ix.nodes.find(key);
      // The slot stays, with its levels, for the ring's return.
      if (s != nullptr) s->countAndFlags &= ~COUNT_MASK;
    };
    if (!leaving.empty() && !limited) {
      removeRing(graphViewNodes, leaving, ix.nodes, leave);
      ix.edgesMayDangle = true;
    }
  }
  std::vector<edge>* storedEdgeRing = ix.edgeRings.find(dist);
  if (storedEdgeRing != nullptr && !storedEdgeRing->empty()) {
    std::vector<edge> edgeRing;
    edgeRing.swap(*storedEdgeRing);
    std::vector<edge>& leaving = ix.leavingEdges;
    leaving.clear();
    zvr::Graph* g = graph_component;
    size_t kept = 0;
    for (edge e : edgeRing) {
      const EdgeSlot* s = ix.edges.find(e.id);
      if (s != nullptr && s->count > 0) {
        const uint32_t level = edgeLevel(g->ends(e));
        if (level < dist) {
          ix.edgeRings.at(level).push_back(e);
          continue;
        }
        leaving.push_back(e);
      }
      edgeRing[kept++] = e;
    }
    edgeRing.resize(kept);
    if (edgeRing.empty())
      ix.edgeRings.erase(dist);
    else
      edgeRing.swap(*ix.edgeRings.find(dist));
    auto leave = [&](uint32_t key) {
      EdgeSlot* s = ix.edges.find(key);
      if (s != nullptr) ix.edges.erase(s);
    };
    if (!leaving.empty() && !limited) removeRing(graphViewEdges, leaving, ix.edges, leave);
  }
  if (limited) {
    shrinkLimited();
  } else {
    if (ix.pureFrom == dist + 1) ix.pureFrom = dist; // ring `dist` now holds what is at `dist` alone
    --currentDist;
  }
}

// With a limit the rings do not bound the levels (a ranked limit files everything it keeps in the
// outer ring), so after the rings are re-filed as without a limit, a shrink filters the lists,
// which the limit keeps small: a node stays when a walk met it within the new distance, an edge
// when its level is within it and both its ends stay. Nothing comes back that the limit dropped.
void NodeNeighborhoodView::shrinkLimited() {
  Index& ix = *index;
  const unsigned int dist = currentDist - 1;
  size_t kept = 0;
  for (node n : graphViewNodes) {
    NodeSlot* s = ix.nodes.find(n.id);
    if (n == centralNode || (s != nullptr && std::min(s->level[INPUT_WALK], s->level[OUTPUT_WALK]) <= dist)) {
      graphViewNodes[kept++] = n;
    } else if (s != nullptr) {
      s->countAndFlags &= ~COUNT_MASK;
      ix.edgesMayDangle = true;
    }
  }
  graphViewNodes.resize(kept);
  zvr::Graph* g = graph_component;
  kept = 0;
  for (edge e : graphViewEdges) {
    const std::pair<node, node>& ends = g->ends(e);
    if (edgeLevel(ends) <= dist && countOf(ix.nodes.find(ends.first.id)) > 0 && countOf(ix.nodes.find(ends.second.id)) > 0)
      graphViewEdges[kept++] = e;
    else
      ix.removeEdgeOnce(e);
  }
  graphViewEdges.resize(kept);
  ix.edgesMayDangle = false;
  --currentDist;
}

uint32_t NodeNeighborhoodView::edgeLevel(const std::pair<node, node>& ends) const {
  const Index& ix = *index;
  uint32_t level = NO_LEVEL;
  const NodeSlot* source = ix.nodes.find(ends.first.id);
  if (source != nullptr && source->level[OUTPUT_WALK] != NO_LEVEL) level = source->level[OUTPUT_WALK] + 1;
  const NodeSlot* target = ix.nodes.find(ends.second.id);
  if (target != nullptr && target->level[INPUT_WALK] != NO_LEVEL) level = std::min(level, target->level[INPUT_WALK] + 1);
  return level;
}

// ---- graph queries -------------------------------------------------------------------------

zvr::Graph* NodeNeighborhoodView::getRoot() const { return const_cast<NodeNeighborhoodView*>(this); }

zvr::Iterator<node>* NodeNeighborhoodView::getNodes() const { return new ListIterator<node>(graphViewNodes, nodeIterators); }

zvr::Iterator<edge>* NodeNeighborhoodView::getEdges() const { return new ListIterator<edge>(graphViewEdges, edgeIterators); }

zvr::Iterator<node>* NodeNeighborhoodView::getInNodes(const node n) const {
  std::vector<node> inNodes;
  for (edge e : graphViewEdges)
    if (target(e) == n) inNodes.push_back(source(e));
  return new StlVectorIterator<node>(std::move(inNodes));
}

zvr::Iterator<node>* NodeNeighborhoodView::getOutNodes(const node n) const {
  std::vector<node> outNodes;
  for (edge e : graphViewEdges)
    if (source(e) == n) outNodes.push_back(target(e));
  return new StlVectorIterator<node>(std::move(outNodes));
}

zvr::Iterator<node>* NodeNeighborhoodView::getInOutNodes(const node n) const {
  std::vector<node> inOutNodes;
  for (edge e : graphViewEdges)
    if (target(e) == n) inOutNodes.push_back(source(e));
  for (edge e : graphViewEdges)
    if (source(e) == n) inOutNodes.push_back(target(e));
  return new StlVectorIterator<node>(std::move(inOutNodes));
}

zvr::Iterator<edge>* NodeNeighborhoodView::getInEdges(const node n) const {
  std::vector<edge> inEdges;
  for (edge e : graphViewEdges)
    if (target(e) == n) inEdges.push_back(e);
  return new StlVectorIterator<edge>(std::move(inEdges));
}

zvr::Iterator<edge>* NodeNeighborhoodView::getOutEdges(const node n) const {
  std::vector<edge> outEdges;
  for (edge e : graphViewEdges)
    if (source(e) == n) outEdges.push_back(e);
  return new StlVectorIterator<edge>(std::move(outEdges));
}

zvr::Iterator<edge>* NodeNeighborhoodView::getInOutEdges(const node n) const {
  std::vector<edge> inOutEdges;
  for (edge e : graphViewEdges)
    if (target(e) == n) inOutEdges.push_back(e);
  for (edge e : graphViewEdges)
    if (source(e) == n) inOutEdges.push_back(e);
  return new StlVectorIterator<edge>(std::move(inOutEdges));
}

std::map<unsigned int, std::vector<node>> NodeNeighborhoodView::ringsOfNodes() const {
  std::map<unsigned int, std::vector<node>> rings;
  for (const auto& ring : index->nodeRings) rings.insert(ring);
  return rings;
}

std::map<unsigned int, std::vector<edge>> NodeNeighborhoodView::ringsOfEdges() const {
  std::map<unsigned int, std::vector<edge>> rings;
  for (const auto& ring : index->edgeRings) rings.insert(ring);
  return rings;
}

bool NodeNeighborhoodView::isElement(const node n) const { return countOf(index->nodes.find(n.id)) > 0; }

bool NodeNeighborhoodView::isElement(const edge e) const { return index->edges.find(e.id) != nullptr; }

bool NodeNeighborhoodView::nodeArray(const node*& begin, const node*& end) const {
  begin = graphViewNodes.data();
  end = begin + graphViewNodes.size();
  return true;
}

bool NodeNeighborhoodView::edgeArray(const edge*& begin, const edge*& end) const {
  begin = graphViewEdges.data();
  end = begin + graphViewEdges.size();
  return true;
}

size_t NodeNeighborhoodView::memoryBytes() const {
  size_t bytes = sizeof(*this) + sizeof(Index);
  bytes += graphViewNodes.capacity() * sizeof(node) + graphViewEdges.capacity() * sizeof(edge);
  bytes += index->nodeRings.capacity() * sizeof(Rings<node>::Ring) + index->edgeRings.capacity() * sizeof(Rings<edge>::Ring);
  for (const auto& ring : index->nodeRings) bytes += ring.second.capacity() * sizeof(node);
  for (const auto& ring : index->edgeRings) bytes += ring.second.capacity() * sizeof(edge);
  bytes += index->nodes.bytes() + index->edges.bytes();
  bytes += (index->outerOfInputWalk.capacity() + index->outerOfOutputWalk.capacity() +
            index->outerCandidates.capacity() + index->pairsWithSeveralEdges.capacity()) * sizeof(node);
  bytes += index->metInScan.capacity() * sizeof(zvr::AdjacencyEntry) + index->metByWalk.capacity() * sizeof(uint32_t);
  bytes += index->frames.capacity() * sizeof(WalkFrame) + index->children.capacity() * sizeof(node);
  return bytes;
}
