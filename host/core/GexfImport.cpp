/*
 * Turns GEXF bytes into a new graph in two phases: one pass over the XML stream that only fills
 * plain vectors and columns, then the building of the graph from them. During the pass, the open
 * node or edge and the attribute being declared tell what an inner element belongs to. An
 * element's index, in order of appearance, ties together its id, ends, drawing and column values.
 * Every failure is found before the second phase, so none leaves a graph to free. Building starts
 * from defaults, and the file's own values are written over them.
 */
#include "host/core/GexfImport.h"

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

#include <cmath>
#include <memory>

namespace zvr {

namespace {

// What one attribute declaration says. It is kept under its id, which values refer to, while the
// property they end up in is named by the title.
struct Declared {
  std::string title;
  // Never true together with boolean, as both come from the same type word; with both false the
  // attribute is text.
  bool numeric = false;
  bool boolean = false;
  // Tells a missing default from an empty one, which is a value like any other.
  bool hasDefault = false;
  std::string defaultValue; // <default> of the declaration
};

// Names match exactly, case included. A type not listed, or a missing one, is not numeric, and its
// values are then not checked as numbers.
bool isNumericType(const QStringRef& type) {
  return type == QLatin1String("integer") || type == QLatin1String("long") || type == QLatin1String("float") ||
         type == QLatin1String("double") || type == QLatin1String("short") || type == QLatin1String("byte") ||
         type == QLatin1String("biginteger") || type == QLatin1String("bigdecimal");
}

// Clamps before the cast, which could otherwise wrap: 300 gives 255 and -3 gives 0. Halves round
// up, so an alpha of 0.5, scaled to 127.5, gives 128.
unsigned char channel(double v) { return static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, v)))); }

