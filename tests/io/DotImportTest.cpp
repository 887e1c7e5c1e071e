// Reading DOT files into a root graph, and laying graphs out with Graphviz.

#include "host/core/DotImport.h"
#include "host/core/GraphvizLayout.h"

#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <memory>

using zvr::Color;
using zvr::Coord;
using zvr::edge;
using zvr::Graph;
using zvr::node;
namespace names = zvr::propertyNames;

namespace {

std::unique_ptr<Graph> read(const std::string& text, zvr::DotGraphInfo* info = nullptr) {
  std::string error;
  std::unique_ptr<Graph> g(zvr::importDotString(text, error, info, "test.dot"));
  EXPECT_TRUE(g) << error;
  return g;
}

std::string nameOf(Graph* g, node n) { return g->getProperty<zvr::StringProperty>("name")->getNodeValue(n); }

std::string edgeList(Graph* g) {
  std::string out;
  for (edge e : zvr::iterate(g->getEdges()))
    out += (out.empty() ? "" : " ") + std::to_string(e.id) + ":" + nameOf(g, g->source(e)) + ">" + nameOf(g, g->target(e));
  return out;
}

std::string nodeList(Graph* g) {
  std::string out;
  for (node n : zvr::iterate(g->getNodes())) out += (out.empty() ? "" : " ") + std::to_string(n.id) + ":" + nameOf(g, n);
  return out;
}

TEST(DotImport, idsFollowTheOrderOfFirstAppearance) {
  auto g = read("digraph G { node [shape=box]; b; a -> c; c -> b; a -> c; b -> b; subgraph s { d -> a } }");
  EXPECT_EQ(nodeList(g.get()), "0:b 1:a 2:c 3:d");
  EXPECT_EQ(edgeList(g.get()), "0:a>c 1:c>b 2:a>c 3:b>b 4:d>a");
  EXPECT_EQ(g->getName(), "G");
}

TEST(DotImport, undirectedEdgesGoFromTheEndWrittenFirst) {
  zvr::DotGraphInfo info;
  auto g = read("graph { x -- y; y -- x; z -- x -- y }", &info);
  EXPECT_FALSE(info.directed);
  EXPECT_EQ(edgeList(g.get()), "0:x>y 1:y>x 2:z>x 3:x>y");
  EXPECT_EQ(g->getName(), ""); // anonymous
}

TEST(DotImport, strictGraphsKeepWhatGraphvizMerged) {
  zvr::DotGraphInfo info;
  auto g = read("strict digraph { a -> b; a -> b; b -> a }", &info);
  EXPECT_TRUE(info.strict);
  EXPECT_EQ(edgeList(g.get()), "0:a>b 1:b>a");
}

TEST(DotImport, numericAttributesBecomeDoublePropertiesOthersStrings) {
  auto g = read("digraph { a [weight=2.5, kind=big, score=\"1e3\"]; b [weight=-1, kind=7]; c; a -> b [w=3]; b -> c [w=x] }");
  auto* weight = dynamic_cast<zvr::DoubleProperty*>(g->getProperty("weight"));
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(weight->getNodeValue(node(0)), 2.5);
  EXPECT_EQ(weight->getNodeValue(node(1)), -1.0);
  EXPECT_EQ(weight->getNodeValue(node(2)), 0.0); // no value: the default
  EXPECT_EQ(dynamic_cast<zvr::DoubleProperty*>(g->getProperty("score"))->getNodeValue(node(0)), 1000.0);
  auto* kind = dynamic_cast<zvr::StringProperty*>(g->getProperty("kind"));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->getNodeValue(node(1)), "7");
  EXPECT_NE(dynamic_cast<zvr::StringProperty*>(g->getProperty("w")), nullptr);
}

TEST(DotImport, notANumberAndInfinityAreText) {
  auto g = read("digraph { a [v=nan]; b [v=1]; c [u=inf] }");
  EXPECT_NE(dynamic_cast<zvr::StringProperty*>(g->getProperty("v")), nullptr);
  EXPECT_NE(dynamic_cast<zvr::StringProperty*>(g->getProperty("u")), nullptr);
}

