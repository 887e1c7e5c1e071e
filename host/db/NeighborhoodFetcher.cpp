/*
 * Walks outwards from one node of a stored graph and builds a local graph from what it met. Each
 * fetchRing() sends the current frontier ids as array parameters, keeps every edge returned, and
 * makes the newly reached nodes the next frontier. build() then sorts and deduplicates those
 * edges, takes the node ids from their ends, reads the names and creates nodes and edges in
 * ascending database id. The rings must be fetched before build(), which uses only the edges
 * gathered so far.
 */
#include "host/db/NeighborhoodFetcher.h"

#include "host/core/Graph.h"
#include "host/core/StringProperty.h"
#include "host/db/DatabaseConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace zvr::db {

namespace {

/// An array parameter in text form: "{1,2,3}".
std::string arrayText(const std::vector<long long>& ids) {
  // No ids give "{}", which matches no row. The buffer has room for the longest value, 19 digits
  // and a sign.
  std::string text = "{";
  text.reserve(ids.size() * 8 + 2);
  char buffer[24];
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) text += ',';
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), ids[i]);
    text.append(buffer, r.ptr);
  }
  return text + "}";
}

// Meant for columns without nulls: libpq gives a NULL as an empty string, which would read as 0.
long long integerAt(PGresult* r, int row, int col) { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }

} // namespace

// The centre counts as reached from the start, so a self-loop or a cycle leading back to it does
// not put it in a frontier again.
NeighborhoodFetcher::NeighborhoodFetcher(DatabaseConnection& c, const QuotedGraphTables& t, Follow f, long long centreId)
    : connection(c), tables(t), follow(f), centre(centreId) {
  const bool out = follow != Follow::IN, in = follow != Follow::OUT;
  if (out) frontierOut.push_back(centre);
  if (in) frontierIn.push_back(centre);
  reachedOut.insert(centre);
  reachedIn.insert(centre);
}

// On a failed statement the frontiers, edges and ring count stay as they were; only the count of
// statements sent has grown.
bool NeighborhoodFetcher::fetchRing(std::string& error) {
  if (exhausted()) return true;
  const std::string select = "SELECT " + tables.edgeId + ", " + tables.edgeSource + ", " + tables.edgeTarget;
  std::string sql;
  std::vector<std::optional<std::string>> parameters;
  if (!frontierOut.empty()) {
    parameters.push_back(arrayText(frontierOut));
    sql = select + ", 0 FROM " + tables.edges + " WHERE " + tables.edgeSource + " = ANY($1::bigint[])";
  }
  // The input half takes its parameter number from the list's size: $2 after an output half, $1
  // when it stands alone. The constant last column, 0 or 1, tells which half a row came from.
  if (!frontierIn.empty()) {
    parameters.push_back(arrayText(frontierIn));
    if (!sql.empty()) sql += " UNION ALL ";
    sql += select + ", 1 FROM " + tables.edges + " WHERE " + tables.edgeTarget + " = ANY($" +
           std::to_string(parameters.size()) + "::bigint[])";
  }
  ++sent;
  Result r = connection.run(sql, parameters, error);
  if (!r) return false;
  ++rings;
  std::vector<long long> nextOut, nextIn;
  const int count = PQntuples(r.get());
  edges.reserve(edges.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const long long id = integerAt(r.get(), i, 0), source = integerAt(r.get(), i, 1), target = integerAt(r.get(), i, 2);
    const bool input = PQgetvalue(r.get(), i, 3)[0] == '1';
    // Kept even when both ends are known already, because the adjacency of each frontier node must
    // be complete. Repeats are removed in build().
    edges.push_back({id, source, target});
    // A row of the input half was matched by its target, so the node it leads to is its source.
    const long long reached = input ? source : target;
    // EITHER walks both ways from one set of reached nodes; BOTH keeps its two walks apart.
    if (follow == Follow::EITHER) {
      if (reachedOut.insert(reached).second) nextOut.push_back(reached);
    } else if (input) {
      if (reachedIn.insert(reached).second) nextIn.push_back(reached);
    } else {
      if (reachedOut.insert(reached).second) nextOut.push_back(reached);
    }
  }
  frontierOut = std::move(nextOut);
  // With centre 5 and edges 5->7 and 9->5, EITHER searches both ways from 7 and 9 next, while BOTH
  // follows outputs from 7 and inputs from 9. The copy must come after frontierOut has its new
  // value, since nextOut has been moved from.
  frontierIn = follow == Follow::EITHER ? frontierOut : std::move(nextIn);
  return true;
}

// Compares with the total of rings read, so a later call for a larger distance only adds the
// missing ones: after distance 1, OUT needs two more for distance 3.
bool NeighborhoodFetcher::fetchRings(unsigned int distance, std::string& error) {
  const unsigned int count = follow == Follow::EITHER ? distance + 1 : distance;
  while (rings < count && !exhausted())
    if (!fetchRing(error)) return false;
  return true;
}

