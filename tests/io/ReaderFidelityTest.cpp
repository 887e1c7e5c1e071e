// What the graph file readers keep of a file: node ids beside attributes called name, id or
// label, missing values as missing, the values' types, per-edge directions and the drawing's
// defaults.

#include "ReaderTestSupport.h"

#include "host/core/BooleanProperty.h"
#include "host/core/CsvImport.h"
#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/GlyphShapes.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"

#include <gtest/gtest.h>

using readertest::edgeList;
using readertest::nodeList;
using readertest::readAs;

namespace {

// Leaves the graphml element open: each document adds its keys and graph and closes it. It must
// stay above the constants built from it, since strings at namespace scope are initialised from
// top to bottom.
const std::string GRAPHML_HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n";
// Leaves the gexf element open in the same way. It declares no viz prefix, so documents that use
// viz elements declare it themselves.
const std::string GEXF_HEAD = "<?xml version=\"1.0\"?>\n<gexf xmlns=\"http://gexf.net/1.3\" version=\"1.3\">\n";

/// The nodes' values of property `name`, "-" where the file gave none (the missing marker says
/// so), with the property's type first: "string: Smith Smith -".
std::string nodeValues(zvr::Graph* g, const std::string& name) {
  // A property that does not exist becomes a text of its own, so the comparison fails with a
  // readable message instead of the helper working on nothing.
  if (!g->existProperty(name)) return "no property " + name;
  zvr::PropertyInterface* p = g->getProperty(name);
  // The marker is a boolean property named after the attribute. It is what tells a gap from a
  // stored default: a w of 0, none and 3 shows as "double: 0 - 3", where the bare numbers could
  // not show the gap. When the cast gives null, every value is shown as stored.
  auto* missing = dynamic_cast<zvr::BooleanProperty*>(g->getProperty("zavora.missing." + name));
  std::string out = p->getTypename() + ":";
  for (zvr::node n : zvr::iterate(g->getNodes()))
    out += " " + (missing && missing->getNodeValue(n) ? std::string("-") : p->getNodeStringValue(n));
  return out;
}

/// The same for the edges.
std::string edgeValues(zvr::Graph* g, const std::string& name) {
  if (!g->existProperty(name)) return "no property " + name;
  zvr::PropertyInterface* p = g->getProperty(name);
  // Reads the same marker property as nodeValues() does, but by its edge values, so a gap on an
  // edge is seen apart from gaps on nodes.
  auto* missing = dynamic_cast<zvr::BooleanProperty*>(g->getProperty("zavora.missing." + name));
  std::string out = p->getTypename() + ":";
  for (zvr::edge e : zvr::iterate(g->getEdges()))
    out += " " + (missing && missing->getEdgeValue(e) ? std::string("-") : p->getEdgeStringValue(e));
  return out;
}

// One file and what must be found in it. The rows are filled in by position, so the order of the
// fields matters. The node table comes last and has a default so that formats other than CSV can
// leave it out.
struct Kept {
  const char* label;
  const char* fileName;
  std::string bytes;
  const char* nodes;    // the node ids, in order
  const char* property; // an attribute of the file
  const char* values;   // as nodeValues() shows it
  std::string nodeTable = ""; // CSV: the node table read with `bytes`
};

class KeptValues : public ::testing::TestWithParam<Kept> {};

// Checks the ids and one attribute in separate steps, so a reader that took its ids from the
// attribute, or renamed the attribute's values, fails at the step that shows it.
TEST_P(KeptValues, idsStayAndTheAttributeKeepsItsValuesTypeAndGaps) {
  const Kept& k = GetParam();
  const auto r = readAs(k.fileName, k.bytes, k.nodeTable);
  // An ASSERT, because the lines below use the graph: on a failed read the test stops here and
  // prints the reader's reason.
  ASSERT_TRUE(r.graph) << r.error;
  EXPECT_EQ(nodeList(r.graph.get()), k.nodes);
  EXPECT_EQ(nodeValues(r.graph.get(), k.property), k.values);
}

// Two nodes share the name Smith on purpose. A reader that used the name attribute as the node id
// would list "Smith Smith Jones", or join the two nodes, where p1 p2 p3 is expected.
const std::string GRAPHML_NAMES = GRAPHML_HEAD +
                                  "<key id=\"d0\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>\n"
                                  "<graph edgedefault=\"directed\">\n"
                                  "<node id=\"p1\"><data key=\"d0\">Smith</data></node>\n"
                                  "<node id=\"p2\"><data key=\"d0\">Smith</data></node>\n"
                                  "<node id=\"p3\"><data key=\"d0\">Jones</data></node>\n"
                                  "<edge source=\"p1\" target=\"p2\"/></graph></graphml>\n";
// The same three people as in GRAPHML_NAMES, so both formats must give the same ids and values.
// The attribute's own id is 0 and its title is name: the title is what the property is called
// after.
const std::string GEXF_NAMES = GEXF_HEAD +
                               "<graph><attributes class=\"node\"><attribute id=\"0\" title=\"name\" type=\"string\"/>"
                               "</attributes><nodes>\n"
                               "<node id=\"p1\"><attvalues><attvalue for=\"0\" value=\"Smith\"/></attvalues></node>\n"
                               "<node id=\"p2\"><attvalues><attvalue for=\"0\" value=\"Smith\"/></attvalues></node>\n"
                               "<node id=\"p3\"><attvalues><attvalue for=\"0\" value=\"Jones\"/></attvalues></node>\n"
                               "</nodes><edges/></graph></gexf>\n";

// Node a has a weight of 0 that was really given, while b has none, so the two must come out
// differently. The zip codes are declared as strings: 01234 must keep its leading zero, and the 2
// beside it must not turn into a number.
const std::string GRAPHML_TYPED = GRAPHML_HEAD +
                                  "<key id=\"w\" for=\"node\" attr.name=\"weight\" attr.type=\"double\"/>\n"
                                  "<key id=\"b\" for=\"node\" attr.name=\"ok\" attr.type=\"boolean\"/>\n"
                                  "<key id=\"z\" for=\"node\" attr.name=\"zip\" attr.type=\"string\"/>\n"
                                  "<graph edgedefault=\"directed\">\n"
                                  "<node id=\"a\"><data key=\"w\">0</data><data key=\"b\">true</data>"
                                  "<data key=\"z\">01234</data></node>\n"
                                  "<node id=\"b\"><data key=\"b\">false</data><data key=\"z\">2</data></node>\n"
                                  "<node id=\"c\"><data key=\"w\">2.5</data><data key=\"b\">true</data></node>\n"
                                  "</graph></graphml>\n";
// 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; it would come out
// ending in 992. That is why the long attribute is expected as a string with its digits intact.
const std::string GEXF_TYPED = GEXF_HEAD +
                               "<graph><attributes class=\"node\"><attribute id=\"0\" title=\"big\" type=\"long\"/>"
                               "<attribute id=\"1\" title=\"flag\" type=\"boolean\"/>"
                               "<attribute id=\"2\" title=\"w\" type=\"double\"/></attributes><nodes>\n"
                               "<node id=\"a\"><attvalues><attvalue for=\"0\" value=\"9007199254740993\"/>"
                               "<attvalue for=\"1\" value=\"true\"/><attvalue for=\"2\" value=\"0\"/></attvalues></node>\n"
                               "<node id=\"b\"><attvalues><attvalue for=\"1\" value=\"false\"/></attvalues></node>\n"
                               "</nodes><edges/></graph></gexf>\n";
// Each attribute is left out somewhere: b has no w and no name, c has no ok. The missing boolean
// must show as a gap and not as false, which b really has.
const std::string JSON_TYPED = "{\"directed\": true, \"nodes\": [{\"id\": \"a\", \"ok\": true, \"w\": 0, \"name\": \"A\"},"
                               " {\"id\": \"b\", \"ok\": false}, {\"id\": \"c\", \"w\": 3, \"name\": \"C\"}], \"links\": []}";
// The first node has both a name and a label, the second only a label. Neither may replace the ids
// n1 and n2.
const std::string CYTOSCAPE = "{\"elements\": {\"nodes\": [{\"data\": {\"id\": \"n1\", \"name\": \"N\", \"label\": \"L\"}},"
                              " {\"data\": {\"id\": \"n2\", \"label\": \"M\"}}], \"edges\": []}}";

// An attribute called name is looked up as name.attribute, apart from the node ids. GML differs in
// that its name gives the ids, or its label when there is no name. In gmlNumericLabel the ids keep
// the file's spelling (1e308) while the double property prints 1e+308. In CSV the type is worked
// out from the column: one value such as 01234 makes all of zip text, an empty cell leaves n a
// double with a gap, and FALSE is read as a boolean whatever its case.
INSTANTIATE_TEST_SUITE_P(
    Readers, KeptValues,
    ::testing::Values(
        Kept{"graphmlName", "g.graphml", GRAPHML_NAMES, "p1 p2 p3", "name.attribute", "string: Smith Smith Jones"},
        Kept{"gexfName", "g.gexf", GEXF_NAMES, "p1 p2 p3", "name.attribute", "string: Smith Smith Jones"},
        Kept{"csvNodeTableName", "e.csv", "source,target\np1,p2\n", "p1 p2 p3", "name.attribute",
             "string: Smith Smith Jones", "id,name\np1,Smith\np2,Smith\np3,Jones\n"},
        Kept{"jsonName", "g.json", JSON_TYPED, "a b c", "name.attribute", "string: A - C"},
        Kept{"cytoscapeNameBesideLabel", "g.json", CYTOSCAPE, "n1 n2", "name.attribute", "string: N -"},
        Kept{"cytoscapeLabel", "g.json", CYTOSCAPE, "n1 n2", "label", "string: L M"},
        Kept{"gmlNameAndLabel", "g.gml", "graph [\n node [ id 0 name \"p1\" label \"Smith\" ]\n node [ id 1 name \"p2\" label \"Jones\" ]\n]\n",
             "p1 p2", "label", "string: Smith Jones"},
        Kept{"gmlNumericLabel", "g.gml", "graph [\n node [ id 0 label 1.5 ]\n node [ id 1 label 1e308 ]\n]\n",
             "1.5 1e308", "label", "double: 1.5 1e+308"},
        Kept{"graphmlMissingDouble", "g.graphml", GRAPHML_TYPED, "a b c", "weight", "double: 0 - 2.5"},
        Kept{"graphmlBoolean", "g.graphml", GRAPHML_TYPED, "a b c", "ok", "bool: true false true"},
        Kept{"graphmlTypedText", "g.graphml", GRAPHML_TYPED, "a b c", "zip", "string: 01234 2 -"},
        Kept{"gexfBigInteger", "g.gexf", GEXF_TYPED, "a b", "big", "string: 9007199254740993 -"},
        Kept{"gexfBoolean", "g.gexf", GEXF_TYPED, "a b", "flag", "bool: true false"},
        Kept{"gexfMissingDouble", "g.gexf", GEXF_TYPED, "a b", "w", "double: 0 -"},
        Kept{"jsonBoolean", "g.json", JSON_TYPED, "a b c", "ok", "bool: true false -"},
        Kept{"jsonMissingNumber", "g.json", JSON_TYPED, "a b c", "w", "double: 0 - 3"},
        Kept{"jsonBigInteger", "g.json", "{\"nodes\": [{\"id\": 9007199254740993, \"n\": 9007199254740993}, {\"id\": 2, \"n\": 1}]}",
             "9007199254740993 2", "n", "string: 9007199254740993 1"},
        Kept{"csvLeadingZeroIsText", "e.csv", "source,target\na,b\n", "a b c", "zip", "string: 01234 2 -", "id,zip,n\na,01234,0\nb,2,\nc,,7\n"},
        Kept{"csvMissingNumber", "e.csv", "source,target\na,b\n", "a b c", "n", "double: 0 - 7", "id,zip,n\na,01234,0\nb,2,\nc,,7\n"},
        Kept{"csvBigInteger", "e.csv", "source,target\na,b\n", "a b", "big", "string: 9007199254740993 1", "id,big\na,9007199254740993\nb,1\n"},
        Kept{"csvBoolean", "e.csv", "source,target\na,b\n", "a b", "ok", "bool: true false", "id,ok\na,true\nb,FALSE\n"}),
    [](const ::testing::TestParamInfo<Kept>& info) { return std::string(info.param.label); });

/// The heads drawn at each edge's target, in edge order: ">" an arrow, "-" none.
std::string heads(zvr::Graph* g) {
  // The direction is read from the drawing, that is from the shape at the target end, so these
  // tests check what a user sees and not just a flag of the graph.
  auto* shapes = dynamic_cast<zvr::IntegerProperty*>(g->getProperty(zvr::propertyNames::TGT_ANCHOR_SHAPE));
  // Null means that the property is absent or of another type. The text returned can match none of
  // the expected strings, which consist of ">" and "-".
  if (shapes == nullptr) return "no heads property";
  std::string out;
  for (zvr::edge e : zvr::iterate(g->getEdges()))
    out += shapes->getEdgeValue(e) == zvr::EdgeExtremityShape::NONE ? "-" : ">";
  return out;
}

// One file and the heads its edges must get, one character an edge in file order.
struct Direction {
  const char* label;
  const char* fileName;
  std::string bytes;
  const char* heads;
};

// Separate from KeptValues because these rows need no ids or attributes, only the direction of
// each edge.
class EdgeHeads : public ::testing::TestWithParam<Direction> {};

TEST_P(EdgeHeads, undirectedEdgesHaveNoHeadAndDirectedOnesAnArrow) {
  const auto r = readAs(GetParam().fileName, GetParam().bytes);
  ASSERT_TRUE(r.graph) << r.error;
  EXPECT_EQ(heads(r.graph.get()), GetParam().heads);
}

// The file's own default decides unless an edge says otherwise: in gexfPerEdgeType the first edge
// takes the directed default and the second overrides it, giving ">-", and gexfUndirected is the
// mirror image. GML without a directed key counts as undirected, Pajek tells the two kinds apart
// by section, and a CSV without a type column is directed.
INSTANTIATE_TEST_SUITE_P(
    Readers, EdgeHeads,
    ::testing::Values(
        Direction{"graphmlUndirected", "g.graphml",
                  GRAPHML_HEAD + "<graph edgedefault=\"undirected\"><node id=\"a\"/><node id=\"b\"/>"
                                 "<edge source=\"a\" target=\"b\"/></graph></graphml>\n", "-"},
        Direction{"graphmlDirected", "g.graphml",
                  GRAPHML_HEAD + "<graph edgedefault=\"directed\"><node id=\"a\"/><node id=\"b\"/>"
                                 "<edge source=\"a\" target=\"b\"/></graph></graphml>\n", ">"},
        Direction{"gmlUndirected", "g.gml", "graph [\n node [ id 0 ]\n node [ id 1 ]\n edge [ source 0 target 1 ]\n]\n", "-"},
        Direction{"gmlDirected", "g.gml", "graph [ directed 1\n node [ id 0 ]\n node [ id 1 ]\n edge [ source 0 target 1 ]\n]\n", ">"},
        Direction{"jsonUndirected", "g.json", "{\"directed\": false, \"nodes\": [{\"id\": 1}, {\"id\": 2}], \"links\": [{\"source\": 1, \"target\": 2}]}", "-"},
        Direction{"pajekEdges", "g.net", "*Vertices 2\n1 \"a\"\n2 \"b\"\n*Edges\n1 2\n", "-"},
        Direction{"pajekArcs", "g.net", "*Vertices 2\n1 \"a\"\n2 \"b\"\n*Arcs\n1 2\n", ">"},
        Direction{"gexfPerEdgeType", "g.gexf",
                  GEXF_HEAD + "<graph defaultedgetype=\"directed\"><nodes><node id=\"a\"/><node id=\"b\"/></nodes><edges>"
                              "<edge source=\"a\" target=\"b\"/><edge source=\"b\" target=\"a\" type=\"undirected\"/>"
                              "</edges></graph></gexf>\n", ">-"},
        Direction{"gexfUndirected", "g.gexf",
                  GEXF_HEAD + "<graph defaultedgetype=\"undirected\"><nodes><node id=\"a\"/><node id=\"b\"/></nodes><edges>"
                              "<edge source=\"a\" target=\"b\"/><edge source=\"b\" target=\"a\" type=\"directed\"/>"
                              "</edges></graph></gexf>\n", "->"},
        Direction{"csvDirected", "e.csv", "source,target\na,b\n", ">"}),
    [](const ::testing::TestParamInfo<Direction>& info) { return std::string(info.param.label); });

TEST(GexfDrawing, hexColoursEdgeVizDefaultsAndDynamicValuesAreRead) {
  // Uses the 1.2draft namespaces, unlike GEXF_HEAD. Node a has no kind and so falls back on the
  // default, and it has two dated scores. Its position has one coordinate too large to use, while
  // that of b is plain.
  const std::string gexf =
      "<?xml version=\"1.0\"?>\n<gexf xmlns=\"http://www.gexf.net/1.2draft\" xmlns:viz=\"http://www.gexf.net/1.2draft/viz\">\n"
      "<graph mode=\"dynamic\"><attributes class=\"node\"><attribute id=\"k\" title=\"kind\" type=\"string\">"
      "<default>plain</default></attribute><attribute id=\"s\" title=\"score\" type=\"double\"/></attributes>\n"
      "<nodes><node id=\"a\"><viz:color hex=\"#ff8000\"/><viz:position x=\"1e30\" y=\"2\"/>"
      "<attvalues><attvalue for=\"s\" value=\"1\" start=\"2000\"/><attvalue for=\"s\" value=\"2\" start=\"2001\"/></attvalues></node>\n"
      "<node id=\"b\"><viz:position x=\"3\" y=\"4\"/><attvalues><attvalue for=\"k\" value=\"special\"/></attvalues></node></nodes>\n"
      "<edges><edge source=\"a\" target=\"b\"><viz:color r=\"0\" g=\"0\" b=\"255\"/><viz:thickness value=\"3\"/></edge></edges>\n"
      "</graph></gexf>\n";
  const auto r = readAs("g.gexf", gexf);
  ASSERT_TRUE(r.graph) << r.error;
  zvr::Graph* g = r.graph.get();
  // The declared default fills the gap for a, so it shows as "plain" and not as "-".
  EXPECT_EQ(nodeValues(g, "kind"), "string: plain special");
  // Of the values dated 2000 and 2001 the second is kept. Node b has no score and the attribute
  // has no default, so the gap stays a gap.
  EXPECT_EQ(nodeValues(g, "score"), "double: 2 -");
  std::vector<zvr::node> n;
  for (zvr::node v : zvr::iterate(g->getNodes())) n.push_back(v);
  // Relies on the nodes coming in file order, a before b.
  const zvr::node a = n[0], b = n[1];
  const zvr::edge e = g->getOneEdge();
  // ff8000 read in pairs is 255, 128, 0. The hex form gives no opacity, so the node must come out
  // fully opaque.
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(zvr::propertyNames::COLOR)->getNodeValue(a), zvr::Color(255, 128, 0, 255));
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(zvr::propertyNames::COLOR)->getEdgeValue(e), zvr::Color(0, 0, 255, 255));
  EXPECT_EQ(g->getProperty<zvr::DoubleProperty>(zvr::propertyNames::PEN_WIDTH)->getEdgeValue(e), 3);
  // A position the drawing cannot hold is warned about and left at the origin; the file reads.
  EXPECT_EQ(g->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT)->getNodeValue(a), zvr::Coord(0, 0, 0));
  // The y of a GEXF position keeps its sign, whereas a GML graphics block with y 20 is expected at
  // -20 further down.
  EXPECT_EQ(g->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT)->getNodeValue(b), zvr::Coord(3, 4, 0));
}

