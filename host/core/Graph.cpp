/*
 * Implements the graph operations that do not depend on how elements are stored, mostly by calling
 * the virtual ones. The direct-read methods answer false here, which sends callers to the
 * iterators until a subclass overrides them. Running a property algorithm goes from catalogue
 * lookup to plug-in creation, then its check, then its run.
 */
#include "host/core/Graph.h"

#include "host/core/DataSet.h"
#include "host/core/PluginLister.h"
#include "host/core/PropertyAlgorithm.h"
#include "host/core/PropertyInterface.h"

#include <memory>

namespace zvr {

Graph::Graph() : id(0) {}

Graph::~Graph() {}

Graph* Graph::addCloneSubGraph(const std::string& name) {
  Graph* sub = addSubGraph(nullptr, name);
  // Nodes go first because addEdge needs both ends to be in the sub-graph already.
  for (node n : iterate(getNodes())) sub->addNode(n);
  for (edge e : iterate(getEdges())) sub->addEdge(e);
  return sub;
}

std::string Graph::getAttribute(const std::string& name) const {
  const auto found = attributes.find(name);
  return found == attributes.end() ? std::string() : found->second;
}

Graph* Graph::getNthSubGraph(unsigned int n) const {
  // Counts from 0, unlike getInNode and getOutNode: with two sub-graphs, 1 gives the second and 2
  // gives null.
  unsigned int i = 0;
  for (Graph* g : iterate(getSubGraphs())) {
    if (i == n) return g;
    ++i;
  }
  return nullptr;
}

bool Graph::adjacencyEntries(const node, bool, const AdjacencyEntry*&, const AdjacencyEntry*&) const { return false; }

bool Graph::nodeArray(const node*&, const node*&) const { return false; }

bool Graph::edgeArray(const edge*&, const edge*&) const { return false; }

bool Graph::canDeleteProperty(Graph* g, PropertyInterface* prop) {
  Graph* root = getRoot();
  if (root != nullptr && root != this) return root->canDeleteProperty(g, prop);
  // This graph is its own root: answer here, never by asking getRoot() again.
  if (g == nullptr || prop == nullptr) return false;
  // Compares pointers among local properties only, so a property that g merely inherits gives
  // false.
  for (PropertyInterface* local : iterate(g->getLocalObjectProperties()))
    if (local == prop) return true;
  return false;
}

bool Graph::applyPropertyAlgorithm(const std::string& algorithm, PropertyInterface* result, std::string& errorMessage,
                                   PluginProgress* progress, DataSet* parameters) {
  PluginLister* lister = PluginLister::instance();
  const PluginDescription* description = lister->getPluginDescription(algorithm);
  if (description == nullptr || description->category != PROPERTY_ALGORITHM_CATEGORY) {
    errorMessage = "No property algorithm named '" + algorithm + "'";
    return false;
  }
  if (result == nullptr) {
    errorMessage = "No result property given to the algorithm '" + algorithm + "'";
    return false;
  }
  // Declared before the plug-in, so it is destroyed after it: the context may point here for the
  // plug-in's whole life.
  DataSet noParameters;
  AlgorithmContext context(this, result, parameters != nullptr ? parameters : &noParameters, progress);
  std::unique_ptr<Plugin> plugin(lister->getPluginObject(algorithm, &context));
  // A null plug-in also casts to null and so ends in the error below.
  auto* propertyAlgorithm = dynamic_cast<PropertyAlgorithm*>(plugin.get());
  if (propertyAlgorithm == nullptr) {
    errorMessage = "The plug-in '" + algorithm + "' is not a property algorithm";
    return false;
  }
  if (!propertyAlgorithm->check(errorMessage)) return false;
  // When the run fails, this method adds no text to errorMessage.
  return propertyAlgorithm->run();
}

} // namespace zvr
