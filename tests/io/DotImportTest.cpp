// Reading DOT files into a root graph, and laying graphs out with Graphviz.

#include "host/core/DotImport.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/LayoutEngines.h"

#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/IntegerProperty.h"
#include "host/core/PropertyTypes.h"
#include "host/core/GlyphShapes.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>

#include <cmath>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

using zvr::Color;
using zvr::Coord;
using zvr::edge;
using zvr::Graph;
using zvr::node;
namespace names = zvr::propertyNames;

namespace {

// The expectation on the result is non-fatal, because a fatal one cannot be used in a function
// that returns a value. On a parse failure the caller still gets a null pointer, so a test that
// would dereference it after a possible failure should assert on it first. The unique_ptr takes
// ownership of the raw pointer that importDotString returns, and "test.dot" stands in for a file
// name.
std::unique_ptr<Graph> read(const std::string& text, zvr::DotGraphInfo* info = nullptr) {
  std::string error;
  std::unique_ptr<Graph> g(zvr::importDotString(text, error, info, "test.dot"));
  EXPECT_TRUE(g) << error;
  return g;
}

// Reads the node's DOT identifier from the "name" property, which is kept apart from the label: a
// label attribute changes names::LABEL and leaves this one alone.
std::string nameOf(Graph* g, node n) { return g->getProperty<zvr::StringProperty>("name")->getNodeValue(n); }

// Writes edges as "id:source>target", joined by spaces in iteration order, so one string
// comparison checks ids, direction, order and count together. Edge 0 from a to c gives "0:a>c"; a
// graph without edges gives an empty string.
std::string edgeList(Graph* g) {
  std::string out;
  for (edge e : zvr::iterate(g->getEdges()))
    out += (out.empty() ? "" : " ") + std::to_string(e.id) + ":" + nameOf(g, g->source(e)) + ">" + nameOf(g, g->target(e));
  return out;
}

// The node counterpart of edgeList: "id:name" entries in iteration order, such as "0:b 1:a". Other
// tests rely on this numbering when they write node(0) or node(1) by hand.
std::string nodeList(Graph* g) {
  std::string out;
  for (node n : zvr::iterate(g->getNodes())) out += (out.empty() ? "" : " ") + std::to_string(n.id) + ":" + nameOf(g, n);
  return out;
}

TEST(DotImport, idsFollowTheOrderOfFirstAppearance) {
  // The node [shape=box] statement sets defaults and creates no node, so b is the first to get an
  // id. Then a -> c introduces a and c, and the subgraph introduces d. The second a -> c stays a
  // separate edge with id 2, the loop on b is kept as id 3, and the edge inside the subgraph
  // continues the same numbering with 4.
  auto g = read("digraph G { node [shape=box]; b; a -> c; c -> b; a -> c; b -> b; subgraph s { d -> a } }");
  EXPECT_EQ(nodeList(g.get()), "0:b 1:a 2:c 3:d");
  EXPECT_EQ(edgeList(g.get()), "0:a>c 1:c>b 2:a>c 3:b>b 4:d>a");
  EXPECT_EQ(g->getName(), "G");
}

TEST(DotImport, undirectedEdgesGoFromTheEndWrittenFirst) {
  zvr::DotGraphInfo info;
  // The pairs x -- y and y -- x stay two edges with opposite ends, since the written order decides
  // source and target. The chain z -- x -- y yields one edge per link, ids 2 and 3, the last of
  // them parallel to edge 0.
  auto g = read("graph { x -- y; y -- x; z -- x -- y }", &info);
  EXPECT_FALSE(info.directed);
  EXPECT_EQ(edgeList(g.get()), "0:x>y 1:y>x 2:z>x 3:x>y");
  EXPECT_EQ(g->getName(), ""); // anonymous
}

TEST(DotImport, strictGraphsKeepWhatGraphvizMerged) {
  zvr::DotGraphInfo info;
  // The repeated a -> b collapses into edge 0 and uses up no id, so b -> a gets id 1. It survives
  // because in a directed graph the opposite direction is a different edge.
  auto g = read("strict digraph { a -> b; a -> b; b -> a }", &info);
  EXPECT_TRUE(info.strict);
  EXPECT_EQ(edgeList(g.get()), "0:a>b 1:b>a");
}

TEST(DotImport, numericAttributesBecomeDoublePropertiesOthersStrings) {
  // The type of a property is settled over the values of the whole file, not element by element.
  // Both weights parse as numbers, and so does the quoted 1e3, so those become doubles. The word
  // big makes kind a string property, which keeps b's 7 as the text "7"; w mixes 3 with x and
  // turns to text in the same way.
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
  // One value that is not finite is enough to make the property text, even though b's v=1 would
  // parse as a number. This keeps NaN and infinity out of the double properties made from free
  // attributes.
  auto g = read("digraph { a [v=nan]; b [v=1]; c [u=inf] }");
  EXPECT_NE(dynamic_cast<zvr::StringProperty*>(g->getProperty("v")), nullptr);
  EXPECT_NE(dynamic_cast<zvr::StringProperty*>(g->getProperty("u")), nullptr);
}

TEST(DotImport, positionsSizesAndBendsInInches) {
  // Positions come in points, 72 to the inch, so "72,144" becomes (1, 2), and the pin mark "!"
  // after b's position is dropped. Width and height are in inches already. In the edge, "e,0,-30"
  // gives the arrow tip; of the four spline points after it the first and last are the ends, which
  // leaves (60,100) and (10,50) as bends.
  auto g = read("digraph { a [pos=\"72,144\", width=1.5, height=0.25]; b [pos=\"0,-36!\"]; "
                "a -> b [pos=\"e,0,-30 72,140 60,100 10,50 0,-30\"] }");
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(g->getProperty(names::LAYOUT));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(g->getProperty(names::SIZE));
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(sizes, nullptr);
  EXPECT_EQ(layout->getNodeValue(node(0)), Coord(1.f, 2.f, 0.f));
  EXPECT_EQ(layout->getNodeValue(node(1)), Coord(0.f, -0.5f, 0.f));
  // The expected bends are computed with the same float division by 72, so exact comparison works
  // although 60/72 has no exact binary form.
  EXPECT_EQ(layout->getEdgeValue(edge(0)),
            (std::vector<Coord>{Coord(60.f / 72, 100.f / 72, 0.f), Coord(10.f / 72, 50.f / 72, 0.f)}));
  // The third component follows the other two: here it equals the smaller one, 0.25, and for b's
  // default size 0.5.
  EXPECT_EQ(sizes->getNodeValue(node(0)), zvr::Size(1.5f, 0.25f, 0.25f));
  EXPECT_EQ(sizes->getNodeValue(node(1)), zvr::Size(0.75f, 0.5f, 0.5f)); // Graphviz's default
  EXPECT_TRUE(zvr::hasPositions(g.get()));
}

TEST(DotImport, colourIsTheOutlineTheFillOnlyWhenFilled) {
  // The nodes cover the cases in id order: outline colour alone, separate fill and outline,
  // nothing set, a colour list, an unknown colour name, and filled without a colour. The last two
  // must end up with the same light grey (211, 211, 211), so an unknown name behaves like no
  // colour at all.
  auto g = read("digraph { a [color=red]; b [style=filled, fillcolor=\"#00ff0080\", color=blue]; c; "
                "d [style=filled, color=\"blue:red\"]; e [style=filled, color=nosuchcolour]; f [style=filled]; "
                "a -> b [color=\"#102030\"]; b -> c }");
  auto* fill = dynamic_cast<zvr::ColorProperty*>(g->getProperty(names::COLOR));
  auto* outline = dynamic_cast<zvr::ColorProperty*>(g->getProperty(names::BORDER_COLOR));
  ASSERT_NE(fill, nullptr);
  ASSERT_NE(outline, nullptr);
  const Color white(255, 255, 255, 255), black(0, 0, 0, 255);
  EXPECT_EQ(fill->getNodeValue(node(0)), white); // not filled: the background shows
  EXPECT_EQ(outline->getNodeValue(node(0)), Color(255, 0, 0, 255));
  // The last two hex digits are the alpha channel: 0x80 is 128, about half transparent.
  EXPECT_EQ(fill->getNodeValue(node(1)), Color(0, 255, 0, 128)); // the fill wins
  EXPECT_EQ(outline->getNodeValue(node(1)), Color(0, 0, 255, 255));
  EXPECT_EQ(fill->getNodeValue(node(2)), white);
  EXPECT_EQ(outline->getNodeValue(node(2)), black);
  EXPECT_EQ(fill->getNodeValue(node(3)), Color(0, 0, 255, 255)); // the first of the list
  EXPECT_EQ(fill->getNodeValue(node(4)), Color(211, 211, 211, 255));
  EXPECT_EQ(fill->getNodeValue(node(5)), Color(211, 211, 211, 255));
  EXPECT_EQ(fill->getEdgeValue(edge(0)), Color(16, 32, 48, 255));
  // An edge without a colour attribute must read the same as the property's edge default.
  EXPECT_EQ(fill->getEdgeValue(edge(1)), fill->getEdgeDefaultValue());
}

TEST(DotImport, labelsWithEscapesOrTheName) {
  // After C++ unescaping the DOT text holds \N, \n and \G, which stand for the node's name, a line
  // break and the graph's name. Node a therefore reads "node a", a new line, then "of G". Node b
  // has no label and shows its name, just as c does by spelling out \N.
  auto g = read("digraph G { a [label=\"node \\N\\nof \\G\"]; b; c [label=\"\\N\"]; a -> b [label=go] }");
  auto* labels = dynamic_cast<zvr::StringProperty*>(g->getProperty(names::LABEL));
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->getNodeValue(node(0)), "node a\nof G");
  EXPECT_EQ(labels->getNodeValue(node(1)), "b");
  EXPECT_EQ(labels->getNodeValue(node(2)), "c");
  EXPECT_EQ(labels->getEdgeValue(edge(0)), "go");
}

