// Reading and writing graph files in every format: round trips, malformed files, format
// detection, and the hostile inputs of every reader (FIFOs, devices, odd names, byte-order marks).

#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>
#include <functional>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using zvr::Color;
using zvr::Coord;
using zvr::edge;
using zvr::Graph;
using zvr::GraphFormat;
using zvr::node;
using zvr::PropertyInterface;
namespace names = zvr::propertyNames;

namespace {

using readertest::gzipped;
using readertest::writeFile;

// Readers put a node's file id into the "name" property, so this is what the tests use to
// recognise a node after a round trip.
std::string nameOf(Graph* g, node n) { return g->getProperty<zvr::StringProperty>("name")->getNodeValue(n); }

/// "a>b a>a ..." in edge order, by node names.
std::string edgeList(Graph* g) {
  std::string out;
  // Names go in unquoted, so the self-loop on "c d" comes out as "c d>c d". The result is for
  // exact comparison with a literal and can't be split back into names.
  for (edge e : zvr::iterate(g->getEdges()))
    out += (out.empty() ? "" : " ") + nameOf(g, g->source(e)) + ">" + nameOf(g, g->target(e));
  return out;
}

// Node names in graph order, joined by blanks. Comparing the whole string checks the names and
// their order at once, which the tests need before they index nodes by position.
std::string nodeList(Graph* g) {
  std::string out;
  for (node n : zvr::iterate(g->getNodes())) out += (out.empty() ? "" : " ") + nameOf(g, n);
  return out;
}

using readertest::edgesOf;
using readertest::nodesOf;

/// A small graph with what the writers must keep: a multi-edge, a self-loop, a name with a
/// blank, a quote and a comma, node and edge attributes of both kinds, positions and colours.
std::unique_ptr<Graph> sampleGraph() {
  std::unique_ptr<Graph> g(zvr::newGraph());
  g->setName("sample");
  std::vector<node> n;
  // Fills n in creation order, and every index below relies on it: n[2] is "c d", and the round
  // trip looks for its values at position 2 again.
  g->addNodes(4, &n);
  const char* ids[] = {"a", "b", "c d", "e \"q\", r"};
  auto* names_ = g->getLocalProperty<zvr::StringProperty>("name");
  for (int i = 0; i < 4; ++i) names_->setNodeValue(n[i], ids[i]);
  // e0 and e1 join the same two nodes but carry different "w" values, 3 and 4.25, so a reader that
  // merges or mixes up parallel edges shows in the values and not just in the edge count.
  edge e0 = g->addEdge(n[0], n[1]);
  edge e1 = g->addEdge(n[0], n[1]);
  edge e2 = g->addEdge(n[2], n[2]);
  edge e3 = g->addEdge(n[3], n[0]);
  auto* weight = g->getLocalProperty<zvr::DoubleProperty>("weight");
  const double weights[] = {1.5, -2, 0, 1e-3};
  for (int i = 0; i < 4; ++i) weight->setNodeValue(n[i], weights[i]);
  // n[2] gets no "kind", so a missing text value takes part in the trip. "7 dwarfs" begins with a
  // digit yet has to stay text, and "leaf & <tag>" holds the characters that XML formats must
  // escape.
  auto* kind = g->getLocalProperty<zvr::StringProperty>("kind");
  kind->setNodeValue(n[0], "hub");
  kind->setNodeValue(n[1], "leaf & <tag>");
  kind->setNodeValue(n[3], "7 dwarfs");
  auto* w = g->getLocalProperty<zvr::DoubleProperty>("w");
  w->setEdgeValue(e0, 3);
  w->setEdgeValue(e1, 4.25);
  w->setEdgeValue(e2, -1);
  w->setEdgeValue(e3, 0.5);
  // Edges e1 and e3 stay without a tag. The test expects e1 to read back as an empty string, not
  // with the value of its twin e0.
  auto* tag = g->getLocalProperty<zvr::StringProperty>("tag");
  tag->setEdgeValue(e0, "first");
  tag->setEdgeValue(e2, "loop");
  auto* layout = g->getLocalProperty<zvr::LayoutProperty>(names::LAYOUT);
  // The fractions 1.5, -2.25 and 0.125 are sums of powers of two, so a float holds them exactly
  // and the test can compare coordinates with plain equality.
  const Coord positions[] = {Coord(0, 0, 0), Coord(1.5f, -2.25f, 0), Coord(-3, 4, 0), Coord(10, 0.125f, 0)};
  for (int i = 0; i < 4; ++i) layout->setNodeValue(n[i], positions[i]);
  auto* colors = g->getLocalProperty<zvr::ColorProperty>(names::COLOR);
  // A colour for all nodes first, then two exceptions. The order matters, since setting all values
  // afterwards would wipe out the single ones. n[0] has no colour of its own and is still expected
  // back as (126, 176, 222).
  colors->setAllNodeValue(Color(126, 176, 222, 255));
  colors->setNodeValue(n[1], Color(255, 0, 0, 255));
  colors->setNodeValue(n[2], Color(0, 128, 64, 255));
  return g;
}

// One format to send the sample graph through. The extension in the file field picks the format
// when writing and gives the format the test expects the reader to report.
struct RoundTrip {
  // Becomes the suffix of the test's name, so it has to be unique within the suite and made of
  // letters, digits and underscores, as gtest demands.
  const char* name;
  const char* file;
  bool keepsDirection;   // the format says whether edges are directed
  bool keepsUndirectedEnds = true; // igraph orders the ends of an undirected edge itself
};

// Empty, but TEST_P needs a class of its own to tie the tests to their table of parameters.
class GraphRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(GraphRoundTrip, keepsNodesEdgesAttributesAndPositions) {
  QTemporaryDir dir;
  for (bool directed : {true, false}) {
    // A format that doesn't say whether edges are directed has nothing to bring back from an
    // undirected export, so it runs the directed pass alone.
    if (!directed && !GetParam().keepsDirection) continue;
    SCOPED_TRACE(directed ? "directed" : "undirected");
    const std::string path = dir.filePath(GetParam().file).toStdString();
    auto original = sampleGraph();
    std::string error;
    zvr::GraphWriteOptions options;
    options.directed = directed;
    // With UNKNOWN the format comes from the file name, ".gz" included. That puts the choice by
    // extension under test along with the writer.
    ASSERT_TRUE(zvr::exportGraph(original.get(), path, error, GraphFormat::UNKNOWN, options)) << error;
    zvr::GraphReadOptions read;
    // A CSV edge list has no place for node attributes, so the export puts them into a second
    // file. The reader has to be told its path, or weights, kinds and positions would be missing
    // below.
    if (zvr::graphFormatFromName(path) == GraphFormat::CSV) read.csvNodeTable = zvr::csvNodeTablePath(path);
    zvr::GraphFileInfo info;
    std::unique_ptr<Graph> g(zvr::importGraphFile(path, error, &info, read));
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(info.format, zvr::graphFormatFromName(path));
    if (GetParam().keepsDirection) { EXPECT_EQ(info.directed, directed); }
    EXPECT_EQ(nodeList(g.get()), "a b c d e \"q\", r");
    // The condition reads as (directed || keepsUndirectedEnds) ? first : second. In the second
    // string the last edge has its ends swapped, since "a" is node 0 and comes before node 3.
    EXPECT_EQ(edgeList(g.get()), directed || GetParam().keepsUndirectedEnds ? "a>b a>b c d>c d e \"q\", r>a"
                                                                             : "a>b a>b c d>c d a>e \"q\", r");
    // The two list checks above compare the order of nodes and edges with the original, so n[i]
    // and e[i] here stand for the same elements as in sampleGraph().
    const auto n = nodesOf(g.get());
    const auto e = edgesOf(g.get());

    // The untyped getProperty() followed by a cast shows which type the reader chose. If the
    // numbers came back as text, the cast would give null and the test would stop here with a
    // clear message.
    auto* weight = dynamic_cast<zvr::DoubleProperty*>(g->getProperty("weight"));
    ASSERT_NE(weight, nullptr) << "weight is not numeric";
    EXPECT_EQ(weight->getNodeValue(n[0]), 1.5);
    EXPECT_EQ(weight->getNodeValue(n[1]), -2);
    // Compared exactly, without a tolerance: the text written for 1e-3 must parse back to the very
    // same double.
    EXPECT_EQ(weight->getNodeValue(n[3]), 1e-3);
    auto* kind = dynamic_cast<zvr::StringProperty*>(g->getProperty("kind"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->getNodeValue(n[0]), "hub");
    EXPECT_EQ(kind->getNodeValue(n[1]), "leaf & <tag>");
    EXPECT_EQ(kind->getNodeValue(n[2]), "");
    EXPECT_EQ(kind->getNodeValue(n[3]), "7 dwarfs");
    auto* w = dynamic_cast<zvr::DoubleProperty*>(g->getProperty("w"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getEdgeValue(e[1]), 4.25);
    EXPECT_EQ(w->getEdgeValue(e[2]), -1);
    auto* tag = dynamic_cast<zvr::StringProperty*>(g->getProperty("tag"));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->getEdgeValue(e[0]), "first");
    EXPECT_EQ(tag->getEdgeValue(e[1]), "");
    EXPECT_EQ(tag->getEdgeValue(e[2]), "loop");

    EXPECT_TRUE(info.hasPositions);
    auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
    // The negative y also guards the axis. The Cytoscape reader turns y upside down, so its writer
    // has to turn it too, or -2.25 would come back as 2.25.
    EXPECT_EQ(layout->getNodeValue(n[1]), Coord(1.5f, -2.25f, 0));
    EXPECT_EQ(layout->getNodeValue(n[2]), Coord(-3, 4, 0));
    EXPECT_EQ(layout->getNodeValue(n[3]), Coord(10, 0.125f, 0));
    auto* colors = g->getProperty<zvr::ColorProperty>(names::COLOR);
    EXPECT_EQ(colors->getNodeValue(n[1]), Color(255, 0, 0, 255));
    EXPECT_EQ(colors->getNodeValue(n[2]), Color(0, 128, 64, 255));
    EXPECT_EQ(colors->getNodeValue(n[0]), Color(126, 176, 222, 255));

    // Written once more from what was read: the same text (nothing drifts).
    std::string again = zvr::graphText(g.get(), zvr::graphFormatFromName(path), options);
    // The text is made from both graphs in memory and not taken from the file, so the compressed
    // entries compare like the plain ones. Both use the same options, as a different direction
    // would change the text.
    std::string first = zvr::graphText(original.get(), zvr::graphFormatFromName(path), options);
    // Where the format reorders the ends of undirected edges, the second text can differ from the
    // first without any loss, so that case is left out.
    if (directed || GetParam().keepsUndirectedEnds) { EXPECT_EQ(again, first); }
  }
}

// The two ".gz" entries use the same formats as their plain partners. For them the name has to
// lead past ".gz" to the inner extension, and the reader has to unpack the file before parsing.
INSTANTIATE_TEST_SUITE_P(Formats, GraphRoundTrip,
                         ::testing::Values(RoundTrip{"dot", "g.dot", true}, RoundTrip{"graphml", "g.graphml", true},
                                           RoundTrip{"gml", "g.gml", true}, RoundTrip{"gexf", "g.gexf", true},
                                           RoundTrip{"json", "g.json", true}, RoundTrip{"cytoscapeJson", "g.cyjs", true},
                                           RoundTrip{"csv", "g.csv", false},
                                           RoundTrip{"graphmlGz", "g.graphml.gz", true}, RoundTrip{"dotGz", "g.gv.gz", true}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// ---- malformed files ---------------------------------------------------------------------------

struct Malformed {
  const char* name;
  const char* file;
  // A std::string and not a char pointer, so that a text can carry an explicit length and bytes
  // that aren't printable, as the "unknownFormat" entry does.
  std::string text;
  std::string expected; // after "DIR/": the file, the line and the start of the message
};

class MalformedFile : public ::testing::TestWithParam<Malformed> {};

// Covers the contract of a failed import: a null graph and an error that fits on one line,
// beginning with the path and, where the table gives one, the line number.
TEST_P(MalformedFile, isOneErrorLineWithTheFileAndLineAndNoGraph) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(GetParam().file).toStdString();
  writeFile(path, GetParam().text);
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<Graph> g(zvr::importGraphFile(path, error, &info));
  EXPECT_EQ(g, nullptr);
  // rfind() with position 0 can match at the very start and nowhere else, so this is a "starts
  // with" check. The rest of the message, which may come from a parser library, stays open.
  EXPECT_EQ(error.rfind(dir.path().toStdString() + "/" + GetParam().expected, 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // The same compressed: the same message.
  writeFile(path, gzipped(GetParam().text));
  // The file keeps its name without ".gz", so compression has to be recognised from the bytes. An
  // equal message also means that line numbers count in the unpacked text.
  std::string compressedError;
  std::unique_ptr<Graph> h(zvr::importGraphFile(path, compressedError));
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(compressedError, error);
}

std::string nested(int depth) {
  std::string text = "digraph {\n";
  for (int i = 0; i < depth; ++i) text += "{ ";
  text += "a";
  for (int i = 0; i < depth; ++i) text += " }";
  return text + "\n}\n";
}

// Here each level has a line of its own, so the line in the error depends on the depth at which
// reading stops. That's why the matching entry expects "deep.dot:" with no number after it.
std::string nestedSubgraphs(int depth) {
  std::string text = "digraph {\n";
  for (int i = 0; i < depth; ++i) text += "subgraph s" + std::to_string(i) + " {\n";
  text += "a -> b\n";
  for (int i = 0; i < depth; ++i) text += "}\n";
  return text + "}\n";
}

// Joins count copies of text, and gives an empty string for a count of 0. The table uses it to
// open and close 20000 brackets without spelling them out.
std::string repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFile,
    ::testing::Values(
        Malformed{"dotSyntax", "bad.dot", "digraph {\n a -> b\n c -> \n}\n", "bad.dot:4: syntax error"},
        Malformed{"dotDeepBraces", "deep.dot", nested(20000), "deep.dot:2: "},
        Malformed{"dotDeepSubgraphs", "deep.dot", nestedSubgraphs(12000), "deep.dot:"},
        Malformed{"dotSecondGraph", "two.dot", "digraph {\n a -> b\n}\n\n// another\ndigraph { c }\n", "two.dot:6: a second graph"},
        Malformed{"dotSecondGraphSameLine", "two.dot", "graph { a } graph { b }\n", "two.dot:1: a second graph"},
        Malformed{"dotJunkAfter", "junk.dot", "digraph {\n a -> b\n}\n\nthis is junk;\n", "junk.dot:5: syntax error"},
        Malformed{"dotStrayBrace", "junk.dot", "digraph {\n a\n}\n}\n", "junk.dot:4: syntax error"},
        Malformed{"graphmlUnclosed", "bad.graphml",
                  "<?xml version=\"1.0\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n<graph>\n<node id=\"a\">\n</graph>\n",
                  "bad.graphml:5: "},
        Malformed{"graphmlEdgeToANodeNeverDeclared", "bad.graphml",
                  "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"><graph edgedefault=\"directed\">\n<edge source=\"b\" target=\"a\"/>\n"
                  "<node id=\"a\"/>\n<edge source=\"a\" target=\"c\"/>\n<node id=\"b\"/>\n</graph></graphml>\n",
                  "bad.graphml:4: an edge to the unknown node 'c'"},
        Malformed{"graphmlEdgeWithoutSource", "bad.graphml",
                  "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"><graph edgedefault=\"directed\">\n<node id=\"a\"/>\n<edge target=\"a\"/>\n</graph></graphml>\n",
                  "bad.graphml:"},
        Malformed{"gmlMissingValue", "bad.gml", "graph [\n node [ id 1 ]\n edge [ source 1 target ]\n]\n", "bad.gml:3: "},
        Malformed{"gmlUnknownNode", "bad.gml", "graph [\n node [ id 1 ]\n edge [ source 1 target 9 ]\n]\n", "bad.gml:"},
        Malformed{"gmlDeep", "deep.gml", "graph [\n" + repeated("a [ ", 20000) + repeated("] ", 20000) + "\n]\n", "deep.gml:2: "},
        Malformed{"jsonDeep", "deep.json", "{\"nodes\": [{\"id\": 1, \"x\":\n" + repeated("[", 20000) + repeated("]", 20000) + "}]}",
                  "deep.json:2: too deeply nested"},
        Malformed{"pajekBadArc", "bad.net", "*Vertices 2\n1 \"a\"\n2 \"b\"\n*Arcs\n1 two\n", "bad.net:5: "},
        // igraph would set aside room for every declared vertex before failing.
        Malformed{"pajekHugeVertexCount", "big.net", "% tiny\n*Vertices 1111111113\n1 \"a\"\n", "big.net:2: *Vertices 1111111113: "},
        Malformed{"gexfUnclosed", "bad.gexf",
                  "<gexf xmlns=\"http://gexf.net/1.3\" version=\"1.3\">\n<graph>\n<nodes>\n<node id=\"a\">\n</nodes>\n",
                  "bad.gexf:5: "},
        Malformed{"gexfUnknownNode", "bad.gexf",
                  "<gexf version=\"1.3\"><graph>\n<nodes><node id=\"a\"/></nodes>\n<edges>\n<edge source=\"a\" target=\"zz\"/>\n</edges></graph></gexf>\n",
                  "bad.gexf:4: an edge to the unknown node 'zz'"},
        Malformed{"gexfRepeatedNode", "bad.gexf",
                  "<gexf version=\"1.3\"><graph>\n<nodes>\n<node id=\"a\"/>\n<node id=\"a\"/>\n</nodes></graph></gexf>\n",
                  "bad.gexf:4: the node id 'a' is used twice"},
        Malformed{"jsonSyntax", "bad.json", "{\n \"nodes\": [\n  {\"id\": 1},\n ],\n \"links\": []\n}\n", "bad.json:4: "},
        Malformed{"jsonUnknownTarget", "bad.json", "{\"nodes\": [{\"id\": 1}], \"links\": [{\"source\": 1, \"target\": 2}]}",
                  "bad.json:1: links[0]: an edge to the unknown node '2'"},
        Malformed{"jsonRepeatedId", "bad.json", "{\"nodes\": [{\"id\": \"a\"}, {\"id\": \"a\"}], \"links\": []}",
                  "bad.json:1: nodes[1]: the node id 'a' is used twice"},
        Malformed{"cytoscapeNoId", "bad.json", "{\"elements\": {\"nodes\": [{\"data\": {\"name\": \"x\"}}]}}",
                  "bad.json:1: elements.nodes[0]: a node without an \"id\""},
        Malformed{"jsonNotAGraph", "bad.json", "[1, 2, 3]", "bad.json: top level: "},
        Malformed{"jsonRepeatedKey", "bad.json", "{\"nodes\": [{\"id\": 1}],\n \"links\": [],\n \"links\": [{}]}",
                  "bad.json:3: the key 'links' appears twice in one object"},
        Malformed{"jsonRepeatedEscapedKey", "bad.json", "{\"nodes\": [{\"id\": 1, \"x\": {}, \"\\u0078\": 2}]}",
                  "bad.json:1: the key 'x' appears twice in one object"},
        Malformed{"csvUnterminatedQuote", "bad.csv", "source,target\na,b\n\"c,d\ne,f\n", "bad.csv:3: a quoted field is never closed"},
        Malformed{"csvFieldCount", "bad.csv", "source,target,w\na,b,1\nb,c\n", "bad.csv:3: 2 fields where the header has 3"},
        Malformed{"csvOneFieldAfterPairs", "bad.csv", "source,target\na,b\r\nc,d\n\ne\n", "bad.csv:5: 1 fields where the header has 2"},
        Malformed{"csvThreeFieldsAfterPairs", "bad.csv", "source,target\na,b\nc,d,e\n", "bad.csv:3: 3 fields where the header has 2"},
        Malformed{"csvEmptySourceAfterPairs", "bad.csv", "source,target\na,b\n,c\n", "bad.csv:3: an edge without a source"},
        Malformed{"csvQuoteInside", "bad.csv", "source,target\na,b\"c\n", "bad.csv:2: a quote inside an unquoted field"},
        Malformed{"csvEmptyEnd", "bad.csv", "source,target\na,\n", "bad.csv:2: an edge without a target"},
        Malformed{"tsvFieldCount", "bad.tsv", "source\ttarget\na\tb\tc\n", "bad.tsv:2: 3 fields where the header has 2"},
        Malformed{"unknownFormat", "what.bin", std::string("\x7f" "ELF\x02\x01\x01 binary", 14), "what.bin: not a graph file of a known format; readable are DOT"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

// ---- format detection --------------------------------------------------------------------------

struct Detection {
  const char* name;
  // Often at odds with the content, such as GraphML in "g.dot". The content has to win over the
  // extension.
  const char* file;
  // A std::string because some entries hold gzip data, which can contain zero bytes that would cut
  // a C string short.
  std::string text;
  GraphFormat format;
  const char* nodes; // as read
};

class FormatDetection : public ::testing::TestWithParam<Detection> {};

// This and the samples below describe one and the same graph, a directed edge from a to b, so a
// single expected edge list serves all of them. The XML declaration and the comment come before
// the root element, and detection has to look past both.
const char* const GRAPHML_AB = "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">"
                               "<graph edgedefault=\"directed\"><node id=\"a\"/><node id=\"b\"/><edge source=\"a\" target=\"b\"/>"
                               "</graph></graphml>\n";
// Starts with "Creator" and not with "graph", so the first word alone doesn't have to be the
// graph. The ids are 0 and 1, and the expected names "a b" come from the labels.
const char* const GML_AB = "Creator \"hand\"\ngraph [\n directed 1\n node [ id 0 label \"a\" ]\n node [ id 1 label \"b\" ]\n"
                           " edge [ source 0 target 1 ]\n]\n";
// Opens with an XML declaration just as GraphML does. What tells the two apart is the root
// element.
const char* const GEXF_AB = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gexf xmlns=\"http://gexf.net/1.3\" version=\"1.3\"><graph>"
                            "<nodes><node id=\"a\"/><node id=\"b\"/></nodes><edges><edge source=\"a\" target=\"b\"/></edges>"
                            "</graph></gexf>\n";
const char* const JSON_AB = "{\"directed\": true, \"nodes\": [{\"id\": \"a\"}, {\"id\": \"b\"}], \"links\": [{\"source\": \"a\", \"target\": \"b\"}]}";
// The flat Cytoscape form: nodes and edges share one array, and an element with a source and a
// target is an edge. The expected nodes are "a b", so the edge's id "e" must not turn into a node.
const char* const CYTOSCAPE_AB = "{\"elements\": [{\"data\": {\"id\": \"a\"}}, {\"data\": {\"id\": \"b\"}},"
                                 " {\"data\": {\"id\": \"e\", \"source\": \"a\", \"target\": \"b\"}}]}";
// Vertices are numbered from 1 and the arc "1 2" refers to those numbers, while the names come
// from the quoted labels.
const char* const PAJEK_AB = "% comment\n*Vertices 2\n1 \"a\"\n2 \"b\"\n*Arcs\n1 2\n";
const char* const CSV_AB = "source,target\na,b\n";
const char* const DOT_AB = "/* a comment */\n// another\ndigraph { a -> b }\n";
// A std::string, so that BOM + DOT_AB joins text. Two char pointers can't be added in C++.
const std::string BOM = "\xEF\xBB\xBF";

// Checks the reported format as well as the graph, since a wrong parser might by chance find the
// same nodes.
TEST_P(FormatDetection, readsTheContentWhateverTheName) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(GetParam().file).toStdString();
  writeFile(path, GetParam().text);
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<Graph> g(zvr::importGraphFile(path, error, &info));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(info.format, GetParam().format);
  EXPECT_EQ(nodeList(g.get()), GetParam().nodes);
  EXPECT_EQ(edgeList(g.get()), "a>b");
}

// "csvGzippedTwice" is two gzip members one after the other, split inside the word "target". A
// reader that stops after the first would see just "source,tar". In "graphologyJson" the node's
// key is its id, and the "id" of 9 among its attributes must not replace it. In the last entry the
// mark is inside the compressed data, so it has to be dropped after unpacking, not before.
INSTANTIATE_TEST_SUITE_P(
    Files, FormatDetection,
    ::testing::Values(Detection{"graphmlAsDot", "g.dot", GRAPHML_AB, GraphFormat::GRAPHML, "a b"},
                      Detection{"gmlAsGraphml", "g.graphml", GML_AB, GraphFormat::GML, "a b"},
                      Detection{"gexfAsXml", "g.xml", GEXF_AB, GraphFormat::GEXF, "a b"},
                      Detection{"dotAsJson", "g.json", DOT_AB, GraphFormat::DOT, "a b"},
                      Detection{"jsonAsTxt", "g.txt", JSON_AB, GraphFormat::JSON, "a b"},
                      Detection{"cytoscapeWithoutExtension", "graph", CYTOSCAPE_AB, GraphFormat::JSON, "a b"},
                      Detection{"graphologyJson", "g.json",
                                "{\"options\": {\"type\": \"directed\", \"multi\": false}, \"attributes\": {}, \"nodes\": "
                                "[{\"key\": \"a\", \"attributes\": {\"id\": 9}}, {\"key\": \"b\"}], \"edges\": [{\"key\": "
                                "\"geid_1\", \"source\": \"a\", \"target\": \"b\"}]}",
                                GraphFormat::JSON, "a b"},
                      Detection{"pajekAsCsv", "g.csv", PAJEK_AB, GraphFormat::PAJEK, "a b"},
                      Detection{"csvAsDat", "g.dat", CSV_AB, GraphFormat::CSV, "a b"},
                      Detection{"dotGzipped", "g.gv.gz", gzipped(DOT_AB), GraphFormat::DOT, "a b"},
                      Detection{"graphmlGzippedAsDat", "g.dat", gzipped(GRAPHML_AB), GraphFormat::GRAPHML, "a b"},
                      Detection{"csvGzippedTwice", "g.csv.gz", gzipped("source,tar") + gzipped("get\na,b\n"), GraphFormat::CSV, "a b"},
                      Detection{"dotWithMark", "g.dot", BOM + DOT_AB, GraphFormat::DOT, "a b"},
                      Detection{"graphmlWithMark", "g.graphml", BOM + GRAPHML_AB, GraphFormat::GRAPHML, "a b"},
                      Detection{"gmlWithMark", "g.gml", BOM + GML_AB, GraphFormat::GML, "a b"},
                      Detection{"gexfWithMark", "g.gexf", BOM + GEXF_AB, GraphFormat::GEXF, "a b"},
                      Detection{"jsonWithMark", "g.json", BOM + JSON_AB, GraphFormat::JSON, "a b"},
                      Detection{"pajekWithMark", "g.net", BOM + PAJEK_AB, GraphFormat::PAJEK, "a b"},
                      Detection{"csvWithMark", "g.csv", BOM + CSV_AB, GraphFormat::CSV, "a b"},
                      Detection{"dotGzippedWithMark", "g.dot.gz", gzipped(BOM + DOT_AB), GraphFormat::DOT, "a b"}),
    [](const ::testing::TestParamInfo<Detection>& info) { return std::string(info.param.name); });

// ---- what is not a regular file, and odd names -------------------------------------------------

TEST(GraphFileOpening, fifosDevicesAndFoldersAreRefusedWithoutBlocking) {
  QTemporaryDir dir;
  const std::string fifo = dir.filePath("pipe.dot").toStdString();
  // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody does
  // here. A reader that opens it the ordinary way would hang this test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* message;
  };
  // /dev/null would look like an empty file and /dev/zero has no end, so both have to be refused
  // for what they are and not for what can be read from them.
  for (const Case& c : {Case{fifo, "not a regular file"}, Case{"/dev/null", "not a regular file"},
                        Case{"/dev/zero", "not a regular file"}, Case{dir.path().toStdString(), "is a directory"},
                        Case{dir.filePath("none.graphml").toStdString(), "No such file or directory"}}) {
    std::string error;
    std::unique_ptr<Graph> g(zvr::importGraphFile(c.path, error));
    EXPECT_EQ(g, nullptr) << c.path;
    // The message is a char pointer, so it's wrapped in a std::string to compare the text and not
    // the address. The folder's message alone has the extra ending.
    EXPECT_EQ(error, c.path + ": " + c.message + (std::string(c.message) == "is a directory" ? ", not a graph file" : ""))
        << error;
  }
}

TEST(GraphFileOpening, aNameThatIsNotValidUtf8Opens) {
  QTemporaryDir dir;
  // Joined from byte strings, because a QString can't carry the bytes FF and FE unchanged. The
  // literal is split before "af", as those letters are hexadecimal digits and would otherwise be
  // taken into the escape.
  const std::string path = dir.path().toStdString() + "/gr\xff\xfe" "af.dot";
  writeFile(path, "digraph { a -> b }");
  std::string error;
  std::unique_ptr<Graph> g(zvr::importGraphFile(path, error));
  EXPECT_TRUE(g) << error;
  if (g) { EXPECT_EQ(edgeList(g.get()), "a>b"); }
  std::remove(path.c_str()); // the temporary folder cannot name it
}

TEST(GraphFileOpening, truncatedGzipIsAnErrorNamingTheByte) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("g.dot.gz").toStdString();
  // The newlines after the closing brace are harmless to DOT and just make the data longer. Half
  // of the packed bytes are then written, so the stream begins properly and breaks off before its
  // end.
  std::string packed = gzipped(std::string(DOT_AB) + std::string(2000, '\n'));
  writeFile(path, packed.substr(0, packed.size() / 2));
  std::string error;
  EXPECT_EQ(std::unique_ptr<Graph>(zvr::importGraphFile(path, error)), nullptr);
  // Compares up to "at byte " and leaves the number open, since the position depends on how zlib
  // packed the data.
  EXPECT_EQ(error.rfind(path + ": corrupt or truncated gzip data at byte ", 0), 0u) << error;
}

// ---- attributes into properties and drawing roles ----------------------------------------------

TEST(GraphFileReading, degreesArePropertiesUnlessTheFileHasThem) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("g.csv").toStdString();
  // The nodes are numbered by first appearance: a is 0, b is 1, c is 2. Two edges leave a and none
  // enters it, and c is entered twice, by a>c and by its own loop.
  writeFile(path, "source,target\na,b\na,c\nc,c\n");
  std::string error;
  std::unique_ptr<Graph> g(zvr::importGraphFile(path, error));
  ASSERT_TRUE(g) << error;
  const auto n = nodesOf(g.get());
  for (const char* name : {"degree", "indegree", "outdegree"})
    ASSERT_NE(dynamic_cast<zvr::DoubleProperty*>(g->getProperty(name)), nullptr) << name;
  auto value = [&](const char* name, node x) { return g->getProperty<zvr::DoubleProperty>(name)->getNodeValue(x); };
  EXPECT_EQ(value("outdegree", n[0]), 2);
  EXPECT_EQ(value("indegree", n[0]), 0);
  EXPECT_EQ(value("indegree", n[2]), 2);
  // Compared with the graph's own count and not with a number, so this test doesn't settle how
  // often a self-loop counts in the degree.
  EXPECT_EQ(value("degree", n[2]), g->deg(n[2]));

  // A file's own "degree" wins.
  writeFile(path, "{\"nodes\": [{\"id\": 1, \"degree\": 42}, {\"id\": 2, \"degree\": 7}], \"links\": [{\"source\": 1, \"target\": 2}]}");
  // The path still ends in ".csv" although it now holds JSON, which works because the content
  // decides. The reset deletes the first graph, so the nodes in n no longer apply and nodesOf() is
  // called afresh below.
  g.reset(zvr::importGraphFile(path, error));
  ASSERT_TRUE(g) << error;
  // Node 1 has a single edge, so 42 can only come from the file. The file gives no "outdegree", so
  // that one is still computed, as 1.
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>("degree")->getNodeValue(nodesOf(g.get())[0]), 42);
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>("outdegree")->getNodeValue(nodesOf(g.get())[0]), 1);
}

TEST(GraphFileReading, gexfVizAndCytoscapePositionsAreTheDrawing) {
  QTemporaryDir dir;
  const std::string gexf = dir.filePath("g.gexf").toStdString();
  // The attribute is declared with id 0 and title "score", and the node's value refers to it by
  // that id. The property is expected under the title. The node n2 has neither label, position nor
  // colour, to show what is filled in.
  writeFile(gexf, "<gexf xmlns=\"http://gexf.net/1.2draft\" xmlns:viz=\"http://gexf.net/1.2draft/viz\" version=\"1.2\">"
                  "<graph defaultedgetype=\"undirected\"><attributes class=\"node\"><attribute id=\"0\" title=\"score\" type=\"float\"/>"
                  "</attributes><nodes><node id=\"n1\" label=\"One\"><attvalues><attvalue for=\"0\" value=\"2.5\"/></attvalues>"
                  "<viz:color r=\"10\" g=\"20\" b=\"30\"/><viz:position x=\"1\" y=\"2\" z=\"0\"/><viz:size value=\"3\"/></node>"
                  "<node id=\"n2\"/></nodes><edges><edge source=\"n1\" target=\"n2\" weight=\"0.5\"/></edges></graph></gexf>");
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<Graph> g(zvr::importGraphFile(gexf, error, &info));
  ASSERT_TRUE(g) << error;
  EXPECT_FALSE(info.directed);
  const auto n = nodesOf(g.get());
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>("score")->getNodeValue(n[0]), 2.5);
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>("weight")->getEdgeValue(edgesOf(g.get())[0]), 0.5);
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(n[0]), "One");
  // A node without a label shows its id, so a drawing has no blank nodes.
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(n[1]), "n2");
  EXPECT_EQ(g->getProperty<zvr::LayoutProperty>(names::LAYOUT)->getNodeValue(n[0]), Coord(1, 2, 0));
  // The file gives red, green and blue but no alpha, and the colour is expected to be opaque.
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(names::COLOR)->getNodeValue(n[0]), Color(10, 20, 30, 255));

  const std::string cy = dir.filePath("g.cyjs").toStdString();
  writeFile(cy, "{\"data\": {\"name\": \"net\"}, \"elements\": {\"nodes\": [{\"data\": {\"id\": \"x\", \"name\": \"Ex\", \"rank\": 3},"
                " \"position\": {\"x\": 10, \"y\": 20}}, {\"data\": {\"id\": \"y\"}, \"position\": {\"x\": 0, \"y\": 0}}],"
                " \"edges\": [{\"data\": {\"id\": \"e1\", \"source\": \"x\", \"target\": \"y\", \"interaction\": \"pp\"}}]}}");
  g.reset(zvr::importGraphFile(cy, error, &info));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(g->getName(), "net");
  const auto m = nodesOf(g.get());
  // The Cytoscape "id" becomes the node's name and the "name" in its data becomes the label, so
  // ids remain unique even where labels repeat.
  EXPECT_EQ(nameOf(g.get(), m[0]), "x");
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(m[0]), "Ex");
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>("rank")->getNodeValue(m[0]), 3);
  EXPECT_EQ(g->getProperty<zvr::StringProperty>("interaction")->getEdgeValue(edgesOf(g.get())[0]), "pp");
  // Screen coordinates: y down becomes y up.
  EXPECT_EQ(g->getProperty<zvr::LayoutProperty>(names::LAYOUT)->getNodeValue(m[0]), Coord(10, -20, 0));
}

