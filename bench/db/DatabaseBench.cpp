// Graphs in a database: loading a generated preferential-attachment graph, and fetching a node's
// neighbourhood from it, each against an honest baseline measured in the same run:
// - loading: `zavora convert edges.csv --nodes nodes.csv URI` against psql's \copy of the same two
//   CSV files into tables of the same columns, then the same keys and indexes (target: at least
//   half \copy's speed, i.e. a time ratio of at most 2);
// - fetching the neighbourhood (distance 1, all edges) of ordinary nodes and of a hub of about
//   5,000 neighbours, on one server and on a coordinator with two shards: our fetch (the centre
//   found by name, one statement per ring, the names, the in-memory graph and the highlighter's
//   view over it) against the same statements through bare libpq, their rows read into vectors
//   (targets: ratio at most 1.5, an ordinary node under 20 ms end to end, the hub under 100 ms).
// The servers are started for the run (scripts/db-test-cluster.sh) and stopped after it.
// Options: --edges N (default 1,000,000; 10,000,000 is the large case), --rounds N (default 41).
// The biggest hub is brought to 5,000 neighbours by edges from random nodes (a graph of a
// million edges has none that big).
#include "host/core/Graph.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/GraphTables.h"
#include "host/db/NeighborhoodFetcher.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double millis(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

std::string scratch;
void stopServers() {
  if (scratch.empty()) return;
  std::system(("bash '" ZAVORA_CLUSTER_SCRIPT "' stop '" + scratch + "/servers' >/dev/null 2>&1").c_str());
  std::system(("rm -rf '" + scratch + "'").c_str());
  scratch.clear();
}

int portOf(const std::string& ports, const std::string& name) {
  const size_t at = ports.find(name + "=");
  return at == std::string::npos ? 0 : std::atoi(ports.c_str() + at + name.size() + 1);
}

std::string uri(int port, const std::string& graph = "") {
  return "postgresql://zavora_admin@127.0.0.1:" + std::to_string(port) + "/graphs" + (graph.empty() ? "" : "?graph=" + graph);
}

std::unique_ptr<zvr::db::DatabaseConnection> connect(const std::string& where) {
  zvr::db::DatabaseLocation location;
  std::string error;
  if (!zvr::db::parseDatabaseLocation(where, location, error)) return nullptr;
  auto c = zvr::db::DatabaseConnection::open(location, error);
  if (!c) std::fprintf(stderr, "%s\n", error.c_str());
  return c;
}