// One row of the label table. The name becomes part of the test's name, so it has to be made of
// letters and digits and be unique in the table.
struct LabelCase {
  const char* name;
  const char* dot;
  std::vector<std::string> expected; // node labels in id order
};

class DotNodeLabels : public ::testing::TestWithParam<LabelCase> {};

// Comparing whole vectors also checks the number of nodes, so a stray or lost node fails the case
// as well as a wrong label.
TEST_P(DotNodeLabels, anEmptyLabelIsEmptyAnUnsetOneTheName) {
  auto g = read(GetParam().dot);
  auto* labels = g->getProperty<zvr::StringProperty>(names::LABEL);
  std::vector<std::string> got;
  for (node n : zvr::iterate(g->getNodes())) got.push_back(labels->getNodeValue(n));
  EXPECT_EQ(got, GetParam().expected);
}

// An empty label has to stay distinct from an unset one, and node defaults reach just the nodes
// created after them in their scope. In emptyByDefault, a exists before the default and keeps its
// name, b takes the empty label and c overrides it with x. In the last case the inner subgraph
// sets the default back to \N, so a shows its name while b, outside, still gets the empty label.
INSTANTIATE_TEST_SUITE_P(
    Table, DotNodeLabels,
    ::testing::Values(LabelCase{"givenEmpty", "digraph { a [label=\"\"]; b }", {"", "b"}},
                      LabelCase{"emptyByDefault", "digraph { a; node [label=\"\"]; b; c [label=x] }", {"a", "", "x"}},
                      LabelCase{"emptyInASubgraphOnly", "digraph { subgraph s { node [label=\"\"]; a } b }", {"", "b"}},
                      LabelCase{"declaredElsewhere", "digraph { a [label=x]; b }", {"x", "b"}},
                      LabelCase{"defaultTakenBackToTheName", "digraph { node [label=\"\"]; subgraph { node [label=\"\\N\"]; a } b }",
                                {"a", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DotImport, labelLinesKeepTheirJustification) {
  // In a DOT label \l, \r and \n each end a line and make it left, right or centred. The text
  // keeps plain newlines and the property holds one letter per line: "left\lright\rmid" gives l,
  // r, and c for the unterminated last line. Node c has centred lines alone, so its value stays
  // empty.
  auto g = read("digraph { a [label=\"left\\lright\\rmid\"]; b [label=\"x\\ly\\l\"]; c [label=\"p\\nq\"]; a -> b [label=\"e\\r\"] }");
  auto* lines = g->getProperty<zvr::StringProperty>("zavora.labelJustification");
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(node(0)), "left\nright\nmid");
  EXPECT_EQ(lines->getNodeValue(node(0)), "lrc");
  EXPECT_EQ(lines->getNodeValue(node(1)), "ll"); // the final \l ends the last line
  EXPECT_EQ(lines->getNodeValue(node(2)), "");   // centred lines only: nothing to say
  EXPECT_EQ(lines->getEdgeValue(edge(0)), "r");
  // When no label in the file asks for left or right lines the property is not created at all, so
  // code that reads it must cope with a null result from this lookup.
  EXPECT_EQ(read("digraph { a [label=\"p\\nq\"] }")->getProperty("zavora.labelJustification"), nullptr);
}

TEST(DotImport, latin1TextBecomesUtf8WhenTheGraphSaysSo) {
  // Each Latin-1 byte from 0x80 up becomes two UTF-8 bytes: 0xe9 turns into c3 a9, 0xe0 into c3 a0
  // and 0xff into c3 bf. The conversion has to cover node names, labels and free attributes alike,
  // which is why the test puts one such byte in each.
  auto g = read("digraph { charset=latin1; caf\xe9 [label=\"\xe0 la\", note=\"\xff\"] }");
  EXPECT_EQ(nameOf(g.get(), node(0)), "caf\xc3\xa9");
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(node(0)), "\xc3\xa0 la");
  EXPECT_EQ(g->getProperty<zvr::StringProperty>("note")->getNodeValue(node(0)), "\xc3\xbf");
  // UTF-8, the default, is taken as it is.
  auto u = read("digraph { caf\xc3\xa9 }");
  EXPECT_EQ(nameOf(u.get(), node(0)), "caf\xc3\xa9");
  // The same charset given through a graph [...] statement and under its ISO name must have the
  // same effect as the short form above.
  auto named = read("digraph { graph [charset=\"ISO-8859-1\"]; \xe9 }");
  EXPECT_EQ(nameOf(named.get(), node(0)), "\xc3\xa9");
}

TEST(DotImport, portsBecomeTailportAndHeadport) {
  // A port and compass point written after a node are joined by a colon, so a:p:n gives the tail
  // port "p:n". In the second edge the head port s comes from the node syntax, while the tail port
  // w comes from the attribute list.
  auto g = read("digraph { a:p:n -> b:q; b -> a:s [tailport=w] }");
  auto* tail = g->getProperty<zvr::StringProperty>("tailport");
  auto* head = g->getProperty<zvr::StringProperty>("headport");
  ASSERT_NE(tail, nullptr);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(tail->getEdgeValue(edge(0)), "p:n");
  EXPECT_EQ(head->getEdgeValue(edge(0)), "q");
  EXPECT_EQ(tail->getEdgeValue(edge(1)), "w"); // the edge's own attribute comes after the port
  EXPECT_EQ(head->getEdgeValue(edge(1)), "s");
}

TEST(DotImport, edgesWithSubgraphOperandsInTheOrderGraphvizMakesThem) {
  // A subgraph as an operand stands for its nodes, so x -> {y z} -> w expands to x>y, x>z, y>w,
  // z>w. In {b a} the nodes go in written order. Reopening s adds q to the b and a it already
  // holds, so the final arrow makes three edges to r, not one.
  auto g = read("digraph { subgraph s { b; a } x -> {y z} -> w; {b a} -> c; subgraph s { q } -> r }");
  EXPECT_EQ(edgeList(g.get()), "0:x>y 1:x>z 2:y>w 3:z>w 4:b>c 5:a>c 6:b>r 7:a>r 8:q>r");
}

TEST(DotImport, clustersWithTheirNodesParentsAndAttributes) {
  zvr::DotGraphInfo info;
  // Node ids here are a=0, b=1, c=2, d=3, which the node lists below refer to. Node a is placed on
  // purpose in the root, in cluster_in and in cluster_side, to show how overlapping membership is
  // resolved.
  auto g = read("digraph { label=Top; a; subgraph cluster_out { color=red; b; subgraph inner { subgraph cluster_in { c; a } } } "
                "subgraph notACluster { d } subgraph cluster_side { style=filled; a } }",
                &info);
  ASSERT_EQ(info.clusters.size(), 3u);
  // Clusters are listed in the order they open in the file, an outer one before those inside it.
  // The parent field is an index into this same list, with -1 for a cluster at the top level.
  const zvr::DotCluster &out = info.clusters[0], &in = info.clusters[1], &side = info.clusters[2];
  EXPECT_EQ(out.name, "cluster_out");
  EXPECT_EQ(out.parent, -1);
  EXPECT_EQ(in.name, "cluster_in");
  EXPECT_EQ(in.parent, 0); // through the subgraph that is no cluster
  EXPECT_EQ(side.parent, -1);
  EXPECT_EQ(out.nodes, (std::vector<unsigned int>{0, 1, 2})); // a, b, c: those of its subgraphs too
  EXPECT_EQ(in.nodes, (std::vector<unsigned int>{0, 2}));
  using Attributes = std::vector<std::pair<std::string, std::string>>;
  // Attributes come sorted by name and not in file order, so label follows color here and precedes
  // style in the other cluster.
  EXPECT_EQ(out.attributes, (Attributes{{"color", "red"}, {"label", "Top"}})); // the label taken from the graph
  EXPECT_EQ(side.attributes, (Attributes{{"label", "Top"}, {"style", "filled"}}));
  // a is in cluster_in (the deepest) and cluster_side; d in none.
  EXPECT_EQ(info.nodeCluster, (std::vector<int>{1, 0, 1, -1}));
  zvr::DotGraphInfo none;
  read("digraph { subgraph s { a } }", &none);
  EXPECT_TRUE(none.clusters.empty());
  // Without clusters this vector is empty rather than filled with -1 for each node, so check that
  // it is not empty before indexing it by node id.
  EXPECT_TRUE(none.nodeCluster.empty());
}

// The clusters become sub-graphs, nested as in the file, so that the drawing can frame them; the
// root's own attributes stay on the graph.
TEST(DotImport, clustersBecomeSubGraphsAndTheGraphKeepsItsAttributes) {
  // A subgraph counts as a cluster through its name prefix or through cluster=true. The plain
  // subgraph "inner" is skipped, which makes cluster_in a direct child of cluster_out, and
  // notACluster leaves no sub-graph behind although its node d is still in the root.
  auto g = read("digraph { bgcolor=black; a; subgraph cluster_out { color=red; b; subgraph inner { subgraph cluster_in "
                "{ c; a } } } subgraph notACluster { d } subgraph flagged { cluster=true; d } }");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->getAttribute("bgcolor"), "black");
  // An attribute that is not set reads as an empty string.
  EXPECT_EQ(g->getAttribute("label"), "");
  ASSERT_EQ(g->numberOfSubGraphs(), 2u); // cluster_out and flagged: no plain subgraph
  Graph* out = g->getSubGraph("cluster_out");
  Graph* flagged = g->getSubGraph("flagged");
  ASSERT_TRUE(out && flagged);
  EXPECT_EQ(out->getAttribute("color"), "red");
  EXPECT_EQ(out->getAttribute("bgcolor"), "black"); // taken from around it, as Graphviz does
  EXPECT_EQ(out->numberOfNodes(), 3u);              // a, b and c: its inner cluster's too
  EXPECT_EQ(out->numberOfEdges(), 0u);
  ASSERT_EQ(out->numberOfSubGraphs(), 1u);
  Graph* in = out->getSubGraph("cluster_in");
  ASSERT_TRUE(in);
  EXPECT_EQ(in->numberOfNodes(), 2u);
  EXPECT_EQ(flagged->numberOfNodes(), 1u);
  EXPECT_EQ(flagged->getAttribute("cluster"), "true");
  EXPECT_EQ(read("digraph { subgraph s { a } }")->numberOfSubGraphs(), 0u);
}