TEST(GraphFileReading, csvNodeTableNumbersItsNodesFirstAndGivesTheirAttributes) {
  QTemporaryDir dir;
  const std::string edges = dir.filePath("e.tsv").toStdString(), nodes = dir.filePath("n.csv").toStdString();
  // The columns are in an unusual order, so the header has to decide their meaning: the row "1, b,
  // a" is weight 1 on an edge from a to b. The edge file is tab separated while the node table
  // uses commas, so each file needs its own separator.
  writeFile(edges, "weight\tto\tfrom\n1\tb\ta\n2\tz\tb\n");
  // Node b comes before a, "lonely" has no edge, and z is missing from the table. The expected
  // order is the table's first, then the nodes met in the edges: "b lonely a z". Doubled quotes
  // inside a quoted field stand for one quote.
  writeFile(nodes, "id,label,x,y,color\nb,Bee,1,2,#ff0000\nlonely,,0,0,\na,\"A, \"\"the\"\" first\",3,4,blue\n");
  std::string error;
  zvr::GraphReadOptions options;
  options.csvNodeTable = nodes;
  std::unique_ptr<Graph> g(zvr::importGraphFile(edges, error, nullptr, options));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(nodeList(g.get()), "b lonely a z");
  EXPECT_EQ(edgeList(g.get()), "a>b b>z");
  const auto n = nodesOf(g.get());
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(n[2]), "A, \"the\" first");
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(n[1]), "lonely");
  EXPECT_EQ(g->getProperty<zvr::LayoutProperty>(names::LAYOUT)->getNodeValue(n[0]), Coord(1, 2, 0));
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(names::COLOR)->getNodeValue(n[0]), Color(255, 0, 0, 255));
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(names::COLOR)->getNodeValue(n[2]), Color(0, 0, 255, 255));
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>("weight")->getEdgeValue(edgesOf(g.get())[1]), 2);

  writeFile(nodes, "id,kind\na,x\na,y\n");
  EXPECT_EQ(std::unique_ptr<Graph>(zvr::importGraphFile(edges, error, nullptr, options)), nullptr);
  EXPECT_EQ(error, nodes + ":3: the node id 'a' is used twice");
}

} // namespace

