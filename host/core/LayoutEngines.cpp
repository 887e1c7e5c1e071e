/*
 * Picks a layout engine and carries a graph through it on a plain copy: lists of nodes and edges,
 * with edge ends as indices into the node list. The LayoutJob constructor takes that copy through
 * snapshotOf, run() fills positions, sizes and bends by index, and apply() writes them back
 * through the remembered nodes and edges. The shared index ties these vectors together, so none
 * may be reordered on its own. run() must succeed before apply(), which the done flag enforces.
 * isNearlyAcyclic uses the same snapshot and cycle count as the automatic choice of engine.
 */
#include "host/core/LayoutEngines.h"

#include "host/core/Graph.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/IgraphLayout.h"
#include "host/core/LayoutControl.h"
#include "host/core/LayoutProperty.h"
#include "host/core/MultilevelLayout.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zvr {

namespace {

// Graphviz reads the labels (to size the nodes) of graphs below this many nodes.
const unsigned int LABELLED_GRAPH_LIMIT = 3000;

// The pairs in `ends` run parallel to `edges` and hold positions in `nodes`, not node ids, so
// engines can index plain arrays with them.
struct Snapshot {
  std::vector<node> nodes;
  std::vector<edge> edges;
  std::vector<std::pair<unsigned int, unsigned int>> ends;
};

Snapshot snapshotOf(Graph* graph) {
  Snapshot s;
  s.nodes.reserve(graph->numberOfNodes());
  std::unordered_map<unsigned int, unsigned int> indexOf;
  indexOf.reserve(graph->numberOfNodes());
  for (node n : iterate(graph->getNodes())) {
    indexOf.emplace(n.id, unsigned(s.nodes.size()));
    s.nodes.push_back(n);
  }
  s.edges.reserve(graph->numberOfEdges());
  s.ends.reserve(graph->numberOfEdges());
  for (edge e : iterate(graph->getEdges())) {
    const std::pair<node, node>& ends = graph->ends(e);
    s.edges.push_back(e);
    // at() throws if an end is not among the graph's own nodes, rather than inventing an index for
    // it.
    s.ends.emplace_back(indexOf.at(ends.first.id), indexOf.at(ends.second.id));
  }
  return s;
}

/// Edges that close a cycle along a depth-first search (those reaching a node still on the
/// search's path), for the directed graph of `n` nodes and `ends`.
std::size_t backEdges(std::size_t n, const std::vector<std::pair<unsigned int, unsigned int>>& ends) {
  // Out-edges grouped by source: those of v are targets[start[v] .. start[v + 1]). With n = 3 and
  // ends (0,1), (0,2), (2,0), the counts 0,2,0,1 sum up to start = 0,2,2,3, and targets becomes
  // 1,2,0.
  std::vector<unsigned int> start(n + 1, 0), targets(ends.size());
  for (const auto& e : ends)
    ++start[e.first + 1];
  for (std::size_t i = 0; i < n; ++i)
    start[i + 1] += start[i];
  // A separate write cursor per node, because the search below still needs `start` unchanged.
  std::vector<unsigned int> fill(start.begin(), start.end() - 1);
  for (const auto& e : ends)
    targets[fill[e.first]++] = e.second;
  enum : unsigned char { NEW, OPEN, CLOSED };
  std::vector<unsigned char> state(n, NEW);
  // The path is kept here instead of in recursive calls, so a very long chain of nodes cannot
  // exhaust the call stack.
  std::vector<std::pair<unsigned int, unsigned int>> stack; // node, next out-edge
  std::size_t back = 0;
  for (unsigned int root = 0; root < n; ++root) {
    if (state[root] != NEW) continue;
    state[root] = OPEN;
    stack.emplace_back(root, start[root]);
    while (!stack.empty()) {
      // Both names refer into the stack's top entry. The emplace_back below may move the entries,
      // so `next` is advanced before it and neither name is used after it.
      auto& [v, next] = stack.back();
      if (next == start[v + 1]) {
        state[v] = CLOSED;
        stack.pop_back();
        continue;
      }
      const unsigned int w = targets[next++];
      // OPEN means w is on the current path, which includes v itself, so a loop counts as a back
      // edge. A CLOSED node is reached again without closing a cycle and adds nothing.
      if (state[w] == OPEN)
        ++back;
      else if (state[w] == NEW) {
        state[w] = OPEN;
        stack.emplace_back(w, start[w]);
      }
    }
  }
  return back;
}

// Multiplying avoids a rounded division: 40 edges allow two back edges, 39 allow one. A graph
// without edges passes, as 0 <= 0.
bool nearlyAcyclic(std::size_t n, const std::vector<std::pair<unsigned int, unsigned int>>& ends) {
  return backEdges(n, ends) * 20 <= ends.size();
}

/// igraph's units are its own: scale its positions so that nodes are as far apart as Graphviz
/// puts nodes of the same size (the median nearest neighbour 1.5 median node extents away).
void scaleToSizes(std::vector<Coord>& positions, const std::vector<Size>& sizes) {
  if (positions.size() < 2) return;
  std::vector<float> extents;
  extents.reserve(sizes.size());
  for (const Size& s : sizes)
    extents.push_back(std::max(s[0], s[1]));
  // Only the middle element has to be in its sorted place. For an even count this is the upper
  // median: 3 for the extents 1, 2, 3, 4.
  std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
  const double extent = extents[extents.size() / 2] > 0 ? extents[extents.size() / 2] : 1.0;
  const double spacing = medianNearestDistance(positions);
  // Coinciding nodes can make the median distance zero, which would divide by zero below; written
  // this way, the test also stops a NaN.
  if (!(spacing > 0)) return;
  // With a median extent of 2 and a median distance of 0.5 the factor is 6, which brings that
  // distance to 3, or 1.5 extents.
  const float factor = float(1.5 * extent / spacing);
  for (Coord& p : positions)
    p = Coord(p[0] * factor, p[1] * factor, 0.f);
}

} // namespace

