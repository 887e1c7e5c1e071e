#pragma once

#include "host/core/Graph.h"

#include <map>
#include <string>
#include <vector>

namespace zvr {

class GraphImpl;

/// What the root graph and its sub-graphs share: the sub-graph hierarchy, the local
/// properties (owned) with their inheritance from the ancestors, and the name.
/// Private to the core library.
class GraphAbstract : public Graph {
public:
  ~GraphAbstract() override;

  Graph* getRoot() const override;
  /// The parent graph; the root is its own super graph.
  Graph* getSuperGraph() const override { return superGraph; }
  void setSuperGraph(Graph* g) override;
  Graph* addSubGraph(BooleanProperty* selection = nullptr, const std::string& name = "unnamed") override;
  void delSubGraph(Graph* g) override;
  void delAllSubGraphs(Graph* g) override;
  Iterator<Graph*>* getSubGraphs() const override;
  Graph* getSubGraph(unsigned int id) const override;
  Graph* getSubGraph(const std::string& name) const override;
  Graph* getDescendantGraph(unsigned int id) const override;
  unsigned int numberOfSubGraphs() const override { return static_cast<unsigned int>(subGraphs.size()); }
  unsigned int numberOfDescendantGraphs() const override;
  bool isSubGraph(const Graph* g) const override;
  bool isDescendantGraph(const Graph* g) const override;

  bool isMetaNode(const node) const override { return false; }
  bool isMetaEdge(const edge) const override { return false; }
  Graph* getNodeMetaInfo(const node) const override { return nullptr; }
  Iterator<edge>* getEdgeMetaInfo(const edge) const override;
  node opposite(const edge e, const node n) const override;

  std::string getName() const override { return name; }
  void setName(const std::string& newName) override { name = newName; }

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

  using Graph::getLocalProperty;
  using Graph::getProperty;

  // ---- for the graphs of the hierarchy ----------------------------------------------------
  /// Removes `n` (with its edges) from this graph and its descendants; nothing when absent.
  virtual void removeNodeHere(const node n) = 0;
  /// Removes `e` from this graph and its descendants; nothing when absent.
  virtual void removeEdgeHere(const edge e) = 0;
  /// Resets the value of `n` (or `e`) in the local properties of this graph and its descendants.
  void eraseInProperties(const node n);
  void eraseInProperties(const edge e);
  const std::vector<GraphAbstract*>& subGraphList() const { return subGraphs; }
  void notifyGraphEvent(GraphEvent::GraphEventType type, unsigned int elementId = UINT_MAX) {
    sendEvent(GraphEvent(*this, type, elementId));
  }

protected:
  /// `super` is the parent graph (null for the root, which becomes its own super graph).
  GraphAbstract(GraphImpl* root, Graph* super, unsigned int id);
  /// Tells the observers, deletes the sub-graphs and then the local properties. The most derived
  /// destructor calls it first, while every operation still works.
  void destroyHierarchy();
  void collectNames(std::vector<std::string>& names, bool local, bool inherited) const;

  GraphImpl* root;
  Graph* superGraph;
  std::vector<GraphAbstract*> subGraphs;
  std::map<std::string, PropertyInterface*> localProperties;
  std::string name;
};

} // namespace zvr