namespace {

TEST(GraphFileReading, csvIdsAreTextEvenWhenTheyLookLikeNumbers) {
  QTemporaryDir dir;
  const std::string edges = dir.filePath("e.csv").toStdString(), nodes = dir.filePath("n.csv").toStdString();
  // As numbers, 1 and 01 would be one node, and +1 would join them. The last row has quotes around
  // its 1, which belong to the CSV syntax and not to the id, so it's a self-loop on node 1.
  writeFile(edges, "source,target\n1,01\n01,x\n1,2\n-1,+1\n99999999999999,2\n1,\"1\"\n");
  writeFile(nodes, "id,kind\n2,two\n");
  std::string error;
  zvr::GraphReadOptions options;
  options.csvNodeTable = nodes;
  std::unique_ptr<Graph> g(zvr::importGraphFile(edges, error, nullptr, options));
  ASSERT_TRUE(g) << error;
  // Node 2 comes first because the node table lists it. The others follow in the order in which
  // the edges mention them.
  EXPECT_EQ(nodeList(g.get()), "2 1 01 x -1 +1 99999999999999");
  EXPECT_EQ(edgeList(g.get()), "1>01 01>x 1>2 -1>+1 99999999999999>2 1>1");
  EXPECT_EQ(g->getProperty<zvr::StringProperty>("kind")->getNodeValue(nodesOf(g.get())[0]), "two");
}

// An edge column called "name": the node ids hold "name", so the file's own attribute goes to
// "name.attribute", as numbers.
TEST(GraphFileReading, csvNumericEdgeColumnCalledNameIsAnAttributeBesideTheIds) {
  std::string error;
  std::unique_ptr<Graph> g(zvr::importGraphBytes("source,target,name\na,b,2\nb,b,3.5\n", "e.csv", error));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(edgeList(g.get()), "a>b b>b");
  // The column is read through the numeric property type, with one whole and one fractional value,
  // so both have to arrive as numbers of the same property.
  const auto* values = g->getProperty<zvr::DoubleProperty>("name.attribute");
  EXPECT_EQ(values->getEdgeValue(edgesOf(g.get())[0]), 2);
  EXPECT_EQ(values->getEdgeValue(edgesOf(g.get())[1]), 3.5);
}

} // namespace