// One file and its edges written as "a>b c>d" in file order. The last three fields are optional,
// and an empty string means that the check is left out.
struct EdgeList {
  const char* label;
  const char* fileName;
  std::string bytes;
  const char* edges;
  const char* property = ""; // an edge attribute, and its values as edgeValues() shows them
  const char* values = "";
  const char* heads = "";    // when given, as heads() shows them
};

// Used by two instantiations, one for CSV and text edge lists and one for GraphML, so a change to
// the test body affects both.
class EdgeLists : public ::testing::TestWithParam<EdgeList> {};

TEST_P(EdgeLists, everyEdgeIsReadWithItsAttributes) {
  const EdgeList& l = GetParam();
  const auto r = readAs(l.fileName, l.bytes);
  ASSERT_TRUE(r.graph) << r.error;
  EXPECT_EQ(edgeList(r.graph.get()), l.edges);
  // Looks at the first character: a row that names no property is only checked for its edges.
  if (*l.property) {
    EXPECT_EQ(edgeValues(r.graph.get(), l.property), l.values);
  }
  if (*l.heads) {
    EXPECT_EQ(heads(r.graph.get()), l.heads);
  }
}

// With no header option, the rows below decide whether the first one is a header. "a,b" over "b,c"
// is all text and stays an edge, while "person1,person2,strength" stands over numbers and so names
// the columns. A type column is treated by its content: it supplies the target when there is no
// other column for it, sets the heads when it holds Directed or Undirected, and stays an ordinary
// attribute when it holds "friend". In igraphLgl a "# a" line opens a vertex and the lines after
// it are its neighbours with an optional weight.
INSTANTIATE_TEST_SUITE_P(
    Csv, EdgeLists,
    ::testing::Values(
        EdgeList{"noHeaderNumbers", "e.csv", "1,2\n2,3\n", "1>2 2>3"},
        EdgeList{"noHeaderNames", "e.csv", "a,b\nb,c\n", "a>b b>c"},
        EdgeList{"noHeaderWeights", "e.csv", "a,b,2\nb,c,3\n", "a>b b>c", "weight", "double: 2 3"},
        EdgeList{"headerOfUsualNames", "e.csv", "Source,Target\na,b\n", "a>b"},
        EdgeList{"headerOverANumericColumn", "e.csv", "person1,person2,strength\na,b,1\nb,c,2\n", "a>b b>c", "strength",
                 "double: 1 2"},
        EdgeList{"headerOverNumericIds", "e.csv", "x,y\n1,2\n3,4\n", "1>2 3>4"},
        EdgeList{"excelSeparatorLine", "e.csv", "sep=;\r\nsource;target\r\na;b\r\n", "a>b"},
        EdgeList{"semicolons", "e.csv", "source;target;w\na;b;1,5\n", "a>b", "w", "string: 1,5"},
        EdgeList{"networkxEdgelist", "e.txt", "a b {'weight': 2, 'color': 'red', 'ok': True}\nb c {}\n", "a>b b>c", "weight",
                 "double: 2 -"},
        EdgeList{"networkxEdgelistText", "e.txt", "a b {'weight': 2, 'color': 'red', 'ok': True}\nb c {}\n", "a>b b>c",
                 "color", "string: red -"},
        EdgeList{"ncolWeights", "e.txt", "a b 0.5\nb c\n", "a>b b>c", "weight", "double: 0.5 -"},
        EdgeList{"snapComments", "e.txt", "# Directed graph: x.txt\n# Nodes: 3 Edges: 2\n# FromNodeId\tToNodeId\n0\t1\n1\t2\n",
                 "0>1 1>2"},
        EdgeList{"igraphLgl", "e.txt", "# a\nb 5\nc\n# b\nc 2.5\n# d\n", "a>b a>c b>c", "weight", "double: 5 - 2.5", "---"},
        EdgeList{"percentComments", "e.txt", "% bipartite\n% 2 3 3\n1 2\n2 3\n", "1>2 2>3"},
        EdgeList{"gephiTypes", "e.csv", "Source,Target,Type,Id,Weight\na,b,Directed,0,1\nb,c,Undirected,1,2\n", "a>b b>c",
                 "Weight", "double: 1 2", ">-"},
        EdgeList{"typeColumnHoldingTheTarget", "e.csv", "source,type\na,b\n", "a>b"},
        EdgeList{"typeThatIsNoDirection", "e.csv", "source,target,type\na,b,friend\n", "a>b", "type", "string: friend", ">"},
        // Two fields a row: plain rows and the others (quoted, blank, CRLF, a last row without
        // its line end) met in turn; the ends taken from the columns the header names.
        EdgeList{"twoFieldsPlainAndQuotedInTurn", "e.csv",
                 "source,target\na,b\n\"c,d\",e\n\nf,\"g\"\"h\"\r\ni,j\r\n12,0\n\"k\",l", "a>b c,d>e f>g\"h i>j 12>0 k>l"},
        EdgeList{"twoFieldsTargetFirst", "e.csv", "target,source\na,b\n\"c\",d\n", "b>a d>c"},
        EdgeList{"twoFieldsTabs", "e.tsv", "1\t2\n2\t\"3\"\n3\t1\n", "1>2 2>3 3>1"},
        EdgeList{"twoFieldsCarriageReturnInside", "e.csv", "source,target\na\rb,c\n", "a\rb>c"}),
    [](const ::testing::TestParamInfo<EdgeList>& info) { return std::string(info.param.label); });