double run(const std::string& command) {
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const auto end = Clock::now();
  if (status != 0) {
    std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
    std::exit(1);
  }
  return millis(start, end);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

/// The statements our fetch sends for distance 1, all edges, in their text.
struct Statements {
  std::string find, ring, names;
};

/// The baseline: the same statements through bare libpq, ids read into vectors.
size_t bareFetch(PGconn* c, const Statements& s, const std::string& name) {
  PQclear(PQexec(c, "BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
  const char* findValues[] = {name.c_str()};
  PGresult* found = PQexecParams(c, s.find.c_str(), 1, nullptr, findValues, nullptr, nullptr, 0);
  const std::string centre = PQgetvalue(found, 0, 0);
  PQclear(found);
  const std::string array = "{" + centre + "}";
  const char* ringValues[] = {array.c_str(), array.c_str()};
  PGresult* ring = PQexecParams(c, s.ring.c_str(), 2, nullptr, ringValues, nullptr, nullptr, 0);
  std::vector<long long> ids, ends;
  const int rows = PQntuples(ring);
  for (int i = 0; i < rows; ++i) {
    ids.push_back(std::strtoll(PQgetvalue(ring, i, 0), nullptr, 10));
    ends.push_back(std::strtoll(PQgetvalue(ring, i, 1), nullptr, 10));
    ends.push_back(std::strtoll(PQgetvalue(ring, i, 2), nullptr, 10));
  }
  PQclear(ring);
  // A self-loop comes back from both halves of the statement: one edge.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ends.push_back(std::strtoll(centre.c_str(), nullptr, 10));
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  std::string nodeArray = "{";
  for (size_t i = 0; i < ends.size(); ++i) nodeArray += (i ? "," : "") + std::to_string(ends[i]);
  nodeArray += "}";
  const char* nameValues[] = {nodeArray.c_str()};
  PGresult* names = PQexecParams(c, s.names.c_str(), 1, nullptr, nameValues, nullptr, nullptr, 0);
  std::vector<std::string> texts;
  for (int i = 0; i < PQntuples(names); ++i) texts.emplace_back(PQgetvalue(names, i, 1));
  PQclear(names);
  PQclear(PQexec(c, "ROLLBACK"));
  return ids.size();
}

/// Ours: what `zavora neighborhood URI --center NAME --distance 1` does after connecting.
size_t ourFetch(zvr::db::DatabaseConnection& c, const zvr::db::QuotedGraphTables& q, const std::string& name) {
  std::string error;
  c.beginReadOnly(error);
  long long centre = -1;
  bool found = false;
  zvr::db::NeighborhoodFetcher::findNode(c, q, name, centre, found, error);
  zvr::db::NeighborhoodFetcher fetcher(c, q, zvr::db::Follow::BOTH, centre);
  zvr::db::FetchedNeighborhood fetched;
  if (!fetcher.fetchRings(1, error) || !fetcher.build(fetched, error)) {
    std::fprintf(stderr, "fetch failed: %s\n", error.c_str());
    std::exit(1);
  }
  NodeNeighborhoodView view(fetched.graph.get(), fetched.centre, NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1);
  c.rollback();
  return fetched.graph->numberOfEdges() + (view.nodes().empty() ? 1 : 0);
}

struct FetchFigures {
  double ours = 0, bare = 0, endToEnd = 0;
};

FetchFigures measureFetch(int port, const std::vector<std::string>& centres, int rounds) {
  auto ours = connect(uri(port));
  auto bare = connect(uri(port));
  zvr::db::GraphTables tables;
  zvr::db::QuotedGraphTables q;
  std::string error;
  zvr::db::GraphTables::forGraph("pa", tables, error);
  q.quote(*ours, tables, error);
  const std::string select = "SELECT " + q.edgeId + ", " + q.edgeSource + ", " + q.edgeTarget;
  const Statements s{"SELECT " + q.nodeId + " FROM " + q.nodes + " WHERE " + q.nodeName + " = $1 ORDER BY " + q.nodeId + " LIMIT 1",
                     select + ", 0 FROM " + q.edges + " WHERE " + q.edgeSource + " = ANY($1::bigint[]) UNION ALL " + select +
                         ", 1 FROM " + q.edges + " WHERE " + q.edgeTarget + " = ANY($2::bigint[])",
                     "SELECT " + q.nodeId + ", " + q.nodeName + "::text FROM " + q.nodes + " WHERE " + q.nodeId +
                         " = ANY($1::bigint[])"};
  std::vector<double> oursTimes, bareTimes, endToEnd;
  for (int r = 0; r < rounds; ++r)
    for (const std::string& name : centres) {
      // Warmed first, and in turns which side goes first: the side that runs second would
      // otherwise find the pages the first read in the server's buffers.
      bareFetch(bare->handle(), s, name);
      size_t got = 0, expected = 0;
      double oursTime = 0, bareTime = 0;
      for (int side = 0; side < 2; ++side) {
        const auto start = Clock::now();
        if ((side + r) % 2 == 0) {
          got = ourFetch(*ours, q, name);
          oursTime = millis(start, Clock::now());
        } else {
          expected = bareFetch(bare->handle(), s, name);
          bareTime = millis(start, Clock::now());
        }
      }
      if (got != expected) {
        std::fprintf(stderr, "the fetch of %s gave %zu edges, the baseline %zu\n", name.c_str(), got, expected);
        std::exit(1);
      }
      oursTimes.push_back(oursTime);
      bareTimes.push_back(bareTime);
      // End to end: a new connection too, as the command makes.
      auto d = Clock::now();
      auto fresh = connect(uri(port));
      ourFetch(*fresh, q, name);
      fresh.reset();
      endToEnd.push_back(millis(d, Clock::now()));
    }
  return {median(oursTimes), median(bareTimes), median(endToEnd)};
}

void verdict(const char* what, bool met, const std::string& reason) {
  std::printf("  %s: %s%s\n", what, met ? "met" : "MISSED: ", met ? "" : reason.c_str());
}

} // namespace

int main(int argc, char** argv) {
  long long edgeCount = 1000000;
  int rounds = 41;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--edges")) edgeCount = std::atoll(argv[++i]);
    else if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[++i]);
  }
  char folder[] = "/tmp/zavora-db-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  scratch = folder;
  chmod(folder, 0711);
  std::atexit(stopServers);
  std::printf("bench_db: starting the servers\n");
  std::fflush(stdout);
  const std::string start = "bash '" ZAVORA_CLUSTER_SCRIPT "' start '" + scratch + "/servers' " + std::to_string(getpid()) +
                            " > '" + scratch + "/ports.txt'";
  if (std::system(start.c_str()) != 0) {
    std::printf("bench_db: MISSED: the database servers did not start (are postgresql-15's programs installed?)\n");
    return 1;
  }
  std::ifstream portsFile(scratch + "/ports.txt");
  std::string ports((std::istreambuf_iterator<char>(portsFile)), std::istreambuf_iterator<char>());
  const int single = portOf(ports, "single"), coordinator = portOf(ports, "coordinator"), shard1 = portOf(ports, "shard1"),
            shard2 = portOf(ports, "shard2");

  // Preferential attachment: each new node sends two edges to nodes picked by degree.
  const long long nodeCount = edgeCount / 2 + 2;
  std::vector<long long> ends{0, 1};
  std::vector<long long> degree(static_cast<size_t>(nodeCount), 0);
  std::mt19937_64 rng(7);
  {
    std::ofstream edges(scratch + "/edges.csv"), nodes(scratch + "/nodes.csv");
    nodes << "id\n";
    for (long long i = 0; i < nodeCount; ++i) nodes << 'n' << i << '\n';
    edges << "source,target\n";
    long long written = 0;
    for (long long i = 2; written < edgeCount; ++i) {
      for (int k = 0; k < 2 && written < edgeCount; ++k, ++written) {
        const long long t = ends[rng() % ends.size()];
        edges << 'n' << i << ",n" << t << '\n';
        ++degree[static_cast<size_t>(i)];
        ++degree[static_cast<size_t>(t)];
        ends.push_back(t);
        ends.push_back(i);
      }
    }
  }
  // The largest hub of a preferential-attachment graph of a million edges has about 1,500
  // neighbours: the biggest is brought to 5,000 by edges from random nodes, written last.
  const long long top = static_cast<long long>(std::max_element(degree.begin(), degree.end()) - degree.begin());
  {
    std::ofstream edges(scratch + "/edges.csv", std::ios::app);
    for (; degree[static_cast<size_t>(top)] < 5000; ++edgeCount) {
      const long long s = 2 + static_cast<long long>(rng() % static_cast<unsigned long long>(nodeCount - 2));
      edges << 'n' << s << ",n" << top << '\n';
      ++degree[static_cast<size_t>(top)];
      ++degree[static_cast<size_t>(s)];
    }
  }
  std::printf("bench_db: preferential-attachment graph of %lld nodes and %lld edges\n", nodeCount, edgeCount);

  // Loading, one server: ours end to end against psql's \copy of the same files.
  const std::string csv = "'" + scratch + "/edges.csv' --nodes '" + scratch + "/nodes.csv'";
  const double oursLoad = run(std::string("'" ZAVORA_EXECUTABLE "' convert ") + csv + " '" + uri(single, "pa") + "' 2>/dev/null");
  const std::string psql = "psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " + std::to_string(single) + " -U zavora_admin graphs";
  run(psql + " -c 'CREATE TABLE copied_nodes (id bigserial, name text); CREATE TABLE copied_edges (id bigserial, source text, target text)'");
  const double copyLoad =
      run(psql + " -c \"\\copy copied_nodes (name) FROM '" + scratch + "/nodes.csv' CSV HEADER\" -c \"\\copy copied_edges (source, target) FROM '" +
          scratch + "/edges.csv' CSV HEADER\" -c 'ALTER TABLE copied_nodes ADD PRIMARY KEY (id); ALTER TABLE copied_edges ADD PRIMARY KEY (id); "
          "CREATE INDEX ON copied_edges (source); CREATE INDEX ON copied_edges (target); CREATE INDEX ON copied_nodes (name text_pattern_ops)'");
  const double shardedLoad = run(std::string("'" ZAVORA_EXECUTABLE "' convert ") + csv + " '" + uri(coordinator, "pa") + "' --shard shard1=" +
                                 uri(shard1) + " --shard shard2=" + uri(shard2) + " 2>/dev/null");
  run(psql + " -c 'ANALYZE'");
  run("psql -X -q -h 127.0.0.1 -p " + std::to_string(shard1) + " -U zavora_admin graphs -c ANALYZE");
  run("psql -X -q -h 127.0.0.1 -p " + std::to_string(shard2) + " -U zavora_admin graphs -c ANALYZE");

  // Ordinary nodes: the median degree; the hub: the degree nearest 5,000.
  std::vector<long long> order(static_cast<size_t>(nodeCount));
  for (long long i = 0; i < nodeCount; ++i) order[static_cast<size_t>(i)] = i;
  std::sort(order.begin(), order.end(), [&](long long a, long long b) { return degree[a] < degree[b]; });
  const long long medianDegree = degree[order[order.size() / 2]];
  std::vector<std::string> ordinary;
  for (size_t i = order.size() / 2; i < order.size() && ordinary.size() < 10; i += order.size() / 40)
    ordinary.push_back("n" + std::to_string(order[i]));
  long long hub = order.back();
  for (long long n : order)
    if (std::llabs(degree[n] - 5000) < std::llabs(degree[hub] - 5000)) hub = n;
  const std::vector<std::string> hubs{"n" + std::to_string(hub)};

  const FetchFigures singleOrdinary = measureFetch(single, ordinary, rounds);
  const FetchFigures shardedOrdinary = measureFetch(coordinator, ordinary, rounds);
  const FetchFigures singleHub = measureFetch(single, hubs, rounds);
  const FetchFigures shardedHub = measureFetch(coordinator, hubs, rounds);

  std::printf("\nloading %lld edges, one server: ours %.0f ms, psql \\copy %.0f ms: ratio %.2fx (target 2.0x)\n", edgeCount,
              oursLoad, copyLoad, oursLoad / copyLoad);
  verdict("loading", oursLoad <= 2 * copyLoad, "our load takes more than twice psql's \\copy");
  std::printf("loading %lld edges, two shards: ours %.0f ms (for information)\n", edgeCount, shardedLoad);
  auto report = [](const char* what, const FetchFigures& f, double limit) {
    std::printf("%s: ours %.2f ms, bare libpq %.2f ms: ratio %.2fx (target 1.5x); end to end with connecting %.2f ms (target %.0f ms)\n",
                what, f.ours, f.bare, f.ours / f.bare, f.endToEnd, limit);
    char reason[200];
    std::snprintf(reason, sizeof(reason), "building the graph and the view takes %.2f ms beyond the round trips", f.ours - f.bare);
    verdict("ratio", f.ours <= 1.5 * f.bare, reason);
    if (f.bare >= limit)
      std::snprintf(reason, sizeof(reason), "the server's statements alone take %.2f ms", f.bare);
    else
      std::snprintf(reason, sizeof(reason),
                    "opening the session takes %.2f ms (on the coordinator, its own connections to the shards too)",
                    f.endToEnd - f.ours);
    verdict("time", f.endToEnd < limit, reason);
  };
  std::printf("ordinary nodes have degree %lld; the hub has degree %lld\n", medianDegree, degree[hub]);
  report("ordinary node, one server", singleOrdinary, 20);
  report("ordinary node, two shards", shardedOrdinary, 20);
  report("hub, one server", singleHub, 100);
  report("hub, two shards", shardedHub, 100);
  return 0;
}
