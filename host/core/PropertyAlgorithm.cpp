#include "host/core/PropertyAlgorithm.h"

#include "host/core/BooleanProperty.h"
#include "host/core/DataSet.h"
#include "host/core/Graph.h"
#include "host/core/PluginLister.h"

#include <absl/container/flat_hash_map.h>

#include <vector>

namespace zvr {

Algorithm::Algorithm(const PluginContext* context) : graph(nullptr), pluginProgress(nullptr), dataSet(nullptr) {
  // dynamic_cast gives null for a null context as well as for another kind, so both leave the
  // members null. Registration relies on this, as it creates the object with a null context.
  if (auto* algorithmContext = dynamic_cast<const AlgorithmContext*>(context)) {
    graph = algorithmContext->graph;
    pluginProgress = algorithmContext->pluginProgress;
    dataSet = algorithmContext->dataSet;
  }
}

PropertyAlgorithm::PropertyAlgorithm(const PluginContext* context) : Algorithm(context), result(nullptr) {
  if (auto* algorithmContext = dynamic_cast<const AlgorithmContext*>(context)) result = algorithmContext->result;
}

ReachableSubGraphAlgorithm::ReachableSubGraphAlgorithm(const PluginContext* context) : PropertyAlgorithm(context) {}

namespace {
const char* const DISTANCE = "distance";
const char* const DIRECTION = "direction";
const char* const STARTING_NODES = "startingnodes";
} // namespace

bool ReachableSubGraphAlgorithm::check(std::string& errorMessage) {
  if (graph == nullptr) {
    errorMessage = "Reachable Sub-Graph: no graph to work on";
    return false;
  }
  if (dynamic_cast<BooleanProperty*>(result) == nullptr) {
    errorMessage = "Reachable Sub-Graph: the result must be a boolean property";
    return false;
  }
  BooleanProperty* startingNodes = nullptr;
  if (dataSet == nullptr || !dataSet->get(STARTING_NODES, startingNodes) || startingNodes == nullptr) {
    errorMessage = "Reachable Sub-Graph: the parameter 'startingnodes' (a boolean property) is missing";
    return false;
  }
  int direction = 0;
  if (dataSet->get(DIRECTION, direction) && (direction < 0 || direction > 2)) {
    errorMessage = "Reachable Sub-Graph: 'direction' must be 0 (output edges), 1 (input edges) or 2 (both)";
    return false;
  }
  return true;
}

// Breadth-first search from every starting node at once: each node is queued once, at its
// shortest distance, and each of its edges is looked at once, so the run is linear in the size
// of the graph.
bool ReachableSubGraphAlgorithm::run() {
  auto* marks = dynamic_cast<BooleanProperty*>(result);
  BooleanProperty* startingNodes = nullptr;
  if (graph == nullptr || marks == nullptr || dataSet == nullptr || !dataSet->get(STARTING_NODES, startingNodes) ||
      startingNodes == nullptr)
    return false;
  unsigned int maxDistance = 5;
  if (!dataSet->get(DISTANCE, maxDistance)) {
    int signedDistance = 0; // also accept a distance given as an int
    if (dataSet->get(DISTANCE, signedDistance)) maxDistance = signedDistance < 0 ? 0u : unsigned(signedDistance);
  }
  int direction = 0;
  dataSet->get(DIRECTION, direction);
  const bool followOut = direction == 0 || direction == 2;
  const bool followIn = direction == 1 || direction == 2;

  // Read the starting nodes before clearing the result, which may be the same property. A
  // selection whose default is false lists its few chosen nodes without a walk of the graph;
  // the order of the starting nodes changes no mark, as every node is marked at its shortest
  // distance from any of them.
  absl::flat_hash_map<unsigned int, unsigned int> distance;
  std::vector<node> queue; // every node reached, in the order of the search: the queue never pops
  auto start = [&](node n) {
    if (startingNodes->getNodeValue(n) && distance.emplace(n.id, 0).second) queue.push_back(n);
  };
  if (!startingNodes->getNodeDefaultValue()) {
    for (node n : iterate(startingNodes->getNonDefaultValuatedNodes(graph))) start(n);
  } else {
    for (node n : iterate(graph->getNodes())) start(n);
  }

  marks->setAllNodeValue(false);
  marks->setAllEdgeValue(false);

  for (size_t head = 0; head < queue.size(); ++head) {
    const node current = queue[head];
    const unsigned int d = distance[current.id];
    marks->setNodeValue(current, true);
    if (d >= maxDistance) continue;
    auto visit = [&](node next) {
      if (distance.emplace(next.id, d + 1).second) queue.push_back(next);
    };
    if (followOut)
      for (node next : iterate(graph->getOutNodes(current))) visit(next);
    if (followIn)
      for (node next : iterate(graph->getInNodes(current))) visit(next);
  }

  // An edge between two marked nodes is among its source's output edges: walking those of the
  // reached nodes marks the same edges as a walk of the whole graph, in time of the part reached.
  for (node n : queue)
    for (edge e : iterate(graph->getOutEdges(n)))
      if (marks->getNodeValue(graph->target(e))) marks->setEdgeValue(e, true);
  return true;
}

namespace {
// Registered when the core library loads.
PluginFactory<ReachableSubGraphAlgorithm> reachableSubGraphFactory;
} // namespace

} // namespace zvr
