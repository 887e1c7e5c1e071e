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

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using zvr::Color;
using zvr::Coord;
using zvr::edge;
using zvr::Graph;
using zvr::GraphFormat;
using zvr::node;
namespace names = zvr::propertyNames;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string gzipped(const std::string& text) {
  z_stream s{};
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, text.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

std::string nameOf(Graph* g, node n) { return g->getProperty<zvr::StringProperty>("name")->getNodeValue(n); }

/// "a>b a>a ..." in edge order, by node names.
std::string edgeList(Graph* g) {
  std::string out;
  for (edge e : zvr::iterate(g->getEdges()))
    out += (out.empty() ? "" : " ") + nameOf(g, g->source(e)) + ">" + nameOf(g, g->target(e));
  return out;
}

std::string nodeList(Graph* g) {
  std::string out;
  for (node n : zvr::iterate(g->getNodes())) out += (out.empty() ? "" : " ") + nameOf(g, n);
  return out;
}

std::vector<node> nodesOf(Graph* g) {
  std::vector<node> v;
  for (node n : zvr::iterate(g->getNodes())) v.push_back(n);
  return v;
}
std::vector<edge> edgesOf(Graph* g) {
  std::vector<edge> v;
  for (edge e : zvr::iterate(g->getEdges())) v.push_back(e);
  return v;
}

/// A small graph with what the writers must keep: a multi-edge, a self-loop, a name with a
/// blank, a quote and a comma, node and edge attributes of both kinds, positions and colours.
std::unique_ptr<Graph> sampleGraph() {
  std::unique_ptr<Graph> g(zvr::newGraph());
  g->setName("sample");
  std::vector<node> n;
  g->addNodes(4, &n);
  const char* ids[] = {"a", "b", "c d", "e \"q\", r"};
  auto* names_ = g->getLocalProperty<zvr::StringProperty>("name");
  for (int i = 0; i < 4; ++i) names_->setNodeValue(n[i], ids[i]);
  edge e0 = g->addEdge(n[0], n[1]);
  edge e1 = g->addEdge(n[0], n[1]);
  edge e2 = g->addEdge(n[2], n[2]);
  edge e3 = g->addEdge(n[3], n[0]);
  auto* weight = g->getLocalProperty<zvr::DoubleProperty>("weight");
  const double weights[] = {1.5, -2, 0, 1e-3};
  for (int i = 0; i < 4; ++i) weight->setNodeValue(n[i], weights[i]);
  auto* kind = g->getLocalProperty<zvr::StringProperty>("kind");
  kind->setNodeValue(n[0], "hub");
  kind->setNodeValue(n[1], "leaf & <tag>");
  kind->setNodeValue(n[3], "7 dwarfs");
  auto* w = g->getLocalProperty<zvr::DoubleProperty>("w");
  w->setEdgeValue(e0, 3);
  w->setEdgeValue(e1, 4.25);
  w->setEdgeValue(e2, -1);
  w->setEdgeValue(e3, 0.5);
  auto* tag = g->getLocalProperty<zvr::StringProperty>("tag");
  tag->setEdgeValue(e0, "first");
  tag->setEdgeValue(e2, "loop");
  auto* layout = g->getLocalProperty<zvr::LayoutProperty>(names::LAYOUT);
  const Coord positions[] = {Coord(0, 0, 0), Coord(1.5f, -2.25f, 0), Coord(-3, 4, 0), Coord(10, 0.125f, 0)};
  for (int i = 0; i < 4; ++i) layout->setNodeValue(n[i], positions[i]);
  auto* colors = g->getLocalProperty<zvr::ColorProperty>(names::COLOR);
  colors->setAllNodeValue(Color(126, 176, 222, 255));
  colors->setNodeValue(n[1], Color(255, 0, 0, 255));
  colors->setNodeValue(n[2], Color(0, 128, 64, 255));
  return g;
}

struct RoundTrip {
  const char* name;
  const char* file;
  bool keepsDirection;   // the format says whether edges are directed
  bool keepsUndirectedEnds = true; // igraph orders the ends of an undirected edge itself
};

class GraphRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(GraphRoundTrip, keepsNodesEdgesAttributesAndPositions) {
  QTemporaryDir dir;
  for (bool directed : {true, false}) {
    if (!directed && !GetParam().keepsDirection) continue;
    SCOPED_TRACE(directed ? "directed" : "undirected");
    const std::string path = dir.filePath(GetParam().file).toStdString();
    auto original = sampleGraph();
    std::string error;
    zvr::GraphWriteOptions options;
    options.directed = directed;
    ASSERT_TRUE(zvr::exportGraph(original.get(), path, error, GraphFormat::UNKNOWN, options)) << error;
    zvr::GraphReadOptions read;
    if (zvr::graphFormatFromName(path) == GraphFormat::CSV) read.csvNodeTable = zvr::csvNodeTablePath(path);
    zvr::GraphFileInfo info;
    std::unique_ptr<Graph> g(zvr::importGraphFile(path, error, &info, read));
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(info.format, zvr::graphFormatFromName(path));
    if (GetParam().keepsDirection) { EXPECT_EQ(info.directed, directed); }
    EXPECT_EQ(nodeList(g.get()), "a b c d e \"q\", r");
    EXPECT_EQ(edgeList(g.get()), directed || GetParam().keepsUndirectedEnds ? "a>b a>b c d>c d e \"q\", r>a"
                                                                             : "a>b a>b c d>c d a>e \"q\", r");
    const auto n = nodesOf(g.get());
    const auto e = edgesOf(g.get());

    auto* weight = dynamic_cast<zvr::DoubleProperty*>(g->getProperty("weight"));
    ASSERT_NE(weight, nullptr) << "weight is not numeric";
    EXPECT_EQ(weight->getNodeValue(n[0]), 1.5);
    EXPECT_EQ(weight->getNodeValue(n[1]), -2);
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
    EXPECT_EQ(layout->getNodeValue(n[1]), Coord(1.5f, -2.25f, 0));
    EXPECT_EQ(layout->getNodeValue(n[2]), Coord(-3, 4, 0));
    EXPECT_EQ(layout->getNodeValue(n[3]), Coord(10, 0.125f, 0));
    auto* colors = g->getProperty<zvr::ColorProperty>(names::COLOR);
    EXPECT_EQ(colors->getNodeValue(n[1]), Color(255, 0, 0, 255));
    EXPECT_EQ(colors->getNodeValue(n[2]), Color(0, 128, 64, 255));
    EXPECT_EQ(colors->getNodeValue(n[0]), Color(126, 176, 222, 255));

    // Written once more from what was read: the same text (nothing drifts).
    std::string again = zvr::graphText(g.get(), zvr::graphFormatFromName(path), options);
    std::string first = zvr::graphText(original.get(), zvr::graphFormatFromName(path), options);
    if (directed || GetParam().keepsUndirectedEnds) { EXPECT_EQ(again, first); }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, GraphRoundTrip,
                         ::testing::Values(RoundTrip{"dot", "g.dot", true}, RoundTrip{"graphml", "g.graphml", true},
                                           RoundTrip{"gml", "g.gml", true}, RoundTrip{"gexf", "g.gexf", true},
                                           RoundTrip{"json", "g.json", true}, RoundTrip{"csv", "g.csv", false},
                                           RoundTrip{"graphmlGz", "g.graphml.gz", true}, RoundTrip{"dotGz", "g.gv.gz", true}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// ---- malformed files ---------------------------------------------------------------------------

struct Malformed {
  const char* name;
  const char* file;
  std::string text;
  std::string expected; // after "DIR/": the file, the line and the start of the message
};

class MalformedFile : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedFile, isOneErrorLineWithTheFileAndLineAndNoGraph) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(GetParam().file).toStdString();
  writeFile(path, GetParam().text);
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<Graph> g(zvr::importGraphFile(path, error, &info));
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(error.rfind(dir.path().toStdString() + "/" + GetParam().expected, 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // The same compressed: the same message.
  writeFile(path, gzipped(GetParam().text));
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

std::string nestedSubgraphs(int depth) {
  std::string text = "digraph {\n";
  for (int i = 0; i < depth; ++i) text += "subgraph s" + std::to_string(i) + " {\n";
  text += "a -> b\n";
  for (int i = 0; i < depth; ++i) text += "}\n";
  return text + "}\n";
}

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
        Malformed{"csvQuoteInside", "bad.csv", "source,target\na,b\"c\n", "bad.csv:2: a quote inside an unquoted field"},
        Malformed{"csvEmptyEnd", "bad.csv", "source,target\na,\n", "bad.csv:2: an edge without a target"},
        Malformed{"tsvFieldCount", "bad.tsv", "source\ttarget\na\tb\tc\n", "bad.tsv:2: 3 fields where the header has 2"},
        Malformed{"unknownFormat", "what.bin", std::string("\x7f" "ELF\x02\x01\x01 binary", 14), "what.bin: not a graph file of a known format; readable are DOT"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

// ---- format detection --------------------------------------------------------------------------

struct Detection {
  const char* name;
  const char* file;
  std::string text;
  GraphFormat format;
  const char* nodes; // as read
};

class FormatDetection : public ::testing::TestWithParam<Detection> {};

const char* const GRAPHML_AB = "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">"
                               "<graph edgedefault=\"directed\"><node id=\"a\"/><node id=\"b\"/><edge source=\"a\" target=\"b\"/>"
                               "</graph></graphml>\n";
const char* const GML_AB = "Creator \"hand\"\ngraph [\n directed 1\n node [ id 0 label \"a\" ]\n node [ id 1 label \"b\" ]\n"
                           " edge [ source 0 target 1 ]\n]\n";
const char* const GEXF_AB = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gexf xmlns=\"http://gexf.net/1.3\" version=\"1.3\"><graph>"
                            "<nodes><node id=\"a\"/><node id=\"b\"/></nodes><edges><edge source=\"a\" target=\"b\"/></edges>"
                            "</graph></gexf>\n";
const char* const JSON_AB = "{\"directed\": true, \"nodes\": [{\"id\": \"a\"}, {\"id\": \"b\"}], \"links\": [{\"source\": \"a\", \"target\": \"b\"}]}";
const char* const CYTOSCAPE_AB = "{\"elements\": [{\"data\": {\"id\": \"a\"}}, {\"data\": {\"id\": \"b\"}},"
                                 " {\"data\": {\"id\": \"e\", \"source\": \"a\", \"target\": \"b\"}}]}";
const char* const PAJEK_AB = "% comment\n*Vertices 2\n1 \"a\"\n2 \"b\"\n*Arcs\n1 2\n";
const char* const CSV_AB = "source,target\na,b\n";
const char* const DOT_AB = "/* a comment */\n// another\ndigraph { a -> b }\n";
const std::string BOM = "\xEF\xBB\xBF";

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

INSTANTIATE_TEST_SUITE_P(
    Files, FormatDetection,
    ::testing::Values(Detection{"graphmlAsDot", "g.dot", GRAPHML_AB, GraphFormat::GRAPHML, "a b"},
                      Detection{"gmlAsGraphml", "g.graphml", GML_AB, GraphFormat::GML, "a b"},
                      Detection{"gexfAsXml", "g.xml", GEXF_AB, GraphFormat::GEXF, "a b"},
                      Detection{"dotAsJson", "g.json", DOT_AB, GraphFormat::DOT, "a b"},
                      Detection{"jsonAsTxt", "g.txt", JSON_AB, GraphFormat::JSON, "a b"},
                      Detection{"cytoscapeWithoutExtension", "graph", CYTOSCAPE_AB, GraphFormat::JSON, "a b"},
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
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* message;
  };
  for (const Case& c : {Case{fifo, "not a regular file"}, Case{"/dev/null", "not a regular file"},
                        Case{"/dev/zero", "not a regular file"}, Case{dir.path().toStdString(), "is a directory"},
                        Case{dir.filePath("none.graphml").toStdString(), "No such file or directory"}}) {
    std::string error;
    std::unique_ptr<Graph> g(zvr::importGraphFile(c.path, error));
    EXPECT_EQ(g, nullptr) << c.path;
    EXPECT_EQ(error, c.path + ": " + c.message + (std::string(c.message) == "is a directory" ? ", not a graph file" : ""))
        << error;
  }
}

TEST(GraphFileOpening, aNameThatIsNotValidUtf8Opens) {
  QTemporaryDir dir;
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
  std::string packed = gzipped(std::string(DOT_AB) + std::string(2000, '\n'));
  writeFile(path, packed.substr(0, packed.size() / 2));
  std::string error;
  EXPECT_EQ(std::unique_ptr<Graph>(zvr::importGraphFile(path, error)), nullptr);
  EXPECT_EQ(error.rfind(path + ": corrupt or truncated gzip data at byte ", 0), 0u) << error;
}

// ---- attributes into properties and drawing roles ----------------------------------------------

TEST(GraphFileReading, degreesArePropertiesUnlessTheFileHasThem) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("g.csv").toStdString();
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
  EXPECT_EQ(value("degree", n[2]), g->deg(n[2]));

  // A file's own "degree" wins.
  writeFile(path, "{\"nodes\": [{\"id\": 1, \"degree\": 42}, {\"id\": 2, \"degree\": 7}], \"links\": [{\"source\": 1, \"target\": 2}]}");
  g.reset(zvr::importGraphFile(path, error));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>("degree")->getNodeValue(nodesOf(g.get())[0]), 42);
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>("outdegree")->getNodeValue(nodesOf(g.get())[0]), 1);
}

TEST(GraphFileReading, gexfVizAndCytoscapePositionsAreTheDrawing) {
  QTemporaryDir dir;
  const std::string gexf = dir.filePath("g.gexf").toStdString();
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
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(n[1]), "n2");
  EXPECT_EQ(g->getProperty<zvr::LayoutProperty>(names::LAYOUT)->getNodeValue(n[0]), Coord(1, 2, 0));
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(names::COLOR)->getNodeValue(n[0]), Color(10, 20, 30, 255));

