/*
 * Turns a database URI and the command line's options into a connection and a set of tables, and
 * runs one operation over them: reading a graph or a neighbourhood, writing a graph, or streaming
 * an edge list. Each operation opens a connection of its own through connect and owns it until it
 * returns; writing goes through connectForWriting, which may first make sharded tables. Exit codes
 * follow one rule: 2 while arguments are being checked, 1 from connecting on, and 2 again where a
 * later step finds an argument bad, such as an unknown centre.
 */
#include "app/DatabaseGraph.h"

#include "host/core/Graph.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/GraphLoader.h"
#include "host/db/GraphReader.h"
#include "host/db/GraphTables.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include <QCommandLineParser>

#include <cstdio>
#include <memory>

namespace zavora {

namespace {

using zvr::db::DatabaseConnection;
using zvr::db::DatabaseLocation;
using zvr::db::GraphTables;

/// The tables the URI's graph parameter or the --nodes/--edges options name.
bool tablesFor(const DatabaseLocation& location, const QCommandLineParser& parser, GraphTables& tables,
               std::string& error) {
  // --edges alone decides whether the user's own tables are meant. A lone --nodes is no error and
  // leaves the graph's tables in use, because convert also takes it as the node table of a CSV
  // edge list.
  const bool mapped = parser.isSet("edges");
  if (mapped) {
    if (!parser.isSet("nodes")) {
      error = "--edges needs --nodes: the node table beside the edge table";
      return false;
    }
    tables = GraphTables();
    tables.nodeTable = parser.value("nodes").toStdString();
    tables.edgeTable = parser.value("edges").toStdString();
    if (tables.nodeTable.empty() || tables.edgeTable.empty()) {
      error = "--nodes and --edges want table names";
      return false;
    }
  } else if (!GraphTables::forGraph(location.graph, tables, error)) {
    error = location.shownUri + ": " + error;
    return false;
  }
  // Applied after the tables are chosen, so a mapping works on the graph's tables and on the
  // user's own. The first equals sign splits: node.name=title has it at index 9, giving the role
  // node.name and the column title, while node.label= gives an empty name, meaning no such column.
  for (const QString& mapping : parser.values("column")) {
    const int equals = mapping.indexOf('=');
    if (equals < 0) {
      error = "--column wants ROLE=NAME (e.g. node.name=title), not '" + mapping.toStdString() + "'";
      return false;
    }
    if (!tables.mapColumn(mapping.left(equals).toStdString(), mapping.mid(equals + 1).toStdString(), error)) return false;
  }
  return true;
}

/// Parses, checks and connects; `exitCode` says which step failed.
std::unique_ptr<DatabaseConnection> connect(const std::string& uri, const QCommandLineParser& parser,
                                            GraphTables& tables, std::string& error, int& exitCode) {
  DatabaseLocation location;
  // Set ahead of each step instead of at each failure. On success it is left at 1, not 0, so
  // callers that fail later need to change it only for a bad argument.
  exitCode = 2;
  if (!zvr::db::parseDatabaseLocation(uri, location, error) || !tablesFor(location, parser, tables, error)) return nullptr;
  exitCode = 1;
  return DatabaseConnection::open(location, error);
}

} // namespace

// Makes the same checks as connect but opens nothing: openDatabaseNeighborhood passes the location
// and tables to a session that it keeps for later fetches.
bool databaseTablesFor(const std::string& uri, const QCommandLineParser& parser, DatabaseLocation& location,
                       GraphTables& tables, std::string& error) {
  return zvr::db::parseDatabaseLocation(uri, location, error) && tablesFor(location, parser, tables, error);
}

bool isDatabaseArgument(const std::string& argument) { return zvr::db::isDatabaseUri(argument); }

void addDatabaseOptions(QCommandLineParser& parser, bool withNodes, bool forWriting) {
  if (withNodes)
    parser.addOption({"nodes", "For a database URI: a node table of your own (with --edges) instead of the graph's.",
                      "table"});
  parser.addOption({"edges", "For a database URI: an edge table of your own (with --nodes) instead of the graph's.",
                    "table"});
  parser.addOption({"column",
                    "For a database URI: the column that holds ROLE (node.id, node.name, node.label, node.x, node.y, "
                    "node.attributes, edge.id, edge.source, edge.target, edge.attributes); empty NAME: none. Repeatable.",
                    "ROLE=NAME"});
  // The view command stops here because it adds --distance and --direction itself, with a default
  // of 3 rings instead of 1, and the parser would refuse a second option of the same name.
  if (!forWriting) return;
  parser.addOption({"center", "Reading from a database: only the neighbourhood of the node NAME, as the highlighter "
                              "collects it (with --distance and --direction).", "NAME"});
  parser.addOption({"distance", "With --center: the distance (default 1).", "d"});
  parser.addOption({"direction", "With --center: out, in or all (default all).", "direction"});
  parser.addOption({"replace", "Writing into a database: empty a graph of the same name first (else refused)."});
  parser.addOption({"shard",
                    "Writing a new graph into a database: shard it over the coordinator's foreign server SERVER, "
                    "whose tables are made through URI. Repeatable: one per shard.",
                    "SERVER=URI"});
}

// Returns a new graph that the caller owns, or null with error and exitCode set. With --center it
// works in three steps: fetch the rings, let the highlighter's view choose among them, then read
// the chosen rows by id.
zvr::Graph* readDatabaseGraph(const std::string& uri, const QCommandLineParser& parser, zvr::GraphFileInfo& info,
                              std::string& error, int& exitCode) {
  GraphTables tables;
  std::unique_ptr<DatabaseConnection> connection = connect(uri, parser, tables, error, exitCode);
  if (!connection) return nullptr;
  exitCode = 1;
  if (!parser.isSet("center")) return zvr::db::readGraph(*connection, tables, info, error);

  // Only a neighbourhood: its ids from a fetch ring by ring, then those rows whole.
  bool ok = false;
  // ok is filled in only when --distance is given, so the check below looks at it only then.
  // Without the option the distance is 1; with "2x" the conversion fails, ok is false and the
  // argument is refused.
  const int distance = parser.isSet("distance") ? parser.value("distance").toInt(&ok) : 1;
  const QString direction = parser.isSet("direction") ? parser.value("direction") : "all";
  if ((parser.isSet("distance") && (!ok || distance < 1 || distance > 1000000)) ||
      (direction != "out" && direction != "in" && direction != "all")) {
    error = "--distance wants a whole number of at least 1 and --direction out, in or all";
    // Put back to 2 because these options are checked after connecting, when the code already
    // stands at 1.
    exitCode = 2;
    return nullptr;
  }
  // The direction is needed in two forms, for the view and for the fetcher. They must agree: a
  // view following edges that the fetcher did not follow would miss part of the neighbourhood.
  const auto type = direction == "out" ? NodeNeighborhoodView::OUT_NEIGHBORS
                    : direction == "in" ? NodeNeighborhoodView::IN_NEIGHBORS
                                        : NodeNeighborhoodView::IN_OUT_NEIGHBORS;
  const auto follow = direction == "out" ? zvr::db::Follow::OUT : direction == "in" ? zvr::db::Follow::IN : zvr::db::Follow::BOTH;
  zvr::db::QuotedGraphTables quoted;
  // The read-only transaction begun here covers the lookup, the rings and the final read of the
  // rows, up to the rollback.
  if (!quoted.quote(*connection, tables, error) || !connection->beginReadOnly(error)) return nullptr;
  long long centre = -1;
  bool found = false;
  if (!zvr::db::NeighborhoodFetcher::findNode(*connection, quoted, parser.value("center").toStdString(), centre, found, error))
    return nullptr;
  if (!found) {
    error = connection->shownUri() + " has no node named '" + parser.value("center").toStdString() + "'";
    exitCode = 2;
    return nullptr;
  }
  zvr::db::NeighborhoodFetcher fetcher(*connection, quoted, follow, centre);
  zvr::db::FetchedNeighborhood fetched;
  if (!fetcher.fetchRings(static_cast<unsigned int>(distance), error) || !fetcher.build(fetched, error)) return nullptr;
  NodeNeighborhoodView view(fetched.graph.get(), fetched.centre, type, static_cast<unsigned int>(distance));
  std::vector<long long> nodeIds, edgeIds;
  // The view speaks in the fetched graph's local ids, which index nodeIds and edgeIds. If
  // nodeIds[0] is 42, local node 0 asks the database for row 42.
  for (zvr::node n : view.nodes()) nodeIds.push_back(fetched.nodeIds[n.id]);
  for (zvr::edge e : view.edges()) edgeIds.push_back(fetched.edgeIds[e.id]);
  zvr::Graph* part = zvr::db::readGraphPart(*connection, tables, nodeIds, edgeIds, info, error);
  // Reached whether or not the read worked; it takes no error string, so the reader's message
  // survives. Nothing was written, so nothing is lost.
  connection->rollback();
  return part;
}

namespace {

/// The shards whose tables connectForWriting made, with connections to them kept open.
struct MadeShards {
  // Turns true only after connectForWriting has created the tables itself. It guards drop, which
  // must not remove tables that were there before.
  bool made = false;
  std::vector<std::unique_ptr<DatabaseConnection>> connections;

