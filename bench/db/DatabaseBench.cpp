// Graphs in a database: loading a generated preferential-attachment graph, and fetching a node's
// neighbourhood from it, each against an honest baseline measured in the same run:
// - loading: `zavora convert edges.csv --nodes nodes.csv URI` (the graph read whole) and
//   `zavora convert edges.csv URI` (streamed, the nodes met in the edges) against psql's \copy of
//   the same two CSV files into tables of the same columns, then the same keys and indexes
//   (target: at least half \copy's speed, i.e. a time ratio of at most 2);
// - fetching the neighbourhood (distance 1, all edges) of ordinary nodes and of a hub of about
//   5,000 neighbours, on one server and on a coordinator with two shards: our fetch (the centre
//   found by name, one statement per ring, the names, the in-memory graph and the highlighter's
//   view over it) against the same statements through bare libpq, their rows read into vectors,
//   each side on a session of its own kept open (target: ratio at most 1.5); and end to end as the
//   viewer fetches, on a worker thread in a transaction of its kept session (DatabaseSession),
//   the view included (targets: an ordinary node under 20 ms, the hub under 100 ms). A new session
//   per fetch, as each `zavora neighborhood` run opens, is printed for information.
// The servers are started for the run (scripts/db-test-cluster.sh) and stopped after it.
// Options: --edges N (default 1,000,000; 10,000,000 is the large case), --rounds N (default 41).
// The biggest hub is brought to 5,000 neighbours by edges from random nodes (a graph of a
// million edges has none that big).
// For scripts/db-100m.sh: --write-graph DIR (with --edges) only writes the graph's two CSV files
// and prints the centres picked; --explore URI --graph NAME --ordinary A,B,... --hub H measures the
// fetches on a graph loaded already (distance 1, and distance 2 as a wheel turn).
#include "host/core/Graph.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/GraphTables.h"
#include "host/db/DatabaseSession.h"
#include "host/db/NeighborhoodFetcher.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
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
#include <thread>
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
  double ours = 0, bare = 0, endToEnd = 0, newSession = 0;
};

/// The tables of graph `graph` quoted by `c`, and the statements our fetch sends for distance 1.
Statements statementsFor(zvr::db::DatabaseConnection& c, const std::string& graph, zvr::db::QuotedGraphTables& q) {
  zvr::db::GraphTables tables;
  std::string error;
  zvr::db::GraphTables::forGraph(graph, tables, error);
  q.quote(c, tables, error);
  const std::string select = "SELECT " + q.edgeId + ", " + q.edgeSource + ", " + q.edgeTarget;
  return {"SELECT " + q.nodeId + " FROM " + q.nodes + " WHERE " + q.nodeName + " = $1 ORDER BY " + q.nodeId + " LIMIT 1",
          select + ", 0 FROM " + q.edges + " WHERE " + q.edgeSource + " = ANY($1::bigint[]) UNION ALL " + select +
              ", 1 FROM " + q.edges + " WHERE " + q.edgeTarget + " = ANY($2::bigint[])",
          "SELECT " + q.nodeId + ", " + q.nodeName + "::text FROM " + q.nodes + " WHERE " + q.nodeId +
              " = ANY($1::bigint[])"};
}

/// What the viewer does for a fetch: on a worker thread, in a transaction of the session it keeps
/// (zvr::db::DatabaseSession), the centre found by name and `rings` rings fetched and built;
/// then the highlighter's view over it. Returns the edges fetched.
size_t sessionFetch(zvr::db::DatabaseSession& session, const std::string& name, unsigned int rings) {
  zvr::db::FetchedNeighborhood fetched;
  bool ok = false;
  std::string error;
  std::thread worker([&] {
    bool lost = false;
    ok = session.explore(
        [&](zvr::db::DatabaseConnection& c, const zvr::db::QuotedGraphTables& q, std::string& e) {
          long long centre = -1;
          bool found = false;
          if (!zvr::db::NeighborhoodFetcher::findNode(c, q, name, centre, found, e)) return false;
          zvr::db::NeighborhoodFetcher fetcher(c, q, zvr::db::Follow::BOTH, centre);
          return fetcher.fetchRings(rings, e) && fetcher.build(fetched, e);
        },
        error, lost);
  });
  worker.join();
  if (!ok) {
    std::fprintf(stderr, "fetch failed: %s\n", error.c_str());
    std::exit(1);
  }
  NodeNeighborhoodView view(fetched.graph.get(), fetched.centre, NodeNeighborhoodView::IN_OUT_NEIGHBORS, rings);
  return fetched.graph->numberOfEdges() + (view.nodes().empty() ? 1 : 0);
}