// ---- the format registry -----------------------------------------------------------------------

#include "host/core/BooleanProperty.h"
#include "host/core/IntegerProperty.h"
#include "host/core/SizeProperty.h"
#include "host/core/formats/GraphFormatRegistry.h"
#include "host/core/formats/GraphSource.h"

#include <QProcess>

#include <set>
#include <sstream>

namespace {

using zvr::GraphFormatModule;

// Takes a plain function pointer, so a lambda passed here can't capture anything. The modules stay
// in the registry's hands and the result holds just pointers to them, in registry order.
std::vector<const GraphFormatModule*> modulesThat(bool (*keep)(const zvr::GraphFormatCapabilities&)) {
  std::vector<const GraphFormatModule*> out;
  for (const GraphFormatModule* module : zvr::graphFormatModules())
    if (keep(module->description().capabilities)) out.push_back(module);
  return out;
}

// gtest puts this into the test's name, so a module's name has to be made of letters, digits and
// underscores and differ from the others.
std::string moduleName(const ::testing::TestParamInfo<const GraphFormatModule*>& info) {
  return info.param->description().name;
}

TEST(GraphFormatRegistry, namesAndExtensionsLeadBackToTheirModule) {
  // Collected over all modules. insert().second is false for a value that is already there, which
  // is how a name or extension claimed by two modules is caught.
  std::set<std::string> names, extensions;
  for (const GraphFormatModule* module : zvr::graphFormatModules()) {
    const zvr::GraphFormatDescription& d = module->description();
    SCOPED_TRACE(d.name);
    EXPECT_TRUE(names.insert(d.name).second) << "two modules named " << d.name;
    EXPECT_EQ(zvr::findGraphFormat(d.name), module);
    EXPECT_FALSE(d.extensions.empty());
    EXPECT_FALSE(d.description.empty());
    for (const std::string& extension : d.extensions) {
      EXPECT_TRUE(extensions.insert(extension).second) << "." << extension << " is claimed twice";
      // The second name has a dot in its folder, a capital letter and a ".gz" at the end. None of
      // these may mislead the lookup, which has to use the extension just before ".gz".
      for (const std::string& file : {"g." + extension, "dir.x/G." + extension + ".gz"})
        EXPECT_EQ(zvr::graphFormatForFileName(file), module) << file;
    }
    // A module without an enum value of its own reports UNKNOWN. It can be found by name or
    // extension but not by enum, so these two checks don't apply to it.
    if (d.format != GraphFormat::UNKNOWN) {
      EXPECT_EQ(zvr::findGraphFormat(d.format), module);
      EXPECT_EQ(zvr::graphFormatName(d.format), d.name);
    }
    const std::string list = zvr::graphFormatList(false);
    EXPECT_NE(list.find(d.name + " (." + d.extensions.front()), std::string::npos) << list;
    // The filter is asked for with the module's own write flag, so a format that can be written is
    // looked for in one filter and a read-only format in the other. Either way it has to be
    // listed.
    EXPECT_EQ(zvr::graphFileDialogFilter(d.capabilities.write).find(d.name + " (*." + d.extensions.front()) != std::string::npos,
              true);
  }
  // Looking up a name ignores upper and lower case, and an unknown name or extension gives null,
  // not some default format.
  EXPECT_EQ(zvr::findGraphFormat("graphml"), zvr::findGraphFormat("GraphML"));
  EXPECT_EQ(zvr::findGraphFormat("nosuch"), nullptr);
  EXPECT_EQ(zvr::graphFormatForFileName("g.png"), nullptr);
}

// The README's table of formats is the registry's.
TEST(GraphFormatRegistry, theReadmeTableIsTheRegistrys) {
  const std::string table = readertest::readmeBlockAfter("made by zvr::graphFormatTable()");
  EXPECT_EQ(table, zvr::graphFormatTable())
      << "the README's table of formats is not the registry's; write it anew with scripts/update-readme-formats.sh BUILD "
         "(it pastes `zavora formats --markdown` below the marker line):\n"
      << zvr::graphFormatTable();
}

// ---- every writer on an awkward graph ----------------------------------------------------------

/// Names every writer must keep apart and readable: a quote, backslashes (one ending the name),
/// a newline, a leading '%', UTF-8, Latin-1 bytes (invalid UTF-8) one of which meets a UTF-8 name
/// once repaired, a NUL byte.
const std::vector<std::string> AWKWARD_NAMES = {
    "plain", "quo\"te", "back\\slash", "trail\\", "new\nline", "%1", "M\xc3\xbcller", "M\xfcller", "M\xf6ller",
    std::string("nul\0byte", 8)};
/// As every format reads them back.
const std::vector<std::string> AWKWARD_NAMES_READ = {
    "plain", "quo\"te", "back\\slash", "trail\\", "new\nline", "%1", "M\xc3\xbcller", "M\xc3\xbcller~2", "M\xc3\xb6ller",
    "nul\xe2\x90\x80" "byte"};

/// A graph with what the writers used to lose: attributes of every type given to some elements
/// only, text that looks like a number, an attribute called "id", an edge colour without any
/// node colour, numbers a reader refuses, a multi-edge and a self-loop.
std::unique_ptr<Graph> awkwardGraph() {
  std::unique_ptr<Graph> g(zvr::newGraph());
  g->setName("awk");
  std::vector<node> n;
  // One node for each entry of AWKWARD_NAMES, so an index is shared by the node, its raw name and
  // its entry in AWKWARD_NAMES_READ. A new name belongs at the end of both lists, as the edges and
  // attributes below use fixed positions.
  g->addNodes(AWKWARD_NAMES.size(), &n);
  auto* names_ = g->getLocalProperty<zvr::StringProperty>("name");
  for (size_t i = 0; i < n.size(); ++i) names_->setNodeValue(n[i], AWKWARD_NAMES[i]);
  // The last edge runs from n[7] to n[6], against the node order. A format that sorts the ends of
  // an edge would turn it round, which the directed pass then notices.
  std::vector<edge> e{g->addEdge(n[0], n[1]), g->addEdge(n[0], n[1]), g->addEdge(n[2], n[2]), g->addEdge(n[3], n[4]),
                      g->addEdge(n[7], n[6])};
  g->getLocalProperty<zvr::BooleanProperty>("flag")->setNodeValue(n[1], true);
  auto* count = g->getLocalProperty<zvr::IntegerProperty>("count");
  // Two of the ten nodes have a count. The others must come back without one, and the negative
  // value shows that the sign is kept.
  count->setNodeValue(n[0], 7);
  count->setNodeValue(n[2], -3);
  auto* score = g->getLocalProperty<zvr::DoubleProperty>("score");
  score->setNodeValue(n[0], 3e-4);
  score->setNodeValue(n[1], 1e300);
  score->setNodeValue(n[3], 1e-310); // subnormal: no reader takes it
  auto* code = g->getLocalProperty<zvr::StringProperty>("code");
  // "007" loses its zeros if anything on the way takes it for a number. The other text combines a
  // tab with the characters that XML has to escape.
  code->setNodeValue(n[0], "007");
  code->setNodeValue(n[5], "tab\there & <there>");
  // Clashes with the id that many formats keep for the node itself. The attribute must neither
  // replace that id nor get lost.
  g->getLocalProperty<zvr::StringProperty>("id")->setNodeValue(n[0], "own id");
  names_->setEdgeValue(e[3], "edge name"); // an edge attribute called "name"
  auto* weight = g->getLocalProperty<zvr::DoubleProperty>("weight");
  // Edges 1, 3 and 4 stay without a weight. Reading back later counts the weighted edges to see
  // that none of them got a 0 instead.
  weight->setEdgeValue(e[0], 2.5);
  weight->setEdgeValue(e[2], -1);
  g->getLocalProperty<zvr::ColorProperty>(names::COLOR)->setEdgeValue(e[1], Color(200, 10, 20, 255));
  auto* layout = g->getLocalProperty<zvr::LayoutProperty>(names::LAYOUT);
  layout->setNodeValue(n[0], Coord(1e35f, -2, 0)); // beyond what any reader takes
  layout->setNodeValue(n[1], Coord(0.5f, 1e-40f, 0)); // subnormal
  g->getLocalProperty<zvr::SizeProperty>(names::SIZE)->setNodeValue(n[2], zvr::Size(3e6f, 2, 1));
  return g;
}

/// What the readers cannot yet do with what the writers write (the readers' own gaps).
struct ReaderGaps {
  bool percentNames = true; // DOT: Graphviz (2.43) renames the nodes whose name starts with '%'
};

// Keyed by the module's name, so formats without an entry here are held to everything. A gap skips
// just the comparison it names, and the nodes concerned must still be there and differ from each
// other.
ReaderGaps readerGaps(const GraphFormatModule* module) {
  ReaderGaps gaps;
  if (module->description().name == "DOT") gaps.percentNames = false;
  return gaps;
}

// Runs each test below once for every module in the table. gtest builds a new fixture for each
// run, so a module gets a temporary folder of its own.
class EveryWriter : public ::testing::TestWithParam<const GraphFormatModule*> {
protected:
  // Exports the graph with the module under test, then reads it back through the general import.
  // It uses EXPECT because gtest's ASSERT macros can't stand in a function that returns a value.
  // Callers therefore have to check the returned graph for null themselves.
  std::unique_ptr<Graph> writeAndRead(Graph* graph, bool directed, std::string& firstFile, zvr::GraphFileInfo& info) {
    const GraphFormatModule* module = GetParam();
    const std::string path = dir.filePath(QString::fromStdString("g." + module->description().extensions.front())).toStdString();
    zvr::GraphWriteOptions options;
    options.directed = directed;
    std::string error;
    // Passes the module itself and not an enum value, so a module that has no value in GraphFormat
    // can be tested too.
    EXPECT_TRUE(zvr::exportGraph(graph, path, error, *module, options)) << error;
    std::ifstream in(path, std::ios::binary);
    // The raw bytes of the main file, kept for the failure messages. A format that writes several
    // files shows just its first one here.
    firstFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    zvr::GraphReadOptions read;
    // A format spread over several files keeps its node attributes in a second one, and the reader
    // opens that when its path is given.
    if (module->description().capabilities.multiFile) read.csvNodeTable = zvr::csvNodeTablePath(path);
    std::unique_ptr<Graph> back(zvr::importGraphFile(path, error, &info, read));
    EXPECT_TRUE(back) << error << "\n" << firstFile;
    return back;
  }
  QTemporaryDir dir;
};

TEST_P(EveryWriter, detectionOfItsOwnOutputPicksIt) {
  auto g = awkwardGraph();
  std::string error;
  std::vector<zvr::GraphOutputFile> files;
  // Calls the module directly, without a file, and collects its output in memory.
  ASSERT_TRUE(GetParam()->write(g.get(), zvr::GraphWriteOptions(), "", files, error)) << error;
  ASSERT_FALSE(files.empty());
  // Where several files were written, the first one has to be enough to recognise the format.
  EXPECT_EQ(zvr::detectGraphFormatModule(files.front().bytes, ""), GetParam()) << files.front().bytes;
}

// Every element gives the attribute, one of them its type's default (0, false): the default is
// that element's own value too, and is written back. (A kind whose every value is the default
// still reads as having none: nothing in the model tells it apart.)
TEST_P(EveryWriter, writesBackGivenValuesThatAreTheDefault) {
  std::string error;
  std::unique_ptr<Graph> given(zvr::importGraphBytes(
      "{\"nodes\": [{\"id\": \"a\", \"n\": 0, \"f\": false}, {\"id\": \"b\", \"n\": 1, \"f\": true}], \"links\": "
      "[{\"source\": \"a\", \"target\": \"b\", \"w\": 0}, {\"source\": \"b\", \"target\": \"a\", \"w\": 2}]}",
      "given.json", error));
  ASSERT_TRUE(given) << error;
  std::string text;
  zvr::GraphFileInfo info;
  std::unique_ptr<Graph> back = writeAndRead(given.get(), true, text, info);
  ASSERT_TRUE(back);
  // Whatever the module under test, the result is rendered as JSON, whose writer leaves out values
  // that weren't given. So one kind of text shows for all formats whether a 0 is still known as
  // given.
  const std::string json = zvr::graphText(back.get(), GraphFormat::JSON);
  const size_t a = json.find("\"id\": \"a\"");
  ASSERT_NE(a, std::string::npos) << json;
  // Cuts out the object of node a, from the last "{" before its id to the first "}" after it. This
  // works as long as the node's attributes hold no objects of their own. Without the cut, a value
  // of node b could satisfy the checks below.
  const std::string nodeA = json.substr(json.rfind('{', a), json.find('}', a) - json.rfind('{', a));
  EXPECT_NE(nodeA.find("\"n\": 0"), std::string::npos) << nodeA << "\n" << text;
  // Looks for the key alone and leaves the value open, since a format without a boolean type may
  // bring false back in another form.
  EXPECT_NE(nodeA.find("\"f\": "), std::string::npos) << nodeA << "\n" << text;
  EXPECT_NE(json.find("\"w\": 0"), std::string::npos) << json << "\n" << text;
}

TEST_P(EveryWriter, readsBackWhatTheFormatHolds) {
  // What the module declares about itself decides which checks apply. A capability that is
  // declared and not kept fails here, while one that isn't declared is skipped.
  const zvr::GraphFormatCapabilities& can = GetParam()->description().capabilities;
  const ReaderGaps gaps = readerGaps(GetParam());
  for (bool directed : {true, false}) {
    SCOPED_TRACE(directed ? "directed" : "undirected");
    auto original = awkwardGraph();
    std::string text;
    zvr::GraphFileInfo info;
    std::unique_ptr<Graph> g = writeAndRead(original.get(), directed, text, info);
    ASSERT_TRUE(g);
    EXPECT_EQ(info.formatName, GetParam()->description().name);
    const auto n = nodesOf(g.get());
    // An ASSERT, because the code below indexes n and AWKWARD_NAMES_READ side by side and must not
    // go on with fewer nodes.
    ASSERT_EQ(n.size(), AWKWARD_NAMES_READ.size()) << text;
    std::set<std::string> distinct;
    for (size_t i = 0; i < n.size(); ++i) {
      distinct.insert(nameOf(g.get(), n[i]));
      // Skips the comparison for "%1" where the reader renames it. The name is already in the set
      // by now, so it still counts in the check that all names differ.
      if (AWKWARD_NAMES_READ[i][0] == '%' && !gaps.percentNames) continue;
      EXPECT_EQ(nameOf(g.get(), n[i]), AWKWARD_NAMES_READ[i]) << i << "\n" << text;
    }
    EXPECT_EQ(distinct.size(), n.size());
    const auto e = edgesOf(g.get());
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(g->source(e[1]), n[0]);
    EXPECT_EQ(g->target(e[1]), n[1]);
    EXPECT_EQ(g->source(e[2]), g->target(e[2])) << "the self-loop";
    // In an undirected graph the two ends have no order to keep, so this is checked in the
    // directed pass alone.
    if (directed) { EXPECT_EQ(g->source(e[4]), n[7]); }
    if (can.graphAttributes) { EXPECT_EQ(g->getName(), "awk"); }

    // Types and missing values.
    auto* count = g->getProperty("count");
    ASSERT_NE(count, nullptr);
    // Goes through the text form, so the property may be an integer or a floating-point one. A
    // format without an integer type passes as well, whether it gives "-3" or "-3.0".
    EXPECT_EQ(std::stod(count->getNodeStringValue(n[2])), -3);
    auto* flag = g->getProperty("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getNodeStringValue(n[1]), "true");
    auto* score = dynamic_cast<zvr::DoubleProperty*>(g->getProperty("score"));
    ASSERT_NE(score, nullptr) << text;
    EXPECT_EQ(score->getNodeValue(n[0]), 3e-4);
    EXPECT_EQ(score->getNodeValue(n[1]), 1e300);
    EXPECT_EQ(score->getNodeValue(n[3]), 0) << "a subnormal number is written as 0";
    auto* code = g->getProperty("code");
    ASSERT_NE(code, nullptr);
    // Without types in the file a reader can't know that "007" was text, so the strict check is
    // limited to formats that store them.
    if (can.typedAttributes) {
      ASSERT_NE(dynamic_cast<zvr::StringProperty*>(code), nullptr) << "text that looks like a number stays text";
      EXPECT_EQ(code->getNodeStringValue(n[0]), "007");
    }
    EXPECT_EQ(code->getNodeStringValue(n[5]), "tab\there & <there>");
    // A format that needs "id" for its own structure has to move the attribute aside to "id_", so
    // either name is accepted as long as the value is there.
    PropertyInterface* id = g->getProperty("id") ? g->getProperty("id") : g->getProperty("id_");
    ASSERT_NE(id, nullptr) << "the attribute called id";
    EXPECT_EQ(id->getNodeStringValue(n[0]), "own id");
    // An edge's "name" attribute is read back as the file's own name attribute (name.attribute),
    // or as name_ where the format keeps "name" for its structure.
    PropertyInterface* edgeName = g->getProperty("name.attribute");
    // A property called "name.attribute" may be missing, or be there without this edge's value. In
    // both cases "name_" is tried next and then plain "name".
    if (edgeName == nullptr || edgeName->getEdgeStringValue(e[3]) != "edge name")
      edgeName = g->getProperty("name_") ? g->getProperty("name_") : g->getProperty("name");
    ASSERT_NE(edgeName, nullptr);
    EXPECT_EQ(edgeName->getEdgeStringValue(e[3]), "edge name") << text;
    auto* weight = dynamic_cast<zvr::DoubleProperty*>(g->getProperty("weight"));
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->getEdgeValue(e[0]), 2.5);
    EXPECT_EQ(weight->getEdgeValue(e[2]), -1);
    // The iterator comes as a raw pointer that belongs to the caller, so the unique_ptr deletes
    // it.
    std::unique_ptr<zvr::Iterator<edge>> weighted(weight->getNonDefaultValuatedEdges(g.get()));
    // Edges 0 and 2 have a weight and add 1 each, which makes 2. Edge 1 would add 100, so a total
    // of 102 points to the unweighted twin at once, and 3 or 4 to one of the last two edges.
    size_t weightedCount = 0;
    while (weighted->hasNext()) weightedCount += weighted->next() == e[1] ? 100 : 1;
    EXPECT_EQ(weightedCount, 2u) << "an edge without a weight gets none\n" << text;

    // Drawing.
    if (can.colors) {
      EXPECT_EQ(g->getProperty<zvr::ColorProperty>(names::COLOR)->getEdgeValue(e[1]), Color(200, 10, 20, 255)) << text;
    }
    if (can.positions) {
      auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
      // 1e35 fits a float but is limited to 1e7 on writing. The y of -2 in the same position stays
      // untouched, so the limit works on each coordinate by itself.
      EXPECT_EQ(layout->getNodeValue(n[0]), Coord(1e7f, -2, 0)) << "clamped to what the readers take";
      EXPECT_EQ(layout->getNodeValue(n[1]), Coord(0.5f, 0, 0));
    }
    // The width of 3e6 is cut to 1e6. Sizes have a lower limit than positions.
    if (can.sizes) { EXPECT_EQ(g->getProperty<zvr::SizeProperty>(names::SIZE)->getNodeValue(n[2])[0], 1e6f); }
  }
}

// Takes its parameters from the registry, so a new module that can both read and write is tested
// here without a change to this file.
INSTANTIATE_TEST_SUITE_P(Registry, EveryWriter,
                         ::testing::ValuesIn(modulesThat([](const zvr::GraphFormatCapabilities& c) { return c.read && c.write; })),
                         moduleName);

// ---- what networkx reads of our files ----------------------------------------------------------

const char* const NETWORKX_READ = R"(
import sys
import networkx as nx
path, fmt = sys.argv[1], sys.argv[2]
g = {'graphml': nx.read_graphml, 'gexf': nx.read_gexf, 'gml': lambda p: nx.read_gml(p, label='label')}[fmt](path)
print(g.is_directed(), g.number_of_nodes(), g.number_of_edges())
for n, d in g.nodes(data=True):
    print('node', repr(n), repr(d.get('score')), repr(d.get('code')), repr(d.get('count')))
for u, v, d in g.edges(data=True):
    print('edge', repr(u), repr(v), repr(d.get('weight')), repr(d.get('color', d.get('viz', {}).get('color'))))
)";

