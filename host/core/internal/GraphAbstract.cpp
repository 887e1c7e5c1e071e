/*
 * Implements the sub-graph tree and the named properties of a graph. Each graph owns its direct
 * sub-graphs and its local properties and deletes them with itself. Property lookup climbs through
 * superGraph until it meets a graph that is its own super-graph, which marks the top, so a local
 * property hides one of the same name higher up. Changes to the tree and to the property map are
 * announced through notifyGraphEvent, and observers may call back into the graph, so the order of
 * updates, events and deletions matters.
 */
#include "host/core/internal/GraphAbstract.h"

#include "host/core/BooleanProperty.h"
#include "host/core/PropertyInterface.h"
#include "host/core/internal/GraphImpl.h"
#include "host/core/internal/GraphView.h"

#include <QDebug>

#include <algorithm>
#include <set>

namespace zvr {

// A null super-graph makes the graph its own, the mark at which the upward walks stop.
GraphAbstract::GraphAbstract(GraphImpl* root, Graph* super, unsigned int graphId)
    : root(root), superGraph(super == nullptr ? this : super) {
  id = graphId;
}

GraphAbstract::~GraphAbstract() {
  // destroyHierarchy() has run in the most derived destructor; this only catches leftovers.
  for (auto& entry : localProperties) delete entry.second;
}

// Has to run from the most derived destructor, so that observers are told while the object is
// still whole. Both containers are emptied by swap before their contents are deleted, so code
// reached from those deletions finds no dangling entries. Sub-graphs go first, as they may inherit
// the properties deleted after them.
void GraphAbstract::destroyHierarchy() {
  notifyDestroy();
  std::vector<GraphAbstract*> children;
  children.swap(subGraphs);
  for (GraphAbstract* child : children) delete child;
  std::map<std::string, PropertyInterface*> properties;
  properties.swap(localProperties);
  for (auto& entry : properties) delete entry.second;
}

Graph* GraphAbstract::getRoot() const { return root; }

void GraphAbstract::setSuperGraph(Graph* g) { superGraph = g == nullptr ? this : g; }

// A null selection gives an empty sub-graph. A selected edge brings in both its ends, selected or
// not: selecting only the edge a-b gives a, b and that edge. The sub-graph is filled before it is
// listed and announced, so observers of ADD_SUBGRAPH see it complete.
Graph* GraphAbstract::addSubGraph(BooleanProperty* selection, const std::string& subName) {
  auto* sub = new GraphView(root, this, root->allocateSubGraphId());
  sub->setName(subName);
  if (selection != nullptr) {
    for (node n : iterate(getNodes()))
      if (selection->getNodeValue(n)) sub->addNode(n);
    for (edge e : iterate(getEdges()))
      if (selection->getEdgeValue(e)) {
        const std::pair<node, node>& ends = this->ends(e);
        sub->addNode(ends.first);
        sub->addNode(ends.second);
        sub->addEdge(e);
      }
  }
  subGraphs.push_back(sub);
  notifyGraphEvent(GraphEvent::ADD_SUBGRAPH, sub->getId());
  return sub;
}

// Removes one direct sub-graph but keeps its descendants: with sub-graphs [A, B] and A holding [C,
// D], deleting A leaves [B, C, D].
void GraphAbstract::delSubGraph(Graph* g) {
  auto it = std::find(subGraphs.begin(), subGraphs.end(), g);
  if (it == subGraphs.end()) {
    qWarning() << "Graph::delSubGraph: not a sub-graph of this graph";
    return;
  }
  GraphAbstract* sub = *it;
  subGraphs.erase(it);
  // Its own sub-graphs move up to this graph, in their order.
  for (GraphAbstract* grandChild : sub->subGraphs) {
    grandChild->setSuperGraph(this);
    subGraphs.push_back(grandChild);
  }
  // Without this, the deletion below would also delete the sub-graphs just moved up.
  sub->subGraphs.clear();
  notifyGraphEvent(GraphEvent::DEL_SUBGRAPH, sub->getId());
  delete sub;
}

// Removes `g` with its whole subtree; the other direct sub-graphs stay. The event is sent before
// the delete, while the id can still be read.
void GraphAbstract::delAllSubGraphs(Graph* g) {
  auto it = std::find(subGraphs.begin(), subGraphs.end(), g);
  if (it == subGraphs.end()) {
    qWarning() << "Graph::delAllSubGraphs: not a sub-graph of this graph";
    return;
  }
  GraphAbstract* sub = *it;
  subGraphs.erase(it);
  notifyGraphEvent(GraphEvent::DEL_SUBGRAPH, sub->getId());
  delete sub; // deletes its descendants
}

// Iterates over a copy of the list, so the list may change meanwhile; the copy does not keep a
// deleted graph alive.
Iterator<Graph*>* GraphAbstract::getSubGraphs() const {
  return new CopyIterator<Graph*, std::vector<Graph*>>(std::vector<Graph*>(subGraphs.begin(), subGraphs.end()));
}

Graph* GraphAbstract::getSubGraph(unsigned int subId) const {
  for (GraphAbstract* sub : subGraphs)
    if (sub->getId() == subId) return sub;
  return nullptr;
}

// Looks at direct sub-graphs only; when several share a name, the first in list order is returned.
Graph* GraphAbstract::getSubGraph(const std::string& subName) const {
  for (GraphAbstract* sub : subGraphs)
    if (sub->getName() == subName) return sub;
  return nullptr;
}

Graph* GraphAbstract::getDescendantGraph(unsigned int descendantId) const {
  for (GraphAbstract* sub : subGraphs) {
    if (sub->getId() == descendantId) return sub;
    if (Graph* found = sub->getDescendantGraph(descendantId)) return found;
  }
  return nullptr;
}

unsigned int GraphAbstract::numberOfDescendantGraphs() const {
  unsigned int count = 0;
  for (GraphAbstract* sub : subGraphs) count += 1 + sub->numberOfDescendantGraphs();
  return count;
}

bool GraphAbstract::isSubGraph(const Graph* g) const {
  return std::find(subGraphs.begin(), subGraphs.end(), g) != subGraphs.end();
}

bool GraphAbstract::isDescendantGraph(const Graph* g) const {
  for (GraphAbstract* sub : subGraphs)
    if (sub == g || sub->isDescendantGraph(g)) return true;
  return false;
}

Iterator<edge>* GraphAbstract::getEdgeMetaInfo(const edge) const {
  return new CopyIterator<edge, std::vector<edge>>(std::vector<edge>());
}

// `n` has to be an end of `e`, as any other node yields the first end. For a loop the result is
// `n` itself.
node GraphAbstract::opposite(const edge e, const node n) const {
  const std::pair<node, node>& ends = this->ends(e);
  return ends.first == n ? ends.second : ends.first;
}

// ---- properties ------------------------------------------------------------------------

void GraphAbstract::addLocalProperty(const std::string& propertyName, PropertyInterface* prop) {
  if (prop == nullptr) {
    qWarning() << "Graph::addLocalProperty: null property" << propertyName.c_str() << "ignored";
    return;
  }
  auto it = localProperties.find(propertyName);
  if (it != localProperties.end()) {
    // Adding the same object again must stop here, or the replacement below would delete the
    // property being added.
    if (it->second == prop) return;
    // The graph owns what it is given: the new property replaces the old one, which is deleted.
    qWarning() << "Graph::addLocalProperty: a local property named" << propertyName.c_str()
               << "already exists; it is replaced and deleted";
    delLocalProperty(propertyName);
  }
  localProperties[propertyName] = prop;
  notifyGraphEvent(GraphEvent::ADD_LOCAL_PROPERTY);
}

bool GraphAbstract::existProperty(const std::string& propertyName) const { return getProperty(propertyName) != nullptr; }

bool GraphAbstract::existLocalProperty(const std::string& propertyName) const {
  return localProperties.find(propertyName) != localProperties.end();
}

// An unknown name is ignored without an event. The first event is sent while the property still
// exists and the second once it is gone; the entry leaves the map before the delete, so a lookup
// here cannot return a dying property.
void GraphAbstract::delLocalProperty(const std::string& propertyName) {
  auto it = localProperties.find(propertyName);
  if (it == localProperties.end()) return;
  notifyGraphEvent(GraphEvent::BEFORE_DEL_LOCAL_PROPERTY);
  it = localProperties.find(propertyName); // an observer may have changed the map
  if (it == localProperties.end()) return;
  PropertyInterface* prop = it->second;
  localProperties.erase(it);
  delete prop;
  notifyGraphEvent(GraphEvent::AFTER_DEL_LOCAL_PROPERTY);
}

PropertyInterface* GraphAbstract::getProperty(const std::string& propertyName) const {
  for (const GraphAbstract* g = this;;) {
    auto it = g->localProperties.find(propertyName);
    if (it != g->localProperties.end()) return it->second;
    if (g->superGraph == g) return nullptr;
    auto* parent = dynamic_cast<const GraphAbstract*>(g->superGraph);
    // A super-graph of another class cannot be walked from here, so it finishes the search itself.
    if (parent == nullptr) return g->superGraph->getProperty(propertyName);
    g = parent;
  }
}

// Walks upwards, adding each name once. With only `inherited`, this graph's own names are marked
// as seen so that the ones they hide are left out: for {a, b} here and {b, c} above, both flags
// give a, b, c, `local` alone gives a, b and `inherited` alone gives c.
void GraphAbstract::collectNames(std::vector<std::string>& names, bool local, bool inherited) const {
  std::set<std::string> seen;
  for (const GraphAbstract* g = this;;) {
    if (g == this ? local : inherited)
      for (const auto& entry : g->localProperties)
        if (seen.insert(entry.first).second) names.push_back(entry.first);
    if (g == this && !local)
      for (const auto& entry : g->localProperties) seen.insert(entry.first); // hidden names
    if (!inherited || g->superGraph == g) return;
    g = dynamic_cast<const GraphAbstract*>(g->superGraph);
    if (g == nullptr) return;
  }
}

Iterator<std::string>* GraphAbstract::getProperties() const {
  std::vector<std::string> names;
  collectNames(names, true, true);
  return new CopyIterator<std::string, std::vector<std::string>>(std::move(names));
}

Iterator<std::string>* GraphAbstract::getLocalProperties() const {
  std::vector<std::string> names;
  collectNames(names, true, false);
  return new CopyIterator<std::string, std::vector<std::string>>(std::move(names));
}

Iterator<std::string>* GraphAbstract::getInheritedProperties() const {
  std::vector<std::string> names;
  collectNames(names, false, true);
  return new CopyIterator<std::string, std::vector<std::string>>(std::move(names));
}

namespace {
// Looking names up again finds the intended objects because collectNames leaves out hidden names,
// so the nearest match is the one listed.
Iterator<PropertyInterface*>* objectsOf(const Graph* g, Iterator<std::string>* names) {
  std::vector<PropertyInterface*> objects;
  for (const std::string& n : iterate(names)) objects.push_back(g->getProperty(n));
  return new CopyIterator<PropertyInterface*, std::vector<PropertyInterface*>>(std::move(objects));
}
} // namespace

Iterator<PropertyInterface*>* GraphAbstract::getObjectProperties() const { return objectsOf(this, getProperties()); }
Iterator<PropertyInterface*>* GraphAbstract::getLocalObjectProperties() const {
  return objectsOf(this, getLocalProperties());
}
Iterator<PropertyInterface*>* GraphAbstract::getInheritedObjectProperties() const {
  return objectsOf(this, getInheritedProperties());
}

// Covers the local properties of this graph and of all its descendants, without checking whether
// they hold the element; properties of graphs above are untouched.
void GraphAbstract::eraseInProperties(const node n) {
  for (auto& entry : localProperties) entry.second->erase(n);
  for (GraphAbstract* sub : subGraphs) sub->eraseInProperties(n);
}

void GraphAbstract::eraseInProperties(const edge e) {
  for (auto& entry : localProperties) entry.second->erase(e);
  for (GraphAbstract* sub : subGraphs) sub->eraseInProperties(e);
}

} // namespace zvr