// Edges whose ends come later in the file, keys met in turn, an id that is not ASCII.
const std::string GRAPHML_FORWARD =
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
    "<key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
    "<key id=\"c\" for=\"edge\" attr.name=\"kind\" attr.type=\"string\"/>\n"
    "<graph edgedefault=\"directed\">\n<node id=\"a\"/>\n"
    "<edge source=\"a\" target=\"\xc3\xa9t\xc3\xa9\"><data key=\"w\">1.5</data><data key=\"c\">x</data></edge>\n"
    "<edge source=\"z\" target=\"a\"><data key=\"c\">y</data><data key=\"w\">2</data></edge>\n"
    "<edge source=\"a\" target=\"a\"><data key=\"w\">3</data></edge>\n"
    "<node id=\"\xc3\xa9t\xc3\xa9\"/><node id=\"z\"/>\n</graph></graphml>\n";

// Both rows read the same bytes and look at one attribute each. The second edge lists kind before
// weight, so values must be matched by key and not by position, and the third has no kind. A hex
// escape runs on over any hex digits after it, so the character following \xa9 must not be a digit
// or a letter from a to f.
INSTANTIATE_TEST_SUITE_P(
    Graphml, EdgeLists,
    ::testing::Values(EdgeList{"endsDeclaredLater", "g.graphml", GRAPHML_FORWARD, "a>\xc3\xa9t\xc3\xa9 z>a a>a", "weight", "double: 1.5 2 3"},
                      EdgeList{"keysInTurn", "g.graphml", GRAPHML_FORWARD, "a>\xc3\xa9t\xc3\xa9 z>a a>a", "kind", "string: x y -"}),
    [](const ::testing::TestParamInfo<EdgeList>& info) { return std::string(info.param.label); });

