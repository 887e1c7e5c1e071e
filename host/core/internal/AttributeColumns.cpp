/*
 * Turns the attribute columns gathered by a graph reader into typed graph properties, and those
 * into the drawing. A column keeps one slot per element plus a flag telling whether a value was
 * given; storeColumns() picks one property type for each name, fills it and marks what is missing.
 * applyDrawingRoles() then looks the properties up by name to set labels, positions, colours and
 * sizes, so it has to run after storeColumns(). setDefaultDrawing() assigns sizes and colours to
 * all elements at once and therefore belongs before any individual ones are set.
 */
#include "host/core/internal/AttributeColumns.h"

#include "host/core/internal/GraphvizColor.h"
#include "host/core/internal/ValuePolicy.h"

#include "host/core/BooleanProperty.h"
#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/GlyphShapes.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <QtGlobal>

#include <charconv>
#include <cmath>
#include <cstring>


namespace zvr {
namespace internal {

namespace {

const Size DEFAULT_NODE_SIZE(0.75f, 0.5f, 0.5f);
const Size DEFAULT_EDGE_SIZE(0.125f, 0.125f, 0.5f);
const Color DEFAULT_NODE_COLOR(126, 176, 222, 255);
const Color DEFAULT_EDGE_COLOR(150, 150, 150, 255);

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool readColorText(const std::string& text, Color& color) {
  // A whole text only: a list ("red:blue") is not one colour here.
  if (text.empty() || text.find_first_of(":;") != std::string::npos) return false;
  return readGraphvizColor(text, color);
}

// Clamps before rounding, which keeps the cast in range: 300 gives 255, -4 gives 0 and 127.5 gives
// 128.
unsigned char channel(double v) { return static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, v)))); }

} // namespace

// Only the array that typedNumber selects grows along with present. If the flag is switched on
// after the column was sized, resize() has to run again before a value is stored, because the
// setters compare the index with present alone. New slots start as not present.
void AttributeColumn::resize(size_t count) {
  if (typedNumber) numbers.resize(count, 0.0);
  else texts.resize(count);
  present.resize(count, 0);
}

// Elements may come in any order: a gap left by a higher index stays unset, and a second value for
// the same index replaces the first.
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
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
    // to_chars adds no terminating zero, hence the end pointer in the assignment.
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    texts[index].assign(buffer, r.ptr);
  }
  present[index] = 1;
}

// The reference points into a vector, so adding another column may invalidate it; fetch it again
// instead of keeping it. For the same reason the map stores indexes and not pointers. An existing
// column is lengthened when needed but not shortened here.
AttributeColumn& AttributeColumns::column(const std::string& name, size_t count) {
  auto it = indexOf.find(name);
  if (it != indexOf.end()) {
    if (columns[it->second].present.size() < count) columns[it->second].resize(count);
    return columns[it->second];
  }
  // The size is taken before the new column is appended, which makes it that column's index.
  indexOf.emplace(name, columns.size());
  columns.emplace_back();
  columns.back().name = name;
  columns.back().resize(count);
  return columns.back();
}

void AttributeColumns::resize(size_t count) {
  for (AttributeColumn& c : columns) c.resize(count);
}

