#pragma once

#include "host/core/Iterator.h"
#include "host/core/Node.h"
#include "host/core/Observable.h"

#include <string>

namespace zvr {

class Graph;
struct DataMem;

/// What every node/edge property offers whatever its value type. Properties are made on a graph
/// with a name; the constructor never registers them (Graph::addLocalProperty does), and a property
/// with the empty name is never registered anywhere.
///
/// Observers of a property receive a PropertyEvent before and after every write, and
/// Event::DELETED when it is destroyed.
class PropertyInterface : public Observable, public Observer {
public:
  /// Computes the value of a meta element; a typed property only accepts its own subclass.
  class MetaValueCalculator {
  public:
    virtual ~MetaValueCalculator() {}
  };

  PropertyInterface() = default;
  ~PropertyInterface() override;

  virtual void erase(const node n) = 0;
  virtual void erase(const edge e) = 0;
  /// Copies the value of `source` in `prop` (a property of the same type) to `destination` in
  /// this property; with `ifNotDefault`, only when `source` holds a value of its own.
  virtual bool copy(const node destination, const node source, PropertyInterface* prop, bool ifNotDefault = false) = 0;
  virtual bool copy(const edge destination, const edge source, PropertyInterface* prop, bool ifNotDefault = false) = 0;
  /// Assigns `prop` (a property of the same type) to this one.
  virtual void copy(PropertyInterface* prop) = 0;
  /// A new, unregistered property of the same type on `graph` with `name`.
  virtual PropertyInterface* clonePrototype(Graph* graph, const std::string& name) = 0;
  /// The type name: "bool", "color", "double", "int", "string", "size", "layout".
  virtual std::string getTypename() const = 0;

  // Values as text; the setters return false and change nothing when the text does not convert.
  virtual std::string getNodeStringValue(const node n) const = 0;
  virtual std::string getEdgeStringValue(const edge e) const = 0;
  virtual bool setNodeStringValue(const node n, const std::string& text) = 0;
  virtual bool setEdgeStringValue(const edge e, const std::string& text) = 0;
  virtual std::string getNodeDefaultStringValue() const = 0;
  virtual std::string getEdgeDefaultStringValue() const = 0;
  virtual bool setAllNodeStringValue(const std::string& text) = 0;
  virtual bool setAllEdgeStringValue(const std::string& text) = 0;

  // Values through generic holders; every holder returned belongs to the caller.
  virtual DataMem* getNodeDefaultDataMemValue() const = 0;
  virtual DataMem* getEdgeDefaultDataMemValue() const = 0;
  virtual void setAllNodeDataMemValue(const DataMem* value) = 0;
  virtual void setAllEdgeDataMemValue(const DataMem* value) = 0;
  virtual DataMem* getNodeDataMemValue(const node n) const = 0;
  virtual DataMem* getEdgeDataMemValue(const edge e) const = 0;
  virtual DataMem* getNonDefaultDataMemValue(const node n) const = 0;
  virtual DataMem* getNonDefaultDataMemValue(const edge e) const = 0;
  virtual void setNodeDataMemValue(const node n, const DataMem* value) = 0;
  virtual void setEdgeDataMemValue(const edge e, const DataMem* value) = 0;

  /// The elements whose value differs from the default (restricted to `g` when given);
  /// the caller deletes the iterator.
  virtual Iterator<node>* getNonDefaultValuatedNodes(const Graph* g = nullptr) const = 0;
  virtual Iterator<edge>* getNonDefaultValuatedEdges(const Graph* g = nullptr) const = 0;

  virtual void computeMetaValue(node n, Graph* sg, Graph* mg) = 0;
  virtual void computeMetaValue(edge e, Iterator<edge>* itE, Graph* mg) = 0;
  virtual void setMetaValueCalculator(MetaValueCalculator* calculator) { metaValueCalculator = calculator; }
  MetaValueCalculator* getMetaValueCalculator() const { return metaValueCalculator; }

  /// -1, 0 or 1 as the value of the first element orders before, equal to or after the second.
  virtual int compare(const node n1, const node n2) const = 0;
  virtual int compare(const edge e1, const edge e2) const = 0;

  const std::string& getName() const { return name; }
  Graph* getGraph() const { return graph; }

protected:
  // Inline: a write to a property nobody observes costs one test, no event.
  void notifyBeforeSetNodeValue(const node n) {
    if (hasObservers()) sendValueEvent(PropertyEvent::BEFORE_SET_NODE_VALUE, n.id);
  }
  void notifyAfterSetNodeValue(const node n) {
    if (hasObservers()) sendValueEvent(PropertyEvent::AFTER_SET_NODE_VALUE, n.id);
  }
  void notifyBeforeSetEdgeValue(const edge e) {
    if (hasObservers()) sendValueEvent(PropertyEvent::BEFORE_SET_EDGE_VALUE, e.id);
  }
  void notifyAfterSetEdgeValue(const edge e) {
    if (hasObservers()) sendValueEvent(PropertyEvent::AFTER_SET_EDGE_VALUE, e.id);
  }
  void notifyBeforeSetAllNodeValue();
  void notifyAfterSetAllNodeValue();
  void notifyBeforeSetAllEdgeValue();
  void notifyAfterSetAllEdgeValue();
  /// Out of line: the event's construction and delivery, once an observer is known.
  void sendValueEvent(PropertyEvent::PropertyEventType type, unsigned int id);

  Graph* graph = nullptr;
  std::string name;
  MetaValueCalculator* metaValueCalculator = nullptr;
};

} // namespace zvr
