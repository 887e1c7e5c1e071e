/*
 * Passes each call straight to the wrapped graph, with no caching and no state of its own beyond
 * the pointer and the copied id. Edits made through a decorator therefore change the wrapped graph
 * itself, and later reads through either object see them. The direct-read methods
 * adjacencyEntries, nodeArray and edgeArray are not forwarded: they keep the false answer of the
 * base class, so callers fall back on the iterators, which a subclass may have overridden.
 */
#include "host/core/GraphDecorator.h"

namespace zvr {

// A null s leaves the id at 0, but the forwarding methods dereference graph_component without a
// test, so a real graph is needed before any of them is called.
GraphDecorator::GraphDecorator(Graph* s) : graph_component(s) {
  if (s != nullptr) id = s->getId();
}

// Runs after the destructors of any subclass, so virtual calls made on this graph during the
// notification reach the versions of this class, not the subclass overrides.
GraphDecorator::~GraphDecorator() { notifyDestroy(); }

// With this forwarding, canDeleteProperty() on a decorator is passed to the root of the wrapped
// graph. A subclass that returns itself here makes the base class answer locally instead.
Graph* GraphDecorator::getRoot() const { return graph_component->getRoot(); }
Graph* GraphDecorator::getSuperGraph() const { return graph_component->getSuperGraph(); }
// Moves the wrapped graph in its hierarchy; the decorator has no parent pointer of its own.
void GraphDecorator::setSuperGraph(Graph* g) { graph_component->setSuperGraph(g); }
Graph* GraphDecorator::addSubGraph(BooleanProperty* selection, const std::string& name) {
  // The new sub-graph is owned by the wrapped graph, so it stays when the decorator is destroyed.
  return graph_component->addSubGraph(selection, name);
}
void GraphDecorator::delSubGraph(Graph* g) { graph_component->delSubGraph(g); }
void GraphDecorator::delAllSubGraphs(Graph* g) { graph_component->delAllSubGraphs(g); }
Iterator<Graph*>* GraphDecorator::getSubGraphs() const { return graph_component->getSubGraphs(); }
// The parameter hides the inherited id member: the lookup uses the caller's number, not this
// graph's own id.
Graph* GraphDecorator::getSubGraph(unsigned int id) const { return graph_component->getSubGraph(id); }
Graph* GraphDecorator::getSubGraph(const std::string& name) const { return graph_component->getSubGraph(name); }
Graph* GraphDecorator::getDescendantGraph(unsigned int id) const { return graph_component->getDescendantGraph(id); }
unsigned int GraphDecorator::numberOfSubGraphs() const { return graph_component->numberOfSubGraphs(); }
unsigned int GraphDecorator::numberOfDescendantGraphs() const { return graph_component->numberOfDescendantGraphs(); }
bool GraphDecorator::isSubGraph(const Graph* g) const { return graph_component->isSubGraph(g); }
bool GraphDecorator::isDescendantGraph(const Graph* g) const { return graph_component->isDescendantGraph(g); }

// The returned node belongs to the wrapped graph and its ancestors, so it is visible outside the
// decorator at once.
node GraphDecorator::addNode() { return graph_component->addNode(); }
void GraphDecorator::addNodes(unsigned int nb, std::vector<node>* addedNodes) { graph_component->addNodes(nb, addedNodes); }
void GraphDecorator::addNode(const node n) { graph_component->addNode(n); }
void GraphDecorator::delNode(const node n, bool deleteInAllGraphs) { graph_component->delNode(n, deleteInAllGraphs); }
// The iterator is handed on as it is; nothing here reads from it or deletes it.
void GraphDecorator::delNodes(Iterator<node>* itN, bool deleteInAllGraphs) { graph_component->delNodes(itN, deleteInAllGraphs); }
edge GraphDecorator::addEdge(const node source, const node target) { return graph_component->addEdge(source, target); }
void GraphDecorator::addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* addedEdges) {
  graph_component->addEdges(ends, addedEdges);
}
void GraphDecorator::addEdge(const edge e) { graph_component->addEdge(e); }
void GraphDecorator::delEdge(const edge e, bool deleteInAllGraphs) { graph_component->delEdge(e, deleteInAllGraphs); }
void GraphDecorator::delEdges(Iterator<edge>* itE, bool deleteInAllGraphs) { graph_component->delEdges(itE, deleteInAllGraphs); }
void GraphDecorator::setEdgeOrder(const node n, const std::vector<edge>& edges) { graph_component->setEdgeOrder(n, edges); }
void GraphDecorator::swapEdgeOrder(const node n, const edge e1, const edge e2) { graph_component->swapEdgeOrder(n, e1, e2); }
void GraphDecorator::setSource(const edge e, const node source) { graph_component->setSource(e, source); }
void GraphDecorator::setTarget(const edge e, const node target) { graph_component->setTarget(e, target); }
void GraphDecorator::setEnds(const edge e, const node source, const node target) { graph_component->setEnds(e, source, target); }
void GraphDecorator::reverse(const edge e) { graph_component->reverse(e); }
void GraphDecorator::reserveNodes(unsigned int nbNodes) { graph_component->reserveNodes(nbNodes); }
void GraphDecorator::reserveEdges(unsigned int nbEdges) { graph_component->reserveEdges(nbEdges); }
// Empties the wrapped graph, not just the view of it.
void GraphDecorator::clear() { graph_component->clear(); }

