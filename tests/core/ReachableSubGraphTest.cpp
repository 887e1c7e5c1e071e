#include "host/core/BooleanProperty.h"
#include "host/core/DataSet.h"
#include "host/core/Graph.h"
#include "host/core/PropertyAlgorithm.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <set>

namespace zvr {
namespace {

// A chain 0 -> 1 -> 2 -> 3 -> 4, a branch 5 -> 2, an isolated node 6, a self-loop on 3.
class Reachable : public ::testing::Test {
protected:
  // Node ids are compared with plain numbers in the table, which works because a new graph numbers
  // its nodes from 0 in order of addition. In edges, positions 0 to 3 are the chain, 4 is the
  // branch 5 -> 2 and 5 is the self-loop on 3.
  void SetUp() override {
    graph.reset(newGraph());
    for (int i = 0; i < 7; ++i) nodes.push_back(graph->addNode());
    for (int i = 0; i < 4; ++i) edges.push_back(graph->addEdge(nodes[i], nodes[i + 1]));
    edges.push_back(graph->addEdge(nodes[5], nodes[2]));
    edges.push_back(graph->addEdge(nodes[3], nodes[3]));
  }

  /// Runs the algorithm; returns the ids of the marked nodes.
  /// `startsAsExceptions`: the selection is true by default and false on the other nodes, which
  /// the algorithm cannot list from the property's stored values alone.
  std::set<unsigned int> run(std::vector<int> starts, unsigned int distance, int direction,
                             std::set<unsigned int>* markedEdges = nullptr, bool startsAsExceptions = false) {
    BooleanProperty startingNodes(graph.get());
    if (startsAsExceptions) {
      startingNodes.setAllNodeValue(true);
      for (node n : nodes) startingNodes.setNodeValue(n, false);
    }
    for (int s : starts) startingNodes.setNodeValue(nodes[s], true);
    DataSet parameters;
    parameters.set("distance", distance);
    parameters.set("direction", direction);
    parameters.set("startingnodes", &startingNodes);
    BooleanProperty result(graph.get());
    result.setAllNodeValue(true); // everything must be rewritten
    std::string error;
    EXPECT_TRUE(graph->applyPropertyAlgorithm("Reachable Sub-Graph", &result, error, nullptr, &parameters)) << error;
    std::set<unsigned int> marked;
    for (node n : nodes)
      if (result.getNodeValue(n)) marked.insert(n.id);
    if (markedEdges != nullptr)
      for (edge e : edges)
        if (result.getEdgeValue(e)) markedEdges->insert(e.id);
    return marked;
  }

