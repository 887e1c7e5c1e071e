/*
 * Gives a concrete base for views over a graph: it implements the pure virtual operations of
 * Graph, so a subclass overrides just the ones it changes. The inherited non-virtual helpers, such
 * as addCloneSubGraph() and applyPropertyAlgorithm(), run with the decorator as their graph and so
 * pick up those overrides. Related operations are forwarded independently of each other, which
 * means that a subclass changing membership must change iteration, counts, degrees and isElement()
 * together.
 */
#pragma once

#include "host/core/Graph.h"

namespace zvr {

/// A graph built on another graph (`graph_component`, not owned): every operation it does not
/// override is forwarded to that graph, sub-graph hierarchy and properties included, so a
/// decorator costs what the decorated graph costs. getRoot() forwards too unless overridden.
///
/// The destructor tells this graph's observers (notifyDestroy()); the decorated graph is left
/// untouched.
class GraphDecorator : public Graph {
public:
  // Explicit, so a plain Graph pointer is not silently turned into a decorator. The graph passed
  // in must outlive this object's use of it.
  explicit GraphDecorator(Graph* s);
  ~GraphDecorator() override;

  // canDeleteProperty() in the base class depends on this answer: the wrapped graph's root decides
  // unless a subclass returns itself.
  Graph* getRoot() const override;
  Graph* getSuperGraph() const override;
  void setSuperGraph(Graph* g) override;
  // Default arguments are chosen by the static type of the caller's pointer, so they must stay
  // equal to those in Graph or the same call would differ through a base pointer.
  Graph* addSubGraph(BooleanProperty* selection = nullptr, const std::string& name = "unnamed") override;
  void delSubGraph(Graph* g) override;
  void delAllSubGraphs(Graph* g) override;
  Iterator<Graph*>* getSubGraphs() const override;
  Graph* getSubGraph(unsigned int id) const override;
  Graph* getSubGraph(const std::string& name) const override;
  Graph* getDescendantGraph(unsigned int id) const override;
  unsigned int numberOfSubGraphs() const override;
  unsigned int numberOfDescendantGraphs() const override;
  bool isSubGraph(const Graph* g) const override;
  bool isDescendantGraph(const Graph* g) const override;

  node addNode() override;
  void addNodes(unsigned int nb, std::vector<node>* addedNodes = nullptr) override;
  // Declaring any addNode here hides both base overloads, so both have to be overridden for calls
  // through a GraphDecorator to find them.
  void addNode(const node n) override;
  void delNode(const node n, bool deleteInAllGraphs = false) override;
  void delNodes(Iterator<node>* itN, bool deleteInAllGraphs = false) override;
  edge addEdge(const node source, const node target) override;
  void addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* addedEdges = nullptr) override;
  void addEdge(const edge e) override;
  void delEdge(const edge e, bool deleteInAllGraphs = false) override;
  void delEdges(Iterator<edge>* itE, bool deleteInAllGraphs = false) override;
  void setEdgeOrder(const node n, const std::vector<edge>& edges) override;
  void swapEdgeOrder(const node n, const edge e1, const edge e2) override;
  void setSource(const edge e, const node source) override;
  void setTarget(const edge e, const node target) override;
  void setEnds(const edge e, const node source, const node target) override;
  void reverse(const edge e) override;
  void reserveNodes(unsigned int nbNodes) override;
  void reserveEdges(unsigned int nbEdges) override;
  void clear() override;

  node getOneNode() const override;
  edge getOneEdge() const override;
  node getInNode(const node n, unsigned int i) const override;
  node getOutNode(const node n, unsigned int i) const override;
  // Iterators come from the wrapped graph and are deleted by the caller. They become the only
  // element access when nodeArray() answers false.
  Iterator<node>* getNodes() const override;
  Iterator<node>* getInNodes(const node n) const override;
  Iterator<node>* getOutNodes(const node n) const override;
  Iterator<node>* getInOutNodes(const node n) const override;
  Iterator<edge>* getEdges() const override;
  Iterator<edge>* getOutEdges(const node n) const override;
  Iterator<edge>* getInOutEdges(const node n) const override;
  Iterator<edge>* getInEdges(const node n) const override;

  unsigned int deg(const node n) const override;
  unsigned int indeg(const node n) const override;
  unsigned int outdeg(const node n) const override;
  unsigned int numberOfNodes() const override;
  unsigned int numberOfEdges() const override;
  // Not derived from getNodes(): a subclass that filters one must filter the other.
  bool isElement(const node n) const override;
  bool isElement(const edge e) const override;
  bool isMetaNode(const node n) const override;
  bool isMetaEdge(const edge e) const override;
  Graph* getNodeMetaInfo(const node n) const override;
  Iterator<edge>* getEdgeMetaInfo(const edge e) const override;
  node source(const edge e) const override;
  node target(const edge e) const override;
  // Returns a reference, so an override needs storage that lasts beyond the call; a local pair
  // would dangle.
  const std::pair<node, node>& ends(const edge e) const override;
  node opposite(const edge e, const node n) const override;
  edge existEdge(const node source, const node target, bool directed = true) const override;

  std::string getName() const override;
  void setName(const std::string& name) override;

  // The wrapped graph becomes the owner of prop.
  void addLocalProperty(const std::string& name, PropertyInterface* prop) override;
  bool existProperty(const std::string& name) const override;
  bool existLocalProperty(const std::string& name) const override;
  void delLocalProperty(const std::string& name) override;
  PropertyInterface* getProperty(const std::string& name) const override;
  Iterator<std::string>* getProperties() const override;
  Iterator<std::string>* getLocalProperties() const override;
  Iterator<std::string>* getInheritedProperties() const override;
  Iterator<PropertyInterface*>* getObjectProperties() const override;
  Iterator<PropertyInterface*>* getLocalObjectProperties() const override;
  Iterator<PropertyInterface*>* getInheritedObjectProperties() const override;

  // The typed lookups of Graph, which the overloads above would otherwise hide.
  using Graph::getLocalProperty;
  using Graph::getProperty;

protected:
  // Protected so that overrides can consult the unmodified graph beside their own answer. It is
  // set once in the constructor, is not deleted here, and is dereferenced by every forwarding
  // method.
  Graph* graph_component;
};

} // namespace zvr
