#include "host/core/GraphExport.h"

#include "host/core/BooleanProperty.h"
#include "host/core/ColorProperty.h"
#include "host/core/DegreeProperties.h"
#include "host/core/DoubleProperty.h"
#include "host/core/GlyphShapes.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/OutputFiles.h"

#include <QByteArray>
#include <QtGlobal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace zvr {

namespace {

enum class Kind { NUMBER, INTEGER, BOOLEAN, TEXT };

/// One attribute as written: a value per element, as text and (for numbers) as a number.
struct Column {
  std::string name;
  Kind kind = Kind::TEXT;
  std::vector<std::string> texts;
  std::vector<double> numbers;
  std::vector<char> present;
};

/// What any writer needs, gathered once from the graph.
struct Model {
  std::string name;
  bool directed = true;
  std::vector<node> nodes;
  std::vector<edge> edges;
  std::vector<std::string> ids;
  std::vector<std::pair<size_t, size_t>> ends; // indexes into nodes
  std::vector<Column> nodeColumns, edgeColumns; // file attributes and drawing roles, in writing order
  bool hasLayout = false, hasZ = false;
  std::vector<Coord> positions;
  std::vector<Color> colors, edgeColors;
  bool hasColor = false, hasEdgeColor = false;
  std::vector<bool> unfilled; // by node: the style role says the fill is not drawn
  std::vector<Size> sizes;
  bool hasSize = false;
};

std::string numberText(double v) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
  return std::string(buffer, r.ptr);
}

std::string colorText(const Color& c) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x%02x", c.getR(), c.getG(), c.getB(), c.getA());
  return buffer;
}

bool isRole(const std::string& name) { return name.compare(0, 7, "zavora.") == 0; }

template <typename ELEMENT, typename GET_TEXT, typename GET_NUMBER>
Column makeColumn(const std::string& name, Kind kind, const std::vector<ELEMENT>& elements, GET_TEXT text, GET_NUMBER number) {
  Column c;
  c.name = name;
  c.kind = kind;
  c.texts.resize(elements.size());
  c.numbers.resize(elements.size());
  c.present.assign(elements.size(), 0);
  for (size_t i = 0; i < elements.size(); ++i) {
    if (kind == Kind::TEXT) {
      c.texts[i] = text(elements[i]);
      c.present[i] = !c.texts[i].empty();
    } else {
      c.numbers[i] = number(elements[i]);
      c.present[i] = std::isfinite(c.numbers[i]);
      c.texts[i] = kind == Kind::BOOLEAN ? (c.numbers[i] != 0 ? "true" : "false")
                   : kind == Kind::INTEGER ? std::to_string(static_cast<long long>(c.numbers[i]))
                                           : numberText(c.numbers[i]);
    }
  }
  return c;
}

template <typename ELEMENT>
bool anyNonDefault(PropertyInterface* p, Graph* graph);
template <>
bool anyNonDefault<node>(PropertyInterface* p, Graph* graph) {
  std::unique_ptr<Iterator<node>> it(p->getNonDefaultValuatedNodes(graph));
  return it->hasNext();
}
template <>
bool anyNonDefault<edge>(PropertyInterface* p, Graph* graph) {
  std::unique_ptr<Iterator<edge>> it(p->getNonDefaultValuatedEdges(graph));
  return it->hasNext();
}

/// Drops the columns of these names: the drawing roles written under them are the truth.
void dropColumns(std::vector<Column>& columns, std::initializer_list<const char*> names) {
  columns.erase(std::remove_if(columns.begin(), columns.end(),
                               [&](const Column& c) {
                                 for (const char* name : names)
                                   if (c.name == name) return true;
                                 return false;
                               }),
                columns.end());
}

