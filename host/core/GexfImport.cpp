#include "host/core/GexfImport.h"

#include "host/core/ColorProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"

#include <QByteArray>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace zvr {

namespace {

struct Declared {
  std::string title;
  bool numeric = false;
  bool boolean = false;
};

struct Element {
  std::string id;
  std::string source, target; // edges
  std::string label;
};

bool isNumericType(const QStringRef& type) {
  return type == QLatin1String("integer") || type == QLatin1String("long") || type == QLatin1String("float") ||
         type == QLatin1String("double") || type == QLatin1String("short") || type == QLatin1String("byte");
}

unsigned char channel(double v) { return static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, v)))); }

} // namespace

Graph* importGexf(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                  GraphFileInfo& info) {
  QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())));
  auto fail = [&](const std::string& message) {
    errorMessage = sourceName + ":" + std::to_string(xml.lineNumber()) + ": " + message;
    return nullptr;
  };

  QHash<QString, Declared> nodeDeclared, edgeDeclared;
  internal::AttributeColumns nodeColumns, edgeColumns;
  std::vector<std::string> nodeIds;
  QHash<QString, unsigned int> indexOfNode;
  std::vector<std::pair<unsigned int, unsigned int>> ends;
  std::vector<Coord> positions;
  std::vector<char> hasPosition;
  std::vector<Color> colors;
  std::vector<char> hasColor;
  std::vector<double> sizes;
  bool anyPosition = false, anyColor = false, anySize = false;
  bool sawGexf = false, sawGraph = false, directed = true;
  QString attributesClass; // "node" or "edge" inside <attributes>
  enum { NONE, NODE, EDGE } current = NONE;
  size_t currentIndex = 0;

  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QStringRef name = xml.name();
      const QXmlStreamAttributes a = xml.attributes();
      if (!sawGexf) {
        if (name != QLatin1String("gexf")) return fail("not a GEXF file (the root element is not <gexf>)");
        sawGexf = true;
      } else if (name == QLatin1String("graph")) {
        if (sawGraph) return fail("a second <graph>; a file holds one graph");
        sawGraph = true;
        directed = a.value("defaultedgetype") != QLatin1String("undirected");
      } else if (name == QLatin1String("attributes")) {
        attributesClass = a.value("class").toString();
      } else if (name == QLatin1String("attribute") && current == NONE) {
        Declared d;
        const QString id = a.value("id").toString();
        d.title = (a.hasAttribute("title") ? a.value("title") : a.value("id")).toString().toStdString();
        d.numeric = isNumericType(a.value("type"));
        d.boolean = a.value("type") == QLatin1String("boolean");
        if (id.isEmpty()) return fail("an <attribute> without an id");
        (attributesClass == QLatin1String("edge") ? edgeDeclared : nodeDeclared).insert(id, d);
      } else if (name == QLatin1String("node")) {
        const QString id = a.value("id").toString();
        if (id.isEmpty()) return fail("a <node> without an id");
        if (indexOfNode.contains(id)) return fail("the node id '" + id.toStdString() + "' is used twice");
        currentIndex = nodeIds.size();
        indexOfNode.insert(id, static_cast<unsigned int>(currentIndex));
        nodeIds.push_back(id.toStdString());
        positions.emplace_back(0.f, 0.f, 0.f);
        hasPosition.push_back(0);
        colors.emplace_back();
        hasColor.push_back(0);
        sizes.push_back(0.0);
        current = NODE;
        if (a.hasAttribute("label"))
          nodeColumns.column("label", nodeIds.size()).setText(currentIndex, a.value("label").toString().toStdString());
      } else if (name == QLatin1String("edge")) {
        const QString source = a.value("source").toString(), target = a.value("target").toString();
        auto s = indexOfNode.find(source), t = indexOfNode.find(target);
        if (source.isEmpty() || target.isEmpty()) return fail("an <edge> without a source or a target");
        if (s == indexOfNode.end()) return fail("an edge from the unknown node '" + source.toStdString() + "'");
        if (t == indexOfNode.end()) return fail("an edge to the unknown node '" + target.toStdString() + "'");
        currentIndex = ends.size();
        ends.emplace_back(*s, *t);
        current = EDGE;
        if (a.hasAttribute("weight")) {
          double w;
          if (!internal::readFiniteNumber(a.value("weight").toString().toStdString(), w))
            return fail("the edge weight '" + a.value("weight").toString().toStdString() + "' is not a number");
          internal::AttributeColumn& c = edgeColumns.column("weight", ends.size());
          c.setText(currentIndex, a.value("weight").toString().toStdString());
        }
        if (a.hasAttribute("label"))
          edgeColumns.column("label", ends.size()).setText(currentIndex, a.value("label").toString().toStdString());
      } else if (name == QLatin1String("attvalue") && current != NONE) {
        const QString key = a.hasAttribute("for") ? a.value("for").toString() : a.value("id").toString();
        const auto& declared = current == NODE ? nodeDeclared : edgeDeclared;
        auto d = declared.find(key);
        const std::string title = d != declared.end() ? d->title : key.toStdString();
        const std::string value = a.value("value").toString().toStdString();
        if (d != declared.end() && d->numeric) {
          double v;
          if (!internal::readFiniteNumber(value, v))
            return fail("the value '" + value + "' of the numeric attribute '" + title + "' is not a number");
        }
        auto& columns = current == NODE ? nodeColumns : edgeColumns;
        const size_t count = current == NODE ? nodeIds.size() : ends.size();
        columns.column(title, count).setText(currentIndex, value);
      } else if (current == NODE && name == QLatin1String("position")) {
        double v[3] = {0, 0, 0};
        const char* axes[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
          if (!a.hasAttribute(axes[i])) continue;
          if (!internal::readFiniteNumber(a.value(axes[i]).toString().toStdString(), v[i]) || std::fabs(v[i]) > 1e30)
            return fail(std::string("the position's ") + axes[i] + " is not a number the drawing can hold");
        }
        positions[currentIndex] = Coord(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
        hasPosition[currentIndex] = 1;
        anyPosition = true;
      } else if (current == NODE && name == QLatin1String("color")) {
        double rgba[4] = {0, 0, 0, 1};
        const char* channels[4] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i) {
          if (!a.hasAttribute(channels[i])) continue;
          if (!internal::readFiniteNumber(a.value(channels[i]).toString().toStdString(), rgba[i]))
            return fail(std::string("the colour's ") + channels[i] + " is not a number");
        }
        colors[currentIndex] = Color(channel(rgba[0]), channel(rgba[1]), channel(rgba[2]), channel(rgba[3] * 255));
        hasColor[currentIndex] = 1;
        anyColor = true;
      } else if (current == NODE && name == QLatin1String("size")) {
        double v;
        if (!internal::readFiniteNumber(a.value("value").toString().toStdString(), v) || !(v > 0) || v > 1e6)
          return fail("the size '" + a.value("value").toString().toStdString() + "' is not a positive number");
        sizes[currentIndex] = v;
        anySize = true;
      }
    } else if (xml.isEndElement()) {
      const QStringRef name = xml.name();
      if (name == QLatin1String("node") || name == QLatin1String("edge")) current = NONE;
      if (name == QLatin1String("attributes")) attributesClass.clear();
    }
  }
  if (xml.hasError()) return fail(xml.errorString().toStdString());
  if (!sawGexf) return fail("not a GEXF file (no <gexf> element)");
  if (!sawGraph) return fail("no <graph> in the file");

  std::unique_ptr<Graph> graph(newGraph());
  std::vector<node> nodes;
  graph->reserveNodes(static_cast<unsigned int>(nodeIds.size()));
  graph->addNodes(static_cast<unsigned int>(nodeIds.size()), &nodes);
  std::vector<std::pair<node, node>> pairs;
  pairs.reserve(ends.size());
  for (const auto& e : ends) pairs.emplace_back(nodes[e.first], nodes[e.second]);
  std::vector<edge> edges;
  graph->reserveEdges(static_cast<unsigned int>(ends.size()));
  graph->addEdges(pairs, &edges);
  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (size_t i = 0; i < nodes.size(); ++i) names->setNodeValue(nodes[i], nodeIds[i]);

  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  // Declared numeric attributes stay numbers even where a value is missing.
  auto typeColumns = [](internal::AttributeColumns& columns, const QHash<QString, Declared>& declared) {
    for (internal::AttributeColumn& c : columns.all())
      for (const Declared& d : declared)
        if (d.title == c.name && !d.numeric) (d.boolean ? c.typedBoolean : c.typedText) = true;
  };
  typeColumns(nodeColumns, nodeDeclared);
  typeColumns(edgeColumns, edgeDeclared);
  internal::setDefaultDrawing(graph.get());
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);

  internal::RolesGiven given;
  if (anyPosition) {
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (hasPosition[i]) layout->setNodeValue(nodes[i], positions[i]);
    given.layout = true;
  }
  if (anyColor) {
    auto* colorProperty = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (hasColor[i]) colorProperty->setNodeValue(nodes[i], colors[i]);
    given.color = true;
  }
  if (anySize) {
    auto* sizeProperty = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (sizes[i] > 0) {
        const float s = static_cast<float>(sizes[i]);
        sizeProperty->setNodeValue(nodes[i], Size(s, s, s));
      }
    given.size = true;
  }
  info.directed = directed;
  info.hasPositions = internal::applyDrawingRoles(graph.get(), given, sourceName);
  return graph.release();
}

} // namespace zvr
