/*
 * Writes a graph into PostgreSQL tables with COPY, either from a Graph in memory (loadGraph) or
 * straight from an edge-list file (loadEdgeListFile). Both open a transaction, have prepareTables
 * make or empty the tables, send the node rows through copyInto, then the edge rows, and end with
 * finishTables before the commit; a failure on the way leads to a rollback. Nodes go first because
 * sending them settles the ids that edge rows refer to: a node's id is its position in the order
 * sent. CopyStream holds the connection in copy mode between start() and finish() or abandon(), so
 * no other statement may run on it meanwhile.
 */
#include "host/db/GraphLoader.h"

#include "host/core/CsvImport.h"
#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/DegreeProperties.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/GraphTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <absl/container/flat_hash_map.h>
#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>

namespace zvr::db {

namespace {

// Rows are sent in pieces of about this size.
const size_t COPY_CHUNK = 1 << 20;
// Progress is told every this many rows.
const size_t PROGRESS_STEP = 100000;

/// A value in COPY's text format: backslash, tab, newline and carriage return escaped.
void appendCopyText(std::string& row, const std::string& text) {
  // Since the backslash itself is doubled, a name that reads \N goes out as \\N and stays text,
  // while the bare \N written by the row builders is COPY's null.
  for (char c : text) {
    switch (c) {
    case '\\': row += "\\\\"; break;
    case '\t': row += "\\t"; break;
    case '\n': row += "\\n"; break;
    case '\r': row += "\\r"; break;
    default: row += c;
    }
  }
}

// Writes the shortest digits that read back as the same double, whatever the locale: 0.1 gives
// "0.1". Such text needs at most 24 characters, so the buffer suffices and the error code is not
// looked at.
void appendNumber(std::string& row, double v) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
  row.append(buffer, r.ptr);
}

// The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminating
// zero, so the end comes from r.ptr.
void appendNumber(std::string& row, long long v) {
  char buffer[24];
  auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
  row.append(buffer, r.ptr);
}

/// Streams rows into one COPY ... FROM STDIN.
class CopyStream {
public:
  // Keeps a reference only: the connection must outlive the stream.
  CopyStream(DatabaseConnection& c) : connection(c) {}
  // Puts the connection into copy mode. On false the copy has not begun, so neither finish() nor
  // abandon() is due.
  bool start(const std::string& sql, std::string& error) {
    Result r(PQexec(connection.handle(), sql.c_str()));
    if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN) {
      error = r ? connection.shownUri() + ": " + PQresultErrorMessage(r.get()) : connection.lastError();
      trim(error);
      return false;
    }
    // The room beyond the chunk lets the row that crosses the limit fit, as a rule, without a
    // reallocation; clear() in flush() keeps the capacity for the next chunk.
    buffer.reserve(COPY_CHUNK + 4096);
    return true;
  }
  // The caller appends one whole row, newline included, and then calls rowDone().
  std::string& row() { return buffer; }
  // Sends the buffer once it has reached COPY_CHUNK, and only between rows: with 1048570 bytes
  // held, a row of 20 makes 1048590, which goes out in one piece.
  bool rowDone(std::string& error) { return buffer.size() < COPY_CHUNK || flush(error); }
  // Sends what remains and waits for the server's verdict. The remaining results are read until
  // null, because libpq accepts no new command on the connection before that.
  bool finish(std::string& error) {
    if (!flush(error)) return false;
    if (PQputCopyEnd(connection.handle(), nullptr) != 1) {
      error = connection.lastError();
      return false;
    }
    // Bad values and broken constraints show up here: PQputCopyData and PQputCopyEnd only tell
    // that the data was handed over.
    Result r(PQgetResult(connection.handle()));
    const bool ok = r && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    if (!ok) {
      error = r ? connection.shownUri() + ": " + PQresultErrorMessage(r.get()) : connection.lastError();
      trim(error);
    }
    while (PGresult* rest = PQgetResult(connection.handle())) PQclear(rest);
    return ok;
  }
  /// Ends the copy with a failure, so that the transaction can be rolled back.
  void abandon() {
    // A non-null message makes the server fail the COPY, so none of its rows stay. Draining the
    // results afterwards takes the connection out of copy mode, which the ROLLBACK needs.
    PQputCopyEnd(connection.handle(), "abandoned");
    while (PGresult* rest = PQgetResult(connection.handle())) PQclear(rest);
  }

private:
  // Keeps the first line only: libpq's messages end in a newline and may carry further lines of
  // detail.
  static void trim(std::string& text) {
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
  }
  // Hands the buffer to libpq and empties it. An empty buffer counts as success, so finish() also
  // works for a graph without rows.
  bool flush(std::string& error) {
    if (!buffer.empty() && PQputCopyData(connection.handle(), buffer.data(), static_cast<int>(buffer.size())) != 1) {
      error = connection.lastError();
      return false;
    }
    buffer.clear();
    return true;
  }
  DatabaseConnection& connection;
  std::string buffer;
};

