// HTML-like labels: their text and tables as the drawing takes them, what is not understood
// said once per element, and the DOT reader telling <...> labels from quoted ones.
#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/HtmlLabel.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"
#include "tests/core/MessageCapture.h"
#include "tests/io/FieldTreeText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zvr {
namespace {

// Each table case goes straight through HtmlLabel::parse, and its result is compared as text: the
// tree that fieldTree() writes, the plain text and the number of problems. Tables also make a trip
// through RecordLabel's write and parse, since that is the form the import tests then find in the
// record property. Those tests feed whole DOT graphs to readDot() and look up nodes and edges by
// id, in the order the DOT text introduces them. A MessageCapture is set up before the reading
// wherever the warnings count.
struct HtmlCase {
  const char* name;
  std::string label;
  // Must not be null, because the test reads its first character to decide whether a table is
  // expected. In "[(a,b),(c/d)]" square brackets stack their fields, round ones set them side by
  // side, and a slash is a line break within a cell.
  const char* tree; // the table as test::fieldTree() writes it; "" for a label that is text
  std::string text; // the text (lines parted by '\n')
  // Counts different problems, not occurrences: two X elements make one, an IMG and a BLINK make
  // two.
  int problems;
};

// Well formed, but nested deeper than any label needs.
std::string deepLabel() {
  // All 300 elements are closed in order, so only the depth can make the parser refuse it. The
  // case expects the whole label back unchanged, with one problem.
  std::string open, close;
  for (int i = 0; i < 300; ++i) open += "<B>", close += "</B>";
  return open + "x" + close;
}

class HtmlLabels : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlLabels, textTablesAndProblems) {
  const HtmlCase& c = GetParam();
  const HtmlLabel html = HtmlLabel::parse(c.label);
  EXPECT_EQ(html.isTable, *c.tree != '\0');
  if (html.isTable) {
    EXPECT_EQ(test::fieldTree(html.table), c.tree);
    // The tree as the reader stores it for the drawing reads back the same.
    RecordField again;
    std::string error;
    // The root's direction is passed in because parse() takes it as an argument. The assertion
    // stops the test here on failure, so a half-read tree is not compared.
    ASSERT_TRUE(RecordLabel::parse(RecordLabel::write(html.table), html.table.leftToRight, again, error)) << error;
    EXPECT_EQ(test::fieldTree(again), c.tree);
  }
  EXPECT_EQ(html.text, c.text);
  std::string all;
  for (const std::string& p : html.problems) all += p + "; ";
  // The joined problems appear only in the failure message, to show which ones were found when the
  // count is off.
  EXPECT_EQ(int(html.problems.size()), c.problems) << all;
}

