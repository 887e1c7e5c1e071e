// The `zavora graph` and `zavora neighborhood` commands, run as a user runs them.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fstream>

namespace {

// Result of one run of the program, filled by zavora() and read by every test below, either
// directly or through json() and ids(). The exitCode of -1 remains when the run never finished,
// and out and err are then empty.
struct Outcome {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs the program to its end and collects both streams. The arguments go as a list with no shell
// between, so paths and option values need no quoting.
Outcome zavora(const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(ZAVORA_EXECUTABLE, arguments);
  Outcome run;
  // False both when the program could not start and when it is still running after 60 seconds; in
  // the second case the QProcess destructor kills it.
  if (!process.waitForFinished(60000)) return run;
  // exitCode() means something only after a normal exit, so a crash is mapped to -2, which no test
  // expects.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

QString example(const char* name) { return QString(ZAVORA_EXAMPLES_DIR) + "/" + name; }

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a parse
// error the object is empty, so later lookups give zeros and empty arrays instead of stopping the
// test.
QJsonObject json(const Outcome& run) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return doc.object();
}

// Joins an array of ids with spaces, so [0,1,4] becomes "0 1 4" and both content and order are
// compared at once. A missing key gives an empty string, and an element that is not an integer
// reads as 0.
std::string ids(const QJsonValue& value) {
  std::string out;
  for (const QJsonValue& v : value.toArray()) out += (out.empty() ? "" : " ") + std::to_string(v.toInt());
  return out;
}

class CommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without its file.
    ASSERT_TRUE(dir.isValid());
    file = dir.path() + "/five.dot";
    // Ids follow first appearance: c 0, a 1, b 2, p 3, q 4; edges are numbered as written, from c
    // -> a as 0 to b -> q as 4. The expected lists below depend on this order, and on q having no
    // rank. The temporary stream closes at the end of the statement, so the file is complete
    // before a program reads it.
    std::ofstream(file.toStdString()) << "digraph five {\n c -> a; c -> b; a -> p; p -> q; b -> q;\n"
                                         " c [rank=5]; a [rank=7, pos=\"72,36\"]; b [rank=1]; p [rank=1]\n}\n";
  }
  QTemporaryDir dir;
  QString file;
};

TEST_F(CommandLine, helpListsTheCommands) {
  Outcome run = zavora({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* command : {"graph", "neighborhood"}) EXPECT_TRUE(run.out.contains(command)) << command;
  EXPECT_EQ(zavora({"neighborhood", "--help"}).exitCode, 0);
}

// Every command's help is printed where no window can open.
class HelpWithoutADisplay : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpWithoutADisplay, isPrintedWithExitZero) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes too, since an inherited value such as offscreen would let the toolkit
  // start without a display and hide a failure.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  for (const char* option : {"--help", "-h"}) {
    Outcome run = zavora({GetParam(), option}, environment);
    EXPECT_EQ(run.exitCode, 0) << option << ": " << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Usage:")) << option << ": " << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("No display")) << option;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, HelpWithoutADisplay, ::testing::Values("view", "render", "graph", "neighborhood"));

