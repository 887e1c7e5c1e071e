#include "host/core/internal/AttributeColumns.h"

#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <graphviz/color.h>

#include <QtGlobal>

#include <charconv>
#include <cmath>
#include <cstring>

// Graphviz's colour translation is exported by libgvc but not declared in its public headers.
extern "C" int colorxlate(char* str, gvcolor_t* color, color_type_t target_type);

namespace zvr {
namespace internal {

namespace {

const Size DEFAULT_NODE_SIZE(0.75f, 0.5f, 0.5f);
const Size DEFAULT_EDGE_SIZE(0.125f, 0.125f, 0.5f);
const Color DEFAULT_NODE_COLOR(126, 176, 222, 255);
const Color DEFAULT_EDGE_COLOR(150, 150, 150, 255);

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool readColorText(const std::string& text, Color& color) {
  if (text.empty()) return false;
  gvcolor_t translated;
  std::memset(&translated, 0, sizeof(translated));
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  if (colorxlate(buffer.data(), &translated, RGBA_BYTE) != 0) return false;
  color = Color(translated.u.rgba[0], translated.u.rgba[1], translated.u.rgba[2], translated.u.rgba[3]);
  return true;
}

unsigned char channel(double v) { return static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, v)))); }

} // namespace

void AttributeColumn::resize(size_t count) {
  if (typedNumber) numbers.resize(count, 0.0);
  else texts.resize(count);
  present.resize(count, 0);
}

void AttributeColumn::setText(size_t index, std::string value) {
  if (index >= present.size()) resize(index + 1);
  if (typedNumber) {
    double v;
    if (!readFiniteNumber(value, v)) return; // a declared number that is not one: left unset
    numbers[index] = v;
  } else {
    texts[index] = std::move(value);
  }
  present[index] = 1;
}

void AttributeColumn::setNumber(size_t index, double value) {
  if (index >= present.size()) resize(index + 1);
  if (typedNumber) numbers[index] = value;
  else {
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    texts[index].assign(buffer, r.ptr);
  }
  present[index] = 1;
}

AttributeColumn& AttributeColumns::column(const std::string& name, size_t count) {
  auto it = indexOf.find(name);
  if (it != indexOf.end()) {
    if (columns[it->second].present.size() < count) columns[it->second].resize(count);
    return columns[it->second];
  }
  indexOf.emplace(name, columns.size());
  columns.emplace_back();
  columns.back().name = name;
  columns.back().resize(count);
  return columns.back();
}

void AttributeColumns::resize(size_t count) {
  for (AttributeColumn& c : columns) c.resize(count);
}