  std::unique_ptr<Graph> graph;
  std::vector<node> nodes;
  std::vector<edge> edges;
};

// One row of the table. A direction of 0 follows edges from source to target, 1 follows them
// backwards and 2 follows them both ways.
struct ReachCase {
  const char* name;
  std::vector<int> starts;
  unsigned int distance;
  int direction;
  std::set<unsigned int> expected;
};
// Found by GoogleTest through argument-dependent lookup, so a failing case is printed by its name.
void PrintTo(const ReachCase& row, std::ostream* os) { *os << row.name; }

class ReachableTable : public Reachable, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReachableTable, MarksTheNodesWithinTheDistance) {
  const ReachCase& row = GetParam();
  std::set<unsigned int> edgesFromStored, edgesFromWalk;
  EXPECT_EQ(run(row.starts, row.distance, row.direction, &edgesFromStored), row.expected);
  EXPECT_EQ(run(row.starts, row.distance, row.direction, &edgesFromWalk, true), row.expected);
  EXPECT_EQ(edgesFromStored, edgesFromWalk);
  for (const edge e : edges) {
    const bool between = row.expected.count(graph->source(e).id) && row.expected.count(graph->target(e).id);
    EXPECT_EQ(edgesFromStored.count(e.id) == 1, between) << "edge " << e.id;
  }
}

// InDistance2 starts at node 2: one step backwards reaches 1 and 5, a second reaches 0 from 1,
// which gives {0, 1, 2, 5}. Starting nodes are part of the result even at distance 0. The names
// become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ReachableTable,
    ::testing::Values(ReachCase{"OutDistance0", {1}, 0, 0, {1}},
                      ReachCase{"OutDistance1", {1}, 1, 0, {1, 2}},
                      ReachCase{"OutDistance2", {1}, 2, 0, {1, 2, 3}},
                      ReachCase{"InDistance1", {2}, 1, 1, {1, 2, 5}},
                      ReachCase{"InDistance2", {2}, 2, 1, {0, 1, 2, 5}},
                      ReachCase{"BothDistance1", {2}, 1, 2, {1, 2, 3, 5}},
                      ReachCase{"BothDistance2", {2}, 2, 2, {0, 1, 2, 3, 4, 5}},
                      ReachCase{"BothFromLeaf", {4}, 2, 2, {2, 3, 4}},
                      ReachCase{"MultipleStarts", {0, 4}, 1, 0, {0, 1, 4}},
                      ReachCase{"IsolatedStart", {6}, 3, 2, {6}},
                      ReachCase{"NoStart", {}, 3, 2, {}}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

TEST_F(Reachable, EdgesBetweenMarkedNodesAreMarked) {
  std::set<unsigned int> markedEdges;
  run({2}, 1, 0, &markedEdges); // nodes 2, 3
  // These are 2 -> 3 and the self-loop on 3. The edge 3 -> 4 stays unmarked because node 4 is two
  // steps away.
  EXPECT_EQ(markedEdges, (std::set<unsigned int>{edges[2].id, edges[5].id}));
}

TEST_F(Reachable, StartingNodesMayBeTheResult) {
  // The same property is both input and output, so the starting nodes must be read before the
  // result is overwritten; otherwise node 0 would be lost and nothing reached. No direction is
  // given, and the expected marks show that out-edges are then followed.
  BooleanProperty marks(graph.get());
  marks.setNodeValue(nodes[0], true);
  DataSet parameters;
  parameters.set("distance", 1u);
  parameters.set("startingnodes", &marks);
  std::string error;
  ASSERT_TRUE(graph->applyPropertyAlgorithm("Reachable Sub-Graph", &marks, error, nullptr, &parameters));
  EXPECT_TRUE(marks.getNodeValue(nodes[0]));
  EXPECT_TRUE(marks.getNodeValue(nodes[1]));
  EXPECT_FALSE(marks.getNodeValue(nodes[2]));
}

TEST_F(Reachable, ErrorsAreReportedWithoutChanges) {
  BooleanProperty result(graph.get());
  // This mark acts as a witness: a call that cleared or filled the result before failing would be
  // noticed at the end of the test.
  result.setNodeValue(nodes[3], true);
  std::string error;
  EXPECT_FALSE(graph->applyPropertyAlgorithm("No Such Algorithm", &result, error));
  EXPECT_EQ(error, "No property algorithm named 'No Such Algorithm'");

  error.clear();
  DataSet noStart;
  noStart.set("distance", 2u);
  EXPECT_FALSE(graph->applyPropertyAlgorithm("Reachable Sub-Graph", &result, error, nullptr, &noStart));
  EXPECT_NE(error.find("startingnodes"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(graph->applyPropertyAlgorithm("Reachable Sub-Graph", &result, error));
  EXPECT_NE(error.find("startingnodes"), std::string::npos) << error;

  BooleanProperty starts(graph.get());
  DataSet badDirection;
  badDirection.set("startingnodes", &starts);
  // 7 is none of the directions 0, 1 and 2, so the call is refused although the starting nodes are
  // given.
  badDirection.set("direction", 7);
  EXPECT_FALSE(graph->applyPropertyAlgorithm("Reachable Sub-Graph", &result, error, nullptr, &badDirection));

  // The error is emptied first, so that the text found below can only come from the call with the
  // null result.
  error.clear();
  EXPECT_FALSE(graph->applyPropertyAlgorithm("Reachable Sub-Graph", nullptr, error, nullptr, &badDirection));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(result.getNodeValue(nodes[3])); // untouched by every failure
}

TEST_F(Reachable, WorksOnASubGraph) {
  Graph* sub = graph->addSubGraph();
  for (int i : {1, 2, 3}) sub->addNode(nodes[i]);
  sub->addEdge(edges[1]);
  // The starting nodes belong to the root graph while the result belongs to the sub-graph; the
  // algorithm has to accept this mix.
  BooleanProperty starts(graph.get());
  starts.setNodeValue(nodes[1], true);
  DataSet parameters;
  parameters.set("distance", 5u);
  parameters.set("startingnodes", &starts);
  BooleanProperty result(sub);
  std::string error;
  ASSERT_TRUE(sub->applyPropertyAlgorithm("Reachable Sub-Graph", &result, error, nullptr, &parameters));
  EXPECT_TRUE(result.getNodeValue(nodes[2]));
  EXPECT_FALSE(result.getNodeValue(nodes[3])); // edge 2 -> 3 is not in the sub-graph
}

} // namespace
} // namespace zvr
