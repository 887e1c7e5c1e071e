#include "host/core/DotImport.h"

#include "host/core/BooleanProperty.h"
#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/RecordLabel.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"
#include "host/core/internal/GraphFileBytes.h"
#include "host/core/internal/DotDocument.h"
#include "host/core/internal/DotParser.h"
#include "host/core/internal/DotLabelText.h"
#include "host/core/internal/GraphvizColor.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutIntent.h"
#include "host/core/GlyphShapes.h"
#include "host/core/HtmlLabel.h"

#include <QtGlobal>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <vector>


namespace zvr {

namespace {

using propertyNames::LABEL_JUSTIFICATION; // see DotImport.h
constexpr float POINTS_PER_UNIT = 72.f; // DOT positions are in points; scene units are inches
const Size DEFAULT_NODE_SIZE(0.75f, 0.5f, 0.5f);
const Size DEFAULT_EDGE_SIZE(0.125f, 0.125f, 0.5f);

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Reads the whole of [begin, end) (blanks around allowed) as a finite number.
enum class NumberText { NUMBER, OUT_OF_RANGE, NOT_A_NUMBER };

/// Reads a text that is one number and nothing else (blanks around it and a leading '+' allowed).
NumberText scanNumber(const char* begin, const char* end, double& value) {
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  if (begin < end && *begin == '+') ++begin;
  if (begin == end) return NumberText::NOT_A_NUMBER;
  auto result = std::from_chars(begin, end, value);
  if (result.ptr != end) return NumberText::NOT_A_NUMBER;
  return result.ec == std::errc() ? NumberText::NUMBER : NumberText::OUT_OF_RANGE;
}

bool readNumber(const char* begin, const char* end, double& value) {
  return scanNumber(begin, end, value) == NumberText::NUMBER && std::isfinite(value);
}

bool readNumber(const std::string& text, double& value) { return readNumber(text.data(), text.data() + text.size(), value); }


/// A DOT label with its escapes resolved (internal::resolveDotLabel).
std::string readLabel(const std::string& text, const std::string& nodeName, const std::string& graphName,
                      std::string* justification = nullptr) {
  return internal::resolveDotLabel(text, &nodeName, graphName, justification);
}

bool isReservedName(const std::string& name) {
  if (name == "name") return true;
  return name.compare(0, 7, "zavora.") == 0;
}

using internal::DotDocument;

/// Graphviz's names of Latin-1 for the "charset" attribute.
bool isLatin1Charset(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "latin1" || lower == "latin-1" || lower == "l1" || lower == "iso-8859-1" || lower == "iso_8859-1" ||
         lower == "iso8859-1" || lower == "iso-ir-100";
}

/// The texts of a document as UTF-8: as they are, or from Latin-1 when the graph says so.
struct TextDecoder {
  bool latin1 = false;
  std::string operator()(std::string_view text) const {
    if (!latin1) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80) {
        out += c;
      } else {
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
      }
    }
    return out;
  }
};

// ---- Drawing attributes, as Graphviz means them ----

// The largest scene coordinate or size (inches) the drawing takes: far below what a float holds,
// so that products with a zoom and screen positions stay finite.
constexpr double MAX_DRAWABLE = 1e7;
const Color WHITE(255, 255, 255, 255);
const Color BLACK(0, 0, 0, 255);
const Color LIGHT_GREY(211, 211, 211, 255); // Graphviz's fill of a filled node without colours
const Color DEFAULT_DOT_EDGE_COLOR(64, 64, 64, 255);
constexpr double DEFAULT_FONT_SIZE = 14.0; // points (drawn as pixels)
constexpr double ARROW_LENGTH_POINTS = 10.0;
constexpr double ARROW_WIDTH_RATIO = 0.7; // width of a head over its length

enum class PointStatus { OK, UNREADABLE, UNDRAWABLE };
/// "x,y" or "x,y,z", optionally followed by "!", in points: read when every number reads and is
/// drawable.
PointStatus readDrawablePoint(const char* begin, const char* end, Coord& point) {
  while (end > begin && (isBlank(end[-1]) || end[-1] == '!')) --end;
  double v[3] = {0, 0, 0};
  int count = 0;
  bool drawable = true;
  const char* start = begin;
  for (const char* p = begin; p <= end; ++p) {
    if (p == end || *p == ',') {
      if (count == 3) return PointStatus::UNREADABLE;
      const NumberText text = scanNumber(start, p, v[count]);
      if (text == NumberText::NOT_A_NUMBER) return PointStatus::UNREADABLE;
      // Out of range, nan and inf are numbers the drawing cannot hold.
      if (text == NumberText::OUT_OF_RANGE || !std::isfinite(v[count]) ||
          std::abs(v[count]) / POINTS_PER_UNIT > MAX_DRAWABLE)
        drawable = false;
      ++count;
      start = p + 1;
    }
  }
  if (count < 2) return PointStatus::UNREADABLE;
  if (!drawable) return PointStatus::UNDRAWABLE;
  point = Coord(static_cast<float>(v[0] / POINTS_PER_UNIT), static_cast<float>(v[1] / POINTS_PER_UNIT),
                static_cast<float>(v[2] / POINTS_PER_UNIT));
  return PointStatus::OK;
}

/// The control points of an edge's spline between its two ends; the "s," and "e," arrow points
/// and any spline after the first are left out (but must be drawable too).
PointStatus readDrawableBends(const std::string& text, std::vector<Coord>& bends, bool& spline) {
  std::string first = text.substr(0, text.find(';'));
  std::vector<Coord> points;
  size_t i = 0;
  while (i < first.size()) {
    while (i < first.size() && isBlank(first[i])) ++i;
    size_t j = i;
    while (j < first.size() && !isBlank(first[j])) ++j;
    if (j > i) {
      const char* begin = first.data() + i;
      const char* end = first.data() + j;
      const bool arrowPoint = (*begin == 'e' || *begin == 's') && end - begin > 1 && begin[1] == ',';
      Coord p;
      PointStatus status = readDrawablePoint(arrowPoint ? begin + 2 : begin, end, p);
      if (status != PointStatus::OK) return status;
      if (!arrowPoint) points.push_back(p);
    }
    i = j;
  }
  bends.clear();
  if (points.size() > 2) bends.assign(points.begin() + 1, points.end() - 1);
  // Graphviz's splines are cubic Bezier pieces: 3k + 1 points.
  spline = points.size() >= 4 && (points.size() - 1) % 3 == 0;
  return PointStatus::OK;
}