TEST(DotImport, reservedAttributeNamesAreNotTaken) {
  // The attribute called name must not replace the node's identifier, which nameOf and the tests
  // built on it depend on. A file attribute with a reserved drawing name must not turn that role
  // into a text property either, hence the check that the colour role still has its own type.
  auto g = read("digraph { a [name=other, \"zavora.color\"=x] }");
  EXPECT_EQ(nameOf(g.get(), node(0)), "a");
  EXPECT_NE(dynamic_cast<zvr::ColorProperty*>(g->getProperty(names::COLOR)), nullptr);
}

// One element's drawing roles after reading a one-node or one-edge file.
struct DrawnAs {
  // One row of the drawing table; the name also forms the test's name, so it takes letters and
  // digits.
  const char* name;
  const char* dot;
  const char* role;    // property name
  bool ofEdge;         // read the value of edge 0, else of node 0
  std::string expected; // the value as text
};

class DotDrawingAttributes : public ::testing::TestWithParam<DrawnAs> {};

// Values are compared in their text form, so one test body serves integer, double, size, colour
// and string roles. The role property has to exist even where the expected value is empty, as for
// the label of a point.
TEST_P(DotDrawingAttributes, readAsGraphvizMeansThem) {
  auto g = read(GetParam().dot);
  ASSERT_TRUE(g);
  zvr::PropertyInterface* p = g->getProperty(GetParam().role);
  ASSERT_NE(p, nullptr) << GetParam().role;
  EXPECT_EQ(GetParam().ofEdge ? p->getEdgeStringValue(edge(0)) : p->getNodeStringValue(node(0)), GetParam().expected);
}