Model gather(Graph* graph, bool directed) {
  Model m;
  m.name = graph->getName();
  m.directed = directed;
  for (node n : iterate(graph->getNodes())) m.nodes.push_back(n);
  for (edge e : iterate(graph->getEdges())) m.edges.push_back(e);
  std::unordered_map<unsigned int, size_t> indexOf;
  indexOf.reserve(m.nodes.size());
  for (size_t i = 0; i < m.nodes.size(); ++i) indexOf.emplace(m.nodes[i].id, i);
  for (edge e : m.edges) m.ends.emplace_back(indexOf.at(graph->source(e).id), indexOf.at(graph->target(e).id));

  // Ids: the names when they are all given and distinct.
  auto* names = dynamic_cast<StringProperty*>(graph->getProperty("name"));
  bool useNames = names != nullptr;
  std::unordered_set<std::string> seen;
  for (size_t i = 0; useNames && i < m.nodes.size(); ++i) {
    const std::string& name = names->getNodeValue(m.nodes[i]);
    useNames = !name.empty() && seen.insert(name).second;
  }
  for (size_t i = 0; i < m.nodes.size(); ++i)
    m.ids.push_back(useNames ? names->getNodeValue(m.nodes[i]) : std::to_string(m.nodes[i].id));

  std::unordered_set<std::string> taken;
  for (const std::string& name : iterate(graph->getProperties())) {
    if (name == "name" || isRole(name)) continue;
    PropertyInterface* p = graph->getProperty(name);
    if (p == nullptr || holdsDegrees(graph, name)) continue;
    const std::string type = p->getTypename();
    Kind kind = Kind::TEXT;
    if (type == DoubleProperty::propertyTypename) kind = Kind::NUMBER;
    else if (type == IntegerProperty::propertyTypename) kind = Kind::INTEGER;
    else if (type == BooleanProperty::propertyTypename) kind = Kind::BOOLEAN;
    auto nodeNumber = [&](node n) {
      if (kind == Kind::NUMBER) return static_cast<DoubleProperty*>(p)->getNodeValue(n);
      if (kind == Kind::INTEGER) return static_cast<double>(static_cast<IntegerProperty*>(p)->getNodeValue(n));
      return static_cast<BooleanProperty*>(p)->getNodeValue(n) ? 1.0 : 0.0;
    };
    auto edgeNumber = [&](edge e) {
      if (kind == Kind::NUMBER) return static_cast<DoubleProperty*>(p)->getEdgeValue(e);
      if (kind == Kind::INTEGER) return static_cast<double>(static_cast<IntegerProperty*>(p)->getEdgeValue(e));
      return static_cast<BooleanProperty*>(p)->getEdgeValue(e) ? 1.0 : 0.0;
    };
    // A property read from a file holds values for the kind of element the file gave it to.
    const bool forNodes = anyNonDefault<node>(p, graph), forEdges = anyNonDefault<edge>(p, graph);
    if (forNodes || !forEdges) {
      m.nodeColumns.push_back(makeColumn(name, kind, m.nodes, [&](node n) { return p->getNodeStringValue(n); }, nodeNumber));
      taken.insert(name);
    }
    if (forEdges) m.edgeColumns.push_back(makeColumn(name, kind, m.edges, [&](edge e) { return p->getEdgeStringValue(e); }, edgeNumber));
  }

  // Names the formats keep for the structure: an attribute of that name cannot be written.
  for (const Column& c : m.nodeColumns)
    if (c.name == "id") qWarning("the node property 'id' is not written: the formats use the name for the node's id");
  for (const Column& c : m.edgeColumns)
    if (c.name == "id" || c.name == "source" || c.name == "target")
      qWarning("the edge property '%s' is not written: the formats use the name for the edge's ends", c.name.c_str());
  dropColumns(m.nodeColumns, {"id"});
  dropColumns(m.edgeColumns, {"id", "source", "target"});

  if (auto* layout = dynamic_cast<LayoutProperty*>(graph->getProperty(propertyNames::LAYOUT))) {
    for (node n : m.nodes) {
      const Coord p = layout->getNodeValue(n);
      m.positions.push_back(p);
      m.hasLayout = m.hasLayout || p != Coord(0, 0, 0);
      m.hasZ = m.hasZ || p[2] != 0;
    }
  }
  if (auto* colors = dynamic_cast<ColorProperty*>(graph->getProperty(propertyNames::COLOR))) {
    for (node n : m.nodes) m.colors.push_back(colors->getNodeValue(n));
    for (edge e : m.edges) m.edgeColors.push_back(colors->getEdgeValue(e));
    // Colours and sizes are written where some element has one of its own (not the default).
    m.hasColor = anyNonDefault<node>(colors, graph);
    m.hasEdgeColor = anyNonDefault<edge>(colors, graph);
  }
  m.unfilled.assign(m.nodes.size(), false);
  if (auto* styles = dynamic_cast<IntegerProperty*>(graph->getProperty(propertyNames::STYLE)))
    for (size_t i = 0; i < m.nodes.size(); ++i)
      m.unfilled[i] = (styles->getNodeValue(m.nodes[i]) & ElementStyle::UNFILLED) != 0;
  if (auto* sizes = dynamic_cast<SizeProperty*>(graph->getProperty(propertyNames::SIZE))) {
    for (node n : m.nodes) m.sizes.push_back(sizes->getNodeValue(n));
    m.hasSize = anyNonDefault<node>(sizes, graph);
  }
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL));
  if (labels != nullptr) {
    bool differs = false;
    for (size_t i = 0; i < m.nodes.size() && !differs; ++i) differs = labels->getNodeValue(m.nodes[i]) != m.ids[i];
    // The label shown wins over the file's own "label" (which may hold escapes).
    if (differs || taken.count("label")) dropColumns(m.nodeColumns, {"label"});
    if (differs) m.nodeColumns.push_back(makeColumn("label", Kind::TEXT, m.nodes, [&](node n) { return labels->getNodeValue(n); }, [](node) { return 0.0; }));
  }
  return m;
}

