// Neighbourhoods fetched ring by ring from a database against the same graph read from a file:
// the same lists, rings and order, from one server and from a coordinator with two shards.
#include "tests/db/TestGraphs.h"
#include "tests/db/TestServers.h"
#include "tests/support/ZavoraRun.h"

#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/GraphLoader.h"
#include "host/db/GraphTables.h"
#include "host/db/NeighborhoodFetcher.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

namespace {

using zvr::db::Follow;
using zvr::test::TestServers;
using zvr::test::testServers;

/// One state of a view, in database ids: lists and rings.
struct Step {
  // Order is part of the comparison in the lists and within each ring, while the maps sort the
  // rings by their level.
  std::vector<long long> nodes, edges;
  std::map<unsigned int, std::vector<long long>> nodeRings, edgeRings;
  bool operator==(const Step& o) const {
    return nodes == o.nodes && edges == o.edges && nodeRings == o.nodeRings && edgeRings == o.edgeRings;
  }
};

// gtest uses this to print a Step when EXPECT_EQ fails. The lists are written out in full, the
// rings only as counts.
std::ostream& operator<<(std::ostream& out, const Step& s) {
  out << "nodes";
  for (long long n : s.nodes) out << ' ' << n;
  out << " / edges";
  for (long long e : s.edges) out << ' ' << e;
  return out << " / " << s.nodeRings.size() << " node rings, " << s.edgeRings.size() << " edge rings";
}

// The two functions translate a graph's own ids into database ids, which makes views over
// differently numbered graphs comparable. A ring is entered in the map with its first element, so
// an empty ring leaves no entry.
template <class NodeId, class EdgeId> Step stepOf(const NodeNeighborhoodView& view, NodeId nodeId, EdgeId edgeId) {
  Step s;
  for (zvr::node n : view.nodes()) s.nodes.push_back(nodeId(n.id));
  for (zvr::edge e : view.edges()) s.edges.push_back(edgeId(e.id));
  for (const auto& [level, ring] : view.ringsOfNodes())
    for (zvr::node n : ring) s.nodeRings[level].push_back(nodeId(n.id));
  for (const auto& [level, ring] : view.ringsOfEdges())
    for (zvr::edge e : ring) s.edgeRings[level].push_back(edgeId(e.id));
  return s;
}

/// Built at `distance`, then changed to each of `then` in turn.
template <class NodeId, class EdgeId>
std::vector<Step> steps(zvr::Graph* graph, zvr::node centre, Follow follow, unsigned int distance,
                        const std::vector<unsigned int>& then, NodeId nodeId, EdgeId edgeId) {
  // BOTH and EITHER share one neighbour type here. What separates them is the last argument of the
  // view's constructor, which is true for EITHER alone.
  const auto type = follow == Follow::OUT  ? NodeNeighborhoodView::OUT_NEIGHBORS
                    : follow == Follow::IN ? NodeNeighborhoodView::IN_NEIGHBORS
                                           : NodeNeighborhoodView::IN_OUT_NEIGHBORS;
  NodeNeighborhoodView view(graph, centre, type, distance, follow == Follow::EITHER);
  std::vector<Step> result{stepOf(view, nodeId, edgeId)};
  for (unsigned int d : then) {
    // The same view is changed in place, not built anew, so each step also tests growing or
    // shrinking from the one before. Distance 2 followed by {3, 1} gives three steps, at 2, 3 and
    // 1.
    view.updateWithDistance(d);
    result.push_back(stepOf(view, nodeId, edgeId));
  }
  return result;
}

// The name is the key in fileGraphs(), the end of the graph's name in the database, as in
// fetch_hubbed, and the start of each test's name.
struct TestGraph {
  const char* name;
  zvr::test::GeneratedGraphShape shape;
};

// The tests pick graphs by index, and the command test below relies on hubbed being first. A graph
// added here is loaded for all suites but fetched by the parameterized test only once its index
// joins the values there.
const TestGraph GRAPHS[] = {
    {"hubbed", {11, 300, 600, 400, false}}, // a hub of 400 edges among multi-edges and self-loops
    {"sparse", {12, 400, 380, 0, false}},   // long paths: the walks' depth matters
};

// Owns the graphs read from the generated files until the program ends; the tests borrow plain
// pointers. An empty map also means that nothing has been loaded yet.
std::map<std::string, std::unique_ptr<zvr::Graph>>& fileGraphs() {
  static std::map<std::string, std::unique_ptr<zvr::Graph>> graphs;
  return graphs;
}

enum class Source { SINGLE, SHARDED };

// The parameters are, in order, the index into GRAPHS, the server to ask, the id of the centre,
// the direction and the distance. caseName and the value lists further down follow the same order.
class FetchTest : public ::testing::TestWithParam<std::tuple<int, Source, unsigned int, Follow, unsigned int>> {
public:
  // Loaded once for every suite of this fixture.
  static void SetUpTestSuite() {
    // gtest calls this once for each suite, and the parameterized tests, the plain ones and the
    // derived fixture are separate suites, so a filled map stops a second load. Without servers
    // the map stays empty and at() on it would throw, which is why each test checks for servers
    // first.
    if (!testServers().running || !fileGraphs().empty()) return;
    const TestServers& s = testServers();
    auto single = zvr::test::connectOrFail(TestServers::uri(s.single));
    auto coordinator = zvr::test::connectOrFail(TestServers::uri(s.coordinator));
    auto shard1 = zvr::test::connectOrFail(TestServers::uri(s.shard1));
    auto shard2 = zvr::test::connectOrFail(TestServers::uri(s.shard2));
    ASSERT_TRUE(single && coordinator && shard1 && shard2);
    for (const TestGraph& g : GRAPHS) {
      std::string error;
      zvr::GraphFileInfo info;
      std::unique_ptr<zvr::Graph> graph(zvr::importGraphBytes(zvr::test::generatedDot(g.shape), "g.dot", error, &info));
      ASSERT_TRUE(graph) << error;
      zvr::db::GraphTables tables;
      ASSERT_TRUE(zvr::db::GraphTables::forGraph(std::string("fetch_") + g.name, tables, error));
      ASSERT_TRUE(zvr::db::loadGraph(*single, tables, graph.get(), {}, error)) << error;
      // On the coordinator the sharded tables must exist before the load, while the single server
      // was loaded above without such a step.
      ASSERT_TRUE(zvr::db::createShardedGraphTables(*coordinator, {{"shard1", shard1.get()}, {"shard2", shard2.get()}},
                                                    tables, error))
          << error;
      ASSERT_TRUE(zvr::db::loadGraph(*coordinator, tables, graph.get(), {}, error)) << error;
      // Stored only after both loads have succeeded, so a graph found in the map is on the single
      // server and on the shards.
      fileGraphs()[g.name] = std::move(graph);
    }
  }
};

using FetchCase = std::tuple<int, Source, unsigned int, Follow, unsigned int>;

std::string caseName(const ::testing::TestParamInfo<FetchCase>& info) {
  // Indexed by the value of the enum, so the order must stay that of Follow. A full name reads
  // hubbed_single_centre0_out_d1.
  static const char* const follows[] = {"out", "in", "all", "reachable"};
  const auto [graph, source, centre, follow, distance] = info.param;
  return std::string(GRAPHS[graph].name) + (source == Source::SINGLE ? "_single_" : "_sharded_") + "centre" +
         std::to_string(centre) + "_" + follows[static_cast<int>(follow)] + "_d" + std::to_string(distance);
}

// Fetched with one statement per ring, the view over what was fetched is the view over the
// whole graph: same nodes, edges and rings in the same order, at the distance built and after
// growing by one and shrinking back to 1.
TEST_P(FetchTest, GivesTheFilesNeighbourhood) {
  ZAVORA_REQUIRE_SERVERS();
  const auto [graphIndex, source, centreIndex, follow, distance] = GetParam();
  const TestGraph& g = GRAPHS[graphIndex];
  zvr::Graph* file = fileGraphs().at(g.name).get();
  const std::vector<unsigned int> then{distance + 1, 1};
  // The loader keeps the file graph's ids as database ids, so this side needs no translation.
  auto same = [](unsigned int id) { return static_cast<long long>(id); };
  const std::vector<Step> expected = steps(file, zvr::node(centreIndex), follow, distance, then, same, same);

  const TestServers& s = testServers();
  auto connection = zvr::test::connectOrFail(TestServers::uri(source == Source::SINGLE ? s.single : s.coordinator));
  ASSERT_TRUE(connection);
  zvr::db::GraphTables tables;
  zvr::db::QuotedGraphTables quoted;
  std::string error;
  ASSERT_TRUE(zvr::db::GraphTables::forGraph(std::string("fetch_") + g.name, tables, error));
  ASSERT_TRUE(quoted.quote(*connection, tables, error));
  ASSERT_TRUE(connection->beginReadOnly(error)) << error;
  zvr::db::NeighborhoodFetcher fetcher(*connection, quoted, follow, centreIndex);
  // The largest distance the view will be set to, as shrinking needs nothing more. Distance 2
  // gives depth 3, and so at most 3 + 1 = 4 statements, or 5 for EITHER.
  const unsigned int depth = distance + 1;
  ASSERT_TRUE(fetcher.fetchRings(depth, error)) << error;
  zvr::db::FetchedNeighborhood fetched;
  ASSERT_TRUE(fetcher.build(fetched, error)) << error;
  // One per ring (and one more ring for the reachable sub-graph), and one for the names, whatever
  // the rings' sizes.
  EXPECT_LE(fetcher.statements(), depth + (follow == Follow::EITHER ? 2 : 1));
  // The fetched graph numbers its nodes for itself, and nodeIds leads from those numbers back to
  // the database. The centre must come out as the id that was asked for.
  EXPECT_EQ(fetched.nodeIds[fetched.centre.id], centreIndex);
  EXPECT_LE(fetched.graph->numberOfEdges(), file->numberOfEdges());

  // at() throws for an id without an entry, so a gap in the translation fails the test instead of
  // giving a wrong id.
  auto nodeId = [&](unsigned int id) { return fetched.nodeIds.at(id); };
  auto edgeId = [&](unsigned int id) { return fetched.edgeIds.at(id); };
  const std::vector<Step> got = steps(fetched.graph.get(), fetched.centre, follow, distance, then, nodeId, edgeId);
  // Must hold before the loop, which uses the index of one list in the other. Step 0 is the view
  // as built, step 1 the grown one, step 2 the one shrunk to distance 1.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "step " << i;
}

// Every combination is run: 2 graphs x 2 sources x 5 centres x 4 directions x 3 distances make 240
// tests.
INSTANTIATE_TEST_SUITE_P(
    CentresDirectionsDistances, FetchTest,
    ::testing::Combine(::testing::Values(0, 1), ::testing::Values(Source::SINGLE, Source::SHARDED),
                       ::testing::Values(0u, 1u, 3u, 22u, 150u), // the hub, ordinary nodes, hostile names
                       ::testing::Values(Follow::OUT, Follow::IN, Follow::BOTH, Follow::EITHER),
                       ::testing::Values(1u, 2u, 3u)),
    caseName);

// What is fetched is the neighbourhood's reach, not the graph.
TEST_F(FetchTest, HoldsOnlyWhatWasFetched) {
  ZAVORA_REQUIRE_SERVERS();
  auto connection = zvr::test::connectOrFail(TestServers::uri(testServers().coordinator));
  ASSERT_TRUE(connection);
  zvr::db::GraphTables tables;
  zvr::db::QuotedGraphTables quoted;
  std::string error;
  ASSERT_TRUE(zvr::db::GraphTables::forGraph("fetch_sparse", tables, error) && quoted.quote(*connection, tables, error));
  zvr::db::NeighborhoodFetcher fetcher(*connection, quoted, Follow::OUT, 1);
  ASSERT_TRUE(fetcher.fetchRings(1, error)) << error;
  zvr::db::FetchedNeighborhood fetched;
  ASSERT_TRUE(fetcher.build(fetched, error)) << error;
  zvr::Graph* file = fileGraphs().at("sparse").get();
  // One ring outwards must bring exactly the edges that leave node 1 in the file's graph, so an
  // extra edge fetched from elsewhere would show in the count.
  EXPECT_EQ(fetched.graph->numberOfEdges(), file->outdeg(zvr::node(1)));
  EXPECT_LT(fetched.graph->numberOfNodes(), 10u);
  // A ring that brings nothing new ends the walk: no statement is sent for it.
  zvr::db::NeighborhoodFetcher isolated(*connection, quoted, Follow::OUT, 1);
  // Running out of rings early is a success and not an error: the call returns true, and
  // exhausted() tells that the walk has ended.
  ASSERT_TRUE(isolated.fetchRings(1000, error)) << error;
  EXPECT_TRUE(isolated.exhausted());
  EXPECT_LT(isolated.statements(), 1000u);
}

// Derived to share the loading of the graphs. As a suite of its own it also works when run alone,
// because the inherited set-up then does the load.
class NeighborhoodCommandTest : public FetchTest {};

// `zavora neighborhood URI` prints what `zavora neighborhood FILE` prints, also through a user's
// own tables and columns with awkward names.
TEST_F(NeighborhoodCommandTest, PrintsWhatTheFilePrints) {
  ZAVORA_REQUIRE_SERVERS();
  const TestServers& s = testServers();
  QTemporaryDir folder;
  const QString file = folder.filePath("hubbed.dot");
  // Written from the same shape as the loaded graph, so the comparison relies on the generator
  // giving the same text for the same shape every time.
  ASSERT_TRUE(zvr::test::writeFile(file, QByteArray::fromStdString(zvr::test::generatedDot(GRAPHS[0].shape))));
  const std::string base = TestServers::uri(s.single);
  // Inside a quoted SQL name a doubled quote stands for one, so the table is really called
  // pe"ople; with the semicolon as part of its name. The rows are copied from the loaded graph, so
  // only the names differ.
  ASSERT_EQ(zvr::test::querySql(base, "CREATE TABLE \"pe\"\"ople;\" AS SELECT id AS \"p id\", name AS \"full;name\" FROM fetch_hubbed_nodes"), "");
  // Both from and to are reserved words in PostgreSQL, so these columns can be used only when
  // quoted.
  ASSERT_EQ(zvr::test::querySql(base, "CREATE TABLE links AS SELECT id AS lid, source AS \"from\", target AS \"to\" FROM fetch_hubbed_edges"), "");
  // The names are given here as they are, with a single quote character and no SQL quoting, so
  // quoting them is left to the command. Each --column pairs a field of the graph with the user's
  // column.
  const QStringList mapped{"--nodes", "pe\"ople;", "--edges", "links", "--column", "node.id=p id", "--column",
                           "node.name=full;name", "--column", "edge.id=lid", "--column", "edge.source=from",
                           "--column", "edge.target=to"};
  struct Row {
    const char* centre;
    const char* direction;
    const char* distance;
  };
  // Centres are given by name, and the last one holds an apostrophe and a semicolon, so a name put
  // into the SQL text unescaped would break the statement.
  for (const Row& row : {Row{"hub", "all", "2"}, Row{"v1", "out", "3"}, Row{"it's; v20", "in", "2"}}) {
    SCOPED_TRACE(row.centre);
    const QStringList arguments{"--center", row.centre, "--direction", row.direction, "--distance", row.distance,
                                "--json", "--then", "3,1"};
    const zvr::test::ZavoraRun expected = zvr::test::runZavora(QStringList{"neighborhood", file} + arguments);
    ASSERT_EQ(expected.exitCode, 0) << expected.err.toStdString();
    // The same graph is reached in three ways: on the single server, through the coordinator, and
    // through the copied tables, where the URI names no graph and the options say what to read.
    for (const QStringList& source :
         {QStringList{QString::fromStdString(TestServers::uri(s.single, "fetch_hubbed"))},
          QStringList{QString::fromStdString(TestServers::uri(s.coordinator, "fetch_hubbed"))},
          QStringList{QString::fromStdString(base)} + mapped}) {
      const zvr::test::ZavoraRun got = zvr::test::runZavora(QStringList{"neighborhood"} + source + arguments);
      EXPECT_EQ(got.exitCode, 0) << got.err.toStdString();
      // The whole output is compared as text, so the order of nodes and edges must match the
      // file's as well.
      EXPECT_EQ(got.out, expected.out) << source.join(' ').toStdString();
    }
  }
  const zvr::test::ZavoraRun unknown = zvr::test::runZavora(
      {"neighborhood", QString::fromStdString(TestServers::uri(s.single, "fetch_hubbed")), "--center", "nobody"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(unknown.err.contains("no node named 'nobody'")) << unknown.err.toStdString();
}

} // namespace
