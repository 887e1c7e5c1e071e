// Files built to hurt a reader: compression layers and bombs, wide text encodings, sizes that
// hide behind whitespace tricks. Each must read correctly or fail with one clear line, within
// bounded memory.

#include "ReaderTestSupport.h"

#include "host/core/internal/GraphFileBytes.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTextCodec>

using readertest::edgeList;
using readertest::gzipped;
using readertest::nodeList;
using readertest::nodeTexts;
using readertest::readAs;

namespace {

// Shared by both gzip tests: two nodes and one edge from a to b, which edgeList() shows as "a>b".
const char* const SMALL_GRAPHML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
    "<graph edgedefault=\"directed\"><node id=\"a\"/><node id=\"b\"/><edge source=\"a\" target=\"b\"/></graph>\n"
    "</graphml>\n";

TEST(GzipInput, oneLayerIsReadAndASecondIsRefusedWithoutBlowingUp) {
  // The ASSERT on the graph comes before any use of it: a refused file yields no graph, and the
  // lines below would then work on a null pointer.
  const auto once = readAs("g.graphml.gz", gzipped(SMALL_GRAPHML));
  ASSERT_TRUE(once.graph) << once.error;
  EXPECT_TRUE(once.info.compressed);
  EXPECT_EQ(edgeList(once.graph.get()), "a>b");

  // The file name is the same as for one layer, so only the bytes can give the second layer away.
  const auto twice = readAs("g.graphml.gz", gzipped(gzipped(SMALL_GRAPHML)));
  EXPECT_FALSE(twice.graph);
  EXPECT_NE(twice.error.find("compressed twice"), std::string::npos) << twice.error;
}

TEST(GzipInput, aBombPastTheLimitIsRefusedBeforeItIsInflated) {
  // 64 MiB of zeros deflate to about 64 KB: past the thousandfold ratio.
  const std::string bomb = gzipped(std::string(64u << 20, '\0'), Z_BEST_COMPRESSION);
  // Guards the premise: 64 MiB is 67,108,864 bytes, so the compressed form must stay at or below
  // 67,108 bytes to exceed the thousandfold ratio. If a zlib build packed the zeros less tightly,
  // the test would stop here instead of blaming the decoder.
  ASSERT_LT(bomb.size() * 1000, 64u << 20);
  std::string bytes = bomb, error;
  EXPECT_FALSE(zvr::internal::decodeGraphBytes(bytes, "bomb.gz", error));
  EXPECT_NE(error.find("bomb.gz: the gzip data inflates to more than"), std::string::npos) << error;
  // Several members, each under the ratio on its own, count together.
  const std::string member = gzipped(std::string(1u << 20, 'x'));
  // Members are appended until the stream holds at least 4096 bytes. The limit passed to gunzip
  // below is 1 MiB, exactly what one member inflates to, so one alone does not exceed it and the
  // refusal depends on adding the members up.
  std::string members;
  while (members.size() < 4096) members += member;
  std::string inflated, reason;
  EXPECT_FALSE(zvr::internal::gunzip(members, inflated, reason, 1u << 20));
  // A refusal must leave no partial output behind, even though the first member on its own fits
  // the limit.
  EXPECT_TRUE(inflated.empty());
}

TEST(GzipInput, theLimitIsAThousandfoldAndHalfTheFreeMemory) {
  // For a small input the ratio decides: 1000 bytes allow 1,000,000. For 2^50 bytes a thousandfold
  // would be about 2^60, so a limit below the input's own size can only come from the memory
  // bound. The shift needs a 64-bit size_t.
  EXPECT_EQ(zvr::internal::inflatedSizeLimit(1000), 1000u * 1000u);
  EXPECT_LT(zvr::internal::inflatedSizeLimit(static_cast<size_t>(1) << 50), static_cast<size_t>(1) << 50);
}

// One encoding under test. The codec string does three jobs: it selects the Qt codec, it is quoted
// in the expected error, and its characters at index 4 and 6 tell UTF-16 from UTF-32 and LE from
// BE. A new entry must keep the shape "UTF-16LE".
struct WideText {
  const char* name;
  const char* codec;
  const char* mark;
  // Needed because the UTF-32 marks contain zero bytes, at which a plain C string would end.
  size_t markLength;
};

// Turns UTF-8 into the wide encoding with its byte order mark in front. Every call adds a mark, so
// a caller that joins two results must cut the second one's mark off.
std::string encoded(const WideText& w, const std::string& utf8) {
  // Qt's codecs write the mark themselves.
  const QByteArray body = QTextCodec::codecForName(w.codec)->fromUnicode(QString::fromStdString(utf8));
  // Checks the fixture itself: if the codec wrote no mark or a different one, the reader tests
  // would be exercising the wrong input.
  EXPECT_EQ(std::string(body.constData(), w.markLength), std::string(w.mark, w.markLength));
  return std::string(body.constData(), static_cast<size_t>(body.size()));
}

class WideEncoding : public ::testing::TestWithParam<WideText> {};

TEST_P(WideEncoding, graphmlAndCsvAreDecodedToUtf8) {
  // The declaration says UTF-16 for all four parameters, the UTF-32 ones included, so those cases
  // must read correctly despite a declaration that does not match the bytes. The ids use
  // characters of two and three UTF-8 bytes, so a wrong conversion shows in the edge list.
  const std::string graphml =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
      "<graph edgedefault=\"directed\"><node id=\"caf\xC3\xA9\"/><node id=\"\xE6\x97\xA5\"/>"
      "<edge source=\"caf\xC3\xA9\" target=\"\xE6\x97\xA5\"/></graph></graphml>\n";
  const auto g = readAs("wide.graphml", encoded(GetParam(), graphml));
  ASSERT_TRUE(g.graph) << g.error;
  EXPECT_EQ(edgeList(g.graph.get()), "caf\xC3\xA9>\xE6\x97\xA5");

  const auto csv = readAs("wide.csv", encoded(GetParam(), "source,target\n\xC3\xA9t\xC3\xA9,hiver\n"));
  ASSERT_TRUE(csv.graph) << csv.error;
  EXPECT_EQ(edgeList(csv.graph.get()), "\xC3\xA9t\xC3\xA9>hiver");
}

// Starts from a valid CSV and appends one bad tail at a time, so the fault lies at the end of
// otherwise readable text.
TEST_P(WideEncoding, anInvalidSequenceIsAnError) {
  // A lone high surrogate (UTF-16) or a code point past U+10FFFF (UTF-32); a text ending inside a unit.
  std::string bytes = encoded(GetParam(), "source,target\na,b\n");
  std::string bad;
  // Index 4 of "UTF-16LE" is '1' and of "UTF-32LE" is '3'; index 6 is 'L' or 'B'.
  if (GetParam().codec[4] == '1') { // UTF-16: D800 in its byte order
    bad = GetParam().codec[6] == 'L' ? std::string("\x00\xD8", 2) : std::string("\xD8\x00", 2);
  } else {
    // 0x110000 is the first value past the Unicode range: 00 00 11 00 in little endian, 00 11 00
    // 00 in big endian. The explicit length keeps the zero bytes in the string.
    bad = GetParam().codec[6] == 'L' ? std::string("\x00\x00\x11\x00", 4) : std::string("\x00\x11\x00\x00", 4);
  }
  // The first tail is the bad unit plus an encoded newline whose mark is cut off; the newline is
  // no low surrogate, so D800 stays unpaired. The second is a single byte, which leaves the length
  // no multiple of 2 or 4.
  for (const std::string& tail : {bad + encoded(GetParam(), "\n").substr(GetParam().markLength), std::string("\x0A")}) {
    const auto r = readAs("bad.csv", bytes + tail);
    EXPECT_FALSE(r.graph);
    EXPECT_NE(r.error.find(std::string("invalid ") + GetParam().codec + " text: "), std::string::npos) << r.error;
  }
}

// The UTF-32LE mark FF FE 00 00 begins with the whole UTF-16LE mark FF FE, so these two cases
// together show that the longer mark is not mistaken for the shorter one.
INSTANTIATE_TEST_SUITE_P(Marks, WideEncoding,
                         ::testing::Values(WideText{"utf16le", "UTF-16LE", "\xFF\xFE", 2},
                                           WideText{"utf16be", "UTF-16BE", "\xFE\xFF", 2},
                                           WideText{"utf32le", "UTF-32LE", "\xFF\xFE\x00\x00", 4},
                                           WideText{"utf32be", "UTF-32BE", "\x00\x00\xFE\xFF", 4}),
                         [](const ::testing::TestParamInfo<WideText>& info) { return std::string(info.param.name); });

// Left in place, the three mark bytes would become part of the first header cell, which would then
// no longer read "source".
TEST(ByteOrderMark, aUtf8MarkIsDropped) {
  const auto r = readAs("bom.csv", "\xEF\xBB\xBFsource,target\na,b\n");
  ASSERT_TRUE(r.graph) << r.error;
  EXPECT_EQ(nodeList(r.graph.get()), "a b");
}

// Pajek texts that declare two billion vertices in a few bytes. The reader must notice the
// mismatch with the file's size however the count is separated from its keyword.
class HiddenVertexCount : public ::testing::TestWithParam<std::string> {};

TEST_P(HiddenVertexCount, isRefusedWhateverBlanksAndLineEndsSurroundIt) {
  const auto r = readAs("big.net", GetParam());
  EXPECT_FALSE(r.graph);
  // The message spells the keyword "*Vertices" and puts one space before the number even where the
  // input has "*vertices" with a tab and a space, so one expected text serves all parameters.
  EXPECT_NE(r.error.find("*Vertices 2000000000: more vertices than a file of"), std::string::npos) << r.error;
}

// The separators are a form feed, a vertical tab with no line end after the count, bare carriage
// returns with an empty first line, and a tab plus a space after a comment line ending in CR LF.
INSTANTIATE_TEST_SUITE_P(Pajek, HiddenVertexCount,
                         ::testing::Values(std::string("*Vertices\f2000000000\n"), std::string("*Vertices\v2000000000"),
                                           std::string("\r*Vertices 2000000000\r1 \"a\"\r"),
                                           std::string("%x\r\n*vertices\t 2000000000\r\n")));

// A broken file and its exact complaint. The label becomes part of the test's name, so it must be
// unique and hold only characters GoogleTest accepts there.
struct Fault {
  const char* label;
  const char* fileName;
  // A std::string, not a C string, so that the content can include a NUL character.
  std::string bytes;
  const char* error; // the message after "FILE:"
};

class OneAnswerPerFault : public ::testing::TestWithParam<Fault> {};

// Compares everything after the file name, to the end of the message, so extra words at the end
// also fail. For "g.net:3: the node id..." the search starts on the colon that closes the prefix,
// at offset 5, and the remainder is "3: the node id...". Anything before the file name is ignored.
TEST_P(OneAnswerPerFault, everyReaderRefusesWithTheSameWords) {
  const auto r = readAs(GetParam().fileName, GetParam().bytes);
  EXPECT_FALSE(r.graph);
  const std::string prefix = std::string(GetParam().fileName) + ":";
  const size_t at = r.error.find(prefix);
  ASSERT_NE(at, std::string::npos) << r.error;
  EXPECT_EQ(r.error.substr(r.error.find(':', at + prefix.size() - 1) + 1), GetParam().error) << r.error;
}

const std::string GRAPHML_OPEN = "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n<graph edgedefault=\"directed\">\n";
const std::string GEXF_OPEN = "<gexf xmlns=\"http://gexf.net/1.3\" version=\"1.3\">\n<graph>\n";

INSTANTIATE_TEST_SUITE_P(
    Readers, OneAnswerPerFault,
    ::testing::Values(
        Fault{"graphmlRepeatedId", "g.graphml", GRAPHML_OPEN + "<node id=\"a\"/>\n<node id=\"a\"/>\n</graph></graphml>\n",
              "4: the node id 'a' is used twice"},
        Fault{"gexfRepeatedId", "g.gexf", GEXF_OPEN + "<nodes>\n<node id=\"a\"/>\n<node id=\"a\"/>\n</nodes></graph></gexf>\n",
              "5: the node id 'a' is used twice"},
        Fault{"pajekRepeatedVertex", "g.net", "*Vertices 2\n1 \"a\"\n1 \"b\"\n", "3: the node id '1' is used twice"},
        Fault{"gmlRepeatedId", "g.gml", "graph [\n node [ id 1 ]\n node [ id 1 ]\n]\n", "3: the node id '1' is used twice"},
        Fault{"jsonRepeatedId", "g.json", "{\"nodes\": [{\"id\": \"a\"},\n {\"id\": \"a\"}], \"links\": []}",
              "2: nodes[1]: the node id 'a' is used twice"},
        Fault{"graphmlUndeclaredEnd", "g.graphml", GRAPHML_OPEN + "<node id=\"a\"/>\n<edge source=\"a\" target=\"z\"/>\n</graph></graphml>\n",
              "4: an edge to the unknown node 'z'"},
        Fault{"gexfUndeclaredEnd", "g.gexf",
              GEXF_OPEN + "<nodes><node id=\"a\"/></nodes>\n<edges><edge source=\"a\" target=\"z\"/></edges></graph></gexf>\n",
              "4: an edge to the unknown node 'z'"},
        Fault{"pajekUndeclaredEnd", "g.net", "*Vertices 2\n*Arcs\n1 3\n", "3: an edge to the unknown node '3' (the vertices are 1 to 2)"},
        Fault{"gmlUndeclaredEnd", "g.gml", "graph [\n node [ id 1 ]\n edge [ source 1 target 9 ]\n]\n",
              "3: an edge to the unknown node '9'"},
        Fault{"jsonUndeclaredEnd", "g.json", "{\"nodes\": [{\"id\": \"a\"}],\n\"links\": [{\"source\": \"a\", \"target\": \"z\"}]}",
              "2: links[0]: an edge to the unknown node 'z'"},
        Fault{"graphmlSecondGraph", "g.graphml", GRAPHML_OPEN + "</graph>\n<graph/>\n</graphml>\n",
              "4: a second <graph>; a file holds one graph"},
        Fault{"gexfSecondGraph", "g.gexf", GEXF_OPEN + "</graph>\n<graph/>\n</gexf>\n", "4: a second <graph>; a file holds one graph"},
        Fault{"gmlSecondGraph", "g.gml", "graph [\n node [ id 1 ]\n]\ngraph [\n]\n", "4: a second graph; a file holds one graph"},
        Fault{"pajekSecondGraph", "g.net", "*Vertices 1\n*Vertices 1\n", "2: a second *Vertices; a file holds one graph"},
        Fault{"jsonNulInKey", "g.json", std::string("{\"nodes\": [{\"id\": 1, \"a\0b\": 1, \"a\": 2}], \"links\": []}", 52),
              "1: a key holds a NUL character"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.label); });

// The counterpart to the undeclared ends above: with no node table there is nothing to check an
// end against, so naming a node creates it.
TEST(EdgeListNodes, anEdgeListWithoutNodeTableMakesTheNodesItNames) {
  const auto r = readAs("e.csv", "source,target\na,b\n");
  ASSERT_TRUE(r.graph) << r.error;
  EXPECT_EQ(nodeList(r.graph.get()), "a b");
}

// XML's own devices in GraphML: the file's entities, character references and CDATA read as
// text; a declared encoding honoured; a DTD named but never fetched; an entity naming another
// file, or one multiplying past libxml2's expansion limits, refused with one line.
struct XmlCase {
  const char* label;
  std::string prolog;   // before <graphml>
  std::string body;     // the graph's content
  const char* nodes;    // as nodeList() shows them, or "" for a refused file
  const char* texts;    // node texts of "t", or the error's words
};

class GraphmlXml : public ::testing::TestWithParam<XmlCase> {};

TEST_P(GraphmlXml, readsXmlDevicesAndRefusesWhatReachesOutOrExplodes) {
  const XmlCase& c = GetParam();
  const auto r = readAs("x.graphml", c.prolog +
                                         "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"><key id=\"d\" for=\"node\" "
                                         "attr.name=\"t\" attr.type=\"string\"/><graph>" +
                                         c.body + "</graph></graphml>\n");
  // An empty node list marks a case that must be refused, and texts is then searched for in the
  // error. An accepted graph without nodes therefore cannot be expressed as a case.
  if (*c.nodes == '\0') {
    EXPECT_FALSE(r.graph);
    EXPECT_NE(r.error.find(c.texts), std::string::npos) << r.error;
    return;
  }
  ASSERT_TRUE(r.graph) << r.error;
  EXPECT_EQ(nodeList(r.graph.get()), c.nodes);
  EXPECT_EQ(nodeTexts(r.graph.get(), "t"), c.texts);
}

std::string laughs() {
  std::string dtd = "<!DOCTYPE graphml [\n<!ENTITY l0 \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    dtd += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) dtd += "&l" + std::to_string(i - 1) + ";";
    dtd += "\">\n";
  }
  return dtd + "]>\n";
}