// The same two lines are read under each setting. Only NO turns the header into an edge,
// source>target, ahead of a>b.
TEST(CsvHeaderOption, yesAndNoOverrideTheGuess) {
  const std::string bytes = "source,target\na,b\n";
  struct Case {
    zvr::CsvHeader header;
    const char* edges;
  } cases[] = {{zvr::CsvHeader::AUTO, "a>b"}, {zvr::CsvHeader::YES, "a>b"}, {zvr::CsvHeader::NO, "source>target a>b"}};
  for (const Case& c : cases) {
    // Fresh for each case, so a message or file information left by one import cannot pass for
    // that of the next.
    std::string error;
    zvr::GraphFileInfo info;
    // importCsv hands back a plain pointer that the caller owns, so it goes straight into a
    // unique_ptr, which also frees it when the assertion below returns early.
    std::unique_ptr<zvr::Graph> g(zvr::importCsv(bytes, "e.csv", "", error, info, c.header));
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(edgeList(g.get()), c.edges);
  }
  std::string error;
  zvr::GraphFileInfo info;
  // States by a double negative that a graph must come back: "a,b" is accepted as a header on
  // request although neither name says source or target. The temporary unique_ptr frees the graph
  // at the end of the statement.
  EXPECT_FALSE(std::unique_ptr<zvr::Graph>(zvr::importCsv("a,b\n1,2\n", "e.csv", "", error, info, zvr::CsvHeader::YES)) == nullptr);
}

