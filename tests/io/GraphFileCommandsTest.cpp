// The graph file formats through the command line: every reader's errors as one line and exit
// code 1, odd inputs, `zavora convert` and `zavora neighborhood --save`.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace {

// Runs the built zavora executable as a child process and judges it from outside, by its exit
// code, its two output streams and the files it leaves. Each test makes its inputs in a temporary
// folder of its own, so the tests do not depend on one another. The expected codes are 0 for
// success, 1 for a file that cannot be read as a graph and 2 for a wrong command line. Results
// that were written are often checked by a second run that reads them back.
struct Outcome {
  int exitCode = -1;
  QString out, err;
};

// Blocks until the program ends, for at most 60 seconds, and then collects both streams whole.
Outcome zavora(const QStringList& arguments) {
  QProcess process;
  process.start(ZAVORA_EXECUTABLE, arguments);
  process.waitForFinished(60000);
  Outcome run;
  // A crash gives -2, which is none of the codes the tests expect, so it cannot pass for an
  // ordinary refusal.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Returns nothing because ASSERT_TRUE needs a void function; a failed open leaves only this
// function, not the calling test. The file is flushed and closed when it goes out of scope, so a
// program started afterwards sees all the bytes.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

struct BadFile {
  const char* name;
  const char* file;
  // Turned into a QByteArray up to its first NUL, so a text with a NUL inside would be cut short.
  const char* text;
  const char* message; // after "zavora graph: DIR/"
};

class CommandOnBadFile : public ::testing::TestWithParam<BadFile> {};

// Both commands must refuse the file in the same words, each under its own name. The dot case run
// with convert has to begin "zavora convert: DIR/g.dot:3: syntax error".
TEST_P(CommandOnBadFile, exitsWithOneLineAndPrintsNothingElse) {
  QTemporaryDir dir;
  const QString path = dir.filePath(GetParam().file);
  writeFile(path, GetParam().text);
  for (const char* command : {"graph", "convert"}) {
    SCOPED_TRACE(command);
    QStringList arguments{command, path};
    // Compared as a string, since comparing the char pointers would compare addresses.
    if (std::string(command) == "convert") arguments << dir.filePath("out.graphml");
    const Outcome run = zavora(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
    // Only the start is compared, so an entry that ends after the line number, like "g.gml:3: ",
    // leaves the wording of the error open.
    EXPECT_TRUE(run.err.startsWith(QString("zavora %1: %2/%3").arg(command, dir.path(), GetParam().message)))
        << qPrintable(run.err);
    EXPECT_EQ(run.err.count('\n'), 1) << qPrintable(run.err);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.graphml"))) << "a half-read graph was written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, CommandOnBadFile,
    ::testing::Values(BadFile{"dot", "g.dot", "digraph {\n a -> \n}\n", "g.dot:3: syntax error"},
                      BadFile{"dotTwoGraphs", "g.dot", "digraph { a }\ndigraph { b }\n", "g.dot:2: a second graph"},
                      BadFile{"graphml", "g.graphml", "<graphml>\n<graph>\n<node id=\"a\">\n</graphml>", "g.graphml:4: "},
                      BadFile{"gml", "g.gml", "graph [\n node [ id 0 ]\n edge [ source 0 target ]\n]", "g.gml:3: "},
                      BadFile{"pajek", "g.net", "*Vertices 1\n1 \"a\"\n*Arcs\n1 x\n", "g.net:4: "},
                      BadFile{"gexf", "g.gexf", "<gexf>\n<graph>\n<nodes>\n</graph>", "g.gexf:4: "},
                      BadFile{"json", "g.json", "{\"nodes\": [\n{\"id\": 1}\n,]}", "g.json:3: "},
                      BadFile{"csv", "g.csv", "source,target\na,b,c\n", "g.csv:2: 3 fields where the header has 2"},
                      BadFile{"unknown", "g.bin", "\x01\x02\x03", "g.bin: not a graph file of a known format"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(GraphFileCommands, aFifoIsRefusedAtOnceAndAnUndecodableNameOpens) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.graphml");
  // Opening a FIFO for reading normally waits for a writer, and there is none here. If the program
  // opened it before looking at its type, the run would hang until the time limit.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  Outcome run = zavora({"graph", fifo});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, QString("zavora graph: %1: not a regular file\n").arg(fifo));

  // A name that is not valid UTF-8: given as its bytes (the shell makes them from octal
  // escapes), opened, and named as the system decodes it.
  const QByteArray odd = QFile::encodeName(dir.path()) + "/gr\xff" "af.dot";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the shell starts.
  std::ofstream(odd.constData()) << "digraph { a -> b }";
  QProcess process;
  process.setWorkingDirectory(dir.path());
  // The argument after the script becomes $0, here the executable. printf turns \377 into the byte
  // 0xff, which a QString argument could not carry, and exec puts the program in the shell's
  // place, so the exit code below is its own. The bare file name works because the working
  // directory is the temporary folder.
  process.start("/bin/sh", {"-c", "exec \"$0\" graph \"$(printf 'gr\\377af.dot')\"; ", ZAVORA_EXECUTABLE});
  process.waitForFinished(60000);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_TRUE(process.readAllStandardOutput().contains("edge 0 a -> b"));
  std::remove(odd.constData()); // the temporary folder cannot name it
}

TEST(GraphFileCommands, convertLaysOutWhenAskedAndRefusesAnUnknownTarget) {
  QTemporaryDir dir;
  const QString in = dir.filePath("in.csv");
  writeFile(in, "source,target,w\na,b,1\nb,c,2\nc,a,3\n");
  const QString out = dir.filePath("out.gexf");
  // Every engine the viewer offers, Graphviz's and the others, and the viewer's own choice.
  Outcome run;
  for (const char* engine : {"neato", "fr", "multilevel", "auto"}) {
    SCOPED_TRACE(engine);
    run = zavora({"convert", in, out, "--layout", engine});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    run = zavora({"graph", out, "--json"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // A node at exactly the origin is taken as one that got no layout. Reading the file back also
    // shows that the positions were saved.
    EXPECT_FALSE(run.out.contains("\"position\":[0,0,0]")) << qPrintable(run.out);
  }

  // An unknown extension, an empty target, an unknown engine and a missing target: all are faults
  // of the command line, so the code is 2 although the input file is good.
  for (const QStringList& bad : {QStringList{"convert", in, dir.filePath("out.png")}, QStringList{"convert", in, ""},
                                 QStringList{"convert", in, out, "--layout", "nosuch"}, QStringList{"convert", in}}) {
    const Outcome refused = zavora(bad);
    EXPECT_EQ(refused.exitCode, 2) << qPrintable(bad.join(' '));
    EXPECT_EQ(refused.err.count('\n'), 1) << qPrintable(refused.err);
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("out.png")));
}

TEST(GraphFileCommands, neighborhoodSavesTheNeighbourhoodWithItsRings) {
  QTemporaryDir dir;
  const QString in = dir.filePath("g.dot");
  // Along outgoing edges from c, a is at distance 1, b at 2 and far at 3, one beyond the limit; x
  // and y are not connected to c. That leaves three nodes and three edges: c -> a, a -> b and the
  // loop c -> c.
  writeFile(in, "digraph { c -> a; a -> b; b -> far; x -> y; c -> c }");
  const QString saved = dir.filePath("near.json");
  const Outcome run = zavora({"neighborhood", in, "--center", "c", "--distance", "2", "--direction", "out", "--save", saved});
  ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
  EXPECT_TRUE(run.out.startsWith("centre c")) << qPrintable(run.out);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray json = file.readAll();
  for (const char* expected : {"\"id\": \"c\"", "\"id\": \"a\"", "\"id\": \"b\"", "\"ring\": 0", "\"ring\": 1", "\"ring\": 2"})
    EXPECT_TRUE(json.contains(expected)) << expected << "\n" << json.toStdString();
  EXPECT_FALSE(json.contains("\"far\"")) << "a node beyond the distance";
  EXPECT_FALSE(json.contains("\"x\"")) << "a node out of reach";
  // Reads the saved file back to count the edges, which the text checks above do not cover.
  const Outcome listed = zavora({"graph", saved});
  EXPECT_TRUE(listed.out.startsWith("directed graph '': 3 nodes, 3 edges")) << qPrintable(listed.out);
}

} // namespace

namespace {

// `zavora formats --markdown` through scripts/update-readme-formats.sh gives back the README's
// table (which graph_format_tests holds to the registry): a stale table is written anew in place,
// and nothing else of the file moves.
TEST(GraphFileCommands, theReadmeFormatTableIsWrittenAnewByItsScript) {
  QFile readme(ZAVORA_SOURCE_ROOT "/README.md");
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QByteArray original = readme.readAll();
  const Outcome markdown = zavora({"formats", "--markdown"});
  ASSERT_EQ(markdown.exitCode, 0) << qPrintable(markdown.err);
  ASSERT_TRUE(markdown.out.startsWith("| format | extensions |")) << qPrintable(markdown.out);
  // The replacement below depends on this: if the table were not found in the README, the stale
  // copy would equal the original and the final comparison would prove nothing.
  ASSERT_TRUE(original.contains(markdown.out.toUtf8())) << "the README's table is not `zavora formats --markdown`";

  QTemporaryDir dir;
  QByteArray stale = original;
  stale.replace(markdown.out.toUtf8(), "| format | extensions |\n|---|---|\n| DOT | .dot |\n");
  const QString copy = dir.filePath("README.md");
  // The script works on this copy; the README itself is opened only for reading.
  writeFile(copy, stale);
  // The executable is BUILD/bin/zavora; the script takes BUILD.
  const QString build = QFileInfo(ZAVORA_EXECUTABLE).absoluteDir().absoluteFilePath("..");
  QProcess script;
  script.start(ZAVORA_SOURCE_ROOT "/scripts/update-readme-formats.sh", {build, copy});
  ASSERT_TRUE(script.waitForFinished(60000));
  ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
  QFile rewritten(copy);
  ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
  // Comparing the whole file shows both that the table came back and that the text around it is
  // unchanged.
  EXPECT_EQ(rewritten.readAll(), original);

  const Outcome list = zavora({"formats"});
  ASSERT_EQ(list.exitCode, 0) << qPrintable(list.err);
  // With the multiline option ^ matches at the start of each line, so the format may stand
  // anywhere in the list.
  EXPECT_TRUE(list.out.contains(QRegularExpression("^GraphML +\\.graphml \\.xml +read, written ", QRegularExpression::MultilineOption)))
      << qPrintable(list.out);
  EXPECT_TRUE(list.out.contains(QRegularExpression("^Pajek +\\.net \\.paj +read ", QRegularExpression::MultilineOption)));
  EXPECT_EQ(zavora({"formats", "extra"}).exitCode, 2);
}

} // namespace
