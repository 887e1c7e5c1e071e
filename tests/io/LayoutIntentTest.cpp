// What a DOT file asks of its layout: the engine it names, its rank direction, its same-rank
// groups and its point nodes, read by the DOT reader, followed by the automatic choice and
// honoured by the engines that say they understand it (LayoutFeatures).
#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutEngines.h"
#include "host/core/LayoutIntent.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using zvr::Coord;
using zvr::Graph;
using zvr::node;
namespace names = zvr::propertyNames;

std::unique_ptr<Graph> readDot(const std::string& text) {
  std::string error;
  std::unique_ptr<Graph> graph(zvr::importDotString(text, error));
  EXPECT_NE(graph, nullptr) << error;
  return graph;
}

node named(Graph* graph, const std::string& name) {
  auto* names = graph->getProperty<zvr::StringProperty>("name");
  for (node n : zvr::iterate(graph->getNodes()))
    if (names->getNodeValue(n) == name) return n;
  ADD_FAILURE() << "no node " << name;
  return node();
}

Coord positionOf(Graph* graph, const std::string& name) {
  return graph->getProperty<zvr::LayoutProperty>(names::LAYOUT)->getNodeValue(named(graph, name));
}

/// A ring of `n` nodes in DOT, with `attributes` at the top of the graph.
std::string ringDot(unsigned int n, const std::string& attributes) {
  std::string dot = "graph {\n" + attributes + "\n";
  for (unsigned int i = 0; i < n; ++i) dot += "n" + std::to_string(i) + " -- n" + std::to_string((i + 1) % n) + ";\n";
  return dot + "}\n";
}

// ---- the reader keeps the intent ---------------------------------------------------------------

TEST(DotLayoutIntent, TheReaderKeepsTheEngineTheDirectionAndTheOutermostSameRankGroups) {
  auto graph = readDot("digraph { layout=neato; rankdir=lr; a -> b -> c -> d -> e;"
                       " {rank=same; a; b; subgraph inner { c }} {rank=same; d} e }");
  const zvr::LayoutIntent intent = zvr::layoutIntentOf(graph.get());
  EXPECT_EQ(intent.engine, "neato");
  EXPECT_TRUE(intent.rankDirectionGiven);
  EXPECT_EQ(intent.rankDirection, zvr::RankDirection::LEFT_TO_RIGHT);
  EXPECT_TRUE(intent.sameRank);
  auto* groups = graph->getProperty<zvr::IntegerProperty>(names::RANK_GROUP);
  const int first = groups->getNodeValue(named(graph.get(), "a"));
  EXPECT_NE(first, 0);
  // The inner subgraph takes rank=same from the outer one; its node joins the outer group.
  EXPECT_EQ(groups->getNodeValue(named(graph.get(), "b")), first);
  EXPECT_EQ(groups->getNodeValue(named(graph.get(), "c")), first);
  EXPECT_NE(groups->getNodeValue(named(graph.get(), "d")), 0);
  EXPECT_NE(groups->getNodeValue(named(graph.get(), "d")), first);
  EXPECT_EQ(groups->getNodeValue(named(graph.get(), "e")), 0);
}

TEST(DotLayoutIntent, AFileWithoutIntentOrWithAnUnreadableDirectionAsksForNothing) {
  for (const char* text : {"digraph { a -> b }", "digraph { rankdir=sideways; a -> b }",
                           "digraph { {rank=min; a} a -> b }"}) {
    auto graph = readDot(text);
    const zvr::LayoutIntent intent = zvr::layoutIntentOf(graph.get());
    EXPECT_FALSE(intent.layered()) << text;
    EXPECT_TRUE(intent.engine.empty()) << text;
  }
}

// ---- the automatic choice follows it --------------------------------------------------------

struct IntentChoiceCase {
  const char* name;
  std::string dot;
  const char* expected;
};

class IntentChoice : public ::testing::TestWithParam<IntentChoiceCase> {};

