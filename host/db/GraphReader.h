#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>
#include <vector>

namespace zvr {
class Graph;
}

namespace zvr::db {

class DatabaseConnection;
struct GraphTables;

/// Reads the whole graph of `tables` on `connection`, in one read-only transaction, into a new
/// root graph that the caller deletes, as if read from a node-link JSON file holding the same
/// nodes and edges in id order: "name" the node's name, attributes as properties (numbers as
/// numbers), positions from x and y, labels, and the degree properties. `info` gets whether the
/// graph is directed (the graph table's word; directed for a user's tables). Null with one line
/// in `error` on failure (a missing table, an edge whose end is no node). Linear in the size of
/// the graph.
Graph* readGraph(DatabaseConnection& connection, const GraphTables& tables, GraphFileInfo& info, std::string& error);

/// The same for part of the graph: the nodes and edges of these ids (each edge's ends among the
/// nodes), read in the transaction in progress. Linear in the size of the part (plus the index
/// look-ups).
Graph* readGraphPart(DatabaseConnection& connection, const GraphTables& tables, const std::vector<long long>& nodeIds,
                     const std::vector<long long>& edgeIds, GraphFileInfo& info, std::string& error);

} // namespace zvr::db