/// Distance 1 around each of `centres` in graph `graph` at `where` (a URI without ?graph).
FetchFigures measureFetch(const std::string& where, const std::string& graph, const std::vector<std::string>& centres,
                          int rounds) {
  auto ours = connect(where);
  auto bare = connect(where);
  if (!ours || !bare) std::exit(1);
  zvr::db::QuotedGraphTables q;
  const Statements s = statementsFor(*ours, graph, q);
  zvr::db::DatabaseLocation location;
  std::string error;
  zvr::db::parseDatabaseLocation(where + "?graph=" + graph, location, error);
  zvr::db::GraphTables tables;
  zvr::db::GraphTables::forGraph(graph, tables, error);
  zvr::db::DatabaseSession session(location, tables);
  std::vector<double> oursTimes, bareTimes, endToEnd, newSession;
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
      // End to end as the viewer fetches: the worker thread, the kept session (opened in the
      // first round only), the transaction, the fetch and the view.
      auto d = Clock::now();
      if (sessionFetch(session, name, 1) != expected) {
        std::fprintf(stderr, "the session's fetch of %s differs from the baseline\n", name.c_str());
        std::exit(1);
      }
      endToEnd.push_back(millis(d, Clock::now()));
      // For information: a new session each time, as each `zavora neighborhood` run opens one.
      d = Clock::now();
      auto fresh = connect(where);
      ourFetch(*fresh, q, name);
      fresh.reset();
      newSession.push_back(millis(d, Clock::now()));
    }
  if (session.opened() != 1) {
    std::fprintf(stderr, "the session was opened %u times, not once\n", session.opened());
    std::exit(1);
  }
  return {median(oursTimes), median(bareTimes), median(endToEnd), median(newSession)};
}

/// A wheel turn: distance 2 through the kept session, for information (median of `rounds`).
double measureWheel(const std::string& where, const std::string& graph, const std::string& centre, int rounds,
                    size_t& edges) {
  zvr::db::DatabaseLocation location;
  std::string error;
  zvr::db::parseDatabaseLocation(where + "?graph=" + graph, location, error);
  zvr::db::GraphTables tables;
  zvr::db::GraphTables::forGraph(graph, tables, error);
  zvr::db::DatabaseSession session(location, tables);
  edges = sessionFetch(session, centre, 2); // the session opened, the pages read
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const auto d = Clock::now();
    sessionFetch(session, centre, 2);
    times.push_back(millis(d, Clock::now()));
  }
  return median(times);
}

/// Writes text to a file through a large buffer (the graph files run to gigabytes).
class CsvWriter {
public:
  explicit CsvWriter(const std::string& path, const char* mode = "w") : file(std::fopen(path.c_str(), mode)) {
    if (!file) {
      std::perror(path.c_str());
      std::exit(1);
    }
    buffer.reserve(1 << 20);
  }
  ~CsvWriter() {
    flush();
    if (std::fclose(file) != 0) std::exit(1);
  }
  void text(const char* t) { buffer += t; }
  void node(unsigned long long id) {
    char digits[24];
    buffer += 'n';
    buffer.append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof(digits), id).ptr - digits));
  }
  void end(char c) {
    buffer += c;
    if (buffer.size() > (1 << 20) - 64) flush();
  }

private:
  void flush() {
    if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) std::exit(1);
    buffer.clear();
  }
  std::FILE* file;
  std::string buffer;
};

/// The graph written, and the centres picked in it.
struct WrittenGraph {
  long long nodes = 0, edges = 0, medianDegree = 0, hubDegree = 0;
  std::vector<std::string> ordinary; ///< ten nodes of about the median degree
  std::string hub;                   ///< the node whose degree is nearest 5,000
};