/// Whether the graph writers would write nothing of `graph` but its nodes' names and its edges'
/// ends: no attribute, no position, colour or size of its own, no label but the name. Such a
/// graph (an edge list, say) is loaded without gathering its attributes. Linear in its size.
bool onlyNamesAndEnds(Graph* graph) {
  // Null when "name" is not a string property; the result is then false, whatever the other
  // properties hold.
  auto* names = dynamic_cast<StringProperty*>(graph->getProperty("name"));
  for (const std::string& name : iterate(graph->getProperties())) {
    // The name has its own column, and properties that hold degrees do not count as attributes.
    if (name == "name" || holdsDegrees(graph, name)) continue;
    PropertyInterface* p = graph->getProperty(name);
    if (name == propertyNames::COLOR || name == propertyNames::SIZE) {
      std::unique_ptr<Iterator<node>> nodes(p->getNonDefaultValuatedNodes(graph));
      std::unique_ptr<Iterator<edge>> edges(p->getNonDefaultValuatedEdges(graph));
      // Colours count on nodes and edges, sizes on nodes only: an edge size alone does not force
      // the way through JSON.
      if (nodes->hasNext() || (name == propertyNames::COLOR && edges->hasNext())) return false;
    } else if (name == propertyNames::LAYOUT) {
      auto* layout = dynamic_cast<LayoutProperty*>(p);
      for (node n : iterate(graph->getNodes()))
        if (layout == nullptr || layout->getNodeValue(n) != Coord(0, 0, 0)) return false;
    } else if (name == propertyNames::LABEL) {
      auto* labels = dynamic_cast<StringProperty*>(p);
      // Labels can be left out only if each equals its node's name, so without both string
      // properties there is nothing to compare.
      if (labels == nullptr || names == nullptr) return false;
      for (node n : iterate(graph->getNodes()))
        if (labels->getNodeValue(n) != names->getNodeValue(n)) return false;
    } else if (name.compare(0, 7, "zavora.") != 0) {
      // Names starting with the seven characters "zavora." are passed over; any other name
      // reaching this branch, such as "weight", means attributes to keep.
      return false; // an attribute of the file
    }
  }
  // True only with a string "name" property, which loadNamesAndEnds relies on for its static_cast.
  return names != nullptr;
}

