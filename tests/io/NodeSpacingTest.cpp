// The spacing measured on a drawing and the node sizes fitted to it: nodes never shrink out of sight
// (a chain on a line, two nodes, stacked nodes) and never overlap afterwards.
#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/LayoutEngines.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace {

using zvr::Coord;
using zvr::Size;

// The median over the distinct places of the nearest other place, by comparing all pairs.
double bruteMedianNearest(std::vector<Coord> points) {
  std::sort(points.begin(), points.end(), [](const Coord& a, const Coord& b) {
    return a[0] != b[0] ? a[0] < b[0] : a[1] < b[1];
  });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const Coord& a, const Coord& b) { return a[0] == b[0] && a[1] == b[1]; }),
               points.end());
  if (points.size() < 2) return 0;
  std::vector<double> nearest;
  for (std::size_t i = 0; i < points.size(); ++i) {
    double best = std::numeric_limits<double>::max();
    for (std::size_t j = 0; j < points.size(); ++j)
      if (j != i) best = std::min(best, double(points[i].dist(points[j])));
    nearest.push_back(best);
  }
  std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
  return nearest[nearest.size() / 2];
}

std::vector<Coord> onLine(unsigned int count, float gap, bool vertical) {
  std::vector<Coord> points;
  for (unsigned int i = 0; i < count; ++i)
    points.push_back(vertical ? Coord(2.f, -gap * float(i), 0.f) : Coord(gap * float(i), 0.f, 0.f));
  return points;
}

std::vector<Coord> onGrid(unsigned int side, float gap) {
  std::vector<Coord> points;
  for (unsigned int r = 0; r < side; ++r)
    for (unsigned int c = 0; c < side; ++c)
      points.push_back(Coord(gap * float(c), gap * float(r), 0.f));
  return points;
}

std::vector<Coord> scattered(unsigned int count, float side, unsigned int seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> place(0.f, side);
  std::vector<Coord> points;
  for (unsigned int i = 0; i < count; ++i)
    points.push_back(Coord(place(rng), place(rng), 0.f));
  return points;
}

struct SpacingCase {
  const char* name;
  std::function<std::vector<Coord>()> positions;
  double spacing; // what medianNearestDistance must say; < 0: the brute-force median
};

class FittedSizes : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(FittedSizes, SpacingIsMeasuredAndNodesNeitherVanishNorOverlap) {
  const SpacingCase& c = GetParam();
  std::vector<Coord> positions = c.positions();
  const double spacing = c.spacing >= 0 ? c.spacing : bruteMedianNearest(positions);
  EXPECT_NEAR(zvr::medianNearestDistance(positions), spacing, 1e-4 * std::max(1.0, spacing));

