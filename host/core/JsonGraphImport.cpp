/*
 * Turns JSON text into a graph, accepting node-link, graphology and Cytoscape-style documents. The
 * text is scanned for repeated keys, then parsed, and the three shapes are reduced to one list of
 * node items and one of edge items. Nodes are read before edges, so that an edge's ends can be
 * looked up by id; ids, positions and attribute columns share the item's index. The graph is
 * created only after the items have passed their checks, then filled. Structural errors are traced
 * back to a line by a second scan of the text.
 */
#include "host/core/JsonGraphImport.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"
#include "host/core/internal/ValuePolicy.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace zvr {

namespace {

/// Qt's JSON parser loses the memory of an array or object that a repeated key replaces, and
/// which value a repeated key means is unclear anyway: such a file is refused before it is
/// parsed. Malformed text is left to the parser to report. Linear in the size of the text.
bool keysAreUnique(const std::string& bytes, const std::string& sourceName, std::string& errorMessage) {
  std::vector<absl::flat_hash_set<std::string>> objects; // keys seen, per open object
  std::vector<bool> isObject;                            // per open container
  size_t line = 1;
  char previous = 0; // the last structural character
  const size_t size = bytes.size();
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      ++line;
    } else if (c == '{' || c == '[') {
      isObject.push_back(c == '{');
      if (c == '{') objects.emplace_back();
      previous = c;
    } else if (c == '}' || c == ']') {
      // The emptiness test must come first, since back() on an empty vector is undefined. A closer
      // that passes also guarantees that objects has a set to pop when an object ends.
      if (isObject.empty() || isObject.back() != (c == '}')) return true; // the parser says why
      if (isObject.back()) objects.pop_back();
      isObject.pop_back();
      previous = c;
    } else if (c == ',' || c == ':') {
      previous = c;
    } else if (c == '"') {
      const size_t start = i + 1;
      bool escaped = false;
      for (++i; i < size && bytes[i] != '"'; ++i) {
        // The character after a backslash is skipped, so that an escaped quote does not end the
        // string.
        if (bytes[i] == '\\') {
          escaped = true;
          ++i;
        }
      }
      if (i >= size) return true;
      // A string is a key when the innermost container is an object and the last structural
      // character was { or a comma. In {"a":"b"} the first string follows { and is a key; the
      // second follows a colon and is a value.
      const bool key = !isObject.empty() && isObject.back() && (previous == '{' || previous == ',');
      previous = '"';
      if (!key) continue;
      std::string name(bytes, start, i - start);
      if (escaped) {
        // The key as the parser will see it ("\u0061" is "a").
        const QJsonDocument decoded = QJsonDocument::fromJson("[\"" + QByteArray::fromStdString(name) + "\"]");
        if (!decoded.isArray()) return true;
        name = decoded.array().at(0).toString().toStdString();
      }
      // Qt cuts a key at a NUL byte, which would merge two keys past this check.
      if (name.find('\0') != std::string::npos) {
        errorMessage = sourceName + ":" + std::to_string(line) + ": a key holds a NUL character";
        return false;
      }
      // The set belongs to the innermost open object, so {"a":{"a":1}} passes while {"a":1,"a":2}
      // stops at the second key.
      if (!objects.back().insert(name).second) {
        errorMessage = sourceName + ":" + std::to_string(line) + ": the key '" + name + "' appears twice in one object";
        return false;
      }
    }
  }
  return true;
}