  const std::string cy = dir.filePath("g.cyjs").toStdString();
  writeFile(cy, "{\"data\": {\"name\": \"net\"}, \"elements\": {\"nodes\": [{\"data\": {\"id\": \"x\", \"name\": \"Ex\", \"rank\": 3},"
                " \"position\": {\"x\": 10, \"y\": 20}}, {\"data\": {\"id\": \"y\"}, \"position\": {\"x\": 0, \"y\": 0}}],"
                " \"edges\": [{\"data\": {\"id\": \"e1\", \"source\": \"x\", \"target\": \"y\", \"interaction\": \"pp\"}}]}}");
  g.reset(zvr::importGraphFile(cy, error, &info));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(g->getName(), "net");
  const auto m = nodesOf(g.get());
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
  writeFile(edges, "weight\tto\tfrom\n1\tb\ta\n2\tz\tb\n");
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
  writeFile(edges, "source,target\n1,01\n01,x\n1,2\n-1,+1\n99999999999999,2\n1,\"1\"\n");
  writeFile(nodes, "id,kind\n2,two\n");
  std::string error;
  zvr::GraphReadOptions options;
  options.csvNodeTable = nodes;
  std::unique_ptr<Graph> g(zvr::importGraphFile(edges, error, nullptr, options));
  ASSERT_TRUE(g) << error;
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
  const auto* values = g->getProperty<zvr::DoubleProperty>("name.attribute");
  EXPECT_EQ(values->getEdgeValue(edgesOf(g.get())[0]), 2);
  EXPECT_EQ(values->getEdgeValue(edgesOf(g.get())[1]), 3.5);
}

} // namespace