// The text runs row by row even where the tree runs by columns: "grid" gives a, b, ccc, d but the
// tree ([a,ccc],[b,d]). In "tableInAGrid" the inner table gets an extra pair of round brackets, as
// its rows must stay stacked inside a column that is itself stacked. An unknown element in plain
// text keeps its content, while a TH in a row loses its text too. Labels that are not well formed
// come back verbatim.
INSTANTIATE_TEST_SUITE_P(
    Table, HtmlLabels,
    ::testing::Values(
        HtmlCase{"plainText", "hello", "", "hello", 0},
        HtmlCase{"fontsAreText", "<B>bold</B> and <I><FONT COLOR=\"red\">it</FONT></I>", "", "bold and it", 0},
        HtmlCase{"blanksFold", "  a \n  b  ", "", "a b", 0},
        HtmlCase{"lineBreaks", "one<BR/>two<br align=\"left\"/>three", "", "one\ntwo\nthree", 0},
        HtmlCase{"entities", "a &amp; b&nbsp;&lt;c&gt;", "", "a & b\xC2\xA0<c>", 0},
        HtmlCase{"table",
                 "<TABLE BORDER=\"0\"><TR><TD>a</TD><TD><B>b</B></TD></TR>\n<TR><TD COLSPAN=\"2\">c<BR/>d</TD></TR></TABLE>",
                 "[(a,b),(c/d)]", "a\nb\nc\nd", 0},
        // Rows of as many cells: read by columns, which then line up.
        HtmlCase{"grid", "<TABLE><TR><TD>a</TD><TD>b</TD></TR><TR><TD>ccc</TD><TD>d</TD></TR></TABLE>", "([a,ccc],[b,d])",
                 "a\nb\nccc\nd", 0},
        HtmlCase{"tableInAGrid",
                 "<TABLE><TR><TD>a</TD><TD><TABLE><TR><TD>b</TD></TR><TR><TD>c</TD></TR></TABLE></TD></TR>"
                 "<TR><TD>d</TD><TD>e</TD></TR></TABLE>",
                 "([a,d],[([(b),(c)]),e])", "a\nb\nc\nd\ne", 0},
        HtmlCase{"lowerCaseTags", "<table><tr><td>x</td></tr></table>", "[(x)]", "x", 0},
        HtmlCase{"nestedTable", "<TABLE><TR><TD>a</TD><TD><TABLE><TR><TD>b</TD></TR><TR><TD>c</TD></TR></TABLE></TD></TR></TABLE>",
                 "[(a,[(b),(c)])]", "a\nb\nc", 0},
        HtmlCase{"tableInFont", "<FONT POINT-SIZE=\"9\"><TABLE><TR><TD>a</TD></TR></TABLE></FONT>", "[(a)]", "a", 0},
        HtmlCase{"rulesAreSeparatorsAlready", "<TABLE><TR><TD>a</TD><VR/><TD>b</TD></TR><HR/><TR><TD>c</TD></TR></TABLE>",
                 "[(a,b),(c)]", "a\nb\nc", 0},
        HtmlCase{"emptyCell", "<TABLE><TR><TD></TD><TD>b</TD></TR></TABLE>", "[(,b)]", "b", 0},
        // Not understood: said, the rest kept.
        HtmlCase{"unknownElement", "a <IMG SRC=\"x.png\"/> b <BLINK>c</BLINK>", "", "a b c", 2},
        HtmlCase{"unknownElementTwice", "<X>a</X><X>b</X>", "", "ab", 1},
        HtmlCase{"textOutsideCells", "<TABLE>stray<TR><TD>a</TD></TR></TABLE>", "[(a)]", "a", 1},
        HtmlCase{"unknownInARow", "<TABLE><TR><TH>h</TH><TD>a</TD></TR></TABLE>", "[(a)]", "a", 1},
        HtmlCase{"textBesideTheTable", "<TABLE><TR><TD>a</TD></TR></TABLE>tail", "[(a)]", "a", 1},
        HtmlCase{"notWellFormed", "<B>a</I>", "", "<B>a</I>", 1},
        HtmlCase{"bareAngle", "a < b", "", "a < b", 1},
        HtmlCase{"wrapperClosedEarly", "a</label><label>b", "", "a</label><label>b", 1},
        HtmlCase{"tooDeep", deepLabel(), "", deepLabel(), 1}),
    [](const ::testing::TestParamInfo<HtmlCase>& info) { return std::string(info.param.name); });

// Returns null after a failed read, having recorded the failure, so callers assert on the result
// before using it.
std::unique_ptr<Graph> readDot(const std::string& dot) {
  std::string error;
  std::unique_ptr<Graph> g(importDotString(dot, error, nullptr, "case.dot"));
  EXPECT_TRUE(g) << error;
  return g;
}

