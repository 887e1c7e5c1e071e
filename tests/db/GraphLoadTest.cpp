// Graphs written into a database and read back: one server and a coordinator with two shards.
#include "tests/db/TestGraphs.h"
#include "tests/db/TestServers.h"
#include "tests/support/ZavoraRun.h"

#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/DatabaseGraphSource.h"
#include "host/db/GraphLoader.h"
#include "host/db/GraphReader.h"
#include "host/db/GraphTables.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using zvr::test::querySql;
using zvr::test::TestServers;
using zvr::test::testServers;

/// Makes the tables of `graph` sharded over the two shards on the coordinator.
void makeSharded(const std::string& graph) {
  // An ASSERT macro returns from the function it stands in, so this helper has to return void, and
  // a failure here ends the helper and not the test that called it.
  const TestServers& s = testServers();
  auto coordinator = zvr::test::connectOrFail(TestServers::uri(s.coordinator));
  auto shard1 = zvr::test::connectOrFail(TestServers::uri(s.shard1));
  auto shard2 = zvr::test::connectOrFail(TestServers::uri(s.shard2));
  ASSERT_TRUE(coordinator && shard1 && shard2);
  zvr::db::GraphTables tables;
  std::string error;
  ASSERT_TRUE(zvr::db::GraphTables::forGraph(graph, tables, error));
  // The shards are passed as raw pointers next to the names they get, while the three locals above
  // keep ownership, so those must stay alive until this call is done.
  ASSERT_TRUE(zvr::db::createShardedGraphTables(*coordinator, {{"shard1", shard1.get()}, {"shard2", shard2.get()}},
                                                tables, error))
      << error;
}

