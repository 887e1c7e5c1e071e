// How good the multilevel layout's drawings are, measured against sfdp's on the same graphs, and
// the measures themselves checked on drawings whose answer is known.
#include "host/core/Graph.h"
#include "host/core/GraphShapes.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/LayoutProperty.h"
#include "host/core/LayoutQuality.h"
#include "host/core/MultilevelLayout.h"
#include "host/core/PropertyNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <cmath>
#include <memory>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using zvr::Coord;
using EndList = std::vector<std::pair<unsigned int, unsigned int>>;
namespace quality = zvr::layoutQuality;

// sfdp's drawing of a graph depends on what Graphviz drew before in the same process (its
// random start is not reseeded), so each graph is drawn by sfdp in a fresh child process: the
// same drawing however the cases are run, alone or together.
std::vector<Coord> sfdpDrawing(const zvr::ShapeGraph& shape) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(channel[0]);
    std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
    std::vector<zvr::node> nodes;
    graph->addNodes(shape.numberOfNodes, &nodes);
    for (const auto& e : shape.edges)
      graph->addEdge(nodes[e.first], nodes[e.second]);
    std::string error;
    if (!zvr::layoutWithGraphviz(graph.get(), "sfdp", error, false)) _exit(1);
    auto* layout = graph->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
    std::vector<float> xy;
    for (zvr::node n : nodes) {
      xy.push_back(layout->getNodeValue(n)[0]);
      xy.push_back(layout->getNodeValue(n)[1]);
    }
    const char* bytes = reinterpret_cast<const char*>(xy.data());
    for (std::size_t done = 0, size = xy.size() * sizeof(float); done < size;) {
      const ssize_t written = write(channel[1], bytes + done, size - done);
      if (written <= 0) _exit(1);
      done += std::size_t(written);
    }
    _exit(0);
  }
  close(channel[1]);
  std::vector<float> xy(2 * std::size_t(shape.numberOfNodes));
  char* bytes = reinterpret_cast<char*>(xy.data());
  std::size_t done = 0;
  for (const std::size_t size = xy.size() * sizeof(float); done < size;) {
    const ssize_t got = read(channel[0], bytes + done, size - done);
    if (got <= 0) break;
    done += std::size_t(got);
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && done == xy.size() * sizeof(float)) << "sfdp failed";
  std::vector<Coord> positions;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    positions.push_back(Coord(xy[i], xy[i + 1], 0.f));
  return positions;
}

std::vector<Coord> multilevelDrawing(const zvr::ShapeGraph& shape) {
  std::vector<Coord> positions;
  std::string error;
  EXPECT_TRUE(zvr::computeMultilevelLayout(shape.numberOfNodes, shape.edges, nullptr, positions, error)) << error;
  return positions;
}

// ---- the multilevel layout against sfdp ------------------------------------------------------

struct ShapeCase {
  const char* name;
  zvr::GraphShape shape;
  unsigned int nodes;
  bool planar; // drawn without any crossing
};

class AgainstSfdp : public ::testing::TestWithParam<ShapeCase> {};