const std::vector<LayoutEngineInfo>& layoutEngineList() {
  // Built on the first call and constant afterwards, so pointers handed out by findLayoutEngine
  // stay valid.
  static const std::vector<LayoutEngineInfo> list = [] {
    std::vector<LayoutEngineInfo> engines;
    for (const std::string& name : graphvizLayoutEngines())
      // The "nop" engines only keep positions a file already has.
      if (name.rfind("nop", 0) != 0) engines.push_back({name, LayoutLibrary::GRAPHVIZ, false});
    for (const std::string& name : igraphLayoutEngines())
      engines.push_back({name, LayoutLibrary::IGRAPH, true});
    engines.push_back({"multilevel", LayoutLibrary::BUILT_IN, true});
    engines.push_back({"grid", LayoutLibrary::BUILT_IN, true});
    return engines;
  }();
  return list;
}

std::vector<std::string> layoutEngineNames() {
  std::vector<std::string> names;
  for (const LayoutEngineInfo& engine : layoutEngineList())
    names.push_back(engine.name);
  return names;
}

const LayoutEngineInfo* findLayoutEngine(const std::string& name) {
  for (const LayoutEngineInfo& engine : layoutEngineList())
    if (engine.name == name) return &engine;
  return nullptr;
}

std::string unknownLayoutEngineMessage(const std::string& name) {
  std::string message = "Unknown layout engine '" + name + "' (known:";
  const char* separator = " ";
  for (const LayoutEngineInfo& engine : layoutEngineList()) {
    message += separator + engine.name;
    separator = ", ";
  }
  return message + ")";
}

// The order of the tests decides where they overlap: a directed, nearly acyclic graph of 100 nodes
// gets "dot" with up to 120 edges and "kk" with 121.
std::string chooseLayoutEngine(unsigned int numberOfNodes, unsigned int numberOfEdges, bool directed,
                               bool nearlyAcyclic) {
  // Layered drawings for small directed graphs that are (nearly) tree-like hierarchies: dot
  // stays under a fifth of a second there (1000-node tree), and grows fast with more edges.
  if (directed && nearlyAcyclic && numberOfNodes <= 1000 && numberOfEdges <= numberOfNodes + numberOfNodes / 5)
    return "dot";
  // Kamada-Kawai's quadratic cost is small for small graphs and gives them even edge lengths.
  if (numberOfNodes <= 100 && numberOfEdges <= 1000) return "kk";
  // The multilevel layout is the fastest from there on, with no jump in time at any size.
  return "multilevel";
}

