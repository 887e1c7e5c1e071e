// An edge list streamed into a database (loadEdgeListFile) against the same file read whole and
// loaded (importGraphFile + loadGraph): the same rows, the same neighbourhoods, the same errors,
// and nothing left behind when it fails.
#include "tests/db/TestServers.h"
#include "tests/support/ZavoraRun.h"

#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/StringProperty.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/GraphLoader.h"
#include "host/db/GraphTables.h"
#include "host/db/NeighborhoodFetcher.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>

namespace {

using zvr::CsvHeader;
using zvr::db::EdgeListLoad;
using zvr::test::querySql;
using zvr::test::TestServers;
using zvr::test::testServers;

zvr::db::GraphTables tablesOf(const std::string& graph) {
  zvr::db::GraphTables tables;
  std::string error;
  EXPECT_TRUE(zvr::db::GraphTables::forGraph(graph, tables, error)) << error;
  return tables;
}

/// Every row of the graph's three tables, in id order, as text.
std::string tableText(const std::string& uri, const std::string& graph) {
  return querySql(uri, "SELECT string_agg(concat_ws('|', id, name, coalesce(label, '-'), coalesce(x::text, '-'), "
                       "coalesce(y::text, '-'), attributes::text), E'\\n' ORDER BY id) FROM " + graph + "_nodes") +
         "\n--\n" +
         querySql(uri, "SELECT string_agg(concat_ws('|', id, source, target, attributes::text), E'\\n' ORDER BY id) FROM " +
                           graph + "_edges") +
         "\n--\n" + querySql(uri, "SELECT concat_ws('|', directed, coalesce(name, '-')) FROM " + graph + "_graph");
}

/// The distance-1 neighbourhood (edges either way) of the node with database id `centre`, as
/// "source>target" names in the fetched graph's order.
std::string neighbourhoodText(zvr::db::DatabaseConnection& connection, const std::string& graph, long long centre) {
  zvr::db::QuotedGraphTables quoted;
  std::string error;
  if (!quoted.quote(connection, tablesOf(graph), error) || !connection.beginReadOnly(error)) return "ERROR " + error;
  zvr::db::NeighborhoodFetcher fetcher(connection, quoted, zvr::db::Follow::EITHER, centre);
  zvr::db::FetchedNeighborhood fetched;
  const bool ok = fetcher.fetchRings(1, error) && fetcher.build(fetched, error);
  connection.rollback();
  if (!ok) return "ERROR " + error;
  auto* names = fetched.graph->getProperty<zvr::StringProperty>("name");
  std::string text;
  for (zvr::edge e : zvr::iterate(fetched.graph->getEdges()))
    text += names->getNodeValue(fetched.graph->source(e)) + ">" + names->getNodeValue(fetched.graph->target(e)) + " ";
  return text;
}

bool tablesExist(const std::string& uri, const std::string& graph) {
  return querySql(uri, "SELECT to_regclass('" + graph + "_nodes') IS NOT NULL OR to_regclass('" + graph +
                           "_edges') IS NOT NULL") == "t";
}

class EdgeListStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZAVORA_REQUIRE_SERVERS();
    ASSERT_TRUE(folder.isValid());
    uri = TestServers::uri(testServers().single);
    connection = zvr::test::connectOrFail(uri);
    ASSERT_TRUE(connection);
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    EXPECT_TRUE(zvr::test::writeFile(QString::fromStdString(path), QByteArray::fromStdString(text)));
    return path;
  }
  /// importGraphFile + loadGraph into `graph`: true, or false with the message.
  bool loadWhole(const std::string& path, CsvHeader header, const std::string& graph, std::string& error,
                 zvr::db::DatabaseConnection* into = nullptr) {
    zvr::GraphReadOptions read;
    read.csvHeader = header;
    zvr::GraphFileInfo info;
    std::unique_ptr<zvr::Graph> whole(zvr::importGraphFile(path, error, &info, read));
    if (!whole) return false;
    zvr::db::GraphLoadOptions options;
    options.directed = info.directed;
    return zvr::db::loadGraph(into ? *into : *connection, tablesOf(graph), whole.get(), options, error);
  }
  EdgeListLoad loadStreamed(const std::string& path, CsvHeader header, const std::string& graph, std::string& error,
                            const zvr::db::LoadProgress& progress = {}, zvr::db::DatabaseConnection* into = nullptr) {
    zvr::db::GraphLoadOptions options;
    options.progress = progress;
    return zvr::db::loadEdgeListFile(into ? *into : *connection, tablesOf(graph), path, header, options, error);
  }
  QTemporaryDir folder;
  std::string uri;
  std::unique_ptr<zvr::db::DatabaseConnection> connection;
};