// Compact text has no line breaks between its members. It must still pass through appendCopyText,
// as JSON escapes contain backslashes that COPY would otherwise consume.
std::string jsonText(const QJsonObject& object) {
  if (object.isEmpty()) return "{}";
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Sets `kind` to the relation's pg_class letter ('p' for a partitioned table), or to 0 when there
// is no such relation: to_regclass then yields null, not an error, and no row matches. `quoted` is
// parsed as an SQL name, so it must come with its quotes.
bool relationKind(DatabaseConnection& c, const std::string& quoted, char& kind, std::string& error) {
  Result r = c.run("SELECT relkind FROM pg_class WHERE oid = to_regclass($1)", {quoted}, error);
  if (!r) return false;
  kind = PQntuples(r.get()) > 0 ? PQgetvalue(r.get(), 0, 0)[0] : 0;
  return true;
}

/// Copies rows into `table` (quoted), through a temporary table when it is partitioned.
template <class WriteRows>
bool copyInto(DatabaseConnection& c, const std::string& table, const std::string& columns, WriteRows writeRows,
              std::string& error) {
  // `writeRows` is called once, between start() and finish(), and must set the error when it
  // returns false; abandon() leaves that error as it is.
  char kind = 0;
  if (!relationKind(c, table, kind, error)) return false;
  const bool staged = kind == 'p';
  const std::string staging = "zavora_staging";
  // Nodes and edges share the staging name, so a leftover is dropped first. ON COMMIT DROP needs
  // the surrounding transaction to keep the table alive until the INSERT.
  if (staged && (!c.execute("DROP TABLE IF EXISTS pg_temp." + staging, error) ||
                 !c.execute("CREATE TEMP TABLE " + staging + " (LIKE " + table + ") ON COMMIT DROP", error)))
    return false;
  CopyStream copy(c);
  // The unqualified staging name finds the temporary table, since PostgreSQL looks in pg_temp
  // first unless search_path says otherwise.
  if (!copy.start("COPY " + (staged ? staging : table) + " " + columns + " FROM STDIN", error)) return false;
  if (!writeRows(copy, error)) {
    copy.abandon();
    return false;
  }
  if (!copy.finish(error)) return false;
  // SELECT * matches columns by position, which holds because LIKE made the staging table with the
  // target's columns in the same order. This can run only after finish() has taken the connection
  // out of copy mode.
  if (staged && (!c.execute("INSERT INTO " + table + " SELECT * FROM pg_temp." + staging, error) ||
                 !c.execute("DROP TABLE pg_temp." + staging, error)))
    return false;
  return true;
}

bool loadNamesAndEnds(DatabaseConnection& c, const QuotedGraphTables& q, Graph* graph, const GraphLoadOptions& options,
                      std::string& error);
bool loadWithAttributes(DatabaseConnection& c, const QuotedGraphTables& q, Graph* graph, const GraphLoadOptions& options,
                        std::string& error);

/// Makes the graph's tables, or empties them (with `replace`); `made` tells which.
bool prepareTables(DatabaseConnection& c, const GraphTables& tables, QuotedGraphTables& q,
                   const GraphLoadOptions& options, bool& made, std::string& error) {
  // Fills `q` first, as the SQL built here and by the later steps takes its names from it.
  if (!q.quote(c, tables, error)) return false;
  bool exists = false;
  if (!tableExists(c, tables.nodeTable, exists, error)) return false;
  // The node table alone decides whether the graph counts as existing.
  made = !exists;
  if (!exists) return createGraphTables(c, tables, error, false);
  // Rows in either table make the graph non-empty; EXISTS stops at the first one instead of
  // counting.
  Result rows = c.run("SELECT EXISTS (SELECT 1 FROM " + q.nodes + ") OR EXISTS (SELECT 1 FROM " + q.edges + ")", {}, error);
  if (!rows) return false;
  if (PQgetvalue(rows.get(), 0, 0)[0] == 't') {
    if (!options.replace) {
      error = c.shownUri() + ": the graph already holds nodes or edges; --replace empties it first";
      return false;
    }
    // Edges go before the nodes they refer to. The deletion is part of the transaction, so a load
    // that fails later brings the old rows back.
    if (!c.execute("DELETE FROM " + q.edges, error) || !c.execute("DELETE FROM " + q.nodes, error)) return false;
  }
  // Tables that exist may lack the graph table, which finishTables needs for its row.
  bool graphTable = false;
  if (!tableExists(c, tables.graphTable, graphTable, error)) return false;
  if (!graphTable && !c.execute("CREATE TABLE " + q.graph + " (directed boolean NOT NULL, name text)", error)) return false;
  // Clears the old row even when nodes and edges were empty, so that the row finishTables inserts
  // is the only one.
  return c.execute("DELETE FROM " + q.graph, error);
}

/// The indexes of tables made by prepareTables, and the graph's row.
bool finishTables(DatabaseConnection& c, const GraphTables& tables, const QuotedGraphTables& q, bool made,
                  bool directed, const std::optional<std::string>& graphName, std::string& error) {
  // Indexes are built after the rows are in: one build over the full table costs less than
  // updating them row by row. Tables that existed before keep the indexes they have.
  if (made && !createGraphIndexes(c, tables, error)) return false;
  return c.execute("INSERT INTO " + q.graph + " (directed, name) VALUES ($1, $2)", error,
                   {std::string(directed ? "true" : "false"), graphName});
}

// Picks the cheaper way when only names and ends need storing; both ways fill the same columns.
// The caller owns the transaction.
bool load(DatabaseConnection& c, const GraphTables& tables, Graph* graph, const GraphLoadOptions& options,
          std::string& error) {
  QuotedGraphTables q;
  bool made = false;
  if (!prepareTables(c, tables, q, options, made, error)) return false;
  if (onlyNamesAndEnds(graph)) {
    if (!loadNamesAndEnds(c, q, graph, options, error)) return false;
  } else if (!loadWithAttributes(c, q, graph, options, error)) {
    return false;
  }
  // Left without a value for an unnamed graph, rather than passing on an empty string.
  std::optional<std::string> graphName;
  if (!graph->getName().empty()) graphName = graph->getName();
  return finishTables(c, tables, q, made, options.directed, graphName, error);
}

// Sends names and ends straight from the graph, without building JSON. Only to be called once
// onlyNamesAndEnds has returned true.
bool loadNamesAndEnds(DatabaseConnection& c, const QuotedGraphTables& q, Graph* graph, const GraphLoadOptions& options,
                      std::string& error) {
  auto* names = static_cast<StringProperty*>(graph->getProperty("name"));
  std::vector<node> order;
  order.reserve(graph->numberOfNodes());
  for (node n : iterate(graph->getNodes())) order.push_back(n);
  // Maps a node's id in the graph to its position, which is its id in the table. Nodes 4 and 7
  // give a vector of 8 entries with indexOf[4] = 0, indexOf[7] = 1 and -1 elsewhere.
  std::vector<long long> indexOf;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i].id >= indexOf.size()) indexOf.resize(order[i].id + 1, -1);
    indexOf[order[i].id] = static_cast<long long>(i);
  }
  // With 250000 rows it reports 100000, 200000 and 250000; the test against the total ensures the
  // last call even off the step.
  auto tell = [&](const char* what, size_t done, size_t total) {
    if (options.progress && (done % PROGRESS_STEP == 0 || done == total)) options.progress(what, done, total);
  };
  auto writeNodes = [&](CopyStream& copy, std::string& e) {
    for (size_t i = 0; i < order.size(); ++i) {
      std::string& row = copy.row();
      appendNumber(row, static_cast<long long>(i));
      row += '\t';
      appendCopyText(row, names->getNodeValue(order[i]));
      // Label, x and y are null and the attributes empty. No label is lost: any label property was
      // found equal to the names.
      row += "\t\\N\t\\N\t\\N\t{}\n";
      if (!copy.rowDone(e)) return false;
      tell("nodes", i + 1, order.size());
    }
    return true;
  };
  if (!copyInto(c, q.nodes, "(id, name, label, x, y, attributes)", writeNodes, error)) return false;
  auto writeEdges = [&](CopyStream& copy, std::string& e) {
    const size_t total = graph->numberOfEdges();
    size_t i = 0;
    for (edge x : iterate(graph->getEdges())) {
      std::string& row = copy.row();
      appendNumber(row, static_cast<long long>(i));
      row += '\t';
      appendNumber(row, indexOf[graph->source(x).id]);
      row += '\t';
      appendNumber(row, indexOf[graph->target(x).id]);
      row += "\t{}\n";
      if (!copy.rowDone(e)) return false;
      // `i` is the zero-based id of the row just written, and becomes the count of rows done only
      // here.
      tell("edges", ++i, total);
    }
    return true;
  };
  return copyInto(c, q.edges, "(id, source, target, attributes)", writeEdges, error);
}

