/*
 * Generates test graphs as plain edge lists from a shape, a wanted number of nodes and a seed.
 * makeShapeGraph draws its random numbers from one generator, appends edges shape by shape with
 * the help of two small builders, and finally brings the list into one normal form: smaller end
 * first, sorted, without repeats. Shapes built from squares or cliques round the number of nodes,
 * so callers must use numberOfNodes from the result.
 */
#include "host/core/GraphShapes.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

namespace zvr {

namespace {

using EndList = std::vector<std::pair<unsigned int, unsigned int>>;

// Nodes are numbered row by row from `first`, and each is joined to its right and lower neighbour,
// so no edge is added twice. With side 3 and first 0, node 4 is joined to 5 and 7, and the grid
// has 12 edges.
void addGrid(EndList& edges, unsigned int first, unsigned int side) {
  for (unsigned int r = 0; r < side; ++r)
    for (unsigned int c = 0; c < side; ++c) {
      const unsigned int v = first + r * side + c;
      if (c + 1 < side) edges.emplace_back(v, v + 1);
      if (r + 1 < side) edges.emplace_back(v, v + side);
    }
}

// The parent of node i is drawn among the i nodes before it, so the result is connected and has no
// cycle. A count of 1 adds no edge.
void addRecursiveTree(EndList& edges, unsigned int first, unsigned int count, std::mt19937& rng) {
  for (unsigned int i = 1; i < count; ++i)
    edges.emplace_back(first + std::uniform_int_distribution<unsigned int>(0, i - 1)(rng), first + i);
}

} // namespace

const std::vector<std::pair<std::string, GraphShape>>& graphShapes() {
  static const std::vector<std::pair<std::string, GraphShape>> shapes{
      {"ring", GraphShape::RING},
      {"ring-of-cliques", GraphShape::RING_OF_CLIQUES},
      {"tree", GraphShape::TREE},
      {"grid", GraphShape::GRID},
      {"random-geometric", GraphShape::RANDOM_GEOMETRIC},
      {"block-model", GraphShape::BLOCK_MODEL},
      {"preferential", GraphShape::PREFERENTIAL},
      {"forest", GraphShape::FOREST},
      {"grid-with-isolated", GraphShape::GRID_WITH_ISOLATED},
      {"dense-random", GraphShape::DENSE_RANDOM},
  };
  return shapes;
}

ShapeGraph makeShapeGraph(GraphShape shape, unsigned int nodes, unsigned int seed) {
  // The order of the draws is part of the result: adding or moving one changes the graphs of
  // existing seeds. The standard fixes the numbers of mt19937 but not those of the distributions,
  // so another standard library may give another graph.
  std::mt19937 rng(seed);
  ShapeGraph graph;
  EndList& edges = graph.edges;
  // With fewer nodes the ring would degenerate: two nodes give the same edge twice, one gives a
  // self-loop.
  nodes = std::max(nodes, 4u);
  switch (shape) {
  case GraphShape::RING:
    graph.numberOfNodes = nodes;
    for (unsigned int i = 0; i < nodes; ++i)
      edges.emplace_back(i, (i + 1) % nodes);
    break;
  case GraphShape::RING_OF_CLIQUES: {
    // At least three cliques are needed for a ring. For 12 nodes, 12 / 5 gives 2, which is raised
    // to 3, so the graph has 15 nodes.
    const unsigned int clique = 5, count = std::max(3u, nodes / clique);
    graph.numberOfNodes = count * clique;
    for (unsigned int c = 0; c < count; ++c) {
      const unsigned int first = c * clique;
      for (unsigned int a = 0; a < clique; ++a)
        for (unsigned int b = a + 1; b < clique; ++b)
          edges.emplace_back(first + a, first + b);
      // The last node of a clique is joined to the first of the next; the modulo leads the last
      // clique back to node 0.
      edges.emplace_back(first + clique - 1, ((c + 1) % count) * clique);
    }
    break;
  }
  case GraphShape::TREE:
    graph.numberOfNodes = nodes;
    addRecursiveTree(edges, 0, nodes, rng);
    break;
  case GraphShape::GRID: {
    // Rounds to the nearest square: 10 nodes give side 3 and so 9 nodes.
    const auto side = unsigned(std::lround(std::sqrt(double(nodes))));
    graph.numberOfNodes = side * side;
    addGrid(edges, 0, side);
    break;
  }
  case GraphShape::RANDOM_GEOMETRIC: {
    graph.numberOfNodes = nodes;
    // A disc of this radius holds 6 of the points on average, as nodes * pi * radius^2 = 6; near
    // the border it holds fewer. For 600 nodes the radius is about 0.056.
    const double radius = std::sqrt(6.0 / (M_PI * nodes));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x(nodes), y(nodes);
    for (unsigned int i = 0; i < nodes; ++i) {
      x[i] = unit(rng);
      y[i] = unit(rng);
    }
    // Rounding down keeps a cell at least as wide as the radius, so the points within reach of a
    // node lie in its own cell or the eight around it. For 600 nodes 1 / radius is about 17.7,
    // giving 17 cells a side.
    const auto cells = unsigned(std::max(1.0, std::floor(1.0 / radius)));
    std::unordered_map<unsigned long long, std::vector<unsigned int>> grid;
    // The minimum keeps a coordinate that rounds up to the far border inside the last cell.
    auto cellOf = [&](double v) { return std::min(cells - 1, unsigned(v * cells)); };
    for (unsigned int i = 0; i < nodes; ++i)
      grid[(unsigned long long)cellOf(x[i]) * cells + cellOf(y[i])].push_back(i);
    for (unsigned int i = 0; i < nodes; ++i) {
      const int cx = int(cellOf(x[i])), cy = int(cellOf(y[i]));
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          if (cx + dx < 0 || cy + dy < 0 || cx + dx >= int(cells) || cy + dy >= int(cells)) continue;
          auto it = grid.find((unsigned long long)(cx + dx) * cells + unsigned(cy + dy));
          if (it == grid.end()) continue;
          for (unsigned int j : it->second)
            if (j > i && std::hypot(x[i] - x[j], y[i] - y[j]) <= radius) edges.emplace_back(i, j);
        }
    }
    break;
  }
  case GraphShape::BLOCK_MODEL: {
    graph.numberOfNodes = nodes;
    const unsigned int block = 40;
    for (unsigned int i = 0; i < nodes; ++i) {
      // The last block may be short: with 100 nodes, node 85 draws from 80 to 99.
      const unsigned int first = i / block * block, last = std::min(nodes, first + block) - 1;
      for (int k = 0; k < 4; ++k) {
        const unsigned int j = std::uniform_int_distribution<unsigned int>(first, last)(rng);
        if (j != i) edges.emplace_back(i, j);
      }
      if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
        const unsigned int j = std::uniform_int_distribution<unsigned int>(0, nodes - 1)(rng);
        if (j != i) edges.emplace_back(i, j);
      }
    }
    break;
  }
  case GraphShape::PREFERENTIAL: {
    graph.numberOfNodes = nodes;
    // Holds both ends of the edges added so far, so a node appears as often as its degree and a
    // uniform draw from the list favours nodes of high degree.
    std::vector<unsigned int> ends{0, 1};
    edges.emplace_back(0, 1);
    for (unsigned int i = 2; i < nodes; ++i)
      for (int k = 0; k < 2; ++k) {
        const unsigned int j = ends[std::uniform_int_distribution<std::size_t>(0, ends.size() - 1)(rng)];
        edges.emplace_back(j, i);
        ends.push_back(i);
        ends.push_back(j);
      }
    break;
  }
  case GraphShape::FOREST: {
    unsigned int first = 0;
    while (first < nodes) {
      // The last tree takes what is left, so it may have fewer than 5 nodes.
      const unsigned int count = std::min(nodes - first, std::uniform_int_distribution<unsigned int>(5, 30)(rng));
      addRecursiveTree(edges, first, count, rng);
      first += count;
    }
    graph.numberOfNodes = nodes;
    break;
  }
  case GraphShape::GRID_WITH_ISOLATED: {
    // The grid is a third of the nodes and the rest stay without edges. For 4 nodes the side would
    // round to 1, a grid without edges, so it is raised to 2: 12 nodes, of which 4 to 11 are
    // isolated.
    const auto side = unsigned(std::max(2L, std::lround(std::sqrt(nodes / 3.0))));
    graph.numberOfNodes = 3 * side * side;
    addGrid(edges, 0, side);
    break;
  }
  case GraphShape::DENSE_RANDOM:
    graph.numberOfNodes = nodes;
    // The product is computed in 64 bits, as ten times a large node count overflows 32. Pairs of
    // equal ends are dropped here and repeated pairs below, so the graph may have fewer than 10
    // edges per node.
    for (unsigned long long k = 0; k < 10ULL * nodes; ++k) {
      const unsigned int a = std::uniform_int_distribution<unsigned int>(0, nodes - 1)(rng);
      const unsigned int b = std::uniform_int_distribution<unsigned int>(0, nodes - 1)(rng);
      if (a != b) edges.emplace_back(a, b);
    }
    break;
  }
  // Equal edges must look equal before they can be removed: (3, 1) becomes (1, 3), and sorting
  // then puts repeats side by side, which std::unique needs.
  for (auto& e : edges)
    if (e.first > e.second) std::swap(e.first, e.second);
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return graph;
}

} // namespace zvr
