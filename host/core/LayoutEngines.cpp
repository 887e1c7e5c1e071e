#include "host/core/LayoutEngines.h"

#include "host/core/BoundingBox.h"
#include "host/core/ClusterDrawing.h"
#include "host/core/ComponentPacking.h"
#include "host/core/Graph.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutControl.h"
#include "host/core/LayoutIntent.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/layout/DrlEngine.h"
#include "host/core/layout/FruchtermanReingoldEngine.h"
#include "host/core/layout/GraphvizEngine.h"
#include "host/core/layout/GridEngine.h"
#include "host/core/layout/KamadaKawaiEngine.h"
#include "host/core/layout/MultilevelEngine.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cmath>
#include <unordered_map>

namespace zvr {

namespace {

// Graphviz reads the labels (to size the nodes) of graphs below this many nodes.
const unsigned int LABELLED_GRAPH_LIMIT = 3000;
// Up to this size Kamada-Kawai is as quick as the multilevel layout, and its picture evener.
const unsigned int SMALL_GRAPH_NODES = 100;
const unsigned int SMALL_GRAPH_EDGES = 1000;
// The file's own node attribute (not a drawing role) whose value "point" makes a point node.
const char* const POINT_SHAPE_ATTRIBUTE = "shape";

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

bool onOneLine(const std::vector<Coord>& positions) {
  BoundingBox box;
  for (const Coord& p : positions) box.expand(p);
  return positions.size() < 2 || std::min(box.width(), box.height()) <= 1e-6f * std::max(box.width(), box.height());
}

// Multiplying avoids a rounded division: 40 edges allow two back edges, 39 allow one. A graph
// without edges passes, as 0 <= 0.
bool nearlyAcyclic(std::size_t n, const std::vector<std::pair<unsigned int, unsigned int>>& ends) {
  return backEdges(n, ends) * 20 <= ends.size();
}

} // namespace

const std::vector<const LayoutEngine*>& layoutEngines() {
  static const std::vector<std::unique_ptr<const LayoutEngine>> owned = [] {
    std::vector<std::unique_ptr<const LayoutEngine>> engines;
    for (const std::string& name : graphvizLayoutEngines())
      // The "nop" engines only keep positions a file already has.
      if (name.rfind("nop", 0) != 0) engines.push_back(std::make_unique<GraphvizEngine>(name));
    engines.push_back(std::make_unique<FruchtermanReingoldEngine>());
    engines.push_back(std::make_unique<KamadaKawaiEngine>());
    engines.push_back(std::make_unique<DrlEngine>());
    engines.push_back(std::make_unique<MultilevelEngine>());
    engines.push_back(std::make_unique<GridEngine>());
    return engines;
  }();
  static const std::vector<const LayoutEngine*> list = [] {
    std::vector<const LayoutEngine*> engines;
    for (const auto& engine : owned) engines.push_back(engine.get());
    return engines;
  }();
  return list;
}

std::vector<std::string> layoutEngineNames() {
  std::vector<std::string> names;
  for (const LayoutEngine* engine : layoutEngines())
    names.push_back(engine->name());
  return names;
}

const LayoutEngine* findLayoutEngine(const std::string& name) {
  for (const LayoutEngine* engine : layoutEngines())
    if (engine->name() == name) return engine;
  return nullptr;
}

std::string unknownLayoutEngineMessage(const std::string& name) {
  std::string message = "Unknown layout engine '" + name + "' (known:";
  const char* separator = " ";
  for (const LayoutEngine* engine : layoutEngines()) {
    message += separator + engine->name();
    separator = ", ";
  }
  return message + ")";
}

namespace {

/// A count as text with thousands separated by commas ("5,000").
std::string countText(unsigned int count) {
  std::string digits = std::to_string(count), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

/// The cluster sub-graphs of `graph` and theirs, each after the one around it (breadth first),
/// with the index of that one (-1 for a cluster of `graph` itself).
void clustersOf(Graph* graph, std::vector<Graph*>& clusters, std::vector<int>& parents) {
  clusters.clear();
  parents.clear();
  for (Graph* sub : iterate(graph->getSubGraphs()))
    if (isClusterGraph(*sub)) {
      clusters.push_back(sub);
      parents.push_back(-1);
    }
  for (std::size_t c = 0; c < clusters.size(); ++c)
    for (Graph* sub : iterate(clusters[c]->getSubGraphs()))
      if (isClusterGraph(*sub)) {
        clusters.push_back(sub);
        parents.push_back(int(c));
      }
}

/// "x0,y0,x1,y1" in points, as DOT writes a box, from scene units.
std::string pointsText(std::initializer_list<float> values) {
  std::string out;
  char number[32];
  for (float v : values) {
    std::snprintf(number, sizeof(number), "%.2f", double(v) * 72.0);
    if (!out.empty()) out += ',';
    out += number;
  }
  return out;
}

} // namespace

std::string layoutEngineRefusal(const LayoutEngine& engine, unsigned int numberOfNodes, unsigned int numberOfEdges) {
  const LayoutCost cost = engine.cost();
  if (cost.admits(numberOfNodes, numberOfEdges)) return std::string();
  if (cost.maxNodes != 0 && numberOfNodes > cost.maxNodes)
    return engine.name() + " lays out graphs of up to " + countText(cost.maxNodes) + " nodes; this one has " +
           countText(numberOfNodes);
  return engine.name() + " lays out graphs of up to " + countText(cost.maxEdges) + " edges; this one has " +
         countText(numberOfEdges);
}

std::string chooseLayoutEngine(unsigned int numberOfNodes, unsigned int numberOfEdges, bool directed,
                               bool nearlyAcyclic) {
  return chooseLayoutEngine(numberOfNodes, numberOfEdges, directed, nearlyAcyclic, LayoutIntent());
}

std::string chooseLayoutEngine(unsigned int numberOfNodes, unsigned int numberOfEdges, bool directed,
                               bool nearlyAcyclic, const LayoutIntent& intent) {
  const auto offered = [&](const std::string& name) {
    const LayoutEngine* engine = findLayoutEngine(name);
    return engine != nullptr && layoutEngineRefusal(*engine, numberOfNodes, numberOfEdges).empty();
  };
  // The engine the file names, as Graphviz would take it, unless it would take far too long.
  if (!intent.engine.empty() && offered(intent.engine)) return intent.engine;
  // A file that sets a rank direction or same-rank groups means dot's layered drawing.
  if (intent.layered() && offered("dot")) return "dot";
  // Layered drawings for small directed graphs that are (nearly) tree-like hierarchies: dot
  // stays under a fifth of a second there (1000-node tree), and grows fast with more edges.
  if (directed && nearlyAcyclic && numberOfEdges <= numberOfNodes + numberOfNodes / 5 && offered("dot"))
    return "dot";
  // Kamada-Kawai gives small graphs even edge lengths.
  if (numberOfNodes <= SMALL_GRAPH_NODES && numberOfEdges <= SMALL_GRAPH_EDGES && offered("kk")) return "kk";
  // The multilevel layout is the fastest from there on, with no jump in time at any size.
  return "multilevel";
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

bool isNearlyAcyclic(Graph* graph) {
  if (graph == nullptr) return true;
  Snapshot s = snapshotOf(graph);
  return nearlyAcyclic(s.nodes.size(), s.ends);
}

LayoutJob::LayoutJob(Graph* graph, const std::string& engine, bool directed) : engineName(engine) {
  if (graph == nullptr) return;
  Snapshot s = snapshotOf(graph);
  nodes = std::move(s.nodes);
  edges = std::move(s.edges);
  input.numberOfNodes = numberOfNodes();
  input.edges = std::move(s.ends);
  input.directed = directed;
  const LayoutIntent intent = layoutIntentOf(graph);
  // The clusters of the graph, for the engines that draw them.
  std::vector<Graph*> clusterGraphs;
  std::vector<int> parents;
  clustersOf(graph, clusterGraphs, parents);
  if (engineName.empty()) {
    const LayoutEngine* dot = findLayoutEngine("dot");
    // A directed graph that groups its nodes is drawn as Graphviz would: layered, in boxes (unless
    // the file names its engine).
    if (intent.engine.empty() && !clusterGraphs.empty() && directed && dot != nullptr &&
        dot->cost().admits(numberOfNodes(), unsigned(edges.size())))
      engineName = "dot";
    else
      engineName = chooseLayoutEngine(numberOfNodes(), unsigned(edges.size()), directed,
                                      directed && nearlyAcyclic(nodes.size(), input.edges), intent);
  }
  layoutEngine = findLayoutEngine(engineName);
  const LayoutFeatures features = layoutEngine != nullptr ? layoutEngine->features() : LayoutFeatures();
  if (features.rankDirection) {
    input.rankDirection = intent.rankDirection;
    input.rankDirectionGiven = intent.rankDirectionGiven;
  }
  if (features.sameRank && intent.sameRank)
    if (auto* groups = dynamic_cast<IntegerProperty*>(graph->getProperty(propertyNames::RANK_GROUP))) {
      input.rankGroups.reserve(nodes.size());
      for (node n : nodes)
        input.rankGroups.push_back(unsigned(std::max(0, groups->getNodeValue(n))));
    }
  if (features.pointNodes && graph->existProperty(POINT_SHAPE_ATTRIBUTE))
    if (auto* shapes = dynamic_cast<StringProperty*>(graph->getProperty(POINT_SHAPE_ATTRIBUTE))) {
      input.points.reserve(nodes.size());
      bool any = false;
      for (node n : nodes) {
        input.points.push_back(shapes->getNodeValue(n) == "point");
        any = any || input.points.back();
      }
      if (!any) input.points.clear();
    }
  if (layoutEngine != nullptr && layoutEngine->features().clusters && !clusterGraphs.empty()) {
    std::unordered_map<unsigned int, unsigned int> indexOf;
    for (std::size_t i = 0; i < nodes.size(); ++i) indexOf.emplace(nodes[i].id, unsigned(i));
    // Parents come before their children here, as LayoutCluster asks, though not in the
    // file's order of opening.
    for (std::size_t c = 0; c < clusterGraphs.size(); ++c) {
      LayoutCluster cluster;
      cluster.parent = parents[c];
      for (node n : iterate(clusterGraphs[c]->getNodes())) {
        const auto found = indexOf.find(n.id);
        if (found != indexOf.end()) cluster.nodes.push_back(found->second);
      }
      cluster.label = clusterDrawing(*clusterGraphs[c]).label;
      input.clusters.push_back(std::move(cluster));
    }
  }
  if (layoutEngine != nullptr && layoutEngine->features().nodeSizes && nodes.size() < LABELLED_GRAPH_LIMIT &&
      graph->existProperty(propertyNames::LABEL))
    if (auto* labelProperty = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL))) {
      input.labels.reserve(nodes.size());
      for (node n : nodes)
        input.labels.push_back(labelProperty->getNodeValue(n));
      // Records are sized by their fields, not as lines of text.
      if (graph->existProperty(propertyNames::RECORD_LABEL))
        if (auto* records = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::RECORD_LABEL))) {
          input.recordLabels.reserve(nodes.size());
          for (node n : nodes) {
            const std::string& fields = records->getNodeValue(n);
            input.recordLabels.push_back(fields.substr(0, fields.find('\n'))); // without Graphviz's boxes
          }
        }
    }
  auto* sizeProperty = graph->existProperty(propertyNames::SIZE)
                           ? dynamic_cast<SizeProperty*>(graph->getProperty(propertyNames::SIZE))
                           : nullptr;
  input.sizes.reserve(nodes.size());
  for (node n : nodes)
    input.sizes.push_back(sizeProperty ? sizeProperty->getNodeValue(n) : SizeType::defaultValue());
}

