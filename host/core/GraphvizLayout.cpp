#include "host/core/GraphvizLayout.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/GraphvizSession.h"

#include <graphviz/gvc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace zvr {

namespace {

constexpr float POINTS_PER_UNIT = 72.f;
constexpr unsigned int LARGE_GRAPH = 3000;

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

} // namespace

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
  internal::GraphvizSession session;
  return enginesOf(sharedContext());
}

std::string defaultGraphvizEngine(unsigned int numberOfNodes, bool directed) {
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
  if (numberOfNodes < LARGE_GRAPH && graph->existProperty(propertyNames::LABEL))
    labels = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL));
  // Without labels every node has Graphviz's default size; with them, the size that fits.
  Agsym_t* labelSymbol = agattr(g, AGNODE, text("label"), text(""));

  std::vector<node> nodes;
  std::vector<Agnode_t*> dotNodes;
  std::unordered_map<unsigned int, Agnode_t*> dotNodeOf;
  for (node n : iterate(graph->getNodes())) {
    Agnode_t* dn = agnode(g, text(std::to_string(n.id).c_str()), 1);
    if (labels != nullptr) {
      std::string label = labels->getNodeValue(n);
      if (label.size() > 40) label = label.substr(0, 40);
      agxset(dn, labelSymbol, text(label.c_str()));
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
    const float w = static_cast<float>(ND_width(dn)), h = static_cast<float>(ND_height(dn));
    sizes->setNodeValue(nodes[i], Size(w, h, std::min(w, h)));
  }
  const std::vector<Coord> straight;
  for (size_t i = 0; i < edges.size(); ++i) {
    std::vector<Coord> bends;
    Agedge_t* de = dotEdges[i];
    if (chosen == "dot" && ED_spl(de) != nullptr && ED_spl(de)->size > 0) {
      const bezier& curve = ED_spl(de)->list[0];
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
    layout->setEdgeValue(edges[i], bends.empty() ? straight : bends);
  }

  gvFreeLayout(gvc, g);
  agclose(g);
  return true;
}

} // namespace zvr
