#pragma once

#include "host/core/Node.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zvr {

class Graph;

/// Where each edge stands among the edges joining its two ends (either way; a self-loop among
/// its node's self-loops), by id, for drawing them apart. begin() starts a frame: what the graph
/// was is forgotten. Two ways to work it out:
/// - `whole` (a frame that asks about every edge): the graph's edges counted by pair once, in a
///   hash table, at the first question; only the pairs of more than one edge are then ranked.
///   Linear in the edges, whatever the degrees of their ends.
/// - otherwise (a few questions, as a pick asks): node by node as the edges are asked for, the
///   first edge asked of a pair listing the adjacency of its end of smaller degree once and
///   ranking every edge there, so that it costs about the degrees of the nodes asked about (of a
///   view, what listing its edges costs).
class EdgeFans {
public:
  void begin(const Graph* graph, bool whole = false);
  /// `index` (from 0) and `count` of the edges joining e's ends. Amortised constant time after
  /// the first edge of its smaller end, which costs that end's degree (times its log).
  void rank(edge e, unsigned int& index, unsigned int& count);

private:
  void rankAround(node n);
  void rankWhole();
  /// Ranks `edges` ((key, edge id), sorted here) within each run of one key.
  template <typename Key>
  void rankRuns(std::vector<std::pair<Key, unsigned int>>& edges);

  const Graph* graph = nullptr;
  bool whole = false, wholeRanked = false;
  unsigned int frame = 0;
  std::vector<unsigned int> stamp;                         // by edge id: the frame that ranked it
  std::vector<std::pair<unsigned int, unsigned int>> fans; // by edge id: (index, count)
  std::vector<std::pair<unsigned int, unsigned int>> scratch; // (opposite, edge) of one node
  std::vector<std::pair<std::uint64_t, unsigned int>> shared;  // (pair, edge) of the pairs of several edges
};

} // namespace zvr