// Has the files read by another program, since a writer and a reader of our own could agree on the
// same mistake. It needs python3 with networkx on the machine and fails without them.
TEST(NetworkxReadsOurFiles, graphmlGexfAndGmlWithAwkwardNamesAndTypes) {
  QTemporaryDir dir;
  auto g = awkwardGraph();
  for (const char* format : {"graphml", "gexf", "gml"}) {
    SCOPED_TRACE(format);
    const std::string path = dir.filePath(QString("g.") + format).toStdString();
    std::string error;
    zvr::GraphWriteOptions options;
    // GML is written undirected and the other two directed, so both answers of is_directed() occur
    // in the output's first line.
    options.directed = std::string(format) != "gml";
    ASSERT_TRUE(zvr::exportGraph(g.get(), path, error, GraphFormat::UNKNOWN, options)) << error;
    QProcess python;
    python.start("python3", {"-c", NETWORKX_READ, QString::fromStdString(path), format});
    // Also false when python3 can't be started, so a missing interpreter ends the test here. The
    // limit is two minutes, in milliseconds.
    ASSERT_TRUE(python.waitForFinished(120000));
    const std::string out = python.readAllStandardOutput().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Ten nodes, none merged, and the multi-edge kept.
    EXPECT_EQ(out.substr(0, out.find('\n')), std::string(options.directed ? "True" : "False") + " 10 5") << out;
    // The script prints repr() of each value, so the expected texts are Python literals: a single
    // backslash in a name appears as two, and each of those needs two more in the C++ source.
    for (const char* expected : {"node 'quo\"te'", "node 'back\\\\slash'", "node 'trail\\\\'", "node 'new\\nline'", "node '%1'",
                                 "node 'Müller~2'", "node 'Möller'", "node 'nul\xe2\x90\x80" "byte'", "0.0003", "1e+300",
                                 "'007'", "'tab\\there & <there>'", "2.5"})
      EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    // The script prints the count last on a node's line, so "7" must be followed directly by the
    // newline; 7.0 wouldn't match. In the colour check below, (200, 10, 20, 255) is c8, 0a, 14 and
    // ff in hexadecimal, and None is the weight that this edge doesn't have.
    EXPECT_NE(out.find("'007' 7\n"), std::string::npos) << "count is an integer\n" << out;
    // networkx reads GEXF's viz elements of nodes only.
    if (std::string(format) != "gexf") { EXPECT_NE(out.find("None '#c80a14ff'"), std::string::npos) << "the edge colour\n" << out; }
  }
}