TEST(CsvLimits, aMillionColumnsAreRefusedWithoutTakingTheirMemory) {
  std::string bytes;
  // The text needs about 3 MB (three bytes a column), so this one reservation spares the loop from
  // growing the string again and again.
  bytes.reserve(10u << 20);
  // The names repeat from c0 to c9, which keeps every field at two characters. The comma goes in
  // front of all but the first.
  for (int c = 0; c < 1000000; ++c) bytes += (c ? ",c" : "c") + std::to_string(c % 10);
  bytes += "\na,b\n";
  const auto r = readAs("wide.csv", bytes);
  EXPECT_FALSE(r.graph);
  // The ":1:" shows that the refusal comes at the header row, before the data row is reached.
  EXPECT_NE(r.error.find(":1: more than 4098 fields in a row"), std::string::npos) << r.error;
}

TEST(GraphmlReading, yedGraphicsUnknownTypesAndDroppedPartsAreReadOrReportedOnce) {
  // The lines are reached through a static function and shared between tests, so warnings from
  // earlier tests would add to the counts below if they were not cleared.
  readertest::WarningLog::lines().clear();
  // A named object and not a temporary, so that it lives until the end of the test and spans the
  // read.
  readertest::WarningLog log;
  // Puts into one file a yEd shape, a key type the reader does not know, a default, and three
  // things a flat graph has no place for: a port, a nested graph and a hyperedge.
  const std::string graphml =
      GRAPHML_HEAD +
      "<key id=\"g\" for=\"node\" yfiles.type=\"nodegraphics\"/>\n"
      "<key id=\"v\" for=\"node\" attr.name=\"pos\" attr.type=\"vector_float\"/>\n"
      "<key id=\"k\" for=\"node\" attr.name=\"kind\" attr.type=\"string\"><default>plain</default></key>\n"
      "<graph edgedefault=\"undirected\">\n"
      "<node id=\"a\"><data key=\"g\"><y:ShapeNode xmlns:y=\"http://www.yworks.com/xml/graphml\">"
      "<y:Geometry x=\"10\" y=\"20\" width=\"30\" height=\"40\"/><y:Fill color=\"#FF8000\" transparent=\"false\"/>"
      "<y:NodeLabel>Alpha</y:NodeLabel></y:ShapeNode></data><data key=\"v\">1.5, 2</data><port name=\"p\"/></node>\n"
      "<node id=\"b\"><data key=\"k\">special</data><graph id=\"inner\"><node id=\"x\"/></graph></node>\n"
      "<edge source=\"a\" target=\"b\" directed=\"true\"/><edge source=\"b\" target=\"a\"/>\n"
      "<hyperedge><endpoint node=\"a\"/><endpoint node=\"b\"/></hyperedge>\n"
      "</graph></graphml>\n";
  const auto r = readAs("y.graphml", graphml);
  ASSERT_TRUE(r.graph) << r.error;
  zvr::Graph* g = r.graph.get();
  // The node x of the nested graph must not turn up among the nodes of the outer one.
  EXPECT_EQ(nodeList(g), "a b");
  // The first edge carries directed="true", which wins over the undirected default; the second
  // takes the default.
  EXPECT_EQ(heads(g), ">-");
  // The value keeps its comma and space as written, because a type that is not known is read as
  // text.
  EXPECT_EQ(nodeValues(g, "pos"), "string: 1.5, 2 -");
  EXPECT_EQ(nodeValues(g, "kind"), "string: plain special");
  const zvr::node a = g->getOneNode();
  // The geometry gives the upper left corner, the layout holds the centre: 10 + 30 / 2 = 25 and 20
  // + 40 / 2 = 40. The y changes sign because it grows downwards in the file.
  EXPECT_EQ(g->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT)->getNodeValue(a), zvr::Coord(25, -40, 0));
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(zvr::propertyNames::COLOR)->getNodeValue(a), zvr::Color(255, 128, 0, 255));
  EXPECT_EQ(g->getProperty<zvr::StringProperty>(zvr::propertyNames::LABEL)->getNodeValue(a), "Alpha");
  // The count of 1 matters as much as the text: an unknown type is reported for its key, not again
  // for each node.
  EXPECT_EQ(readertest::WarningLog::count("read as text: pos (vector_float)"), 1u);
  // All that was dropped is gathered in a single line, so a file with thousands of ports still
  // gives one warning of this sort.
  EXPECT_EQ(readertest::WarningLog::count("not kept: 1 hyperedges, 1 ports, 1 nested graphs"), 1u);
}

