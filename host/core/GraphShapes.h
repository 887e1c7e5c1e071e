#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zvr {

/// Graph shapes that layouts are judged on, generated from a seed (the same seed, the same
/// graph): each a different way for a drawing to go wrong.
enum class GraphShape {
  RING,               // a cycle: twists into a figure eight
  RING_OF_CLIQUES,    // cliques of 5 in a cycle, one edge between neighbours: cliques squeezed to dots
  TREE,               // a random recursive tree (each node's parent uniform among those before)
  GRID,               // a square grid
  RANDOM_GEOMETRIC,   // points in a square joined within a radius (about 6 neighbours each)
  BLOCK_MODEL,        // blocks of 40, about 8 neighbours inside a node's block and 1 outside
  PREFERENTIAL,       // each new node joined to 2 earlier ones chosen by degree
  FOREST,             // random recursive trees of 5 to 30 nodes
  GRID_WITH_ISOLATED, // a square grid and twice as many nodes without edges
  DENSE_RANDOM,       // 10 random edges per node
};

struct ShapeGraph {
  unsigned int numberOfNodes = 0;
  std::vector<std::pair<unsigned int, unsigned int>> edges; // simple, undirected, smaller end first
};

/// Every shape with its name ("ring", "ring-of-cliques", ...), in the order of the enum.
const std::vector<std::pair<std::string, GraphShape>>& graphShapes();

/// A graph of `shape` with about `nodes` nodes (a grid rounds to a square, cliques to fives).
/// Linear in nodes and edges.
ShapeGraph makeShapeGraph(GraphShape shape, unsigned int nodes, unsigned int seed = 1);

} // namespace zvr
