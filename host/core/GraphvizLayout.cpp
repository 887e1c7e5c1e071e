/*
 * Lays out a graph by copying its nodes, edges and label data into a temporary Graphviz graph,
 * running one engine on it and writing positions, sizes and, for "dot", edge bends back. Graphviz
 * is used through one shared context, and each function that uses it opens a GraphvizSession first
 * and holds it until it returns. Unusable input and unknown engines are turned away before the
 * engine runs, and nothing is written to the graph until the engine has succeeded. The label-size
 * estimate is plain arithmetic that needs no Graphviz; the layout falls back on it for large
 * graphs.
 */
#include "host/core/GraphvizLayout.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/IntegerProperty.h"
#include "host/core/internal/GraphvizSession.h"
#include "host/core/GlyphShapes.h"

#include <graphviz/gvc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace zvr {

namespace {

// Graphviz gives coordinates and spline points in points but node widths and heights in inches, so
// only the former are divided by this: x = 144 becomes 2.
constexpr float POINTS_PER_UNIT = 72.f;
// Decides both the default engine and who measures the labels; the header states the number too,
// so the two must change together.
constexpr unsigned int LARGE_GRAPH = 3000;

// The array and its strings belong to the caller of gvPluginList, so each is freed once its text
// is copied.
std::vector<std::string> enginesOf(GVC_t* gvc) {
  std::vector<std::string> names;
  int count = 0;
  char** list = gvPluginList(gvc, "layout", &count, nullptr);
  for (int i = 0; i < count; ++i) {
    names.emplace_back(list[i]);
    std::free(list[i]);
  }
  std::free(list);
  return names;
}

/// The process's one layout context, made on first use and kept: Graphviz's text-size cache
/// outlives a context and refers to freed memory in the next one. Call under a GraphvizSession.
GVC_t* sharedContext() {
  static GVC_t* context = gvContext();
  return context;
}

// Graphviz's C interface takes non-const strings it does not change.
char* text(const char* s) { return const_cast<char*>(s); }

/// The Graphviz shape that sizes a node drawn as `shape`.
const char* graphvizShape(int shape) {
  // Shapes not listed, including values outside the enumeration, count as ellipses; labelFitSize
  // likewise treats out-of-range values as round.
  switch (shape) {
  case NodeShape::SQUARE:
  case NodeShape::ROUNDED_SQUARE: return "box";
  case NodeShape::DIAMOND: return "diamond";
  case NodeShape::TRIANGLE: return "triangle";
  case NodeShape::INV_TRIANGLE: return "invtriangle";
  case NodeShape::PENTAGON: return "pentagon";
  case NodeShape::HEXAGON: return "hexagon";
  case NodeShape::DOUBLE_CIRCLE: return "doublecircle";
  case NodeShape::PLAIN: return "plaintext";
  default: return "ellipse";
  }
}

/// A label as DOT text that Graphviz reads back as the same lines: backslashes kept, line
/// breaks as centred-line escapes.
std::string graphvizLabel(const std::string& label) {
  std::string out;
  for (char c : label) {
    // Graphviz expands escapes in labels, for instance \N to the node's name, so a label
    // containing a backslash and N would show something else if the backslash were not doubled.
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

/// Width of a character in ems, for a sans-serif face.
double emWidth(unsigned char c) {
  if (c >= 0x80) return 0.6; // a byte of a multi-byte character: about half of a wide glyph each
  // The order of the tests matters: "I" and "J" are caught here and "M" and "W" below, before the
  // general width for capitals.
  if (std::strchr("iljI.,;:'!|` ", c)) return 0.3;
  if (std::strchr("frt()[]{}-\"/", c)) return 0.38;
  if (std::strchr("mwMW@", c)) return 0.88;
  if (c >= 'A' && c <= 'Z') return 0.68;
  return 0.56;
}

} // namespace

// Adds up character widths per line and takes the widest. For "abc" at 14 points in a CIRCLE: 3 *
// 0.56 = 1.68 em gives 0.33 + 0.22 = 0.55 inch, one line gives 0.23 + 0.11 = 0.34 inch; times the
// square root of 2 that is 0.77 by 0.49, and the default minimum raises the height to 0.5.
Size labelFitSize(const std::string& label, double fontSizePoints, int shape, const Size& minimum) {
  // Written as a negation so that NaN takes the fallback as well as zero and negative sizes.
  if (!(fontSizePoints > 0.0) || !std::isfinite(fontSizePoints)) fontSizePoints = 14.0;
  double widest = 0.0, line = 0.0;
  int lines = 1;
  for (unsigned char c : label) {
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0.0;
      ++lines;
      continue;
    }
    line += emWidth(c);
  }
  // The last line has no line break after it, so it is compared here; a label without breaks is
  // counted only here.
  widest = std::max(widest, line);
  // Points to inches, with Graphviz's margins around the text.
  double w = widest * fontSizePoints / POINTS_PER_UNIT + 2 * 0.11;
  double h = lines * 1.2 * fontSizePoints / POINTS_PER_UNIT + 2 * 0.055;
  // Without text the margins go too, which leaves the minimum alone to decide.
  if (label.empty()) w = h = 0.0;
  // The smallest ellipse of the same proportions around a box has axes longer by the square root
  // of 2.
  if (shape == NodeShape::CIRCLE || shape == NodeShape::DOUBLE_CIRCLE || !(shape >= 0 && shape <= NodeShape::EMPTY_TRIANGLE)) {
    w *= std::sqrt(2.0);
    h *= std::sqrt(2.0);
  } else if (shape == NodeShape::DIAMOND) {
    // A box touches the sides of a diamond when its share of the width and its share of the height
    // add up to 1; doubling both makes that 1/2 + 1/2.
    w *= 2.0;
    h *= 2.0;
  } else if (shape == NodeShape::TRIANGLE || shape == NodeShape::INV_TRIANGLE) {
    w *= 2.0;
    h *= 1.6;
  }
  w = std::max(w, double(minimum[0]));
  h = std::max(h, double(minimum[1]));
  return Size(float(w), float(h), float(std::min(w, h)));
}

bool hasPositions(Graph* graph) {
  if (graph == nullptr || !graph->existProperty(propertyNames::LAYOUT)) return false;
  auto* layout = dynamic_cast<LayoutProperty*>(graph->getProperty(propertyNames::LAYOUT));
  if (layout == nullptr) return false;
  const Coord origin(0.f, 0.f, 0.f);
  for (node n : iterate(graph->getNodes()))
    if (layout->getNodeValue(n) != origin) return true;
  return false;
}

std::vector<std::string> graphvizLayoutEngines() {
  // Declared first so that the session lasts until the engine names have been copied into the
  // result.
  internal::GraphvizSession session;
  return enginesOf(sharedContext());
}

std::string defaultGraphvizEngine(unsigned int numberOfNodes, bool directed) {
  // Size goes before direction: a directed graph of 2999 nodes gets "dot", one of 3000 gets
  // "sfdp".
  if (numberOfNodes >= LARGE_GRAPH) return "sfdp";
  return directed ? "dot" : "neato";
}

bool layoutWithGraphviz(Graph* graph, const std::string& engine, std::string& errorMessage, bool directed) {
  if (graph == nullptr) {
    errorMessage = "No graph to lay out";
    return false;
  }
  const unsigned int numberOfNodes = graph->numberOfNodes();
  const std::string chosen = engine.empty() ? defaultGraphvizEngine(numberOfNodes, directed) : engine;
  // LAYOUT and SIZE are written at the end, so a property of another type under either name is
  // refused now, before any time goes into the layout.
  if (graph->existProperty(propertyNames::LAYOUT) &&
      dynamic_cast<LayoutProperty*>(graph->getProperty(propertyNames::LAYOUT)) == nullptr) {
    errorMessage = std::string("The property '") + propertyNames::LAYOUT + "' is not a layout property";
    return false;
  }
  if (graph->existProperty(propertyNames::SIZE) &&
      dynamic_cast<SizeProperty*>(graph->getProperty(propertyNames::SIZE)) == nullptr) {
    errorMessage = std::string("The property '") + propertyNames::SIZE + "' is not a size property";
    return false;
  }

  internal::GraphvizSession session;
  GVC_t* gvc = sharedContext();
  std::vector<std::string> engines = enginesOf(gvc);
  if (std::find(engines.begin(), engines.end(), chosen) == engines.end()) {
    errorMessage = "Unknown layout engine '" + chosen + "' (known:";
    for (const std::string& name : engines) errorMessage += " " + name;
    errorMessage += ")";
    return false;
  }

  Agraph_t* g = agopen(text("layout"), directed ? Agdirected : Agundirected, nullptr);
  // These properties are only read: one that is missing or of another type leaves a null pointer
  // and is ignored.
  StringProperty* labels = nullptr;
  if (graph->existProperty(propertyNames::LABEL))
    labels = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL));
  IntegerProperty* fontSizes = nullptr;
  if (graph->existProperty(propertyNames::FONT_SIZE))
    fontSizes = dynamic_cast<IntegerProperty*>(graph->getProperty(propertyNames::FONT_SIZE));
  IntegerProperty* shapes = nullptr;
  if (graph->existProperty(propertyNames::SHAPE))
    shapes = dynamic_cast<IntegerProperty*>(graph->getProperty(propertyNames::SHAPE));
  SizeProperty* givenSizes = nullptr;
  if (graph->existProperty(propertyNames::SIZE))
    givenSizes = dynamic_cast<SizeProperty*>(graph->getProperty(propertyNames::SIZE));
  // Graphviz measures the labels of graphs under LARGE_GRAPH nodes (each in its font size and
  // shape, at least the size the node had); larger graphs get the estimate after the layout.
  const bool measured = labels != nullptr && numberOfNodes < LARGE_GRAPH;
  Agsym_t* labelSymbol = agattr(g, AGNODE, text("label"), text(""));
  // A null symbol also serves as the switch that makes the node loop skip the attribute. The
  // defaults given here hold for nodes whose own value is rejected there.
  Agsym_t* fontSizeSymbol = measured && fontSizes ? agattr(g, AGNODE, text("fontsize"), text("14")) : nullptr;
  Agsym_t* shapeSymbol = measured && shapes ? agattr(g, AGNODE, text("shape"), text("ellipse")) : nullptr;
  Agsym_t* widthSymbol = measured && givenSizes ? agattr(g, AGNODE, text("width"), text("0.75")) : nullptr;
  Agsym_t* heightSymbol = measured && givenSizes ? agattr(g, AGNODE, text("height"), text("0.5")) : nullptr;

  std::vector<node> nodes;
  std::vector<Agnode_t*> dotNodes;
  std::unordered_map<unsigned int, Agnode_t*> dotNodeOf;
  for (node n : iterate(graph->getNodes())) {
    Agnode_t* dn = agnode(g, text(std::to_string(n.id).c_str()), 1);
    if (measured) {
      std::string label = labels->getNodeValue(n);
      // Cutting comes before escaping, so the cut cannot fall inside an escape pair.
      if (label.size() > 200) label = label.substr(0, 200); // longer ones would be unreadable anyway
      agxset(dn, labelSymbol, text(graphvizLabel(label).c_str()));
      if (fontSizeSymbol) {
        const int size = fontSizes->getNodeValue(n);
        if (size > 0 && size <= 10000) agxset(dn, fontSizeSymbol, text(std::to_string(size).c_str()));
      }
      if (shapeSymbol) agxset(dn, shapeSymbol, text(graphvizShape(shapes->getNodeValue(n))));
      if (widthSymbol) {
        const Size& s = givenSizes->getNodeValue(n);
        char number[32];
        // Each side is checked separately: a negative, non-finite or huge width keeps the default
        // 0.75 while a good height is still used. Graphviz takes both as minimums and enlarges the
        // node when the label needs it.
        if (std::isfinite(s[0]) && s[0] >= 0.f && s[0] < 1e7f) {
          std::snprintf(number, sizeof(number), "%g", double(s[0]));
          agxset(dn, widthSymbol, number);
        }
        if (std::isfinite(s[1]) && s[1] >= 0.f && s[1] < 1e7f) {
          std::snprintf(number, sizeof(number), "%g", double(s[1]));
          // heightSymbol is set under the same condition as widthSymbol, so the test above covers
          // both.
          agxset(dn, heightSymbol, number);
        }
      }
    }
    nodes.push_back(n);
    dotNodes.push_back(dn);
    dotNodeOf.emplace(n.id, dn);
  }
  std::vector<edge> edges;
  std::vector<Agedge_t*> dotEdges;
  for (edge e : iterate(graph->getEdges())) {
    const std::pair<node, node>& ends = graph->ends(e);
    edges.push_back(e);
    // A null name with the create flag makes a new edge each time in a non-strict graph, so
    // parallel edges stay separate and dotEdges[i] matches edges[i].
    dotEdges.push_back(agedge(g, dotNodeOf.at(ends.first.id), dotNodeOf.at(ends.second.id), nullptr, 1));
  }

  if (gvLayout(gvc, g, chosen.c_str()) != 0) {
    std::string reason = session.firstError();
    errorMessage = "The layout engine '" + chosen + "' failed" + (reason.empty() ? std::string() : ": " + reason);
    agclose(g);
    return false;
  }

  auto* layout = graph->getProperty<LayoutProperty>(propertyNames::LAYOUT);
  auto* sizes = graph->getProperty<SizeProperty>(propertyNames::SIZE);
  for (size_t i = 0; i < nodes.size(); ++i) {
    Agnode_t* dn = dotNodes[i];
    layout->setNodeValue(nodes[i], Coord(static_cast<float>(ND_coord(dn).x) / POINTS_PER_UNIT,
                                         static_cast<float>(ND_coord(dn).y) / POINTS_PER_UNIT, 0.f));
    if (labels != nullptr && !measured) {
      // A copy, taken before the write below, because `sizes` may be the very property that
      // `givenSizes` reads.
      const Size minimum = givenSizes ? givenSizes->getNodeValue(nodes[i]) : Size(0.75f, 0.5f, 0.5f);
      sizes->setNodeValue(nodes[i], labelFitSize(labels->getNodeValue(nodes[i]),
                                                 fontSizes ? fontSizes->getNodeValue(nodes[i]) : 14.0,
                                                 shapes ? shapes->getNodeValue(nodes[i]) : 0, minimum));
    } else {
      const float w = static_cast<float>(ND_width(dn)), h = static_cast<float>(ND_height(dn));
      sizes->setNodeValue(nodes[i], Size(w, h, std::min(w, h)));
    }
  }
  const std::vector<Coord> straight;
  for (size_t i = 0; i < edges.size(); ++i) {
    std::vector<Coord> bends;
    Agedge_t* de = dotEdges[i];
    if (chosen == "dot" && ED_spl(de) != nullptr && ED_spl(de)->size > 0) {
      const bezier& curve = ED_spl(de)->list[0];
      // The first and last control points are the curve's ends and are left out: a curve of 4
      // points gives 2 bends, one of 7 gives 5.
      for (int k = 1; k + 1 < curve.size; ++k)
        bends.emplace_back(static_cast<float>(curve.list[k].x) / POINTS_PER_UNIT,
                           static_cast<float>(curve.list[k].y) / POINTS_PER_UNIT, 0.f);
      // Bends run from the source to the target.
      if (bends.size() > 1) {
        // The bends are turned round when the last one lies nearer the tail's centre than the
        // first; a single bend has no direction to correct.
        pointf tail = ND_coord(agtail(de));
        Coord source(static_cast<float>(tail.x) / POINTS_PER_UNIT, static_cast<float>(tail.y) / POINTS_PER_UNIT, 0.f);
        if (source.dist(bends.back()) < source.dist(bends.front())) std::reverse(bends.begin(), bends.end());
      }
    }
    layout->setEdgeValue(edges[i], bends.empty() ? straight : bends);
  }

  // The layout data hangs on the graph's nodes and edges, so it is freed while the graph still
  // exists. The context stays for the next call.
  gvFreeLayout(gvc, g);
  agclose(g);
  return true;
}

} // namespace zvr
