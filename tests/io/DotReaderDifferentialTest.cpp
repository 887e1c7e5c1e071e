// Our DOT parser against Graphviz's own (cgraph): both read the same text into a DotDocument and
// must mean the same graph (see dotDocumentDifference for what "the same" is), or both refuse it.

#include "host/core/internal/DotCgraphReader.h"
#include "host/core/internal/DotDocumentDiff.h"
#include "host/core/internal/DotParser.h"
#include "host/core/internal/GraphFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using zvr::internal::DotCgraphReader;
using zvr::internal::DotDocument;
using zvr::internal::DotParser;

// Gives one text to both DOT readers and checks that they agree. compare() parses the text into
// two separate documents and works out a difference only when both readers accepted it, so an
// empty difference alone proves nothing: the two flags must be checked beside it. The table states
// for each text whether it is readable, which also catches both readers being wrong in the same
// way. The example graphs, the kept fuzz inputs and the random texts have no expected answer and
// are held to agreement only.
struct Verdict {
  bool ours = false, cgraph = false;
  std::string ourError, cgraphError, difference;
};

Verdict compare(const std::string& text) {
  Verdict v;
  DotDocument ours, reference;
  // The file name "t.dot" is given to both readers; the table test expects our error messages to
  // begin with it.
  v.ours = DotParser::parse(text, "t.dot", ours, v.ourError);
  v.cgraph = DotCgraphReader::read(text, "t.dot", reference, v.cgraphError);
  if (v.ours && v.cgraph) v.difference = zvr::internal::dotDocumentDifference(ours, reference);
  return v;
}

void expectAgreement(const std::string& text) {
  const Verdict v = compare(text);
  EXPECT_EQ(v.ours, v.cgraph) << "ours: " << (v.ours ? "read" : v.ourError) << "\ncgraph: " << (v.cgraph ? "read" : v.cgraphError);
  // Also empty when a reader refused the text, so a disagreement about readability shows only in
  // the check above.
  EXPECT_EQ(v.difference, "");
}

// Both readers tell values written as <...> from quoted ones (texts told apart here: cgraph
// pools equal texts, whichever way they were written).
TEST(DotHtmlStrings, bothReadersMarkThem) {
  // Node 0 (a) takes its label from the HTML default <d>, node 1 (b) sets the quoted "q" over it,
  // and edge 0 has two HTML values, one of them with nested tags. That covers a mark that comes
  // through a default, one that is replaced and one set directly.
  const std::string text = "digraph { node [label=<d>]; a; b [label=\"q\"]; a -> b [label=<e<b>f</b>>, x=<g>] }";
  DotDocument ours, reference;
  std::string error;
  ASSERT_TRUE(DotParser::parse(text, "t.dot", ours, error)) << error;
  ASSERT_TRUE(DotCgraphReader::read(text, "t.dot", reference, error)) << error;
  // The same numbers 0 and 1 are used for both documents, so this relies on both readers numbering
  // nodes in the order they first appear.
  for (const DotDocument* doc : {&ours, &reference}) {
    const int nodeLabel = doc->attributeIndex(DotDocument::NODE, "label");
    const int edgeLabel = doc->attributeIndex(DotDocument::EDGE, "label");
    const int edgeX = doc->attributeIndex(DotDocument::EDGE, "x");
    // Stops the test before a negative index could be passed to valueId().
    ASSERT_GE(nodeLabel, 0);
    EXPECT_TRUE(doc->isHtml(doc->valueId(DotDocument::NODE, nodeLabel, 0)));
    EXPECT_FALSE(doc->isHtml(doc->valueId(DotDocument::NODE, nodeLabel, 1)));
    EXPECT_TRUE(doc->isHtml(doc->valueId(DotDocument::EDGE, edgeLabel, 0)));
    EXPECT_TRUE(doc->isHtml(doc->valueId(DotDocument::EDGE, edgeX, 0)));
  }
}

