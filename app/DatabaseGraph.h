#pragma once

// The command line's side of graphs kept in a database (host/db): the options that name their
// tables, and the steps `zavora convert` and `zavora neighborhood` take for a database URI.
#include "host/core/GraphFileFormat.h"
#include "host/db/DatabaseLocation.h"
#include "host/db/NeighborhoodFetcher.h"

#include <functional>
#include <string>
#include <vector>

class QCommandLineParser;

namespace zvr {
class Graph;
}

namespace zavora {

/// The location and tables that `uri` and the options name (the URI's graph, or --nodes/--edges
/// with --column). False with `error` for a bad URI or option.
bool databaseTablesFor(const std::string& uri, const QCommandLineParser& parser, zvr::db::DatabaseLocation& location,
                       zvr::db::GraphTables& tables, std::string& error);

/// Whether a command-line argument names a database ("postgresql://..." or "postgres://...").
bool isDatabaseArgument(const std::string& argument);

/// Adds the options of database graphs to a command's parser: --edges TABLE, --column ROLE=NAME
/// (and --nodes TABLE when `withNodes`: `zavora convert` has its own --nodes, which then names the
/// node table of a database source), and for writing (`forWriting`) --replace and
/// --shard SERVER=URI, and for reading part of a graph --center, --distance and --direction.
void addDatabaseOptions(QCommandLineParser& parser, bool withNodes, bool forWriting);

/// Reads the whole graph at `uri` (zvr::db::readGraph) with the tables the options name; with
/// --center only that node's neighbourhood (--distance, --direction) as the highlighter collects
/// it, its rows whole (attributes, positions).
/// Null with one line in `error`; `exitCode` 2 for a bad URI or option, 1 when the database
/// failed.
zvr::Graph* readDatabaseGraph(const std::string& uri, const QCommandLineParser& parser, zvr::GraphFileInfo& info,
                              std::string& error, int& exitCode);

/// Writes `graph` into the database at `uri` (zvr::db::loadGraph), sharded over the --shard
/// servers when its tables do not exist yet, with the progress on stderr. False with one line in
/// `error` and `exitCode` as for readDatabaseGraph.
bool writeDatabaseGraph(zvr::Graph* graph, const std::string& uri, const QCommandLineParser& parser, bool directed,
                        std::string& error, int& exitCode);

/// Writes the edge-list file `path` into the database at `uri` as writeDatabaseGraph would write
/// the graph read from it, streamed (zvr::db::loadEdgeListFile: bounded memory, whatever its
/// size), when it is a plain edge list; `notPlain` is set (nothing written, no error) when it is
/// not, for the caller to read it whole. Else as writeDatabaseGraph.
bool streamDatabaseEdgeList(const std::string& path, zvr::CsvHeader header, const std::string& uri,
                            const QCommandLineParser& parser, bool& notPlain, std::string& error, int& exitCode);

/// Fetches the neighbourhood of the node `centreName` (or, when `centreId` >= 0, of that id)
/// from the database at `uri` to `depth` rings, in one read-only transaction. 0 on success,
/// else the exit code (2: bad URI, option or unknown centre; 1: the database failed) with
/// `error`. `connected`, when given, is told the connection once it is open and null before it
/// closes (so that another thread can cancel its statements meanwhile).
int fetchDatabaseNeighborhood(const std::string& uri, const QCommandLineParser& parser, const std::string& centreName,
                              long long centreId, zvr::db::Follow follow, unsigned int depth,
                              zvr::db::FetchedNeighborhood& fetched, std::string& error,
                              const std::function<void(zvr::db::DatabaseConnection*)>& connected = {});

} // namespace zavora