TEST(DotImport, positionsSizesAndBendsInInches) {
  auto g = read("digraph { a [pos=\"72,144\", width=1.5, height=0.25]; b [pos=\"0,-36!\"]; "
                "a -> b [pos=\"e,0,-30 72,140 60,100 10,50 0,-30\"] }");
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(g->getProperty(names::LAYOUT));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(g->getProperty(names::SIZE));
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(sizes, nullptr);
  EXPECT_EQ(layout->getNodeValue(node(0)), Coord(1.f, 2.f, 0.f));
  EXPECT_EQ(layout->getNodeValue(node(1)), Coord(0.f, -0.5f, 0.f));
  EXPECT_EQ(layout->getEdgeValue(edge(0)),
            (std::vector<Coord>{Coord(60.f / 72, 100.f / 72, 0.f), Coord(10.f / 72, 50.f / 72, 0.f)}));
  EXPECT_EQ(sizes->getNodeValue(node(0)), zvr::Size(1.5f, 0.25f, 0.25f));
  EXPECT_EQ(sizes->getNodeValue(node(1)), zvr::Size(0.75f, 0.5f, 0.5f)); // Graphviz's default
  EXPECT_TRUE(zvr::hasPositions(g.get()));
}

TEST(DotImport, coloursByNameHexAndListWithDefaults) {
  auto g = read("digraph { a [color=red]; b [fillcolor=\"#00ff0080\", color=blue]; c; d [color=\"blue:red\"]; "
                "e [color=nosuchcolour]; a -> b [color=\"#102030\"]; b -> c }");
  auto* colors = dynamic_cast<zvr::ColorProperty*>(g->getProperty(names::COLOR));
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->getNodeValue(node(0)), Color(255, 0, 0, 255));
  EXPECT_EQ(colors->getNodeValue(node(1)), Color(0, 255, 0, 128)); // the fill wins
  EXPECT_EQ(colors->getNodeValue(node(2)), colors->getNodeDefaultValue());
  EXPECT_EQ(colors->getNodeValue(node(3)), Color(0, 0, 255, 255));
  EXPECT_EQ(colors->getNodeValue(node(4)), colors->getNodeDefaultValue());
  EXPECT_EQ(colors->getEdgeValue(edge(0)), Color(16, 32, 48, 255));
  EXPECT_EQ(colors->getEdgeValue(edge(1)), colors->getEdgeDefaultValue());
  EXPECT_NE(colors->getNodeDefaultValue(), Color(0, 0, 0, 255)); // readable on a dark disc too
}

TEST(DotImport, labelsWithEscapesOrTheName) {
  auto g = read("digraph G { a [label=\"node \\N\\nof \\G\"]; b; c [label=\"\\N\"]; a -> b [label=go] }");
  auto* labels = dynamic_cast<zvr::StringProperty*>(g->getProperty(names::LABEL));
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->getNodeValue(node(0)), "node a\nof G");
  EXPECT_EQ(labels->getNodeValue(node(1)), "b");
  EXPECT_EQ(labels->getNodeValue(node(2)), "c");
  EXPECT_EQ(labels->getEdgeValue(edge(0)), "go");
}

TEST(DotImport, reservedAttributeNamesAreNotTaken) {
  auto g = read("digraph { a [name=other, \"zavora.color\"=x] }");
  EXPECT_EQ(nameOf(g.get(), node(0)), "a");
  EXPECT_NE(dynamic_cast<zvr::ColorProperty*>(g->getProperty(names::COLOR)), nullptr);
}

struct BadInput {
  const char* name;
  const char* text;
  const char* expectedMessage; // a part of the message
};

void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }

class DotImportErrors : public ::testing::TestWithParam<BadInput> {};

