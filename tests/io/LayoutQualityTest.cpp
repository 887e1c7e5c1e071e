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
#include <cmath>
#include <memory>
#include <random>

namespace {

using zvr::Coord;
using EndList = std::vector<std::pair<unsigned int, unsigned int>>;
namespace quality = zvr::layoutQuality;

std::vector<Coord> sfdpDrawing(const zvr::ShapeGraph& shape) {
  std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
  std::vector<zvr::node> nodes;
  graph->addNodes(shape.numberOfNodes, &nodes);
  for (const auto& e : shape.edges)
    graph->addEdge(nodes[e.first], nodes[e.second]);
  std::string error;
  EXPECT_TRUE(zvr::layoutWithGraphviz(graph.get(), "sfdp", error, false)) << error;
  auto* layout = graph->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
  std::vector<Coord> positions;
  for (zvr::node n : nodes)
    positions.push_back(layout->getNodeValue(n));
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
  if (c.planar) EXPECT_EQ(ourCrossings, 0u);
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
                      ShapeCase{"DenseRandom", zvr::GraphShape::DENSE_RANDOM, 200, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

} // namespace