/// Preferential attachment, written as it is made to FOLDER/edges.csv and FOLDER/nodes.csv: each
/// new node sends two edges to nodes picked by degree (an end of a random earlier edge). Only each
/// edge's target and each node's degree stay in memory (4 bytes each): an edge's source follows
/// from its position.
WrittenGraph writeGraph(const std::string& folder, long long edgeCount) {
  WrittenGraph g;
  g.nodes = edgeCount / 2 + 2;
  std::vector<uint32_t> targets(static_cast<size_t>(edgeCount));
  std::vector<uint32_t> degree(static_cast<size_t>(g.nodes), 0);
  std::mt19937_64 rng(7);
  {
    CsvWriter nodes(folder + "/nodes.csv");
    nodes.text("id\n");
    for (long long i = 0; i < g.nodes; ++i) {
      nodes.node(static_cast<unsigned long long>(i));
      nodes.end('\n');
    }
  }
  {
    CsvWriter edges(folder + "/edges.csv");
    edges.text("source,target\n");
    // The ends list of every edge so far, [0, 1, target 0, source 0, target 1, source 1, ...].
    auto endAt = [&](unsigned long long j) -> uint32_t {
      if (j < 2) return static_cast<uint32_t>(j);
      j -= 2;
      return j % 2 == 0 ? targets[j / 2] : static_cast<uint32_t>(2 + j / 4);
    };
    for (long long e = 0; e < edgeCount; ++e) {
      const unsigned long long source = 2 + static_cast<unsigned long long>(e) / 2;
      const uint32_t t = endAt(rng() % (2 + 2 * static_cast<unsigned long long>(e)));
      targets[static_cast<size_t>(e)] = t;
      ++degree[source];
      ++degree[t];
      edges.node(source);
      edges.end(',');
      edges.node(t);
      edges.end('\n');
    }
    // The largest hub of a preferential-attachment graph of a million edges has about 1,500
    // neighbours: the biggest is brought to 5,000 by edges from random nodes, written last.
    const size_t top = static_cast<size_t>(std::max_element(degree.begin(), degree.end()) - degree.begin());
    for (; degree[top] < 5000; ++edgeCount) {
      const unsigned long long s = 2 + rng() % static_cast<unsigned long long>(g.nodes - 2);
      edges.node(s);
      edges.end(',');
      edges.node(top);
      edges.end('\n');
      ++degree[top];
      ++degree[s];
    }
  }
  g.edges = edgeCount;
  targets = std::vector<uint32_t>();
  // Ordinary nodes: the median degree and a little above; the hub: the degree nearest 5,000.
  std::vector<uint32_t> order(static_cast<size_t>(g.nodes));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return degree[a] < degree[b]; });
  g.medianDegree = degree[order[order.size() / 2]];
  for (size_t i = order.size() / 2; i < order.size() && g.ordinary.size() < 10; i += order.size() / 40)
    g.ordinary.push_back("n" + std::to_string(order[i]));
  uint32_t hub = order.back();
  auto off = [&](uint32_t n) { return std::llabs(static_cast<long long>(degree[n]) - 5000); };
  for (uint32_t n : order)
    if (off(n) < off(hub)) hub = n;
  g.hub = "n" + std::to_string(hub);
  g.hubDegree = degree[hub];
  return g;
}

std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream in(list);
  for (std::string name; std::getline(in, name, ',');)
    if (!name.empty()) names.push_back(name);
  return names;
}

void verdict(const char* what, bool met, const std::string& reason) {
  std::printf("  %s: %s%s\n", what, met ? "met" : "MISSED: ", met ? "" : reason.c_str());
}


void reportFetch(const char* what, const FetchFigures& f, double limit) {
  std::printf("%s: ours %.2f ms, bare libpq %.2f ms (both on a kept session): ratio %.2fx (target 1.5x); end to end on "
              "the viewer's kept session %.2f ms (target %.0f ms); with a new session each time %.2f ms (for information)\n",
              what, f.ours, f.bare, f.ours / f.bare, f.endToEnd, limit, f.newSession);
  char reason[200];
  std::snprintf(reason, sizeof(reason), "building the graph and the view takes %.2f ms beyond the round trips", f.ours - f.bare);
  verdict("ratio", f.ours <= 1.5 * f.bare, reason);
  if (f.bare >= limit)
    std::snprintf(reason, sizeof(reason), "the server's statements alone take %.2f ms", f.bare);
  else
    std::snprintf(reason, sizeof(reason), "the worker thread and the transaction add %.2f ms to the fetch", f.endToEnd - f.ours);
  verdict("time", f.endToEnd < limit, reason);
}

