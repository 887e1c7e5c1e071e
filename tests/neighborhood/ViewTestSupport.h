#pragma once

// Small helpers shared by the neighbourhood view's randomised tests.
#include "host/core/Graph.h"

#include <algorithm>
#include <random>
#include <vector>

namespace viewtest {

/// Every element an iterator yields, in order; deletes the iterator.
template <class T> std::vector<T> drain(zvr::Iterator<T>* it) {
  std::vector<T> out;
  while (it->hasNext()) out.push_back(it->next());
  delete it;
  return out;
}

/// Gives the edges around `n` a random order, so that adjacency order is not addition order.
inline void shuffleEdgeOrder(zvr::Graph* g, zvr::node n, std::mt19937& rng) {
  std::vector<zvr::edge> around = drain(g->getInOutEdges(n));
  std::sort(around.begin(), around.end());
  around.erase(std::unique(around.begin(), around.end()), around.end());
  std::shuffle(around.begin(), around.end(), rng);
  if (!around.empty()) g->setEdgeOrder(n, around);
}

} // namespace viewtest