// ---- the words of each format's writer -----------------------------------------------------------

struct WrittenText {
  const char* name;
  GraphFormat format;
  // Fills an empty graph that the test owns. It's a std::function, so each entry can bring its own
  // lambda.
  std::function<void(Graph*)> build;
  // Pieces of text to be found, or not found, anywhere in the output. Their order and number
  // aren't checked, so an entry fixes the detail it is about and leaves the rest of the format
  // free.
  std::vector<std::string> present, absent;
};

class WriterText : public ::testing::TestWithParam<WrittenText> {};

TEST_P(WriterText, saysWhatItShould) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  GetParam().build(g.get());
  // No options are given, so the defaults apply and the expected texts show a directed graph, as
  // in "a" -> "b".
  const std::string text = zvr::graphText(g.get(), GetParam().format);
  for (const std::string& expected : GetParam().present) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  for (const std::string& unwanted : GetParam().absent) EXPECT_EQ(text.find(unwanted), std::string::npos) << unwanted << "\n" << text;
}

// The common start of the cases below. names_ needs at least two entries, as the first two are
// read without a check.
void twoNodesOneEdge(Graph* g, const std::vector<std::string>& names_ = {"a", "b"}) {
  std::vector<node> n;
  g->addNodes(2, &n);
  for (size_t i = 0; i < 2; ++i) g->getLocalProperty<zvr::StringProperty>("name")->setNodeValue(n[i], names_[i]);
  g->addEdge(n[0], n[1]);
}