// Either case is accepted; -1 makes readHex refuse the whole text.
int hexDigit(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

/// A GEXF 1.3 colour "#rrggbb" (or "rrggbb").
bool readHex(QStringRef text, unsigned char rgb[3]) {
  if (text.startsWith('#')) text = text.mid(1);
  // Keeps the six reads below in range. Short forms such as #f80 and eight-digit colours are
  // refused.
  if (text.size() != 6) return false;
  for (int i = 0; i < 3; ++i) {
    const int high = hexDigit(text.at(2 * i)), low = hexDigit(text.at(2 * i + 1));
    if (high < 0 || low < 0) return false;
    // Two digits make a channel: in #ff8000, ff is 15 * 16 + 15 = 255, 80 is 128 and 00 is 0. A
    // bad digit further on still returns false, so rgb counts only when the result is true.
    rgb[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

/// The drawing a <viz:*> element gave one node or edge.
struct Drawn {
  // The origin is also a valid position, so hasPosition tells whether one was given.
  Coord position{0.f, 0.f, 0.f};
  Color color;
  // 0 stands for none given, which is why there is no flag for it.
  double size = 0;       // node side; edge thickness
  bool hasPosition = false, hasColor = false;
};

} // namespace

// On failure the result is null and info is left untouched. Nodes must come before the edges that
// name them.
Graph* importGexf(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                  GraphFileInfo& info) {
  // fromRawData does not copy: the reader works on the caller's bytes, which must stay as they are
  // until the parse is over.
  QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())));
  // Returns nullptr so that callers can return its result directly. The line reported is where the
  // reader stands at the call.
  auto fail = [&](const std::string& message) {
    errorMessage = sourceName + ":" + std::to_string(xml.lineNumber()) + ": " + message;
    return nullptr;
  };
  internal::ValuePolicy policy(sourceName);

  // Keyed by attribute id, with nodes and edges apart because both classes may use the same id.
  QHash<QString, Declared> nodeDeclared, edgeDeclared;
  internal::AttributeColumns nodeColumns, edgeColumns;
  std::vector<std::string> nodeIds;
  // Index into nodeIds; it serves both to refuse a repeated id and to resolve the ends of edges.
  QHash<QString, unsigned int> indexOfNode;
  // Ends as indices into nodeIds. edgeDirected and edgeDrawn grow in step with it, one entry per
  // edge.
  std::vector<std::pair<unsigned int, unsigned int>> ends;
  std::vector<char> edgeDirected;
  std::vector<Drawn> nodeDrawn, edgeDrawn;
  // Set once some element gave a usable value of that kind; the matching drawing property is
  // written from the file only then.
  bool anyPosition = false, anyColor = false, anySize = false, anyEdgeColor = false, anyThickness = false;
  bool sawGexf = false, sawGraph = false, directed = true, warnedDynamic = false;
  QString attributesClass; // "node" or "edge" inside <attributes>
  Declared* declaring = nullptr; // the <attribute> whose <default> may follow
  // The element whose children are being read. currentIndex has a meaning only while this is not
  // NONE.
  enum { NONE, NODE, EDGE } current = NONE;
  size_t currentIndex = 0;
  // Names the open element in warnings. It must not be called while current is NONE, since
  // currentIndex would be taken for an edge's.
  auto where = [&]() {
    if (current == NODE) return internal::nodeWhere(nodeIds[currentIndex]);
    const auto& e = ends[currentIndex];
    return internal::edgeWhere(nodeIds[e.first], nodeIds[e.second], edgeDirected[currentIndex] != 0);
  };
  // Values of a dynamic graph (spells, start/end times) are read as their last value.
  auto noteDynamic = [&]() {
    if (warnedDynamic) return;
    warnedDynamic = true;
    qWarning("%s: the graph is dynamic; each value is read as the last one given, spells are not kept",
             sourceName.c_str());
  };

  // atEnd is also true after an XML error, so malformed input leaves the loop and is reported by
  // the hasError test after it.
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      // The local name, without its prefix: viz:position arrives here as position.
      const QStringRef name = xml.name();
      const QXmlStreamAttributes a = xml.attributes();
      if (!sawGexf) {
        if (name != QLatin1String("gexf")) return fail("not a GEXF file (the root element is not <gexf>)");
        sawGexf = true;
      } else if (name == QLatin1String("graph")) {
        if (sawGraph) return fail("a second <graph>; a file holds one graph");
        sawGraph = true;
        // Anything but "undirected", a missing attribute included, means directed. Edges without a
        // type of their own take this value.
        directed = a.value("defaultedgetype") != QLatin1String("undirected");
        if (a.value("mode") == QLatin1String("dynamic")) noteDynamic();
      } else if (name == QLatin1String("attributes")) {
        attributesClass = a.value("class").toString();
        if (a.value("mode") == QLatin1String("dynamic")) noteDynamic();
      } else if (name == QLatin1String("attribute") && current == NONE) {
        Declared d;
        const QString id = a.value("id").toString();
        d.title = (a.hasAttribute("title") ? a.value("title") : a.value("id")).toString().toStdString();
        d.numeric = isNumericType(a.value("type"));
        d.boolean = a.value("type") == QLatin1String("boolean");
        if (id.isEmpty()) return fail("an <attribute> without an id");
        // A class other than edge, even a missing one, counts as node.
        auto& declared = attributesClass == QLatin1String("edge") ? edgeDeclared : nodeDeclared;
        // Points at the stored entry so that a default element inside the declaration can complete
        // it; the end of the declaration clears it.
        declaring = &*declared.insert(id, d);
      } else if (name == QLatin1String("default") && declaring != nullptr) {
        // Moves the reader to the closing tag of the default element, so the loop goes on after
        // it.
        declaring->defaultValue = xml.readElementText().toStdString();
        declaring->hasDefault = true;
      } else if (name == QLatin1String("node")) {
        const QString id = a.value("id").toString();
        if (id.isEmpty()) return fail("a <node> without an id");
        if (indexOfNode.contains(id)) return fail("the node id '" + id.toStdString() + "' is used twice");
        // Taken before the push, so it is the new node's own index. The per-node vectors get their
        // entry here, before any child element needs it.
        currentIndex = nodeIds.size();
        indexOfNode.insert(id, static_cast<unsigned int>(currentIndex));
        nodeIds.push_back(id.toStdString());
        nodeDrawn.emplace_back();
        current = NODE;
        if (a.hasAttribute("label"))
          nodeColumns.column("label", nodeIds.size()).setText(currentIndex, a.value("label").toString().toStdString());
      } else if (name == QLatin1String("edge")) {
        const QString source = a.value("source").toString(), target = a.value("target").toString();
        // Resolved at once, not after the pass, so an edge placed before one of its nodes is
        // refused as having an unknown end.
        auto s = indexOfNode.find(source), t = indexOfNode.find(target);
        if (source.isEmpty() || target.isEmpty()) return fail("an <edge> without a source or a target");
        if (s == indexOfNode.end()) return fail("an edge from the unknown node '" + source.toStdString() + "'");
        if (t == indexOfNode.end()) return fail("an edge to the unknown node '" + target.toStdString() + "'");
        currentIndex = ends.size();
        ends.emplace_back(*s, *t);
        edgeDrawn.emplace_back();
        const QStringRef type = a.value("type");
        // Directed and undirected edges may mix in one file. A mutual edge is kept as one directed
        // edge, not as two.
        if (type.isEmpty()) edgeDirected.push_back(directed);
        else if (type == QLatin1String("undirected")) edgeDirected.push_back(0);
        else if (type == QLatin1String("directed") || type == QLatin1String("mutual")) edgeDirected.push_back(1);
        else return fail("the edge type '" + type.toString().toStdString() + "' is none of directed, undirected, mutual");
        current = EDGE;
        if (a.hasAttribute("weight")) {
          // The number is only checked here, while the line is known; the column receives the
          // text.
          double w;
          if (!internal::readFiniteNumber(a.value("weight").toString().toStdString(), w))
            return fail("the edge weight '" + a.value("weight").toString().toStdString() + "' is not a number");
          edgeColumns.column("weight", ends.size()).setText(currentIndex, a.value("weight").toString().toStdString());
        }
        if (a.hasAttribute("label"))
          edgeColumns.column("label", ends.size()).setText(currentIndex, a.value("label").toString().toStdString());
        // GEXF 1.2's kind of a multi-edge (graphology writes an edge's "kind" attribute there).
        if (a.hasAttribute("kind"))
          edgeColumns.column("kind", ends.size()).setText(currentIndex, a.value("kind").toString().toStdString());
      } else if (name == QLatin1String("attvalue") && current != NONE) {
        // The id of the declaration, from "for" or, without it, from "id".
        const QString key = a.hasAttribute("for") ? a.value("for").toString() : a.value("id").toString();
        const auto& declared = current == NODE ? nodeDeclared : edgeDeclared;
        auto d = declared.find(key);
        // A value without a declaration is kept too, under its key. With a declaration of id 3
        // titled age, a value for 3 goes to the column age.
        const std::string title = d != declared.end() ? d->title : key.toStdString();
        const std::string value = a.value("value").toString().toStdString();
        if (d != declared.end() && d->numeric) {
          double v;
          if (!internal::readFiniteNumber(value, v))
            return fail("the value '" + value + "' of the numeric attribute '" + title + "' is not a number");
        }
        if (a.hasAttribute("start") || a.hasAttribute("end") || a.hasAttribute("startopen") || a.hasAttribute("endopen"))
          noteDynamic();
        auto& columns = current == NODE ? nodeColumns : edgeColumns;
        const size_t count = current == NODE ? nodeIds.size() : ends.size();
        // A later value of the same attribute replaces the earlier one, so of several dated values
        // the last in the file stays.
        columns.column(title, count).setText(currentIndex, value);
      } else if ((name == QLatin1String("spells") || name == QLatin1String("spell")) && current != NONE) {
        noteDynamic();
      } else if (current == NODE && name == QLatin1String("position")) {
        double v[3] = {0, 0, 0};
        const char* axes[3] = {"x", "y", "z"};
        bool usable = true;
        // Axes left out stay 0. One refused axis ends the loop and drops the whole position, so no
        // half-read point is kept.
        for (int i = 0; i < 3 && usable; ++i)
          if (a.hasAttribute(axes[i]))
            usable = policy.coordinate(where(), std::string("viz:position ") + axes[i], a.value(axes[i]).toString().toStdString(), v[i]);
        if (usable) {
          nodeDrawn[currentIndex].position = Coord(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
          nodeDrawn[currentIndex].hasPosition = true;
          anyPosition = true;
        }
      } else if (current != NONE && name == QLatin1String("color")) {
        const char* instead = current == NODE ? "the node keeps the default colour" : "the edge keeps the default colour";
        // Starts as opaque black. A hex text sets the first three channels, then r, g, b and a
        // replace single ones where given.
        double rgba[4] = {0, 0, 0, 1};
        bool usable = true;
        if (a.hasAttribute("hex")) {
          unsigned char rgb[3];
          usable = readHex(a.value("hex"), rgb);
          if (!usable) policy.reject(where(), "viz:color hex", a.value("hex").toString().toStdString(), instead);
          for (int i = 0; i < 3; ++i) rgba[i] = rgb[i];
        }
        const char* channels[4] = {"r", "g", "b", "a"};
        // The first three channels range from 0 to 255 but alpha from 0 to 1, so alpha alone is
        // scaled by 255 below.
        for (int i = 0; i < 4 && usable; ++i)
          if (a.hasAttribute(channels[i]))
            usable = policy.number(where(), std::string("viz:color ") + channels[i], a.value(channels[i]).toString().toStdString(),
                                   0, i == 3 ? 1 : 255, rgba[i], instead);
        if (usable) {
          Drawn& d = current == NODE ? nodeDrawn[currentIndex] : edgeDrawn[currentIndex];
          d.color = Color(channel(rgba[0]), channel(rgba[1]), channel(rgba[2]), channel(rgba[3] * 255));
          d.hasColor = true;
          (current == NODE ? anyColor : anyEdgeColor) = true;
        }
      } else if (current == NODE && name == QLatin1String("size")) {
        double v;
        // The lower bound keeps an accepted size above 0, the value that means none given.
        if (policy.number(where(), "viz:size value", a.value("value").toString().toStdString(), 1e-9,
                          internal::ValuePolicy::MAX_SIDE, v, "the node keeps the default size")) {
          nodeDrawn[currentIndex].size = v;
          anySize = true;
        }
      } else if (current == EDGE && name == QLatin1String("thickness")) {
        double v;
        if (policy.number(where(), "viz:thickness value", a.value("value").toString().toStdString(), 0, 1000, v,
                          "the edge keeps the default width")) {
          edgeDrawn[currentIndex].size = v;
          anyThickness = true;
        }
      }
    } else if (xml.isEndElement()) {
      const QStringRef name = xml.name();
      if (name == QLatin1String("node") || name == QLatin1String("edge")) current = NONE;
      if (name == QLatin1String("attributes")) attributesClass.clear();
      if (name == QLatin1String("attribute")) declaring = nullptr;
    }
  }
  // Comes before the two tests below, so that broken XML is reported as such and not as a missing
  // element.
  if (xml.hasError()) return fail(xml.errorString().toStdString());
  if (!sawGexf) return fail("not a GEXF file (no <gexf> element)");
  if (!sawGraph) return fail("no <graph> in the file");

  std::unique_ptr<Graph> graph(newGraph());
  std::vector<node> nodes;
  std::vector<edge> edges;
  // Gives nodes[i] for nodeIds[i] and edges[i] for ends[i]; the loops below rely on these matching
  // orders.
  internal::addIndexedElements(graph.get(), nodeIds.size(), ends, nodes, edges);
  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (size_t i = 0; i < nodes.size(); ++i) names->setNodeValue(nodes[i], nodeIds[i]);

  // Declared attributes: their type, and their <default> where an element gives no value.
  auto declare = [](internal::AttributeColumns& columns, const QHash<QString, Declared>& declared, size_t count) {
    for (const Declared& d : declared)
      if (d.hasDefault) {
        // Also reaches an attribute that no element gave a value for, so its default still becomes
        // a property. Values given explicitly are kept.
        internal::AttributeColumn& c = columns.column(d.title, count);
        for (size_t i = 0; i < count; ++i)
          if (!c.present[i]) c.setText(i, d.defaultValue);
      }
    // Runs after the defaults, so that columns they brought in are typed as well. A numeric
    // declaration sets neither flag.
    for (internal::AttributeColumn& c : columns.all())
      for (const Declared& d : declared)
        if (d.title == c.name && !d.numeric) (d.boolean ? c.typedBoolean : c.typedText) = true;
  };
  // A column may have stopped growing at the last element that used it; declare and storeColumns
  // index up to the full count.
  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  declare(nodeColumns, nodeDeclared, nodes.size());
  declare(edgeColumns, edgeDeclared, edges.size());
  // Must precede the roles written below, which replace these defaults where the file gave a
  // value.
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), directed, edges, edgeDirected);
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);

  internal::RolesGiven given;
  if (anyPosition) {
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodeDrawn[i].hasPosition) layout->setNodeValue(nodes[i], nodeDrawn[i].position);
    given.layout = true;
  }
  if (anyColor || anyEdgeColor) {
    auto* colorProperty = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodeDrawn[i].hasColor) colorProperty->setNodeValue(nodes[i], nodeDrawn[i].color);
    for (size_t i = 0; i < edges.size(); ++i)
      if (edgeDrawn[i].hasColor) colorProperty->setEdgeValue(edges[i], edgeDrawn[i].color);
    // Edge colours alone do not mark the colour role as given.
    given.color = anyColor;
  }
  if (anySize) {
    auto* sizeProperty = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodeDrawn[i].size > 0) {
        // GEXF gives one number for a node's size, so the three sides are equal: 4 becomes (4, 4,
        // 4).
        const float s = static_cast<float>(nodeDrawn[i].size);
        sizeProperty->setNodeValue(nodes[i], Size(s, s, s));
      }
    given.size = true;
  }
  if (anyThickness) {
    auto* penWidths = graph->getLocalProperty<DoubleProperty>(propertyNames::PEN_WIDTH);
    // Once some edge has a thickness, those without one get width 1.
    penWidths->setAllEdgeValue(1.0);
    for (size_t i = 0; i < edges.size(); ++i)
      if (edgeDrawn[i].size > 0) penWidths->setEdgeValue(edges[i], edgeDrawn[i].size);
  }
  info.directed = directed;
  // Comes last, when given is complete and the file's values are in place.
  info.hasPositions = internal::applyDrawingRoles(graph.get(), given, sourceName);
  return graph.release();
}

} // namespace zvr