// Short names for the two end shapes the table uses most, held as int so that number() can turn
// them into the text the properties give.
const int ARROW = zvr::EdgeExtremityShape::ARROW, NONE = zvr::EdgeExtremityShape::NONE;
std::string number(int v) { return std::to_string(v); }

// Style values are bit flags: an unfilled invisible node carries INVISIBLE and UNFILLED together,
// while "filled,dashed" leaves DASHED alone. Arrow sizes are in inches, 10/72 by 7/72 by default,
// and arrowsize=2 doubles them to 20/72 by 14/72. Without fontcolor the label contrasts with what
// lies behind it, white on navy and black on yellow; an unfilled node with a black outline still
// gets black text.
INSTANTIATE_TEST_SUITE_P(
    Table, DotDrawingAttributes,
    ::testing::Values(
        DrawnAs{"boxShape", "digraph { a [shape=box] }", names::SHAPE, false, number(zvr::NodeShape::SQUARE)},
        DrawnAs{"roundedBox", "digraph { a [shape=box, style=rounded] }", names::SHAPE, false,
                number(zvr::NodeShape::ROUNDED_SQUARE)},
        DrawnAs{"plaintext", "digraph { a [shape=plaintext] }", names::SHAPE, false, number(zvr::NodeShape::PLAIN)},
        DrawnAs{"doublecircle", "digraph { a [shape=doublecircle] }", names::SHAPE, false,
                number(zvr::NodeShape::DOUBLE_CIRCLE)},
        DrawnAs{"octagonFallsBackToHexagon", "digraph { a [shape=octagon] }", names::SHAPE, false,
                number(zvr::NodeShape::HEXAGON)},
        DrawnAs{"unknownShapeIsAnEllipse", "digraph { a [shape=blob] }", names::SHAPE, false,
                number(zvr::NodeShape::CIRCLE)},
        DrawnAs{"circleAsWideAsHigh", "digraph { a [shape=circle] }", names::SIZE, false, "(0.75,0.75,0.75)"},
        DrawnAs{"pointIsSmallAndBlack", "digraph { a [shape=point] }", names::COLOR, false, "(0,0,0,255)"},
        DrawnAs{"pointHasNoLabel", "digraph { a [shape=point] }", names::LABEL, false, ""},
        DrawnAs{"invisibleNode", "digraph { a [style=invis] }", names::STYLE, false,
                number(zvr::ElementStyle::INVISIBLE | zvr::ElementStyle::UNFILLED)},
        DrawnAs{"dashedFilledNode", "digraph { a [style=\"filled,dashed\"] }", names::STYLE, false,
                number(zvr::ElementStyle::DASHED)},
        DrawnAs{"boldOutline", "digraph { a [style=bold] }", names::BORDER_WIDTH, false, "2"},
        DrawnAs{"penwidthOutline", "digraph { a [penwidth=3.5] }", names::BORDER_WIDTH, false, "3.5"},
        DrawnAs{"plaintextHasNoOutline", "digraph { a [shape=plaintext] }", names::BORDER_WIDTH, false, "0"},
        DrawnAs{"fontSize", "digraph { a [fontsize=20] }", names::FONT_SIZE, false, "20"},
        DrawnAs{"fontColourWins", "digraph { a [style=filled, fillcolor=navy, fontcolor=yellow] }", names::LABEL_COLOR,
                false, "(255,255,0,255)"},
        DrawnAs{"whiteTextOnNavy", "digraph { a [style=filled, fillcolor=navy] }", names::LABEL_COLOR, false,
                "(255,255,255,255)"},
        DrawnAs{"blackTextOnYellow", "digraph { a [style=filled, fillcolor=yellow] }", names::LABEL_COLOR, false,
                "(0,0,0,255)"},
        DrawnAs{"blackTextOnAnUnfilledBlackOutline", "digraph { a [color=black] }", names::LABEL_COLOR, false,
                "(0,0,0,255)"},
        DrawnAs{"directedHead", "digraph { a -> b }", names::TGT_ANCHOR_SHAPE, true, number(ARROW)},
        DrawnAs{"undirectedNoHead", "graph { a -- b }", names::TGT_ANCHOR_SHAPE, true, number(NONE)},
        DrawnAs{"undirectedAskingForAHead", "graph { a -- b [dir=forward] }", names::TGT_ANCHOR_SHAPE, true,
                number(ARROW)},
        DrawnAs{"dirNone", "digraph { a -> b [dir=none] }", names::TGT_ANCHOR_SHAPE, true, number(NONE)},
        DrawnAs{"dirBackHasNoHead", "digraph { a -> b [dir=back] }", names::TGT_ANCHOR_SHAPE, true, number(NONE)},
        DrawnAs{"dirBackHasATail", "digraph { a -> b [dir=back] }", names::SRC_ANCHOR_SHAPE, true, number(ARROW)},
        DrawnAs{"dirBothTail", "digraph { a -> b [dir=both, arrowtail=dot] }", names::SRC_ANCHOR_SHAPE, true,
                number(zvr::EdgeExtremityShape::DOT)},
        DrawnAs{"noTailByDefault", "digraph { a -> b }", names::SRC_ANCHOR_SHAPE, true, number(NONE)},
        DrawnAs{"arrowheadVee", "digraph { a -> b [arrowhead=vee] }", names::TGT_ANCHOR_SHAPE, true,
                number(zvr::EdgeExtremityShape::VEE)},
        DrawnAs{"arrowheadEmpty", "digraph { a -> b [arrowhead=empty] }", names::TGT_ANCHOR_SHAPE, true,
                number(zvr::EdgeExtremityShape::EMPTY_ARROW)},
        DrawnAs{"arrowheadOpenDot", "digraph { a -> b [arrowhead=odot] }", names::TGT_ANCHOR_SHAPE, true,
                number(zvr::EdgeExtremityShape::EMPTY_DOT)},
        DrawnAs{"arrowheadOpenBox", "digraph { a -> b [arrowhead=obox] }", names::TGT_ANCHOR_SHAPE, true,
                number(zvr::EdgeExtremityShape::EMPTY_BOX)},
        DrawnAs{"arrowheadOpenDiamond", "digraph { a -> b [arrowhead=odiamond] }", names::TGT_ANCHOR_SHAPE, true,
                number(zvr::EdgeExtremityShape::EMPTY_DIAMOND)},
        DrawnAs{"arrowheadInv", "digraph { a -> b [arrowhead=inv] }", names::TGT_ANCHOR_SHAPE, true,
                number(zvr::EdgeExtremityShape::INV)},
        DrawnAs{"arrowheadNone", "digraph { a -> b [arrowhead=none] }", names::TGT_ANCHOR_SHAPE, true, number(NONE)},
        DrawnAs{"arrowheadSideModifier", "digraph { a -> b [arrowhead=lnormal] }", names::TGT_ANCHOR_SHAPE, true,
                number(ARROW)},
        DrawnAs{"arrowSizeIsTenPointsByDefault", "digraph { a -> b }", names::TGT_ANCHOR_SIZE, true,
                zvr::SizeType::toString(zvr::Size(10.f / 72, 7.f / 72, 0.f))},
        DrawnAs{"arrowSizeScales", "digraph { a -> b [arrowsize=2] }", names::TGT_ANCHOR_SIZE, true,
                zvr::SizeType::toString(zvr::Size(20.f / 72, 14.f / 72, 0.f))},
        DrawnAs{"edgePenwidth", "digraph { a -> b [penwidth=4] }", names::PEN_WIDTH, true, "4"},
        DrawnAs{"boldEdge", "digraph { a -> b [style=bold] }", names::PEN_WIDTH, true, "2"},
        DrawnAs{"dottedEdge", "digraph { a -> b [style=dotted] }", names::STYLE, true,
                number(zvr::ElementStyle::DOTTED)},
        DrawnAs{"invisibleEdge", "digraph { a -> b [style=invis] }", names::STYLE, true,
                number(zvr::ElementStyle::INVISIBLE)},
        DrawnAs{"firstOfAnEdgeColourList", "digraph { a -> b [color=\"red:blue\"] }", names::COLOR, true,
                "(255,0,0,255)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages Qt logs while a test reads a file.
struct CapturedWarnings {
  // The log handler is a plain function pointer and cannot carry an object, so the messages go
  // into one static list. Two live instances would share it.
  static std::vector<std::string>& list() {
    static std::vector<std::string> l;
    return l;
  }
  // The list is emptied before the handler goes in, so a test sees just the messages logged since
  // its own instance was made. While the handler is installed, messages are stored and not passed
  // on to the previous one.
  CapturedWarnings() {
    list().clear();
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      list().push_back(m.toStdString());
    });
  }
  // Puts back the handler that was there before, also when an assertion leaves the test early, so
  // later tests log as usual.
  ~CapturedWarnings() { qInstallMessageHandler(previous); }
  QtMessageHandler previous;
};

// One row of the table of unusable numbers. The valueNamed text is searched for in the log as a
// substring, so it has to be spelled as in the DOT text.
struct Undrawable {
  const char* name;
  const char* dot;
  const char* valueNamed; // the warning quotes it
};

class DotUndrawableNumbers : public ::testing::TestWithParam<Undrawable> {};

// Numbers beyond what the drawing holds: one warning per element and attribute naming the
// value, the default used, and nothing that is not finite anywhere in the drawing roles.
TEST_P(DotUndrawableNumbers, warnAndUseTheDefault) {
  // Has to be constructed before read() is called, since warnings logged earlier would not be
  // caught.
  CapturedWarnings warnings;
  auto g = read(GetParam().dot);
  ASSERT_TRUE(g);
  int naming = 0;
  // Adds one for each message that contains the value, however often it appears inside that
  // message. The total must be exactly 1, which catches both a silent fallback and a repeated
  // warning.
  for (const std::string& w : CapturedWarnings::list()) naming += w.find(GetParam().valueNamed) != std::string::npos;
  EXPECT_EQ(naming, 1) << GetParam().valueNamed;
  auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  auto* sizes = g->getProperty<zvr::SizeProperty>(names::SIZE);
  auto* tgt = g->getProperty<zvr::SizeProperty>(names::TGT_ANCHOR_SIZE);
  // Used for sizes as well as positions, so all three components are checked in both.
  auto finite = [](const Coord& c) { return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]); };
  for (node n : zvr::iterate(g->getNodes())) {
    EXPECT_TRUE(finite(layout->getNodeValue(n)));
    const zvr::Size s = sizes->getNodeValue(n);
    // Being finite is not enough for a size: the height of -2 in the table is finite and must
    // still not get through.
    EXPECT_TRUE(finite(s) && s[0] >= 0 && s[1] >= 0) << zvr::SizeType::toString(s);
  }
  for (edge e : zvr::iterate(g->getEdges())) {
    for (const Coord& c : layout->getEdgeValue(e)) EXPECT_TRUE(finite(c));
    EXPECT_TRUE(finite(tgt->getEdgeValue(e)));
  }
  EXPECT_EQ(sizes->getNodeValue(node(0)), zvr::Size(0.75f, 0.5f, 0.5f)); // every case spoils node a's size or nothing of it
}