struct SameCase {
  const char* name;
  const char* text;
  CsvHeader header;
  bool streamed; // else NOT_PLAIN: read whole by the caller
};

class StreamedLikeWholeTest : public EdgeListStreamTest, public ::testing::WithParamInterface<SameCase> {};

// The streamed load writes what the whole one writes, row for row, so that reading back and
// exploring give the same; what it cannot stream it refuses, writing nothing.
TEST_P(StreamedLikeWholeTest, WritesTheSameRows) {
  const SameCase& c = GetParam();
  const std::string path = write(std::string(c.name) + ".csv", c.text);
  const std::string whole = std::string("whole_") + c.name, streamed = std::string("streamed_") + c.name;
  std::string error;
  ASSERT_TRUE(loadWhole(path, c.header, whole, error)) << error;
  const EdgeListLoad outcome = loadStreamed(path, c.header, streamed, error);
  if (!c.streamed) {
    EXPECT_EQ(outcome, EdgeListLoad::NOT_PLAIN) << error;
    EXPECT_FALSE(tablesExist(uri, streamed));
    return;
  }
  ASSERT_EQ(outcome, EdgeListLoad::LOADED) << error;
  EXPECT_EQ(tableText(uri, streamed), tableText(uri, whole));
  const long long nodes = std::stoll(querySql(uri, "SELECT count(*) FROM " + whole + "_nodes"));
  for (long long centre = 0; centre < nodes; ++centre) {
    SCOPED_TRACE(centre);
    const std::string expected = neighbourhoodText(*connection, whole, centre);
    EXPECT_EQ(expected.rfind("ERROR", 0), std::string::npos) << expected;
    EXPECT_EQ(neighbourhoodText(*connection, streamed, centre), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EdgeLists, StreamedLikeWholeTest,
    ::testing::Values(
        SameCase{"header", "source,target\na,b\nb,c\nc,a\n", CsvHeader::AUTO, true},
        SameCase{"swapped_header", "target,source\na,b\nb,c\n", CsvHeader::AUTO, true},
        SameCase{"no_header", "a,b\nb,c\nc,d\n", CsvHeader::AUTO, true},
        SameCase{"forced_header", "x,y\na,b\n", CsvHeader::YES, true},
        SameCase{"forced_no_header", "source,target\na,b\n", CsvHeader::NO, true},
        SameCase{"whitespace_comments", "# made by hand, a SNAP-like list\n1 2\n% another comment\n2   3\n\n3\t1\n",
                 CsvHeader::AUTO, true},
        SameCase{"tabs_crlf", "source\ttarget\r\nx\ty\r\ny\tz\r\n", CsvHeader::AUTO, true},
        SameCase{"self_loops_multi_edges", "a,a\na,b\na,b\nb,a\nb,b\n", CsvHeader::AUTO, true},
        SameCase{"number_like_names", "007,7\n7,1e3\n1e3,1000\n-0,0\n", CsvHeader::AUTO, true},
        SameCase{"quoted", "source,target\n\"a,1\",\"b \"\"2\"\"\"\n\"line\nbreak\",c\n", CsvHeader::AUTO, true},
        SameCase{"escaped_in_copy", "source,target\nback\\slash,tab\there\n", CsvHeader::AUTO, true},
        SameCase{"weights_header", "source,target,weight\na,b,2\nb,c,2.5\nc,a,-1e-3\n", CsvHeader::AUTO, true},
        SameCase{"weights_whitespace", "1 2 0.5\n2 3 7\n3 1 1e20\n", CsvHeader::AUTO, true},
        SameCase{"cost_column_first", "cost,from,to\n3,a,b\n4,b,c\n", CsvHeader::AUTO, true},
        // Not plain: a value missing, a value of text, a leading zero, a Type column, a dict,
        // more columns, a column with a drawing role.
        SameCase{"missing_weight", "1 2 3\n2 3\n", CsvHeader::AUTO, false},
        SameCase{"text_weight", "source,target,weight\na,b,1\nb,c,heavy\n", CsvHeader::AUTO, false},
        SameCase{"leading_zero_weight", "source,target,weight\na,b,01\n", CsvHeader::AUTO, false},
        SameCase{"type_column", "source,target,type\na,b,Undirected\n", CsvHeader::AUTO, false},
        SameCase{"dict", "1 2 {'weight': 3}\n2 3 {'weight': 4}\n", CsvHeader::AUTO, false},
        SameCase{"two_attributes", "source,target,weight,kind\na,b,1,x\n", CsvHeader::AUTO, false},
        SameCase{"label_column", "source,target,label\na,b,ab\n", CsvHeader::AUTO, false}),
    [](const ::testing::TestParamInfo<SameCase>& info) { return std::string(info.param.name); });

struct MalformedCase {
  const char* name;
  const char* text;
};

class MalformedStreamTest : public EdgeListStreamTest, public ::testing::WithParamInterface<MalformedCase> {};

// A malformed row fails the streamed load with the message of the whole reader (file and line),
// and leaves no table behind.
TEST_P(MalformedStreamTest, SaysWhatTheReaderSaysAndWritesNothing) {
  const MalformedCase& c = GetParam();
  const std::string path = write(std::string(c.name) + ".csv", c.text);
  const std::string graph = std::string("malformed_") + c.name;
  std::string wholeError, streamedError;
  ASSERT_FALSE(loadWhole(path, CsvHeader::AUTO, graph, wholeError));
  EXPECT_EQ(loadStreamed(path, CsvHeader::AUTO, graph, streamedError), EdgeListLoad::FAILED);
  EXPECT_EQ(streamedError, wholeError);
  EXPECT_EQ(streamedError.rfind(path + ":", 0), 0u) << streamedError;
  EXPECT_FALSE(tablesExist(uri, graph));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MalformedStreamTest,
    ::testing::Values(MalformedCase{"one_field", "a,b\nb,c\nc\nd,e\n"},
                      MalformedCase{"too_many_fields", "source,target\na,b\nb,c,d\n"},
                      MalformedCase{"empty_end", "source,target\na,b\n,c\n"},
                      MalformedCase{"unclosed_quote", "source,target\na,b\n\"c,d\n"},
                      MalformedCase{"quote_inside", "source,target\na,b\nc\"x,d\n"},
                      MalformedCase{"whitespace_too_many", "1 2\n2 3 4\n"},
                      MalformedCase{"empty", "\n\n"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// A record whose quotes hold a line break where a piece of the file ends is read whole, and the
// line numbers after it still count from the file's start.
TEST_F(EdgeListStreamTest, QuotedLineBreakAcrossPieces) {
  std::string text = "source,target\n";
  const size_t piece = 8 << 20;
  for (size_t i = 0; text.size() < piece - 40; ++i) text += "n" + std::to_string(i) + ",n" + std::to_string(i + 1) + "\n";
  text += "\"across\n\n\nthe piece " + std::string(40, 'x') + "\",n0\nlast,\n";
  const std::string path = write("pieces.csv", text);
  std::string wholeError, streamedError;
  ASSERT_FALSE(loadWhole(path, CsvHeader::AUTO, "pieces", wholeError));
  EXPECT_EQ(loadStreamed(path, CsvHeader::AUTO, "pieces", streamedError), EdgeListLoad::FAILED);
  EXPECT_EQ(streamedError, wholeError); // the empty end of the last row, on the file's own line
  text.resize(text.size() - std::string("last,\n").size());
  const std::string good = write("pieces_good.csv", text);
  ASSERT_TRUE(loadWhole(good, CsvHeader::AUTO, "pieces_whole", wholeError)) << wholeError;
  ASSERT_EQ(loadStreamed(good, CsvHeader::AUTO, "pieces_streamed", streamedError), EdgeListLoad::LOADED) << streamedError;
  EXPECT_EQ(tableText(uri, "pieces_streamed"), tableText(uri, "pieces_whole"));
}

// Into tables sharded over two servers (filled through a staging table) the same as well.
TEST_F(EdgeListStreamTest, ShardedLikeWhole) {
  const TestServers& servers = testServers();
  auto coordinator = zvr::test::connectOrFail(TestServers::uri(servers.coordinator));
  auto shard1 = zvr::test::connectOrFail(TestServers::uri(servers.shard1));
  auto shard2 = zvr::test::connectOrFail(TestServers::uri(servers.shard2));
  ASSERT_TRUE(coordinator && shard1 && shard2);
  std::string text = "source,target,weight\n";
  for (int i = 0; i < 200; ++i) text += "v" + std::to_string(i % 37) + ",v" + std::to_string((i * 7) % 23) + "," + std::to_string(i) + ".5\n";
  const std::string path = write("sharded.csv", text);
  std::string error;
  for (const char* graph : {"sharded_whole", "sharded_streamed"})
    ASSERT_TRUE(zvr::db::createShardedGraphTables(*coordinator, {{"shard1", shard1.get()}, {"shard2", shard2.get()}},
                                                  tablesOf(graph), error))
        << error;
  ASSERT_TRUE(loadWhole(path, CsvHeader::AUTO, "sharded_whole", error, coordinator.get())) << error;
  ASSERT_EQ(loadStreamed(path, CsvHeader::AUTO, "sharded_streamed", error, {}, coordinator.get()), EdgeListLoad::LOADED)
      << error;
  const std::string at = TestServers::uri(servers.coordinator);
  EXPECT_EQ(tableText(at, "sharded_streamed"), tableText(at, "sharded_whole"));
  EXPECT_NE(querySql(TestServers::uri(servers.shard1), "SELECT count(*) FROM sharded_streamed_edges"), "0");
  for (long long centre : {0, 5, 36}) {
    SCOPED_TRACE(centre);
    const std::string expected = neighbourhoodText(*coordinator, "sharded_whole", centre);
    EXPECT_EQ(expected.rfind("ERROR", 0), std::string::npos) << expected;
    EXPECT_EQ(neighbourhoodText(*coordinator, "sharded_streamed", centre), expected);
  }
}

// A server that goes away during the load: one message naming the file and the line reached, and
// no graph (the tables made in the transaction are gone with it).
TEST_F(EdgeListStreamTest, ServerGoneLeavesNoGraph) {
  std::string text;
  for (int i = 0; i < 300000; ++i) text += "node" + std::to_string(i) + ",node" + std::to_string(i + 1) + "\n";
  const std::string path = write("gone.csv", text);
  const int pid = PQbackendPID(connection->handle());
  std::string error;
  bool ended = false;
  const EdgeListLoad outcome = loadStreamed(path, CsvHeader::AUTO, "gone", error, [&](const char* what, size_t, size_t) {
    if (!ended && std::string(what) == "nodes") {
      ended = true;
      querySql(uri, "SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    }
  });
  EXPECT_TRUE(ended);
  EXPECT_EQ(outcome, EdgeListLoad::FAILED);
  EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_FALSE(tablesExist(uri, "gone"));
}

// Progress: the nodes as they are met (their total not known yet), then the edges of their total.
TEST_F(EdgeListStreamTest, TellsProgress) {
  std::string text;
  for (int i = 0; i < 250000; ++i) text += std::to_string(i) + "," + std::to_string(i / 2) + "\n";
  const std::string path = write("progress.csv", text);
  std::vector<std::string> told;
  std::string error;
  ASSERT_EQ(loadStreamed(path, CsvHeader::AUTO, "progress", error,
                         [&](const char* what, size_t done, size_t total) {
                           told.push_back(std::string(what) + " " + std::to_string(done) + "/" + std::to_string(total));
                         }),
            EdgeListLoad::LOADED)
      << error;
  EXPECT_EQ(told, (std::vector<std::string>{"nodes 100000/0", "nodes 200000/0", "nodes 250000/250000",
                                            "edges 100000/250000", "edges 200000/250000", "edges 250000/250000"}));
}

// `zavora convert EDGES URI`: streamed, with the whole reader's path for what is not plain; the
// same graph as the file's either way, and a malformed file's one message.
TEST_F(EdgeListStreamTest, ConvertCommandStreamsPlainEdgeLists) {
  const std::string plain = write("cli_plain.csv", "source,target,weight\na,b,1\nb,c,2\n");
  const std::string typed = write("cli_typed.csv", "source,target,type\na,b,Undirected\n");
  const std::string bad = write("cli_bad.csv", "a,b\nc\n");
  for (const auto& [file, graph] : {std::pair<std::string, std::string>{plain, "cli_plain"}, {typed, "cli_typed"}}) {
    zvr::test::ZavoraRun run =
        zvr::test::runZavora({"convert", QString::fromStdString(file), QString::fromStdString(TestServers::uri(testServers().single, graph))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    std::string error;
    ASSERT_TRUE(loadWhole(file, CsvHeader::AUTO, graph + "_whole", error)) << error;
    EXPECT_EQ(tableText(uri, graph), tableText(uri, graph + "_whole"));
  }
  zvr::test::ZavoraRun run =
      zvr::test::runZavora({"convert", QString::fromStdString(bad), QString::fromStdString(TestServers::uri(testServers().single, "cli_bad"))});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.toStdString(), "zavora convert: " + bad + ":2: 1 fields where the first row has 2\n");
  EXPECT_FALSE(tablesExist(uri, "cli_bad"));

  // Sharded: the tables made for the load go again, on the coordinator and on the shards.
  const TestServers& servers = testServers();
  run = zvr::test::runZavora({"convert", QString::fromStdString(bad),
                              QString::fromStdString(TestServers::uri(servers.coordinator, "cli_bad_sharded")), "--shard",
                              QString::fromStdString(servers.shardOption(1)), "--shard",
                              QString::fromStdString(servers.shardOption(2))});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(":2: 1 fields where the first row has 2")) << run.err.toStdString();
  for (int port : {servers.coordinator, servers.shard1, servers.shard2})
    EXPECT_FALSE(tablesExist(TestServers::uri(port), "cli_bad_sharded")) << port;
  EXPECT_EQ(querySql(TestServers::uri(servers.coordinator), "SELECT to_regclass('cli_bad_sharded_graph') IS NULL"), "t");
}

} // namespace