// On failure value may still have been changed: "12px" returns false but leaves 12 in it. Use it
// only after a true result.
bool readFiniteNumber(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  // from_chars does not accept a leading plus sign, so it is skipped by hand.
  if (begin < end && *begin == '+') ++begin;
  if (begin == end) return false;
  auto result = std::from_chars(begin, end, value);
  // Three cases fail here: a number out of range ("1e999"), characters left over ("12px"), and
  // "inf" or "nan", which from_chars accepts but which are not finite.
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool isPlainNumber(const std::string& text) {
  double v;
  if (!readFiniteNumber(text, v)) return false;
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Only a digit after the zero disqualifies the text: "007" and "-012" are identifiers, "0" and
  // "0.5" are numbers.
  if (i + 1 < text.size() && text[i] == '0' && text[i + 1] >= '0' && text[i + 1] <= '9') return false;
  // The limit applies to text without a point or exponent, so "1e300" passes. 2^53 itself is
  // refused too, because 2^53 + 1 is rounded to the same double and the two can't be told apart
  // after reading.
  const bool integer = text.find_first_of(".eE", i) == std::string::npos;
  return !(integer && std::fabs(v) >= 9007199254740992.0);
}

namespace {

// Compares the first 7 characters, the length of the prefix; a shorter name does not match.
bool isReserved(const std::string& name) { return name.compare(0, 7, "zavora.") == 0; }

enum class Kind { NONE, NUMBER, BOOLEAN, TEXT };

// "0" and "1" are not in the list, so an undeclared column of them becomes numeric.
bool isBooleanWord(const std::string& text) {
  return text == "true" || text == "false" || text == "True" || text == "False" || text == "TRUE" || text == "FALSE";
}

bool booleanOf(const std::string& text) { return text == "true" || text == "True" || text == "TRUE" || text == "1"; }

/// The kind of property the values of `c` (the first `count`) fit; NONE when it gives none. A
/// declared boolean holding another value (JSON's true beside 3) is text.
Kind kindOf(const AttributeColumn* c, size_t count) {
  if (c == nullptr) return Kind::NONE;
  // Both guesses start true and values can only rule them out. "1", "2.5" ends as a number; "1",
  // "true" loses the boolean guess at the first value and the number guess at the second, which
  // leaves text.
  bool any = false, numbers = true, booleans = true;
  for (size_t i = 0; i < count && i < c->present.size(); ++i) {
    if (!c->present[i]) continue;
    any = true;
    // For a column declared as number or text, one given value settles the kind; the loop only has
    // to show that the column is not empty.
    if (c->typedNumber || c->typedText) break;
    numbers = numbers && !c->typedBoolean && isPlainNumber(c->texts[i]);
    booleans = booleans && isBooleanWord(c->texts[i]);
    if (!numbers && !booleans) break;
  }
  if (!any) return Kind::NONE;
  if (c->typedNumber) return Kind::NUMBER;
  if (c->typedText) return Kind::TEXT;
  if (c->typedBoolean) return booleans ? Kind::BOOLEAN : Kind::TEXT;
  return numbers ? Kind::NUMBER : booleans ? Kind::BOOLEAN : Kind::TEXT;
}

// NONE is neutral, so a name used by nodes alone keeps their kind. Two different kinds meet as
// text, the one form that holds both.
Kind joined(Kind a, Kind b) {
  if (a == Kind::NONE) return b;
  if (b == Kind::NONE || a == b) return a;
  return Kind::TEXT;
}

std::string textOf(const AttributeColumn& c, size_t i) { return c.typedNumber ? numberText(c.numbers[i]) : c.texts[i]; }

/// Stores the given values of `c` into `p` (one of the kinds above) through `set`.
template <typename ELEMENT, typename SET>
void putValues(const AttributeColumn* c, const std::vector<ELEMENT>& elements, Kind kind, SET set) {
  // The setter receives a number, a text and a boolean each time, of which only the one matching
  // kind counts. That lets one loop serve all three property types.
  if (c == nullptr) return;
  double v;
  for (size_t i = 0; i < elements.size() && i < c->present.size(); ++i) {
    if (!c->present[i]) continue;
    if (kind == Kind::NUMBER) {
      if (c->typedNumber) set(elements[i], c->numbers[i], std::string(), false);
      else if (readFiniteNumber(c->texts[i], v)) set(elements[i], v, std::string(), false);
    } else if (kind == Kind::BOOLEAN) {
      set(elements[i], 0.0, std::string(), c->typedNumber ? c->numbers[i] != 0 : booleanOf(c->texts[i]));
    } else {
      set(elements[i], 0.0, textOf(*c, i), false);
    }
  }
}

} // namespace

bool readColorName(const std::string& text, Color& color) { return readColorText(text, color); }

std::string numberText(double value) {
  // Whole numbers are printed through long long, so a million reads "1000000" and not "1e+06". The
  // magnitude test also keeps the cast within the integer's range.
  if (std::floor(value) == value && std::fabs(value) <= 9007199254740992.0)
    return std::to_string(static_cast<long long>(value));
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, r.ptr);
}

std::string missingMarkerName(const std::string& name) { return "zavora.missing." + name; }