// Turns the graph into JSON and parses it back, so text and document are both in memory for the
// whole load. What is left of each object once the column values are taken out becomes its
// attributes.
bool loadWithAttributes(DatabaseConnection& c, const QuotedGraphTables& q, Graph* graph, const GraphLoadOptions& options,
                        std::string& error) {
  // What the graph writers write, so that every attribute is kept as they keep it.
  GraphWriteOptions writeOptions;
  writeOptions.directed = options.directed;
  const std::string text = graphText(graph, GraphFormat::JSON, writeOptions);
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
  if (!document.isObject()) {
    error = "cannot gather the graph's attributes: " + parseError.errorString().toStdString();
    return false;
  }
  const QJsonObject root = document.object();
  const QJsonArray nodes = root.value("nodes").toArray();
  const QJsonArray links = root.value("links").toArray();

  // Filled while the nodes are written and read while the edges are, so the node copy must come
  // first.
  std::unordered_map<QString, long long> idOf;
  idOf.reserve(static_cast<size_t>(nodes.size()));
  auto tell = [&](const char* what, size_t done, size_t total) {
    if (options.progress && (done % PROGRESS_STEP == 0 || done == total)) options.progress(what, done, total);
  };
  // The writers name a node by its "name" only when every node has a distinct one: the column
  // holds the property itself.
  auto* names = dynamic_cast<StringProperty*>(graph->getProperty("name"));
  // Pairs the i-th JSON node with the i-th node of the graph, which requires that the writer keep
  // the graph's node order.
  std::vector<node> order;
  order.reserve(static_cast<size_t>(nodes.size()));
  for (node n : iterate(graph->getNodes())) order.push_back(n);
  auto writeNodes = [&](CopyStream& copy, std::string& e) {
    const size_t total = static_cast<size_t>(nodes.size());
    for (size_t i = 0; i < total; ++i) {
      QJsonObject o = nodes[static_cast<int>(i)].toObject();
      // take() removes the key as it reads it, so the id does not end up among the attributes as
      // well.
      const QString fileId = o.take("id").toString();
      idOf.emplace(fileId, static_cast<long long>(i));
      std::string& row = copy.row();
      appendNumber(row, static_cast<long long>(i));
      row += '\t';
      appendCopyText(row, names != nullptr && i < order.size() ? names->getNodeValue(order[i]) : fileId.toStdString());
      row += '\t';
      const QJsonValue label = o.take("label");
      // The label leaves the object either way; one that is not a string is stored as null.
      if (label.isString()) appendCopyText(row, label.toString().toStdString());
      else row += "\\N";
      for (const char* axis : {"x", "y"}) {
        row += '\t';
        const QJsonValue v = o.value(axis);
        // Only a finite number moves into its column and out of the attributes. An "x" holding
        // text leaves the column null and stays in the attributes.
        if (v.isDouble() && std::isfinite(v.toDouble())) {
          appendNumber(row, v.toDouble());
          o.remove(axis);
        } else {
          row += "\\N";
        }
      }
      row += '\t';
      appendCopyText(row, jsonText(o));
      row += '\n';
      if (!copy.rowDone(e)) return false;
      tell("nodes", i + 1, total);
    }
    return true;
  };
  if (!copyInto(c, q.nodes, "(id, name, label, x, y, attributes)", writeNodes, error)) return false;

  auto writeEdges = [&](CopyStream& copy, std::string& e) {
    const size_t total = static_cast<size_t>(links.size());
    for (size_t i = 0; i < total; ++i) {
      QJsonObject o = links[static_cast<int>(i)].toObject();
      // Ends are given by file id and translated to table ids; taking them out leaves only the
      // edge's own attributes in `o`.
      auto source = idOf.find(o.take("source").toString()), target = idOf.find(o.take("target").toString());
      if (source == idOf.end() || target == idOf.end()) {
        e = "edge " + std::to_string(i) + " has an end that is not a node of the graph";
        return false;
      }
      std::string& row = copy.row();
      appendNumber(row, static_cast<long long>(i));
      row += '\t';
      appendNumber(row, source->second);
      row += '\t';
      appendNumber(row, target->second);
      row += '\t';
      appendCopyText(row, jsonText(o));
      row += '\n';
      if (!copy.rowDone(e)) return false;
      tell("edges", i + 1, total);
    }
    return true;
  };
  return copyInto(c, q.edges, "(id, source, target, attributes)", writeEdges, error);
}

