/*
 * Turns a graph's text attributes into the values needed to draw a cluster's box and label, and
 * also tells whether a graph is a cluster and which opaque page colour it asks for. The parsing
 * helpers return false for text they cannot read, so a drawing starts from its struct's defaults
 * and a field changes when its attribute parses. The order of the steps decides precedence: style
 * words come first, specific attributes later, and the root's own defaults land just before the
 * label placement is read. Nothing is kept between calls.
 */
#include "host/core/ClusterDrawing.h"

#include "host/core/GlyphShapes.h"
#include "host/core/Graph.h"
#include "host/core/internal/DotLabelText.h"
#include "host/core/internal/GraphvizColor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zvr {

namespace {

constexpr float POINTS_PER_UNIT = 72.f; // DOT positions are in points; scene units are inches

// Accepts the listed spellings or a whole nonzero integer: "2" is true, while "0", "1x" and "YES"
// are false.
bool isTrue(const std::string& v) {
  if (v.empty()) return false;
  if (v == "true" || v == "yes" || v == "True" || v == "TRUE" || v == "Yes") return true;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  return end != v.c_str() && *end == '\0' && n != 0;
}

// The whole text must be one finite number: "12pt" and "inf" are refused, and `out` is then left
// as it was.
bool readNumber(const std::string& v, double& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  const double n = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || *end != '\0' || !std::isfinite(n)) return false;
  out = n;
  return true;
}

/// Reads `count` numbers separated by commas (blanks allowed) and converts points to inches.
bool readPoints(const std::string& v, int count, float* out) {
  // "0,0,72,144" with a count of 4 gives 0, 0, 1, 2. A refusal part way leaves earlier entries of
  // `out` written, so callers must use the array only after true.
  const char* p = v.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    const double n = std::strtod(p, &end);
    if (end == p || !std::isfinite(n) || std::abs(n) > 1e9) return false;
    out[i] = float(n / POINTS_PER_UNIT);
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    if (i + 1 < count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  while (*p == ' ' || *p == '\t' || *p == '!') ++p;
  // Anything left over, such as a fifth number when four were asked for, refuses the whole text.
  return *p == '\0';
}

/// A DOT label with its escapes resolved, and its lines' justification letters.
std::string readLabel(const std::string& text, const std::string& graphName, std::string& lines) {
  return internal::resolveDotLabel(text, nullptr, graphName, &lines);
}

} // namespace

/// A colour of `g`'s attributes, read in its colour scheme (its own, else the nearest enclosing
/// graph's, as elements fall back to the graph's).
static bool readClusterColor(const Graph& g, const std::string& text, Color& color) {
  if (text.empty()) return false;
  std::string scheme;
  // The walk ends at the first scheme found or at the top. A graph that is its own super-graph
  // counts as the top; without that test the loop would not end there.
  for (const Graph* at = &g; at != nullptr && scheme.empty(); at = at->getSuperGraph() == at ? nullptr : at->getSuperGraph())
    scheme = at->getAttribute("colorscheme");
  return internal::readGraphvizColor(text, color, scheme);
}

bool isClusterGraph(const Graph& g) {
  return g.getName().compare(0, 7, "cluster") == 0 || isTrue(g.getAttribute("cluster"));
}

bool graphBackgroundColor(const Graph& g, Color& color) {
  const std::string bg = g.getAttribute("bgcolor");
  Color c;
  if (bg.empty() || !readClusterColor(g, bg, c) || c[3] == 0) return false;
  // Translucent: as it shows over a white page.
  const unsigned a = c[3];
  // Adding 127 before the division rounds to the nearest value: black at alpha 128 gives (0 + 255
  // * 127 + 127) / 255 = 127.
  for (int i = 0; i < 3; ++i) c[i] = static_cast<unsigned char>((c[i] * a + 255u * (255u - a) + 127u) / 255u);
  c[3] = 255;
  color = c;
  return true;
}