/// The roles as plain columns, for the formats without drawing elements of their own.
void addRoleColumns(Model& m, bool withSizes) {
  if (m.hasLayout) dropColumns(m.nodeColumns, {"x", "y", "z"});
  if (m.hasColor) dropColumns(m.nodeColumns, {"color"});
  if (m.hasEdgeColor) dropColumns(m.edgeColumns, {"color"});
  if (withSizes && m.hasSize) dropColumns(m.nodeColumns, {"width", "height"});
  if (m.hasLayout) {
    const char* axes[] = {"x", "y", "z"};
    for (int a = 0; a < (m.hasZ ? 3 : 2); ++a) {
      Column c;
      c.name = axes[a];
      c.kind = Kind::NUMBER;
      for (const Coord& p : m.positions) {
        c.numbers.push_back(p[a]);
        c.texts.push_back(numberText(p[a]));
        c.present.push_back(1);
      }
      m.nodeColumns.push_back(std::move(c));
    }
  }
  if (m.hasColor) {
    Column c;
    c.name = "color";
    for (const Color& color : m.colors) {
      c.texts.push_back(colorText(color));
      c.numbers.push_back(0);
      c.present.push_back(1);
    }
    m.nodeColumns.push_back(std::move(c));
    Column e;
    e.name = "color";
    for (const Color& color : m.edgeColors) {
      e.texts.push_back(colorText(color));
      e.numbers.push_back(0);
      e.present.push_back(1);
    }
    if (m.hasEdgeColor) m.edgeColumns.push_back(std::move(e));
  }
  if (withSizes && m.hasSize) {
    for (int a = 0; a < 2; ++a) {
      Column c;
      c.name = a == 0 ? "width" : "height";
      c.kind = Kind::NUMBER;
      for (const Size& s : m.sizes) {
        c.numbers.push_back(a == 0 ? s.getW() : s.getH());
        c.texts.push_back(numberText(c.numbers.back()));
        c.present.push_back(1);
      }
      m.nodeColumns.push_back(std::move(c));
    }
  }
}