/// Node names kept in blocks that never move, so that views of them stay valid.
class NameStore {
public:
  // Returns a view valid as long as the store lives. Names over 65536 bytes get a string of their
  // own in a deque, whose elements stay put as it grows; thus starting a new block wastes at most
  // 65536 bytes of the old one.
  std::string_view keep(std::string_view name) {
    if (name.size() > BLOCK / 16) {
      large.emplace_back(name);
      return large.back();
    }
    // A name is not split: with 1048570 bytes used, one of 10 would end at 1048580, past 1048576,
    // so a new block begins.
    if (blocks.empty() || used + name.size() > BLOCK) {
      blocks.emplace_back(new char[BLOCK]);
      used = 0;
    }
    char* at = blocks.back().get() + used;
    std::copy(name.begin(), name.end(), at);
    used += name.size();
    return std::string_view(at, name.size());
  }

private:
  static constexpr size_t BLOCK = 1 << 20;
  // The vector may move its pointers as it grows, but not the blocks they point to.
  std::vector<std::unique_ptr<char[]>> blocks;
  // Bytes taken in the last block; earlier blocks are not filled any further.
  size_t used = 0;
  std::deque<std::string> large;
};

// Reads the file twice: the first pass sends each new name as a node and counts the edges, the
// second sends the edges. Rows "a b" and "b c" give nodes a=0, b=1, c=2 and edges 0→1, 1→2. The
// caller owns the transaction.
EdgeListLoad streamLoad(DatabaseConnection& c, const GraphTables& tables, const std::string& path, CsvHeader header,
                        const GraphLoadOptions& options, std::string& error) {
  QuotedGraphTables q;
  bool made = false;
  if (!prepareTables(c, tables, q, options, made, error)) return EdgeListLoad::FAILED;
  NameStore store;
  // The keys are views into `store`, which is declared earlier and so destroyed later.
  absl::flat_hash_map<std::string_view, unsigned int> idOf;
  size_t edgeCount = 0;
  std::string valueColumn, readError;
  // Kept outside the callbacks because copyInto reports only true or false: after a failure this
  // tells a file that is not plain from other errors.
  EdgeListRead read = EdgeListRead::READ;
  auto failedAt = [&](const EdgeListRow& r, std::string& e) { e = path + ":" + std::to_string(r.line) + ": " + e; };

  auto writeNodes = [&](CopyStream& copy, std::string& e) {
    auto add = [&](std::string_view name, const EdgeListRow& r, std::string& rowError) {
      // A known name adds no row, so ids follow the order of first appearance, source before
      // target within a row.
      if (idOf.find(name) != idOf.end()) return true;
      const auto id = static_cast<unsigned int>(idOf.size());
      // The key is the stored copy, not the row's own view, which need not last beyond this
      // callback.
      idOf.emplace(store.keep(name), id);
      std::string& row = copy.row();
      appendNumber(row, static_cast<long long>(id));
      row += '\t';
      appendCopyText(row, std::string(name));
      row += "\t\\N\t\\N\t\\N\t{}\n";
      if (!copy.rowDone(rowError)) {
        failedAt(r, rowError);
        return false;
      }
      if (options.progress && idOf.size() % PROGRESS_STEP == 0) options.progress("nodes", idOf.size(), 0);
      return true;
    };
    read = streamEdgeList(path, header, valueColumn, [&](const EdgeListRow& r, std::string& rowError) {
      ++edgeCount;
      return add(r.source, r, rowError) && add(r.target, r, rowError);
    }, readError);
    if (read == EdgeListRead::READ) return true;
    e = readError;
    return false;
  };
  if (!copyInto(c, q.nodes, "(id, name, label, x, y, attributes)", writeNodes, error))
    return read == EdgeListRead::NOT_PLAIN ? EdgeListLoad::NOT_PLAIN : EdgeListLoad::FAILED;
  if (options.progress) options.progress("nodes", idOf.size(), idOf.size());

  // The attribute's key as JSON: the name is letters, digits and underscores only.
  const std::string key = "{\"" + valueColumn + "\":";
  auto writeEdges = [&](CopyStream& copy, std::string& e) {
    size_t i = 0;
    read = streamEdgeList(path, header, valueColumn, [&](const EdgeListRow& r, std::string& rowError) {
      const auto s = idOf.find(r.source), t = idOf.find(r.target);
      // Both passes must see the same file. A name without an id, or one row more than the first
      // pass counted, stops the copy.
      if (s == idOf.end() || t == idOf.end() || i == edgeCount) {
        rowError = path + ":" + std::to_string(r.line) + ": the file changed while it was read";
        return false;
      }
      std::string& row = copy.row();
      appendNumber(row, static_cast<long long>(i));
      row += '\t';
      appendNumber(row, static_cast<long long>(s->second));
      row += '\t';
      appendNumber(row, static_cast<long long>(t->second));
      // Without a value column the attributes are empty; with a column "weight" and the number 2.5
      // they are {"weight":2.5}.
      if (valueColumn.empty()) {
        row += "\t{}\n";
      } else {
        row += '\t';
        row += key;
        appendNumber(row, r.number);
        row += "}\n";
      }
      if (!copy.rowDone(rowError)) {
        failedAt(r, rowError);
        return false;
      }
      ++i;
      if (options.progress && (i % PROGRESS_STEP == 0 || i == edgeCount)) options.progress("edges", i, edgeCount);
      return true;
    }, readError);
    // The callback cannot notice missing rows, so a second pass that ended early is caught here.
    if (read == EdgeListRead::READ && i != edgeCount) {
      read = EdgeListRead::FAILED;
      readError = path + ": the file changed while it was read";
    }
    if (read == EdgeListRead::READ) return true;
    e = readError;
    return false;
  };
  if (!copyInto(c, q.edges, "(id, source, target, attributes)", writeEdges, error))
    return read == EdgeListRead::NOT_PLAIN ? EdgeListLoad::NOT_PLAIN : EdgeListLoad::FAILED;
  // A plain edge list is directed, and names no graph.
  return finishTables(c, tables, q, made, true, std::nullopt, error) ? EdgeListLoad::LOADED : EdgeListLoad::FAILED;
}

} // namespace