/// Numbers parted by commas and blanks ("1,2 3,4"); false when one does not read or is beyond
/// what the drawing holds.
bool readNumberList(const std::string& text, std::vector<double>& numbers) {
  numbers.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (isBlank(text[i]) || text[i] == ',')) ++i;
    std::size_t j = i;
    while (j < text.size() && !isBlank(text[j]) && text[j] != ',') ++j;
    if (j == i) break;
    double v;
    if (!readNumber(text.data() + i, text.data() + j, v) || std::abs(v) / POINTS_PER_UNIT > MAX_DRAWABLE) return false;
    numbers.push_back(v);
    i = j;
  }
  return true;
}

/// Node shapes by Graphviz name; `exact` is false for a shape drawn as its nearest kin.
struct ShapeName {
  const char* name;
  int shape;
  bool exact;
};
const ShapeName SHAPE_NAMES[] = {
    {"ellipse", NodeShape::CIRCLE, true},       {"oval", NodeShape::CIRCLE, true},
    {"circle", NodeShape::CIRCLE, true},        {"point", NodeShape::CIRCLE, true},
    {"doublecircle", NodeShape::DOUBLE_CIRCLE, true}, {"box", NodeShape::SQUARE, true},
    {"rect", NodeShape::SQUARE, true},          {"rectangle", NodeShape::SQUARE, true},
    {"square", NodeShape::SQUARE, true},        {"plaintext", NodeShape::PLAIN, true},
    {"plain", NodeShape::PLAIN, true},          {"none", NodeShape::PLAIN, true},
    {"diamond", NodeShape::DIAMOND, true},      {"triangle", NodeShape::TRIANGLE, true},
    {"invtriangle", NodeShape::INV_TRIANGLE, true}, {"pentagon", NodeShape::PENTAGON, true},
    {"hexagon", NodeShape::HEXAGON, true},
    // Drawn as their nearest kin.
    {"egg", NodeShape::CIRCLE, false},          {"Mcircle", NodeShape::CIRCLE, false},
    {"doubleoctagon", NodeShape::HEXAGON, false}, {"tripleoctagon", NodeShape::HEXAGON, false},
    {"octagon", NodeShape::HEXAGON, false},     {"septagon", NodeShape::HEXAGON, false},
    {"star", NodeShape::PENTAGON, false},       {"house", NodeShape::PENTAGON, false},
    {"invhouse", NodeShape::PENTAGON, false},   {"Mdiamond", NodeShape::DIAMOND, false},
    {"Msquare", NodeShape::SQUARE, false},      {"record", NodeShape::SQUARE, true},
    {"Mrecord", NodeShape::ROUNDED_SQUARE, true}, {"box3d", NodeShape::SQUARE, false},
    {"component", NodeShape::SQUARE, false},    {"folder", NodeShape::SQUARE, false},
    {"tab", NodeShape::SQUARE, false},          {"note", NodeShape::SQUARE, false},
    {"cylinder", NodeShape::SQUARE, false},     {"underline", NodeShape::PLAIN, false},
    {"parallelogram", NodeShape::SQUARE, false}, {"trapezium", NodeShape::SQUARE, false},
    {"invtrapezium", NodeShape::SQUARE, false},
};

/// Arrow heads by Graphviz name (the side modifiers l and r and the o of an open head dropped
/// where the drawing has no such variant).
int arrowShapeOf(std::string name, bool& known) {
  known = true;
  if (name == "none") return EdgeExtremityShape::NONE;
  if (name == "normal") return EdgeExtremityShape::ARROW;
  if (name == "empty" || name == "onormal") return EdgeExtremityShape::EMPTY_ARROW;
  if (name == "dot") return EdgeExtremityShape::DOT;
  if (name == "odot") return EdgeExtremityShape::EMPTY_DOT;
  if (name == "vee" || name == "ovee") return EdgeExtremityShape::VEE;
  if (name == "inv" || name == "oinv" || name == "invempty") return EdgeExtremityShape::INV;
  if (name == "box") return NodeShape::SQUARE;
  if (name == "obox") return EdgeExtremityShape::EMPTY_BOX;
  if (name == "diamond") return NodeShape::DIAMOND;
  if (name == "odiamond") return EdgeExtremityShape::EMPTY_DIAMOND;
  if (name.size() > 1 && (name[0] == 'l' || name[0] == 'r')) return arrowShapeOf(name.substr(1), known);
  known = false;
  return EdgeExtremityShape::ARROW;
}

/// The words of a Graphviz style ("filled, dashed", "setlinewidth(2)").
struct StyleWords {
  bool filled = false, invisible = false, dashed = false, dotted = false, bold = false, rounded = false;
  double lineWidth = -1.0; // setlinewidth(N), when given
};
StyleWords readStyle(const std::string& text) {
  StyleWords w;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    int depth = 0;
    while (j < text.size() && (depth > 0 || (text[j] != ',' && text[j] != ' '))) {
      if (text[j] == '(') ++depth;
      if (text[j] == ')') --depth;
      ++j;
    }
    const std::string word = text.substr(i, j - i);
    if (word == "filled" || word == "radial" || word == "striped" || word == "wedged") w.filled = true;
    else if (word == "invis" || word == "invisible") w.invisible = true;
    else if (word == "dashed") w.dashed = true;
    else if (word == "dotted") w.dotted = true;
    else if (word == "bold") w.bold = true;
    else if (word == "rounded") w.rounded = true;
    else if (word.compare(0, 13, "setlinewidth(") == 0) {
      double v;
      if (word.back() == ')' && readNumber(word.data() + 13, word.data() + word.size() - 1, v) && v >= 0 && v <= 1000)
        w.lineWidth = v;
    }
    i = j + 1;
  }
  return w;
}