std::string dotQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string writeDot(Model m) {
  // Roles in DOT's own terms; the rest as attributes of their names.
  std::string out = std::string(m.directed ? "digraph " : "graph ") + (m.name.empty() ? "" : dotQuoted(m.name) + " ") + "{\n";
  const char* arrow = m.directed ? " -> " : " -- ";
  if (m.hasLayout) dropColumns(m.nodeColumns, {"pos"});
  if (m.hasSize) dropColumns(m.nodeColumns, {"width", "height"});
  if (m.hasColor) dropColumns(m.nodeColumns, {"fillcolor"});
  if (m.hasEdgeColor) dropColumns(m.edgeColumns, {"color"});
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    out += "  " + dotQuoted(m.ids[i]) + " [";
    bool first = true;
    auto attribute = [&](const std::string& name, const std::string& value) {
      out += (first ? "" : ", ") + dotQuoted(name) + "=" + dotQuoted(value);
      first = false;
    };
    if (m.hasLayout) {
      const Coord& p = m.positions[i];
      attribute("pos", numberText(p[0] * 72.0) + "," + numberText(p[1] * 72.0) + (m.hasZ ? "," + numberText(p[2] * 72.0) : ""));
    }
    if (m.hasSize) {
      attribute("width", numberText(m.sizes[i].getW()));
      attribute("height", numberText(m.sizes[i].getH()));
    }
    // In DOT a fill shows only with style=filled: the style goes right after the fill colour, so
    // that a file written again from what it reads back is the same text.
    const Column* style = nullptr;
    for (const Column& c : m.nodeColumns)
      if (c.name == "style") style = &c;
    std::string styleText = style != nullptr && style->present[i] ? style->texts[i] : std::string();
    if (m.hasColor) {
      attribute("fillcolor", colorText(m.colors[i]));
      if (!m.unfilled[i] && styleText.find("filled") == std::string::npos)
        styleText = styleText.empty() ? "filled" : styleText + ",filled";
    }
    if (!styleText.empty()) attribute("style", styleText);
    for (const Column& c : m.nodeColumns)
      if (c.present[i] && &c != style) attribute(c.name, c.texts[i]);
    out += "];\n";
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    out += "  " + dotQuoted(m.ids[m.ends[i].first]) + arrow + dotQuoted(m.ids[m.ends[i].second]) + " [";
    bool first = true;
    if (m.hasEdgeColor) {
      out += "color=" + dotQuoted(colorText(m.edgeColors[i]));
      first = false;
    }
    for (const Column& c : m.edgeColumns)
      if (c.present[i]) {
        out += (first ? "" : ", ") + dotQuoted(c.name) + "=" + dotQuoted(c.texts[i]);
        first = false;
      }
    out += "];\n";
  }
  return out + "}\n";
}

// An attribute's type name; GraphML and GEXF use the same ones.
const char* xmlAttributeType(Kind kind) {
  switch (kind) {
  case Kind::NUMBER: return "double";
  case Kind::INTEGER: return "long";
  case Kind::BOOLEAN: return "boolean";
  case Kind::TEXT: break;
  }
  return "string";
}

std::string writeGraphml(Model m) {
  addRoleColumns(m, true);
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("graphml");
  xml.writeDefaultNamespace("http://graphml.graphdrawing.org/xmlns");
  auto key = [&](const char* kind, size_t index, const Column& c) {
    xml.writeStartElement("key");
    xml.writeAttribute("id", QString("%1%2").arg(kind[0]).arg(index));
    xml.writeAttribute("for", kind);
    xml.writeAttribute("attr.name", QString::fromStdString(c.name));
    xml.writeAttribute("attr.type", xmlAttributeType(c.kind));
    xml.writeEndElement();
  };
  if (!m.name.empty()) {
    xml.writeStartElement("key");
    xml.writeAttribute("id", "g0");
    xml.writeAttribute("for", "graph");
    xml.writeAttribute("attr.name", "name");
    xml.writeAttribute("attr.type", "string");
    xml.writeEndElement();
  }
  for (size_t i = 0; i < m.nodeColumns.size(); ++i) key("node", i, m.nodeColumns[i]);
  for (size_t i = 0; i < m.edgeColumns.size(); ++i) key("edge", i, m.edgeColumns[i]);
  xml.writeStartElement("graph");
  xml.writeAttribute("edgedefault", m.directed ? "directed" : "undirected");
  if (!m.name.empty()) {
    xml.writeStartElement("data");
    xml.writeAttribute("key", "g0");
    xml.writeCharacters(QString::fromStdString(m.name));
    xml.writeEndElement();
  }
  auto data = [&](char kind, size_t index, const Column& c, size_t i) {
    if (!c.present[i]) return;
    xml.writeStartElement("data");
    xml.writeAttribute("key", QString("%1%2").arg(kind).arg(index));
    xml.writeCharacters(QString::fromStdString(c.texts[i]));
    xml.writeEndElement();
  };
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    xml.writeStartElement("node");
    xml.writeAttribute("id", QString::fromStdString(m.ids[i]));
    for (size_t c = 0; c < m.nodeColumns.size(); ++c) data('n', c, m.nodeColumns[c], i);
    xml.writeEndElement();
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    xml.writeStartElement("edge");
    xml.writeAttribute("source", QString::fromStdString(m.ids[m.ends[i].first]));
    xml.writeAttribute("target", QString::fromStdString(m.ids[m.ends[i].second]));
    for (size_t c = 0; c < m.edgeColumns.size(); ++c) data('e', c, m.edgeColumns[c], i);
    xml.writeEndElement();
  }
  xml.writeEndDocument();
  return bytes.toStdString();
}