// Owns the transaction around load(). A failed commit is handled like a failed load, with `error`
// telling the first cause.
bool loadGraph(DatabaseConnection& connection, const GraphTables& tables, Graph* graph, const GraphLoadOptions& options,
               std::string& error) {
  if (tables.graphTable.empty()) {
    error = "a graph is written into its own tables only (?graph=NAME), not into mapped ones";
    return false;
  }
  if (!connection.begin(error)) return false;
  if (!load(connection, tables, graph, options, error) || !connection.commit(error)) {
    connection.rollback();
    return false;
  }
  return true;
}

EdgeListLoad loadEdgeListFile(DatabaseConnection& connection, const GraphTables& tables, const std::string& path,
                              CsvHeader header, const GraphLoadOptions& options, std::string& error) {
  if (tables.graphTable.empty()) {
    error = "a graph is written into its own tables only (?graph=NAME), not into mapped ones";
    return EdgeListLoad::FAILED;
  }
  // What is not plain from its first rows is refused before the database is touched.
  if (!startsAsPlainEdgeList(path, header)) return EdgeListLoad::NOT_PLAIN;
  if (!connection.begin(error)) return EdgeListLoad::FAILED;
  EdgeListLoad outcome = streamLoad(connection, tables, path, header, options, error);
  if (outcome == EdgeListLoad::LOADED && !connection.commit(error)) outcome = EdgeListLoad::FAILED;
  // NOT_PLAIN may also turn up midway, when prepareTables has already made or emptied tables; the
  // rollback undoes that before the caller tries another way.
  if (outcome != EdgeListLoad::LOADED) connection.rollback();
  return outcome;
}

} // namespace zvr::db