struct Case {
  // Becomes the last part of the test's name through the generator at the end of the table, so it
  // must be unique and hold only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // A std::string and not a char pointer, because a text may hold a NUL. nulEndsTheText passes its
  // length, 20, explicitly: the NUL is the 15th character, and without the length the five
  // characters after it would be lost before any reader saw them.
  std::string text;
  bool readable; // both read it (else both refuse)
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would be shown as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The plain TESTs below use the same suite name without this fixture. That works because the
// table's tests are registered as Table/DotParsersAgree, a separate suite, and GoogleTest demands
// one fixture class per suite.
class DotParsersAgree : public ::testing::TestWithParam<Case> {};

// Each reader is held to the expected answer by itself, so a failure tells which of the two
// strayed.
TEST_P(DotParsersAgree, onTheGraphOrOnRefusingIt) {
  const Verdict v = compare(GetParam().text);
  EXPECT_EQ(v.ours, GetParam().readable) << v.ourError;
  EXPECT_EQ(v.cgraph, GetParam().readable) << v.cgraphError;
  EXPECT_EQ(v.difference, "");
  // rfind() with position 0 can match only at the very start, so this asks that the message begins
  // with the file name. Only our own errors are held to that form.
  if (!v.ours) EXPECT_EQ(v.ourError.rfind("t.dot", 0), 0u) << v.ourError;
}

// The readable texts come first and the refused ones after them, apart from the two long texts at
// the end. A new case needs the answer of both readers: if they differ on its text, no value of
// the flag can make it pass.
INSTANTIATE_TEST_SUITE_P(
    Table, DotParsersAgree,
    ::testing::Values(
        Case{"keywordsInAnyCase", "DiGraph G { A -> B; Node [x=1]; C; EDGE [w=2]; C -> A }", true},
        Case{"scopedNodeDefaults",
             "digraph { a; node [color=red]; b; subgraph s { node [shape=box]; c; a; node [color=\"\"]; d } e }", true},
        Case{"defaultsSeenThroughAReopenedSubgraph", "digraph { subgraph s { a } node [color=red]; subgraph s { b } }", true},
        Case{"edgeDefaultsAtCreation", "digraph { a -> b; edge [color=red]; b -> c; subgraph { edge [style=dashed]; c -> a } }",
             true},
        Case{"subgraphOperandsAtTheEndOfTheStatement",
             "digraph { subgraph s { b; a } c; {b a} -> c; x -> {y z} -> w; subgraph s {q} -> r; {p q} -> {r p} }", true},
        Case{"nodeListsWithCommas", "digraph { a, b -> c, d [color=red]; e, a [shape=box] }", true},
        Case{"portsAndCompassPoints", "digraph { a:p:n -> b:q; a:s -> b [tailport=zz]; c:x [color=red] }", true},
        Case{"undirectedPortsMetTheOtherWayRound", "strict graph { a:p -- b:q; b:r -- a:s }", true},
        Case{"strictMergesAndKeepsLoops", "strict digraph { a -> b [w=1]; a -> b [w=2, c=3]; b -> a; a -> a; a -> a }", true},
        Case{"strictUndirectedWithKeys",
             "strict graph { a -- b; b -- a [key=k]; b -- a; a -- b [key=k]; c -- d [color=red]; d -- c [color=blue, key=z] }",
             true},
        Case{"strictSubgraphFindsItsOwnEdgeFirst",
             "strict graph { a:p -- b:q; b:r -- a:s [key=k]; subgraph yy { a:p -- b:q; b:r -- a:s } }", true},
        Case{"strictKeyedEdgeInASubgraph", "strict digraph { a -> b; { a -> b [key=k] } subgraph s { a -> b } { a -> b [key=j] } }",
             true},
        Case{"keysMergeEdges", "digraph { a -> b [key=k, color=red]; a -> b [key=k, style=x]; a -> b; a -> b [key=\"%1\"] }",
             true},
        Case{"multiEdgesAndLoops", "graph { a -- b; a -- b; b -- a; a -- a }", true},
        Case{"quotedStrings", "digraph { a [label=\"x\\\\y\\\"z\\q\"]; b [label=\"ab\\\ncd\"]; c [label=\"p\\\r\nq\"] }", true},
        Case{"concatenation", "digraph { \"a\" + \"b\" -> c [label=\"x\" + <y> + \"z\"] }", true},
        Case{"htmlStrings", "digraph { a [label=<x<b>y</b>\n<i>z</i>>] }", true},
        // The same text as an HTML string and as a quoted one, set directly and by defaults (cgraph
        // pools equal texts, so which of them it marks as HTML is not compared).
        Case{"htmlAndQuotedAlike", "digraph { node [label=<d>]; a; b [label=\"d\"]; c [label=<d>]; a -> b [label=<e>]; b -> c [label=e] }", true},
        Case{"comments", "/* c */ digraph { // line\n a -> b # shell\n# line\n c /* in \n it */ -> d }", true},
        Case{"numerals", "digraph { 12abc 1.2.3 -.5 5. -5. 5.a 1e5 5_ a -> -1 }", true},
        Case{"highBytes", "digraph { \xc3\xa9t\xc3\xa9 -> caf\xe9 -> \xef\xbb\xbfx; \xef\xbb\xbf y }", true},
        Case{"graphAttributesAndClusters",
             "digraph { graph [label=T]; subgraph cluster_a { x; graph [color=red]; subgraph cluster_b {y} } label=U; "
             "subgraph cluster_c {z; color=blue} }",
             true},
        Case{"attributesAppliedToNothingAreDeclared", "digraph { subgraph s { a } [color=red]; {} -> {} [w=1] }", true},
        Case{"attributeMacroNameIgnored", "digraph { node x = [a=1]; b }", true},
        Case{"attributeListsAndSeparators", "digraph { a [x=1 y=2; z=3, w=4][v=5] }", true},
        Case{"emptyGraphs", "strict graph {}", true},
        Case{"anonymousSubgraphs", "graph { subgraph { a } subgraph { b } { c } }", true},
        Case{"atEndsTheText", "digraph { a } @ junk", true},
        Case{"nulEndsTheText", std::string("digraph { a } \0 junk", 20), true},
        Case{"unclosedStringAfterTheGraph", "digraph { a } \"x", true},
        Case{"unclosedHtmlAfterTheGraph", "digraph { a } <x<y>", true},
        Case{"arrowInAnUndirectedGraph", "graph { a -> b }", false},
        Case{"dashesInADigraph", "digraph { a -- b }", false},
        Case{"emptyStatement", "digraph { ; }", false},
        Case{"doubleSemicolon", "digraph { a;; }", false},
        Case{"atInTheGraph", "digraph { a @ b }", false},
        Case{"attributeWithoutValue", "digraph { a [b] }", false},
        Case{"concatenatingAnId", "digraph { a [label=x + \"y\"] }", false},
        Case{"unclosedString", "digraph { a [label=\"x] }", false},
        Case{"unclosedHtml", "digraph { a [label=<x<b>y] }", false},
        Case{"secondGraph", "digraph { a } digraph { b }", false},
        Case{"secondGraphOfAnotherKind", "graph { a } digraph { b -> c }", false},
        Case{"brokenSecondGraph", "digraph { a } digraph { b -> }", false},
        Case{"junkAfter", "digraph { a } junk", false},
        Case{"subgraphWithoutBody", "digraph { subgraph s; }", false},
        Case{"noGraph", "// nothing\n", false},
        Case{"controlCharacter", "digraph { a \x0c b }", false},
        // More tokens with decoded text of their own than the lexer reads ahead of the parser.
        Case{"manyEscapedStringsInARow", [] {
               std::string text = "digraph {";
               // Round 0 adds "n\"0" -> "h\\0"; to the text, so each of the 40 rounds brings two
               // strings with an escape in them, 80 in all, and the number keeps the node names
               // distinct.
               for (int i = 0; i < 40; ++i) text += " \"n\\\"" + std::to_string(i) + "\" -> \"h\\\\" + std::to_string(i) + "\";";
               return text + " }";
             }(),
             true},
        Case{"secondGraphOfAnotherKindAfterALongFirst",
             "graph {" + std::string(200, ' ') + "a -- b; b -- c; c -- d; d -- e; e -- f } digraph { b -> c -> d -> e }", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Graphviz's own example graphs (Debian's graphviz-doc).
TEST(DotParsersAgree, onEveryGraphOfTheGraphvizExamples) {
  std::vector<std::filesystem::path> files;
  for (const char* root : {"/usr/share/doc/graphviz", "/usr/share/doc/graphviz-doc"}) {
    // The overloads that take an error code do not throw: a missing folder is passed over, and a
    // folder that cannot be read ends the walk.
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error); it != std::filesystem::recursive_directory_iterator();
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      // The size checks come before substr() because size() - 3 on a shorter name would wrap round
      // to a huge position and make substr() throw. They also leave out a file named just ".gv".
      if (it->is_regular_file() && (name.size() > 3 && (name.substr(name.size() - 3) == ".gv" ||
                                                        (name.size() > 6 && name.substr(name.size() - 6) == ".gv.gz"))))
        files.push_back(it->path());
    }
  }
  if (files.empty()) GTEST_SKIP() << "the Graphviz examples are not installed (Debian package graphviz-doc)";
  // Directory iteration has no set order; sorting makes the files, and so the failures, come in
  // the same order on each run.
  std::sort(files.begin(), files.end());
  // Puts the number of graphs into the test report, where a run that found only a few examples can
  // be noticed.
  RecordProperty("graphs", static_cast<int>(files.size()));
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    std::string bytes, error;
    // An unreadable file ends the whole test here, while a disagreement in expectAgreement() is
    // only recorded and the remaining files are still compared.
    ASSERT_TRUE(zvr::internal::readGraphFileBytes(file.string(), bytes, error)) << error;
    // Taken off before the text is shared, so that neither reader's own treatment of a leading
    // mark counts in the comparison.
    zvr::internal::skipByteOrderMark(bytes);
    expectAgreement(bytes);
  }
}