/// Black or white, whichever reads better on `fill` (seen over a white background).
Color contrastingText(const Color& fill) {
  auto linear = [](double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double alpha = fill[3] / 255.0;
  auto over = [&](int i) { return fill[i] * alpha + 255.0 * (1.0 - alpha); };
  const double l = 0.2126 * linear(over(0)) + 0.7152 * linear(over(1)) + 0.0722 * linear(over(2));
  return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? BLACK : WHITE;
}

/// Reads the drawing attributes of nodes and edges into the drawing roles, warning once per
/// element and attribute about a value the drawing cannot hold (and using the default).
class DrawingAttributeReader {
public:
  DrawingAttributeReader(const DotDocument& doc, const TextDecoder& decode, const std::string& sourceName)
      : doc(doc), decode(decode), sourceName(sourceName) {}

  int symbol(DotDocument::Kind kind, const char* name) const { return doc.attributeIndex(kind, name); }
  std::string valueOf(DotDocument::Kind kind, int sym, unsigned int element) const {
    if (sym < 0) return std::string();
    return decode(doc.value(kind, sym, element));
  }
  /// Whether the element was given a value, an empty one included.
  bool isSet(DotDocument::Kind kind, int sym, unsigned int element) const {
    return sym >= 0 && doc.valueId(kind, sym, element) != DotDocument::NO_TEXT;
  }
  /// Whether the element's value was written as an HTML string.
  bool isHtml(DotDocument::Kind kind, int sym, unsigned int element) const {
    return sym >= 0 && doc.isHtml(doc.valueId(kind, sym, element));
  }
  /// An HTML-like label read; what of it cannot be drawn is said in one warning.
  HtmlLabel html(DotDocument::Kind kind, int sym, unsigned int element) {
    HtmlLabel label = HtmlLabel::parse(valueOf(kind, sym, element));
    if (!label.problems.empty()) {
      std::string all;
      for (const std::string& p : label.problems) all += (all.empty() ? "" : "; ") + p;
      qWarning("%s: %s '%s': its HTML-like label is drawn in part: %s", sourceName.c_str(),
               kind == DotDocument::NODE ? "node" : "edge", nameOf(kind, element).c_str(), all.c_str());
    }
    return label;
  }
  std::string nameOf(DotDocument::Kind kind, unsigned int element) const {
    if (kind == DotDocument::NODE) return decode(doc.nodeName(element));
    const DotDocument::Edge& e = doc.edges[element];
    return decode(doc.nodeName(e.tail)) + (doc.directed ? " -> " : " -- ") + decode(doc.nodeName(e.head));
  }
  void warn(DotDocument::Kind kind, unsigned int element, const char* attribute, const std::string& value,
            const char* instead) {
    qWarning("%s: %s '%s': %s=\"%s\" is not usable; %s", sourceName.c_str(), kind == DotDocument::NODE ? "node" : "edge",
             nameOf(kind, element).c_str(), attribute, value.c_str(), instead);
  }
  /// A number in [low, high] of the attribute, else `fallback` (warning when the value is given but unusable).
  double number(DotDocument::Kind kind, unsigned int element, int sym, const char* attribute, double low, double high,
                double fallback) {
    const std::string text = valueOf(kind, sym, element);
    if (text.empty()) return fallback;
    double v;
    if (readNumber(text, v) && v >= low && v <= high) return v;
    char instead[64];
    std::snprintf(instead, sizeof(instead), "the default %g is used", fallback);
    warn(kind, element, attribute, text, instead);
    return fallback;
  }
  void warnShapeOnce(const std::string& name, const char* drawnAs) {
    if (!warnedShapes.insert(name).second) return;
    qWarning("%s: the shape '%s' is drawn as %s", sourceName.c_str(), name.c_str(), drawnAs);
  }
  void warnArrowOnce(const std::string& name) {
    if (!warnedShapes.insert("arrow:" + name).second) return;
    qWarning("%s: the arrow head '%s' is drawn as 'normal'", sourceName.c_str(), name.c_str());
  }

  const DotDocument& doc;
  const TextDecoder& decode;
  const std::string& sourceName;
  std::set<std::string> warnedShapes;
};

const char* shapeWord(int shape) {
  switch (shape) {
  case NodeShape::SQUARE: return "a box";
  case NodeShape::ROUNDED_SQUARE: return "a rounded box";
  case NodeShape::DIAMOND: return "a diamond";
  case NodeShape::PENTAGON: return "a pentagon";
  case NodeShape::HEXAGON: return "a hexagon";
  case NodeShape::PLAIN: return "its label alone";
  default: return "an ellipse";
  }
}

/// `nodeNames[i]` is the name of `nodes[i]` (any indexable list of strings).
template <class NodeNameList>
void readDrawingAttributes(const DotDocument& doc, const TextDecoder& decode, Graph* graph,
                           const std::vector<node>& nodes, const NodeNameList& nodeNames, const std::vector<edge>& edges,
                           const std::string& graphName, const std::string& sourceName, bool& hasPositions) {
  DrawingAttributeReader r(doc, decode, sourceName);
  const bool directed = doc.directed;
  const int nodePos = r.symbol(DotDocument::NODE, "pos");
  const int nodeWidth = r.symbol(DotDocument::NODE, "width");
  const int nodeHeight = r.symbol(DotDocument::NODE, "height");
  const int nodeColor = r.symbol(DotDocument::NODE, "color");
  const int nodeFillColor = r.symbol(DotDocument::NODE, "fillcolor");
  const int nodeLabel = r.symbol(DotDocument::NODE, "label");
  const int nodeFontColor = r.symbol(DotDocument::NODE, "fontcolor");
  const int nodeFontSize = r.symbol(DotDocument::NODE, "fontsize");
  const int nodeFontName = r.symbol(DotDocument::NODE, "fontname");
  const int nodeStyle = r.symbol(DotDocument::NODE, "style");
  const int nodeShape = r.symbol(DotDocument::NODE, "shape");
  const int nodePenWidth = r.symbol(DotDocument::NODE, "penwidth");
  const int nodeRects = r.symbol(DotDocument::NODE, "rects");
  const int edgePos = r.symbol(DotDocument::EDGE, "pos");
  const int edgeColor = r.symbol(DotDocument::EDGE, "color");
  const int edgeLabelPos = r.symbol(DotDocument::EDGE, "lp");
  LayoutProperty* labelPlaces = nullptr; // made for the first edge label Graphviz placed
  const int edgeLabel = r.symbol(DotDocument::EDGE, "label");
  const int edgeFontColor = r.symbol(DotDocument::EDGE, "fontcolor");
  const int edgeFontSize = r.symbol(DotDocument::EDGE, "fontsize");
  const int edgeFontName = r.symbol(DotDocument::EDGE, "fontname");
  const int edgeStyle = r.symbol(DotDocument::EDGE, "style");
  const int edgePenWidth = r.symbol(DotDocument::EDGE, "penwidth");
  const int edgeDir = r.symbol(DotDocument::EDGE, "dir");
  const int edgeArrowHead = r.symbol(DotDocument::EDGE, "arrowhead");
  const int edgeArrowTail = r.symbol(DotDocument::EDGE, "arrowtail");
  const int edgeArrowSize = r.symbol(DotDocument::EDGE, "arrowsize");

  auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
  auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
  sizes->setAllNodeValue(DEFAULT_NODE_SIZE);
  sizes->setAllEdgeValue(DEFAULT_EDGE_SIZE);
  auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  colors->setAllNodeValue(WHITE);
  colors->setAllEdgeValue(DEFAULT_DOT_EDGE_COLOR);
  auto* borderColors = graph->getLocalProperty<ColorProperty>(propertyNames::BORDER_COLOR);
  borderColors->setAllNodeValue(BLACK);
  borderColors->setAllEdgeValue(BLACK);
  // Made only when the file sets a pen: a viewer leaves the outlines of large graphs off unless
  // the file asked for them.
  DoubleProperty* borderWidths = nullptr;
  auto outlineWidths = [&] {
    if (borderWidths == nullptr) {
      borderWidths = graph->getLocalProperty<DoubleProperty>(propertyNames::BORDER_WIDTH);
      borderWidths->setAllNodeValue(1.0);
      borderWidths->setAllEdgeValue(1.0);
    }
    return borderWidths;
  };
  auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
  // Made only when some label has a line justified left or right.
  StringProperty* justificationProperty = nullptr;
  auto justifications = [&] {
    if (justificationProperty == nullptr) justificationProperty = graph->getLocalProperty<StringProperty>(LABEL_JUSTIFICATION);
    return justificationProperty;
  };
  auto* labelColors = graph->getLocalProperty<ColorProperty>(propertyNames::LABEL_COLOR);
  labelColors->setAllNodeValue(BLACK);
  labelColors->setAllEdgeValue(BLACK);
  auto* fontSizes = graph->getLocalProperty<IntegerProperty>(propertyNames::FONT_SIZE);
  fontSizes->setAllNodeValue(int(DEFAULT_FONT_SIZE));
  fontSizes->setAllEdgeValue(int(DEFAULT_FONT_SIZE));
  StringProperty* fonts = nullptr;
  if (nodeFontName >= 0 || edgeFontName >= 0)
    fonts = graph->getLocalProperty<StringProperty>(propertyNames::FONT);
  auto* shapes = graph->getLocalProperty<IntegerProperty>(propertyNames::SHAPE);
  shapes->setAllNodeValue(NodeShape::CIRCLE);
  auto* styles = graph->getLocalProperty<IntegerProperty>(propertyNames::STYLE);
  styles->setAllNodeValue(ElementStyle::UNFILLED);
  styles->setAllEdgeValue(0);
  auto* penWidths = graph->getLocalProperty<DoubleProperty>(propertyNames::PEN_WIDTH);
  penWidths->setAllEdgeValue(1.0);
  auto* srcShapes = graph->getLocalProperty<IntegerProperty>(propertyNames::SRC_ANCHOR_SHAPE);
  auto* tgtShapes = graph->getLocalProperty<IntegerProperty>(propertyNames::TGT_ANCHOR_SHAPE);
  auto* srcSizes = graph->getLocalProperty<SizeProperty>(propertyNames::SRC_ANCHOR_SIZE);
  auto* tgtSizes = graph->getLocalProperty<SizeProperty>(propertyNames::TGT_ANCHOR_SIZE);
  const float arrowLength = float(ARROW_LENGTH_POINTS / POINTS_PER_UNIT);
  const Size defaultArrow(arrowLength, float(arrowLength * ARROW_WIDTH_RATIO), 0.f);
  srcShapes->setAllEdgeValue(EdgeExtremityShape::NONE);
  tgtShapes->setAllEdgeValue(directed ? EdgeExtremityShape::ARROW : EdgeExtremityShape::NONE);
  srcSizes->setAllEdgeValue(defaultArrow);
  tgtSizes->setAllEdgeValue(defaultArrow);

  // Records lay their top level of fields across the graph's direction: side by side when it
  // runs top to bottom.
  const int rankdir = doc.attributeIndex(DotDocument::GRAPH, "rankdir");
  const std::string_view direction = rankdir >= 0 ? doc.value(DotDocument::GRAPH, rankdir, 0) : std::string_view();
  const bool recordsLeftToRight = !(direction == "LR" || direction == "RL");
  StringProperty* recordLabels = nullptr; // made for the first record
  BooleanProperty* htmlLabels = nullptr;   // made for the first HTML-like label
  auto markHtml = [&]() {
    if (htmlLabels == nullptr) htmlLabels = graph->getLocalProperty<BooleanProperty>(propertyNames::HTML_LABEL);
    return htmlLabels;
  };

  // Plain colour names are looked up in the element's "colorscheme", else in the graph's.
  const int nodeScheme = r.symbol(DotDocument::NODE, "colorscheme");
  const int edgeScheme = r.symbol(DotDocument::EDGE, "colorscheme");
  const int graphSchemeSymbol = doc.attributeIndex(DotDocument::GRAPH, "colorscheme");
  const std::string graphScheme = graphSchemeSymbol >= 0 ? decode(doc.value(DotDocument::GRAPH, graphSchemeSymbol, 0)) : "";
  std::string scheme;
  auto readColor = [&scheme](const std::string& text, Color& color) {
    return internal::readGraphvizColor(text, color, scheme);
  };

  unsigned int badColors = 0;
  for (unsigned int i = 0; i < nodes.size(); ++i) {
    const node v = nodes[i];
    scheme = r.valueOf(DotDocument::NODE, nodeScheme, i);
    if (scheme.empty()) scheme = graphScheme;
    std::string text = r.valueOf(DotDocument::NODE, nodePos, i);
    bool placed = false;
    std::vector<double> position; // "pos" in points, unrounded: fields' boxes are taken from it
    if (!text.empty()) {
      Coord p;
      const PointStatus status = readDrawablePoint(text.data(), text.data() + text.size(), p);
      if (status == PointStatus::OK) {
        layout->setNodeValue(v, p);
        hasPositions = true;
        placed = readNumberList(text.substr(0, text.find('!')), position) && position.size() >= 2;
      } else {
        r.warn(DotDocument::NODE, i, "pos", text, "the node is left at the origin");
      }
    }
    // Shape first: it decides the default size and whether the node is regular.
    const std::string shapeName = r.valueOf(DotDocument::NODE, nodeShape, i);
    int shape = NodeShape::CIRCLE;
    bool regular = false, point = false, plain = false;
    if (!shapeName.empty()) {
      bool found = false;
      for (const ShapeName& s : SHAPE_NAMES)
        if (shapeName == s.name) {
          shape = s.shape;
          found = true;
          if (!s.exact) r.warnShapeOnce(shapeName, shapeWord(s.shape));
          break;
        }
      if (!found) r.warnShapeOnce(shapeName, shapeWord(NodeShape::CIRCLE));
      regular = shapeName == "circle" || shapeName == "doublecircle" || shapeName == "square" || shapeName == "point";
      point = shapeName == "point";
      plain = shape == NodeShape::PLAIN;
    }
    const StyleWords style = readStyle(r.valueOf(DotDocument::NODE, nodeStyle, i));
    if (style.rounded && shape == NodeShape::SQUARE) shape = NodeShape::ROUNDED_SQUARE;
    shapes->setNodeValue(v, shape);

    const double defaultW = point ? 0.05 : DEFAULT_NODE_SIZE.getW(), defaultH = point ? 0.05 : DEFAULT_NODE_SIZE.getH();
    double w = r.number(DotDocument::NODE, i, nodeWidth, "width", 0.0, MAX_DRAWABLE, defaultW);
    double h = r.number(DotDocument::NODE, i, nodeHeight, "height", 0.0, MAX_DRAWABLE, defaultH);
    if (regular) {
      // Graphviz makes these as wide as high: the larger of the two, or the one given.
      const bool wGiven = !r.valueOf(DotDocument::NODE, nodeWidth, i).empty(), hGiven = !r.valueOf(DotDocument::NODE, nodeHeight, i).empty();
      const double side = wGiven && !hGiven ? w : (hGiven && !wGiven ? h : std::max(w, h));
      w = h = side;
    }
    if (w != DEFAULT_NODE_SIZE.getW() || h != DEFAULT_NODE_SIZE.getH())
      sizes->setNodeValue(v, Size(float(w), float(h), float(std::min(w, h))));

    // Outline: "color"; fill: "fillcolor", else "color", only when filled (a point always is).
    const std::string outlineText = r.valueOf(DotDocument::NODE, nodeColor, i), fillText = r.valueOf(DotDocument::NODE, nodeFillColor, i);
    Color outline = BLACK, fill = WHITE, c;
    bool outlineGiven = false;
    if (!outlineText.empty()) {
      if (readColor(outlineText, c)) {
        outline = c;
        outlineGiven = true;
      } else {
        ++badColors;
      }
    }
    const bool filled = (style.filled || point) && !plain;
    if (filled) {
      fill = outlineGiven ? outline : (point ? BLACK : LIGHT_GREY);
      if (!fillText.empty()) {
        if (readColor(fillText, c)) fill = c;
        else ++badColors;
      }
    }
    if (outline != BLACK) borderColors->setNodeValue(v, outline);
    if (fill != WHITE) colors->setNodeValue(v, fill);
    int flags = filled ? 0 : ElementStyle::UNFILLED;
    if (style.invisible) flags |= ElementStyle::INVISIBLE;
    if (style.dashed) flags |= ElementStyle::DASHED;
    if (style.dotted) flags |= ElementStyle::DOTTED;
    if (flags != ElementStyle::UNFILLED) styles->setNodeValue(v, flags);
    double pen = r.number(DotDocument::NODE, i, nodePenWidth, "penwidth", 0.0, 1000.0, style.lineWidth >= 0 ? style.lineWidth : 1.0);
    if (style.bold && r.valueOf(DotDocument::NODE, nodePenWidth, i).empty() && style.lineWidth < 0) pen = 2.0;
    if (plain) pen = 0.0;
    if (pen != 1.0) outlineWidths()->setNodeValue(v, pen);

    const double fontSize = r.number(DotDocument::NODE, i, nodeFontSize, "fontsize", 1.0, 10000.0, DEFAULT_FONT_SIZE);
    // A record's fields: their tree for the drawing, their texts as its label, its size at
    // least what they need (as Graphviz grows it).
    bool labelRead = false;
    auto setFields = [&](RecordField& fields, bool leftToRight) {
      labelRead = true;
      // Where Graphviz put the fields (its "rects"): its sizes stand then, as it measured the
      // texts itself; else the node grows to what the fields need.
      std::vector<double> boxes;
      const bool byGraphviz = placed && readNumberList(r.valueOf(DotDocument::NODE, nodeRects, i), boxes) &&
                              !boxes.empty() && RecordLabel::placeFields(fields, boxes);
      if (!byGraphviz) {
        const std::pair<double, double> size = RecordLabel::layOut(fields, w, h, fontSize);
        if (size.first != w || size.second != h)
          sizes->setNodeValue(v, Size(float(size.first), float(size.second), float(std::min(size.first, size.second))));
      }
      if (recordLabels == nullptr) recordLabels = graph->getLocalProperty<StringProperty>(propertyNames::RECORD_LABEL);
      std::string written = RecordLabel::write(fields);
      if (!leftToRight) written = "{" + written + "}";
      if (byGraphviz) {
        std::string line;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
          char number[32];
          std::snprintf(number, sizeof(number), "%.6g", (boxes[k] - position[k % 2]) / POINTS_PER_UNIT);
          line += (k == 0 ? "" : k % 4 == 0 ? " " : ",") + std::string(number);
        }
        written += "\n" + line;
      }
      recordLabels->setNodeValue(v, written);
      labels->setNodeValue(v, RecordLabel::plainText(fields));
    };
    if (!point && r.isHtml(DotDocument::NODE, nodeLabel, i)) {
      // An HTML-like label: a table is drawn as fields, anything else as its text.
      HtmlLabel html = r.html(DotDocument::NODE, nodeLabel, i);
      markHtml()->setNodeValue(v, true);
      if (html.isTable) {
        setFields(html.table, html.table.leftToRight);
      } else {
        labelRead = true;
        labels->setNodeValue(v, html.text);
        if (html.justification.find_first_of("lr") != std::string::npos) justifications()->setNodeValue(v, html.justification);
      }
    } else if (shapeName == "record" || shapeName == "Mrecord") {
      const std::string recordText =
          r.isSet(DotDocument::NODE, nodeLabel, i) ? r.valueOf(DotDocument::NODE, nodeLabel, i) : std::string("\\N");
      RecordField fields;
      std::string error;
      if (RecordLabel::parse(recordText, recordsLeftToRight, fields, error, nodeNames[i], graphName)) {
        setFields(fields, recordsLeftToRight);
      } else {
        r.warn(DotDocument::NODE, i, "label", recordText, ("it is not a record label (" + error + ") and is drawn as text").c_str());
      }
    }
    // A point has no label (Graphviz draws none); a label given empty is empty.
    if (!point && !labelRead) {
      if (r.isSet(DotDocument::NODE, nodeLabel, i)) {
        std::string lines;
        labels->setNodeValue(v, readLabel(r.valueOf(DotDocument::NODE, nodeLabel, i), nodeNames[i], graphName, &lines));
        if (lines.find_first_of("lr") != std::string::npos) justifications()->setNodeValue(v, lines);
      } else {
        labels->setNodeValue(v, nodeNames[i]);
      }
    }
    if (fontSize != DEFAULT_FONT_SIZE) fontSizes->setNodeValue(v, int(std::lround(fontSize)));
    if (fonts != nullptr) {
      const std::string family = r.valueOf(DotDocument::NODE, nodeFontName, i);
      if (!family.empty()) fonts->setNodeValue(v, family);
    }
    // The file's font colour, else black or white, whichever reads on the fill.
    const std::string fontColor = r.valueOf(DotDocument::NODE, nodeFontColor, i);
    Color textColor = contrastingText(filled ? fill : WHITE);
    if (!fontColor.empty()) {
      if (readColor(fontColor, c)) textColor = c;
      else ++badColors;
    }
    if (textColor != BLACK) labelColors->setNodeValue(v, textColor);
  }

  for (unsigned int i = 0; i < edges.size(); ++i) {
    const edge v = edges[i];
    scheme = r.valueOf(DotDocument::EDGE, edgeScheme, i);
    if (scheme.empty()) scheme = graphScheme;
    std::string text = r.valueOf(DotDocument::EDGE, edgePos, i);
    bool spline = false;
    if (!text.empty()) {
      std::vector<Coord> bends;
      const PointStatus status = readDrawableBends(text, bends, spline);
      if (status == PointStatus::OK) layout->setEdgeValue(v, bends);
      else r.warn(DotDocument::EDGE, i, "pos", text, "the edge is drawn straight");
    }
    const std::string labelPos = r.valueOf(DotDocument::EDGE, edgeLabelPos, i);
    if (!labelPos.empty()) {
      Coord p;
      if (readDrawablePoint(labelPos.data(), labelPos.data() + labelPos.size(), p) == PointStatus::OK) {
        if (labelPlaces == nullptr) labelPlaces = graph->getLocalProperty<LayoutProperty>(propertyNames::EDGE_LABEL_POSITION);
        labelPlaces->setEdgeValue(v, std::vector<Coord>{p});
      } else {
        r.warn(DotDocument::EDGE, i, "lp", labelPos, "its label is drawn at the middle of the edge");
      }
    }
    const std::string colorText = r.valueOf(DotDocument::EDGE, edgeColor, i);
    Color c;
    if (!colorText.empty()) {
      if (readColor(colorText, c)) colors->setEdgeValue(v, c);
      else ++badColors;
    }
    const StyleWords style = readStyle(r.valueOf(DotDocument::EDGE, edgeStyle, i));
    int flags = spline ? int(ElementStyle::SPLINE) : 0;
    if (style.invisible) flags |= ElementStyle::INVISIBLE;
    if (style.dashed) flags |= ElementStyle::DASHED;
    if (style.dotted) flags |= ElementStyle::DOTTED;
    if (flags != 0) styles->setEdgeValue(v, flags);
    double pen = r.number(DotDocument::EDGE, i, edgePenWidth, "penwidth", 0.0, 1000.0, style.lineWidth >= 0 ? style.lineWidth : 1.0);
    if (style.bold && r.valueOf(DotDocument::EDGE, edgePenWidth, i).empty() && style.lineWidth < 0) pen = 2.0;
    if (pen != 1.0) penWidths->setEdgeValue(v, pen);

    // Which ends get heads: "dir" (forward in a digraph, none in a graph), of the shapes asked.
    const std::string dir = r.valueOf(DotDocument::EDGE, edgeDir, i);
    bool head = directed, tail = false;
    if (dir == "forward") head = true, tail = false;
    else if (dir == "back") head = false, tail = true;
    else if (dir == "both") head = tail = true;
    else if (dir == "none") head = tail = false;
    else if (!dir.empty()) r.warn(DotDocument::EDGE, i, "dir", dir, directed ? "drawn forward" : "drawn without heads");
    auto headShape = [&](int sym) {
      const std::string name = r.valueOf(DotDocument::EDGE, sym, i);
      if (name.empty()) return int(EdgeExtremityShape::ARROW);
      bool known;
      const int shape = arrowShapeOf(name, known);
      if (!known) r.warnArrowOnce(name);
      return shape;
    };
    const int headKind = head ? headShape(edgeArrowHead) : int(EdgeExtremityShape::NONE);
    const int tailKind = tail ? headShape(edgeArrowTail) : int(EdgeExtremityShape::NONE);
    if (headKind != (directed ? int(EdgeExtremityShape::ARROW) : int(EdgeExtremityShape::NONE)))
      tgtShapes->setEdgeValue(v, headKind);
    if (tailKind != EdgeExtremityShape::NONE) srcShapes->setEdgeValue(v, tailKind);
    // Heads scale with "arrowsize" and the pen, never with the nodes.
    const double arrowSize = r.number(DotDocument::EDGE, i, edgeArrowSize, "arrowsize", 0.0, 1000.0, 1.0);
    if (arrowSize != 1.0 || pen > 1.0) {
      const float length = float(arrowSize * (ARROW_LENGTH_POINTS + 2.0 * std::max(0.0, pen - 1.0)) / POINTS_PER_UNIT);
      const Size s(length, float(length * ARROW_WIDTH_RATIO), 0.f);
      srcSizes->setEdgeValue(v, s);
      tgtSizes->setEdgeValue(v, s);
    }

    const std::string label = r.valueOf(DotDocument::EDGE, edgeLabel, i);
    if (r.isHtml(DotDocument::EDGE, edgeLabel, i)) {
      const HtmlLabel html = r.html(DotDocument::EDGE, edgeLabel, i);
      markHtml()->setEdgeValue(v, true);
      labels->setEdgeValue(v, html.text);
      if (html.justification.find_first_of("lr") != std::string::npos) justifications()->setEdgeValue(v, html.justification);
    } else if (!label.empty()) {
      std::string lines;
      labels->setEdgeValue(v, readLabel(label, "", graphName, &lines));
      if (lines.find_first_of("lr") != std::string::npos) justifications()->setEdgeValue(v, lines);
    }
    const double fontSize = r.number(DotDocument::EDGE, i, edgeFontSize, "fontsize", 1.0, 10000.0, DEFAULT_FONT_SIZE);
    if (fontSize != DEFAULT_FONT_SIZE) fontSizes->setEdgeValue(v, int(std::lround(fontSize)));
    if (fonts != nullptr) {
      const std::string family = r.valueOf(DotDocument::EDGE, edgeFontName, i);
      if (!family.empty()) fonts->setEdgeValue(v, family);
    }
    const std::string fontColor = r.valueOf(DotDocument::EDGE, edgeFontColor, i);
    if (!fontColor.empty()) {
      if (readColor(fontColor, c)) labelColors->setEdgeValue(v, c);
      else ++badColors;
    }
  }
  if (badColors > 0)
    qWarning("%s: %u colours could not be read; the default colour was kept", sourceName.c_str(), badColors);
}