/// The line on which the object or array at `path` ("nodes[3]", "elements.edges[0]") opens, or
/// 0: looked up only for an error message. Linear in the size of the text.
size_t lineOf(const std::string& bytes, const std::string& path) {
  // One entry per open container. For {"nodes":[{},{}]} the root has an empty path and the array
  // the path "nodes"; the comma moves its index from 0 to 1, so the second object is "nodes[1]".
  struct Frame {
    bool object;
    std::string path;
    size_t index = 0; // arrays: the next element's index
    std::string key;  // objects: the last key
  };
  std::vector<Frame> open;
  size_t line = 1;
  char previous = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      ++line;
    } else if (c == '{' || c == '[') {
      std::string here;
      if (!open.empty()) {
        Frame& parent = open.back();
        here = parent.object ? (parent.path.empty() ? "" : parent.path + ".") + parent.key
                             : parent.path + "[" + std::to_string(parent.index) + "]";
      }
      // The root is not matched. A path whose value is a number or a string opens no container, so
      // the scan runs on to 0 and the message carries no line.
      if (here == path && !open.empty()) return line;
      // Deeper than any path asked for: its paths need not be built.
      open.push_back(Frame{c == '{', open.size() < 4 ? here : std::string("-"), 0, std::string()});
      previous = c;
    } else if (c == '}' || c == ']') {
      if (open.empty()) return 0;
      open.pop_back();
      previous = c;
    } else if (c == ',') {
      if (!open.empty() && !open.back().object) ++open.back().index;
      previous = c;
    } else if (c == ':') {
      previous = c;
    } else if (c == '"') {
      const size_t start = i + 1;
      for (++i; i < bytes.size() && bytes[i] != '"'; ++i)
        if (bytes[i] == '\\') ++i;
      if (!open.empty() && open.back().object && (previous == '{' || previous == ','))
        open.back().key.assign(bytes, start, i - start);
      previous = '"';
    }
  }
  return 0;
}

/// An id as the text it stands for: strings as they are, numbers without a fraction as integers.
bool idText(const QJsonValue& value, QString& text) {
  // The number 7 and the string "7" give the same text, so an edge may name a node in either form,
  // and two nodes with these ids count as duplicates.
  if (value.isString()) {
    text = value.toString();
    return true;
  }
  if (value.isDouble()) {
    const QVariant exact = value.toVariant();
    if (exact.userType() == QMetaType::LongLong) {
      text = exact.toString();
      return true;
    }
    const double v = value.toDouble();
    // Below 9e15, which is under 2^53, a whole double converts to qint64 exactly: 1e3 gives 1000.
    // Other values get 17 significant digits, enough to tell any two doubles apart.
    if (std::floor(v) == v && std::fabs(v) < 9e15) text = QString::number(static_cast<qint64>(v));
    else text = QString::number(v, 'g', 17);
    return true;
  }
  return false;
}

// Puts one attribute value at `index` of the column `key`; `count` is the number of nodes or edges
// read. A null value still asks for the column but sets nothing in it. typedText and typedBoolean
// belong to the column, so a single quoted string marks it for all its rows.
void store(internal::AttributeColumns& columns, size_t count, size_t index, const QString& key, const QJsonValue& value) {
  internal::AttributeColumn& c = columns.column(key.toStdString(), count);
  switch (value.type()) {
  case QJsonValue::Double: {
    // Qt keeps an integer literal exact as a 64-bit integer: its digits are kept, so that one
    // past 2^53 stays text instead of becoming a nearby double.
    const QVariant exact = value.toVariant();
    if (exact.userType() == QMetaType::LongLong) c.setText(index, exact.toString().toStdString());
    else c.setNumber(index, value.toDouble());
    break;
  }
  case QJsonValue::String:
    c.setText(index, value.toString().toStdString());
    c.typedText = true; // "3" in quotes stays text
    break;
  case QJsonValue::Bool:
    c.setText(index, value.toBool() ? "true" : "false");
    c.typedBoolean = true;
    break;
  case QJsonValue::Array:
    c.setText(index, QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString());
    c.typedText = true;
    break;
  case QJsonValue::Object:
    c.setText(index, QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString());
    c.typedText = true;
    break;
  default: break; // null: no value
  }
}

} // namespace

