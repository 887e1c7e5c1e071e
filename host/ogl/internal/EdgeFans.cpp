#include "host/ogl/internal/EdgeFans.h"

#include "host/core/Graph.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>

namespace zvr {

void EdgeFans::begin(const Graph* g, bool wholeGraph) {
  graph = g;
  whole = wholeGraph;
  wholeRanked = false;
  if (++frame == 0) {
    // Wrapped around: stamps of an old frame could pass for this one.
    std::fill(stamp.begin(), stamp.end(), 0u);
    frame = 1;
  }
}

void EdgeFans::rank(edge e, unsigned int& index, unsigned int& count) {
  index = 0;
  count = 1;
  if (!graph) return;
  if (whole) {
    if (!wholeRanked) rankWhole();
  } else if (e.id >= stamp.size() || stamp[e.id] != frame) {
    const std::pair<node, node> ends = graph->ends(e);
    rankAround(graph->deg(ends.first) <= graph->deg(ends.second) ? ends.first : ends.second);
  }
  if (e.id < stamp.size() && stamp[e.id] == frame) {
    index = fans[e.id].first;
    count = fans[e.id].second;
  }
}

void EdgeFans::rankWhole() {
  wholeRanked = true;
  // The unordered pair of an edge's ends (a self-loop's node twice) as one key.
  const auto pairOf = [this](edge f) {
    const std::pair<node, node> ends = graph->ends(f);
    const std::uint64_t a = std::min(ends.first.id, ends.second.id), b = std::max(ends.first.id, ends.second.id);
    return a << 32 | b;
  };
  // The graph's own edge array when it keeps one (nothing listed), else its edges listed once.
  std::vector<edge> listed;
  const edge *first = nullptr, *last = nullptr;
  if (!graph->edgeArray(first, last)) {
    for (edge f : iterate(graph->getEdges())) listed.push_back(f);
    first = listed.data();
    last = first + listed.size();
  }
  absl::flat_hash_map<std::uint64_t, unsigned int> edgesOfPair;
  edgesOfPair.reserve(std::size_t(last - first));
  bool repeated = false;
  for (const edge* f = first; f != last; ++f) repeated = ++edgesOfPair[pairOf(*f)] > 1 || repeated;
  shared.clear();
  // Most graphs join no two nodes twice (and have no self-loop twice): every edge alone.
  if (!repeated) return;
  for (const edge* f = first; f != last; ++f) {
    const std::uint64_t key = pairOf(*f);
    if (edgesOfPair[key] > 1) shared.emplace_back(key, f->id);
  }
  // An edge of no run stays unstamped: alone between its ends.
  rankRuns(shared);
}

void EdgeFans::rankAround(node n) {
  // Every edge at n with its other end; a self-loop once (it is both an output and an input).
  scratch.clear();
  for (bool out : {true, false}) {
    auto add = [&](edge f, node opposite) {
      if (!out && opposite == n) return;
      scratch.emplace_back(opposite.id, f.id);
    };
    const AdjacencyEntry *begin = nullptr, *end = nullptr;
    if (graph->adjacencyEntries(n, out, begin, end)) {
      for (const AdjacencyEntry* a = begin; a != end; ++a) add(a->e, a->opposite);
    } else {
      for (edge f : iterate(out ? graph->getOutEdges(n) : graph->getInEdges(n))) add(f, graph->opposite(f, n));
    }
  }
  rankRuns(scratch);
}

template <typename Key>
void EdgeFans::rankRuns(std::vector<std::pair<Key, unsigned int>>& edges) {
  // By key (the other end, or the pair), then by id: each run is one fan, in id order.
  std::sort(edges.begin(), edges.end());
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i;
    while (j < edges.size() && edges[j].first == edges[i].first) ++j;
    for (std::size_t k = i; k < j; ++k) {
      const unsigned int id = edges[k].second;
      if (id >= stamp.size()) {
        stamp.resize(std::size_t(id) + 1 + stamp.size() / 2, 0u);
        fans.resize(stamp.size());
      }
      stamp[id] = frame;
      fans[id] = {unsigned(k - i), unsigned(j - i)};
    }
    i = j;
  }
}

} // namespace zvr