/// The clusters of the document, with their members and attributes (see DotGraphInfo).
void readClusters(const DotDocument& doc, const TextDecoder& decode, const std::vector<node>& nodes, DotGraphInfo& info) {
  info.clusters.clear();
  info.nodeCluster.clear();
  std::vector<int> clusterOf(doc.subgraphs.size(), -1); // subgraph -> its index in info.clusters
  std::vector<int> depthOf;
  const int clusterFlag = doc.attributeIndex(DotDocument::GRAPH, "cluster");
  for (std::size_t s = 1; s < doc.subgraphs.size(); ++s) {
    const DotDocument::Subgraph& sub = doc.subgraphs[s];
    const std::string_view name = doc.text(sub.name);
    // "cluster=true" makes a cluster of a subgraph of any name, as in Graphviz 7 and later.
    const std::string_view flag =
        clusterFlag >= 0 ? doc.value(DotDocument::GRAPH, clusterFlag, static_cast<std::uint32_t>(s)) : std::string_view();
    if (name.compare(0, 7, "cluster") != 0 && flag != "true" && flag != "1" && flag != "yes") continue;
    DotCluster cluster;
    cluster.name = decode(name);
    for (int up = sub.parent; up > 0; up = doc.subgraphs[static_cast<std::size_t>(up)].parent)
      if (clusterOf[static_cast<std::size_t>(up)] >= 0) {
        cluster.parent = clusterOf[static_cast<std::size_t>(up)];
        break;
      }
    const std::vector<std::string>& graphAttributes = doc.attributeNames(DotDocument::GRAPH);
    for (std::size_t c = 0; c < graphAttributes.size(); ++c) {
      const std::string_view value = doc.value(DotDocument::GRAPH, static_cast<int>(c), static_cast<std::uint32_t>(s));
      if (!value.empty()) cluster.attributes.emplace_back(graphAttributes[c], decode(value));
    }
    std::sort(cluster.attributes.begin(), cluster.attributes.end());
    for (std::uint32_t n : sub.nodes) cluster.nodes.push_back(nodes[n].id);
    std::sort(cluster.nodes.begin(), cluster.nodes.end());
    clusterOf[s] = static_cast<int>(info.clusters.size());
    depthOf.push_back(cluster.parent < 0 ? 0 : depthOf[static_cast<std::size_t>(cluster.parent)] + 1);
    info.clusters.push_back(std::move(cluster));
  }
  if (info.clusters.empty()) return;
  info.nodeCluster.assign(nodes.size(), -1);
  std::vector<int> nodeDepth(nodes.size(), -1);
  for (std::size_t c = 0; c < info.clusters.size(); ++c)
    for (unsigned int id : info.clusters[c].nodes)
      if (depthOf[c] > nodeDepth[id]) {
        nodeDepth[id] = depthOf[c];
        info.nodeCluster[id] = static_cast<int>(c);
      }
}