TEST_F(CommandLine, graphJsonInTheGraphsOrder) {
  Outcome run = zavora({"graph", file, "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QJsonObject doc = json(run);
  EXPECT_TRUE(doc["directed"].toBool());
  QJsonArray nodes = doc["nodes"].toArray();
  // Fatal, so that the indexing below stays within the array.
  ASSERT_EQ(nodes.size(), 5);
  EXPECT_EQ(nodes[0].toObject()["name"].toString(), "c");
  EXPECT_EQ(nodes[1].toObject()["id"].toInt(), 1);
  // pos is in points, 72 to the inch: "72,36" becomes 1 and 0.5, with 0 as the third coordinate.
  EXPECT_EQ(nodes[1].toObject()["position"].toArray(), (QJsonArray{1, 0.5, 0}));
  // The file gives no size; 0.75 by 0.5 inch is the Graphviz default for a node.
  EXPECT_EQ(nodes[1].toObject()["size"].toArray(), (QJsonArray{0.75, 0.5, 0.5}));
  QJsonArray edges = doc["edges"].toArray();
  ASSERT_EQ(edges.size(), 5);
  EXPECT_EQ(edges[4].toObject()["source"].toInt(), 2);
  EXPECT_EQ(edges[4].toObject()["target"].toInt(), 4);
  EXPECT_TRUE(edges[4].toObject()["bends"].toArray().isEmpty());
}

TEST_F(CommandLine, graphOnTheSamples) {
  Outcome sample = zavora({"graph", example("sample.dot"), "--json"});
  ASSERT_EQ(sample.exitCode, 0) << sample.err.toStdString();
  QJsonObject doc = json(sample);
  EXPECT_TRUE(doc["directed"].toBool());
  EXPECT_GE(doc["nodes"].toArray().size(), 40);
  // A coordinate other than zero shows that positions were read from the file.
  EXPECT_NE(doc["nodes"].toArray()[3].toObject()["position"].toArray()[0].toDouble(), 0.0);
  Outcome undirected = zavora({"graph", example("undirected.dot"), "--json"});
  ASSERT_EQ(undirected.exitCode, 0);
  EXPECT_FALSE(json(undirected)["directed"].toBool());
  Outcome listing = zavora({"graph", example("unpositioned.dot")});
  ASSERT_EQ(listing.exitCode, 0);
  // Without --json the listing shows an edge by its id and the names of its ends, not their ids.
  EXPECT_TRUE(listing.out.contains("edge 0 fetch -> parse"));
}

TEST_F(CommandLine, neighbourhoodStepsWithRings) {
  Outcome run = zavora({"neighborhood", file, "--center", "c", "--distance", "3", "--direction", "out", "--then", "2,3,4,3", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QJsonObject doc = json(run);
  EXPECT_EQ(doc["center"].toInt(), 0);
  QJsonArray steps = doc["steps"].toArray();
  // One step for --distance and one for each of the four values of --then, in that order.
  ASSERT_EQ(steps.size(), 5);
  QJsonObject first = steps[0].toObject();
  EXPECT_EQ(first["distance"].toInt(), 3);
  EXPECT_EQ(ids(first["nodes"]), "0 1 2 3 4");
  EXPECT_EQ(ids(first["nodesAtDist"].toObject()["3"]), "4");
  EXPECT_EQ(ids(first["edgesAtDist"].toObject()["2"]), "2 4");
  // Back to 2: q (4) stays, as c -> b -> q puts it at distance 2, and moves to the ring of 2.
  QJsonObject shrunk = steps[1].toObject();
  EXPECT_EQ(ids(shrunk["nodes"]), "0 1 2 3 4");
  EXPECT_EQ(ids(shrunk["edges"]), "0 1 2 4");
  EXPECT_EQ(ids(shrunk["nodesAtDist"].toObject()["2"]), "3 4");
  EXPECT_FALSE(shrunk["nodesAtDist"].toObject().contains("3"));
  // Growing again to 3 brings back p -> q (3) at the end, after 4: edges are in the order they
  // were added to the neighbourhood, not sorted by id.
  EXPECT_EQ(ids(steps[2].toObject()["edges"]), "0 1 2 4 3");
  EXPECT_EQ(steps[3].toObject()["distance"].toInt(), 4);
  // Nothing is found at 4, and no empty ring is printed, neither growing nor shrinking back.
  for (int step : {3, 4}) {
    EXPECT_FALSE(steps[step].toObject()["nodesAtDist"].toObject().contains("4")) << step;
    EXPECT_FALSE(steps[step].toObject()["edgesAtDist"].toObject().contains("4")) << step;
  }
}

TEST_F(CommandLine, neighbourhoodRankedReachableAndById) {
  Outcome ranked = zavora({"neighborhood", file, "--center-id", "0", "--distance", "2", "--property", "rank", "--count", "2", "--json"});
  ASSERT_EQ(ranked.exitCode, 0) << ranked.err.toStdString();
  // The centre comes first and is not counted. q, which has no rank, leads, then b and p, which
  // tie on 1 and are both kept although --count is 2; a, with rank 7, is left out.
  EXPECT_EQ(ids(json(ranked)["steps"].toArray()[0].toObject()["nodes"]), "0 4 2 3");
  Outcome reachable = zavora({"neighborhood", file, "--center", "a", "--reachable", "--json"});
  ASSERT_EQ(reachable.exitCode, 0) << reachable.err.toStdString();
  QJsonObject step = json(reachable)["steps"].toArray()[0].toObject();
  // a with its direct neighbours both ways, c through c -> a and p through a -> p. Here the centre
  // is not put first, and the step has no rings.
  EXPECT_EQ(ids(step["nodes"]), "0 1 3");
  EXPECT_TRUE(step["nodesAtDist"].toObject().isEmpty());
  Outcome listing = zavora({"neighborhood", file, "--center", "c", "--direction", "in"});
  ASSERT_EQ(listing.exitCode, 0);
  // No edge enters c, so the centre is alone; the newline in the pattern rules out further names.
  EXPECT_TRUE(listing.out.contains("nodes: c\n"));
}

// A ranking property that cannot rank: still accepted (the view's rule), with one warning that
// says what --count then keeps; the nodes are the first ones found, as without a property.
struct RankingCase {
  // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<const char*> arguments; // after "neighborhood FILE --center c --distance 2 --json"
  const char* warning;                // "" for none
  const char* nodes;
};

// CommandLine already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class CommandLineRanking : public CommandLine, public ::testing::WithParamInterface<RankingCase> {};

TEST_P(CommandLineRanking, warnsWhenEveryNodeRanksEqual) {
  QStringList arguments{"neighborhood", file, "--center", "c", "--distance", "2", "--json"};
  for (const char* a : GetParam().arguments) arguments << a;
  Outcome run = zavora(arguments);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(ids(json(run)["steps"].toArray()[0].toObject()["nodes"]), GetParam().nodes);
  if (GetParam().warning[0] == '\0') {
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  } else {
    // One newline means exactly one line, so a repeated warning fails too.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("warning")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().warning)) << run.err.toStdString();
  }
}

// With --count 2 the cases that cannot rank keep the centre and the first two nodes found, "0 1
// 2". Without --count nothing is cut, so an unknown property changes nothing and no warning is
// expected.
INSTANTIATE_TEST_SUITE_P(
    Properties, CommandLineRanking,
    ::testing::Values(RankingCase{"missing", {"--property", "nope", "--count", "2"}, "no node property 'nope'", "0 1 2"},
                      RankingCase{"notNumeric", {"--property", "name", "--count", "2"}, "'name' is not a numeric", "0 1 2"},
                      RankingCase{"numeric", {"--property", "rank", "--count", "2"}, "", "0 4 2 3"},
                      RankingCase{"missingWithoutCount", {"--property", "nope"}, "", "0 1 2 3 4"}),
    [](const ::testing::TestParamInfo<RankingCase>& info) { return std::string(info.param.name); });

struct BadArguments {
  const char* name;
  std::vector<const char*> arguments; // after "neighborhood FILE"
  int exitCode;
  const char* message;
};

// Found by GoogleTest through the argument's namespace; it prints the case name in place of a dump
// of the struct's bytes.
void PrintTo(const BadArguments& bad, std::ostream* os) { *os << bad.name; }

class CommandLineErrors : public CommandLine, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(CommandLineErrors, oneLineAndTheExitCode) {
  QStringList arguments{"neighborhood", file};
  for (const char* a : GetParam().arguments) arguments << a;
  Outcome run = zavora(arguments);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  // Refused arguments must leave standard output empty, so a reader of the JSON never gets a
  // partial result.
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
}

// Bad arguments exit with 2, unlike unreadable files, which exit with 1. In thenZero the valid 2
// before the 0 must not produce a step, and the --count cases sit just outside both ends of 0 to
// 99.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineErrors,
    ::testing::Values(BadArguments{"unknownCentre", {"--center", "zz"}, 2, "no node named 'zz'"},
                      BadArguments{"unknownId", {"--center-id", "99"}, 2, "no node of id 99"},
                      BadArguments{"noCentre", {}, 2, "--center"},
                      BadArguments{"distanceZero", {"--center", "c", "--distance", "0"}, 2, "--distance"},
                      BadArguments{"distanceText", {"--center", "c", "--distance", "far"}, 2, "--distance"},
                      BadArguments{"thenZero", {"--center", "c", "--then", "2,0"}, 2, "--then"},
                      BadArguments{"direction", {"--center", "c", "--direction", "up"}, 2, "out, in or all"},
                      BadArguments{"countHigh", {"--center", "c", "--count", "100"}, 2, "0 to 99"},
                      BadArguments{"countNegative", {"--center", "c", "--count", "-1"}, 2, "0 to 99"},
                      BadArguments{"unknownOption", {"--center", "c", "--colour"}, 2, "colour"}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, unreadableFilesExitWithOne) {
  std::ofstream(dir.path().toStdString() + "/bad.dot") << "digraph {\n a -> \n";
  // A file that does not exist, one that does not parse, and a directory given as a file.
  for (const QString& path : {dir.path() + "/missing.dot", dir.path() + "/bad.dot", dir.path()}) {
    for (const QStringList& command : {QStringList{"graph", path, "--json"}, QStringList{"neighborhood", path, "--center", "a"}}) {
      Outcome run = zavora(command);
      EXPECT_EQ(run.exitCode, 1) << path.toStdString();
      EXPECT_TRUE(run.err.contains(path.toUtf8())) << run.err.toStdString();
      EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
  }
  Outcome bad = zavora({"graph", dir.path() + "/bad.dot"});
  EXPECT_TRUE(bad.err.contains("bad.dot:3:")) << bad.err.toStdString();
}

} // namespace