node GraphDecorator::getOneNode() const { return graph_component->getOneNode(); }
edge GraphDecorator::getOneEdge() const { return graph_component->getOneEdge(); }
// The index counts from 1 and is passed on unchanged, so 1 asks for the first input edge's source.
node GraphDecorator::getInNode(const node n, unsigned int i) const { return graph_component->getInNode(n, i); }
node GraphDecorator::getOutNode(const node n, unsigned int i) const { return graph_component->getOutNode(n, i); }
// Returns the wrapped graph's own iterator, which the caller must delete. A subclass that hides
// elements has to filter here and also in the counts, degrees and isElement(), since each is
// forwarded separately.
Iterator<node>* GraphDecorator::getNodes() const { return graph_component->getNodes(); }
Iterator<node>* GraphDecorator::getInNodes(const node n) const { return graph_component->getInNodes(n); }
Iterator<node>* GraphDecorator::getOutNodes(const node n) const { return graph_component->getOutNodes(n); }
Iterator<node>* GraphDecorator::getInOutNodes(const node n) const { return graph_component->getInOutNodes(n); }
Iterator<edge>* GraphDecorator::getEdges() const { return graph_component->getEdges(); }
Iterator<edge>* GraphDecorator::getOutEdges(const node n) const { return graph_component->getOutEdges(n); }
Iterator<edge>* GraphDecorator::getInOutEdges(const node n) const { return graph_component->getInOutEdges(n); }
Iterator<edge>* GraphDecorator::getInEdges(const node n) const { return graph_component->getInEdges(n); }

unsigned int GraphDecorator::deg(const node n) const { return graph_component->deg(n); }
unsigned int GraphDecorator::indeg(const node n) const { return graph_component->indeg(n); }
unsigned int GraphDecorator::outdeg(const node n) const { return graph_component->outdeg(n); }
// Asked of the wrapped graph rather than counted from getNodes(), so overriding the iterator alone
// does not change this number.
unsigned int GraphDecorator::numberOfNodes() const { return graph_component->numberOfNodes(); }
unsigned int GraphDecorator::numberOfEdges() const { return graph_component->numberOfEdges(); }
bool GraphDecorator::isElement(const node n) const { return graph_component->isElement(n); }
bool GraphDecorator::isElement(const edge e) const { return graph_component->isElement(e); }
bool GraphDecorator::isMetaNode(const node n) const { return graph_component->isMetaNode(n); }
bool GraphDecorator::isMetaEdge(const edge e) const { return graph_component->isMetaEdge(e); }
Graph* GraphDecorator::getNodeMetaInfo(const node n) const { return graph_component->getNodeMetaInfo(n); }
Iterator<edge>* GraphDecorator::getEdgeMetaInfo(const edge e) const { return graph_component->getEdgeMetaInfo(e); }
node GraphDecorator::source(const edge e) const { return graph_component->source(e); }
node GraphDecorator::target(const edge e) const { return graph_component->target(e); }
// Passes on a reference owned elsewhere; this class makes no copy that would extend its life.
const std::pair<node, node>& GraphDecorator::ends(const edge e) const { return graph_component->ends(e); }
node GraphDecorator::opposite(const edge e, const node n) const { return graph_component->opposite(e, n); }
edge GraphDecorator::existEdge(const node source, const node target, bool directed) const {
  // The search runs inside the wrapped graph and does not go through this object's edge iterators,
  // so a subclass that hides edges must override it as well.
  return graph_component->existEdge(source, target, directed);
}

std::string GraphDecorator::getName() const { return graph_component->getName(); }
void GraphDecorator::setName(const std::string& name) { graph_component->setName(name); }

void GraphDecorator::addLocalProperty(const std::string& name, PropertyInterface* prop) {
  // Ownership of the property goes to the wrapped graph, so it outlives the decorator.
  graph_component->addLocalProperty(name, prop);
}
bool GraphDecorator::existProperty(const std::string& name) const { return graph_component->existProperty(name); }
bool GraphDecorator::existLocalProperty(const std::string& name) const { return graph_component->existLocalProperty(name); }
void GraphDecorator::delLocalProperty(const std::string& name) { graph_component->delLocalProperty(name); }
// The typed getProperty and getLocalProperty templates of the base class come through this untyped
// lookup, so overriding it also changes what they find.
PropertyInterface* GraphDecorator::getProperty(const std::string& name) const { return graph_component->getProperty(name); }
Iterator<std::string>* GraphDecorator::getProperties() const { return graph_component->getProperties(); }
Iterator<std::string>* GraphDecorator::getLocalProperties() const { return graph_component->getLocalProperties(); }
Iterator<std::string>* GraphDecorator::getInheritedProperties() const { return graph_component->getInheritedProperties(); }
Iterator<PropertyInterface*>* GraphDecorator::getObjectProperties() const { return graph_component->getObjectProperties(); }
Iterator<PropertyInterface*>* GraphDecorator::getLocalObjectProperties() const {
  // canDeleteProperty() walks this list when a decorator is the graph asked about, so a property
  // local to the wrapped graph counts as local to the decorator.
  return graph_component->getLocalObjectProperties();
}
Iterator<PropertyInterface*>* GraphDecorator::getInheritedObjectProperties() const {
  return graph_component->getInheritedObjectProperties();
}

} // namespace zvr