// Graphviz's scanner keeps its state from one text to the next; the reference must not.
TEST(DotParsersAgree, afterATextThatEndsInsideAToken) {
  // The texts end inside a quoted string, inside an HTML string three brackets deep, in a comment
  // after a finished graph and in a comment within one.
  for (const char* unclosed : {"digraph { a [label=\"x", "digraph { a [label=<<<x", "digraph { a } /* x", "digraph { a /* x"}) {
    SCOPED_TRACE(unclosed);
    // The verdict is dropped on purpose: this call is here only to leave the scanner in the middle
    // of a token. The readable text that follows would be misread if that state were still there.
    compare(unclosed);
    expectAgreement("digraph { a -> b [label=\"y\"] }");
  }
}

// The inputs the fuzz targets once found faulty.
TEST(DotParsersAgree, onTheKeptFuzzFindings) {
  // The same folder that the FuzzRegressions suite reads for its "dot" reader. There an input has
  // to give a graph or one line of error; here both parsers must also agree on it.
  const std::filesystem::path folder = std::filesystem::path(ZAVORA_FUZZ_REGRESSIONS_DIR) / "dot";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no kept finding";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    std::string bytes, error;
    ASSERT_TRUE(zvr::internal::readGraphFileBytes(entry.path().string(), bytes, error)) << error;
    expectAgreement(bytes);
  }
}