TEST(PajekReading, arcsBesideEdgesKeepTheirDirectionsAndNetworkxAttributesAreRead) {
  // Mixes what real files mix: CRLF line ends, a quoted label with a space, a node without
  // coordinates, arcs beside edges, and key and value pairs after the fixed fields.
  const std::string net = "*Network g\r\n*Vertices 3\r\n1 \"Al pha\" 0.5 0.25 ellipse kind \"big one\"\r\n"
                          "2 b 0.0 0.0 box\r\n3 c\r\n*Arcs\r\n1 2 2.5 color red\r\n*Edges\r\n2 3\r\n3 1 1.0\r\n";
  const auto r = readAs("g.net", net);
  ASSERT_TRUE(r.graph) << r.error;
  zvr::Graph* g = r.graph.get();
  // The labels and not the vertex numbers serve as node ids, and the space inside the quotes
  // stays.
  EXPECT_EQ(nodeList(g), "Al pha b c");
  EXPECT_EQ(edgeList(g), "Al pha>b b>c c>Al pha");
  // One arc is enough for the file to count as directed, though two of its three edges are not.
  EXPECT_TRUE(r.info.directed);
  EXPECT_EQ(heads(g), ">--");
  // The graph has a single direction flag, so a mixed file keeps the direction of each edge in
  // this extra property.
  EXPECT_EQ(edgeValues(g, "zavora.directed"), "bool: true false false");
  // The edge from 2 to 3 gives no weight and shows as a gap instead of a default of 1. The 1.0 of
  // the last edge prints as 1.
  EXPECT_EQ(edgeValues(g, "weight"), "double: 2.5 - 1");
  EXPECT_EQ(edgeValues(g, "color"), "string: red - -");
  EXPECT_EQ(nodeValues(g, "kind"), "string: big one - -");
  // The bare word after the coordinates is the shape. It is told apart from the key and value
  // pairs that follow, such as kind "big one".
  EXPECT_EQ(nodeValues(g, "shape"), "string: ellipse box -");
  // Node b really has an x of 0.0, while c has no coordinates, so the two must differ.
  EXPECT_EQ(nodeValues(g, "x"), "double: 0.5 0 -");
}