bool isNearlyAcyclic(Graph* graph) {
  if (graph == nullptr) return true;
  Snapshot s = snapshotOf(graph);
  return nearlyAcyclic(s.nodes.size(), s.ends);
}

LayoutJob::LayoutJob(Graph* graph, const std::string& engine, bool directed) : engineName(engine), directed(directed) {
  if (graph == nullptr) return;
  Snapshot s = snapshotOf(graph);
  nodes = std::move(s.nodes);
  edges = std::move(s.edges);
  ends = std::move(s.ends);
  // The engine is settled before the labels are read, since they depend on it. The cycle search is
  // skipped for undirected graphs.
  if (engineName.empty())
    engineName = chooseLayoutEngine(numberOfNodes(), unsigned(edges.size()), directed,
                                    directed && nearlyAcyclic(nodes.size(), ends));
  const LayoutEngineInfo* info = findLayoutEngine(engineName);
  // Labels are left empty when the engine makes no use of them, the graph is too large or the
  // property is not text. An unknown engine is not reported here but by run().
  if (info != nullptr && info->library == LayoutLibrary::GRAPHVIZ && nodes.size() < LABELLED_GRAPH_LIMIT &&
      graph->existProperty(propertyNames::LABEL))
    if (auto* labelProperty = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL))) {
      labels.reserve(nodes.size());
      for (node n : nodes)
        labels.push_back(labelProperty->getNodeValue(n));
    }
  // Without a usable size property each node gets the default size, so `sizes` has one entry per
  // node whatever the graph holds.
  auto* sizeProperty = graph->existProperty(propertyNames::SIZE)
                           ? dynamic_cast<SizeProperty*>(graph->getProperty(propertyNames::SIZE))
                           : nullptr;
  sizes.reserve(nodes.size());
  for (node n : nodes)
    sizes.push_back(sizeProperty ? sizeProperty->getNodeValue(n) : SizeType::defaultValue());
}

LayoutJob::~LayoutJob() = default;

bool LayoutJob::run(LayoutControl* control, std::string& error) {
  // Clearing the earlier result first keeps apply() from using it after a failed second run, and
  // keeps old bends away from engines that produce none.
  done = false;
  bends.clear();
  const LayoutEngineInfo* info = findLayoutEngine(engineName);
  if (info == nullptr) {
    error = unknownLayoutEngineMessage(engineName);
    return false;
  }
  // "multilevel" is listed as BUILT_IN just like "grid", so it has to be caught by name before the
  // BUILT_IN branch.
  if (info->library == LayoutLibrary::IGRAPH || engineName == "multilevel") {
    const bool computed = info->library == LayoutLibrary::IGRAPH
                              ? computeIgraphLayout(numberOfNodes(), ends, engineName, control, positions, error)
                              : computeMultilevelLayout(numberOfNodes(), ends, control, positions, error);
    if (!computed) return false;
    // Scaling comes before packing, so that the components are packed with distances and node
    // sizes in the same units.
    scaleToSizes(positions, sizes);
    packComponents(positions, sizes, ends);
  } else if (info->library == LayoutLibrary::BUILT_IN) {
    positions.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
      positions[i] = gridPosition(i, nodes.size());
  } else {
    // Graphviz works on a graph of its own: a copy with the same nodes, edges and labels.
    std::unique_ptr<Graph> copy(newGraph());
    // Everything read back below relies on copyNodes[i] standing for nodes[i], and copyEdges[i]
    // for edges[i].
    std::vector<node> copyNodes;
    copy->addNodes(numberOfNodes(), &copyNodes);
    std::vector<std::pair<node, node>> copyEnds;
    copyEnds.reserve(ends.size());
    for (const auto& e : ends)
      copyEnds.emplace_back(copyNodes[e.first], copyNodes[e.second]);
    std::vector<edge> copyEdges;
    copy->addEdges(copyEnds, &copyEdges);
    if (!labels.empty()) {
      auto* labelProperty = copy->getProperty<StringProperty>(propertyNames::LABEL);
      for (std::size_t i = 0; i < copyNodes.size(); ++i)
        labelProperty->setNodeValue(copyNodes[i], labels[i]);
    }
    if (!layoutWithGraphviz(copy.get(), engineName, error, directed)) return false;
    // Graphviz is not given `control`, so a cancel made during its work is noticed here, once it
    // has returned.
    if (control != nullptr && control->cancelled()) {
      error = "cancelled";
      return false;
    }
    auto* layout = copy->getProperty<LayoutProperty>(propertyNames::LAYOUT);
    auto* sizeProperty = copy->getProperty<SizeProperty>(propertyNames::SIZE);
    positions.resize(nodes.size());
    for (std::size_t i = 0; i < copyNodes.size(); ++i) {
      positions[i] = layout->getNodeValue(copyNodes[i]);
      // The sizes found on the copy replace those taken from the graph, and apply() writes them
      // back with the positions.
      sizes[i] = sizeProperty->getNodeValue(copyNodes[i]);
    }
    bool anyBend = false;
    bends.resize(copyEdges.size());
    for (std::size_t i = 0; i < copyEdges.size(); ++i) {
      bends[i] = layout->getEdgeValue(copyEdges[i]);
      anyBend = anyBend || !bends[i].empty();
    }
    // An empty list tells apply() that all edges are straight.
    if (!anyBend) bends.clear();
  }
  // Sizes are fitted first because overlap removal has to work with the final sizes.
  fitSizesToSpacing(positions, sizes);
  removeOverlaps(positions, sizes);
  // For "grid" this is the one place where a cancel is seen. `done` is still false here, so
  // apply() would refuse the result.
  if (control != nullptr && control->cancelled()) {
    error = "cancelled";
    return false;
  }
  if (control != nullptr) control->setProgress(1000);
  done = true;
  return true;
}

