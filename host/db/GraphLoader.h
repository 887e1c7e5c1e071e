#pragma once

#include "host/core/GraphFileFormat.h"

#include <functional>
#include <string>

namespace zvr {
class Graph;
}

namespace zvr::db {

class DatabaseConnection;
struct GraphTables;

/// Told how far a load has gone: `done` of `total` rows of `what` ("nodes", "edges").
using LoadProgress = std::function<void(const char* what, size_t done, size_t total)>;

/// How a graph is written into a database.
struct GraphLoadOptions {
  bool directed = true; ///< what the graph file said; kept in the graph table
  bool replace = false; ///< a graph of the same name that holds rows is emptied first (else refused)
  LoadProgress progress; ///< called now and then during the copy; may be empty
};

/// Writes `graph` into our schema's `tables` (see GraphTables) on `connection`, in one
/// transaction: all of it or, on any failure, nothing (an existing graph of that name is kept as
/// it was). Node and edge ids are the positions of the nodes and edges in the graph's order (for
/// a graph just read from a file, the file's order, which is also the ids the file's graph has),
/// names the "name" property, labels, positions ("x", "y") and every other attribute as the
/// graph writers write them (numbers as numbers) into `attributes`. Tables that do not exist are
/// made; existing empty ones (made sharded beforehand, see createShardedGraphTables) are filled;
/// a partitioned table is filled through a temporary table, so that its foreign partitions take
/// the rows in batches. The rows travel with COPY. Linear in the size of the graph.
bool loadGraph(DatabaseConnection& connection, const GraphTables& tables, Graph* graph,
               const GraphLoadOptions& options, std::string& error);

/// How loadEdgeListFile ended.
enum class EdgeListLoad {
  LOADED,
  FAILED,    ///< nothing written: see the message
  NOT_PLAIN, ///< nothing written: not a plain edge list, to be read whole and given to loadGraph
};

/// Writes the edge-list file `path` (see streamEdgeList: a CSV or whitespace edge list of two
/// ends and at most one column of plain numbers) into `tables` as loadGraph would write the graph
/// importGraphFile reads from it (header as `header` says), without making that graph: the file
/// is read twice, in pieces, the nodes sent while the first reading meets them, then the edges.
/// Memory: a map of the node names to their ids (about 55 bytes a node), whatever the number of
/// edges. In one transaction: a malformed row ("FILE:LINE: message"), a failing server (the line
/// reached said too) or NOT_PLAIN leaves the tables as they were. Progress tells the nodes with a
/// total of 0 (not known until the end) and the edges of their known total. Linear in the file.
EdgeListLoad loadEdgeListFile(DatabaseConnection& connection, const GraphTables& tables, const std::string& path,
                              CsvHeader header, const GraphLoadOptions& options, std::string& error);

} // namespace zvr::db