  /// Drops the sharded tables again (a load that failed leaves no empty graph behind).
  void drop(DatabaseConnection& coordinator, const GraphTables& tables) {
    if (!made) return;
    // Failures of the clean-up go here, so that they do not replace the load's own error, which
    // the caller prints.
    std::string ignored;
    zvr::db::QuotedGraphTables q;
    if (q.quote(coordinator, tables, ignored))
      coordinator.execute("DROP TABLE IF EXISTS " + q.edges + ", " + q.nodes + ", " + q.graph, ignored);
    // Names are quoted again on each shard's own connection. A shard that fails is passed over and
    // the others are still cleared; the graph table is dropped on the coordinator only.
    for (auto& shard : connections) {
      zvr::db::QuotedGraphTables sq;
      if (sq.quote(*shard, tables, ignored)) shard->execute("DROP TABLE IF EXISTS " + sq.edges + ", " + sq.nodes, ignored);
    }
    connections.clear();
  }
};

/// A connection to `uri` for writing, its tables made sharded over the --shard servers when they
/// do not exist yet (then told in `made`, when given).
std::unique_ptr<DatabaseConnection> connectForWriting(const std::string& uri, const QCommandLineParser& parser,
                                                      GraphTables& tables, std::string& error, int& exitCode,
                                                      MadeShards* made = nullptr) {
  std::unique_ptr<DatabaseConnection> connection = connect(uri, parser, tables, error, exitCode);
  if (!connection) return nullptr;
  exitCode = 1;
  const QStringList shardOptions = parser.values("shard");
  if (!shardOptions.isEmpty()) {
    bool exists = false;
    if (!zvr::db::tableExists(*connection, tables.nodeTable, exists, error)) return nullptr;
    // Sharding is for new tables. If the node table exists, the --shard values are not parsed and
    // the load goes into the tables as they stand.
    if (!exists) {
      std::vector<std::unique_ptr<DatabaseConnection>> shardConnections;
      std::vector<zvr::db::Shard> shards;
      for (const QString& option : shardOptions) {
        const int equals = option.indexOf('=');
        // The first equals sign splits, since the URI may hold more of them. Zero is refused too:
        // it would mean an empty server name.
        if (equals <= 0) {
          error = "--shard wants SERVER=URI, not '" + zvr::db::uriWithoutPassword(option.toStdString()) + "'";
          exitCode = 2;
          return nullptr;
        }
        DatabaseLocation location;
        if (!zvr::db::parseDatabaseLocation(option.mid(equals + 1).toStdString(), location, error)) {
          exitCode = 2;
          return nullptr;
        }
        shardConnections.push_back(DatabaseConnection::open(location, error));
        if (!shardConnections.back()) return nullptr;
        // The raw pointer stays valid while shardConnections grows or is moved, because only the
        // unique_ptr moves and not the connection it owns. Every shard is connected before any
        // table is made, so a bad last --shard leaves nothing behind.
        shards.push_back({option.left(equals).toStdString(), shardConnections.back().get()});
      }
      if (!zvr::db::createShardedGraphTables(*connection, shards, tables, error)) return nullptr;
      // The connections are handed over so that drop can still reach the shards; without a taker
      // they end with this block.
      if (made != nullptr) {
        made->made = true;
        made->connections = std::move(shardConnections);
      }
    }
  }
  return connection;
}

zvr::db::GraphLoadOptions writeOptions(const QCommandLineParser& parser, bool directed) {
  zvr::db::GraphLoadOptions options;
  options.directed = directed;
  options.replace = parser.isSet("replace");
  options.progress = [](const char* what, size_t done, size_t total) {
    // The total of a streamed load's nodes is known only at its end.
    if (total == 0 && done > 0) std::fprintf(stderr, "zavora convert: %s %zu\n", what, done);
    else std::fprintf(stderr, "zavora convert: %s %zu of %zu\n", what, done, total);
  };
  return options;
}

} // namespace

// The graph stays the caller's. A load that fails returns with the 1 that connecting left in
// exitCode.
bool writeDatabaseGraph(zvr::Graph* graph, const std::string& uri, const QCommandLineParser& parser, bool directed,
                        std::string& error, int& exitCode) {
  GraphTables tables;
  std::unique_ptr<DatabaseConnection> connection = connectForWriting(uri, parser, tables, error, exitCode);
  if (!connection) return false;
  return zvr::db::loadGraph(*connection, tables, graph, writeOptions(parser, directed), error);
}

bool streamDatabaseEdgeList(const std::string& path, zvr::CsvHeader header, const std::string& uri,
                            const QCommandLineParser& parser, bool& notPlain, std::string& error, int& exitCode) {
  // Cleared first, so that a failed connection is not taken for a file that is not plain, which
  // would send the caller on to read it whole.
  notPlain = false;
  GraphTables tables;
  MadeShards made;
  std::unique_ptr<DatabaseConnection> connection = connectForWriting(uri, parser, tables, error, exitCode, &made);
  if (!connection) return false;
  const zvr::db::EdgeListLoad outcome =
      zvr::db::loadEdgeListFile(*connection, tables, path, header, writeOptions(parser, true), error);
  // Sharded tables are kept in this case: convertCommand comes back through writeDatabaseGraph,
  // which finds the node table and fills it without sharding again.
  notPlain = outcome == zvr::db::EdgeListLoad::NOT_PLAIN;
  // A file read whole fails before any table is made: so does a streamed one (what is not plain
  // is read whole into the tables made here).
  if (outcome == zvr::db::EdgeListLoad::FAILED) made.drop(*connection, tables);
  return outcome == zvr::db::EdgeListLoad::LOADED;
}

// Returns an exit code, 0 on success. A centreId of 0 or more is used as it is and centreName is
// ignored; a negative one asks for a lookup by name.
int fetchDatabaseNeighborhood(const std::string& uri, const QCommandLineParser& parser, const std::string& centreName,
                              long long centreId, zvr::db::Follow follow, unsigned int depth,
                              zvr::db::FetchedNeighborhood& fetched, std::string& error,
                              const std::function<void(zvr::db::DatabaseConnection*)>& connected) {
  GraphTables tables;
  int exitCode = 2;
  std::unique_ptr<DatabaseConnection> connection = connect(uri, parser, tables, error, exitCode);
  if (!connection) return exitCode;
  // Tells the callback null on every way out, early returns included. It is declared after
  // connection and so destroyed before it: the receiver gives up its pointer while the connection
  // still exists.
  struct Told {
    const std::function<void(zvr::db::DatabaseConnection*)>& tell;
    ~Told() {
      if (tell) tell(nullptr);
    }
  } told{connected};
  if (connected) connected(connection.get());
  zvr::db::QuotedGraphTables quoted;
  if (!quoted.quote(*connection, tables, error) || !connection->beginReadOnly(error)) return 1;
  long long centre = centreId;
  if (centreId < 0) {
    bool found = false;
    if (!zvr::db::NeighborhoodFetcher::findNode(*connection, quoted, centreName, centre, found, error)) return 1;
    if (!found) {
      error = connection->shownUri() + " has no node named '" + centreName + "'";
      return 2;
    }
  }
  zvr::db::NeighborhoodFetcher fetcher(*connection, quoted, follow, centre);
  if (!fetcher.fetchRings(depth, error)) return 1;
  // An id given by the caller was not looked up, so a centre that does not exist shows only here,
  // and counts as a bad argument like an unknown name.
  if (!fetcher.build(fetched, error)) return fetcher.centreMissing() ? 2 : 1;
  connection->rollback();
  return 0;
}

} // namespace zavora
