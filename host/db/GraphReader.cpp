/*
 * Reads a graph's rows from the database, assembles them into one JSON node-link document in
 * memory, and lets importGraphBytes build the Graph from it. Both public functions go through
 * read(): readGraph takes everything inside a read-only transaction of its own, while
 * readGraphPart takes only the given ids and leaves any transaction to its caller. Nodes are
 * handled before edges, because edges refer to the keys given to the nodes.
 */
#include "host/db/GraphReader.h"

#include "host/core/Graph.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/GraphTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <libpq-fe.h>

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

namespace zvr::db {

namespace {

// A column that is not mapped is selected as NULL, so the result columns keep their fixed
// positions in read().
std::string column(const std::string& quoted) { return quoted.empty() ? "NULL" : quoted; }

// Null, or JSON that is not an object, gives an empty object.
QJsonObject attributesOf(PGresult* r, int row, int col) {
  if (PQgetisnull(r, row, col)) return QJsonObject();
  return QJsonDocument::fromJson(QByteArray(PQgetvalue(r, row, col), PQgetlength(r, row, col))).object();
}

// Builds a PostgreSQL array literal: 3, 7 and 12 give {3,7,12}. No ids give {}, which matches no
// row.
std::string arrayText(const std::vector<long long>& ids) {
  std::string text = "{";
  for (size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
  return text + "}";
}

/// The whole graph, or with `nodeIds` and `edgeIds` only those.
Graph* read(DatabaseConnection& c, const GraphTables& tables, GraphFileInfo& info, std::string& error,
            const std::vector<long long>* nodeIds = nullptr, const std::vector<long long>* edgeIds = nullptr) {
  QuotedGraphTables q;
  if (!q.quote(c, tables, error)) return nullptr;
  info = GraphFileInfo();
  info.format = GraphFormat::JSON;
  std::string graphName;
  // Without a graph table, or with an empty one, `directed` keeps its default and the graph has no
  // name.
  if (!q.graph.empty()) {
    Result g = c.run("SELECT directed, name FROM " + q.graph + " LIMIT 1", {}, error);
    if (!g) return nullptr;
    if (PQntuples(g.get()) > 0) {
      info.directed = PQgetvalue(g.get(), 0, 0)[0] == 't';
      if (!PQgetisnull(g.get(), 0, 1)) graphName = PQgetvalue(g.get(), 0, 1);
    }
  }
  // Ordering by id makes the result repeatable. The ids travel as a single array parameter,
  // however many there are.
  Result nodes = c.run("SELECT " + q.nodeId + ", " + q.nodeName + "::text, " + column(q.nodeLabel) + "::text, " +
                           column(q.nodeX) + "::float8, " + column(q.nodeY) + "::float8, " + column(q.nodeAttributes) +
                           "::jsonb FROM " + q.nodes + (nodeIds ? " WHERE " + q.nodeId + " = ANY($1::bigint[])" : "") +
                           " ORDER BY " + q.nodeId,
                       nodeIds ? std::vector<std::optional<std::string>>{arrayText(*nodeIds)}
                               : std::vector<std::optional<std::string>>{},
                       error);
  if (!nodes) return nullptr;
  // Edges are chosen by their own ids alone, so a caller asking for a part must also ask for the
  // nodes at their ends.
  Result edges = c.run("SELECT " + q.edgeId + ", " + q.edgeSource + ", " + q.edgeTarget + ", " +
                           column(q.edgeAttributes) + "::jsonb FROM " + q.edges +
                           (edgeIds ? " WHERE " + q.edgeId + " = ANY($1::bigint[])" : "") + " ORDER BY " + q.edgeId,
                       edgeIds ? std::vector<std::optional<std::string>>{arrayText(*edgeIds)}
                               : std::vector<std::optional<std::string>>{},
                       error);
  if (!edges) return nullptr;

  // Named by their names when those are all given and distinct (as the writers do), else by id.
  const int nodeCount = PQntuples(nodes.get());
  // One null, empty or repeated name switches all nodes to ids: names a, b, a give keys such as
  // "1", "2", "3", with the names kept as a "name" attribute.
  bool useNames = true;
  {
    std::unordered_set<std::string> seen;
    for (int i = 0; i < nodeCount && useNames; ++i)
      useNames = !PQgetisnull(nodes.get(), i, 1) && PQgetlength(nodes.get(), i, 1) > 0 &&
                 seen.insert(PQgetvalue(nodes.get(), i, 1)).second;
  }
  // From a node's database id to its key in the document, for translating the edges' ends.
  std::unordered_map<long long, QString> keyOf;
  keyOf.reserve(static_cast<size_t>(nodeCount));
  QJsonArray nodeArray;
  bool positioned = false;
  for (int i = 0; i < nodeCount; ++i) {
    QJsonObject o = attributesOf(nodes.get(), i, 5);
    const long long id = std::strtoll(PQgetvalue(nodes.get(), i, 0), nullptr, 10);
    const QString name = QString::fromUtf8(PQgetvalue(nodes.get(), i, 1));
    const QString key = useNames ? name : QString::number(id);
    keyOf.emplace(id, key);
    // insert() replaces an existing key, so the table's columns win over attributes of the same
    // name.
    o.insert("id", key);
    if (!useNames && !PQgetisnull(nodes.get(), i, 1)) o.insert("name", name);
    if (!PQgetisnull(nodes.get(), i, 2)) o.insert("label", QString::fromUtf8(PQgetvalue(nodes.get(), i, 2)));
    for (int axis = 0; axis < 2; ++axis)
      if (!PQgetisnull(nodes.get(), i, 3 + axis)) {
        o.insert(axis == 0 ? "x" : "y", std::strtod(PQgetvalue(nodes.get(), i, 3 + axis), nullptr));
        positioned = true;
      }
    nodeArray.append(o);
  }
  QJsonArray links;
  const int edgeCount = PQntuples(edges.get());
  for (int i = 0; i < edgeCount; ++i) {
    QJsonObject o = attributesOf(edges.get(), i, 3);
    auto source = keyOf.find(std::strtoll(PQgetvalue(edges.get(), i, 1), nullptr, 10));
    auto target = keyOf.find(std::strtoll(PQgetvalue(edges.get(), i, 2), nullptr, 10));
    // Reached when the row of an end was not among the nodes read, for instance when a part leaves
    // it out.
    if (source == keyOf.end() || target == keyOf.end()) {
      error = c.shownUri() + ": edge " + PQgetvalue(edges.get(), i, 0) + " has an end that is not a node of the graph";
      return nullptr;
    }
    o.insert("source", source->second);
    o.insert("target", target->second);
    links.append(o);
  }
  QJsonObject graphAttributes;
  if (!graphName.empty()) graphAttributes.insert("name", QString::fromStdString(graphName));
  QJsonObject root;
  root.insert("directed", info.directed);
  // Declares that several edges may join the same two nodes.
  root.insert("multigraph", true);
  root.insert("graph", graphAttributes);
  root.insert("nodes", nodeArray);
  root.insert("links", links);
  GraphFileInfo read;
  Graph* graph = importGraphBytes(QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString(), c.shownUri() + ".json",
                                  error, &read);
  // Only hasPositions is taken from the import; the format and direction set above stay.
  info.hasPositions = read.hasPositions;
  // The columns x and y are the positions, not attributes of their own (as a DOT file's "pos").
  if (graph != nullptr && positioned)
    for (const char* axis : {"x", "y"})
      if (graph->existLocalProperty(axis)) graph->delLocalProperty(axis);
  return graph;
}

} // namespace

// Starts no transaction: for both queries to see the same state of the tables, the caller must
// have one open.
Graph* readGraphPart(DatabaseConnection& connection, const GraphTables& tables, const std::vector<long long>& nodeIds,
                     const std::vector<long long>& edgeIds, GraphFileInfo& info, std::string& error) {
  return read(connection, tables, info, error, &nodeIds, &edgeIds);
}

Graph* readGraph(DatabaseConnection& connection, const GraphTables& tables, GraphFileInfo& info, std::string& error) {
  if (!connection.beginReadOnly(error)) return nullptr;
  Graph* graph = read(connection, tables, info, error);
  // Nothing was written, so a rollback is enough to end the transaction, whether or not the
  // reading succeeded.
  connection.rollback();
  return graph;
}

} // namespace zvr::db
