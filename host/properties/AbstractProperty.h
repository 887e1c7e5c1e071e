#pragma once

#include "host/core/DataSet.h"
#include "host/core/Graph.h"
#include "host/core/Iterator.h"
#include "host/core/Node.h"
#include "host/core/PropertyInterface.h"
#include "host/properties/MutableContainer.h"

#include <string>

namespace zvr {

/// Turns an index iterator (from MutableContainer::findAll) into a node or edge iterator.
/// Owns `it`.
template <class T> class UINTIterator : public Iterator<T> {
public:
  explicit UINTIterator(Iterator<unsigned int>* it) : it(it) {}
  ~UINTIterator() override { delete it; }
  bool hasNext() override { return it->hasNext(); }
  T next() override { return T(it->next()); }

private:
  Iterator<unsigned int>* it;
};

/// Keeps, of the elements of `it`, those that belong to `graph` (all when `graph` is null).
/// Looks one element ahead; owns `it`, not `graph`.
template <class ELT_TYPE> class GraphEltIterator : public Iterator<ELT_TYPE> {
public:
  GraphEltIterator(const Graph* g, Iterator<ELT_TYPE>* itN) : it(itN), graph(g), curElt(ELT_TYPE()), _hasnext(false) {
    next();
  }
  ~GraphEltIterator() override { delete it; }

  ELT_TYPE next() override {
    ELT_TYPE result = curElt;
    if (!(_hasnext = it->hasNext())) return result;
    curElt = it->next();
    while (!(_hasnext = (graph == nullptr || graph->isElement(curElt)))) {
      if (!it->hasNext()) break;
      curElt = it->next();
    }
    return result;
  }
  bool hasNext() override { return _hasnext; }

private:
  Iterator<ELT_TYPE>* it;
  const Graph* graph;
  ELT_TYPE curElt;
  bool _hasnext;
};

/// A node/edge property whose values are Tnode::RealType for nodes and Tedge::RealType for
/// edges, kept in two MutableContainers with a default for every element without a value.
///
/// Every write goes through the virtual setters, which notify observers before and after;
/// reads are constant time (expected). The property is not registered anywhere by its
/// constructor; Graph::addLocalProperty does that.
template <class Tnode, class Tedge> class AbstractProperty : public PropertyInterface {
public:
  typedef typename Tnode::RealType NodeValue;
  typedef typename Tedge::RealType EdgeValue;
  typedef typename StoredType<NodeValue>::ReturnedConstValue NodeConstValue;
  typedef typename StoredType<EdgeValue>::ReturnedConstValue EdgeConstValue;

  /// Computes the values of meta elements for this property type.
  class MetaValueCalculator : public PropertyInterface::MetaValueCalculator {
  public:
    ~MetaValueCalculator() override {}
    /// Value of meta node `n` of `mg`, which stands for the sub-graph `sg`.
    virtual void computeMetaValue(AbstractProperty<Tnode, Tedge>* prop, node n, Graph* sg, Graph* mg) {}
    /// Value of meta edge `e` of `mg`, which stands for the edges of `itE`.
    virtual void computeMetaValue(AbstractProperty<Tnode, Tedge>* prop, edge e, Iterator<edge>* itE, Graph* mg) {}
  };

  AbstractProperty(Graph* sg, std::string n);
  /// Tells the observers (Event::DELETED) while the values are still readable.
  ~AbstractProperty() override { notifyDestroy(); }

  NodeValue getNodeDefaultValue() const { return nodeDefaultValue; }
  EdgeValue getEdgeDefaultValue() const { return edgeDefaultValue; }
  /// The storage of the node (edge) values, read-only: for code that reads it directly (a scan
  /// asking for values ahead, a count of the values stored).
  const MutableContainer<NodeValue>& nodeStorage() const { return nodeProperties; }
  const MutableContainer<EdgeValue>& edgeStorage() const { return edgeProperties; }
  /// The value of `n` (the default when it has none of its own). Constant time.
  NodeConstValue getNodeValue(const node n) const { return nodeProperties.get(n.id); }
  EdgeConstValue getEdgeValue(const edge e) const { return edgeProperties.get(e.id); }

  /// Notifies, stores, notifies. The invalid node (or edge) is refused with a warning and no
  /// notification.
  virtual void setNodeValue(const node n, const NodeValue& v);
  virtual void setEdgeValue(const edge e, const EdgeValue& v);
  /// Makes `v` the default of every node and forgets every node value. Linear in the number of
  /// stored values.
  virtual void setAllNodeValue(const NodeValue& v);
  virtual void setAllEdgeValue(const EdgeValue& v);

  void erase(const node n) override { setNodeValue(n, nodeDefaultValue); }
  void erase(const edge e) override { setEdgeValue(e, edgeDefaultValue); }

  /// False, changing nothing, when `prop` is null or not a property of this same type.
  bool copy(const node destination, const node source, PropertyInterface* prop, bool ifNotDefault = false) override;
  bool copy(const edge destination, const edge source, PropertyInterface* prop, bool ifNotDefault = false) override;
  /// Assigns `prop` to this property; nothing when it is null or of another type.
  void copy(PropertyInterface* prop) override;

  std::string getNodeStringValue(const node n) const override { return Tnode::toString(getNodeValue(n)); }
  std::string getEdgeStringValue(const edge e) const override { return Tedge::toString(getEdgeValue(e)); }
  bool setNodeStringValue(const node n, const std::string& text) override;
  bool setEdgeStringValue(const edge e, const std::string& text) override;
  std::string getNodeDefaultStringValue() const override { return Tnode::toString(nodeDefaultValue); }
  std::string getEdgeDefaultStringValue() const override { return Tedge::toString(edgeDefaultValue); }
  bool setAllNodeStringValue(const std::string& text) override;
  bool setAllEdgeStringValue(const std::string& text) override;

  // Holders are TypedValueContainer<NodeValue> / TypedValueContainer<EdgeValue>. A holder of
  // another type (or null) given to a setter is refused with a warning and changes nothing.
  DataMem* getNodeDefaultDataMemValue() const override { return new TypedValueContainer<NodeValue>(nodeDefaultValue); }
  DataMem* getEdgeDefaultDataMemValue() const override { return new TypedValueContainer<EdgeValue>(edgeDefaultValue); }
  void setAllNodeDataMemValue(const DataMem* value) override;
  void setAllEdgeDataMemValue(const DataMem* value) override;
  DataMem* getNodeDataMemValue(const node n) const override { return new TypedValueContainer<NodeValue>(getNodeValue(n)); }
  DataMem* getEdgeDataMemValue(const edge e) const override { return new TypedValueContainer<EdgeValue>(getEdgeValue(e)); }
  /// A holder with the value of `n` when it has one of its own, null otherwise.
  DataMem* getNonDefaultDataMemValue(const node n) const override;
  DataMem* getNonDefaultDataMemValue(const edge e) const override;
  void setNodeDataMemValue(const node n, const DataMem* value) override;
  void setEdgeDataMemValue(const edge e, const DataMem* value) override;

  /// The nodes holding a non-default value. An unnamed property always keeps only the elements
  /// of `g` (of its own graph when `g` is null); a named one filters only when `g` is given and
  /// is not its own graph. Linear in the stored range (dense) or values (sparse).
  /// The walk reads the storage live: while it runs, this property may be reset to its default
  /// values but must not receive other values (collect the elements first).
  Iterator<node>* getNonDefaultValuatedNodes(const Graph* g = nullptr) const override;
  Iterator<edge>* getNonDefaultValuatedEdges(const Graph* g = nullptr) const override;

  void computeMetaValue(node n, Graph* sg, Graph* mg) override;
  void computeMetaValue(edge e, Iterator<edge>* itE, Graph* mg) override;
  /// Accepts null or an AbstractProperty<Tnode, Tedge>::MetaValueCalculator; any other
  /// calculator is a programming error: a warning, then abort().
  void setMetaValueCalculator(PropertyInterface::MetaValueCalculator* mvCalc) override;

  int compare(const node n1, const node n2) const override;
  int compare(const edge e1, const edge e2) const override;

  /// Same graph: copies both defaults and every non-default value. Different graphs: copies the
  /// values of the elements of this property's graph that belong to `prop`'s graph, keeping
  /// this property's defaults. Every write is notified. Self-assignment does nothing.
  virtual AbstractProperty<Tnode, Tedge>& operator=(const AbstractProperty<Tnode, Tedge>& prop);

protected:
  /// setNodeValue() (setEdgeValue()) in full: the refusal of the invalid element, the room
  /// asked on the first write, the notifications. Out of line, so that the unobserved write
  /// saves no registers.
  __attribute__((noinline)) void setNodeValueInFull(const node n, const NodeValue& v);
  __attribute__((noinline)) void setEdgeValueInFull(const edge e, const EdgeValue& v);
  /// Called at the end of every assignment (not on self-assignment); does nothing here.
  virtual void clone_handler(const AbstractProperty<Tnode, Tedge>& prop) {}

  MutableContainer<NodeValue> nodeProperties;
  MutableContainer<EdgeValue> edgeProperties;
  NodeValue nodeDefaultValue;
  EdgeValue edgeDefaultValue;
};

} // namespace zvr

#include "host/properties/AbstractProperty.cxx"