bool readFiniteNumber(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  if (begin < end && *begin == '+') ++begin;
  if (begin == end) return false;
  auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

namespace {

bool isReserved(const std::string& name) { return name.compare(0, 7, "zavora.") == 0; }

} // namespace

void storeColumns(Graph* graph, const std::vector<node>& nodes, const std::vector<edge>& edges,
                  std::vector<AttributeColumn>& nodeColumns, std::vector<AttributeColumn>& edgeColumns,
                  const std::string& sourceName) {
  // A name used by both kinds of element is one property; it is numeric only when both are.
  std::unordered_map<std::string, std::pair<AttributeColumn*, AttributeColumn*>> byName;
  std::vector<std::string> order;
  for (AttributeColumn& c : nodeColumns) {
    if (!byName.count(c.name)) order.push_back(c.name);
    byName[c.name].first = &c;
  }
  for (AttributeColumn& c : edgeColumns) {
    if (!byName.count(c.name)) order.push_back(c.name);
    byName[c.name].second = &c;
  }
  auto decideNumeric = [](AttributeColumn* c, size_t count, bool& any) {
    if (c == nullptr) return true;
    for (size_t i = 0; i < count && i < c->present.size() && !any; ++i) any = c->present[i] != 0;
    if (c->typedNumber) return true;
    if (c->typedText) return false;
    double v;
    for (size_t i = 0; i < count && i < c->present.size(); ++i) {
      if (!c->present[i]) continue;
      any = true;
      if (!readFiniteNumber(c->texts[i], v)) return false;
    }
    return true;
  };
  for (const std::string& name : order) {
    if (isReserved(name)) {
      qWarning("%s: the attribute '%s' is reserved and was not read", sourceName.c_str(), name.c_str());
      continue;
    }
    AttributeColumn* nc = byName[name].first;
    AttributeColumn* ec = byName[name].second;
    bool any = false;
    const bool nodesNumeric = decideNumeric(nc, nodes.size(), any); // both run: `any` looks at both
    bool numeric = decideNumeric(ec, edges.size(), any) && nodesNumeric;
    // A property the reader made already (the ids in "name") keeps its type: numbers join it as text.
    if (numeric && graph->existLocalProperty(name) &&
        dynamic_cast<DoubleProperty*>(graph->getProperty(name)) == nullptr)
      numeric = false;
    if (numeric && any) {
      auto* p = graph->getLocalProperty<DoubleProperty>(name);
      double v;
      auto put = [&](AttributeColumn* c, auto setter, size_t count) {
        if (c == nullptr) return;
        for (size_t i = 0; i < count && i < c->present.size(); ++i) {
          if (!c->present[i]) continue;
          if (c->typedNumber) setter(i, c->numbers[i]);
          else if (readFiniteNumber(c->texts[i], v)) setter(i, v);
        }
      };
      put(nc, [&](size_t i, double x) { p->setNodeValue(nodes[i], x); }, nodes.size());
      put(ec, [&](size_t i, double x) { p->setEdgeValue(edges[i], x); }, edges.size());
    } else if (any || name == "name") {
      auto* p = graph->getLocalProperty<StringProperty>(name);
      if (p == nullptr) {
        qWarning("%s: the attribute '%s' has values of two kinds and was not read", sourceName.c_str(), name.c_str());
        continue;
      }
      auto text = [](AttributeColumn* c, size_t i) {
        if (!c->typedNumber) return c->texts[i];
        char buffer[32];
        auto r = std::to_chars(buffer, buffer + sizeof(buffer), c->numbers[i]);
        return std::string(buffer, r.ptr);
      };
      if (nc)
        for (size_t i = 0; i < nodes.size() && i < nc->present.size(); ++i)
          if (nc->present[i]) p->setNodeValue(nodes[i], text(nc, i));
      if (ec)
        for (size_t i = 0; i < edges.size() && i < ec->present.size(); ++i)
          if (ec->present[i]) p->setEdgeValue(edges[i], text(ec, i));
    }
  }
}

void setDefaultDrawing(Graph* graph) {
  auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
  sizes->setAllNodeValue(DEFAULT_NODE_SIZE);
  sizes->setAllEdgeValue(DEFAULT_EDGE_SIZE);
  auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  colors->setAllNodeValue(DEFAULT_NODE_COLOR);
  colors->setAllEdgeValue(DEFAULT_EDGE_COLOR);
  graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
}

bool applyDrawingRoles(Graph* graph, const RolesGiven& given, const std::string& sourceName) {
  auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
  auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
  auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
  auto doubles = [&](const char* name) { return dynamic_cast<DoubleProperty*>(graph->getProperty(name)); };
  auto strings = [&](const char* name) { return dynamic_cast<StringProperty*>(graph->getProperty(name)); };

  StringProperty* names = strings("name");
  StringProperty* label = strings("label");
  DoubleProperty* numericLabel = label ? nullptr : doubles("label");
  for (node n : iterate(graph->getNodes())) {
    std::string text = label ? label->getNodeValue(n) : numericLabel ? numericLabel->getNodeStringValue(n) : std::string();
    if (text.empty() && names) text = names->getNodeValue(n);
    labels->setNodeValue(n, text);
  }
  if (label)
    for (edge e : iterate(graph->getEdges()))
      if (!label->getEdgeValue(e).empty()) labels->setEdgeValue(e, label->getEdgeValue(e));

  bool hasPositions = false;
  if (given.layout) {
    for (node n : iterate(graph->getNodes()))
      if (layout->getNodeValue(n) != Coord(0, 0, 0)) hasPositions = true;
  } else if (DoubleProperty* x = doubles("x"), *y = doubles("y"); x && y) {
    DoubleProperty* z = doubles("z");
    for (node n : iterate(graph->getNodes())) {
      Coord p(static_cast<float>(x->getNodeValue(n)), static_cast<float>(y->getNodeValue(n)),
              z ? static_cast<float>(z->getNodeValue(n)) : 0.f);
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
      layout->setNodeValue(n, p);
      hasPositions = hasPositions || p != Coord(0, 0, 0);
    }
  }

  if (!given.color) {
    unsigned int bad = 0;
    if (StringProperty* color = strings("color")) {
      Color c;
      for (node n : iterate(graph->getNodes())) {
        const std::string& text = color->getNodeValue(n);
        if (text.empty()) continue;
        if (readColorText(text, c)) colors->setNodeValue(n, c);
        else ++bad;
      }
      for (edge e : iterate(graph->getEdges())) {
        const std::string& text = color->getEdgeValue(e);
        if (text.empty()) continue;
        if (readColorText(text, c)) colors->setEdgeValue(e, c);
        else ++bad;
      }
    } else if (DoubleProperty* r = doubles("r"), *g = doubles("g"), *b = doubles("b"); r && g && b) {
      for (node n : iterate(graph->getNodes()))
        colors->setNodeValue(n, Color(channel(r->getNodeValue(n)), channel(g->getNodeValue(n)), channel(b->getNodeValue(n))));
    }
    if (bad > 0) qWarning("%s: %u colours could not be read; the default colour was kept", sourceName.c_str(), bad);
  }

  if (!given.size) {
    DoubleProperty* side = doubles("size");
    DoubleProperty* width = doubles("width");
    DoubleProperty* height = doubles("height");
    if (width || height) {
      for (node n : iterate(graph->getNodes())) {
        double w = width ? width->getNodeValue(n) : DEFAULT_NODE_SIZE.getW();
        double h = height ? height->getNodeValue(n) : DEFAULT_NODE_SIZE.getH();
        if (!(w > 0) || !(h > 0) || w > 1e6 || h > 1e6) continue;
        sizes->setNodeValue(n, Size(static_cast<float>(w), static_cast<float>(h), static_cast<float>(std::min(w, h))));
      }
    } else if (side) {
      for (node n : iterate(graph->getNodes())) {
        double s = side->getNodeValue(n);
        if (!(s > 0) || s > 1e6) continue;
        sizes->setNodeValue(n, Size(static_cast<float>(s), static_cast<float>(s), static_cast<float>(s)));
      }
    } else if (hasPositions) {
      sizeNodesToPositions(graph); // positions in pixels or a unit square: nodes sized to their spacing
    }
  }
  return hasPositions;
}

} // namespace internal
} // namespace zvr
