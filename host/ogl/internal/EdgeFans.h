#pragma once

#include "host/core/Node.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zvr {

class Graph;

/// Where each edge stands among the edges joining its two ends (either way; a self-loop among
/// its node's self-loops), by id, for drawing them apart. Worked out node by node as the edges
/// are asked for: the first edge asked of a node pair lists the adjacency of its end of smaller
/// degree once and ranks every edge there, so that a frame costs at most about the degrees of
/// the nodes it asks about, whatever the number of parallel edges (a dense graph asks each node
/// once, not once per edge). begin() starts a frame: what the graph was is forgotten.
class EdgeFans {
public:
  void begin(const Graph* graph);
  /// `index` (from 0) and `count` of the edges joining e's ends. Amortised constant time after
  /// the first edge of its smaller end, which costs that end's degree (times its log).
  void rank(edge e, unsigned int& index, unsigned int& count);

private:
  void rankAround(node n);

  const Graph* graph = nullptr;
  unsigned int frame = 0;
  std::vector<unsigned int> stamp;                         // by edge id: the frame that ranked it
  std::vector<std::pair<unsigned int, unsigned int>> fans; // by edge id: (index, count)
  std::vector<std::pair<unsigned int, unsigned int>> scratch; // (opposite, edge) of one node
};

} // namespace zvr