/// A GML key: letters and digits only, starting with a letter.
std::string gmlKey(const std::string& name) {
  std::string key;
  for (char c : name) key += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (key.empty() || !std::isalpha(static_cast<unsigned char>(key[0]))) key = "a" + key;
  return key;
}

std::string gmlString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += "&quot;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out + "\"";
}

std::string writeGml(Model m) {
  addRoleColumns(m, true);
  std::string out = "graph [\n  directed " + std::string(m.directed ? "1" : "0") + "\n  multigraph 1\n";
  if (!m.name.empty()) out += "  name " + gmlString(m.name) + "\n";
  auto value = [](const Column& c, size_t i) {
    return c.kind == Kind::TEXT || c.kind == Kind::BOOLEAN ? gmlString(c.texts[i]) : c.texts[i];
  };
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    out += "  node [\n    id " + std::to_string(i) + "\n";
    bool labelled = false;
    for (const Column& c : m.nodeColumns) labelled = labelled || c.name == "label";
    // The label holds the name, as GML readers take it; a label of our own goes under "label".
    if (!labelled) out += "    label " + gmlString(m.ids[i]) + "\n";
    else out += "    name " + gmlString(m.ids[i]) + "\n";
    for (const Column& c : m.nodeColumns)
      if (c.present[i]) out += "    " + gmlKey(c.name) + " " + value(c, i) + "\n";
    out += "  ]\n";
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    out += "  edge [\n    source " + std::to_string(m.ends[i].first) + "\n    target " + std::to_string(m.ends[i].second) + "\n";
    for (const Column& c : m.edgeColumns)
      if (c.present[i]) out += "    " + gmlKey(c.name) + " " + value(c, i) + "\n";
    out += "  ]\n";
  }
  return out + "]\n";
}

