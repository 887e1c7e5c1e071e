#pragma once

#include "host/core/Node.h"
#include "host/db/GraphTables.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zvr {
class Graph;
}

namespace zvr::db {

class DatabaseConnection;

/// Which edges a neighbourhood follows out of a node.
enum class Follow {
  OUT,    ///< output edges
  IN,     ///< input edges
  BOTH,   ///< an output walk and a separate input walk (no path changes direction)
  EITHER, ///< edges either way, mixed freely along a path
};

/// What was fetched, as a graph of its own.
struct FetchedNeighborhood {
  std::unique_ptr<Graph> graph; ///< only what was fetched; "name" holds the names
  node centre;
  std::vector<long long> nodeIds; ///< by the graph's node id: the node's id in the database
  std::vector<long long> edgeIds; ///< by the graph's edge id: the edge's id in the database
};

/// Fetches a node's neighbourhood from a graph in a database ring by ring: each ring is one
/// statement (`WHERE source = ANY($1)`, and/or `target = ANY($2)`) that reads the adjacency of
/// every node of the outermost ring at once, never one statement per node.
///
/// After `rings` fetches, every node within `rings - 1` steps of the centre (along the followed
/// edges) has its whole adjacency in the followed directions, and every node within `rings` steps
/// is known: what a neighbourhood walk to distance `rings` reads. build() then makes a graph of
/// those nodes and edges with both in database id order, so that every node's adjacency read in
/// full lists its edges in the order the same graph read from a file (ids = file order) lists them.
///
/// Run it inside a read-only transaction (DatabaseConnection::beginReadOnly) for one snapshot.
class NeighborhoodFetcher {
public:
  /// The tables and connection must outlive the fetcher.
  NeighborhoodFetcher(DatabaseConnection& connection, const QuotedGraphTables& tables, Follow follow, long long centre);

  /// Reads the adjacency of the outermost ring: one statement; nothing when the last ring added
  /// no node (exhausted()). False with `error` when the statement fails. Cost: the server's
  /// index look-ups plus linear in the edges returned.
  bool fetchRing(std::string& error);
  /// fetchRing() until what a walk to distance `distance` reads is known, or nothing is left:
  /// `distance` rings, and one more for EITHER (whose reachable sub-graph holds every edge among
  /// its nodes, those between two nodes at the outer distance too).
  bool fetchRings(unsigned int distance, std::string& error);
  unsigned int ringsFetched() const { return rings; }
  /// Whether the last ring read brought no new node: further rings would add nothing.
  bool exhausted() const { return frontierOut.empty() && frontierIn.empty(); }
  /// Statements sent so far (build() adds one).
  unsigned int statements() const { return sent; }

  /// Reads the names of the known nodes (one statement) and makes the graph. Fails with `error`
  /// when the centre is not a node of the graph. Linear in what was fetched (plus its sorting).
  bool build(FetchedNeighborhood& result, std::string& error);
  /// Whether the last build() failed because the centre is no node of the graph.
  bool centreMissing() const { return missingCentre; }

  /// The id of the first node (lowest id) named `name`; `found` false when there is none.
  static bool findNode(DatabaseConnection& connection, const QuotedGraphTables& tables, const std::string& name,
                       long long& id, bool& found, std::string& error);

private:
  struct FetchedEdge {
    long long id, source, target;
  };
  DatabaseConnection& connection;
  const QuotedGraphTables& tables;
  Follow follow;
  long long centre;
  unsigned int rings = 0;
  unsigned int sent = 0;
  bool missingCentre = false;
  std::vector<long long> frontierOut, frontierIn;  // the ring whose adjacency is read next
  std::unordered_set<long long> reachedOut, reachedIn; // per walk (EITHER and one-walk cases use reachedOut)
  std::vector<FetchedEdge> edges; // as fetched: an edge met by both walks (or a self-loop) twice
};

} // namespace zvr::db