/// The file's intent for its layout (LayoutIntent.h): the root graph's "layout" and "rankdir",
/// and each outermost "rank=same" subgraph as a group of RANK_GROUP (a subgraph takes the value
/// of the one around it, and Graphviz puts all of an outer one's nodes on one layer). A node in
/// two groups stays in the later one. Linear in the subgraphs' node lists.
void readLayoutIntent(const DotDocument& doc, const TextDecoder& decode, Graph* graph, const std::vector<node>& nodes,
                      const std::string& sourceName) {
  LayoutIntent intent;
  const int layoutColumn = doc.attributeIndex(DotDocument::GRAPH, "layout");
  if (layoutColumn >= 0) intent.engine = decode(doc.value(DotDocument::GRAPH, layoutColumn, 0));
  const int rankdirColumn = doc.attributeIndex(DotDocument::GRAPH, "rankdir");
  if (rankdirColumn >= 0) {
    const std::string text = decode(doc.value(DotDocument::GRAPH, rankdirColumn, 0));
    intent.rankDirectionGiven = readRankDirection(text, intent.rankDirection);
    if (!intent.rankDirectionGiven && !text.empty())
      qWarning("%s: the rankdir '%s' is none of TB, LR, BT, RL; TB is used", sourceName.c_str(), text.c_str());
  }
  setLayoutIntent(graph, intent);
  const int rankColumn = doc.attributeIndex(DotDocument::GRAPH, "rank");
  if (rankColumn < 0) return;
  const auto same = [&](std::size_t s) { return doc.value(DotDocument::GRAPH, rankColumn, static_cast<std::uint32_t>(s)) == "same"; };
  IntegerProperty* groups = nullptr;
  int group = 0;
  for (std::size_t s = 1; s < doc.subgraphs.size(); ++s) {
    const DotDocument::Subgraph& sub = doc.subgraphs[s];
    if (!same(s) || (sub.parent > 0 && same(static_cast<std::size_t>(sub.parent))) || sub.nodes.empty()) continue;
    if (groups == nullptr) groups = graph->getLocalProperty<IntegerProperty>(propertyNames::RANK_GROUP);
    ++group;
    for (std::uint32_t n : sub.nodes) groups->setNodeValue(nodes[n], group);
  }
}

