// What the graph file readers keep of a file: node ids beside attributes called name, id or
// label, missing values as missing, the values' types, per-edge directions and the drawing's
// defaults.

#include "ReaderTestSupport.h"

#include "host/core/BooleanProperty.h"

#include <gtest/gtest.h>

using readertest::edgeList;
using readertest::nodeList;
using readertest::readAs;

namespace {

const std::string GRAPHML_HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n";
const std::string GEXF_HEAD = "<?xml version=\"1.0\"?>\n<gexf xmlns=\"http://gexf.net/1.3\" version=\"1.3\">\n";

/// The nodes' values of property `name`, "-" where the file gave none (the missing marker says
/// so), with the property's type first: "string: Smith Smith -".
std::string nodeValues(zvr::Graph* g, const std::string& name) {
  if (!g->existProperty(name)) return "no property " + name;
  zvr::PropertyInterface* p = g->getProperty(name);
  auto* missing = dynamic_cast<zvr::BooleanProperty*>(g->getProperty("zavora.missing." + name));
  std::string out = p->getTypename() + ":";
  for (zvr::node n : zvr::iterate(g->getNodes()))
    out += " " + (missing && missing->getNodeValue(n) ? std::string("-") : p->getNodeStringValue(n));
  return out;
}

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

TEST_P(KeptValues, idsStayAndTheAttributeKeepsItsValuesTypeAndGaps) {
  const Kept& k = GetParam();
  const auto r = readAs(k.fileName, k.bytes, k.nodeTable);
  ASSERT_TRUE(r.graph) << r.error;
  EXPECT_EQ(nodeList(r.graph.get()), k.nodes);
  EXPECT_EQ(nodeValues(r.graph.get(), k.property), k.values);
}

const std::string GRAPHML_NAMES = GRAPHML_HEAD +
                                  "<key id=\"d0\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>\n"
                                  "<graph edgedefault=\"directed\">\n"
                                  "<node id=\"p1\"><data key=\"d0\">Smith</data></node>\n"
                                  "<node id=\"p2\"><data key=\"d0\">Smith</data></node>\n"
                                  "<node id=\"p3\"><data key=\"d0\">Jones</data></node>\n"
                                  "<edge source=\"p1\" target=\"p2\"/></graph></graphml>\n";
const std::string GEXF_NAMES = GEXF_HEAD +
                               "<graph><attributes class=\"node\"><attribute id=\"0\" title=\"name\" type=\"string\"/>"
                               "</attributes><nodes>\n"
                               "<node id=\"p1\"><attvalues><attvalue for=\"0\" value=\"Smith\"/></attvalues></node>\n"
                               "<node id=\"p2\"><attvalues><attvalue for=\"0\" value=\"Smith\"/></attvalues></node>\n"
                               "<node id=\"p3\"><attvalues><attvalue for=\"0\" value=\"Jones\"/></attvalues></node>\n"
                               "</nodes><edges/></graph></gexf>\n";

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
const std::string GEXF_TYPED = GEXF_HEAD +
                               "<graph><attributes class=\"node\"><attribute id=\"0\" title=\"big\" type=\"long\"/>"
                               "<attribute id=\"1\" title=\"flag\" type=\"boolean\"/>"
                               "<attribute id=\"2\" title=\"w\" type=\"double\"/></attributes><nodes>\n"
                               "<node id=\"a\"><attvalues><attvalue for=\"0\" value=\"9007199254740993\"/>"
                               "<attvalue for=\"1\" value=\"true\"/><attvalue for=\"2\" value=\"0\"/></attvalues></node>\n"
                               "<node id=\"b\"><attvalues><attvalue for=\"1\" value=\"false\"/></attvalues></node>\n"
                               "</nodes><edges/></graph></gexf>\n";
const std::string JSON_TYPED = "{\"directed\": true, \"nodes\": [{\"id\": \"a\", \"ok\": true, \"w\": 0, \"name\": \"A\"},"
                               " {\"id\": \"b\", \"ok\": false}, {\"id\": \"c\", \"w\": 3, \"name\": \"C\"}], \"links\": []}";
const std::string CYTOSCAPE = "{\"elements\": {\"nodes\": [{\"data\": {\"id\": \"n1\", \"name\": \"N\", \"label\": \"L\"}},"
                              " {\"data\": {\"id\": \"n2\", \"label\": \"M\"}}], \"edges\": []}}";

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
             "1.5 1e+308", "label", "double: 1.5 1e+308"},
        Kept{"graphmlMissingDouble", "g.graphml", GRAPHML_TYPED, "a b c", "weight", "double: 0 - 2.5"},
        Kept{"graphmlBoolean", "g.graphml", GRAPHML_TYPED, "a b c", "ok", "bool: true false true"},
        Kept{"graphmlTypedText", "g.graphml", GRAPHML_TYPED, "a b c", "zip", "string: 01234 2 -"},
        Kept{"gexfBigInteger", "g.gexf", GEXF_TYPED, "a b", "big", "string: 9007199254740993 -"},
        Kept{"gexfBoolean", "g.gexf", GEXF_TYPED, "a b", "flag", "bool: true false"},
        Kept{"gexfMissingDouble", "g.gexf", GEXF_TYPED, "a b", "w", "double: 0 -"},
        Kept{"jsonBoolean", "g.json", JSON_TYPED, "a b c", "ok", "bool: true false -"},
        Kept{"jsonMissingNumber", "g.json", JSON_TYPED, "a b c", "w", "double: 0 - 3"},
        Kept{"csvLeadingZeroIsText", "e.csv", "source,target\na,b\n", "a b c", "zip", "string: 01234 2 -", "id,zip,n\na,01234,0\nb,2,\nc,,7\n"},
        Kept{"csvMissingNumber", "e.csv", "source,target\na,b\n", "a b c", "n", "double: 0 - 7", "id,zip,n\na,01234,0\nb,2,\nc,,7\n"},
        Kept{"csvBigInteger", "e.csv", "source,target\na,b\n", "a b", "big", "string: 9007199254740993 1", "id,big\na,9007199254740993\nb,1\n"},
        Kept{"csvBoolean", "e.csv", "source,target\na,b\n", "a b", "ok", "bool: true false", "id,ok\na,true\nb,FALSE\n"}),
    [](const ::testing::TestParamInfo<Kept>& info) { return std::string(info.param.label); });

} // namespace