// The caller owns the returned graph. `info` is written only at the end, so a failed import leaves
// it as it was.
Graph* importJsonGraph(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                       GraphFileInfo& info) {
  if (!keysAreUnique(bytes, sourceName, errorMessage)) return nullptr;
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    const size_t offset = std::min(static_cast<size_t>(std::max(parseError.offset, 0)), bytes.size());
    const size_t line = 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(offset), '\n'));
    errorMessage = sourceName + ":" + std::to_string(line) + ": " + parseError.errorString().toStdString() +
                   " (byte " + std::to_string(offset) + ")";
    return nullptr;
  }
  // `where` is both shown to the user and searched for by lineOf, so it must be spelled the way
  // lineOf builds its paths. When lineOf answers 0, the line is left out of the message.
  auto fail = [&](const std::string& where, const std::string& message) {
    const size_t line = lineOf(bytes, where);
    errorMessage = sourceName + (line ? ":" + std::to_string(line) : std::string()) + ": " + where + ": " + message;
    return nullptr;
  };
  if (!document.isObject()) return fail("top level", "a graph is a JSON object (node-link or Cytoscape-style)");
  const QJsonObject root = document.object();

  // Gather the node and edge objects, with the object holding their attributes.
  struct Item {
    QJsonObject attributes;
    QJsonObject position; // Cytoscape
    std::string where;
  };
  std::vector<Item> nodeItems, edgeItems;
  QJsonObject graphologyAttributes; // graphology's graph attributes
  bool cytoscape = false;
  bool directed = true;
  if (root.contains("elements")) {
    cytoscape = true;
    // Splits one Cytoscape element into its data and its position. `forced` is the target list
    // when the file already separates nodes from edges; null lets the element decide. False means
    // that the value is not an object.
    auto take = [&](const QJsonValue& v, const std::string& where, std::vector<Item>* forced) -> bool {
      if (!v.isObject()) return false;
      const QJsonObject o = v.toObject();
      Item item{o.value("data").toObject(), o.value("position").toObject(), where};
      std::vector<Item>* into = forced;
      if (into == nullptr) {
        const QString group = o.value("group").toString();
        // An explicit group wins: with the group "nodes", an element holding a source is still a
        // node. Without a group, a source in its data makes it an edge.
        into = group == QLatin1String("edges") || (group.isEmpty() && item.attributes.contains("source")) ? &edgeItems : &nodeItems;
      }
      into->push_back(item);
      return true;
    };
    const QJsonValue elements = root.value("elements");
    if (elements.isArray()) {
      const QJsonArray all = elements.toArray();
      for (int i = 0; i < all.size(); ++i)
        if (!take(all[i], "elements[" + std::to_string(i) + "]", nullptr))
          return fail("elements[" + std::to_string(i) + "]", "an element is an object");
    } else if (elements.isObject()) {
      const QJsonObject o = elements.toObject();
      const QJsonArray ns = o.value("nodes").toArray(), es = o.value("edges").toArray();
      for (int i = 0; i < ns.size(); ++i)
        if (!take(ns[i], "elements.nodes[" + std::to_string(i) + "]", &nodeItems))
          return fail("elements.nodes[" + std::to_string(i) + "]", "a node is an object");
      for (int i = 0; i < es.size(); ++i)
        if (!take(es[i], "elements.edges[" + std::to_string(i) + "]", &edgeItems))
          return fail("elements.edges[" + std::to_string(i) + "]", "an edge is an object");
    } else {
      return fail("elements", "\"elements\" is an object or an array");
    }
    // An absent or non-boolean "directed" in the data counts as true. One at the root is read
    // afterwards and overrides it.
    directed = !root.value("data").toObject().contains("directed") || root.value("data").toObject().value("directed").toBool(true);
    if (root.contains("directed")) directed = root.value("directed").toBool(true);
  } else if (root.contains("nodes")) {
    if (!root.value("nodes").isArray()) return fail("nodes", "\"nodes\" is an array");
    const QJsonArray ns = root.value("nodes").toArray();
    // "links" is preferred when both keys are there. With neither, the value is undefined and the
    // graph simply has no edges.
    const char* linksKey = root.contains("links") ? "links" : "edges";
    const QJsonValue linksValue = root.value(linksKey);
    if (!linksValue.isUndefined() && !linksValue.isArray()) return fail(linksKey, std::string("\"") + linksKey + "\" is an array");
    const QJsonArray ls = linksValue.toArray();
    // graphology's serialisation: {"options": {"type"}, "attributes", "nodes": [{"key", "attributes"}],
    // "edges": [{"key", "source", "target", "attributes", "undirected"}]}; its attributes are
    // moved beside the ends, as in node-link, and the generated edge keys are dropped.
    const bool graphology = root.value("options").isObject() ||
                            (!ns.isEmpty() && ns[0].toObject().contains("key") && !ns[0].toObject().contains("id"));
    // Attributes named like the structural members are removed before those are laid over them, so
    // an attribute cannot stand in for a missing key or end. A node
    // {"key":"a","attributes":{"id":5,"w":2}} becomes {"id":"a","w":2}.
    auto flattened = [&](const QJsonObject& o, bool isNode) {
      if (!graphology) return o;
      QJsonObject out = o.value("attributes").toObject();
      out.remove(QStringLiteral("id"));
      if (isNode) {
        if (o.contains("key")) out.insert(QStringLiteral("id"), o.value("key"));
      } else {
        out.remove(QStringLiteral("source"));
        out.remove(QStringLiteral("target"));
        if (o.contains("source")) out.insert(QStringLiteral("source"), o.value("source"));
        if (o.contains("target")) out.insert(QStringLiteral("target"), o.value("target"));
      }
      return out;
    };
    for (int i = 0; i < ns.size(); ++i) {
      if (!ns[i].isObject()) return fail("nodes[" + std::to_string(i) + "]", "a node is an object");
      nodeItems.push_back(Item{flattened(ns[i].toObject(), true), QJsonObject(), "nodes[" + std::to_string(i) + "]"});
    }
    for (int i = 0; i < ls.size(); ++i) {
      if (!ls[i].isObject()) return fail(std::string(linksKey) + "[" + std::to_string(i) + "]", "a link is an object");
      edgeItems.push_back(Item{flattened(ls[i].toObject(), false), QJsonObject(), std::string(linksKey) + "[" + std::to_string(i) + "]"});
    }
    // For graphology only the type "undirected" gives an undirected graph; "mixed" or no type
    // counts as directed.
    directed = graphology ? root.value("options").toObject().value("type").toString() != QLatin1String("undirected")
                          : root.value("directed").toBool(true);
    if (graphology) graphologyAttributes = root.value("attributes").toObject();
  } else {
    return fail("top level", "neither node-link (\"nodes\", \"links\") nor Cytoscape-style (\"elements\") JSON");
  }

  internal::ValuePolicy policy(sourceName);
  QHash<QString, unsigned int> indexOfNode;
  std::vector<std::string> ids;
  internal::AttributeColumns nodeColumns, edgeColumns;
  std::vector<Coord> positions(nodeItems.size());
  bool anyPosition = false;
  for (size_t i = 0; i < nodeItems.size(); ++i) {
    const Item& item = nodeItems[i];
    QString id;
    if (!idText(item.attributes.value("id"), id)) return fail(item.where, "a node without an \"id\" (a string or a number)");
    if (indexOfNode.contains(id)) return fail(item.where, "the node id '" + id.toStdString() + "' is used twice");
    indexOfNode.insert(id, static_cast<unsigned int>(i));
    ids.push_back(id.toStdString());
    for (auto it = item.attributes.begin(); it != item.attributes.end(); ++it)
      if (it.key() != QLatin1String("id")) store(nodeColumns, nodeItems.size(), i, it.key(), it.value());
    if (cytoscape && item.position.contains("x") && item.position.contains("y")) {
      double v[3] = {0, 0, 0};
      const char* axes[3] = {"x", "y", "z"};
      bool usable = true;
      // Only z can be absent here, and it then stays 0. The first unusable axis ends the loop and
      // drops the whole position, while the node itself is kept. With x 10 and y 20 the node lands
      // at (10, -20, 0).
      for (int a = 0; a < 3 && usable; ++a) {
        const QJsonValue given = item.position.value(axes[a]);
        if (given.isUndefined()) continue;
        // A value that is not a number is passed on as JSON text, wrapped in an array because a
        // QJsonDocument needs an array or object as its root: "a" becomes ["a"].
        const std::string text = given.isDouble() ? internal::numberText(given.toDouble())
                                                  : QJsonDocument(QJsonArray{given}).toJson(QJsonDocument::Compact).toStdString();
        usable = policy.coordinate(internal::nodeWhere(ids.back()), std::string("position.") + axes[a], text, v[a]);
      }
      if (usable) {
        // Screen coordinates: y points down.
        positions[i] = Coord(static_cast<float>(v[0]), static_cast<float>(-v[1]), static_cast<float>(v[2]));
        anyPosition = true;
      }
    }
  }
  std::vector<std::pair<unsigned int, unsigned int>> ends;
  ends.reserve(edgeItems.size());
  for (size_t i = 0; i < edgeItems.size(); ++i) {
    const Item& item = edgeItems[i];
    QString source, target;
    if (!idText(item.attributes.value("source"), source) || !idText(item.attributes.value("target"), target))
      return fail(item.where, "a link needs a \"source\" and a \"target\"");
    // The map already holds all the nodes, so an edge may stand before its ends in a mixed
    // "elements" array.
    auto s = indexOfNode.find(source), t = indexOfNode.find(target);
    if (s == indexOfNode.end()) return fail(item.where, "an edge from the unknown node '" + source.toStdString() + "'");
    if (t == indexOfNode.end()) return fail(item.where, "an edge to the unknown node '" + target.toStdString() + "'");
    ends.emplace_back(*s, *t);
    // The ends are already recorded in `ends`. The id of a Cytoscape edge is left out too, while
    // that of a node-link edge is kept as an attribute.
    for (auto it = item.attributes.begin(); it != item.attributes.end(); ++it)
      if (it.key() != QLatin1String("source") && it.key() != QLatin1String("target") &&
          !(cytoscape && it.key() == QLatin1String("id")))
        store(edgeColumns, edgeItems.size(), i, it.key(), it.value());
  }

  std::unique_ptr<Graph> graph(newGraph());
  // Only the name is taken from this object. A missing object reads as an empty one and gives an
  // empty name.
  const QJsonObject graphAttributes = cytoscape               ? root.value("data").toObject()
                                      : !graphologyAttributes.isEmpty() ? graphologyAttributes
                                                                        : root.value("graph").toObject();
  graph->setName(graphAttributes.value("name").toString().toStdString());
  std::vector<node> nodes;
  std::vector<edge> edges;
  // `ends` refers to nodes by their place in nodeItems, so `nodes` has to follow that order; the
  // names, columns and positions stored below rely on it as well.
  internal::addIndexedElements(graph.get(), ids.size(), ends, nodes, edges);
  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (size_t i = 0; i < nodes.size(); ++i) names->setNodeValue(nodes[i], ids[i]);
  // A "name" attribute is kept as internal::NAME_ATTRIBUTE (shown as the label when there is no
  // "label"): the id stays the name.
  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), directed);
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);
  internal::RolesGiven given;
  // Once one node has a position, the layout is written for all of them, with the default Coord
  // for those without. given.layout must be set before applyDrawingRoles, which receives it.
  if (anyPosition) {
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    for (size_t i = 0; i < nodes.size(); ++i) layout->setNodeValue(nodes[i], positions[i]);
    given.layout = true;
  }
  info.directed = directed;
  info.hasPositions = internal::applyDrawingRoles(graph.get(), given, sourceName);
  return graph.release();
}

} // namespace zvr