// Many small random texts made of DOT's pieces, well-formed or not.
TEST(DotParsersAgree, onRandomTextsOfDotPieces) {
  // Single tokens, put in at random places to break the syntax or to make unusual but valid
  // combinations.
  const std::vector<std::string> pieces = {
      "a",  "b",     "c",       "\"a\"",    "\"q r\"", "<h<i>>", "1",       "-.5",    "->",     "--",      "{",
      "}",  "[",     "]",       ";",        ",",       ":",      "=",       "+",      "node",   "edge",    "graph",
      "subgraph", "s", "cluster_x", "color", "label",  "key",    "\"\"",    "red",    "strict", "\n",      "/*x*/",
      "#c\n", "n",   "ne",      "e",        "\"%1\"",  "Node",   "tailport"};
  // Whole statements, so that many texts are graphs.
  const std::vector<std::string> statements = {"a -> b;", "b -> {c a};", "{a c} -> {b d};", "subgraph s { a; node [color=red]; e }", "node [shape=box];",
      "edge [color=blue];", "a:p -> b:q:n;", "c -> d [key=k];", "c -> d [key=k, w=2];", "graph [label=x];",
      "subgraph cluster_x { label=y; f }", "s -> t;", "t -> s [color=\"\"];", "x [label=\"\"];"};
  // The seed is fixed and the generator is used directly, without a distribution, whose results
  // may differ between standard libraries; so the same 3000 texts come up everywhere. Changing
  // either list, or the order of the random() calls, gives a different set.
  std::mt19937 random(20270103);
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    const bool undirected = random() % 2 == 0;
    std::string text = std::string(random() % 4 == 0 ? "strict " : "") + (undirected ? "graph" : "digraph") + " {";
    const int count = static_cast<int>(random() % 16);
    for (int i = 0; i < count; ++i) {
      text += ' ';
      // Three picks in four are a whole statement, the rest a single piece.
      const std::string& piece =
          random() % 8 < 6 ? statements[random() % statements.size()] : pieces[random() % pieces.size()];
      // Only a piece that is exactly an edge operator is turned to suit the kind of graph. A whole
      // statement such as "a -> b;" keeps its arrow, so an undirected text that holds it is one
      // both readers should refuse.
      text += piece == "->" && undirected ? "--" : (piece == "--" && !undirected ? "->" : piece);
    }
    // About one text in eight gets no closing brace, which tests the end of input inside a graph.
    if (random() % 8 != 0) text += " }";
    SCOPED_TRACE(text);
    const Verdict v = compare(text);
    // Stops at the first disagreement; the trace above prints the text that caused it.
    ASSERT_EQ(v.ours, v.cgraph) << "ours: " << (v.ours ? "read" : v.ourError) << "\ncgraph: " << (v.cgraph ? "read" : v.cgraphError);
    ASSERT_EQ(v.difference, "");
    read += v.ours;
  }
  EXPECT_GT(read, 600); // the texts are graphs often enough to compare graphs, not only refusals
}

} // namespace