// The values fail for different reasons. 3e40 and 1e39 exceed the largest float, about 3.4e38, and
// 1e300 fits a double alone, while 1e12 and 1e30 fit a float and are still too large for the
// drawing. The rest are NaN, infinite or negative. The edge rows check that a bad bend or arrow
// size leaves node a's size untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, DotUndrawableNumbers,
    ::testing::Values(Undrawable{"hugePosition", "digraph { a [pos=\"3e40,0\"] }", "3e40,0"},
                      Undrawable{"positionPastTheDrawing", "digraph { a [pos=\"1e12,5\"] }", "1e12,5"},
                      Undrawable{"nanPosition", "digraph { a [pos=\"nan,0\"] }", "nan,0"},
                      Undrawable{"hugeWidth", "digraph { a [width=\"1e39\"] }", "1e39"},
                      Undrawable{"negativeHeight", "digraph { a [height=-2] }", "-2"},
                      Undrawable{"nanWidth", "digraph { a [width=nan] }", "nan"},
                      Undrawable{"infiniteHeight", "digraph { a [height=inf] }", "inf"},
                      Undrawable{"hugeBend", "digraph { a -> b [pos=\"e,1,1 0,0 1e300,2 3,3 1,1\"] }", "1e300"},
                      Undrawable{"nanArrowSize", "digraph { a -> b [arrowsize=nan] }", "nan"},
                      Undrawable{"hugeArrowSize", "digraph { a -> b [arrowsize=\"1e30\"] }", "1e30"},
                      Undrawable{"negativePenwidth", "digraph { a [penwidth=-1] }", "-1"},
                      Undrawable{"infiniteFontSize", "digraph { a [fontsize=inf] }", "inf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DotImport, oneWarningPerElementAndAttribute) {
  CapturedWarnings warnings;
  // Node a has two bad attributes and b one, which makes two width warnings and one height
  // warning. The octagon fallback is counted per shape and not per node, so c and d together give
  // one message.
  auto g = read("digraph { a [width=nan, height=-1]; b [width=nan]; c [shape=octagon]; d [shape=octagon] }");
  ASSERT_TRUE(g);
  int widths = 0, heights = 0, shapes = 0;
  for (const std::string& w : CapturedWarnings::list()) {
    widths += w.find("width=") != std::string::npos;
    heights += w.find("height=") != std::string::npos;
    shapes += w.find("octagon") != std::string::npos;
  }
  EXPECT_EQ(widths, 2);  // a's and b's
  EXPECT_EQ(heights, 1); // a's
  EXPECT_EQ(shapes, 1);  // a shape drawn as another: said once
}

// One malformed file. The text is a std::string because some rows build it at run time.
struct BadInput {
  const char* name;
  std::string text;
  const char* expectedMessage; // a part of the message
};

// GoogleTest finds this overload by the argument's type when it prints a parameter. Without it the
// whole struct would be dumped, including the texts that run to thousands of characters.
void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }

class DotImportErrors : public ::testing::TestWithParam<BadInput> {};

// Goes through a real file, unlike read(), because the message has to carry the path. The result
// must be null and the message must fit on one line.
TEST_P(DotImportErrors, oneClearMessageWithTheFileAndLine) {
  QTemporaryDir dir;
  std::string path = dir.path().toStdString() + "/bad.dot";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the import opens it.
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
                      BadInput{"notDot", "\x7f" "ELF\x02\x01\x01 binary", "syntax error"},
                      BadInput{"nearTheToken", "digraph {\n a -> b;\n c [x=1 y];\n}\n", "bad.dot:3: syntax error near ']'"},
                      BadInput{"unclosedString", "digraph {\n a [label=\"x\n y]\n}\n", "bad.dot:2: syntax error: a quoted string"},
                      BadInput{"arrowInAnUndirectedGraph", "graph {\n a -> b\n}\n", "bad.dot:2: syntax error near '-'"},
                      BadInput{"syntaxFarDown", [] {
                                 std::string text = "digraph {\n";
                                 // The names contain an escaped quote, as in "m\"0", so the line
                                 // count also has to survive a hundred strings with escapes in
                                 // them.
                                 for (int i = 0; i < 100; ++i) text += "  n" + std::to_string(i) + " -> \"m\\\"" + std::to_string(i) + "\";\n";
                                 return text + "  x -> ;\n}\n";
                               }(),
                               "bad.dot:102: syntax error near ';'"},
                      BadInput{"tooDeep", "digraph {\n" + std::string(1001, '{') + std::string(1001, '}') + "\n}\n",
                               "bad.dot:2: syntax error: subgraphs nested more than 1000 deep"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// Both failures must give null and a reason: the first names the path with the system's text, the
// second says that the path is a directory instead of reporting a syntax error or an empty file.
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
  // Ids are a=0, b=1, c=2, d=3, and the edge d -> a, which closes the cycle, is edge 4. The checks
  // below use these numbers.
  auto g = read("digraph { a [label=\"a rather long label\"]; a -> b; a -> c; b -> d; c -> d; d -> a }");
  EXPECT_FALSE(zvr::hasPositions(g.get()));
  std::string error;
  // An empty engine name leaves the choice to the layout code. The ranking checks further down
  // hold for a layered layout such as dot gives, so they also test that choice for a small
  // directed graph.
  ASSERT_TRUE(zvr::layoutWithGraphviz(g.get(), "", error)) << error;
  EXPECT_TRUE(zvr::hasPositions(g.get()));
  auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  auto* sizes = g->getProperty<zvr::SizeProperty>(names::SIZE);
  std::vector<Coord> positions;
  for (node n : zvr::iterate(g->getNodes())) positions.push_back(layout->getNodeValue(n));
  // Compares each pair of nodes once; centres must lie more than half an inch apart, which is the
  // default node height.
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

// Graphviz's sizes of laid-out nodes follow what the file says of the label.
struct FitCase {
  const char* name;
  const char* wider;   // node a's attributes: should come out wider (or higher) than b's
  const char* narrower;
  bool higher;         // compare heights instead of widths
};

class GraphvizLabelSizes : public ::testing::TestWithParam<FitCase> {};

// Node a gets the attributes expected to need more room and b the others. The margin of 0.1 inch
// keeps a rounding difference from passing as a real one.
TEST_P(GraphvizLabelSizes, fitTheLabel) {
  auto g = read(std::string("digraph { a [") + GetParam().wider + "]; b [" + GetParam().narrower + "]; a -> b }");
  std::string error;
  ASSERT_TRUE(zvr::layoutWithGraphviz(g.get(), "dot", error)) << error;
  auto* sizes = g->getProperty<zvr::SizeProperty>(names::SIZE);
  const zvr::Size a = sizes->getNodeValue(node(0)), b = sizes->getNodeValue(node(1));
  if (GetParam().higher)
    EXPECT_GT(a.getH(), b.getH() + 0.1f);
  else
    EXPECT_GT(a.getW(), b.getW() + 0.1f);
}

// Width follows the longest line and height the number of lines: three stacked lines must be
// higher than the same words on one line, and four words on one line wider than the same words
// stacked. A given width acts as a lower bound, so width=3 keeps a node wide even with the label
// x.
INSTANTIATE_TEST_SUITE_P(
    Table, GraphvizLabelSizes,
    ::testing::Values(FitCase{"longerLabel", "label=\"a rather long label\"", "label=x", false},
                      FitCase{"linesStackUp", "label=\"one\\ntwo\\nthree\"", "label=\"one two three\"", true},
                      FitCase{"linesAreNotOneLongLine", "label=\"one two three four\"", "label=\"one\\ntwo\\nthree\\nfour\"",
                              false},
                      FitCase{"largerFont", "label=\"abcdefgh\", fontsize=40", "label=abcdefgh", false},
                      FitCase{"givenWidthIsTheLeast", "label=x, width=3", "label=x", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GraphvizLayout, labelFitSizeGrowsWithTheTextAndKeepsTheMinimum) {
  const zvr::Size small = zvr::labelFitSize("x", 14);
  // A single letter needs less room than this, so the result is the minimum of 0.75 by 0.5 inches.
  EXPECT_EQ(small, zvr::Size(0.75f, 0.5f, 0.5f)); // Graphviz's least node
  const zvr::Size wide = zvr::labelFitSize("a rather long label of words", 14);
  // A rough check: 28 characters at 14 points, each about half as wide as the font is high, take
  // 196 points or some 2.7 inches, well over the bound of 2.
  EXPECT_GT(wide.getW(), 2.f);
  const zvr::Size lines = zvr::labelFitSize("one\ntwo\nthree\nfour", 14);
  // Four lines of 14 points are 56 points, about 0.78 inches, before line spacing and margins,
  // which carry the height past 1.
  EXPECT_GT(lines.getH(), 1.f);
  EXPECT_LT(lines.getW(), zvr::labelFitSize("one two three four", 14).getW());
  // A box hugs its text; an ellipse goes round it.
  EXPECT_LT(zvr::labelFitSize("a rather long label", 14, zvr::NodeShape::SQUARE).getW(),
            zvr::labelFitSize("a rather long label", 14, zvr::NodeShape::CIRCLE).getW());
  // A font size that is not a number must not spread into the node's size, where it would spoil
  // the drawing.
  const zvr::Size odd = zvr::labelFitSize("abc", std::nan(""));
  EXPECT_TRUE(std::isfinite(odd.getW()) && std::isfinite(odd.getH()));
}

TEST(GraphvizLayout, enginesAndTheDefaultChoice) {
  std::vector<std::string> engines = zvr::graphvizLayoutEngines();
  // Other engines may be in the list too; these three are the ones defaultGraphvizEngine returns
  // in the checks below.
  for (const char* expected : {"dot", "neato", "sfdp"})
    EXPECT_NE(std::find(engines.begin(), engines.end(), expected), engines.end()) << expected;
  // The choice depends on the number of nodes and on direction: small directed graphs get dot,
  // small undirected ones neato, and 5000 nodes are handed to sfdp. The limit itself is not pinned
  // down here, just one value on either side of it.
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
  // The name is rejected before anything is written to the graph, so it still has no positions
  // afterwards.
  EXPECT_FALSE(zvr::layoutWithGraphviz(g.get(), "nosuchengine", error));
  EXPECT_NE(error.find("nosuchengine"), std::string::npos);
  EXPECT_NE(error.find("dot"), std::string::npos); // the known ones are listed
  EXPECT_FALSE(zvr::hasPositions(g.get()));
  // A null graph is reported as a failure through the return value, not by a crash.
  EXPECT_FALSE(zvr::layoutWithGraphviz(nullptr, "dot", error));
}

TEST(GraphvizLayout, anEmptyGraph) {
  // newGraph hands over a raw pointer, which the unique_ptr owns from here. With no nodes there is
  // nothing to place, and that counts as success, so callers need no special case for an empty
  // graph.
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::string error;
  EXPECT_TRUE(zvr::layoutWithGraphviz(g.get(), "dot", error)) << error;
}

} // namespace
