#include "host/ogl/internal/EdgeFans.h"

#include "host/core/Graph.h"

#include <algorithm>

namespace zvr {

void EdgeFans::begin(const Graph* g) {
  graph = g;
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
  if (e.id >= stamp.size() || stamp[e.id] != frame) {
    const std::pair<node, node> ends = graph->ends(e);
    rankAround(graph->deg(ends.first) <= graph->deg(ends.second) ? ends.first : ends.second);
  }
  if (e.id < stamp.size() && stamp[e.id] == frame) {
    index = fans[e.id].first;
    count = fans[e.id].second;
  }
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
  // By other end, then by id: each run is one fan, in id order.
  std::sort(scratch.begin(), scratch.end());
  for (std::size_t i = 0; i < scratch.size();) {
    std::size_t j = i;
    while (j < scratch.size() && scratch[j].first == scratch[i].first) ++j;
    for (std::size_t k = i; k < j; ++k) {
      const unsigned int id = scratch[k].second;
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
