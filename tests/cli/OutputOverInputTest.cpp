// Commands that write refuse, before writing anything, an output that is one of their inputs:
// by name, through a link or a hard link, and through the node table a CSV edge list brings.
#include "tests/support/ZavoraRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <vector>

namespace {

using zvr::test::runZavora;
using zvr::test::writeFile;

// Gives each test a new temporary folder with a graph, an edge list, a node table and links to
// them, then runs commands that write there. The refused cases aim the output at an input and must
// leave the three files and the folder's listing as they were. A last test uses the same folder to
// show that an unrelated output still gets written.
const QByteArray DOT_GRAPH = "digraph g { a -> b; b -> c; }\n";
const QByteArray EDGE_LIST = "source,target\na,b\nb,c\n";
const QByteArray NODE_TABLE = "id,weight\na,1\nb,2\nc,3\n";

struct OverwriteCase {
  const char* name;
  QStringList arguments; // file names relative to the test folder
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the type;
// without it a failing case would be printed as raw bytes.
void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }

class OutputOverInput : public ::testing::TestWithParam<OverwriteCase> {
protected:
  // A failed assertion here also skips the test body, so no command runs on a half-made folder.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath("g.dot"), DOT_GRAPH));
    ASSERT_TRUE(writeFile(dir.filePath("e.csv"), EDGE_LIST));
    ASSERT_TRUE(writeFile(dir.filePath("n.csv"), NODE_TABLE));
    // The relative target is resolved from the link's own folder, so the working directory doesn't
    // matter.
    ASSERT_EQ(::symlink("g.dot", QFile::encodeName(dir.filePath("link.json")).constData()), 0);
    // A hard link has no target to resolve: only the file's identity, not its path, tells that it
    // is g.dot.
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath("g.dot")).constData(),
                     QFile::encodeName(dir.filePath("hard.gml")).constData()), 0);
    // The node table that an edge list written to "t.csv" would replace.
    ASSERT_EQ(::symlink("n.csv", QFile::encodeName(dir.filePath("t.nodes.csv")).constData()), 0);
    // Taken last, so that it includes the links. Hidden and System make stray dot files and
    // dangling links show up as well.
    before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // A file that can't be opened reads as empty, which differs from all three constants, so a
  // deleted input fails the comparison.
  QByteArray contents(const QString& name) const {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir dir;
  QStringList before;
};

TEST_P(OutputOverInput, isRefusedBeforeAnythingIsWritten) {
  QStringList arguments;
  // An argument with a dot and no leading dash counts as a file name: "g.dot" gets the folder's
  // path, while "a" and "--save" stay as they are. A new case with a value such as 0.5 would be
  // changed too.
  for (const QString& a : GetParam().arguments) arguments << (a.contains('.') && !a.startsWith('-') ? dir.filePath(a) : a);
  const auto run = runZavora(arguments);
  EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("is the input file")) << run.err.toStdString();
  EXPECT_EQ(contents("g.dot"), DOT_GRAPH);
  EXPECT_EQ(contents("e.csv"), EDGE_LIST);
  EXPECT_EQ(contents("n.csv"), NODE_TABLE);
  // Compares names only; overwritten contents are caught by the three checks above.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// The t.csv cases name no input directly: writing t.csv also writes t.nodes.csv, which is a link
// to n.csv.
INSTANTIATE_TEST_SUITE_P(
    Commands, OutputOverInput,
    ::testing::Values(
        OverwriteCase{"neighborhoodSaveOverItsFile", {"neighborhood", "g.dot", "--center", "a", "--save", "g.dot"}},
        OverwriteCase{"neighborhoodSaveThroughALink", {"neighborhood", "g.dot", "--center", "a", "--save", "link.json"}},
        OverwriteCase{"neighborhoodSaveNodeTableOverTheInput",
                      {"neighborhood", "n.csv", "--center", "a", "--save", "t.csv"}},
        OverwriteCase{"convertOverItsInput", {"convert", "g.dot", "g.dot"}},
        OverwriteCase{"convertThroughALink", {"convert", "g.dot", "link.json"}},
        OverwriteCase{"convertOverAHardLink", {"convert", "g.dot", "hard.gml"}},
        OverwriteCase{"convertInputIsALinkToTheOutput", {"convert", "link.json", "g.dot"}},
        OverwriteCase{"convertOverTheNodesInput", {"convert", "e.csv", "n.csv", "--nodes", "n.csv"}},
        OverwriteCase{"convertNodeTableOverTheNodesInput", {"convert", "e.csv", "t.csv", "--nodes", "n.csv"}}),
    [](const ::testing::TestParamInfo<OverwriteCase>& info) { return std::string(info.param.name); });

// Another file in the same folder is written as usual (the check refuses only the input).
TEST_F(OutputOverInput, anotherFileIsWritten) {
  // CSV output makes two files, so both are checked. This test has no parameter and must not call
  // GetParam().
  const auto run = runZavora({"convert", dir.filePath("g.dot"), dir.filePath("other.csv")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("other.csv")));
  EXPECT_TRUE(QFile::exists(dir.filePath("other.nodes.csv")));
  EXPECT_EQ(contents("g.dot"), DOT_GRAPH);
}

} // namespace