// The name is used twice: it is the suffix gtest gives the test, so it has to be unique and made
// of letters, digits and underscores, and it ends the graph's name, as in round_single.
struct RoundTripCase {
  const char* name;
  bool sharded;
  zvr::test::GeneratedGraphShape shape;
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// file -> database -> graph keeps what the graph writers write: nodes and edges in order
// (multi-edges, self-loops), names, labels, attributes and positions.
TEST_P(RoundTripTest, KeepsWhatTheWritersWrite) {
  ZAVORA_REQUIRE_SERVERS();
  const RoundTripCase& c = GetParam();
  const TestServers& s = testServers();
  const std::string graphName = std::string("round_") + c.name;
  // A sharded case talks to the coordinator alone and needs its tables made before the load. A
  // single-server case goes straight to loadGraph, with no tables prepared for it here.
  const int port = c.sharded ? s.coordinator : s.single;
  if (c.sharded) makeSharded(graphName);

  std::string error;
  zvr::GraphFileInfo info;
  // The generated text passes through the real DOT importer, so the later comparison is between
  // what that importer made and what the database gave back. The info filled here supplies the
  // directedness that is checked after reading.
  std::unique_ptr<zvr::Graph> original(zvr::importGraphBytes(zvr::test::generatedDot(c.shape), "generated.dot", error, &info));
  ASSERT_TRUE(original) << error;
  auto connection = zvr::test::connectOrFail(TestServers::uri(port));
  ASSERT_TRUE(connection);
  zvr::db::GraphTables tables;
  ASSERT_TRUE(zvr::db::GraphTables::forGraph(graphName, tables, error));
  zvr::db::GraphLoadOptions options;
  size_t lastEdges = 0;
  // The loader reports several kinds of progress under different names. Only the edge reports are
  // kept, each overwriting the last, so the final count must be the full number of edges. With no
  // edges at all the check holds even without a report, as lastEdges starts at 0.
  options.progress = [&](const char* what, size_t done, size_t) {
    if (std::string(what) == "edges") lastEdges = done;
  };
  ASSERT_TRUE(zvr::db::loadGraph(*connection, tables, original.get(), options, error)) << error;
  EXPECT_EQ(lastEdges, original->numberOfEdges());

  zvr::GraphFileInfo readInfo;
  // The graph read back belongs to the caller, hence the unique_ptr. Null means the read failed,
  // with the reason in error.
  std::unique_ptr<zvr::Graph> back(zvr::db::readGraph(*connection, tables, readInfo, error));
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(readInfo.directed, info.directed);
  // Comparing the written text makes order count as well as content: the same nodes or edges in
  // another order would give another text.
  EXPECT_EQ(zvr::graphText(back.get(), zvr::GraphFormat::JSON), zvr::graphText(original.get(), zvr::GraphFormat::JSON));

  // Stored as themselves: a name with a quote and a semicolon, not the writers' escapes.
  const std::string uri = TestServers::uri(port);
  // Ids count from 0, so a row with id 3 is there only from four nodes upwards; smaller graphs
  // skip the query.
  if (c.shape.nodes > 3) {
    EXPECT_EQ(querySql(uri, "SELECT name FROM round_" + std::string(c.name) + "_nodes WHERE id = 3"), zvr::test::generatedName(3));
  }
  if (c.sharded) {
    // Each shard holds part of the rows, and together all of them.
    const long long onShard1 = std::stoll(querySql(TestServers::uri(s.shard1), "SELECT count(*) FROM " + graphName + "_edges"));
    // The answer comes as text, and stoll throws when that text does not start with a number,
    // which gtest reports as a failure of this test.
    const long long onShard2 = std::stoll(querySql(TestServers::uri(s.shard2), "SELECT count(*) FROM " + graphName + "_edges"));
    // The sum below would also be right with every edge on one shard, so each shard is first
    // checked to hold some. The sum then shows that the two parts add up to the whole.
    EXPECT_GT(onShard1, 0);
    EXPECT_GT(onShard2, 0);
    EXPECT_EQ(onShard1 + onShard2, static_cast<long long>(original->numberOfEdges()));
  }
}

// The first two cases share one shape, so a failure in just one of them points at the table layout
// and not at the graph. The lambda turns the case's name into the end of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RoundTripTest,
    ::testing::Values(RoundTripCase{"single", false, {3, 80, 200, 40, true}},
                      RoundTripCase{"sharded", true, {3, 80, 200, 40, true}},
                      RoundTripCase{"bare", false, {4, 30, 60, 0, false}},
                      RoundTripCase{"empty", false, {5, 1, 0, 0, false}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// gtest builds a new fixture object for each test, so each has its own folder and input file. The
// database servers are shared between the tests, though, and that is why every test here uses a
// graph name of its own.
class ConvertCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZAVORA_REQUIRE_SERVERS();
    // Checked before any path is built, because a QTemporaryDir that could not be created has no
    // folder to write into.
    ASSERT_TRUE(folder.isValid());
    file = folder.filePath("graph.dot");
    ASSERT_TRUE(zvr::test::writeFile(file, QByteArray::fromStdString(zvr::test::generatedDot({7, 40, 90, 10, true}))));
  }
  // Its destructor removes the folder with everything in it, so paths made from it are good only
  // while the test runs.
  QTemporaryDir folder;
  QString file;
};

// Each writable format from the database is what the same format from the file is.
TEST_F(ConvertCommandTest, WritesEveryFormatAsTheFileWould) {
  const QString uri = QString::fromStdString(TestServers::uri(testServers().single, "cli"));
  zvr::test::ZavoraRun load = zvr::test::runZavora({"convert", file, uri});
  ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
  // The back-reference asks for the same number on both sides, so only a finished count matches:
  // "edges 90 of 90" does, "edges 50 of 90" does not. The line end after it keeps "edges 9 of 90"
  // from matching on its first digit.
  EXPECT_TRUE(load.err.contains(QRegularExpression("edges ([0-9]+) of \\1\n"))) << load.err.toStdString(); // the progress
  for (const char* extension : {"dot", "graphml", "gml", "gexf", "json", "csv"}) {
    SCOPED_TRACE(extension);
    const QString fromFile = folder.filePath(QString("file.") + extension), fromDb = folder.filePath(QString("db.") + extension);
    // The reference is written by the same command from the DOT file, so both sides go through the
    // same writer and a difference in the bytes comes from the trip through the database.
    ASSERT_EQ(zvr::test::runZavora({"convert", file, fromFile}).exitCode, 0);
    zvr::test::ZavoraRun back = zvr::test::runZavora({"convert", uri, fromDb});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    QFile a(fromFile), b(fromDb);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
  }
}

// A graph already there is refused unless --replace; a load that fails half-way keeps the graph
// that was there.
TEST_F(ConvertCommandTest, KeepsAnExistingGraphUnlessReplacedWhole) {
  // This URI names the server without a graph and serves the plain SQL queries. The one below adds
  // the graph kept, whose edges are in the table kept_edges.
  const std::string base = TestServers::uri(testServers().single);
  const QString uri = QString::fromStdString(TestServers::uri(testServers().single, "kept"));
  ASSERT_EQ(zvr::test::runZavora({"convert", file, uri}).exitCode, 0);
  const std::string edges = querySql(base, "SELECT count(*) FROM kept_edges");

  const QString other = folder.filePath("other.dot");
  // Its shape differs from that of the fixture's file, so the edge count alone tells which of the
  // two graphs is in the tables.
  ASSERT_TRUE(zvr::test::writeFile(other, QByteArray::fromStdString(zvr::test::generatedDot({8, 50, 120, 0, true}))));
  zvr::test::ZavoraRun refused = zvr::test::runZavora({"convert", other, uri});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains("--replace")) << refused.err.toStdString();
  EXPECT_EQ(querySql(base, "SELECT count(*) FROM kept_edges"), edges);