ClusterDrawing clusterDrawing(const Graph& g, bool root) {
  ClusterDrawing d;
  Color c;
  // style: a comma-separated list ("filled, dashed", "setlinewidth(2)", "bold").
  const std::string style = g.getAttribute("style");
  bool filled = false;
  // For "filled, dashed" the first word spans 0 to 6 and the next starts at 7 with a blank,
  // trimmed below. After the last word `start` passes the size, which ends the loop.
  for (std::size_t start = 0; start <= style.size();) {
    std::size_t end = style.find(',', start);
    if (end == std::string::npos) end = style.size();
    std::string word = style.substr(start, end - start);
    while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.erase(0, 1);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.pop_back();
    if (word == "filled" || word == "radial" || word == "striped") filled = true;
    else if (word == "dashed") d.style |= ElementStyle::DASHED;
    else if (word == "dotted") d.style |= ElementStyle::DOTTED;
    else if (word == "invis" || word == "invisible") d.style |= ElementStyle::INVISIBLE;
    else if (word == "bold") d.penWidth = 2.f;
    else if (word == "rounded") d.rounded = true;
    start = end + 1;
  }
  const std::string color = g.getAttribute("color");
  const std::string bgcolor = g.getAttribute("bgcolor");
  if (filled) {
    d.filled = true;
    // Graphviz's order: fillcolor, color, bgcolor, light grey.
    const std::string fillcolor = g.getAttribute("fillcolor");
    // The first colour that reads stays in `c`; an unreadable fillcolor falls through just as a
    // missing one does.
    if (!(readClusterColor(g, fillcolor, c) || readClusterColor(g, color, c) || readClusterColor(g, bgcolor, c)))
      c = Color(211, 211, 211, 255);
    d.fill = c;
  } else if (!root && readClusterColor(g, bgcolor, c)) {
    // The root's bgcolor is kept out of this branch because graphBackgroundColor() reports it as
    // the page colour.
    d.filled = true;
    d.fill = c;
  }
  if (readClusterColor(g, g.getAttribute("pencolor"), c) || readClusterColor(g, color, c)) d.pen = c;
  double number;
  // Read after the style words, so an explicit penwidth replaces the 2 set by "bold".
  if (readNumber(g.getAttribute("penwidth"), number) && number >= 0.0 && number <= 1000.0) d.penWidth = float(number);
  if (readNumber(g.getAttribute("peripheries"), number) && number < 1.0) d.outlined = false;
  // Comes after peripheries, so the root has no outline in any case, and before labelloc, which
  // can still move its label to the top.
  if (root) {
    d.outlined = false;
    d.labelLoc = 'b';
  }
  const std::string loc = g.getAttribute("labelloc");
  if (!loc.empty() && (loc[0] == 't' || loc[0] == 'T')) d.labelLoc = 't';
  else if (!loc.empty() && (loc[0] == 'b' || loc[0] == 'B')) d.labelLoc = 'b';
  const std::string just = g.getAttribute("labeljust");
  if (!just.empty() && (just[0] == 'l' || just[0] == 'L')) d.labelJust = 'l';
  else if (!just.empty() && (just[0] == 'r' || just[0] == 'R')) d.labelJust = 'r';
  const std::string label = g.getAttribute("label");
  if (!label.empty()) d.label = readLabel(label, g.getName(), d.justification);
  if (readNumber(g.getAttribute("fontsize"), number) && number >= 1.0 && number <= 10000.0) d.fontSize = number;
  if (readClusterColor(g, g.getAttribute("fontcolor"), c)) d.fontColor = c;
  d.fontName = g.getAttribute("fontname");
  float box[4];
  // A box with swapped corners is dropped; one of zero width or height passes.
  if (readPoints(g.getAttribute("bb"), 4, box) && box[0] <= box[2] && box[1] <= box[3]) {
    d.hasBox = true;
    for (int i = 0; i < 4; ++i) d.box[i] = box[i];
  }
  float lp[2];
  if (readPoints(g.getAttribute("lp"), 2, lp)) {
    d.hasLabelPosition = true;
    d.labelPosition = Coord(lp[0], lp[1], 0.f);
  }
  return d;
}

} // namespace zvr
