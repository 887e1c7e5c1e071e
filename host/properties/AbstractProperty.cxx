// Template code of AbstractProperty, included at the end of AbstractProperty.h.
#include "host/properties/FunctionSignature.h"

#include <QDebug>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <typeinfo>

namespace zvr {

namespace internal {
/// -1, 0, 1 as `a` orders before, equal to, after `b`. Colours compare byte by byte
/// (red, green, blue, alpha); other types use their operator<.
template <typename T> int compareValues(const T& a, const T& b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}
inline int compareValues(const Color& a, const Color& b) {
  for (unsigned int i = 0; i < 4; ++i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}
/// The room a sparse container of `graph`'s nodes (or edges) takes at once: the graph's count,
/// when it is far below the count of a graph above it or the written id (a view or sub-graph of
/// a much larger graph, whose ids are scattered over the larger one's), else 0 (the table grows
/// as it fills). Bounded so, the room never costs more than a few bytes per element of the
/// larger graph. A few virtual calls.
inline unsigned int sparseRoomFor(const Graph* graph, unsigned int id, bool nodes) {
  if (graph == nullptr) return 0;
  auto count = [nodes](const Graph* g) { return nodes ? g->numberOfNodes() : g->numberOfEdges(); };
  // A graph that keeps its elements in one array knows how many it has (a decorator view may
  // report the counts of the graph it wraps).
  unsigned int own = count(graph);
  const node *firstNode, *lastNode;
  const edge *firstEdge, *lastEdge;
  if (nodes ? graph->nodeArray(firstNode, lastNode) : graph->edgeArray(firstEdge, lastEdge))
    own = unsigned(nodes ? lastNode - firstNode : lastEdge - firstEdge);
  // A small table grows in a few cheap steps: no need to ask for room.
  if (own < 64) return 0;
  std::uint64_t wider = std::uint64_t(id) + 1;
  for (const Graph* g : {static_cast<const Graph*>(graph->getRoot()), static_cast<const Graph*>(graph->getSuperGraph())})
    if (g != nullptr && g != graph) wider = std::max<std::uint64_t>(wider, count(g));
  return std::uint64_t(own) * 8 <= wider ? own : 0;
}
/// A graph's nodes (edges) as one array first..last, when it keeps them so (`has`).
template <typename Element> struct ElementArray {
  const Element* first = nullptr;
  const Element* last = nullptr;
  bool has = false;
};
} // namespace internal

template <class Tnode, class Tedge>
AbstractProperty<Tnode, Tedge>::AbstractProperty(Graph* sg, std::string n) {
  graph = sg;
  name = n;
  nodeDefaultValue = Tnode::defaultValue();
  edgeDefaultValue = Tedge::defaultValue();
  nodeProperties.setAll(nodeDefaultValue);
  edgeProperties.setAll(edgeDefaultValue);
  metaValueCalculator = nullptr;
}

template <class Tnode, class Tedge> void AbstractProperty<Tnode, Tedge>::setNodeValue(const node n, const NodeValue& v) {
  // The common write: a valid node, the room asked, nobody to tell (one predictable branch).
  if (n.isValid() && nodeProperties.hasSparseRoom() && !hasObservers()) {
    nodeProperties.set(n.id, v);
    return;
  }
  setNodeValueInFull(n, v);
}

template <class Tnode, class Tedge> void AbstractProperty<Tnode, Tedge>::setEdgeValue(const edge e, const EdgeValue& v) {
  if (e.isValid() && edgeProperties.hasSparseRoom() && !hasObservers()) {
    edgeProperties.set(e.id, v);
    return;
  }
  setEdgeValueInFull(e, v);
}

template <class Tnode, class Tedge>
void AbstractProperty<Tnode, Tedge>::setNodeValueInFull(const node n, const NodeValue& v) {
  if (!n.isValid()) {
    qWarning() << ZVR_FUNCTION_SIGNATURE.c_str() << "ignored a value for the invalid node";
    return;
  }
  if (!nodeProperties.hasSparseRoom()) nodeProperties.setSparseRoom(internal::sparseRoomFor(graph, n.id, true));
  notifyBeforeSetNodeValue(n);
  nodeProperties.set(n.id, v);
  notifyAfterSetNodeValue(n);
}

template <class Tnode, class Tedge>
void AbstractProperty<Tnode, Tedge>::setEdgeValueInFull(const edge e, const EdgeValue& v) {
  if (!e.isValid()) {
    qWarning() << ZVR_FUNCTION_SIGNATURE.c_str() << "ignored a value for the invalid edge";
    return;
  }
  if (!edgeProperties.hasSparseRoom()) edgeProperties.setSparseRoom(internal::sparseRoomFor(graph, e.id, false));
  notifyBeforeSetEdgeValue(e);
  edgeProperties.set(e.id, v);
  notifyAfterSetEdgeValue(e);
}

template <class Tnode, class Tedge> void AbstractProperty<Tnode, Tedge>::setAllNodeValue(const NodeValue& v) {
  notifyBeforeSetAllNodeValue();
  nodeDefaultValue = v;
  nodeProperties.setAll(v);
  notifyAfterSetAllNodeValue();
}

template <class Tnode, class Tedge> void AbstractProperty<Tnode, Tedge>::setAllEdgeValue(const EdgeValue& v) {
  notifyBeforeSetAllEdgeValue();
  edgeDefaultValue = v;
  edgeProperties.setAll(v);
  notifyAfterSetAllEdgeValue();
}

template <class Tnode, class Tedge>
bool AbstractProperty<Tnode, Tedge>::copy(const node destination, const node source, PropertyInterface* prop,
                                          bool ifNotDefault) {
  auto* other = dynamic_cast<AbstractProperty<Tnode, Tedge>*>(prop);
  if (other == nullptr) return false;
  bool notDefault;
  // A copy, since writing into this property may invalidate a reference into `other` when both
  // are the same object.
  NodeValue value = other->nodeProperties.get(source.id, notDefault);
  if (ifNotDefault && !notDefault) return false;
  setNodeValue(destination, value);
  return true;
}

template <class Tnode, class Tedge>
bool AbstractProperty<Tnode, Tedge>::copy(const edge destination, const edge source, PropertyInterface* prop,
                                          bool ifNotDefault) {
  auto* other = dynamic_cast<AbstractProperty<Tnode, Tedge>*>(prop);
  if (other == nullptr) return false;
  bool notDefault;
  EdgeValue value = other->edgeProperties.get(source.id, notDefault);
  if (ifNotDefault && !notDefault) return false;
  setEdgeValue(destination, value);
  return true;
}

template <class Tnode, class Tedge> void AbstractProperty<Tnode, Tedge>::copy(PropertyInterface* prop) {
  auto* other = dynamic_cast<AbstractProperty<Tnode, Tedge>*>(prop);
  if (other == nullptr) return;
  *this = *other;
}

template <class Tnode, class Tedge>
bool AbstractProperty<Tnode, Tedge>::setNodeStringValue(const node n, const std::string& text) {
  NodeValue v = Tnode::defaultValue();
  if (!Tnode::fromString(v, text)) return false;
  setNodeValue(n, v);
  return true;
}

template <class Tnode, class Tedge>
bool AbstractProperty<Tnode, Tedge>::setEdgeStringValue(const edge e, const std::string& text) {
  EdgeValue v = Tedge::defaultValue();
  if (!Tedge::fromString(v, text)) return false;
  setEdgeValue(e, v);
  return true;
}

template <class Tnode, class Tedge> bool AbstractProperty<Tnode, Tedge>::setAllNodeStringValue(const std::string& text) {
  NodeValue v = Tnode::defaultValue();
  if (!Tnode::fromString(v, text)) return false;
  setAllNodeValue(v);
  return true;
}

template <class Tnode, class Tedge> bool AbstractProperty<Tnode, Tedge>::setAllEdgeStringValue(const std::string& text) {
  EdgeValue v = Tedge::defaultValue();
  if (!Tedge::fromString(v, text)) return false;
  setAllEdgeValue(v);
  return true;
}

namespace internal {
template <typename T> const TypedValueContainer<T>* typedHolder(const DataMem* value, const std::string& signature) {
  auto* holder = dynamic_cast<const TypedValueContainer<T>*>(value);
  if (holder == nullptr)
    qWarning() << signature.c_str() << "ignored a value holder that is null or of another type";
  return holder;
}
} // namespace internal

template <class Tnode, class Tedge> void AbstractProperty<Tnode, Tedge>::setAllNodeDataMemValue(const DataMem* value) {
  if (auto* holder = internal::typedHolder<NodeValue>(value, ZVR_FUNCTION_SIGNATURE)) setAllNodeValue(holder->value);
}

template <class Tnode, class Tedge> void AbstractProperty<Tnode, Tedge>::setAllEdgeDataMemValue(const DataMem* value) {
  if (auto* holder = internal::typedHolder<EdgeValue>(value, ZVR_FUNCTION_SIGNATURE)) setAllEdgeValue(holder->value);
}

template <class Tnode, class Tedge>
void AbstractProperty<Tnode, Tedge>::setNodeDataMemValue(const node n, const DataMem* value) {
  if (auto* holder = internal::typedHolder<NodeValue>(value, ZVR_FUNCTION_SIGNATURE)) setNodeValue(n, holder->value);
}

template <class Tnode, class Tedge>
void AbstractProperty<Tnode, Tedge>::setEdgeDataMemValue(const edge e, const DataMem* value) {
  if (auto* holder = internal::typedHolder<EdgeValue>(value, ZVR_FUNCTION_SIGNATURE)) setEdgeValue(e, holder->value);
}

template <class Tnode, class Tedge> DataMem* AbstractProperty<Tnode, Tedge>::getNonDefaultDataMemValue(const node n) const {
  bool notDefault;
  NodeConstValue value = nodeProperties.get(n.id, notDefault);
  return notDefault ? new TypedValueContainer<NodeValue>(value) : nullptr;
}

template <class Tnode, class Tedge> DataMem* AbstractProperty<Tnode, Tedge>::getNonDefaultDataMemValue(const edge e) const {
  bool notDefault;
  EdgeConstValue value = edgeProperties.get(e.id, notDefault);
  return notDefault ? new TypedValueContainer<EdgeValue>(value) : nullptr;
}

template <class Tnode, class Tedge>
Iterator<node>* AbstractProperty<Tnode, Tedge>::getNonDefaultValuatedNodes(const Graph* g) const {
  Iterator<unsigned int>* indices = nodeProperties.findAll(nodeDefaultValue, false);
  if (indices == nullptr) return new CopyIterator<node, std::vector<node>>(std::vector<node>());
  Iterator<node>* it = new UINTIterator<node>(indices);
  if (name.empty()) return new GraphEltIterator<node>(g == nullptr ? graph : g, it);
  if (g != nullptr && g != graph) return new GraphEltIterator<node>(g, it);
  return it;
}

template <class Tnode, class Tedge>
Iterator<edge>* AbstractProperty<Tnode, Tedge>::getNonDefaultValuatedEdges(const Graph* g) const {
  Iterator<unsigned int>* indices = edgeProperties.findAll(edgeDefaultValue, false);
  if (indices == nullptr) return new CopyIterator<edge, std::vector<edge>>(std::vector<edge>());
  Iterator<edge>* it = new UINTIterator<edge>(indices);
  if (name.empty()) return new GraphEltIterator<edge>(g == nullptr ? graph : g, it);
  if (g != nullptr && g != graph) return new GraphEltIterator<edge>(g, it);
  return it;
}

template <class Tnode, class Tedge> void AbstractProperty<Tnode, Tedge>::computeMetaValue(node n, Graph* sg, Graph* mg) {
  if (metaValueCalculator != nullptr)
    static_cast<MetaValueCalculator*>(metaValueCalculator)->computeMetaValue(this, n, sg, mg);
}

template <class Tnode, class Tedge>
void AbstractProperty<Tnode, Tedge>::computeMetaValue(edge e, Iterator<edge>* itE, Graph* mg) {
  if (metaValueCalculator != nullptr)
    static_cast<MetaValueCalculator*>(metaValueCalculator)->computeMetaValue(this, e, itE, mg);
}

template <class Tnode, class Tedge>
void AbstractProperty<Tnode, Tedge>::setMetaValueCalculator(PropertyInterface::MetaValueCalculator* mvCalc) {
  if (mvCalc != nullptr && dynamic_cast<MetaValueCalculator*>(mvCalc) == nullptr) {
    qWarning() << "Warning : " << ZVR_FUNCTION_SIGNATURE.c_str() << " ... invalid conversion of "
               << typeid(mvCalc).name() << "into " << typeid(MetaValueCalculator*).name();
    std::abort();
  }
  metaValueCalculator = mvCalc;
}

template <class Tnode, class Tedge> int AbstractProperty<Tnode, Tedge>::compare(const node n1, const node n2) const {
  return internal::compareValues(getNodeValue(n1), getNodeValue(n2));
}

template <class Tnode, class Tedge> int AbstractProperty<Tnode, Tedge>::compare(const edge e1, const edge e2) const {
  return internal::compareValues(getEdgeValue(e1), getEdgeValue(e2));
}

template <class Tnode, class Tedge>
AbstractProperty<Tnode, Tedge>& AbstractProperty<Tnode, Tedge>::operator=(const AbstractProperty<Tnode, Tedge>& prop) {
  if (this == &prop) return *this;
  if (graph == nullptr) graph = prop.graph;

  if (graph == prop.graph) {
    setAllNodeValue(prop.nodeDefaultValue);
    setAllEdgeValue(prop.edgeDefaultValue);
    // Membership of the indices of a walk of the source's storage (distinct indices), for a
    // graph that hands out all its elements as an array: the stored indices are usually a
    // subsequence of it, the values having been written in getNodes()/getEdges() order, so a
    // cursor moving forward through the array answers each without a membership test. At the
    // first index not found ahead of the cursor, the elements no earlier index matched are the
    // entries the cursor passed over (default values are not stored) and those still ahead: when
    // they are few, they answer every later index (an index left by a shrink of the graph is
    // none of them); otherwise each later index is tested, the old cost. The array stays valid
    // while the walk runs no observer (nobody to tell of a write).
    auto inGraph = [](const Graph* g, const auto& array) {
      using Element = std::remove_const_t<std::remove_pointer_t<decltype(array.first)>>;
      constexpr unsigned int FEW = 32;
      struct Walk {
        const Graph* g = nullptr;
        const Element* next = nullptr;
        const Element* last = nullptr;
        bool inOrder = false;
        bool fewLeft = true; // `left` holds every element no index has matched
        unsigned int leftCount = 0;
        unsigned int left[FEW] = {};
        void leave(const Element* from, const Element* to) {
          for (; from != to && fewLeft; ++from) {
            if (leftCount == FEW)
              fewLeft = false;
            else
              left[leftCount++] = from->id;
          }
        }
        bool operator()(unsigned int i) {
          if (inOrder) {
            const Element* p = next;
            while (p != last && p->id != i) ++p;
            if (p != last) {
              leave(next, p);
              next = p + 1;
              return true;
            }
            leave(next, last);
            inOrder = false;
          }
          if (!fewLeft) return g->isElement(Element(i));
          return std::find(left, left + leftCount, i) != left + leftCount;
        }
      };
      Walk walk;
      walk.g = g;
      walk.next = array.first;
      walk.last = array.last;
      walk.inOrder = array.has;
      walk.fewLeft = array.has;
      return walk;
    };
    // All the stored indices in the graph: at once when they are the start of its array, as
    // they are after a fill in the array's order (a comparison of two sequences), else by the
    // membership walk.
    auto allInGraph = [&inGraph](const Graph* g, const auto& storage, const auto& array) {
      if (array.has && storage.storedPrefixOf(array.first, array.last) == storage.numberOfNonDefaultValues())
        return true;
      return storage.allStoredIndices(inGraph(g, array));
    };
    const bool quiet = !hasObservers();
    // The graph's arrays, read once for the check and the filter below (both run only when
    // nobody is told of a write, so the arrays stay valid).
    internal::ElementArray<node> nodes;
    internal::ElementArray<edge> edges;
    if (quiet && graph != nullptr) {
      nodes.has = graph->nodeArray(nodes.first, nodes.last);
      edges.has = graph->edgeArray(edges.first, edges.last);
    }
    // Nobody to tell of each write: copy the storage at once when it holds exactly what the
    // walk below would copy (an unnamed source lists only the elements of its graph).
    const bool bulk = quiet && (!prop.name.empty() || graph == nullptr ||
                                (allInGraph(graph, prop.nodeProperties, nodes) &&
                                 allInGraph(graph, prop.edgeProperties, edges)));
    if (bulk) {
      nodeProperties.copyFrom(prop.nodeProperties);
      edgeProperties.copyFrom(prop.edgeProperties);
    } else {
      // Value by value, each write told to the observers: the source's storage walked directly
      // (what getNonDefaultValuated*() lists, in its order, without an iterator chain or a second
      // lookup per value). An unnamed source keeps only the elements of its graph.
      const bool filter = prop.name.empty() && prop.graph != nullptr;
      const Graph* g = prop.graph;
      bool nodesDone = false, edgesDone = false;
      if (filter && quiet) {
        // Nobody to tell, a sparse source holding values for elements its graph no longer has
        // (a neighbourhood narrowed since the fill): the kept entries are copied in order and
        // indexed once, unless the writes below would take the dense state.
        const std::size_t nodeRoom = nodes.has ? std::size_t(nodes.last - nodes.first) : SIZE_MAX;
        const std::size_t edgeRoom = edges.has ? std::size_t(edges.last - edges.first) : SIZE_MAX;
        nodesDone = nodeProperties.copyKeptFrom(prop.nodeProperties, inGraph(g, nodes), nodeRoom);
        edgesDone = edgeProperties.copyKeptFrom(prop.edgeProperties, inGraph(g, edges), edgeRoom);
      }
      // A sparse source makes a sparse copy: room for its values from the start.
      if (!nodesDone && prop.nodeProperties.getState() == MutableContainer<NodeValue>::HASH)
        nodeProperties.reserveSparse(prop.nodeProperties.numberOfNonDefaultValues());
      if (!edgesDone && prop.edgeProperties.getState() == MutableContainer<EdgeValue>::HASH)
        edgeProperties.reserveSparse(prop.edgeProperties.numberOfNonDefaultValues());
      if (filter && quiet) {
        // No observer runs: the graph's arrays serve the filter as they served the check.
        auto nodeInGraph = inGraph(g, nodes);
        auto edgeInGraph = inGraph(g, edges);
        if (!nodesDone)
          prop.nodeProperties.forEachStored([this, &nodeInGraph](unsigned int i, NodeConstValue v) {
            if (nodeInGraph(i)) setNodeValue(node(i), v);
          });
        if (!edgesDone)
          prop.edgeProperties.forEachStored([this, &edgeInGraph](unsigned int i, EdgeConstValue v) {
            if (edgeInGraph(i)) setEdgeValue(edge(i), v);
          });
      } else {
        prop.nodeProperties.forEachStored([this, filter, g](unsigned int i, NodeConstValue v) {
          if (!filter || g->isElement(node(i))) setNodeValue(node(i), v);
        });
        prop.edgeProperties.forEachStored([this, filter, g](unsigned int i, EdgeConstValue v) {
          if (!filter || g->isElement(edge(i))) setEdgeValue(edge(i), v);
        });
      }
    }
  } else if (graph != nullptr && prop.graph != nullptr) {
    for (node n : iterate(graph->getNodes()))
      if (prop.graph->isElement(n)) setNodeValue(n, prop.getNodeValue(n));
    for (edge e : iterate(graph->getEdges()))
      if (prop.graph->isElement(e)) setEdgeValue(e, prop.getEdgeValue(e));
  }
  clone_handler(prop);
  return *this;
}

} // namespace zvr