/// The root graph's attributes on the graph, and each cluster as a sub-graph of the one around it
/// (of the graph for one at the top) named as in the file, holding its nodes and its attributes.
void keepGraphAttributes(const DotDocument& doc, const TextDecoder& decode, Graph* graph, const DotGraphInfo& info) {
  const std::vector<std::string>& graphAttributes = doc.attributeNames(DotDocument::GRAPH);
  for (std::size_t c = 0; c < graphAttributes.size(); ++c) {
    const std::string_view value = doc.value(DotDocument::GRAPH, static_cast<int>(c), 0);
    if (!value.empty()) graph->setAttribute(graphAttributes[c], decode(value));
  }
  std::vector<Graph*> made;
  made.reserve(info.clusters.size());
  for (const DotCluster& cluster : info.clusters) {
    Graph* parent = cluster.parent < 0 ? graph : made[static_cast<std::size_t>(cluster.parent)];
    Graph* sub = parent->addSubGraph(nullptr, cluster.name);
    for (unsigned int id : cluster.nodes) sub->addNode(node(id));
    for (const auto& attribute : cluster.attributes) sub->setAttribute(attribute.first, attribute.second);
    made.push_back(sub);
  }
}

/// One attribute name of the file, with its node and edge columns (-1: none).
struct Attribute {
  std::string name;
  int nodeColumn = -1;
  int edgeColumn = -1;
};