// In referencesAndCdata the CDATA part keeps its markup characters as text while &lt; outside it
// is resolved, giving "x<y>&<". In latin1 the single byte E9 must come out as the UTF-8 pair C3
// A9. The two laughs cases put the expansion in element text and in an attribute, and check only
// the file and line, not the wording.
INSTANTIATE_TEST_SUITE_P(
    Graphml, GraphmlXml,
    ::testing::Values(
        XmlCase{"internalEntities", "<!DOCTYPE graphml [<!ENTITY who \"Ann &amp; Bob\">]>\n",
                "<node id=\"&who;\"><data key=\"d\">hi &who;</data></node>", "Ann & Bob", "hi Ann & Bob"},
        XmlCase{"referencesAndCdata", "", "<node id=\"a&amp;b&#233;\"><data key=\"d\">x<![CDATA[<y>&]]>&lt;</data></node>",
                "a&b\xC3\xA9", "x<y>&<"},
        XmlCase{"latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "<node id=\"caf\xE9\"><data key=\"d\">\xE9t\xE9</data></node>", "caf\xC3\xA9",
                "\xC3\xA9t\xC3\xA9"},
        XmlCase{"dtdNamedNotFetched", "<!DOCTYPE graphml SYSTEM \"http://127.0.0.1:9/graphml.dtd\">\n",
                "<node id=\"a\"><data key=\"d\">v</data></node>", "a", "v"},
        XmlCase{"externalEntity", "<!DOCTYPE graphml [<!ENTITY x SYSTEM \"secret.txt\">]>\n",
                "<node id=\"a\"><data key=\"d\">&x;</data></node>", "", "x.graphml:2: the external entity 'x' is not read"},
        XmlCase{"externalParameterEntity", "<!DOCTYPE graphml [<!ENTITY % x SYSTEM \"secret.dtd\"> %x;]>\n",
                "<node id=\"a\"/>", "", "the external entity 'x' is not read"},
        XmlCase{"laughsInText", laughs(), "<node id=\"a\"><data key=\"d\">&l9;</data></node>", "", "x.graphml:13: "},
        XmlCase{"laughsInAnId", laughs(), "<node id=\"&l9;\"/>", "", "x.graphml:13: "}),
    [](const ::testing::TestParamInfo<XmlCase>& info) { return std::string(info.param.label); });