void withScores(Graph* g) {
  twoNodesOneEdge(g);
  const auto n = nodesOf(g);
  g->getLocalProperty<zvr::DoubleProperty>("score")->setNodeValue(n[0], 3e-4);
  // Asking for the local property again gives the one made on the line above, so both scores end
  // up together. The value 2 is there because a real number in GML needs a point and has to appear
  // as 2.0.
  g->getLocalProperty<zvr::DoubleProperty>("score")->setNodeValue(n[1], 2);
}

void withEdgeWeightOnOneEdge(Graph* g) {
  twoNodesOneEdge(g);
  const auto n = nodesOf(g);
  // Adds a second edge from b back to a and gives the weight to that one. The first edge stays
  // without a weight, which must not be written as 0.
  g->getLocalProperty<zvr::DoubleProperty>("weight")->setEdgeValue(g->addEdge(n[1], n[0]), 4);
}

// The "absent" pieces hold the other half of each rule. "score 3.0E-4" must come without "3e-04",
// and the letter ü, code point 252, must appear as "&#252;" and not as its two UTF-8 bytes as
// well. An attribute that just edges have must not be declared for nodes too.
INSTANTIATE_TEST_SUITE_P(
    Formats, WriterText,
    ::testing::Values(
        WrittenText{"gmlRealsHaveAPoint", GraphFormat::GML, [](Graph* g) { withScores(g); }, {"score 3.0E-4", "score 2.0"}, {"3e-04", "multigraph"}},
        WrittenText{"gmlNonAsciiAsReferences", GraphFormat::GML,
                    [](Graph* g) { twoNodesOneEdge(g, {"M\xc3\xbcller", "say \"hi\"\n&"}); },
                    {"label \"M&#252;ller\"", "label \"say &quot;hi&quot;&#10;&amp;\""}, {"\xc3\xbc"}},
        WrittenText{"gmlMultigraphOnlyWithMultiEdges", GraphFormat::GML,
                    [](Graph* g) {
                      twoNodesOneEdge(g);
                      // A second edge between the same two nodes, in the same direction. This is
                      // what makes "multigraph 1" appear; the first entry has a single edge and
                      // expects the word to be absent.
                      g->addEdge(nodesOf(g)[0], nodesOf(g)[1]);
                    },
                    {"multigraph 1"}, {}},
        WrittenText{"dotMissingWeightIsNotWritten", GraphFormat::DOT, [](Graph* g) { withEdgeWeightOnOneEdge(g); },
                    {"\"a\" -> \"b\" [];", "\"b\" -> \"a\" [\"weight\"=\"4\"]"}, {"\"0\""}},
        WrittenText{"dotBackslashesAreNotDoubled", GraphFormat::DOT, [](Graph* g) { twoNodesOneEdge(g, {"a\\b", "%x"}); },
                    {"\"a\\b\"", "\"%x\""}, {"a\\\\b"}},
        // The graph's own attributes and its clusters (with theirs and their nodes) are written;
        // a sub-graph that is no cluster is not.
        WrittenText{"dotGraphAttributesAndClusters", GraphFormat::DOT,
                    [](Graph* g) {
                      twoNodesOneEdge(g);
                      g->setAttribute("bgcolor", "black");
                      g->setAttribute("charset", "latin1"); // read into UTF-8 already
                      Graph* cluster = g->addSubGraph(nullptr, "cluster_x");
                      // Node a belongs to both the outer and the inner cluster and is expected in
                      // both blocks. The inner block has to be nested in the outer one, two blanks
                      // further in.
                      cluster->addNode(nodesOf(g)[0]);
                      cluster->setAttribute("style", "filled");
                      Graph* inner = cluster->addSubGraph(nullptr, "cluster_in");
                      inner->addNode(nodesOf(g)[0]);
                      // Its name doesn't begin with "cluster", so it leaves no trace in the
                      // output. Node b, which it holds, still belongs to the graph itself.
                      g->addSubGraph(nullptr, "plain")->addNode(nodesOf(g)[1]);
                    },
                    {"  \"bgcolor\"=\"black\";\n", "subgraph \"cluster_x\" {\n    \"style\"=\"filled\";\n    \"a\";\n",
                     "    subgraph \"cluster_in\" {\n      \"a\";\n    }\n  }\n"},
                    {"plain", "charset"}},
        WrittenText{"graphmlEdgeColourWithoutNodeColours", GraphFormat::GRAPHML,
                    [](Graph* g) {
                      twoNodesOneEdge(g);
                      g->getLocalProperty<zvr::ColorProperty>(names::COLOR)->setEdgeValue(edgesOf(g)[0], Color(1, 2, 3, 255));
                    },
                    {"for=\"edge\" attr.name=\"color\"", "#010203ff"}, {"for=\"node\" attr.name=\"color\""}},
        WrittenText{"graphmlTypesFromTheProperties", GraphFormat::GRAPHML,
                    [](Graph* g) {
                      twoNodesOneEdge(g);
                      g->getLocalProperty<zvr::IntegerProperty>("count")->setNodeValue(nodesOf(g)[0], 3);
                      g->getLocalProperty<zvr::BooleanProperty>("flag")->setNodeValue(nodesOf(g)[0], true);
                      // Looks like a number but is stored as text. The declared type has to follow
                      // the property's type and not what the value looks like.
                      g->getLocalProperty<zvr::StringProperty>("code")->setNodeValue(nodesOf(g)[0], "12");
                    },
                    {"attr.name=\"count\" attr.type=\"long\"", "attr.name=\"flag\" attr.type=\"boolean\"",
                     "attr.name=\"code\" attr.type=\"string\"", "edgedefault=\"directed\"", "<node id=\"a\">"},
                    {}},
        WrittenText{"gexfIsVersion12WithEdgeColours", GraphFormat::GEXF,
                    [](Graph* g) {
                      twoNodesOneEdge(g);
                      g->getLocalProperty<zvr::ColorProperty>(names::COLOR)->setEdgeValue(edgesOf(g)[0], Color(1, 2, 3, 255));
                    },
                    {"xmlns=\"http://www.gexf.net/1.2draft\"", "version=\"1.2\"", "<viz:color r=\"1\" g=\"2\" b=\"3\""}, {"1.3"}},
        WrittenText{"jsonEdgeColourWithoutNodeColours", GraphFormat::JSON,
                    [](Graph* g) {
                      twoNodesOneEdge(g);
                      g->getLocalProperty<zvr::ColorProperty>(names::COLOR)->setEdgeValue(edgesOf(g)[0], Color(1, 2, 3, 255));
                    },
                    {"\"color\": \"#010203ff\"", "\"multigraph\": false"}, {}},
        WrittenText{"csvKeepsTheDirection", GraphFormat::CSV, [](Graph* g) { twoNodesOneEdge(g); }, {"source,target\na,b\n"}, {"Type"}}),
    [](const ::testing::TestParamInfo<WrittenText>& info) { return std::string(info.param.name); });