LayoutJob::~LayoutJob() = default;

bool LayoutJob::run(LayoutControl* control, std::string& error) {
  done = false;
  result = LayoutResult();
  if (layoutEngine == nullptr) {
    error = unknownLayoutEngineMessage(engineName);
    return false;
  }
  if (!layOutByComponents(*layoutEngine, input, control, result, error)) return false;
  if (result.positions.size() != nodes.size() || result.sizes.size() != nodes.size() ||
      (!result.bends.empty() && result.bends.size() != edges.size())) {
    error = "The layout engine '" + engineName + "' gave a result of the wrong size";
    return false;
  }
  // The spacing step measures gaps by the drawing's area, which is nothing for nodes on one line
  // (dot's path, twopi's ring, two nodes): it would shrink them to nothing there. Such a
  // drawing only needs its overlaps removed.
  if (!onOneLine(result.positions)) fitSizesToSpacing(result.positions, result.sizes);
  removeOverlaps(result.positions, result.sizes);
  if (control != nullptr && control->cancelled()) {
    error = "cancelled";
    return false;
  }
  if (control != nullptr) control->setProgress(1000);
  done = true;
  return true;
}

bool LayoutJob::apply(Graph* graph, std::string& error, const std::function<void()>& between) const {
  if (!done) {
    error = "The layout has not run";
    return false;
  }
  if (graph == nullptr || graph->numberOfNodes() != nodes.size() || graph->numberOfEdges() != edges.size() ||
      !std::all_of(nodes.begin(), nodes.end(), [&](node n) { return graph->isElement(n); }) ||
      !std::all_of(edges.begin(), edges.end(), [&](edge e) { return graph->isElement(e); })) {
    error = "The graph changed during its layout";
    return false;
  }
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
  // Values that stay as they are are not written: each write tells the observers (the views),
  // which on a large graph costs more than the comparison.
  // Values written between two calls of `between`.
  const std::size_t chunk = 1 << 16;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (between && i > 0 && i % chunk == 0) between();
    layout->setNodeValue(nodes[i], result.positions[i]);
    if (sizeProperty->getNodeValue(nodes[i]) != result.sizes[i]) sizeProperty->setNodeValue(nodes[i], result.sizes[i]);
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (between && i % chunk == 0) between();
    if (!result.bends.empty())
      layout->setEdgeValue(edges[i], result.bends[i]);
    else if (!layout->getEdgeValue(edges[i]).empty())
      layout->setEdgeValue(edges[i], std::vector<Coord>());
  }
  // Boxes and label places a file gave belong to its old positions: they give way to the
  // engine's, or, from an engine that gave none, to the boxes the drawing makes around the nodes.
  graph->removeAttribute("bb");
  graph->removeAttribute("lp");
  std::vector<Graph*> clusterGraphs;
  std::vector<int> parents;
  clustersOf(graph, clusterGraphs, parents);
  const bool boxed = result.clusterBoxes.size() == clusterGraphs.size() && clusterGraphs.size() == input.clusters.size();
  for (std::size_t c = 0; c < clusterGraphs.size(); ++c) {
    Graph* cluster = clusterGraphs[c];
    cluster->removeAttribute("bb");
    cluster->removeAttribute("lp");
    if (!boxed) continue;
    const LayoutResult::ClusterBox& box = result.clusterBoxes[c];
    if (!(box.x0 < box.x1 && box.y0 < box.y1)) continue; // a cluster the engine did not place
    cluster->setAttribute("bb", pointsText({box.x0, box.y0, box.x1, box.y1}));
    if (box.labelled) cluster->setAttribute("lp", pointsText({box.label[0], box.label[1]}));
  }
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
