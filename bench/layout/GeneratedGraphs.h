#pragma once

// The graph families the layout engines are measured on, generated with a fixed seed.
#include <memory>
#include <string>
#include <vector>

namespace zvr {
class Graph;
}

namespace zvr::bench {

enum class GraphFamily { TREE, PREFERENTIAL, GRID, DENSE };

struct GeneratedGraph {
  std::unique_ptr<Graph> graph;
  bool directed;
};

/// "tree": a random recursive tree, edges from parent to child (directed, acyclic);
/// "preferential": preferential attachment, each new node linked to `edgesPerNode` (default 2)
/// earlier ones chosen by degree (undirected); "grid": a square grid (undirected); "dense": a
/// random graph of `edgesPerNode` (default 10) edges per node, at most half of all pairs
/// (undirected). Linear in nodes and edges.
GeneratedGraph generateGraph(GraphFamily family, unsigned int numberOfNodes, unsigned int edgesPerNode = 0);

const std::vector<std::pair<std::string, GraphFamily>>& graphFamilies();

/// Runs `work` in a child process and returns its wall time in seconds, or a negative number
/// when it did not end within `capSeconds` (the child is then killed) or failed.
double timedInChild(double capSeconds, void (*work)(void*), void* data);

} // namespace zvr::bench
