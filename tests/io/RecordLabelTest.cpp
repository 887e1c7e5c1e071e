// Record labels: the field tree read from a label as Graphviz reads it, written back, laid out
// in a node's box; and the DOT reader's use of it (a malformed label warns once and is text).
#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/LayoutEngines.h"
#include "host/core/PropertyNames.h"
#include "host/core/RecordLabel.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "tests/core/MessageCapture.h"
#include "tests/io/FieldTreeText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zvr {
namespace {

struct RecordCase {
  const char* name;
  std::string label;
  bool leftToRight;
  const char* tree; // "" for a label that does not read
};

class RecordLabels : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordLabels, readAsGraphvizReadsThem) {
  const RecordCase& c = GetParam();
  RecordField root;
  std::string error;
  const bool ok = RecordLabel::parse(c.label, c.leftToRight, root, error, "node", "graph");
  if (*c.tree == '\0') {
    EXPECT_FALSE(ok) << test::fieldTree(root);
    EXPECT_FALSE(error.empty());
    return;
  }
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(test::fieldTree(root), c.tree);
  // What write() gives reads back as the same tree.
  RecordField again;
  ASSERT_TRUE(RecordLabel::parse(RecordLabel::write(root), c.leftToRight, again, error)) << RecordLabel::write(root);
  EXPECT_EQ(test::fieldTree(again), c.tree) << RecordLabel::write(root);
  EXPECT_TRUE(again == root);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordLabels,
    ::testing::Values(
        RecordCase{"oneField", "hello", true, "(hello)"},
        RecordCase{"fields", "a|b|c", true, "(a,b,c)"},
        RecordCase{"turnedByTheGraph", "a|b", false, "[a,b]"},
        RecordCase{"bracesTurn", "a|{b|c}|d", true, "(a,[b,c],d)"},
        RecordCase{"bracesTurnBack", "{a|{b|c}}", true, "([a,(b,c)])"},
        RecordCase{"ports", "<f0> left|<f1> mid\\ dle|<f2> right", true, "(f0=left,f1=mid dle,f2=right)"},
        RecordCase{"portAlone", "<p>|x", true, "(p=,x)"},
        RecordCase{"portBlanksFold", "< a  b >x", true, "(a b=x)"},
        RecordCase{"blanksFoldAndTrim", "  a   b  |c", true, "(a b,c)"},
        RecordCase{"hardSpacesStay", "\\ a\\ \\ ", true, "( a  )"},
        RecordCase{"escapedSpecials", "\\{\\}\\|\\<\\>", true, "({}|<>)"},
        RecordCase{"emptyFields", "||", true, "(,,)"},
        RecordCase{"emptyLabel", "", true, "()"},
        RecordCase{"nodeAndGraphNames", "\\N|\\G", true, "(node,graph)"},
        RecordCase{"lineBreaksAndJustification", "a\\lb\\rc", true, "(a~l/b~r/c)"},
        RecordCase{"finalBreakDropped", "a\\l", true, "(a~l)"},
        RecordCase{"emptyLastLine", "a\\n\\n", true, "(a/)"},
        RecordCase{"backslashKept", "a\\\\b", true, "(a\\b)"},
        RecordCase{"controlsIgnored", "a\n|\tb", true, "(a,b)"},
        RecordCase{"blanksAroundBraces", " {a} | b", true, "([a],b)"},
        RecordCase{"utf8", "\xC3\xA9t\xC3\xA9|x", true, "(\xC3\xA9t\xC3\xA9,x)"},
        // Malformed: none of these reads.
        RecordCase{"openBrace", "{a|b", true, ""},
        RecordCase{"braceAtTheEnd", "a|{", true, ""},
        RecordCase{"closeBrace", "a}|b", true, ""},
        RecordCase{"textAfterBraces", "{a}b", true, ""},
        RecordCase{"braceInText", "a{b}", true, ""},
        RecordCase{"portNotClosed", "<p|a", true, ""},
        RecordCase{"twoPorts", "<p><q>a", true, ""},
        RecordCase{"closeWithoutOpen", "a>b", true, ""},
        RecordCase{"tooDeep", std::string(300, '{'), true, ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Fields are sized by their text, then share the extra room of a larger node evenly; the
// separators part neighbours across the whole table.
TEST(RecordLayout, fieldsFillTheNodeAndPartAtTheirEdges) {
  RecordField root;
  std::string error;
  ASSERT_TRUE(RecordLabel::parse("a|{b|c}|wide field text", true, root, error)) << error;
  RecordField natural = root;
  const std::pair<double, double> own = RecordLabel::layOut(natural, 0.0, 0.0, 14.0);
  const RecordField& wide = natural.fields[2];
  EXPECT_GT(wide.width, natural.fields[0].width); // sized by its text
  EXPECT_NEAR(natural.fields[1].height, own.second, 1e-9);
  const std::pair<double, double> big = RecordLabel::layOut(root, own.first + 3.0, own.second + 1.0, 14.0);
  EXPECT_NEAR(big.first, own.first + 3.0, 1e-9);
  EXPECT_NEAR(big.second, own.second + 1.0, 1e-9);
  double sum = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    const RecordField& f = root.fields[i];
    // Each got about a third of the extra width (whole points, as Graphviz shares it).
    EXPECT_NEAR(f.width - natural.fields[i].width, 1.0, 1.0 / 72.0) << i;
    EXPECT_NEAR(f.height, big.second, 1e-9);
    EXPECT_NEAR(f.top, big.second / 2, 1e-9);
    sum += f.width;
  }
  EXPECT_NEAR(sum, big.first, 1.0 / 72.0);
  EXPECT_NEAR(root.fields[0].left, -big.first / 2, 1e-9);
  EXPECT_NEAR(root.fields[1].left, root.fields[0].left + root.fields[0].width, 1e-9);
  // The column's two fields share its height, b on top.
  const RecordField& column = root.fields[1];
  EXPECT_NEAR(column.fields[0].height + column.fields[1].height, big.second, 1.0 / 72.0);
  EXPECT_GT(column.fields[0].top, column.fields[1].top);
  // Two vertical separators across the record, one horizontal across the column.
  std::vector<double> segments;
  RecordLabel::separators(root, segments);
  ASSERT_EQ(segments.size(), 12u);
  EXPECT_NEAR(segments[0], root.fields[1].left, 1e-9);
  EXPECT_NEAR(segments[1] - segments[3], big.second, 1e-9);
  EXPECT_NEAR(segments[5], segments[7], 1e-9); // horizontal
  EXPECT_NEAR(segments[6] - segments[4], column.width, 1e-9);
  EXPECT_NEAR(segments[8], root.fields[2].left, 1e-9);
}

std::unique_ptr<Graph> readDot(const std::string& dot) {
  std::string error;
  std::unique_ptr<Graph> g(importDotString(dot, error, nullptr, "case.dot"));
  EXPECT_TRUE(g) << error;
  return g;
}

TEST(RecordImport, aRecordKeepsItsFieldsAndGrowsToThem) {
  test::MessageCapture messages;
  auto g = readDot("digraph { a [shape=record, label=\"<x> one|{two|three}|\\N\"]; b [shape=Mrecord]; c }");
  ASSERT_TRUE(g);
  EXPECT_TRUE(messages.lines().empty()) << messages.lines().front();
  auto* records = g->getProperty<StringProperty>(propertyNames::RECORD_LABEL);
  auto* labels = g->getProperty<StringProperty>(propertyNames::LABEL);
  auto* sizes = g->getProperty<SizeProperty>(propertyNames::SIZE);
  RecordField root;
  std::string error;
  ASSERT_TRUE(RecordLabel::parse(records->getNodeValue(node(0)), true, root, error)) << error;
  EXPECT_EQ(test::fieldTree(root), "(x=one,[two,three],a)");
  EXPECT_EQ(labels->getNodeValue(node(0)), "one\ntwo\nthree\na");
  EXPECT_GT(sizes->getNodeValue(node(0))[0], 0.75f); // three fields need more than the default width
  EXPECT_EQ(records->getNodeValue(node(1)), "b");
  EXPECT_EQ(records->getNodeValue(node(2)), "");
}

TEST(RecordImport, aGraphLaidOutLeftToRightStacksTheTopLevel) {
  auto g = readDot("digraph { rankdir=LR; a [shape=record, label=\"a|b\"] }");
  ASSERT_TRUE(g);
  RecordField root;
  std::string error;
  ASSERT_TRUE(RecordLabel::parse(g->getProperty<StringProperty>(propertyNames::RECORD_LABEL)->getNodeValue(node(0)),
                                 true, root, error));
  EXPECT_EQ(test::fieldTree(root), "([a,b])");
}

// A record Graphviz laid out: its fields' boxes kept (from the node's centre, in inches) and its
// size as Graphviz gave it, even where our measure of the texts would want more.
TEST(RecordImport, aRecordGraphvizLaidOutKeepsItsBoxesAndSize) {
  auto g = readDot("digraph { a [shape=record, label=\"a|b\", pos=\"100,50\", width=0.5, height=0.25,"
                   " rects=\"82,41,100,59 100,41,118,59\"]; b [shape=record, label=\"a|b\", rects=\"0,0,1,1\"] }");
  ASSERT_TRUE(g);
  auto* records = g->getProperty<StringProperty>(propertyNames::RECORD_LABEL);
  EXPECT_EQ(records->getNodeValue(node(0)), "a|b\n-0.25,-0.125,0,0.125 0,-0.125,0.25,0.125");
  EXPECT_EQ(g->getProperty<SizeProperty>(propertyNames::SIZE)->getNodeValue(node(0)), Size(0.5f, 0.25f, 0.25f));
  // Without a position, or with boxes that are not one per field, the fields are laid out here.
  EXPECT_EQ(records->getNodeValue(node(1)), "a|b");
}

// Laid out again by Graphviz in the viewer, a record is sized as a record (its fields side by
// side), not as lines of text.
TEST(RecordImport, aGraphvizLayoutSizesARecordByItsFields) {
  auto g = readDot("digraph { a [shape=record, label=\"one|two|three|four|five\"]; b; a -> b }");
  ASSERT_TRUE(g);
  std::string error;
  ASSERT_TRUE(layOutGraph(g.get(), "dot", true, error)) << error;
  const Size s = g->getProperty<SizeProperty>(propertyNames::SIZE)->getNodeValue(node(0));
  EXPECT_GT(s[0], 3.f * s[1]) << s[0] << " x " << s[1];
}

// Written as DOT and read back, a record keeps its fields: the file's own label is written,
// not the texts it shows.
TEST(RecordImport, aDotRoundTripKeepsTheFields) {
  auto g = readDot("digraph { a [shape=record, label=\"<p> one|{two|th\\ ree}\"]; b [shape=record]; a -> b }");
  ASSERT_TRUE(g);
  auto again = readDot(graphText(g.get(), GraphFormat::DOT));
  ASSERT_TRUE(again);
  for (unsigned int id : {0u, 1u}) {
    EXPECT_EQ(again->getProperty<StringProperty>(propertyNames::RECORD_LABEL)->getNodeValue(node(id)),
              g->getProperty<StringProperty>(propertyNames::RECORD_LABEL)->getNodeValue(node(id)))
        << graphText(g.get(), GraphFormat::DOT);
    EXPECT_EQ(again->getProperty<StringProperty>(propertyNames::LABEL)->getNodeValue(node(id)),
              g->getProperty<StringProperty>(propertyNames::LABEL)->getNodeValue(node(id)));
  }
}

TEST(RecordImport, aMalformedLabelWarnsOnceAndIsText) {
  test::MessageCapture messages;
  auto g = readDot("digraph { a [shape=record, label=\"{x|y\"]; b [shape=record, label=\"fine|ok\"] }");
  ASSERT_TRUE(g);
  ASSERT_EQ(messages.lines().size(), 1u);
  EXPECT_NE(messages.lines()[0].find("node 'a'"), std::string::npos) << messages.lines()[0];
  EXPECT_NE(messages.lines()[0].find("{x|y"), std::string::npos) << messages.lines()[0];
  EXPECT_EQ(g->getProperty<StringProperty>(propertyNames::LABEL)->getNodeValue(node(0)), "{x|y");
  EXPECT_EQ(g->getProperty<StringProperty>(propertyNames::RECORD_LABEL)->getNodeValue(node(0)), "");
  EXPECT_EQ(g->getProperty<StringProperty>(propertyNames::RECORD_LABEL)->getNodeValue(node(1)), "fine|ok");
}

} // namespace
} // namespace zvr