std::string writeGexf(Model m) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  const QString viz = "http://gexf.net/1.3/viz";
  xml.writeNamespace(viz, "viz");
  xml.writeStartElement("gexf");
  xml.writeDefaultNamespace("http://gexf.net/1.3");
  xml.writeAttribute("version", "1.3");
  xml.writeStartElement("graph");
  xml.writeAttribute("defaultedgetype", m.directed ? "directed" : "undirected");
  xml.writeAttribute("mode", "static");
  // The label is an attribute of the node element; the others are declared.
  Column* labels = nullptr;
  for (Column& c : m.nodeColumns)
    if (c.name == "label") labels = &c;
  auto declare = [&](const char* kind, std::vector<Column>& columns) {
    xml.writeStartElement("attributes");
    xml.writeAttribute("class", kind);
    for (size_t i = 0; i < columns.size(); ++i) {
      if (&columns[i] == labels) continue;
      xml.writeStartElement("attribute");
      xml.writeAttribute("id", QString::number(i));
      xml.writeAttribute("title", QString::fromStdString(columns[i].name));
      xml.writeAttribute("type", xmlAttributeType(columns[i].kind));
      xml.writeEndElement();
    }
    xml.writeEndElement();
  };
  declare("node", m.nodeColumns);
  declare("edge", m.edgeColumns);
  auto values = [&](std::vector<Column>& columns, size_t i) {
    bool any = false;
    for (size_t c = 0; c < columns.size(); ++c) any = any || (&columns[c] != labels && columns[c].present[i]);
    if (!any) return;
    xml.writeStartElement("attvalues");
    for (size_t c = 0; c < columns.size(); ++c) {
      if (&columns[c] == labels || !columns[c].present[i]) continue;
      xml.writeStartElement("attvalue");
      xml.writeAttribute("for", QString::number(c));
      xml.writeAttribute("value", QString::fromStdString(columns[c].texts[i]));
      xml.writeEndElement();
    }
    xml.writeEndElement();
  };
  xml.writeStartElement("nodes");
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    xml.writeStartElement("node");
    xml.writeAttribute("id", QString::fromStdString(m.ids[i]));
    xml.writeAttribute("label", QString::fromStdString(labels && labels->present[i] ? labels->texts[i] : m.ids[i]));
    values(m.nodeColumns, i);
    if (m.hasColor) {
      const Color& c = m.colors[i];
      xml.writeStartElement(viz, "color");
      xml.writeAttribute("r", QString::number(c.getR()));
      xml.writeAttribute("g", QString::number(c.getG()));
      xml.writeAttribute("b", QString::number(c.getB()));
      xml.writeAttribute("a", QString::fromStdString(numberText(c.getA() / 255.0)));
      xml.writeEndElement();
    }
    if (m.hasLayout) {
      const Coord& p = m.positions[i];
      xml.writeStartElement(viz, "position");
      xml.writeAttribute("x", QString::fromStdString(numberText(p[0])));
      xml.writeAttribute("y", QString::fromStdString(numberText(p[1])));
      xml.writeAttribute("z", QString::fromStdString(numberText(p[2])));
      xml.writeEndElement();
    }
    if (m.hasSize) {
      xml.writeStartElement(viz, "size");
      xml.writeAttribute("value", QString::fromStdString(numberText(m.sizes[i].getW())));
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeStartElement("edges");
  for (size_t i = 0; i < m.edges.size(); ++i) {
    xml.writeStartElement("edge");
    xml.writeAttribute("id", QString::number(i));
    xml.writeAttribute("source", QString::fromStdString(m.ids[m.ends[i].first]));
    xml.writeAttribute("target", QString::fromStdString(m.ids[m.ends[i].second]));
    values(m.edgeColumns, i);
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes.toStdString();
}

QJsonValue jsonValue(const Column& c, size_t i) {
  switch (c.kind) {
  case Kind::NUMBER:
  case Kind::INTEGER: return c.numbers[i];
  case Kind::BOOLEAN: return c.numbers[i] != 0;
  case Kind::TEXT: break;
  }
  return QString::fromStdString(c.texts[i]);
}

std::string writeJson(Model m) {
  addRoleColumns(m, true);
  QJsonArray nodes, links;
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    QJsonObject o;
    for (const Column& c : m.nodeColumns)
      if (c.present[i]) o.insert(QString::fromStdString(c.name), jsonValue(c, i));
    o.insert("id", QString::fromStdString(m.ids[i]));
    nodes.append(o);
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    QJsonObject o;
    for (const Column& c : m.edgeColumns)
      if (c.present[i]) o.insert(QString::fromStdString(c.name), jsonValue(c, i));
    o.insert("source", QString::fromStdString(m.ids[m.ends[i].first]));
    o.insert("target", QString::fromStdString(m.ids[m.ends[i].second]));
    links.append(o);
  }
  QJsonObject graphAttributes;
  if (!m.name.empty()) graphAttributes.insert("name", QString::fromStdString(m.name));
  QJsonObject root;
  root.insert("directed", m.directed);
  root.insert("multigraph", true);
  root.insert("graph", graphAttributes);
  root.insert("nodes", nodes);
  root.insert("links", links);
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string writeCsvEdges(const Model& m) {
  std::string out = "source,target";
  for (const Column& c : m.edgeColumns) out += "," + csvField(c.name);
  out += "\n";
  for (size_t i = 0; i < m.edges.size(); ++i) {
    out += csvField(m.ids[m.ends[i].first]) + "," + csvField(m.ids[m.ends[i].second]);
    for (const Column& c : m.edgeColumns) out += "," + (c.present[i] ? csvField(c.texts[i]) : std::string());
    out += "\n";
  }
  return out;
}

std::string writeCsvNodes(const Model& m) {
  std::string out = "id";
  for (const Column& c : m.nodeColumns) out += "," + csvField(c.name);
  out += "\n";
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    out += csvField(m.ids[i]);
    for (const Column& c : m.nodeColumns) out += "," + (c.present[i] ? csvField(c.texts[i]) : std::string());
    out += "\n";
  }
  return out;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool gzip(const std::string& input, std::string& output) {
  z_stream stream;
  std::memset(&stream, 0, sizeof(stream));
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  output.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(&output[0]);
  stream.avail_out = static_cast<uInt>(output.size());
  const int status = deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}

/// Writes the files whole or not at all, each gzip-compressed when its name ends in ".gz".
bool writeWhole(std::vector<internal::OutputFile> files, std::string& error) {
  for (internal::OutputFile& file : files) {
    std::string compressed;
    if (!endsWith(file.path, ".gz")) continue;
    if (!gzip(file.bytes, compressed)) {
      error = file.path + ": cannot compress the graph";
      return false;
    }
    file.bytes.swap(compressed);
  }
  return internal::writeOutputFiles(files, error);
}

} // namespace