/// `bench_db --explore URI --graph NAME --ordinary A,B,... --hub H`: the fetch figures on a graph
/// already loaded (scripts/db-100m.sh), distance 1 as above and a wheel turn (distance 2).
int explore(const std::string& where, const std::string& graph, const std::vector<std::string>& ordinary,
            const std::string& hub, int rounds) {
  if (ordinary.empty() || hub.empty()) {
    std::fprintf(stderr, "bench_db --explore wants --graph, --ordinary and --hub\n");
    return 2;
  }
  const FetchFigures o = measureFetch(where, graph, ordinary, rounds);
  const FetchFigures h = measureFetch(where, graph, {hub}, rounds);
  size_t ordinaryEdges = 0, hubEdges = 0;
  const double ordinaryWheel = measureWheel(where, graph, ordinary.front(), rounds, ordinaryEdges);
  const double hubWheel = measureWheel(where, graph, hub, std::min(rounds, 5), hubEdges);
  reportFetch("hover, ordinary node", o, 20);
  reportFetch("hover, hub", h, 100);
  std::printf("wheel (distance 2, kept session), ordinary node %s: %.2f ms for %zu edges (for information)\n",
              ordinary.front().c_str(), ordinaryWheel, ordinaryEdges);
  std::printf("wheel (distance 2, kept session), hub %s: %.2f ms for %zu edges (for information)\n", hub.c_str(), hubWheel,
              hubEdges);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  long long edgeCount = 1000000;
  int rounds = 41;
  std::string writeTo, exploreAt, graph = "pa", hub;
  std::vector<std::string> ordinary;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--edges")) edgeCount = std::atoll(argv[++i]);
    else if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--write-graph")) writeTo = argv[++i];
    else if (!std::strcmp(argv[i], "--explore")) exploreAt = argv[++i];
    else if (!std::strcmp(argv[i], "--graph")) graph = argv[++i];
    else if (!std::strcmp(argv[i], "--ordinary")) ordinary = splitNames(argv[++i]);
    else if (!std::strcmp(argv[i], "--hub")) hub = argv[++i];
  }
  if (edgeCount < 2 || edgeCount > 4000000000LL) {
    std::fprintf(stderr, "bench_db: --edges wants 2 to 4,000,000,000\n");
    return 2;
  }
  if (!writeTo.empty()) {
    const WrittenGraph g = writeGraph(writeTo, edgeCount);
    std::printf("nodes=%lld edges=%lld median-degree=%lld hub=%s hub-degree=%lld ordinary=", g.nodes, g.edges,
                g.medianDegree, g.hub.c_str(), g.hubDegree);
    for (size_t i = 0; i < g.ordinary.size(); ++i) std::printf("%s%s", i ? "," : "", g.ordinary[i].c_str());
    std::printf("\n");
    return 0;
  }
  if (!exploreAt.empty()) return explore(exploreAt, graph, ordinary, hub, rounds);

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

  const WrittenGraph g = writeGraph(scratch, edgeCount);
  edgeCount = g.edges;
  std::printf("bench_db: preferential-attachment graph of %lld nodes and %lld edges\n", g.nodes, edgeCount);
  std::fflush(stdout);

  // Loading, one server: ours end to end against psql's \copy of the same files.
  const std::string csv = "'" + scratch + "/edges.csv' --nodes '" + scratch + "/nodes.csv'";
  const double oursLoad = run(std::string("'" ZAVORA_EXECUTABLE "' convert ") + csv + " '" + uri(single, "pa") + "' 2>/dev/null");
  const std::string psql = "psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " + std::to_string(single) + " -U zavora_admin graphs";
  run(psql + " -c 'CREATE TABLE copied_nodes (id bigserial, name text); CREATE TABLE copied_edges (id bigserial, source text, target text)'");
  const double copyLoad =
      run(psql + " -c \"\\copy copied_nodes (name) FROM '" + scratch + "/nodes.csv' CSV HEADER\" -c \"\\copy copied_edges (source, target) FROM '" +
          scratch + "/edges.csv' CSV HEADER\" -c 'ALTER TABLE copied_nodes ADD PRIMARY KEY (id); ALTER TABLE copied_edges ADD PRIMARY KEY (id); "
          "CREATE INDEX ON copied_edges (source); CREATE INDEX ON copied_edges (target); CREATE INDEX ON copied_nodes (name text_pattern_ops)'");
  // Streamed: the edges file alone (its nodes met as it is read), checked to give the rows the
  // load with the node table gives (the same names at both ends of every edge).
  const double streamedLoad =
      run(std::string("'" ZAVORA_EXECUTABLE "' convert '") + scratch + "/edges.csv' '" + uri(single, "streamed") + "' 2>/dev/null");
  const std::string differing = scratch + "/differing.txt";
  run(psql + " -A -t -c 'SELECT count(*) FROM pa_edges a JOIN pa_nodes s ON s.id = a.source JOIN pa_nodes t ON t.id = a.target "
             "FULL JOIN (streamed_edges b JOIN streamed_nodes s2 ON s2.id = b.source JOIN streamed_nodes t2 ON t2.id = b.target) "
             "ON b.id = a.id AND s2.name = s.name AND t2.name = t.name WHERE a.id IS NULL OR b.id IS NULL' > '" + differing + "'");
  std::ifstream differingFile(differing);
  long long differingEdges = -1;
  differingFile >> differingEdges;
  const double shardedLoad = run(std::string("'" ZAVORA_EXECUTABLE "' convert ") + csv + " '" + uri(coordinator, "pa") + "' --shard shard1=" +
                                 uri(shard1) + " --shard shard2=" + uri(shard2) + " 2>/dev/null");
  run(psql + " -c 'ANALYZE'");
  run("psql -X -q -h 127.0.0.1 -p " + std::to_string(shard1) + " -U zavora_admin graphs -c ANALYZE");
  run("psql -X -q -h 127.0.0.1 -p " + std::to_string(shard2) + " -U zavora_admin graphs -c ANALYZE");

  const std::vector<std::string> hubs{g.hub};
  const FetchFigures singleOrdinary = measureFetch(uri(single), "pa", g.ordinary, rounds);
  const FetchFigures shardedOrdinary = measureFetch(uri(coordinator), "pa", g.ordinary, rounds);
  const FetchFigures singleHub = measureFetch(uri(single), "pa", hubs, rounds);
  const FetchFigures shardedHub = measureFetch(uri(coordinator), "pa", hubs, rounds);

  std::printf("\nloading %lld edges, one server: ours %.0f ms, psql \\copy %.0f ms: ratio %.2fx (target 2.0x)\n", edgeCount,
              oursLoad, copyLoad, oursLoad / copyLoad);
  verdict("loading", oursLoad <= 2 * copyLoad, "our load takes more than twice psql's \\copy");
  std::printf("loading %lld edges streamed (the edges file alone), one server: ours %.0f ms, psql \\copy of both files %.0f ms: "
              "ratio %.2fx (target 2.0x); %lld edges differ from the load with the node table\n",
              edgeCount, streamedLoad, copyLoad, streamedLoad / copyLoad, differingEdges);
  verdict("streamed loading", streamedLoad <= 2 * copyLoad && differingEdges == 0,
          differingEdges != 0 ? "the streamed rows differ from the whole load's" : "our load takes more than twice psql's \\copy");
  std::printf("loading %lld edges, two shards: ours %.0f ms (for information)\n", edgeCount, shardedLoad);
  std::printf("ordinary nodes have degree %lld; the hub has degree %lld\n", g.medianDegree, g.hubDegree);
  reportFetch("ordinary node, one server", singleOrdinary, 20);
  reportFetch("ordinary node, two shards", shardedOrdinary, 20);
  reportFetch("hub, one server", singleHub, 100);
  reportFetch("hub, two shards", shardedHub, 100);
  return 0;
}