TEST_P(DotImportErrors, oneClearMessageWithTheFileAndLine) {
  QTemporaryDir dir;
  std::string path = dir.path().toStdString() + "/bad.dot";
  std::ofstream(path) << GetParam().text;
  std::string error;
  std::unique_ptr<Graph> g(zvr::importDotFile(path, error));
  EXPECT_EQ(g, nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expectedMessage), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // The parser is usable again afterwards.
  EXPECT_TRUE(read("digraph { a -> b }"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DotImportErrors,
    ::testing::Values(BadInput{"syntax", "digraph G {\n  a -> b\n  c -> \n}\n", "bad.dot:4: syntax error"},
                      BadInput{"unclosed", "digraph G {\n a -> b;\n", "bad.dot:3: syntax error"},
                      BadInput{"html", "digraph {\n a [label=<x<b>y]\n}\n", "HTML string"},
                      BadInput{"empty", "", "no graph in the file"},
                      BadInput{"notDot", "\x7f" "ELF\x02\x01\x01 binary", "syntax error"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(DotImport, missingFileAndDirectory) {
  QTemporaryDir dir;
  std::string error;
  std::string missing = dir.path().toStdString() + "/none.dot";
  EXPECT_EQ(zvr::importDotFile(missing, error), nullptr);
  EXPECT_NE(error.find(missing), std::string::npos);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_EQ(zvr::importDotFile(dir.path().toStdString(), error), nullptr);
  EXPECT_NE(error.find("directory"), std::string::npos) << error;
}

// ---- layout ----------------------------------------------------------------------------------

TEST(GraphvizLayout, placesEveryNodeApartAndSizesThem) {
  auto g = read("digraph { a [label=\"a rather long label\"]; a -> b; a -> c; b -> d; c -> d; d -> a }");
  EXPECT_FALSE(zvr::hasPositions(g.get()));
  std::string error;
  ASSERT_TRUE(zvr::layoutWithGraphviz(g.get(), "", error)) << error;
  EXPECT_TRUE(zvr::hasPositions(g.get()));
  auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  auto* sizes = g->getProperty<zvr::SizeProperty>(names::SIZE);
  std::vector<Coord> positions;
  for (node n : zvr::iterate(g->getNodes())) positions.push_back(layout->getNodeValue(n));
  for (size_t i = 0; i < positions.size(); ++i)
    for (size_t j = i + 1; j < positions.size(); ++j) EXPECT_GT(positions[i].dist(positions[j]), 0.5f);
  // dot ranks a above b and c, above d (y up).
  EXPECT_GT(positions[0].getY(), positions[1].getY());
  EXPECT_GT(positions[1].getY(), positions[3].getY());
  // The long label widens its node.
  EXPECT_GT(sizes->getNodeValue(node(0)).getW(), sizes->getNodeValue(node(1)).getW());
  // The back edge d -> a bends around; its bends start near d.
  const std::vector<Coord>& bends = layout->getEdgeValue(edge(4));
  ASSERT_FALSE(bends.empty());
  EXPECT_LT(bends.front().dist(positions[3]), bends.front().dist(positions[0]));
}

TEST(GraphvizLayout, enginesAndTheDefaultChoice) {
  std::vector<std::string> engines = zvr::graphvizLayoutEngines();
  for (const char* expected : {"dot", "neato", "sfdp"})
    EXPECT_NE(std::find(engines.begin(), engines.end(), expected), engines.end()) << expected;
  EXPECT_EQ(zvr::defaultGraphvizEngine(100, true), "dot");
  EXPECT_EQ(zvr::defaultGraphvizEngine(100, false), "neato");
  EXPECT_EQ(zvr::defaultGraphvizEngine(5000, true), "sfdp");
  auto g = read("graph { a -- b -- c -- a }");
  std::string error;
  EXPECT_TRUE(zvr::layoutWithGraphviz(g.get(), "neato", error, false)) << error;
  EXPECT_TRUE(zvr::hasPositions(g.get()));
}

TEST(GraphvizLayout, anUnknownEngineChangesNothing) {
  auto g = read("digraph { a -> b }");
  std::string error;
  EXPECT_FALSE(zvr::layoutWithGraphviz(g.get(), "nosuchengine", error));
  EXPECT_NE(error.find("nosuchengine"), std::string::npos);
  EXPECT_NE(error.find("dot"), std::string::npos); // the known ones are listed
  EXPECT_FALSE(zvr::hasPositions(g.get()));
  EXPECT_FALSE(zvr::layoutWithGraphviz(nullptr, "dot", error));
}

TEST(GraphvizLayout, anEmptyGraph) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::string error;
  EXPECT_TRUE(zvr::layoutWithGraphviz(g.get(), "dot", error)) << error;
}

} // namespace