// A file cut in two at the place where the test inserts the long value, so the value itself is not
// stored in every parameter.
struct LongValue {
  const char* label;
  const char* fileName;
  std::string before, after; // around the long value
};

class LongValues : public ::testing::TestWithParam<LongValue> {};

// Megabytes of one value: read whole (their time is for bench/, not for this test).
TEST_P(LongValues, areReadWhole) {
  const std::string value(8u << 20, 'v');
  const auto r = readAs(GetParam().fileName, GetParam().before + value + GetParam().after);
  ASSERT_TRUE(r.graph) << r.error;
  bool found = false;
  // The readers keep the value under different property names, so all properties are searched for
  // one of the right length. Only the length is compared, and only on the node from getOneNode();
  // csvField makes two nodes and so relies on getting the long-named one.
  for (const std::string& name : zvr::iterate(r.graph->getProperties())) {
    zvr::PropertyInterface* p = r.graph->getProperty(name);
    found = found || p->getNodeStringValue(r.graph->getOneNode()).size() == value.size();
  }
  EXPECT_TRUE(found);
}

// The value is placed in different syntactic spots: element text, an attribute inside a start tag,
// quoted strings, and an unquoted CSV field, where the row becomes the long value followed by
// ",b".
INSTANTIATE_TEST_SUITE_P(
    Readers, LongValues,
    ::testing::Values(
        LongValue{"graphmlText", "g.graphml",
                  "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"><key id=\"d\" for=\"node\" attr.name=\"t\" "
                  "attr.type=\"string\"/><graph><node id=\"a\"><data key=\"d\">",
                  "</data></node></graph></graphml>\n"},
        LongValue{"graphmlStartTag", "g.graphml", "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"><graph><node id=\"",
                  "\"/></graph></graphml>\n"},
        LongValue{"pajekLabel", "g.net", "*Vertices 1\n1 \"", "\"\n"},
        LongValue{"gmlLabel", "g.gml", "graph [\n node [ id 0 label \"", "\" ]\n]\n"},
        LongValue{"jsonValue", "g.json", "{\"nodes\": [{\"id\": \"", "\"}], \"links\": []}"},
        LongValue{"csvField", "e.csv", "source,target\n", ",b\n"}),
    [](const ::testing::TestParamInfo<LongValue>& info) { return std::string(info.param.label); });

} // namespace
