#include "host/core/GraphmlImport.h"

#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"
#include "host/core/internal/ValuePolicy.h"

#include <QByteArray>
#include <QHash>
#include <QXmlStreamReader>

#include <QtGlobal>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zvr {

namespace {

enum class KeyType { TEXT, NUMBER, BOOLEAN, GRAPHICS };

struct Key {
  std::string name;
  KeyType type = KeyType::TEXT;
  bool forNodes = true, forEdges = true, forGraph = false;
  bool hasDefault = false;
  std::string defaultValue;
  size_t nodeColumn = SIZE_MAX, edgeColumn = SIZE_MAX; // its column once it has one
};

/// The drawing yEd's graphics gave one node or edge.
struct Drawn {
  double x = 0, y = 0, width = 0, height = 0;
  bool hasGeometry = false, hasColor = false;
  Color color;
  std::string label;
  bool hasLabel = false;
  double lineWidth = 0;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// yEd's "#RRGGBB" or "#RRGGBBAA".
bool readHexColor(const std::string& text, Color& color) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  unsigned char v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    v[i / 2] = static_cast<unsigned char>(high * 16 + low);
  }
  color = Color(v[0], v[1], v[2], v[3]);
  return true;
}

/// An edge as read: its ends' node indexes, or NO_NODE for an end not declared yet (a node may
/// come after its edges), looked up by name once the whole file is read.
struct PendingEdge {
  static constexpr unsigned int NO_NODE = ~0u;
  unsigned int source, target;
  qint64 line;
  char directed;
};
struct ForwardEnds {
  size_t edge;
  std::string source, target; // "" for an end already known
};

/// `text` in UTF-8 into `out` (whose room is reused): what QString::toStdString() gives, without
/// its two temporary copies when the text is ASCII, as a GraphML file's ids and values mostly are.
void utf8Of(const QStringRef& text, std::string& out) {
  const QChar* chars = text.unicode();
  const int size = text.size();
  out.resize(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) {
    const ushort c = chars[i].unicode();
    if (c >= 0x80) {
      const QByteArray utf8 = text.toUtf8();
      out.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
      return;
    }
    out[static_cast<size_t>(i)] = static_cast<char>(c);
  }
}
void utf8Of(const QString& text, std::string& out) { utf8Of(QStringRef(&text), out); }

} // namespace