// The counterpart of the "csvKeepsTheDirection" entry above, where the Type column must not
// appear. The whole text is compared here, so an extra column or blank line would show as well.
TEST(CsvWriter, anUndirectedGraphSaysSoInGephisTypeColumn) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  twoNodesOneEdge(g.get());
  zvr::GraphWriteOptions options;
  options.directed = false;
  EXPECT_EQ(zvr::graphText(g.get(), GraphFormat::CSV, options), "source,target,Type\na,b,Undirected\n");
}

// ---- locations that are not files --------------------------------------------------------------

class MemorySource : public zvr::GraphSource {
public:
  Graph* read(const std::string& location, const zvr::GraphReadOptions&, std::string& error, zvr::GraphFileInfo& info) override {
    // Noted before the check for "missing", so the location is on record for failed reads too.
    readFrom = location;
    // The failing path of a source: null as the result and a message in error. The test expects
    // that message to reach the caller unchanged.
    if (location.find("missing") != std::string::npos) {
      error = location + ": no such graph";
      return nullptr;
    }
    info.formatName = "memory";
    // Handed over as a raw pointer, so the caller of read() becomes the owner.
    Graph* g = zvr::newGraph();
    twoNodesOneEdge(g);
    return g;
  }
  bool write(Graph* graph, const std::string& location, std::string&) override {
    writtenTo = location;
    writtenNodes = graph->numberOfNodes();
    return true;
  }
  std::string readFrom, writtenTo;
  unsigned int writtenNodes = 0;
};

TEST(GraphSourceHook, aRegisteredSchemeGoesToItsSourceAndOthersStayFiles) {
  // Shared with the registry, so the test can still look at what the source recorded after the
  // imports and exports have gone through it.
  auto source = std::make_shared<MemorySource>();
  zvr::registerGraphSource("memtest", source);
  std::string error;
  zvr::GraphFileInfo info;
  // The scheme was registered in lower case and is matched whatever the case used here. The source
  // still gets the location exactly as the caller wrote it.
  std::unique_ptr<Graph> g(zvr::importGraphFile("MemTest://db/graph", error, &info));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(source->readFrom, "MemTest://db/graph");
  EXPECT_EQ(info.formatName, "memory");
  EXPECT_NE(g->getProperty("degree"), nullptr) << "the degrees, as for a file";
  EXPECT_EQ(std::unique_ptr<Graph>(zvr::importGraphFile("memtest://missing", error)), nullptr);
  EXPECT_EQ(error, "memtest://missing: no such graph");
  EXPECT_TRUE(zvr::exportGraph(g.get(), "memtest://out", error)) << error;
  EXPECT_EQ(source->writtenTo, "memtest://out");
  EXPECT_EQ(source->writtenNodes, 2u);

  // A null source takes the scheme out again. The registration outlives this test otherwise, and
  // later imports in the same process would still meet it. After that the same location is treated
  // as a file path, and no such file exists.
  zvr::registerGraphSource("memtest", nullptr);
  EXPECT_EQ(std::unique_ptr<Graph>(zvr::importGraphFile("memtest://db/graph", error)), nullptr);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

} // namespace

namespace {

// What a reader keeps, the writers give back as the file had it: a node attribute called "name"
// under that name (the reader keeps it beside the ids), and a value equal to the property's
// default that the file did give (the reader marks only the values it did not give).
TEST(WritersGiveBackWhatTheReaderKept, theNameAttributeAndGivenDefaultValues) {
  std::string error;
  // The three weights are a given 0, none at all and 2. The edges form a ring, so every node has
  // edges in and out and no degree of 0 can add to the count of zeros below.
  std::unique_ptr<Graph> g(zvr::importGraphBytes("source,target,weight\np1,p2,0\np2,p3,\np3,p1,2\n", "e.csv", error));
  ASSERT_TRUE(g) << error;
  const std::string graphml = zvr::graphText(g.get(), zvr::GraphFormat::GRAPHML);
  std::unique_ptr<Graph> back(zvr::importGraphBytes(graphml, "back.graphml", error));
  ASSERT_TRUE(back) << error << "\n" << graphml;
  auto* weight = dynamic_cast<zvr::DoubleProperty*>(back->getProperty("weight"));
  ASSERT_NE(weight, nullptr) << graphml;
  const std::vector<edge> e = edgesOf(back.get());
  ASSERT_EQ(e.size(), 3u);
  // 0 was given, the second edge had none, 2 was given.
  size_t dataLines = 0;
  // Counts the data elements whose value is exactly 0, moving one character on after each hit. One
  // is right: none would mean that the given 0 was dropped, and two that the missing weight was
  // written as 0.
  for (size_t at = graphml.find(">0</data>"); at != std::string::npos; at = graphml.find(">0</data>", at + 1)) ++dataLines;
  EXPECT_EQ(dataLines, 1u) << "the given 0 is written once:\n" << graphml;
  EXPECT_EQ(weight->getEdgeValue(e[2]), 2);

  // Both nodes are called "Smith", so the attribute can't serve as an id. Reading keeps p1 and p2
  // as ids, and the JSON has to show both the id and the name.
  std::unique_ptr<Graph> named(zvr::importGraphBytes(
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"><key id=\"k\" for=\"node\" attr.name=\"name\" "
      "attr.type=\"string\"/><graph edgedefault=\"directed\"><node id=\"p1\"><data key=\"k\">Smith</data></node>"
      "<node id=\"p2\"><data key=\"k\">Smith</data></node><edge source=\"p1\" target=\"p2\"/></graph></graphml>",
      "n.graphml", error));
  ASSERT_TRUE(named) << error;
  const std::string json = zvr::graphText(named.get(), zvr::GraphFormat::JSON);
  EXPECT_NE(json.find("\"name\": \"Smith\""), std::string::npos) << json;
  // The name used in memory to keep the attribute apart from the ids must not leak into the file.
  EXPECT_EQ(json.find("name.attribute"), std::string::npos) << json;
  EXPECT_NE(json.find("\"id\": \"p1\""), std::string::npos) << json;
}

} // namespace

namespace {

// Bytes handed over in memory (standard input, a resource) go through the same byte source as a
// file: UTF-16 text with its byte-order mark is decoded, a doubly gzipped text refused.
TEST(GraphBytesSource, inMemoryBytesAreDecodedAsFilesAre) {
  const std::string text = "digraph { a -> b }";
  // The byte-order mark of little-endian UTF-16. The loop then writes each character as its low
  // byte followed by a zero byte, so "d" becomes 64 00. This holds for plain ASCII text like the
  // one above.
  std::string utf16 = "\xFF\xFE";
  for (char c : text) {
    utf16 += c;
    // A single character, not a string literal: appending "\0" as a C string would add nothing, as
    // it ends before its first character.
    utf16 += '\0';
  }
  std::string error;
  // The name has no extension, so the format has to come from the decoded text. Without decoding,
  // every second byte would be zero and no DOT keyword could be found.
  std::unique_ptr<Graph> g(zvr::importGraphBytes(utf16, "<stdin>", error));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(edgeList(g.get()), "a>b");
}

} // namespace