  // The new graph's edges break a rule of the table: nothing of the replacement stays.
  ASSERT_EQ(querySql(base, "ALTER TABLE kept_edges ADD CONSTRAINT few CHECK (id < 100) NOT VALID"), "");
  zvr::test::ZavoraRun failed = zvr::test::runZavora({"convert", other, uri, "--replace"});
  EXPECT_EQ(failed.exitCode, 1);
  // PostgreSQL names the violated constraint in its message, so finding few shows that the load
  // failed for this reason and not for some other.
  EXPECT_TRUE(failed.err.contains("few")) << failed.err.toStdString();
  EXPECT_EQ(querySql(base, "SELECT count(*) FROM kept_edges"), edges);
  // The constraint has to go first, or the next replacement would be refused in the same way.
  ASSERT_EQ(querySql(base, "ALTER TABLE kept_edges DROP CONSTRAINT few"), "");
  zvr::test::ZavoraRun replaced = zvr::test::runZavora({"convert", other, uri, "--replace"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
  // A changed count shows that the other graph is now in place, the counterpart of the two checks
  // above that found the old count.
  EXPECT_NE(querySql(base, "SELECT count(*) FROM kept_edges"), edges);
}

// With --center only the neighbourhood is written, as the highlighter collects it, with its
// attributes.
TEST_F(ConvertCommandTest, WritesANeighbourhoodWithItsAttributes) {
  const QString uri = QString::fromStdString(TestServers::uri(testServers().single, "part"));
  ASSERT_EQ(zvr::test::runZavora({"convert", file, uri}).exitCode, 0);
  for (const char* direction : {"out", "in", "all"}) {
    SCOPED_TRACE(direction);
    const QString out = folder.filePath(QString("part-") + direction + ".json");
    const zvr::test::ZavoraRun part =
        zvr::test::runZavora({"convert", uri, out, "--center", "v1", "--distance", "2", "--direction", direction});
    ASSERT_EQ(part.exitCode, 0) << part.err.toStdString();
    // The reference comes from another command working on the file, with the same centre, distance
    // and direction, so the converted part is not measured against itself.
    const zvr::test::ZavoraRun near = zvr::test::runZavora(
        {"neighborhood", file, "--center", "v1", "--distance", "2", "--direction", direction, "--json"});
    ASSERT_EQ(near.exitCode, 0) << near.err.toStdString();
    // No further distances were asked for, so the first step is the neighbourhood at distance 2.
    const QJsonObject expected = QJsonDocument::fromJson(near.out.toUtf8()).object()["steps"].toArray()[0].toObject();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject got = QJsonDocument::fromJson(written.readAll()).object();
    // The two outputs have different layouts: the graph writer lists edges under links, the
    // neighborhood command under edges. Sizes are compared here, not the entries.
    EXPECT_EQ(got["nodes"].toArray().size(), expected["nodes"].toArray().size());
    EXPECT_EQ(got["links"].toArray().size(), expected["edges"].toArray().size());
    // The sizes would match even if the nodes had been written bare, so each one is also checked
    // for an attribute and a coordinate.
    for (const QJsonValue& n : got["nodes"].toArray()) {
      EXPECT_TRUE(n.toObject().contains("weight"));
      EXPECT_TRUE(n.toObject().contains("x"));
    }
  }
  // A centre that is not in the graph ends with exit code 2, unlike a refused or failed load,
  // which ends with 1.
  const zvr::test::ZavoraRun unknown = zvr::test::runZavora({"convert", uri, folder.filePath("x.json"), "--center", "nobody"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(unknown.err.contains("no node named 'nobody'")) << unknown.err.toStdString();
}

// --shard makes the tables on the shards and the coordinator's partitions over them.
TEST_F(ConvertCommandTest, ShardsANewGraph) {
  const TestServers& s = testServers();
  const QString uri = QString::fromStdString(TestServers::uri(s.coordinator, "cli_sharded"));
  // The tables are not prepared beforehand, unlike in the round-trip test: the two --shard options
  // alone must lead the command to create them before it loads the rows.
  zvr::test::ZavoraRun load = zvr::test::runZavora({"convert", file, uri, "--shard", QString::fromStdString(s.shardOption(1)),
                                                    "--shard", QString::fromStdString(s.shardOption(2))});
  ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
  const std::string total = querySql(TestServers::uri(s.coordinator), "SELECT count(*) FROM cli_sharded_nodes");
  const long long one = std::stoll(querySql(TestServers::uri(s.shard1), "SELECT count(*) FROM cli_sharded_nodes"));
  const long long two = std::stoll(querySql(TestServers::uri(s.shard2), "SELECT count(*) FROM cli_sharded_nodes"));
  // The coordinator's count covers all rows, so it must equal the sum of what the shards report
  // when asked directly. It is left as text, and the sum is turned into text to match.
  EXPECT_EQ(std::to_string(one + two), total);
  EXPECT_GT(one, 0);
  EXPECT_GT(two, 0);
  // Each shard adds one foreign table for the nodes and one for the edges, so two shards give 2 x
  // 2 = 4 on the coordinator.
  EXPECT_EQ(querySql(TestServers::uri(s.coordinator),
                     "SELECT count(*) FROM pg_foreign_table f JOIN pg_class c ON c.oid = f.ftrelid "
                     "WHERE c.relname LIKE 'cli_sharded_%'"),
            "4");
}

} // namespace

namespace {

// The registry's entry points take a database URI wherever they take a file: exportGraph loads
// the graph, importGraphFile reads it back whole, and a command that only reads graphs (graph)
// works on the URI unchanged.
TEST(DatabaseGraphSourceTest, TheFileEntryPointsReadAndWriteAUri) {
  ZAVORA_REQUIRE_SERVERS();
  // Has to come before the first URI is used, since exportGraph and importGraphFile are the
  // general file entry points and learn of databases through this registration.
  zvr::db::registerDatabaseGraphSource();
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<zvr::Graph> original(
      zvr::importGraphBytes(zvr::test::generatedDot({5, 30, 60, 8, true}), "generated.dot", error, &info));
  ASSERT_TRUE(original) << error;
  const std::string uri = TestServers::uri(testServers().single, "through_registry");
  ASSERT_TRUE(zvr::exportGraph(original.get(), uri, error)) << error;
  // This call has no way to ask for a replacement, so a graph that already has rows must be
  // refused. The read that follows then shows the first load still whole.
  EXPECT_FALSE(zvr::exportGraph(original.get(), uri, error)) << "a second load over a graph with rows";
  zvr::GraphFileInfo readInfo;
  std::unique_ptr<zvr::Graph> back(zvr::importGraphFile(uri, error, &readInfo));
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->numberOfNodes(), original->numberOfNodes());
  EXPECT_EQ(back->numberOfEdges(), original->numberOfEdges());
  EXPECT_EQ(zvr::graphText(back.get(), zvr::GraphFormat::GRAPHML), zvr::graphText(original.get(), zvr::GraphFormat::GRAPHML));

  zvr::test::ZavoraRun listed = zvr::test::runZavora({"graph", QString::fromStdString(uri), "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(listed.out.toUtf8()).object()["nodes"].toArray().size(), int(original->numberOfNodes()));

  // A graph that does not exist must give null and an error that names it, not an empty graph.
  std::unique_ptr<zvr::Graph> missing(zvr::importGraphFile(TestServers::uri(testServers().single, "no_such_graph"), error));
  EXPECT_FALSE(missing);
  EXPECT_NE(error.find("no_such_graph"), std::string::npos) << error;
}

} // namespace