TEST_P(IntentChoice, TheAutomaticChoiceFollowsTheFileWithinTheCostClasses) {
  auto graph = readDot(GetParam().dot);
  std::string error, chosen;
  ASSERT_TRUE(zvr::layOutGraph(graph.get(), "", false, error, &chosen)) << error;
  EXPECT_EQ(chosen, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, IntentChoice,
    ::testing::Values(
        // A small ring is Kamada-Kawai's without intent.
        IntentChoiceCase{"NoIntent", ringDot(12, ""), "kk"},
        IntentChoiceCase{"LayoutNeato", ringDot(12, "layout=neato;"), "neato"},
        IntentChoiceCase{"LayoutOfOurOwn", ringDot(12, "layout=multilevel;"), "multilevel"},
        IntentChoiceCase{"LayoutUnknown", ringDot(12, "layout=nosuchengine;"), "kk"},
        IntentChoiceCase{"LayoutBeyondItsCostClass", ringDot(2500, "layout=neato;"), "multilevel"},
        IntentChoiceCase{"RankdirMeansLayers", ringDot(12, "rankdir=LR;"), "dot"},
        IntentChoiceCase{"RankSameMeansLayers", ringDot(12, "{rank=same; n1 n5}"), "dot"},
        IntentChoiceCase{"TheFilesEngineBeforeLayers", ringDot(12, "layout=neato; rankdir=LR;"), "neato"},
        IntentChoiceCase{"LayersBeyondDotsCostClass", ringDot(1500, "rankdir=LR;"), "multilevel"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the engines honour it -------------------------------------------------------------------

/// A path of ten nodes, n0 -> n1 -> ... -> n9, with `attributes` at the top.
std::string pathDot(const std::string& attributes) {
  std::string dot = "digraph {\n" + attributes + "\n";
  for (unsigned int i = 0; i + 1 < 10; ++i) dot += "n" + std::to_string(i) + " -> n" + std::to_string(i + 1) + ";\n";
  return dot + "}\n";
}

struct DirectionCase {
  const char* rankdir;
  double x, y; // the way the edges must run, y up
};

class RankDirectionHonoured : public ::testing::TestWithParam<std::tuple<DirectionCase, const char*>> {};

TEST_P(RankDirectionHonoured, EdgesRunTheWayTheFileSays) {
  const DirectionCase& d = std::get<0>(GetParam());
  const std::string engine = std::get<1>(GetParam());
  ASSERT_TRUE(zvr::findLayoutEngine(engine)->features().rankDirection);
  auto graph = readDot(pathDot(std::string("rankdir=") + d.rankdir + ";"));
  std::string error;
  ASSERT_TRUE(zvr::layOutGraph(graph.get(), engine, true, error)) << error;
  // The mean unit direction of the edges, along the wanted way.
  double along = 0;
  unsigned int forward = 0;
  for (unsigned int i = 0; i + 1 < 10; ++i) {
    const Coord a = positionOf(graph.get(), "n" + std::to_string(i)), b = positionOf(graph.get(), "n" + std::to_string(i + 1));
    const double dx = b[0] - a[0], dy = b[1] - a[1], length = std::hypot(dx, dy);
    ASSERT_GT(length, 0);
    const double step = (dx * d.x + dy * d.y) / length;
    along += step / 9;
    if (step > 0) ++forward;
  }
  EXPECT_GT(along, 0.5) << engine << " rankdir=" << d.rankdir;
  // dot's layers: every edge goes one rank onward.
  if (engine == "dot") {
    EXPECT_EQ(forward, 9u);
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, RankDirectionHonoured,
                         ::testing::Combine(::testing::Values(DirectionCase{"TB", 0, -1}, DirectionCase{"LR", 1, 0},
                                                              DirectionCase{"BT", 0, 1}, DirectionCase{"RL", -1, 0}),
                                            ::testing::Values("dot", "multilevel", "kk", "fr", "drl")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).rankdir) + "_" + std::get<1>(info.param);
                         });

struct SameRankCase {
  const char* name;
  const char* dot;
  bool alongX; // the shared layer is a column (LR, RL): equal x; else a row: equal y
};

class SameRankHonoured : public ::testing::TestWithParam<SameRankCase> {};

// Without the group, d sits a layer below b (a -> c -> d); with it, both share one.
TEST_P(SameRankHonoured, DotPutsTheGroupOnOneLayer) {
  auto graph = readDot(GetParam().dot);
  std::string error, chosen;
  ASSERT_TRUE(zvr::layOutGraph(graph.get(), "", true, error, &chosen)) << error;
  EXPECT_EQ(chosen, "dot");
  const Coord b = positionOf(graph.get(), "b"), d = positionOf(graph.get(), "d"), a = positionOf(graph.get(), "a");
  const unsigned int axis = GetParam().alongX ? 0 : 1;
  EXPECT_NEAR(b[axis], d[axis], 1e-3);
  EXPECT_GT(std::abs(a[axis] - b[axis]), 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, SameRankHonoured,
    ::testing::Values(SameRankCase{"TopToBottom", "digraph { a -> b; a -> c; c -> d; {rank=same; b d} }", false},
                      SameRankCase{"LeftToRight", "digraph { rankdir=LR; a -> b; a -> c; c -> d; {rank=same; b; d} }", true},
                      SameRankCase{"ASubgraphInside", "digraph { a -> b; a -> c; c -> d; subgraph s { rank=same; b; { d } } }", false}),
    [](const auto& info) { return std::string(info.param.name); });

class PointNodes : public ::testing::TestWithParam<const char*> {};

// Graphviz would size a node without a label 0.75 by 0.5 inch: a point keeps its point size.
TEST_P(PointNodes, KeepTheirPointSize) {
  const std::string engine = GetParam();
  auto graph = readDot("graph { node [shape=point]; a -- b; b -- c; c -- a; c -- d; big [shape=box]; big -- a }");
  std::string error;
  ASSERT_TRUE(zvr::layOutGraph(graph.get(), engine, false, error)) << error;
  auto* sizes = graph->getProperty<zvr::SizeProperty>(names::SIZE);
  for (const char* name : {"a", "b", "c", "d"}) {
    const zvr::Size s = sizes->getNodeValue(named(graph.get(), name));
    EXPECT_LE(std::max(s[0], s[1]), 0.051f) << engine << " " << name;
    EXPECT_GT(std::min(s[0], s[1]), 0.f) << engine << " " << name;
  }
  EXPECT_GT(sizes->getNodeValue(named(graph.get(), "big"))[0], 0.3f) << engine;
}

INSTANTIATE_TEST_SUITE_P(Layout, PointNodes, ::testing::Values("dot", "neato", "sfdp", "multilevel", "kk"));

} // namespace