bool isMissing(const Graph* graph, const std::string& name, node n) {
  // The cast away from const serves the lookup only; nothing is modified. Without a marker no
  // element counts as missing, since storeColumns() makes one only where it is needed.
  auto* marker = dynamic_cast<BooleanProperty*>(const_cast<Graph*>(graph)->getProperty(missingMarkerName(name)));
  return marker != nullptr && marker->getNodeValue(n);
}

// Value i of a column belongs to nodes[i] or edges[i], so both lists must be in the order the
// reader used. The columns are changed: one called "name" is renamed in place.
void storeColumns(Graph* graph, const std::vector<node>& nodes, const std::vector<edge>& edges,
                  std::vector<AttributeColumn>& nodeColumns, std::vector<AttributeColumn>& edgeColumns,
                  const std::string& sourceName) {
  // A name used by both kinds of element is one property, of a kind both fit.
  std::unordered_map<std::string, std::pair<AttributeColumn*, AttributeColumn*>> byName;
  // Keeps the names in the order they were first seen, which the hash map does not. The map holds
  // pointers into the two column vectors, so these must not grow during the call.
  std::vector<std::string> order;
  auto gather = [&](std::vector<AttributeColumn>& columns, bool forNodes) {
    for (AttributeColumn& c : columns) {
      if (c.name == "name") c.name = NAME_ATTRIBUTE;
      if (!byName.count(c.name)) order.push_back(c.name);
      (forNodes ? byName[c.name].first : byName[c.name].second) = &c;
    }
  };
  gather(nodeColumns, true);
  gather(edgeColumns, false);
  for (const std::string& name : order) {
    if (isReserved(name)) {
      qWarning("%s: the attribute '%s' is reserved and was not read", sourceName.c_str(), name.c_str());
      continue;
    }
    AttributeColumn* nc = byName[name].first;
    AttributeColumn* ec = byName[name].second;
    // If nodes give w as "1" and "2" and an edge gives "x", the kinds are number and text, and the
    // joined property stores all three as text.
    const Kind nodeKind = kindOf(nc, nodes.size()), edgeKind = kindOf(ec, edges.size());
    Kind kind = joined(nodeKind, edgeKind);
    // A column without a single value leaves no property behind.
    if (kind == Kind::NONE) continue;
    // A property the reader made already keeps its type: the values join it as text.
    PropertyInterface* existing = graph->existLocalProperty(name) ? graph->getProperty(name) : nullptr;
    if (existing != nullptr) {
      const bool fits = (kind == Kind::NUMBER && dynamic_cast<DoubleProperty*>(existing)) ||
                        (kind == Kind::BOOLEAN && dynamic_cast<BooleanProperty*>(existing)) ||
                        (kind == Kind::TEXT && dynamic_cast<StringProperty*>(existing));
      if (!fits) {
        // A StringProperty can take the values of any column as text. Other types can't, so the
        // attribute is dropped with a warning and the reader's property stays as it was.
        if (dynamic_cast<StringProperty*>(existing) == nullptr) {
          qWarning("%s: the attribute '%s' has values of two kinds and was not read", sourceName.c_str(), name.c_str());
          continue;
        }
        kind = Kind::TEXT;
      }
    }
    if (kind == Kind::NUMBER) {
      auto* p = graph->getLocalProperty<DoubleProperty>(name);
      putValues(nc, nodes, kind, [&](node n, double v, const std::string&, bool) { p->setNodeValue(n, v); });
      putValues(ec, edges, kind, [&](edge e, double v, const std::string&, bool) { p->setEdgeValue(e, v); });
    } else if (kind == Kind::BOOLEAN) {
      auto* p = graph->getLocalProperty<BooleanProperty>(name);
      putValues(nc, nodes, kind, [&](node n, double, const std::string&, bool b) { p->setNodeValue(n, b); });
      putValues(ec, edges, kind, [&](edge e, double, const std::string&, bool b) { p->setEdgeValue(e, b); });
    } else {
      auto* p = graph->getLocalProperty<StringProperty>(name);
      putValues(nc, nodes, kind, [&](node n, double, const std::string& t, bool) { p->setNodeValue(n, t); });
      putValues(ec, edges, kind, [&](edge e, double, const std::string& t, bool) { p->setEdgeValue(e, t); });
    }
    // The marker: the elements of a kind that has the attribute but no value of it, and every
    // element of a kind that does not have it. Needed when some value is missing, or when a given
    // value is the property's default (0, false, ""): without it that value would read as none.
    auto givenCount = [](const AttributeColumn* c, Kind k, size_t count) {
      size_t n = 0;
      if (c != nullptr && k != Kind::NONE)
        for (size_t i = 0; i < count && i < c->present.size(); ++i) n += c->present[i] != 0;
      return n;
    };
    const size_t givenNodes = givenCount(nc, nodeKind, nodes.size()), givenEdges = givenCount(ec, edgeKind, edges.size());
    const bool nodesHaveIt = nodeKind != Kind::NONE, edgesHaveIt = edgeKind != Kind::NONE;
    // With three nodes and values for two of them the marker is needed at once, and the walk over
    // the stored values below is skipped.
    bool needed = (nodesHaveIt && givenNodes < nodes.size()) || (edgesHaveIt && givenEdges < edges.size());
    if (!needed) {
      PropertyInterface* stored = graph->getProperty(name);
      size_t ownNodes = 0, ownEdges = 0;
      for (node n : iterate(stored->getNonDefaultValuatedNodes(graph))) (void)n, ++ownNodes;
      for (edge e : iterate(stored->getNonDefaultValuatedEdges(graph))) (void)e, ++ownEdges;
      // Values 5, 0 and 7 for three nodes count as three given but only two differ from the
      // default, so the 0 needs the marker to be seen as given.
      needed = givenNodes > ownNodes || givenEdges > ownEdges;
    }
    if (!needed) continue;
    auto* marker = graph->getLocalProperty<BooleanProperty>(missingMarkerName(name));
    auto markMissing = [&](const AttributeColumn* c, size_t count, auto mark) {
      // Slots beyond the column's end count as missing too, as a column may be shorter than the
      // element list.
      for (size_t i = 0; i < count; ++i)
        if (i >= c->present.size() || !c->present[i]) mark(i);
    };
    // nc can't be null here: nodeKind is NONE for a null column. The same holds for ec and
    // edgeKind.
    if (nodesHaveIt) markMissing(nc, nodes.size(), [&](size_t i) { marker->setNodeValue(nodes[i], true); });
    else marker->setAllNodeValue(true);
    if (edgesHaveIt) markMissing(ec, edges.size(), [&](size_t i) { marker->setEdgeValue(edges[i], true); });
    else marker->setAllEdgeValue(true);
  }
}

