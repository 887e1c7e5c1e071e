/*
 * Reads and writes graphs as JSON. Reading hands the bytes to importJsonGraph; writing gathers the
 * graph into a GraphWriteModel, turns it into a tree of Qt JSON objects and returns the text in
 * the list of output files. The path's extension picks between the two writers. Each takes the
 * model by value, since addRoleColumns changes it, and then walks nodes and edges by index:
 * columns, ids and ends are parallel arrays, and an attribute is written only where its column is
 * marked present.
 */
#include "host/core/formats/JsonFormat.h"

#include "host/core/JsonGraphImport.h"
#include "host/core/internal/ContentSniffing.h"
#include "host/core/internal/GraphWriteModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace zvr {

namespace {

using namespace internal;

// Callers check c.present[i] first, because an absent entry has no meaningful value to convert.
// Text is read from c.texts, the three other kinds from c.numbers.
QJsonValue jsonValue(const WriteColumn& c, size_t i) {
  switch (c.kind) {
  case ValueKind::NUMBER: return c.numbers[i];
  case ValueKind::INTEGER: return static_cast<qint64>(c.numbers[i]);
  case ValueKind::BOOLEAN: return c.numbers[i] != 0;
  case ValueKind::TEXT: break;
  }
  return QString::fromStdString(c.texts[i]);
}

/// The member name of an attribute; the names the document keeps for the structure get a "_"
/// after them.
QString memberName(const std::string& name, bool forNode) {
  // The reserved names differ by element: a node's "id" becomes "id_" and an edge's "key" becomes
  // "key_", while a node attribute called "source" keeps its name.
  if (forNode ? name == "id" : name == "source" || name == "target" || name == "key")
    return QString::fromStdString(name + "_");
  return QString::fromStdString(name);
}

// node-link JSON as networkx's node_link_data writes it.
std::string writeJson(GraphWriteModel m) {
  addRoleColumns(m, true);
  QJsonArray nodes, links;
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    QJsonObject o;
    for (const WriteColumn& c : m.nodeColumns)
      if (c.present[i]) o.insert(memberName(c.name, true), jsonValue(c, i));
    // Inserting into a QJsonObject replaces a member of the same name, so an attribute called "id"
    // would be lost here had memberName() not renamed it.
    o.insert("id", QString::fromStdString(m.ids[i]));
    nodes.append(o);
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    QJsonObject o;
    for (const WriteColumn& c : m.edgeColumns)
      if (c.present[i]) o.insert(memberName(c.name, false), jsonValue(c, i));
    // The ends are node indexes; going through m.ids makes each link name the same id that its
    // node object carries.
    o.insert("source", QString::fromStdString(m.ids[m.ends[i].first]));
    o.insert("target", QString::fromStdString(m.ids[m.ends[i].second]));
    links.append(o);
  }
  QJsonObject graphAttributes;
  if (!m.name.empty()) graphAttributes.insert("name", QString::fromStdString(m.name));
  QJsonObject root;
  root.insert("directed", m.directed);
  root.insert("multigraph", m.hasMultiEdges);
  root.insert("graph", graphAttributes);
  root.insert("nodes", nodes);
  root.insert("links", links);
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

// Cytoscape-style JSON (Cytoscape.js's cy.json() elements, Cytoscape's .cyjs): the attributes in
// each element's "data", positions in "position" with y pointing down as on screen.
std::string writeCytoscapeJson(GraphWriteModel m) {
  addRoleColumns(m, true);
  QJsonArray nodes, edges;
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    QJsonObject data, position;
    for (const WriteColumn& c : m.nodeColumns) {
      if (!c.present[i]) continue;
      // Only NUMBER columns feed the position; an "x" of another kind stays an ordinary data
      // member. The sign of y flips, so 2.5 is written as -2.5.
      if (c.name == "x" && c.kind == ValueKind::NUMBER) position.insert("x", c.numbers[i]);
      else if (c.name == "y" && c.kind == ValueKind::NUMBER) position.insert("y", -c.numbers[i]);
      else data.insert(memberName(c.name, true), jsonValue(c, i));
    }
    data.insert("id", QString::fromStdString(m.ids[i]));
    QJsonObject element{{"data", data}};
    if (position.contains("x") && position.contains("y")) element.insert("position", position);
    nodes.append(element);
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    QJsonObject data;
    // Edges here carry an "id" of their own, which memberName() does not reserve for edges, so
    // that name is handled separately.
    for (const WriteColumn& c : m.edgeColumns)
      if (c.present[i]) data.insert(c.name == "id" ? QStringLiteral("id_") : memberName(c.name, false), jsonValue(c, i));
    // The edge's index makes its id: e0, e1 and so on, unique among the edges.
    data.insert("id", QStringLiteral("e%1").arg(static_cast<qulonglong>(i)));
    data.insert("source", QString::fromStdString(m.ids[m.ends[i].first]));
    data.insert("target", QString::fromStdString(m.ids[m.ends[i].second]));
    edges.append(QJsonObject{{"data", data}});
  }
  QJsonObject graphData{{"directed", m.directed}};
  if (!m.name.empty()) graphData.insert("name", QString::fromStdString(m.name));
  QJsonObject root;
  root.insert("data", graphData);
  root.insert("elements", QJsonObject{{"nodes", nodes}, {"edges", edges}});
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

class JsonFormat : public GraphFormatModule {
public:
  const GraphFormatDescription& description() const override {
    using C = GraphFormatCapabilities;
    static const GraphFormatDescription d{
        "JSON",
        {"json", "cyjs"},
        "node-link ({\"nodes\", \"links\"}), Cytoscape-style ({\"elements\"}) or graphology JSON; written as node-link (.cyjs: Cytoscape-style)",
        C(C::READ | C::WRITE | C::POSITIONS | C::COLORS | C::SIZES | C::GRAPH_ATTRIBUTES | C::TYPED_ATTRIBUTES |
          C::DIRECTION),
        GraphFormat::JSON};
    return d;
  }

  // The file name plays no part: an opening brace or bracket scores 90, whatever follows it.
  int detect(const std::string& head, const std::string&) const override {
    const char first = firstCharacter(head);
    return first == '{' || first == '[' ? 90 : 0;
  }

  Graph* read(const std::string& bytes, const std::string& sourceName, const GraphReadOptions&, std::string& error,
              GraphFileInfo& info) const override {
    return importJsonGraph(bytes, sourceName, error, info);
  }

  // Nothing is written to disk here: the text is appended to files together with its path. The
  // error string stays untouched, as the result is true in every case.
  bool write(Graph* graph, const GraphWriteOptions& options, const std::string& path,
             std::vector<GraphOutputFile>& files, std::string&) const override {
    // A .cyjs file is Cytoscape's; every other name gets node-link.
    const bool cytoscape = hasExtension(path, {"cyjs"});
    GraphWriteModel m = gatherWriteModel(graph, options.directed);
    files.push_back({path, cytoscape ? writeCytoscapeJson(std::move(m)) : writeJson(std::move(m))});
    return true;
  }
};

} // namespace

// The module is built on the first call and shared by later ones, so callers may keep the
// reference.
const GraphFormatModule& jsonFormat() {
  static const JsonFormat module;
  return module;
}

} // namespace zvr