  // Graphviz's default size fitted to the spacing: never below half of
  // min(default, default x 0.9 spacing / its extent) -- half, for what removing overlaps may take.
  std::vector<Size> sizes(positions.size(), zvr::GRAPHVIZ_DEFAULT_NODE_SIZE);
  zvr::fitSizesToSpacing(positions, sizes);
  zvr::removeOverlaps(positions, sizes);
  const float extent = zvr::GRAPHVIZ_DEFAULT_NODE_SIZE[0];
  const double fitted = spacing > 0 ? std::min(1.0, zvr::FITTED_EXTENT_SHARE * spacing / extent) : 1.0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_GE(sizes[i][0], 0.5 * fitted * zvr::GRAPHVIZ_DEFAULT_NODE_SIZE[0]) << "node " << i;
    EXPECT_GE(sizes[i][1], 0.5 * fitted * zvr::GRAPHVIZ_DEFAULT_NODE_SIZE[1]) << "node " << i;
    ASSERT_TRUE(std::isfinite(positions[i][0]) && std::isfinite(positions[i][1]));
  }
  for (std::size_t a = 0; a < positions.size(); ++a)
    for (std::size_t b = a + 1; b < positions.size(); ++b)
      ASSERT_FALSE(zvr::boxesOverlap(positions[a], sizes[a], positions[b], sizes[b])) << a << " and " << b;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, FittedSizes,
    ::testing::Values(
        // dot's a -> b -> c -> d: one column, 0.75 inch apart (the one that shrank nodes to 1e-6).
        SpacingCase{"ChainOnAVerticalLine", [] { return onLine(4, 0.75f, true); }, 0.75},
        SpacingCase{"LongChainOnALine", [] { return onLine(500, 1.f, false); }, 1.0},
        SpacingCase{"TwoNodes", [] { return onLine(2, 2.f, false); }, 2.0},
        SpacingCase{"TwoNodesClose", [] { return onLine(2, 0.1f, false); }, 0.1},
        SpacingCase{"AllCoincident", [] { return std::vector<Coord>(30, Coord(3.f, 3.f, 0.f)); }, 0.0},
        SpacingCase{"OneNode", [] { return std::vector<Coord>(1, Coord(1.f, 1.f, 0.f)); }, 0.0},
        SpacingCase{"Grid", [] { return onGrid(20, 1.5f); }, 1.5},
        SpacingCase{"GridWithStackedNodes",
                    [] {
                      std::vector<Coord> points = onGrid(10, 1.f);
                      points.insert(points.end(), 100, Coord(4.f, 4.f, 0.f));
                      return points;
                    },
                    1.0},
        SpacingCase{"ScatteredPoints", [] { return scattered(800, 30.f, 5); }, -1},
        SpacingCase{"PixelPositions", [] { return onGrid(12, 60.f); }, 60.0},
        SpacingCase{"UnitSquare", [] { return scattered(300, 1.f, 9); }, -1},
        // Most nodes in tight pairs: the floor (half of the diagonal's even spacing) holds.
        SpacingCase{"TightPairs",
                    [] {
                      std::vector<Coord> points;
                      for (unsigned int i = 0; i < 50; ++i) {
                        points.push_back(Coord(10.f * float(i), 0.f, 0.f));
                        points.push_back(Coord(10.f * float(i) + 1e-3f, 0.f, 0.f));
                      }
                      return points;
                    },
                    0.5 * 490.001 / 99}),
    [](const ::testing::TestParamInfo<SpacingCase>& info) { return std::string(info.param.name); });

TEST(NodeSpacing, NodeSizeFollowsTheSpacingOfPositionsGivenWithoutSizes) {
  struct Case {
    std::vector<Coord> positions;
    float width;
  };
  const std::vector<Case> cases{
      {onGrid(10, 50.f), float(zvr::SPACED_WIDTH_SHARE * 50)}, // pixels
      {onGrid(10, 1.f / 9), float(zvr::SPACED_WIDTH_SHARE / 9)}, // a unit square
      {onLine(3, 2.f, true), float(zvr::SPACED_WIDTH_SHARE * 2)},
      {std::vector<Coord>(5, Coord(0.f, 0.f, 0.f)), zvr::GRAPHVIZ_DEFAULT_NODE_SIZE[0]}, // no spacing to follow
  };
  for (const Case& c : cases) {
    const Size size = zvr::nodeSizeForSpacing(c.positions);
    EXPECT_NEAR(size[0], c.width, 1e-4 * c.width);
    EXPECT_NEAR(size[1] / size[0], zvr::GRAPHVIZ_DEFAULT_NODE_SIZE[1] / zvr::GRAPHVIZ_DEFAULT_NODE_SIZE[0], 1e-5);
  }
}

TEST(NodeSpacing, SizingAGraphToItsPositionsWritesEveryNode) {
  std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
  std::vector<zvr::node> nodes;
  graph->addNodes(4, &nodes);
  auto* layout = graph->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
  for (unsigned int i = 0; i < 4; ++i)
    layout->setNodeValue(nodes[i], Coord(100.f * float(i), 0.f, 0.f));
  ASSERT_TRUE(zvr::sizeNodesToPositions(graph.get()));
  auto* sizes = graph->getProperty<zvr::SizeProperty>(zvr::propertyNames::SIZE);
  for (zvr::node n : nodes)
    EXPECT_FLOAT_EQ(sizes->getNodeValue(n)[0], float(zvr::SPACED_WIDTH_SHARE * 100));

  // Nothing to read, or a size property of another type: nothing written.
  std::unique_ptr<zvr::Graph> empty(zvr::newGraph());
  EXPECT_FALSE(zvr::sizeNodesToPositions(empty.get()));
  EXPECT_FALSE(zvr::sizeNodesToPositions(nullptr));
}

