#pragma once

#include "host/core/Node.h"

#include <vector>

namespace zvr {

class Graph;

/// A new root graph (the caller deletes it) holding copies of `nodes` and `edges` of `graph`, in
/// that order (an edge whose ends are not both among `nodes` is left out), with the values of
/// every property of `graph` and its name. `copies`, when given, receives the copy of each of
/// `nodes`. Linear in the size of the part times the number of properties.
Graph* copyGraphPart(Graph* graph, const std::vector<node>& nodes, const std::vector<edge>& edges,
                     std::vector<node>* copies = nullptr);

} // namespace zvr