bool NeighborhoodFetcher::build(FetchedNeighborhood& result, std::string& error) {
  // Sorting brings the copies of an edge together for unique(), and fixes the order in which edges
  // are added below.
  std::sort(edges.begin(), edges.end(), [](const FetchedEdge& a, const FetchedEdge& b) { return a.id < b.id; });
  edges.erase(std::unique(edges.begin(), edges.end(), [](const FetchedEdge& a, const FetchedEdge& b) { return a.id == b.id; }),
              edges.end());
  // Starting with the centre gives a graph of one node when no edge was found.
  std::vector<long long> nodeIds{centre};
  nodeIds.reserve(2 * edges.size() + 1);
  for (const FetchedEdge& e : edges) {
    nodeIds.push_back(e.source);
    nodeIds.push_back(e.target);
  }
  std::sort(nodeIds.begin(), nodeIds.end());
  nodeIds.erase(std::unique(nodeIds.begin(), nodeIds.end()), nodeIds.end());

  // The cast to text lets a user's name column have another type. Rows come back in no set order,
  // hence the map from id to row.
  ++sent;
  Result names = connection.run("SELECT " + tables.nodeId + ", " + tables.nodeName + "::text FROM " + tables.nodes +
                                    " WHERE " + tables.nodeId + " = ANY($1::bigint[])",
                                {arrayText(nodeIds)}, error);
  if (!names) return false;
  std::unordered_map<long long, int> rowOf;
  const int count = PQntuples(names.get());
  rowOf.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rowOf.emplace(integerAt(names.get(), i, 0), i);
  missingCentre = !rowOf.count(centre);
  if (missingCentre) {
    error = connection.shownUri() + ": the graph has no node of id " + std::to_string(centre);
    return false;
  }

  // Reached only after the query and the centre check succeed, so a failure leaves the caller's
  // result alone.
  result = FetchedNeighborhood();
  result.graph.reset(newGraph());
  Graph* g = result.graph.get();
  std::vector<node> added;
  g->addNodes(static_cast<unsigned int>(nodeIds.size()), &added);
  auto* nameProperty = g->getLocalProperty<StringProperty>("name");
  // Indexed by local id and sized from the last node added, which relies on local ids growing in
  // the order of adding. Entries that match no added node stay -1.
  result.nodeIds.assign(nodeIds.size() ? added.back().id + 1 : 0, -1);
  for (size_t i = 0; i < nodeIds.size(); ++i) {
    result.nodeIds[added[i].id] = nodeIds[i];
    // An edge's end without a row in the node table, or with a null name, still becomes a node;
    // its name is just not set.
    auto row = rowOf.find(nodeIds[i]);
    if (row != rowOf.end() && !PQgetisnull(names.get(), row->second, 1))
      nameProperty->setNodeValue(added[i], PQgetvalue(names.get(), row->second, 1));
  }
  // The position in the sorted ids is also the position in `added`: with ids 3, 5, 9 and centre 5,
  // that is added[1].
  result.centre = added[static_cast<size_t>(std::lower_bound(nodeIds.begin(), nodeIds.end(), centre) - nodeIds.begin())];

  // The nodes are sorted: an end's local node is found by binary search.
  auto localOf = [&](long long id) { return added[static_cast<size_t>(std::lower_bound(nodeIds.begin(), nodeIds.end(), id) - nodeIds.begin())]; };
  std::vector<std::pair<node, node>> ends;
  ends.reserve(edges.size());
  for (const FetchedEdge& e : edges) ends.emplace_back(localOf(e.source), localOf(e.target));
  std::vector<edge> addedEdges;
  g->addEdges(ends, &addedEdges);
  // Without edges, back() would be undefined, so the size is 0 then.
  result.edgeIds.assign(addedEdges.empty() ? 0 : addedEdges.back().id + 1, -1);
  for (size_t i = 0; i < addedEdges.size(); ++i) result.edgeIds[addedEdges[i].id] = edges[i].id;
  return true;
}

// Ordering by id makes the choice repeatable when several nodes share the name. The name travels
// as a parameter and needs no quoting. `id` is left unchanged when nothing is found.
bool NeighborhoodFetcher::findNode(DatabaseConnection& c, const QuotedGraphTables& t, const std::string& name,
                                   long long& id, bool& found, std::string& error) {
  Result r = c.run("SELECT " + t.nodeId + " FROM " + t.nodes + " WHERE " + t.nodeName + " = $1 ORDER BY " + t.nodeId +
                       " LIMIT 1",
                   {name}, error);
  if (!r) return false;
  found = PQntuples(r.get()) > 0;
  if (found) id = integerAt(r.get(), 0, 0);
  return true;
}

} // namespace zvr::db