bool isWritableGraphFormat(GraphFormat format) {
  return format == GraphFormat::DOT || format == GraphFormat::GRAPHML || format == GraphFormat::GML ||
         format == GraphFormat::GEXF || format == GraphFormat::JSON || format == GraphFormat::CSV;
}

std::string csvNodeTablePath(const std::string& path) {
  std::string base = path, suffix;
  if (endsWith(base, ".gz")) {
    base.resize(base.size() - 3);
    suffix = ".gz";
  }
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  std::string extension = ".csv";
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = base.substr(dot);
    base.resize(dot);
  }
  return base + ".nodes" + extension + suffix;
}

std::string graphText(Graph* graph, GraphFormat format, const GraphWriteOptions& options, std::string* nodeTable) {
  Model m = gather(graph, options.directed);
  switch (format) {
  case GraphFormat::DOT: return writeDot(std::move(m));
  case GraphFormat::GRAPHML: return writeGraphml(std::move(m));
  case GraphFormat::GML: return writeGml(std::move(m));
  case GraphFormat::GEXF: return writeGexf(std::move(m));
  case GraphFormat::JSON: return writeJson(std::move(m));
  case GraphFormat::CSV:
    addRoleColumns(m, true);
    if (nodeTable) *nodeTable = writeCsvNodes(m);
    return writeCsvEdges(m);
  default: break;
  }
  return std::string();
}

bool exportGraph(Graph* graph, const std::string& path, std::string& errorMessage, GraphFormat format,
                 const GraphWriteOptions& options) {
  if (format == GraphFormat::UNKNOWN) format = graphFormatFromName(path);
  if (!isWritableGraphFormat(format)) {
    errorMessage = path + ": cannot tell the format to write from the name; write .dot, .gv, .graphml, .gml, .gexf, "
                          ".json or .csv (each optionally followed by .gz)";
    return false;
  }
  std::string nodeTable;
  const std::string text = graphText(graph, format, options, format == GraphFormat::CSV ? &nodeTable : nullptr);
  // The edge list and its node table are one graph: both are written, or neither.
  if (format == GraphFormat::CSV) return writeWhole({{path, text}, {csvNodeTablePath(path), nodeTable}}, errorMessage);
  return writeWhole({{path, text}}, errorMessage);
}

} // namespace zvr