bool LayoutJob::apply(Graph* graph, std::string& error) const {
  if (!done) {
    error = "The layout has not run";
    return false;
  }
  // Equal counts alone would miss one node exchanged for another, so each remembered node and edge
  // must also still be in the graph. The null test has to come first.
  if (graph == nullptr || graph->numberOfNodes() != nodes.size() || graph->numberOfEdges() != edges.size() ||
      !std::all_of(nodes.begin(), nodes.end(), [&](node n) { return graph->isElement(n); }) ||
      !std::all_of(edges.begin(), edges.end(), [&](edge e) { return graph->isElement(e); })) {
    error = "The graph changed during its layout";
    return false;
  }
  // Both property types are checked before the first write; otherwise a wrong size property could
  // leave the graph with new positions and old sizes.
  if (graph->existProperty(propertyNames::LAYOUT) &&
      dynamic_cast<LayoutProperty*>(graph->getProperty(propertyNames::LAYOUT)) == nullptr) {
    error = std::string("The property '") + propertyNames::LAYOUT + "' is not a layout property";
    return false;
  }
  if (graph->existProperty(propertyNames::SIZE) &&
      dynamic_cast<SizeProperty*>(graph->getProperty(propertyNames::SIZE)) == nullptr) {
    error = std::string("The property '") + propertyNames::SIZE + "' is not a size property";
    return false;
  }
  auto* layout = graph->getProperty<LayoutProperty>(propertyNames::LAYOUT);
  auto* sizeProperty = graph->getProperty<SizeProperty>(propertyNames::SIZE);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    layout->setNodeValue(nodes[i], positions[i]);
    sizeProperty->setNodeValue(nodes[i], sizes[i]);
  }
  // Straight edges are written too, which removes bends left by an earlier layout.
  const std::vector<Coord> straight;
  for (std::size_t i = 0; i < edges.size(); ++i)
    layout->setEdgeValue(edges[i], bends.empty() ? straight : bends[i]);
  return true;
}

bool layOutGraph(Graph* graph, const std::string& engine, bool directed, std::string& error, std::string* chosen,
                 LayoutControl* control) {
  if (graph == nullptr) {
    error = "No graph to lay out";
    return false;
  }
  LayoutJob job(graph, engine, directed);
  // The name is reported before the run, so the caller learns it even if the layout then fails.
  if (chosen != nullptr) *chosen = job.engine();
  return job.run(control, error) && job.apply(graph, error);
}

} // namespace zvr
