#pragma once

#include <string>
#include <vector>

namespace zvr::db {

class DatabaseConnection;

/// The tables and columns that hold one graph, by name (not yet quoted).
///
/// Our own schema for graph NAME (created by createGraphTables):
///   "NAME_nodes" (id bigint primary key, name text, label text, x double precision,
///                 y double precision, attributes jsonb)       index on name (text_pattern_ops;
///                                                             also trigram when pg_trgm is there)
///   "NAME_edges" (id bigint primary key, source bigint, target bigint, attributes jsonb)
///                                                             indexes on source and on target
///   "NAME_graph" (directed boolean, name text)                one row: what the file said
/// A user's own tables can stand for the first two (mapTable, mapColumn); they need the id, name,
/// source and target columns, the others may be left out (an empty column name).
struct GraphTables {
  std::string nodeTable, edgeTable, graphTable; // graphTable empty for a user's tables
  std::string nodeId = "id", nodeName = "name", nodeLabel = "label", nodeX = "x", nodeY = "y",
              nodeAttributes = "attributes";
  std::string edgeId = "id", edgeSource = "source", edgeTarget = "target", edgeAttributes = "attributes";

  /// The tables of our schema for graph `name`. Fails with `error` when the name is empty, holds a
  /// NUL byte or is too long for the server's identifiers (63 bytes, "_nodes_1" included), which
  /// would otherwise cut two graphs' names to the same table.
  static bool forGraph(const std::string& name, GraphTables& tables, std::string& error);
  /// Sets one column of `role` ("node.id", "node.name", "node.label", "node.x", "node.y",
  /// "node.attributes", "edge.id", "edge.source", "edge.target", "edge.attributes") to `column`
  /// (empty: the table has none; not allowed for ids, names and ends). False with `error` for an
  /// unknown role.
  bool mapColumn(const std::string& role, const std::string& column, std::string& error);
};

/// GraphTables with every name quoted for the connection's server, ready to go into SQL.
struct QuotedGraphTables {
  std::string nodes, edges, graph; // graph empty for a user's tables
  std::string nodeId, nodeName, nodeLabel, nodeX, nodeY, nodeAttributes; // empty when absent
  std::string edgeId, edgeSource, edgeTarget, edgeAttributes;
  bool quote(const DatabaseConnection& connection, const GraphTables& tables, std::string& error);
};

/// Whether `table` (an unquoted name) exists, as any kind of relation.
bool tableExists(DatabaseConnection& connection, const std::string& table, bool& exists, std::string& error);

/// Creates our schema's three tables for `tables` on `connection` (in the transaction in
/// progress, if any), with their keys and indexes unless `withIndexes` is false (a bulk load
/// then adds them with createGraphIndexes once the rows are in, which is faster than keeping
/// them up to date row by row).
bool createGraphTables(DatabaseConnection& connection, const GraphTables& tables, std::string& error,
                       bool withIndexes = true);
/// The keys and indexes of our node and edge tables.
bool createGraphIndexes(DatabaseConnection& connection, const GraphTables& tables, std::string& error);

/// One shard of a sharded graph: the coordinator's foreign server (postgres_fdw) that reaches
/// it, and a connection of our own to it for creating its tables.
struct Shard {
  std::string foreignServer;
  DatabaseConnection* connection = nullptr;
};

/// Creates graph `tables` sharded over `shards`: on each shard our schema's node and edge tables
/// (with their keys and indexes); on the coordinator the node table hash-partitioned by id and
/// the edge table by source, each partition a foreign table on one shard, and the graph table.
/// Nothing is left behind on failure on the coordinator; a shard's tables made before a failure
/// are dropped again.
bool createShardedGraphTables(DatabaseConnection& coordinator, const std::vector<Shard>& shards,
                              const GraphTables& tables, std::string& error);

} // namespace zvr::db
