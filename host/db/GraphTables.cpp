/*
 * Turns a graph's name, or a user's own column names, into quoted SQL identifiers and creates the
 * tables behind them. Names start in a GraphTables, are checked there, and pass through
 * QuotedGraphTables::quote before any of them is joined into a statement. Plain creation runs its
 * statements on one connection and can leave the keys and indexes for a later call. Sharded
 * creation builds real tables on every shard first, then a partitioned parent on the coordinator
 * whose partitions are foreign tables. Its two halves are undone differently on failure: the
 * coordinator by rollback, the shards by explicit drops.
 */
#include "host/db/GraphTables.h"

#include "host/db/DatabaseConnection.h"

#include <libpq-fe.h>

namespace zvr::db {

namespace {

// The server's identifiers are cut at 63 bytes (NAMEDATALEN - 1).
const size_t IDENTIFIER_LIMIT = 63;
// The longest ending we add to a graph's name: a shard's partition "NAME_nodes_1".
const size_t LONGEST_SUFFIX = 8;

// An empty name means an absent table or column and succeeds with an empty result. For a name that
// is not empty, an empty result from quoteIdentifier is the sign of failure, so the two cases must
// be told apart before the call.
bool quoteOrEmpty(const DatabaseConnection& c, const std::string& name, std::string& quoted, std::string& error) {
  quoted.clear();
  if (name.empty()) return true;
  quoted = c.quoteIdentifier(name, error);
  return !quoted.empty();
}

// Shared by the plain table, the shard's table and the coordinator's partitioned parent, so that a
// foreign partition's columns match the remote table it reads. The primary key is left out because
// PostgreSQL refuses a unique index over foreign partitions; createKeysAndIndexes adds it where
// the rows really are.
std::string nodeColumnsSql() {
  return "(id bigint NOT NULL, name text, label text, x double precision, y double precision, attributes jsonb)";
}

// The order and types must stay the same on coordinator and shards, as for the nodes.
std::string edgeColumnsSql() { return "(id bigint NOT NULL, source bigint NOT NULL, target bigint NOT NULL, attributes jsonb)"; }

/// The keys and indexes of our node and edge tables on a server that holds their rows.
bool createKeysAndIndexes(DatabaseConnection& c, const QuotedGraphTables& q, std::string& error) {
  // The two edge indexes serve look-ups by either end, one for output and one for input edges.
  // text_pattern_ops lets a prefix search such as LIKE 'ab%' use the index whatever the database's
  // collation. The indexes are given no names, so the server picks free ones.
  if (!c.execute("ALTER TABLE " + q.nodes + " ADD PRIMARY KEY (id)", error) ||
      !c.execute("ALTER TABLE " + q.edges + " ADD PRIMARY KEY (id)", error) ||
      !c.execute("CREATE INDEX ON " + q.edges + " (source)", error) ||
      !c.execute("CREATE INDEX ON " + q.edges + " (target)", error) ||
      !c.execute("CREATE INDEX ON " + q.nodes + " (name text_pattern_ops)", error))
    return false;
  // A trigram index for searching inside names, where the extension is installed already.
  Result trgm = c.run("SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm'", {}, error);
  // A null result is a failed query; a missing extension is a good result with no rows, and merely
  // skips the trigram index.
  if (!trgm) return false;
  if (PQntuples(trgm.get()) > 0 && !c.execute("CREATE INDEX ON " + q.nodes + " USING gin (name gin_trgm_ops)", error))
    return false;
  return true;
}

} // namespace

// Writes `tables` only once every check has passed, so a refused name leaves the caller's value as
// it was.
bool GraphTables::forGraph(const std::string& name, GraphTables& tables, std::string& error) {
  if (name.empty()) {
    error = "the URI names no graph: add ?graph=NAME";
    return false;
  }
  if (name.find('\0') != std::string::npos) {
    error = "a graph name cannot hold a NUL byte";
    return false;
  }
  // The size is in bytes, not characters: 55 bytes pass, since 55 + 8 = 63, while 28 two-byte
  // UTF-8 letters make 56 bytes and are refused.
  if (name.size() + LONGEST_SUFFIX > IDENTIFIER_LIMIT) {
    error = "the graph name is too long: at most " + std::to_string(IDENTIFIER_LIMIT - LONGEST_SUFFIX) + " bytes";
    return false;
  }
  // Starting from a fresh value puts all columns back to their defaults, so mapColumn must be
  // called after this, not before.
  tables = GraphTables();
  tables.nodeTable = name + "_nodes";
  tables.edgeTable = name + "_edges";
  tables.graphTable = name + "_graph";
  return true;
}

// Finds the role in a table of member pointers and assigns through the one that matches. An empty
// optional column is stored as empty, which quote() later passes on as absent; on any failure no
// column changes.
bool GraphTables::mapColumn(const std::string& role, const std::string& column, std::string& error) {
  struct Role {
    const char* name;
    std::string GraphTables::*member;
    bool required;
  };
  static const Role roles[] = {
      {"node.id", &GraphTables::nodeId, true},          {"node.name", &GraphTables::nodeName, true},
      {"node.label", &GraphTables::nodeLabel, false},   {"node.x", &GraphTables::nodeX, false},
      {"node.y", &GraphTables::nodeY, false},           {"node.attributes", &GraphTables::nodeAttributes, false},
      {"edge.id", &GraphTables::edgeId, true},          {"edge.source", &GraphTables::edgeSource, true},
      {"edge.target", &GraphTables::edgeTarget, true},  {"edge.attributes", &GraphTables::edgeAttributes, false},
  };
  for (const Role& r : roles) {
    if (role != r.name) continue;
    if (r.required && column.empty()) {
      error = "the column of " + role + " cannot be left out";
      return false;
    }
    if (column.find('\0') != std::string::npos) {
      error = "a column name cannot hold a NUL byte";
      return false;
    }
    this->*r.member = column;
    return true;
  }
  error = "unknown column role '" + role +
          "': node.id, node.name, node.label, node.x, node.y, node.attributes, edge.id, edge.source, edge.target, "
          "edge.attributes";
  return false;
}

// Stops at the first name that fails, leaving the later members unset, so the object may be used
// only after a true result.
bool QuotedGraphTables::quote(const DatabaseConnection& c, const GraphTables& t, std::string& error) {
  return quoteOrEmpty(c, t.nodeTable, nodes, error) && quoteOrEmpty(c, t.edgeTable, edges, error) &&
         quoteOrEmpty(c, t.graphTable, graph, error) && quoteOrEmpty(c, t.nodeId, nodeId, error) &&
         quoteOrEmpty(c, t.nodeName, nodeName, error) && quoteOrEmpty(c, t.nodeLabel, nodeLabel, error) &&
         quoteOrEmpty(c, t.nodeX, nodeX, error) && quoteOrEmpty(c, t.nodeY, nodeY, error) &&
         quoteOrEmpty(c, t.nodeAttributes, nodeAttributes, error) && quoteOrEmpty(c, t.edgeId, edgeId, error) &&
         quoteOrEmpty(c, t.edgeSource, edgeSource, error) && quoteOrEmpty(c, t.edgeTarget, edgeTarget, error) &&
         quoteOrEmpty(c, t.edgeAttributes, edgeAttributes, error);
}

// to_regclass parses its argument as an identifier, so the name must be quoted or capitals would
// be folded to lower case. For a missing table it gives NULL instead of raising an error, which
// would abort a transaction in progress. `exists` is written only on success.
bool tableExists(DatabaseConnection& c, const std::string& table, bool& exists, std::string& error) {
  std::string quoted = c.quoteIdentifier(table, error);
  if (quoted.empty()) return false;
  Result r = c.run("SELECT to_regclass($1) IS NOT NULL", {quoted}, error);
  if (!r) return false;
  exists = PQgetvalue(r.get(), 0, 0)[0] == 't';
  return true;
}

// Opens no transaction of its own: a failure midway leaves the earlier tables in place unless the
// caller rolls back.
bool createGraphTables(DatabaseConnection& c, const GraphTables& tables, std::string& error, bool withIndexes) {
  QuotedGraphTables q;
  if (!q.quote(c, tables, error)) return false;
  return c.execute("CREATE TABLE " + q.nodes + " " + nodeColumnsSql(), error) &&
         c.execute("CREATE TABLE " + q.edges + " " + edgeColumnsSql(), error) &&
         c.execute("CREATE TABLE " + q.graph + " (directed boolean NOT NULL, name text)", error) &&
         (!withIndexes || createKeysAndIndexes(c, q, error));
}

bool createGraphIndexes(DatabaseConnection& c, const GraphTables& tables, std::string& error) {
  QuotedGraphTables q;
  return q.quote(c, tables, error) && createKeysAndIndexes(c, q, error);
}

bool createShardedGraphTables(DatabaseConnection& coordinator, const std::vector<Shard>& shards,
                              const GraphTables& tables, std::string& error) {
  if (shards.empty()) return createGraphTables(coordinator, tables, error);
  QuotedGraphTables q;
  if (!q.quote(coordinator, tables, error)) return false;
  std::vector<DatabaseConnection*> made;
  bool shardsMade = true;
  // Errors of the drops go to a separate string, so that `error` keeps the message of the failure
  // that led here.
  auto dropMade = [&] {
    std::string ignored;
    for (DatabaseConnection* s : made) {
      s->execute("DROP TABLE IF EXISTS " + q.nodes, ignored);
      s->execute("DROP TABLE IF EXISTS " + q.edges, ignored);
    }
  };
  for (const Shard& shard : shards) {
    QuotedGraphTables sq;
    shardsMade = sq.quote(*shard.connection, tables, error) &&
                 shard.connection->execute("CREATE TABLE " + sq.nodes + " " + nodeColumnsSql(), error);
    if (!shardsMade) break;
    // Recorded between the two tables on purpose: a failure on the edge table still gets the new
    // node table dropped, while a shard whose node table could not be created is not touched.
    made.push_back(shard.connection);
    shardsMade = shard.connection->execute("CREATE TABLE " + sq.edges + " " + edgeColumnsSql(), error) &&
                 createKeysAndIndexes(*shard.connection, sq, error);
    if (!shardsMade) break;
  }
  if (!shardsMade) {
    dropMade();
    return false;
  }
  // CREATE TABLE is transactional in PostgreSQL, so one rollback removes all of the coordinator's
  // tables. Hashing edges by source, with the same type and modulus as node ids, puts a node's
  // output edges on the same shard as the node; its input edges may lie on any shard.
  bool ok = coordinator.begin(error) &&
            coordinator.execute("CREATE TABLE " + q.nodes + " " + nodeColumnsSql() + " PARTITION BY HASH (id)", error) &&
            coordinator.execute("CREATE TABLE " + q.edges + " " + edgeColumnsSql() + " PARTITION BY HASH (source)", error) &&
            coordinator.execute("CREATE TABLE " + q.graph + " (directed boolean NOT NULL, name text)", error);
  // Remainders count from 0 and partition names from 1. With three shards, the second one (i = 1)
  // gets MODULUS 3, REMAINDER 1 and the partitions "NAME_nodes_2" and "NAME_edges_2". All
  // remainders must be covered, or rows hashing to a missing one could not be inserted.
  for (size_t i = 0; ok && i < shards.size(); ++i) {
    const std::string server = coordinator.quoteIdentifier(shards[i].foreignServer, error);
    ok = !server.empty();
    const std::string bounds = " FOR VALUES WITH (MODULUS " + std::to_string(shards.size()) + ", REMAINDER " +
                               std::to_string(i) + ") SERVER " + server + " OPTIONS (table_name ";
    for (const auto& [parent, table] : {std::pair{q.nodes, tables.nodeTable}, std::pair{q.edges, tables.edgeTable}}) {
      if (!ok) break;
      const std::string partition = coordinator.quoteIdentifier(table + "_" + std::to_string(i + 1), error);
      // The remote table's name goes in as an SQL literal (the option's value), escaped by libpq.
      char* literal = PQescapeLiteral(coordinator.handle(), table.c_str(), table.size());
      // A failed quoteIdentifier has its own error text, but a null literal leaves its reason on
      // the connection, so it is fetched here.
      ok = !partition.empty() && literal != nullptr;
      if (literal == nullptr) error = coordinator.lastError();
      if (ok)
        ok = coordinator.execute("CREATE FOREIGN TABLE " + partition + " PARTITION OF " + parent + bounds +
                                     std::string(literal) + ")",
                                 error);
      // The literal belongs to libpq's allocator and is freed whether or not the statement ran.
      if (literal != nullptr) PQfreemem(literal);
    }
  }
  // A failed commit takes the same clean-up path as a failed statement, since the shards' tables
  // exist by then.
  if (ok) ok = coordinator.commit(error);
  if (!ok) {
    coordinator.rollback();
    dropMade();
  }
  return ok;
}

} // namespace zvr::db
