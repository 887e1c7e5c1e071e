#pragma once

// Generated graphs of the database tests, as DOT text.
#include <string>

namespace zvr::test {

/// What a generated graph holds.
struct GeneratedGraphShape {
  unsigned int seed = 1;
  unsigned int nodes = 60;
  unsigned int edges = 150;
  unsigned int hubEdges = 0;      ///< edges out of and into node "hub" (node 0), half each way
  bool attributes = true;         ///< node and edge attributes, labels and positions
};

/// A directed multigraph: nodes "hub", "v1", "v2", ... (a few with a quote, a backslash or a
/// semicolon in their names), random edges with multi-edges and self-loops, and optionally
/// numeric and text attributes, labels and positions. The same shape gives the same text.
std::string generatedDot(const GeneratedGraphShape& shape);

/// The name of node `index` in generatedDot's graphs.
std::string generatedName(unsigned int index);

} // namespace zvr::test