// Files that give positions and no sizes: the nodes are sized to the positions' spacing, whatever
// their unit (Pajek's unit square, pixels), so they are neither dots nor blobs; a file that
// gives sizes keeps them.
TEST(NodeSpacing, FilesWithPositionsButNoSizesGetNodesSizedToTheSpacing) {
  struct Case {
    const char* name;
    std::string text;
    float width;
  };
  const std::vector<Case> cases{
      {"graph.net", "*Vertices 3\n1 \"a\" 0.1 0.5 0.0\n2 \"b\" 0.3 0.5 0.0\n3 \"c\" 0.5 0.5 0.0\n*Edges\n1 2\n2 3\n",
       float(zvr::SPACED_WIDTH_SHARE * 0.2)},
      {"graph.gml",
       "graph [\n node [ id 0 x 100 y 100 ]\n node [ id 1 x 180 y 100 ]\n node [ id 2 x 260 y 100 ]\n"
       " edge [ source 0 target 1 ]\n edge [ source 1 target 2 ]\n]\n",
       float(zvr::SPACED_WIDTH_SHARE * 80)},
      {"sized.gml",
       "graph [\n node [ id 0 x 100 y 100 width 5 height 4 ]\n node [ id 1 x 180 y 100 width 5 height 4 ]\n"
       " edge [ source 0 target 1 ]\n]\n",
       5.f},
  };
  for (const Case& c : cases) {
    std::string error;
    std::unique_ptr<zvr::Graph> graph(zvr::importGraphBytes(c.text, c.name, error));
    ASSERT_NE(graph, nullptr) << c.name << ": " << error;
    auto* sizes = dynamic_cast<zvr::SizeProperty*>(graph->getProperty(zvr::propertyNames::SIZE));
    ASSERT_NE(sizes, nullptr) << c.name;
    for (zvr::node n : zvr::iterate(graph->getNodes()))
      EXPECT_NEAR(sizes->getNodeValue(n)[0], c.width, 1e-3 * c.width) << c.name;
  }
}

// Stacked nodes are set apart without any of them shrinking: the stack is spread, not squeezed.
TEST(NodeSpacing, StackedNodesKeepTheirSize) {
  std::vector<Coord> positions(20, Coord(3.f, 3.f, 0.f));
  std::vector<Size> sizes(20, Size(1.f, 0.5f, 0.f));
  zvr::removeOverlaps(positions, sizes);
  for (std::size_t a = 0; a < positions.size(); ++a) {
    EXPECT_GE(sizes[a][0], 0.5f);
    for (std::size_t b = a + 1; b < positions.size(); ++b)
      EXPECT_FALSE(zvr::boxesOverlap(positions[a], sizes[a], positions[b], sizes[b])) << a << " " << b;
  }
}

// Engines that put every node on one line: the sizes after the layout stay those of a default
// node (Graphviz's 0.75 x 0.5 inch for dot, the unit node for kk and multilevel, whose units
// are scaled to the sizes), not the millionths of an inch they once shrank to.
struct LineCase {
  const char* name;
  const char* engine;
  unsigned int nodes;
};

class LineLayout : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineLayout, NodesKeepTheirSize) {
  const LineCase& c = GetParam();
  std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
  std::vector<zvr::node> nodes;
  graph->addNodes(c.nodes, &nodes);
  for (unsigned int i = 0; i + 1 < c.nodes; ++i)
    graph->addEdge(nodes[i], nodes[i + 1]);
  std::string error;
  ASSERT_TRUE(zvr::layOutGraph(graph.get(), c.engine, true, error)) << error;
  auto* sizes = graph->getProperty<zvr::SizeProperty>(zvr::propertyNames::SIZE);
  auto* layout = graph->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
  for (unsigned int i = 0; i < c.nodes; ++i) {
    const Size size = sizes->getNodeValue(nodes[i]);
    EXPECT_GE(size[0], 0.5f) << "node " << i;
    EXPECT_GE(size[1], 0.4f) << "node " << i;
    for (unsigned int j = i + 1; j < c.nodes; ++j)
      EXPECT_FALSE(zvr::boxesOverlap(layout->getNodeValue(nodes[i]), size, layout->getNodeValue(nodes[j]),
                                     sizes->getNodeValue(nodes[j])));
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, LineLayout,
                         ::testing::Values(LineCase{"DotChain", "dot", 4}, LineCase{"KkTwoNodes", "kk", 2},
                                           LineCase{"MultilevelTwoNodes", "multilevel", 2},
                                           LineCase{"MultilevelChain", "multilevel", 6}),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

} // namespace