TEST(HtmlImport, aTableBecomesFieldsAndTextStaysText) {
  test::MessageCapture messages;
  auto g = readDot("digraph { a [shape=plaintext, label=<<TABLE><TR><TD>x</TD><TD>y</TD></TR></TABLE>>];"
                   " b [label=<<B>bold</B><BR/>next>]; c [label=\"<B>quoted</B>\"]; a -> b [label=<<I>on</I> edge>] }");
  ASSERT_TRUE(g);
  // front() is evaluated only when the expectation fails, so it is not called on an empty list.
  EXPECT_TRUE(messages.lines().empty()) << messages.lines().front();
  auto* labels = g->getProperty<StringProperty>(propertyNames::LABEL);
  auto* records = g->getProperty<StringProperty>(propertyNames::RECORD_LABEL);
  RecordField root;
  std::string error;
  // The stored record is read with a left-to-right root. The table stacks its rows, so it becomes
  // the single field of that root, hence the outer round brackets in ([(x,y)]).
  ASSERT_TRUE(RecordLabel::parse(records->getNodeValue(node(0)), true, root, error)) << error;
  EXPECT_EQ(test::fieldTree(root), "([(x,y)])");
  EXPECT_EQ(labels->getNodeValue(node(0)), "x\ny");
  EXPECT_EQ(labels->getNodeValue(node(1)), "bold\nnext");
  // A label without a table leaves the record property empty.
  EXPECT_EQ(records->getNodeValue(node(1)), "");
  // A quoted label is text, whatever it looks like.
  EXPECT_EQ(labels->getNodeValue(node(2)), "<B>quoted</B>");
  EXPECT_EQ(labels->getEdgeValue(edge(0)), "on edge");
}

// Written as DOT and read back, HTML-like labels stay HTML-like: the same texts and tables.
TEST(HtmlImport, aDotRoundTripKeepsThemHtml) {
  // The quoted labels that look like markup matter here: written back as <...> they would lose
  // their tags on the second read, and the comparison would fail.
  auto g = readDot("digraph { a [shape=plaintext, label=<<TABLE><TR><TD>x</TD><TD>y</TD></TR></TABLE>>];"
                   " b [label=<<B>bold</B><BR/>next>]; c [label=\"<B>quoted</B>\"]; a -> b [label=<<I>on</I> edge>];"
                   " b -> c [label=\"<I>plain</I>\"] }");
  ASSERT_TRUE(g);
  const std::string written = graphText(g.get(), GraphFormat::DOT);
  auto again = readDot(written);
  ASSERT_TRUE(again);
  for (const char* name : {propertyNames::LABEL, propertyNames::RECORD_LABEL}) {
    auto* before = g->getProperty<StringProperty>(name);
    auto* after = again->getProperty<StringProperty>(name);
    // Comparing by id relies on the written file introducing nodes and edges in the same order as
    // the first one.
    for (unsigned int id : {0u, 1u, 2u}) EXPECT_EQ(after->getNodeValue(node(id)), before->getNodeValue(node(id))) << written;
    for (unsigned int id : {0u, 1u}) EXPECT_EQ(after->getEdgeValue(edge(id)), before->getEdgeValue(edge(id))) << written;
  }
}

TEST(HtmlImport, whatIsNotUnderstoodIsOneWarningNamingTheElement) {
  test::MessageCapture messages;
  auto g = readDot("digraph { a [label=<x <IMG SRC=\"p.png\"/> <BLINK>y</BLINK>>]; b [label=<fine>] }");
  ASSERT_TRUE(g);
  // An assertion, since the lines below index the first message. Node b's label is understood and
  // must add none.
  ASSERT_EQ(messages.lines().size(), 1u);
  EXPECT_NE(messages.lines()[0].find("node 'a'"), std::string::npos) << messages.lines()[0];
  EXPECT_NE(messages.lines()[0].find("IMG"), std::string::npos) << messages.lines()[0];
  EXPECT_NE(messages.lines()[0].find("BLINK"), std::string::npos) << messages.lines()[0];
  EXPECT_EQ(g->getProperty<StringProperty>(propertyNames::LABEL)->getNodeValue(node(0)), "x y");
}

} // namespace
} // namespace zvr