void setDefaultDrawing(Graph* graph) {
  auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
  sizes->setAllNodeValue(DEFAULT_NODE_SIZE);
  sizes->setAllEdgeValue(DEFAULT_EDGE_SIZE);
  auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  colors->setAllNodeValue(DEFAULT_NODE_COLOR);
  colors->setAllEdgeValue(DEFAULT_EDGE_COLOR);
  // Called only so that the graph has a layout property of its own; no position is set.
  graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
}

void setEdgeHeads(Graph* graph, bool directed, const std::vector<edge>& edges, const std::vector<char>& edgeDirected) {
  // The DOT reader's heads: 10 points long, 0.7 as wide, in scene units of 72 points.
  const float arrowLength = 10.f / 72.f;
  const Size defaultArrow(arrowLength, arrowLength * 0.7f, 0.f);
  auto* srcShapes = graph->getLocalProperty<IntegerProperty>(propertyNames::SRC_ANCHOR_SHAPE);
  auto* tgtShapes = graph->getLocalProperty<IntegerProperty>(propertyNames::TGT_ANCHOR_SHAPE);
  srcShapes->setAllEdgeValue(EdgeExtremityShape::NONE);
  tgtShapes->setAllEdgeValue(directed ? EdgeExtremityShape::ARROW : EdgeExtremityShape::NONE);
  graph->getLocalProperty<SizeProperty>(propertyNames::SRC_ANCHOR_SIZE)->setAllEdgeValue(defaultArrow);
  graph->getLocalProperty<SizeProperty>(propertyNames::TGT_ANCHOR_SIZE)->setAllEdgeValue(defaultArrow);
  BooleanProperty* directions = nullptr;
  for (size_t i = 0; i < edges.size() && i < edgeDirected.size(); ++i) {
    // The heads set above already suit edges that follow the graph's direction. In a directed
    // graph with flags 1, 0, 1 only the middle edge gets past this test and loses its arrow.
    if ((edgeDirected[i] != 0) == directed) continue;
    // Made at the first exception, so a graph without one does not get the property. The value set
    // for all edges covers those already passed over.
    if (directions == nullptr) {
      directions = graph->getLocalProperty<BooleanProperty>(EDGE_DIRECTED);
      directions->setAllEdgeValue(directed);
    }
    directions->setEdgeValue(edges[i], edgeDirected[i] != 0);
    tgtShapes->setEdgeValue(edges[i], edgeDirected[i] ? EdgeExtremityShape::ARROW : EdgeExtremityShape::NONE);
  }
}