Graph* convert(const DotDocument& doc, const std::string& sourceName, DotGraphInfo* info) {
  TextDecoder decode;
  const int charset = doc.attributeIndex(DotDocument::GRAPH, "charset");
  decode.latin1 = charset >= 0 && isLatin1Charset(doc.value(DotDocument::GRAPH, charset, 0));

  std::unique_ptr<Graph> graph(newGraph());
  std::string graphName = decode(doc.name);
  if (!graphName.empty() && graphName[0] == '%') graphName.clear(); // Graphviz's name for an anonymous graph
  graph->setName(graphName);

  const auto nodeCount = static_cast<unsigned int>(doc.nodeCount());
  const auto edgeCount = static_cast<unsigned int>(doc.edges.size());
  std::vector<node> nodes;
  graph->reserveNodes(nodeCount);
  graph->addNodes(nodeCount, &nodes);
  std::vector<edge> edges;
  {
    std::vector<std::pair<node, node>> ends;
    ends.reserve(edgeCount);
    for (const DotDocument::Edge& e : doc.edges) ends.emplace_back(nodes[e.tail], nodes[e.head]);
    graph->reserveEdges(edgeCount);
    graph->addEdges(ends, &edges);
  }

  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (unsigned int i = 0; i < nodeCount; ++i) names->setNodeValue(nodes[i], decode(doc.nodeName(i)));
  // The names read back from the property, not copied again.
  struct NodeNames {
    StringProperty* names;
    const std::vector<node>& nodes;
    const std::string& operator[](unsigned int i) const { return names->getNodeValue(nodes[i]); }
  } nodeNames{names, nodes};

  // The file's attributes, each as a property of its name, in the order of their names.
  std::vector<Attribute> attributes;
  absl::flat_hash_map<std::string, std::size_t> attributeIndex; // a file may declare 100,000 names
  auto attributeNamed = [&](const std::string& name) -> Attribute& {
    auto inserted = attributeIndex.emplace(name, attributes.size());
    if (inserted.second) attributes.push_back(Attribute{name});
    return attributes[inserted.first->second];
  };
  const std::vector<std::string>& nodeAttributes = doc.attributeNames(DotDocument::NODE);
  const std::vector<std::string>& edgeAttributes = doc.attributeNames(DotDocument::EDGE);
  for (std::size_t c = 0; c < nodeAttributes.size(); ++c) attributeNamed(nodeAttributes[c]).nodeColumn = static_cast<int>(c);
  for (std::size_t c = 0; c < edgeAttributes.size(); ++c) attributeNamed(edgeAttributes[c]).edgeColumn = static_cast<int>(c);
  std::sort(attributes.begin(), attributes.end(), [](const Attribute& a, const Attribute& b) { return a.name < b.name; });

  for (const Attribute& a : attributes) {
    if (isReservedName(a.name)) {
      qWarning("%s: the attribute '%s' is reserved and was not read", sourceName.c_str(), a.name.c_str());
      continue;
    }
    bool numeric = true;
    bool anyValue = false;
    double unused;
    auto scan = [&](DotDocument::Kind kind, int column, unsigned int count) {
      for (unsigned int i = 0; numeric && column >= 0 && i < count; ++i) {
        const std::string_view text = doc.value(kind, column, i);
        if (text.empty()) continue;
        anyValue = true;
        numeric = readNumber(text.data(), text.data() + text.size(), unused);
      }
    };
    scan(DotDocument::NODE, a.nodeColumn, nodeCount);
    scan(DotDocument::EDGE, a.edgeColumn, edgeCount);
    if (numeric && anyValue) {
      auto* p = graph->getLocalProperty<DoubleProperty>(a.name);
      double v;
      bool givenZero = false;
      for (unsigned int i = 0; a.nodeColumn >= 0 && i < nodeCount; ++i) {
        const std::string_view text = doc.value(DotDocument::NODE, a.nodeColumn, i);
        if (!text.empty() && readNumber(text.data(), text.data() + text.size(), v)) {
          p->setNodeValue(nodes[i], v);
          givenZero = givenZero || v == 0;
        }
      }
      for (unsigned int i = 0; a.edgeColumn >= 0 && i < edgeCount; ++i) {
        const std::string_view text = doc.value(DotDocument::EDGE, a.edgeColumn, i);
        if (!text.empty() && readNumber(text.data(), text.data() + text.size(), v)) {
          p->setEdgeValue(edges[i], v);
          givenZero = givenZero || v == 0;
        }
      }
      // A given 0 is the property's default: the elements without a value are marked, so that the
      // given ones stay the elements' own (internal::missingMarkerName, as the other readers do).
      if (givenZero) {
        auto* missing = graph->getLocalProperty<BooleanProperty>(internal::missingMarkerName(a.name));
        if (a.nodeColumn < 0) missing->setAllNodeValue(true);
        if (a.edgeColumn < 0) missing->setAllEdgeValue(true);
        for (unsigned int i = 0; a.nodeColumn >= 0 && i < nodeCount; ++i)
          if (doc.value(DotDocument::NODE, a.nodeColumn, i).empty()) missing->setNodeValue(nodes[i], true);
        for (unsigned int i = 0; a.edgeColumn >= 0 && i < edgeCount; ++i)
          if (doc.value(DotDocument::EDGE, a.edgeColumn, i).empty()) missing->setEdgeValue(edges[i], true);
      }
    } else {
      auto* p = graph->getLocalProperty<StringProperty>(a.name);
      for (unsigned int i = 0; a.nodeColumn >= 0 && i < nodeCount; ++i) {
        const std::string_view text = doc.value(DotDocument::NODE, a.nodeColumn, i);
        if (!text.empty()) p->setNodeValue(nodes[i], decode(text));
      }
      for (unsigned int i = 0; a.edgeColumn >= 0 && i < edgeCount; ++i) {
        const std::string_view text = doc.value(DotDocument::EDGE, a.edgeColumn, i);
        if (!text.empty()) p->setEdgeValue(edges[i], decode(text));
      }
    }
  }

  bool hasPositions = false;
  readDrawingAttributes(doc, decode, graph.get(), nodes, nodeNames, edges, graphName, sourceName, hasPositions);
  readLayoutIntent(doc, decode, graph.get(), nodes, sourceName);

  DotGraphInfo own;
  DotGraphInfo& read = info != nullptr ? *info : own;
  read.directed = doc.directed;
  read.strict = doc.strict;
  read.hasPositions = hasPositions;
  readClusters(doc, decode, nodes, read);
  keepGraphAttributes(doc, decode, graph.get(), read);
  return graph.release();
}

/// `text` is the whole file (a UTF-8 byte-order mark is skipped).
Graph* parseDot(std::string_view text, const std::string& sourceName, std::string& errorMessage, DotGraphInfo* info) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
  // The parsed form (slices of `text`) goes as soon as the graph is made.
  DotDocument doc;
  if (!internal::DotParser::parse(text, sourceName, doc, errorMessage)) return nullptr;
  return convert(doc, sourceName, info);
}

} // namespace

Graph* importDotFile(const std::string& path, std::string& errorMessage, DotGraphInfo* info) {
  std::string text;
  if (!internal::readGraphFileBytes(path, text, errorMessage)) return nullptr;
  return parseDot(text, path, errorMessage, info);
}

Graph* importDotString(const std::string& text, std::string& errorMessage, DotGraphInfo* info,
                       const std::string& sourceName) {
  return parseDot(text, sourceName, errorMessage, info);
}

} // namespace zvr