// A file with two nodes, where a has one coordinate that cannot be used and b has a good position.
// The attribute is spelled the way each format's warning writes it.
struct Unusable {
  const char* label;
  const char* fileName;
  std::string bytes;
  const char* attribute; // as the warning names it
  std::string nodeTable = "";
};

class UnusablePosition : public ::testing::TestWithParam<Unusable> {};

// A position the drawing cannot hold: one warning naming the node, the attribute and the
// default; the file reads and the other nodes keep theirs.
TEST_P(UnusablePosition, warnsOnceAndLeavesTheNodeAtTheOrigin) {
  readertest::WarningLog::lines().clear();
  readertest::WarningLog log;
  const auto r = readAs(GetParam().fileName, GetParam().bytes, GetParam().nodeTable);
  ASSERT_TRUE(r.graph) << r.error;
  std::vector<zvr::node> n;
  for (zvr::node v : zvr::iterate(r.graph->getNodes())) n.push_back(v);
  // Stops the test before n[0] and n[1] are used if the reader dropped the node along with its
  // position.
  ASSERT_EQ(n.size(), 2u);
  auto* layout = r.graph->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
  EXPECT_EQ(layout->getNodeValue(n[0]), zvr::Coord(0, 0, 0));
  // Only checked to be off the origin, because the expected place differs between formats.
  EXPECT_NE(layout->getNodeValue(n[1]), zvr::Coord(0, 0, 0));
  // The closing =" ties the match to the end of the attribute's name, and the node's name before
  // it ties it to the start, so a bare "x" cannot match inside "position.x".
  EXPECT_EQ(readertest::WarningLog::count("node 'a': " + std::string(GetParam().attribute) + "=\""), 1u);
  // Counts across all nodes, so a needless second warning about b would fail here.
  EXPECT_EQ(readertest::WarningLog::count("is not usable; the node is left at the origin"), 1u);
}