// Stress at most 1.1 times sfdp's, crossings at most sfdp's and a tenth; the planar shapes
// (a ring, a grid) without a crossing at all.
TEST_P(AgainstSfdp, StressAndCrossingsNoWorse) {
  const ShapeCase& c = GetParam();
  const zvr::ShapeGraph shape = zvr::makeShapeGraph(c.shape, c.nodes, 3);
  const std::vector<Coord> ours = multilevelDrawing(shape), theirs = sfdpDrawing(shape);
  ASSERT_EQ(ours.size(), shape.numberOfNodes);
  ASSERT_EQ(theirs.size(), shape.numberOfNodes);
  const double ourStress = quality::normalisedStress(ours, shape.edges);
  const double theirStress = quality::normalisedStress(theirs, shape.edges);
  const std::size_t ourCrossings = quality::edgeCrossings(ours, shape.edges);
  const std::size_t theirCrossings = quality::edgeCrossings(theirs, shape.edges);
  const double ourNeighbourhood = quality::neighbourhoodPreservation(ours, shape.edges);
  const double theirNeighbourhood = quality::neighbourhoodPreservation(theirs, shape.edges);
  std::printf("%-20s n=%u m=%zu stress %.4f vs sfdp %.4f (%.2fx), crossings %zu vs %zu, neighbourhood %.3f vs %.3f\n",
              c.name, shape.numberOfNodes, shape.edges.size(), ourStress, theirStress,
              theirStress > 0 ? ourStress / theirStress : 0.0, ourCrossings, theirCrossings, ourNeighbourhood,
              theirNeighbourhood);
  EXPECT_LE(ourStress, 1.1 * theirStress);
  EXPECT_LE(double(ourCrossings), 1.1 * double(theirCrossings));
  if (c.planar) {
    EXPECT_EQ(ourCrossings, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, AgainstSfdp,
    ::testing::Values(ShapeCase{"Ring", zvr::GraphShape::RING, 300, true},
                      ShapeCase{"RingOfCliques", zvr::GraphShape::RING_OF_CLIQUES, 300, false},
                      ShapeCase{"Tree", zvr::GraphShape::TREE, 300, false},
                      ShapeCase{"Grid", zvr::GraphShape::GRID, 400, true},
                      ShapeCase{"RandomGeometric", zvr::GraphShape::RANDOM_GEOMETRIC, 300, false},
                      ShapeCase{"BlockModel", zvr::GraphShape::BLOCK_MODEL, 300, false},
                      ShapeCase{"Preferential", zvr::GraphShape::PREFERENTIAL, 300, false},
                      ShapeCase{"Forest", zvr::GraphShape::FOREST, 300, false},
                      ShapeCase{"GridWithIsolated", zvr::GraphShape::GRID_WITH_ISOLATED, 300, true},
                      ShapeCase{"DenseRandom", zvr::GraphShape::DENSE_RANDOM, 200, false},
                      // Above a thousand nodes the hierarchy of coarser graphs comes in.
                      ShapeCase{"TreeOnLevels", zvr::GraphShape::TREE, 2000, false},
                      ShapeCase{"GridOnLevels", zvr::GraphShape::GRID, 2025, true},
                      // Meshes on levels: a geometric graph and a preferential-attachment one.
                      ShapeCase{"GeometricOnLevels", zvr::GraphShape::RANDOM_GEOMETRIC, 2000, false},
                      ShapeCase{"PreferentialOnLevels", zvr::GraphShape::PREFERENTIAL, 2000, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// ---- the multilevel layout on its own ------------------------------------------------------------

// Rings large and small come out as one loop, never a figure eight.
TEST(MultilevelLayout, RingsDoNotTwist) {
  for (unsigned int nodes : {12u, 500u, 2000u}) {
    const zvr::ShapeGraph ring = zvr::makeShapeGraph(zvr::GraphShape::RING, nodes);
    const std::vector<Coord> drawing = multilevelDrawing(ring);
    EXPECT_EQ(quality::edgeCrossings(drawing, ring.edges), 0u) << nodes << " nodes";
    EXPECT_LT(quality::normalisedStress(drawing, ring.edges), 0.03) << nodes << " nodes";
  }
}

// Nodes without edges do not crush the grid they stand beside: the grid keeps even edges and no
// crossing, and no isolated node lands inside it.
TEST(MultilevelLayout, IsolatedNodesStandAside) {
  const zvr::ShapeGraph shape = zvr::makeShapeGraph(zvr::GraphShape::GRID_WITH_ISOLATED, 300);
  const unsigned int gridNodes = shape.numberOfNodes / 3;
  const std::vector<Coord> drawing = multilevelDrawing(shape);
  ASSERT_EQ(drawing.size(), shape.numberOfNodes);
  EXPECT_EQ(quality::edgeCrossings(drawing, shape.edges), 0u);
  EXPECT_LT(quality::normalisedStress(drawing, shape.edges), 0.03);
  float minLength = 1e30f, maxLength = 0;
  for (const auto& e : shape.edges) {
    const float length = drawing[e.first].dist(drawing[e.second]);
    minLength = std::min(minLength, length);
    maxLength = std::max(maxLength, length);
  }
  EXPECT_GT(minLength, 0.5f * maxLength);
  float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
  for (unsigned int i = 0; i < gridNodes; ++i) {
    left = std::min(left, drawing[i][0]);
    right = std::max(right, drawing[i][0]);
    bottom = std::min(bottom, drawing[i][1]);
    top = std::max(top, drawing[i][1]);
  }
  for (unsigned int i = gridNodes; i < shape.numberOfNodes; ++i) {
    const bool inside = drawing[i][0] > left && drawing[i][0] < right && drawing[i][1] > bottom && drawing[i][1] < top;
    EXPECT_FALSE(inside) << "isolated node " << i;
    for (unsigned int j = gridNodes; j < i; ++j)
      EXPECT_GT(drawing[i].dist(drawing[j]), 0.5f) << i << " and " << j;
  }
}

// Each tree of a forest is drawn on its own: the trees' boxes do not overlap.
TEST(MultilevelLayout, ComponentsArePackedApart) {
  const zvr::ShapeGraph forest = zvr::makeShapeGraph(zvr::GraphShape::FOREST, 200);
  const std::vector<Coord> drawing = multilevelDrawing(forest);
  std::vector<unsigned int> root(forest.numberOfNodes);
  for (unsigned int i = 0; i < root.size(); ++i)
    root[i] = i;
  std::function<unsigned int(unsigned int)> find = [&](unsigned int v) {
    return root[v] == v ? v : root[v] = find(root[v]);
  };
  for (const auto& e : forest.edges)
    root[find(e.first)] = find(e.second);
  struct Box {
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
  };
  std::map<unsigned int, Box> boxes;
  for (unsigned int i = 0; i < forest.numberOfNodes; ++i) {
    Box& b = boxes[find(i)];
    b.left = std::min(b.left, drawing[i][0]);
    b.right = std::max(b.right, drawing[i][0]);
    b.bottom = std::min(b.bottom, drawing[i][1]);
    b.top = std::max(b.top, drawing[i][1]);
  }
  ASSERT_GT(boxes.size(), 5u);
  for (auto a = boxes.begin(); a != boxes.end(); ++a)
    for (auto b = std::next(a); b != boxes.end(); ++b) {
      const bool apart = a->second.right < b->second.left || b->second.right < a->second.left ||
                         a->second.top < b->second.bottom || b->second.top < a->second.bottom;
      EXPECT_TRUE(apart) << "trees of " << a->first << " and " << b->first;
    }
}

// Awkward input: loops, duplicate and reversed edges are one edge; an edge to a missing node is an
// error; no node at all, one node, nodes without edges are placed without a fault.
TEST(MultilevelLayout, AwkwardInput) {
  struct Case {
    const char* name;
    unsigned int nodes;
    EndList edges;
    bool succeeds;
  };
  const std::vector<Case> cases{
      {"NoNode", 0, {}, true},
      {"OneNodeWithALoop", 1, {{0, 0}}, true},
      {"OnlyIsolatedNodes", 7, {}, true},
      {"LoopsAndMultiEdges", 4, {{0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 3}, {3, 3}}, true},
      {"Star", 40, {}, true},
      {"EdgeToAMissingNode", 3, {{0, 1}, {1, 3}}, false},
  };
  for (Case c : cases) {
    if (std::string(c.name) == "Star")
      for (unsigned int i = 1; i < c.nodes; ++i)
        c.edges.emplace_back(0, i);
    std::vector<Coord> positions;
    std::string error;
    ASSERT_EQ(zvr::computeMultilevelLayout(c.nodes, c.edges, nullptr, positions, error), c.succeeds) << c.name;
    if (!c.succeeds) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(positions.size(), c.nodes) << c.name;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      ASSERT_TRUE(std::isfinite(positions[i][0]) && std::isfinite(positions[i][1])) << c.name;
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_GT(positions[i].dist(positions[j]), 0.1f) << c.name << ": " << i << " and " << j;
    }
  }
}

// ---- the measures ----------------------------------------------------------------------------

// Crossings counted by the sweep against every pair compared, on many small random drawings
// (with shared ends, collinear and touching segments from a coarse integer grid).
TEST(LayoutQualityMeasures, CrossingsMatchAllPairsCompared) {
  auto orientation = [](const Coord& a, const Coord& b, const Coord& c) {
    const double v = double(b[0] - a[0]) * (c[1] - a[1]) - double(b[1] - a[1]) * (c[0] - a[0]);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  auto within = [](const Coord& a, const Coord& b, const Coord& p) {
    return std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= p[1] &&
           p[1] <= std::max(a[1], b[1]);
  };
  auto meet = [&](const Coord& a, const Coord& b, const Coord& c, const Coord& d) {
    const int o1 = orientation(a, b, c), o2 = orientation(a, b, d), o3 = orientation(c, d, a),
              o4 = orientation(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a)) ||
           (o4 == 0 && within(c, d, b));
  };
  std::mt19937 rng(11);
  for (int trial = 0; trial < 200; ++trial) {
    const unsigned int n = 3 + trial % 12;
    std::uniform_int_distribution<int> cell(0, 4), pick(0, int(n) - 1);
    std::vector<Coord> positions;
    for (unsigned int i = 0; i < n; ++i)
      positions.push_back(Coord(float(cell(rng)), float(cell(rng)), 0.f));
    EndList edges;
    for (unsigned int k = 0; k < 2 * n; ++k) {
      const unsigned int a = unsigned(pick(rng)), b = unsigned(pick(rng));
      if (a != b) edges.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::size_t expected = 0;
    for (std::size_t i = 0; i < edges.size(); ++i)
      for (std::size_t j = i + 1; j < edges.size(); ++j) {
        const auto &e = edges[i], &f = edges[j];
        if (e.first == f.first || e.first == f.second || e.second == f.first || e.second == f.second) continue;
        if (meet(positions[e.first], positions[e.second], positions[f.first], positions[f.second])) ++expected;
      }
    ASSERT_EQ(quality::edgeCrossings(positions, edges), expected) << "trial " << trial;
  }
}

TEST(LayoutQualityMeasures, StressIsZeroForTheGraphsOwnDistancesAtAnyScale) {
  // A path drawn on a line, its nodes one apart, and a second path elsewhere at another angle: the
  // pairs between the two do not count.
  std::vector<Coord> positions;
  EndList edges;
  for (unsigned int i = 0; i < 20; ++i) {
    positions.push_back(Coord(float(i), 0.f, 0.f));
    if (i > 0) edges.emplace_back(i - 1, i);
  }
  for (unsigned int i = 0; i < 10; ++i) {
    positions.push_back(Coord(100.f, 50.f + float(i), 0.f));
    if (i > 0) edges.emplace_back(20 + i - 1, 20 + i);
  }
  EXPECT_NEAR(quality::normalisedStress(positions, edges), 0.0, 1e-9);
  std::vector<Coord> scaled;
  for (const Coord& p : positions)
    scaled.push_back(p * 7.f);
  EXPECT_NEAR(quality::normalisedStress(scaled, edges), 0.0, 1e-9);
  // The same path folded back on itself half way is far from its distances.
  std::vector<Coord> folded = positions;
  for (unsigned int i = 10; i < 20; ++i)
    folded[i] = Coord(float(19 - i), 0.5f, 0.f);
  EXPECT_GT(quality::normalisedStress(folded, edges), 0.05);
  EXPECT_EQ(quality::normalisedStress({}, {}), 0.0);
}

TEST(LayoutQualityMeasures, NeighbourhoodPreservation) {
  // A grid drawn as a grid: every node's nearest nodes are its neighbours.
  const zvr::ShapeGraph grid = zvr::makeShapeGraph(zvr::GraphShape::GRID, 100);
  std::vector<Coord> drawn;
  for (unsigned int i = 0; i < grid.numberOfNodes; ++i)
    drawn.push_back(Coord(float(i % 10), float(i / 10), 0.f));
  EXPECT_DOUBLE_EQ(quality::neighbourhoodPreservation(drawn, grid.edges), 1.0);
  // The same nodes shuffled over the grid's places keep few neighbours near.
  std::vector<Coord> shuffled = drawn;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(4));
  EXPECT_LT(quality::neighbourhoodPreservation(shuffled, grid.edges), 0.2);
}

} // namespace
