#pragma once

#include "host/properties/AbstractProperty.h"

#include <unordered_map>

namespace zvr {

/// An AbstractProperty that also keeps, per graph id, the smallest and largest values last
/// computed over the elements of that graph by the derived class's queries. The up-to-date
/// flags are cleared whenever a value changes; the queries recompute on every call, since the
/// graphs themselves may have changed, so the maps never decide what a query returns.
template <class nodeType, class edgeType> class MinMaxProperty : public AbstractProperty<nodeType, edgeType> {
public:
  typedef typename nodeType::RealType NodeValue;
  typedef typename edgeType::RealType EdgeValue;

  MinMaxProperty(Graph* graph, std::string name) : AbstractProperty<nodeType, edgeType>(graph, name) {}

  // The flags are cleared only when set: clearing an empty hash map still wipes its buckets.
  // The clearing is out of line, so that a write finding them clear saves no registers.
  void setNodeValue(const node n, const NodeValue& v) override {
    if (!nodeValueUptodate.empty()) clearNodeFlags();
    AbstractProperty<nodeType, edgeType>::setNodeValue(n, v);
  }
  void setEdgeValue(const edge e, const EdgeValue& v) override {
    if (!edgeValueUptodate.empty()) clearEdgeFlags();
    AbstractProperty<nodeType, edgeType>::setEdgeValue(e, v);
  }
  void setAllNodeValue(const NodeValue& v) override {
    nodeValueUptodate.clear();
    AbstractProperty<nodeType, edgeType>::setAllNodeValue(v);
  }
  void setAllEdgeValue(const EdgeValue& v) override {
    edgeValueUptodate.clear();
    AbstractProperty<nodeType, edgeType>::setAllEdgeValue(v);
  }

  /// The base assignment, then the caches of `prop`.
  MinMaxProperty<nodeType, edgeType>& operator=(const AbstractProperty<nodeType, edgeType>& prop) override {
    AbstractProperty<nodeType, edgeType>::operator=(prop);
    if (auto* other = dynamic_cast<const MinMaxProperty<nodeType, edgeType>*>(&prop)) {
      if (other == this) return *this;
      maxNode = other->maxNode;
      minNode = other->minNode;
      maxEdge = other->maxEdge;
      minEdge = other->minEdge;
      nodeValueUptodate = other->nodeValueUptodate;
      edgeValueUptodate = other->edgeValueUptodate;
      _nodeMin = other->_nodeMin;
      _nodeMax = other->_nodeMax;
      _edgeMin = other->_edgeMin;
      _edgeMax = other->_edgeMax;
    }
    return *this;
  }

protected:
  __attribute__((noinline)) void clearNodeFlags() { nodeValueUptodate.clear(); }
  __attribute__((noinline)) void clearEdgeFlags() { edgeValueUptodate.clear(); }

  std::unordered_map<unsigned int, NodeValue> maxNode, minNode;
  std::unordered_map<unsigned int, EdgeValue> maxEdge, minEdge;
  std::unordered_map<unsigned int, bool> nodeValueUptodate, edgeValueUptodate;
  NodeValue _nodeMin, _nodeMax;
  EdgeValue _edgeMin, _edgeMax;
};

} // namespace zvr