// One bad coordinate discards the pair: in csvNodeTable x is a sound 1 and only y is -1e300, yet
// the node goes to the origin. 1e30 would still fit into a float, so the limit lies below the
// range of the type. Text in a numeric place ("left") is handled like a number that is too large.
// In the GML row the warning names the node by its label a, not by its id 0.
INSTANTIATE_TEST_SUITE_P(
    Readers, UnusablePosition,
    ::testing::Values(
        Unusable{"graphml", "g.graphml",
                 GRAPHML_HEAD + "<key id=\"x\" for=\"node\" attr.name=\"x\" attr.type=\"double\"/>"
                                "<key id=\"y\" for=\"node\" attr.name=\"y\" attr.type=\"double\"/><graph>"
                                "<node id=\"a\"><data key=\"x\">1e30</data><data key=\"y\">1</data></node>"
                                "<node id=\"b\"><data key=\"x\">2</data><data key=\"y\">3</data></node></graph></graphml>\n",
                 "x"},
        Unusable{"gexf", "g.gexf",
                 GEXF_HEAD + "<graph><nodes><node id=\"a\"><viz:position xmlns:viz=\"v\" x=\"1e31\" y=\"0\"/></node>"
                             "<node id=\"b\"><viz:position xmlns:viz=\"v\" x=\"1\" y=\"2\"/></node></nodes></graph></gexf>\n",
                 "viz:position x"},
        Unusable{"cytoscape", "g.json",
                 "{\"elements\": {\"nodes\": [{\"data\": {\"id\": \"a\"}, \"position\": {\"x\": 1e30, \"y\": 0}},"
                 " {\"data\": {\"id\": \"b\"}, \"position\": {\"x\": 1, \"y\": 2}}], \"edges\": []}}",
                 "position.x"},
        Unusable{"csvNodeTable", "e.csv", "source,target\na,b\n", "y", "id,x,y\na,1,-1e300\nb,2,3\n"},
        Unusable{"gml", "g.gml",
                 "graph [\n node [ id 0 label \"a\" graphics [ x 1e30 y 0 ] ]\n node [ id 1 label \"b\" graphics [ x 1 y 2 ] ]\n]\n",
                 "graphics x"},
        Unusable{"pajek", "g.net", "*Vertices 2\n1 \"a\" 1e30 0.5\n2 \"b\" 0.5 0.5\n", "x"},
        Unusable{"textInANumericPlace", "e.csv", "source,target\na,b\n", "x", "id,x,y\na,left,1\nb,2,3\n"}),
    [](const ::testing::TestParamInfo<Unusable>& info) { return std::string(info.param.label); });

// Node b and its missing graphics block show that the drawing is optional for each node; the
// checks are on a and on the edge.
TEST(GmlReading, graphicsBlocksAreTheDrawing) {
  const auto r = readAs("g.gml", "graph [\n node [ id 0 label \"a\" graphics [ x 10 y 20 w 30 h 40 fill \"#FF0000\" type \"rectangle\" ] ]\n"
                                 " node [ id 1 label \"b\" ]\n edge [ source 0 target 1 graphics [ fill \"#0000FF\" ] ]\n]\n");
  ASSERT_TRUE(r.graph) << r.error;
  zvr::Graph* g = r.graph.get();
  const zvr::node a = g->getOneNode();
  // Unlike the yEd geometry, x and y are taken as the centre, with no shift by half the size: 10
  // stays 10, and 20 only changes sign.
  EXPECT_EQ(g->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT)->getNodeValue(a), zvr::Coord(10, -20, 0));
  // The file gives a width and a height only. The third extent must come out as 30 and not as 0.
  EXPECT_EQ(g->getProperty<zvr::SizeProperty>(zvr::propertyNames::SIZE)->getNodeValue(a), zvr::Size(30, 40, 30));
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(zvr::propertyNames::COLOR)->getNodeValue(a), zvr::Color(255, 0, 0, 255));
  // The word fill is used for edges as well and sets the colour of the line.
  EXPECT_EQ(g->getProperty<zvr::ColorProperty>(zvr::propertyNames::COLOR)->getEdgeValue(g->getOneEdge()), zvr::Color(0, 0, 255, 255));
  // The file has no directed key, so drawing attributes on the edge must not bring an arrow with
  // them.
  EXPECT_EQ(heads(g), "-");
}

} // namespace