Graph* importGraphml(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                     GraphFileInfo& info) {
  QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())));
  auto failAt = [&](qint64 line, const std::string& message) {
    errorMessage = sourceName + ":" + std::to_string(line) + ": " + message;
    return nullptr;
  };
  auto fail = [&](const std::string& message) { return failAt(xml.lineNumber(), message); };
  internal::ValuePolicy policy(sourceName);

  QHash<QString, Key> keys;
  std::pair<QString, Key*> lastKeys[2] = {{QString(), nullptr}, {QString(), nullptr}};
  std::vector<std::string> unknownTypes;
  internal::AttributeColumns nodeColumns, edgeColumns;
  std::vector<std::string> nodeIds;
  absl::flat_hash_map<std::string, unsigned int> indexOfNode;
  std::vector<PendingEdge> pending;
  std::vector<ForwardEnds> forward;
  std::string sourceText, targetText, valueText; // room reused from one element to the next
  // Only the elements that have yEd graphics get a Drawn (these vectors stop at the last one).
  std::vector<Drawn> nodeDrawn, edgeDrawn;
  bool anyGeometry = false, anyColor = false, anyEdgeColor = false, anyLineWidth = false;
  bool sawRoot = false, sawGraph = false, directed = true;
  std::string graphName;
  unsigned long hyperedges = 0, ports = 0, nestedGraphs = 0;
  enum { NONE, NODE, EDGE } current = NONE;
  int graphDepth = 0;
  size_t currentIndex = 0;
  auto where = [&]() {
    if (current == NODE) return internal::nodeWhere(nodeIds[currentIndex]);
    const PendingEdge& e = pending[currentIndex];
    std::string source, target;
    if (e.source != PendingEdge::NO_NODE) source = nodeIds[e.source];
    if (e.target != PendingEdge::NO_NODE) target = nodeIds[e.target];
    if (!forward.empty() && forward.back().edge == currentIndex) {
      if (source.empty()) source = forward.back().source;
      if (target.empty()) target = forward.back().target;
    }
    return internal::edgeWhere(source, target, e.directed != 0);
  };
  auto drawnOf = [&](std::vector<Drawn>& drawn) -> Drawn& {
    if (drawn.size() <= currentIndex) drawn.resize(currentIndex + 1);
    return drawn[currentIndex];
  };

  // yEd's graphics inside a <data>: read until its end.
  auto readGraphics = [&]() {
    Drawn& d = drawnOf(current == NODE ? nodeDrawn : edgeDrawn);
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement()) {
        --depth;
        continue;
      }
      if (!xml.isStartElement()) continue;
      ++depth;
      const QStringRef name = xml.name();
      const QXmlStreamAttributes a = xml.attributes();
      if (current == NODE && name == QLatin1String("Geometry")) {
        double v[4] = {0, 0, 0, 0};
        const char* axes[4] = {"x", "y", "width", "height"};
        bool usable = true;
        for (int i = 0; i < 4 && usable; ++i)
          usable = policy.number(where(), std::string("y:Geometry ") + axes[i], a.value(axes[i]).toString().toStdString(),
                                 i < 2 ? -internal::ValuePolicy::MAX_COORDINATE : 0,
                                 i < 2 ? internal::ValuePolicy::MAX_COORDINATE : internal::ValuePolicy::MAX_SIDE, v[i],
                                 i < 2 ? "the node is left at the origin" : "the node keeps the default size");
        if (usable) {
          d.x = v[0];
          d.y = v[1];
          d.width = v[2];
          d.height = v[3];
          d.hasGeometry = anyGeometry = true;
        }
      } else if (current == NODE && name == QLatin1String("Fill") && a.value("transparent") != QLatin1String("true") &&
                 a.hasAttribute("color")) {
        const std::string text = a.value("color").toString().toStdString();
        if (readHexColor(text, d.color)) d.hasColor = anyColor = true;
        else policy.reject(where(), "y:Fill color", text, "the node keeps the default colour");
      } else if (current == NODE && name == QLatin1String("NodeLabel") && !d.hasLabel) {
        d.label = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString();
        d.hasLabel = true;
        --depth; // readElementText consumed the end
      } else if (current == EDGE && name == QLatin1String("LineStyle")) {
        if (a.hasAttribute("color")) {
          const std::string text = a.value("color").toString().toStdString();
          if (readHexColor(text, d.color)) d.hasColor = anyEdgeColor = true;
          else policy.reject(where(), "y:LineStyle color", text, "the edge keeps the default colour");
        }
        double w;
        if (a.hasAttribute("width") &&
            policy.number(where(), "y:LineStyle width", a.value("width").toString().toStdString(), 0, 1000, w,
                          "the edge keeps the default width")) {
          d.lineWidth = w;
          anyLineWidth = true;
        }
      }
    }
  };

  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QStringRef name = xml.name();
      const QXmlStreamAttributes a = xml.attributes();
      if (!sawRoot) {
        if (name != QLatin1String("graphml")) return fail("not a GraphML file (the root element is not <graphml>)");
        sawRoot = true;
      } else if (name == QLatin1String("key")) {
        Key key;
        const QString id = a.value("id").toString();
        if (id.isEmpty()) return fail("a <key> without an id");
        key.name = (a.hasAttribute("attr.name") ? a.value("attr.name") : a.value("id")).toString().toStdString();
        const QStringRef kind = a.value("for");
        key.forNodes = kind.isEmpty() || kind == QLatin1String("node") || kind == QLatin1String("all");
        key.forEdges = kind.isEmpty() || kind == QLatin1String("edge") || kind == QLatin1String("all");
        key.forGraph = kind == QLatin1String("graph") || kind == QLatin1String("all");
        const QString type = a.value("attr.type").toString();
        if (a.hasAttribute("yfiles.type")) key.type = KeyType::GRAPHICS;
        else if (type == "int" || type == "long" || type == "float" || type == "double") key.type = KeyType::NUMBER;
        else if (type == "boolean") key.type = KeyType::BOOLEAN;
        else if (!type.isEmpty() && type != "string") unknownTypes.push_back(key.name + " (" + type.toStdString() + ")");
        auto stored = keys.insert(id, key);
        // Its <default>, if any, before the key ends.
        while (!xml.atEnd()) {
          xml.readNext();
          if (xml.isEndElement() && xml.name() == QLatin1String("key")) break;
          if (xml.isStartElement() && xml.name() == QLatin1String("default")) {
            stored->defaultValue = xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
            stored->hasDefault = true;
          }
        }
      } else if (name == QLatin1String("graph")) {
        if (current != NONE || graphDepth > 0) {
          ++nestedGraphs;
          xml.skipCurrentElement();
          continue;
        }
        if (sawGraph) return fail("a second <graph>; a file holds one graph");
        sawGraph = true;
        graphDepth = 1;
        directed = a.value("edgedefault") != QLatin1String("undirected");
      } else if (name == QLatin1String("node") && graphDepth > 0) {
        std::string id;
        utf8Of(a.value("id"), id);
        if (id.empty()) return fail("a <node> without an id");
        if (!indexOfNode.emplace(id, static_cast<unsigned int>(nodeIds.size())).second)
          return fail("the node id '" + id + "' is used twice");
        currentIndex = nodeIds.size();
        nodeIds.push_back(id);
        current = NODE;
      } else if (name == QLatin1String("edge") && graphDepth > 0) {
        utf8Of(a.value("source"), sourceText);
        utf8Of(a.value("target"), targetText);
        if (sourceText.empty() || targetText.empty()) return fail("an <edge> without a source or a target");
        auto s = indexOfNode.find(sourceText), t = indexOfNode.find(targetText);
        PendingEdge e{s != indexOfNode.end() ? s->second : PendingEdge::NO_NODE,
                      t != indexOfNode.end() ? t->second : PendingEdge::NO_NODE, xml.lineNumber(), static_cast<char>(directed)};
        if (e.source == PendingEdge::NO_NODE || e.target == PendingEdge::NO_NODE)
          forward.push_back(ForwardEnds{pending.size(), e.source == PendingEdge::NO_NODE ? sourceText : std::string(),
                                        e.target == PendingEdge::NO_NODE ? targetText : std::string()});
        if (a.hasAttribute("directed")) {
          const QStringRef d = a.value("directed");
          if (d == QLatin1String("true") || d == QLatin1String("1")) e.directed = 1;
          else if (d == QLatin1String("false") || d == QLatin1String("0")) e.directed = 0;
          else return fail("directed=\"" + d.toString().toStdString() + "\" is neither true nor false");
        }
        currentIndex = pending.size();
        pending.push_back(e);
        current = EDGE;
      } else if (name == QLatin1String("hyperedge")) {
        ++hyperedges;
        xml.skipCurrentElement();
      } else if (name == QLatin1String("port")) {
        ++ports;
        xml.skipCurrentElement();
      } else if (name == QLatin1String("data")) {
        const QStringRef keyRef = a.value("key");
        // The key of the last <data> is most often this one's too (or the one before it).
        if (lastKeys[0].second == nullptr || keyRef != lastKeys[0].first) std::swap(lastKeys[0], lastKeys[1]);
        if (lastKeys[0].second == nullptr || keyRef != lastKeys[0].first) {
          const QString keyId = keyRef.toString();
          auto found = keys.find(keyId);
          lastKeys[0] = {keyId, found != keys.end() ? &*found : nullptr};
          if (found == keys.end()) lastKeys[0].first.clear(); // not kept: a later <key> may declare it
        }
        const QString keyId = lastKeys[0].second != nullptr ? QString() : keyRef.toString();
        Key* key = lastKeys[0].second;
        if (key != nullptr && key->type == KeyType::GRAPHICS) {
          if (current != NONE) readGraphics();
          else xml.skipCurrentElement();
          continue;
        }
        utf8Of(xml.readElementText(QXmlStreamReader::IncludeChildElements), valueText);
        const std::string title = key != nullptr ? std::string() : keyId.toStdString();
        const std::string& titleText = key != nullptr ? key->name : title;
        if (current == NONE) {
          if (titleText == "name") graphName = valueText;
          continue;
        }
        std::string text = valueText;
        if (key != nullptr && key->type == KeyType::NUMBER) {
          double v;
          if (!internal::readFiniteNumber(text, v))
            return fail("the value '" + text.substr(0, 64) + "' of the numeric attribute '" + titleText + "' is not a number");
        } else if (key != nullptr && key->type == KeyType::BOOLEAN) {
          if (text == "1") text = "true";
          else if (text == "0") text = "false";
        }
        auto& columns = current == NODE ? nodeColumns : edgeColumns;
        const size_t count = current == NODE ? nodeIds.size() : pending.size();
        size_t* known = key == nullptr ? nullptr : current == NODE ? &key->nodeColumn : &key->edgeColumn;
        internal::AttributeColumn* column;
        if (known != nullptr && *known != SIZE_MAX) {
          column = &columns.all()[*known];
        } else {
          column = &columns.column(titleText, count);
          if (known != nullptr) *known = static_cast<size_t>(column - columns.all().data());
        }
        column->setText(currentIndex, std::move(text));
      }
    } else if (xml.isEndElement()) {
      const QStringRef name = xml.name();
      if (name == QLatin1String("node") || name == QLatin1String("edge")) current = NONE;
      else if (name == QLatin1String("graph")) graphDepth = 0;
    }
  }
  if (xml.hasError()) return fail(xml.errorString().toStdString());
  if (!sawRoot) return fail("not a GraphML file (no <graphml> element)");
  if (!sawGraph) return fail("no <graph> in the file");
  if (!unknownTypes.empty()) {
    std::string list;
    for (const std::string& t : unknownTypes) list += (list.empty() ? "" : ", ") + t;
    qWarning("%s: attributes of types this reader does not know are read as text: %s", sourceName.c_str(), list.c_str());
  }
  if (hyperedges + ports + nestedGraphs > 0)
    qWarning("%s: not kept: %lu hyperedges, %lu ports, %lu nested graphs", sourceName.c_str(), hyperedges, ports,
             nestedGraphs);

  std::vector<std::pair<unsigned int, unsigned int>> ends;
  ends.reserve(pending.size());
  std::vector<char> edgeDirected;
  edgeDirected.reserve(pending.size());
  for (const ForwardEnds& f : forward) {
    PendingEdge& e = pending[f.edge];
    if (e.source == PendingEdge::NO_NODE) {
      auto s = indexOfNode.find(f.source);
      if (s == indexOfNode.end()) return failAt(e.line, "an edge from the unknown node '" + f.source + "'");
      e.source = s->second;
    }
    if (e.target == PendingEdge::NO_NODE) {
      auto t = indexOfNode.find(f.target);
      if (t == indexOfNode.end()) return failAt(e.line, "an edge to the unknown node '" + f.target + "'");
      e.target = t->second;
    }
  }
  for (const PendingEdge& e : pending) {
    ends.emplace_back(e.source, e.target);
    edgeDirected.push_back(e.directed);
  }
  pending = {};
  forward = {};

  std::unique_ptr<Graph> graph(newGraph());
  graph->setName(graphName);
  std::vector<node> nodes;
  std::vector<edge> edges;
  internal::addIndexedElements(graph.get(), nodeIds.size(), ends, nodes, edges);
  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (size_t i = 0; i < nodes.size(); ++i) names->setNodeValue(nodes[i], nodeIds[i]);

  // Declared keys: their type, and their <default> where an element gives no value.
  auto declare = [&](internal::AttributeColumns& columns, bool forNodes, size_t count) {
    for (const Key& k : keys) {
      if (k.type == KeyType::GRAPHICS || !(forNodes ? k.forNodes : k.forEdges)) continue;
      if (k.hasDefault) {
        internal::AttributeColumn& c = columns.column(k.name, count);
        for (size_t i = 0; i < count; ++i)
          if (!c.present[i]) c.setText(i, k.defaultValue);
      }
    }
    for (internal::AttributeColumn& c : columns.all())
      for (const Key& k : keys)
        if (k.name == c.name && (forNodes ? k.forNodes : k.forEdges)) {
          if (k.type == KeyType::TEXT) c.typedText = true;
          if (k.type == KeyType::BOOLEAN) c.typedBoolean = true;
        }
  };
  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  declare(nodeColumns, true, nodes.size());
  declare(edgeColumns, false, edges.size());
  const bool allUndirected = !edgeDirected.empty() && std::none_of(edgeDirected.begin(), edgeDirected.end(), [](char d) { return d != 0; });
  const bool graphDirected = edgeDirected.empty() ? directed : !allUndirected && (directed || std::all_of(edgeDirected.begin(), edgeDirected.end(), [](char d) { return d != 0; }));
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), graphDirected, edges, edgeDirected);
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);

  internal::RolesGiven given;
  if (anyGeometry) {
    // yEd: the top-left corner in screen coordinates (y down); the drawing takes centres, y up.
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    for (size_t i = 0; i < nodeDrawn.size(); ++i) {
      const Drawn& d = nodeDrawn[i];
      if (!d.hasGeometry) continue;
      layout->setNodeValue(nodes[i], Coord(static_cast<float>(d.x + d.width / 2), static_cast<float>(-(d.y + d.height / 2)), 0.f));
      if (d.width > 0 && d.height > 0)
        sizes->setNodeValue(nodes[i], Size(static_cast<float>(d.width), static_cast<float>(d.height),
                                           static_cast<float>(std::min(d.width, d.height))));
    }
    given.layout = given.size = true;
  }
  if (anyColor || anyEdgeColor) {
    auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    for (size_t i = 0; i < nodeDrawn.size(); ++i)
      if (nodeDrawn[i].hasColor) colors->setNodeValue(nodes[i], nodeDrawn[i].color);
    for (size_t i = 0; i < edgeDrawn.size(); ++i)
      if (edgeDrawn[i].hasColor) colors->setEdgeValue(edges[i], edgeDrawn[i].color);
    given.color = anyColor;
  }
  if (anyLineWidth) {
    auto* penWidths = graph->getLocalProperty<DoubleProperty>(propertyNames::PEN_WIDTH);
    penWidths->setAllEdgeValue(1.0);
    for (size_t i = 0; i < edgeDrawn.size(); ++i)
      if (edgeDrawn[i].lineWidth > 0) penWidths->setEdgeValue(edges[i], edgeDrawn[i].lineWidth);
  }
  info.directed = graphDirected;
  info.hasPositions = internal::applyDrawingRoles(graph.get(), given, sourceName);
  // yEd's label is the node's label unless a "label" attribute says otherwise.
  if (!graph->existProperty("label")) {
    auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
    for (size_t i = 0; i < nodeDrawn.size(); ++i)
      if (nodeDrawn[i].hasLabel) labels->setNodeValue(nodes[i], nodeDrawn[i].label);
  }
  return graph.release();
}

} // namespace zvr
