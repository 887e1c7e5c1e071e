#pragma once

#include <string>

namespace zvr {

class Graph;

/// Adds the DoubleProperties "degree", "indegree" and "outdegree" of every node of `graph` (as
/// Graph::deg, indeg and outdeg count them), each unless the graph
/// already has a property of that name (a file's own attribute wins). Linear in the number of
/// nodes.
void addDegreeProperties(Graph* graph);

} // namespace zvr

namespace zvr {

/// Whether `graph`'s property `name` ("degree", "indegree" or "outdegree") is a DoubleProperty
/// that holds exactly those degrees (as addDegreeProperties made it), so that it can be left out
/// of a written file and computed again. Linear in the number of nodes.
bool holdsDegrees(Graph* graph, const std::string& name);

} // namespace zvr
