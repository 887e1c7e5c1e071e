// The commands as Unix tools: "-" for standard input and output, failed writes reported with the
// system's reason, the --json documents and the help texts made from the format registry.

#include "host/core/formats/GraphFormatRegistry.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>

namespace {

// Runs the built executable as a child process and judges it by exit code, standard output and
// standard error. Nearly every test goes through zavora(), which returns those three in an
// Outcome; the closed pipe test starts a shell instead, because it needs a second process as
// reader. The format registry is linked into the tests as well, so the list of written formats and
// the names looked for in the help follow it without edits here. Most expectations rest on the
// small DOT graph below, so changing its nodes, edges or attributes changes the expected counts,
// ids and types too.
struct Outcome {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

/// Runs zavora with `input` on its standard input; `output` (when given) is where its standard
/// output goes instead of the test.
Outcome zavora(const QStringList& arguments, const QByteArray& input = QByteArray(),
               const QString& output = QString()) {
  QProcess process;
  // The redirection has to be set before start(). The output then bypasses QProcess, so `out`
  // stays empty for such a run.
  if (!output.isEmpty()) process.setStandardOutputFile(output);
  process.start(ZAVORA_EXECUTABLE, arguments);
  process.write(input);
  // Ends the child's standard input once the data is written; a command reading "-" would
  // otherwise wait for more until the timeout.
  process.closeWriteChannel();
  Outcome run;
  // A child that doesn't start or finish in time leaves exitCode at -1 with no output. No exit
  // code on Unix is negative, so such a run can't pass for one a test expects.
  if (!process.waitForFinished(60000)) return run;
  // A crash becomes -2, which keeps it apart from the expected codes 0, 1 and 2 and from the
  // timeout's -1.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// Bad JSON records a failure but doesn't stop the caller: it goes on with an empty object, whose
// members read as undefined.
QJsonObject json(const QByteArray& text) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(text, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text.toStdString();
  return doc.object();
}

// A cycle of three nodes, which get the ids 0, 1 and 2 in order of appearance. The gaps are
// deliberate test data: c has no attributes, b has no kind, and only the first edge has w.
const QByteArray DOT =
    "digraph g {\n a [score=1.5, kind=\"hub\"]; b [score=2]; c;\n a -> b [w=3]; b -> c; c -> a;\n}\n";
// The graph element has no id, which is why the expected summary shows the empty name ''.
const QByteArray GRAPHML =
    "<?xml version=\"1.0\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">"
    "<graph edgedefault=\"undirected\"><node id=\"a\"/><node id=\"b\"/><edge source=\"a\" target=\"b\"/>"
    "</graph></graphml>\n";

// One command line with its input. `name` becomes the end of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct StandardInput {
  const char* name;
  QStringList arguments;
  QByteArray input;
  const char* expected; // in the standard output
};

class DashReads : public ::testing::TestWithParam<StandardInput> {};

// The two "graph -" cases differ only in their input, so the format has to be recognised from the
// content: there is no file name to go by.
TEST_P(DashReads, theGraphFromStandardInputWhateverItsFormat) {
  const Outcome run = zavora(GetParam().arguments, GetParam().input);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(GetParam().expected)) << run.out.toStdString();
}

// Each expected text is a fragment particular to the output wanted: label "a" is how GML writes a
// node's name, and attr.name="ring" is a GraphML key declaration.
INSTANTIATE_TEST_SUITE_P(
    Commands, DashReads,
    ::testing::Values(StandardInput{"graphDot", {"graph", "-"}, DOT, "directed graph 'g': 3 nodes, 3 edges"},
                      StandardInput{"graphGraphml", {"graph", "-"}, GRAPHML, "undirected graph '': 2 nodes, 1 edges"},
                      StandardInput{
                          "convertToStandardOutput", {"convert", "-", "-", "--format", "gml"}, DOT, "label \"a\""},
                      StandardInput{"neighborhood", {"neighborhood", "-", "--center", "a"}, DOT, "centre a (id 0)"},
                      StandardInput{"neighborhoodSavesToStandardOutput",
                                    {"neighborhood", "-", "--center", "a", "--save", "-", "--format", "graphml"},
                                    DOT,
                                    "attr.name=\"ring\""}),
    [](const ::testing::TestParamInfo<StandardInput>& info) { return std::string(info.param.name); });

// A plain TEST can share the suite name, because the parameterised tests are registered under the
// prefix "Commands/".
TEST(DashReads, aMalformedStandardInputIsOneErrorLineNamingIt) {
  const Outcome run = zavora({"graph", "-"}, "digraph {\n a -> \n}\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.startsWith("zavora graph: <stdin>:3: ")) << run.err.toStdString();
  EXPECT_EQ(run.err.count('\n'), 1);
}

// Every format written to one file goes to standard output and reads back from standard input.
class DashWrites : public ::testing::TestWithParam<const zvr::GraphFormatModule*> {};

TEST_P(DashWrites, inTheFormatGivenAndReadsBack) {
  const QString format = QString::fromStdString(GetParam()->description().name);
  const Outcome written = zavora({"convert", "-", "-", "--format", format}, DOT);
  // Fatal, since the second run reads what this one wrote.
  ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
  // A format that can only be written is done here: its exit code is all that is checked.
  if (!GetParam()->description().capabilities.read) return;
  const Outcome back = zavora({"graph", "-"}, written.out);
  EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
  // Only the counts are compared, so a format that loses the graph's name or its attributes still
  // passes.
  EXPECT_TRUE(back.out.contains("3 nodes, 3 edges")) << back.out.toStdString() << "\n" << written.out.toStdString();
}

// Formats of several files are left out because one stream can't hold them; RefusedOutput covers
// that with csv. The pointers serve as test parameters for the whole run, so the registry's
// modules must live that long.
std::vector<const zvr::GraphFormatModule*> oneFileWriters() {
  std::vector<const zvr::GraphFormatModule*> out;
  for (const zvr::GraphFormatModule* module : zvr::graphFormatModules())
    if (module->description().capabilities.write && !module->description().capabilities.multiFile)
      out.push_back(module);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Registry, DashWrites, ::testing::ValuesIn(oneFileWriters()),
                         [](const ::testing::TestParamInfo<const zvr::GraphFormatModule*>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so a
                           // format name with a dash or a space would stop the test program at
                           // start.
                           return info.param->description().name;
                         });

struct Refusal {
  const char* name;
  QStringList arguments;
  const char* message; // in the one error line
};

class RefusedOutput : public ::testing::TestWithParam<Refusal> {};

// Exit code 2 stands for a command line that is refused, 1 for a failure while reading or writing.
// The input is a valid graph, so the arguments alone cause the refusal.
TEST_P(RefusedOutput, isOneLineAndExitCode2WithNothingWritten) {
  const Outcome run = zavora(GetParam().arguments, DOT);
  EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

// The last case gives no --format either, so the clash over standard output has to be reported
// ahead of the missing format.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedOutput,
    ::testing::Values(
        Refusal{"dashWithoutFormat", {"convert", "-", "-"}, "give the format to write with --format NAME"},
        Refusal{"unknownFormat",
                {"convert", "-", "-", "--format", "nosuch"},
                "unknown format to write 'nosuch'; written are DOT, GraphML"},
        Refusal{"readOnlyFormat", {"convert", "-", "-", "--format", "pajek"}, "unknown format to write 'pajek'"},
        Refusal{"twoFilesToOneStream", {"convert", "-", "-", "--format", "csv"}, "written as more than one file"},
        Refusal{"saveAndJsonBothToOutput",
                {"neighborhood", "-", "--center", "a", "--save", "-", "--json"},
                "both want the standard output"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// ---- failed writes -------------------------------------------------------------------------------

class FailedWrite : public ::testing::TestWithParam<QStringList> {};

// Every write to /dev/full fails for lack of space. Short output may sit in a buffer until the
// end, so the command has to notice a failing flush as well as a failing write.
TEST_P(FailedWrite, toAFullDeviceIsAnErrorWithTheSystemsReason) {
  const Outcome run = zavora(GetParam(), DOT, "/dev/full");
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("No space left on device")) << run.err.toStdString();
}

TEST_P(FailedWrite, toAClosedPipeIsAnErrorWithTheSystemsReason) {
  // The reader at the other end (true) is gone before zavora writes.
  QProcess shell;
  // Bash takes the executable as $0 and the parameters as $@. PIPESTATUS[0] is zavora's own exit
  // code; the pipeline's would be that of true, which is 0. Plain sh doesn't have PIPESTATUS.
  shell.start("bash", QStringList{"-c", "\"$0\" \"$@\" | true; exit ${PIPESTATUS[0]}", ZAVORA_EXECUTABLE} + GetParam());
  shell.write(DOT);
  shell.closeWriteChannel();
  ASSERT_TRUE(shell.waitForFinished(60000));
  // Broken pipe arrives as a write error only if SIGPIPE doesn't end the process first; in that
  // case the shell would give 141.
  EXPECT_EQ(shell.exitCode(), 1) << "a signal ends it with 128 + 13";
  EXPECT_TRUE(shell.readAllStandardError().contains("Broken pipe"));
}

INSTANTIATE_TEST_SUITE_P(Commands, FailedWrite,
                         ::testing::Values(QStringList{"graph", "-", "--json"}, QStringList{"graph", "-"},
                                           QStringList{"convert", "-", "-", "--format", "dot"},
                                           QStringList{"neighborhood", "-", "--center", "a", "--json"},
                                           QStringList{"neighborhood", "-", "--center", "a", "--save", "-", "--format",
                                                       "gexf"}),
                         [](const ::testing::TestParamInfo<QStringList>& info) {
                           // Keeps letters and digits and adds the index, which makes the name
                           // unique: {"graph", "-", "--json"} gives "graphjson0" and {"graph",
                           // "-"} gives "graph1".
                           std::string name;
                           for (const QString& argument : info.param)
                             for (QChar c : argument)
                               if (c.isLetterOrNumber()) name += c.toLatin1();
                           return name + std::to_string(info.index);
                         });

// A FIFO named as the file to write is written to as such (here a reader takes the graph), never
// replaced by a regular file.
TEST(FailedWrite, aFifoGivenAsTheFileToWriteIsWrittenInPlaceAndStaysAFifo) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.dot");
  ASSERT_EQ(QProcess::execute("mkfifo", {fifo}), 0);
  QProcess reader;
  // Opening a FIFO waits for the other end, so the reader must run beside zavora. Which of the two
  // opens it first doesn't matter.
  reader.start("cat", {fifo});
  ASSERT_TRUE(reader.waitForStarted());
  const Outcome run = zavora({"convert", "-", fifo}, DOT);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // cat ends when the writer closes the FIFO. Had a regular file taken its place, cat would still
  // be waiting for a writer.
  ASSERT_TRUE(reader.waitForFinished(30000));
  EXPECT_TRUE(reader.readAllStandardOutput().contains("->")) << "the reader got no graph";
  EXPECT_EQ(QProcess::execute("test", {"-p", fifo}), 0) << "the FIFO was replaced";
}

// ---- the JSON documents ----------------------------------------------------------------------------

TEST(GraphJson, carriesItsVersionAndEveryAttributeWithItsType) {
  const Outcome run = zavora({"graph", "-", "--json"}, DOT);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject doc = json(run.out);
  EXPECT_EQ(doc["version"].toInt(), 2);
  EXPECT_EQ(doc["graph"].toObject()["name"].toString(), "g");
  // The members older callers read are all still there.
  for (const char* key : {"directed", "nodes", "edges"}) EXPECT_TRUE(doc.contains(key)) << key;
  const QJsonObject declared = doc["attributes"].toObject();
  // Looks a name up among the declarations of one kind, so an edge attribute isn't found under
  // "node": w gives "double" for edges and "(none)" for nodes.
  auto typeOf = [&](const char* kind, const char* name) {
    for (const QJsonValue& a : declared[kind].toArray())
      if (a.toObject()["name"].toString() == name) return a.toObject()["type"].toString().toStdString();
    return std::string("(none)");
  };
  EXPECT_EQ(typeOf("node", "score"), "double");
  EXPECT_EQ(typeOf("node", "kind"), "string");
  // Written as 3 in the input, yet declared as a double.
  EXPECT_EQ(typeOf("edge", "w"), "double");
  EXPECT_EQ(typeOf("node", "w"), "(none)");
  const QJsonArray nodes = doc["nodes"].toArray();
  // Fatal, because the lines below index into the array.
  ASSERT_EQ(nodes.size(), 3);
  const QJsonObject a = nodes[0].toObject();
  EXPECT_EQ(a["name"].toString(), "a");
  for (const char* key : {"id", "position", "size"}) EXPECT_TRUE(a.contains(key)) << key;
  EXPECT_EQ(a["attributes"].toObject()["score"], QJsonValue(1.5));
  EXPECT_EQ(a["attributes"].toObject()["kind"], QJsonValue("hub"));
  // A value that is not set is left out of the node, not written as null or 0.
  EXPECT_FALSE(nodes[2].toObject()["attributes"].toObject().contains("score")) << "c has no score of its own";
  const QJsonArray edges = doc["edges"].toArray();
  EXPECT_EQ(edges[0].toObject()["attributes"].toObject()["w"], QJsonValue(3));
  EXPECT_FALSE(edges[1].toObject()["attributes"].toObject().contains("w"));
}

TEST(NeighborhoodJson, namesTheNodesItListsByIdAndKeepsItsKeys) {
  // Two steps along outgoing edges, a -> b -> c, reach all three nodes, so each must have its name
  // listed.
  const Outcome run =
      zavora({"neighborhood", "-", "--center", "a", "--distance", "2", "--direction", "out", "--json"}, DOT);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject doc = json(run.out);
  EXPECT_EQ(doc["version"].toInt(), 2);
  EXPECT_EQ(doc["center"].toInt(), 0);
  EXPECT_EQ(doc["centerName"].toString(), "a");
  EXPECT_TRUE(doc["steps"].isArray());
  const QJsonObject names = doc["names"].toObject();
  EXPECT_EQ(names["0"].toString(), "a");
  EXPECT_EQ(names["1"].toString(), "b");
  EXPECT_EQ(names["2"].toString(), "c");
  // The ids of a and b, the ends of the first edge. JSON keys are strings, so ids used as keys
  // appear as "0".
  EXPECT_EQ(doc["ends"].toObject()["0"].toArray(), (QJsonArray{0, 1}));
}

// ---- help texts from the registry --------------------------------------------------------------------

class HelpNamesTheFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpNamesTheFormats, thatAreRead) {
  const Outcome run = zavora({GetParam(), "--help"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Turns line breaks and runs of spaces into single spaces, so the list of names is found even
  // where the help wraps it.
  const QByteArray help = run.out.simplified();
  EXPECT_TRUE(help.contains(QByteArray::fromStdString(zvr::graphFormatNames(false)))) << run.out.toStdString();
  // Guards against a help text that speaks of one fixed format.
  EXPECT_FALSE(help.contains("DOT file")) << run.out.toStdString();
  EXPECT_TRUE(help.contains("standard input")) << run.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, HelpNamesTheFormats,
                         ::testing::Values("graph", "convert", "neighborhood", "view", "render"));

TEST(HelpNamesTheFormats, convertAndNeighborhoodNameThoseWritten) {
  for (const char* command : {"convert", "neighborhood"}) {
    // The exit code isn't checked here, since both commands also run in the parameterised test.
    const QByteArray help = zavora({command, "--help"}).out.simplified();
    EXPECT_TRUE(help.contains(QByteArray::fromStdString(zvr::graphFormatNames(true)))) << command << "\n"
                                                                                       << help.toStdString();
  }
}

} // namespace

namespace {

// --header decides whether a CSV edge list's first row names its columns; auto never takes an
// edge for a header.
TEST(CsvHeaderOnTheCommandLine, decidesTheFirstRow) {
  const QByteArray edges = "a,b\nb,c\n";
  struct Case {
    const char* header;
    int exitCode;
    int edges;
  };
  // With "yes" the row a,b names the columns and only b -> c is left, 1 edge; "no" and "auto" keep
  // both rows, 2 edges. "maybe" is refused, and its -1 means there is no document to count in.
  for (const Case& c : {Case{"yes", 0, 1}, Case{"no", 0, 2}, Case{"auto", 0, 2}, Case{"maybe", 2, -1}}) {
    SCOPED_TRACE(c.header);
    const Outcome run = zavora({"graph", "-", "--json", "--header", c.header}, edges);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    if (c.edges >= 0) EXPECT_EQ(json(run.out)["edges"].toArray().size(), c.edges);
  }
}

} // namespace