bool applyDrawingRoles(Graph* graph, const RolesGiven& given, const std::string& sourceName) {
  auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
  auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
  auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
  // Both helpers give null for a property of another type, which is how the code below tells
  // numeric attributes from text ones.
  auto doubles = [&](const char* name) { return dynamic_cast<DoubleProperty*>(graph->getProperty(name)); };
  auto strings = [&](const char* name) { return dynamic_cast<StringProperty*>(graph->getProperty(name)); };

  StringProperty* names = strings("name");
  StringProperty* label = strings("label");
  // The file's own "name" attribute serves as label only when there is no "label", neither as text
  // nor as numbers.
  if (label == nullptr && doubles("label") == nullptr) label = strings(NAME_ATTRIBUTE);
  DoubleProperty* numericLabel = label ? nullptr : doubles("label");
  for (node n : iterate(graph->getNodes())) {
    std::string text = label ? label->getNodeValue(n) : numericLabel ? numericLabel->getNodeStringValue(n) : std::string();
    // A node whose label is empty shows its id from the file instead.
    if (text.empty() && names) text = names->getNodeValue(n);
    labels->setNodeValue(n, text);
  }
  if (label)
    for (edge e : iterate(graph->getEdges()))
      if (!label->getEdgeValue(e).empty()) labels->setEdgeValue(e, label->getEdgeValue(e));

  // Every value the drawing takes goes through the one policy: unusable ones warn and keep
  // the default.
  ValuePolicy policy(sourceName);
  auto property = [&](const char* name) { return graph->getProperty(name); };
  // NONE means no value was given, UNUSABLE that the policy turned one down. Callers need the
  // difference: a missing z is fine, a bad one is not.
  enum Read { NONE, USABLE, UNUSABLE };
  // The number `p` gives node `n` (any property type: text is parsed) within [low, high].
  auto number = [&](PropertyInterface* p, const char* name, node n, double low, double high, double& v,
                    const char* instead) {
    // The marker has to be asked first: a node without an x would otherwise read as the default 0.
    if (p == nullptr || isMissing(graph, name, n)) return NONE;
    if (auto* d = dynamic_cast<DoubleProperty*>(p))
      return policy.number(nodeWhere(names ? names->getNodeValue(n) : std::to_string(n.id)), name, d->getNodeValue(n), low,
                           high, v, instead)
                 ? USABLE
                 : UNUSABLE;
    const std::string text = p->getNodeStringValue(n);
    if (text.empty()) return NONE;
    return policy.number(nodeWhere(names ? names->getNodeValue(n) : std::to_string(n.id)), name, text, low, high, v, instead)
               ? USABLE
               : UNUSABLE;
  };
  const char* LEFT_AT_ORIGIN = "the node is left at the origin";
  const char* DEFAULT_SIZE = "the node keeps the default size";

  bool hasPositions = false;
  // A layout from the reader is only inspected, not changed. Nodes that all sit at the origin
  // count as having no positions.
  if (given.layout) {
    for (node n : iterate(graph->getNodes()))
      if (layout->getNodeValue(n) != Coord(0, 0, 0)) hasPositions = true;
  } else if (PropertyInterface *x = property("x"), *y = property("y"); x && y) {
    PropertyInterface* z = property("z");
    const double limit = ValuePolicy::MAX_COORDINATE;
    for (node n : iterate(graph->getNodes())) {
      double v[3] = {0, 0, 0};
      if (number(x, "x", n, -limit, limit, v[0], LEFT_AT_ORIGIN) != USABLE) continue;
      if (number(y, "y", n, -limit, limit, v[1], LEFT_AT_ORIGIN) != USABLE) continue;
      // Unlike x and y, z may be absent and then stays 0: x=1, y=2 gives (1, 2, 0). A rejected z
      // skips the node altogether.
      if (number(z, "z", n, -limit, limit, v[2], LEFT_AT_ORIGIN) == UNUSABLE) continue;
      const Coord p(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
      layout->setNodeValue(n, p);
      hasPositions = hasPositions || p != Coord(0, 0, 0);
    }
  }

  if (!given.color) {
    // A text "color" property takes precedence; r, g and b are not consulted when it exists, even
    // for nodes whose colour text is empty.
    if (StringProperty* color = strings("color")) {
      Color c;
      for (node n : iterate(graph->getNodes())) {
        const std::string& text = color->getNodeValue(n);
        if (text.empty()) continue;
        if (readColorText(text, c)) colors->setNodeValue(n, c);
        else policy.reject(nodeWhere(names ? names->getNodeValue(n) : std::string()), "color", text, "the node keeps the default colour");
      }
      for (edge e : iterate(graph->getEdges())) {
        const std::string& text = color->getEdgeValue(e);
        if (text.empty()) continue;
        if (readColorText(text, c)) colors->setEdgeValue(e, c);
        else
          policy.reject(edgeWhere(names ? names->getNodeValue(graph->source(e)) : std::string(),
                                  names ? names->getNodeValue(graph->target(e)) : std::string(), true),
                        "color", text, "the edge keeps the default colour");
      }
    } else if (PropertyInterface *r = property("r"), *g = property("g"), *b = property("b"); r && g && b) {
      const char* instead = "the node keeps the default colour";
      for (node n : iterate(graph->getNodes())) {
        double v[3];
        // The chain stops at the first channel that is missing or rejected, so a node is coloured
        // only with all three.
        if (number(r, "r", n, 0, 255, v[0], instead) == USABLE && number(g, "g", n, 0, 255, v[1], instead) == USABLE &&
            number(b, "b", n, 0, 255, v[2], instead) == USABLE)
          colors->setNodeValue(n, Color(channel(v[0]), channel(v[1]), channel(v[2])));
      }
    }
  }

  if (!given.size) {
    PropertyInterface* side = property("size");
    PropertyInterface* width = property("width");
    PropertyInterface* height = property("height");
    // Either of width and height takes precedence over "size".
    if (width || height) {
      for (node n : iterate(graph->getNodes())) {
        // Starting from the defaults lets one side be given alone: width 2 without a height gives
        // 2 by 0.5, with the smaller side, 0.5, as depth.
        double w = DEFAULT_NODE_SIZE.getW(), h = DEFAULT_NODE_SIZE.getH();
        const Read rw = number(width, "width", n, 1e-9, ValuePolicy::MAX_SIDE, w, DEFAULT_SIZE);
        const Read rh = number(height, "height", n, 1e-9, ValuePolicy::MAX_SIDE, h, DEFAULT_SIZE);
        if (rw == UNUSABLE || rh == UNUSABLE || (rw == NONE && rh == NONE)) continue;
        sizes->setNodeValue(n, Size(static_cast<float>(w), static_cast<float>(h), static_cast<float>(std::min(w, h))));
      }
    } else if (side) {
      for (node n : iterate(graph->getNodes())) {
        double v;
        // The tiny lower bound rules out zero and negative sides.
        if (number(side, "size", n, 1e-9, ValuePolicy::MAX_SIDE, v, DEFAULT_SIZE) != USABLE) continue;
        sizes->setNodeValue(n, Size(static_cast<float>(v), static_cast<float>(v), static_cast<float>(v)));
      }
    } else if (hasPositions) {
      // Reached only when the file has none of the three size attributes; the layout must be
      // filled by now, which is why sizes come after positions.
      sizeNodesToPositions(graph); // positions in pixels or a unit square: nodes sized to their spacing
    }
  }
  return hasPositions;
}

} // namespace internal
} // namespace zvr
