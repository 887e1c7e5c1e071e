/*
 * Lays out graphs with Graphviz in two ways: from a host Graph, whose properties receive the
 * result, or from DOT text on one stream to plain text records on another. Both ways open a
 * GraphvizSession, take the one shared context, and compare the engine name with the installed
 * plug-ins before running gvLayout. Results are read from the Graphviz structures, with positions
 * divided by 72 to turn points into units, and the Graphviz graph is then closed. Only the "dot"
 * engine's curves are used as edge bends.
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

// Graphviz gives positions and boxes in points, 72 to the inch, but ND_width and ND_height in
// inches. One unit is thus an inch, and only the point values are divided: x = 144 becomes 2.
constexpr float POINTS_PER_UNIT = 72.f;
constexpr unsigned int LARGE_GRAPH = 3000;

// gvPluginList hands over a malloc'ed array of malloc'ed strings, so each name is copied and
// freed, then the array itself.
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
    // Graphviz gives backslash sequences a meaning in labels, so a backslash from the user is
    // doubled. Otherwise a label holding a backslash followed by N would show the node's name
    // instead.
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

} // namespace

std::vector<std::string> graphvizLayoutEngines() {
  // The session must come before sharedContext() and lasts until the names are copied.
  internal::GraphvizSession session;
  return enginesOf(sharedContext());
}

// The size test comes first, so direction counts only below the limit: 2999 directed nodes give
// "dot", 3000 give "sfdp".
std::string defaultGraphvizEngine(unsigned int numberOfNodes, bool directed) {
  if (numberOfNodes >= LARGE_GRAPH) return "sfdp";
  return directed ? "dot" : "neato";
}

// Answers each graph read from `in` with a block that starts with "graph" and closes with "end".
// It returns true once the input is used up, and leaves both streams open for the caller.
bool layOutDotGraphs(const std::string& engine, std::FILE* in, std::FILE* out, std::string& errorMessage) {
  internal::GraphvizSession session;
  GVC_t* gvc = sharedContext();
  const std::vector<std::string> engines = enginesOf(gvc);
  if (std::find(engines.begin(), engines.end(), engine) == engines.end()) {
    errorMessage = "Unknown layout engine '" + engine + "'";
    return false;
  }
  for (unsigned int graphIndex = 0;; ++graphIndex) {
    Agraph_t* g = agread(in, nullptr);
    if (g == nullptr) {
      // agread returns null both at the end of the input and on a syntax error; only a message
      // caught by the session tells them apart.
      const std::string reason = session.firstError();
      if (reason.empty()) break; // the end of the input
      // The index counts from 0, so an error in the second graph reads "graph 1: ...". Blocks for
      // earlier graphs have already been written by then.
      errorMessage = "graph " + std::to_string(graphIndex) + ": " + reason;
      return false;
    }
    const int nodeCount = agnnodes(g), edgeCount = agnedges(g);
    if (gvLayout(gvc, g, engine.c_str()) != 0) {
      const std::string reason = session.firstError();
      errorMessage = "The layout engine '" + engine + "' failed" + (reason.empty() ? std::string() : ": " + reason);
      agclose(g);
      return false;
    }
    std::fprintf(out, "graph %d %d\n", nodeCount, edgeCount);
    // Width and height are already in inches, so they are written undivided. Nine significant
    // digits are enough to restore a float exactly.
    for (Agnode_t* n = agfstnode(g); n != nullptr; n = agnxtnode(g, n))
      std::fprintf(out, "n %s %.9g %.9g %.9g %.9g\n", agnameof(n), ND_coord(n).x / POINTS_PER_UNIT,
                   ND_coord(n).y / POINTS_PER_UNIT, ND_width(n), ND_height(n));
    if (engine == "dot")
      for (Agnode_t* n = agfstnode(g); n != nullptr; n = agnxtnode(g, n))
        for (Agedge_t* e = agfstout(g, n); e != nullptr; e = agnxtout(g, e)) {
          const char* id = agget(e, text("id"));
          // An edge is reported under its "id" attribute, so one without it, or without a curve,
          // gets no record.
          if (id == nullptr || *id == '\0' || ED_spl(e) == nullptr || ED_spl(e)->size == 0) continue;
          const bezier& curve = ED_spl(e)->list[0];
          // Fewer than three points leave nothing between the ends, and the range below would be
          // empty or, for none, invalid. A curve of 7 points yields 5 inner ones.
          if (curve.size < 3) continue;
          // The control points between the two ends, from the source to the target.
          std::vector<pointf> inner(curve.list + 1, curve.list + curve.size - 1);
          const pointf tail = ND_coord(agtail(e));
          auto distance = [&](const pointf& p) { return std::hypot(p.x - tail.x, p.y - tail.y); };
          // The curve may be stored from head to tail. If its last inner point lies nearer the
          // tail node than its first, the list is turned round; a single point has no direction.
          if (inner.size() > 1 && distance(inner.back()) < distance(inner.front())) std::reverse(inner.begin(), inner.end());
          std::fprintf(out, "e %s %zu", id, inner.size());
          for (const pointf& p : inner) std::fprintf(out, " %.9g %.9g", p.x / POINTS_PER_UNIT, p.y / POINTS_PER_UNIT);
          std::fputc('\n', out);
        }
    // The boxes of the clusters we named "cluster_K", K their index in the input, nested ones too.
    std::vector<Agraph_t*> open{g};
    while (!open.empty()) {
      Agraph_t* parent = open.back();
      open.pop_back();
      // Graphviz numbers a graph's clusters from 1, hence the inclusive upper bound.
      for (int i = 1; i <= GD_n_cluster(parent); ++i) {
        Agraph_t* cluster = GD_clust(parent)[i];
        // Pushed before the name is tested, so clusters nested in one with another name are still
        // visited.
        open.push_back(cluster);
        const char* name = agnameof(cluster);
        char* end = nullptr;
        if (name == nullptr || std::strncmp(name, "cluster_", 8) != 0) continue;
        const unsigned long index = std::strtoul(name + 8, &end, 10);
        // Requires digits right up to the end of the name: "cluster_12" gives 12, while "cluster_"
        // and "cluster_12a" are skipped.
        if (end == name + 8 || *end != '\0') continue;
        const boxf& bb = GD_bb(cluster);
        std::fprintf(out, "c %lu %.9g %.9g %.9g %.9g", index, bb.LL.x / POINTS_PER_UNIT, bb.LL.y / POINTS_PER_UNIT,
                     bb.UR.x / POINTS_PER_UNIT, bb.UR.y / POINTS_PER_UNIT);
        // The label's position is optional, so a "c" record carries four or six numbers after its
        // index.
        if (GD_label(cluster) != nullptr && GD_label(cluster)->set)
          std::fprintf(out, " %.9g %.9g", GD_label(cluster)->pos.x / POINTS_PER_UNIT,
                       GD_label(cluster)->pos.y / POINTS_PER_UNIT);
        std::fputc('\n', out);
      }
    }
    std::fprintf(out, "end\n");
    // Flushed per graph, so that a reader at the other end gets a finished block before the next
    // graph is read.
    std::fflush(out);
    // The layout data hangs on the graph, so it is freed before the graph is closed.
    gvFreeLayout(gvc, g);
    agclose(g);
  }
  return true;
}

// An empty `engine` picks the default for the graph's size and direction. Each false return comes
// before the first value is set, so a failed call leaves positions, sizes and bends as they were.
bool layoutWithGraphviz(Graph* graph, const std::string& engine, std::string& errorMessage, bool directed) {
  if (graph == nullptr) {
    errorMessage = "No graph to lay out";
    return false;
  }
  const unsigned int numberOfNodes = graph->numberOfNodes();
  const std::string chosen = engine.empty() ? defaultGraphvizEngine(numberOfNodes, directed) : engine;
  // A property of this name but another type is refused here, since the results are written
  // through a LayoutProperty further down. The size property gets the same check.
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
  // Declared even when nothing is measured: without an empty default, Graphviz would label each
  // node with its name, here the id, and size it to fit.
  Agsym_t* labelSymbol = agattr(g, AGNODE, text("label"), text(""));
  // These symbols stay null when nothing is measured or the property is absent, and the node loop
  // uses them as switches.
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
      if (label.size() > 200) label = label.substr(0, 200); // longer ones would be unreadable anyway
      agxset(dn, labelSymbol, text(graphvizLabel(label).c_str()));
      if (fontSizeSymbol) {
        const int size = fontSizes->getNodeValue(n);
        // A font size outside 1 to 10000 is not passed on, so the node keeps the declared default
        // of 14.
        if (size > 0 && size <= 10000) agxset(dn, fontSizeSymbol, text(std::to_string(size).c_str()));
      }
      if (shapeSymbol) agxset(dn, shapeSymbol, text(graphvizShape(shapes->getNodeValue(n))));
      if (widthSymbol) {
        const Size& s = givenSizes->getNodeValue(n);
        char number[32];
        // Negative, infinite, NaN or huge values are left out, and that side falls back to the
        // default 0.75 or 0.5.
        if (std::isfinite(s[0]) && s[0] >= 0.f && s[0] < 1e7f) {
          std::snprintf(number, sizeof(number), "%g", double(s[0]));
          agxset(dn, widthSymbol, number);
        }
        if (std::isfinite(s[1]) && s[1] >= 0.f && s[1] < 1e7f) {
          std::snprintf(number, sizeof(number), "%g", double(s[1]));
          agxset(dn, heightSymbol, number);
        }
      }
    }
    // nodes[i] and dotNodes[i] must stay in step, as the results are copied back by index; the map
    // serves to find edge ends by id.
    nodes.push_back(n);
    dotNodes.push_back(dn);
    dotNodeOf.emplace(n.id, dn);
  }
  std::vector<edge> edges;
  std::vector<Agedge_t*> dotEdges;
  for (edge e : iterate(graph->getEdges())) {
    const std::pair<node, node>& ends = graph->ends(e);
    edges.push_back(e);
    // The null name with the create flag makes a new edge per call, so parallel edges each keep
    // their own curve.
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
      // The fallbacks, 0.75 by 0.5 and a font size of 14, equal the defaults declared for Graphviz
      // above, so large and small graphs start from the same values.
      const Size minimum = givenSizes ? givenSizes->getNodeValue(nodes[i]) : Size(0.75f, 0.5f, 0.5f);
      sizes->setNodeValue(nodes[i], labelFitSize(labels->getNodeValue(nodes[i]),
                                                 fontSizes ? fontSizes->getNodeValue(nodes[i]) : 14.0,
                                                 shapes ? shapes->getNodeValue(nodes[i]) : 0, minimum));
    } else {
      const float w = static_cast<float>(ND_width(dn)), h = static_cast<float>(ND_height(dn));
      // Graphviz has no depth, so the smaller side is used: 1.5 by 0.5 gets depth 0.5.
      sizes->setNodeValue(nodes[i], Size(w, h, std::min(w, h)));
    }
  }
  const std::vector<Coord> straight;
  for (size_t i = 0; i < edges.size(); ++i) {
    std::vector<Coord> bends;
    Agedge_t* de = dotEdges[i];
    if (chosen == "dot" && ED_spl(de) != nullptr && ED_spl(de)->size > 0) {
      const bezier& curve = ED_spl(de)->list[0];
      // Skips both end points: a curve of 4 points gives bends from k = 1 and 2.
      for (int k = 1; k + 1 < curve.size; ++k)
        bends.emplace_back(static_cast<float>(curve.list[k].x) / POINTS_PER_UNIT,
                           static_cast<float>(curve.list[k].y) / POINTS_PER_UNIT, 0.f);
      // Bends run from the source to the target.
      if (bends.size() > 1) {
        pointf tail = ND_coord(agtail(de));
        Coord source(static_cast<float>(tail.x) / POINTS_PER_UNIT, static_cast<float>(tail.y) / POINTS_PER_UNIT, 0.f);
        if (source.dist(bends.back()) < source.dist(bends.front())) std::reverse(bends.begin(), bends.end());
      }
    }
    // Set for edges without bends too, so that bends from an earlier layout do not remain.
    layout->setEdgeValue(edges[i], bends.empty() ? straight : bends);
  }

  gvFreeLayout(gvc, g);
  agclose(g);
  return true;
}

} // namespace zvr
