#pragma once

#include "host/core/Iterator.h"
#include "host/core/Node.h"
#include "host/core/Observable.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zvr {

class PropertyInterface;
class BooleanProperty;
class DataSet;
class PluginProgress;

/// One entry of a node's adjacency as a graph may store it: an edge and its end other than the
/// node (the node itself for a self-loop). See Graph::adjacencyEntries.
struct AdjacencyEntry {
  edge e;
  node opposite;
};

/// A directed multigraph behind virtual operations: the root graph (newGraph()), its
/// sub-graphs, and decorators over either. Node and edge ids are shared by a root graph and
/// all its descendants.
///
/// Adjacency order: getOutNodes(n)/getInNodes(n)/getOutEdges(n)/getInEdges(n) yield one entry
/// per edge, in the order the edges were added at n (changed only by setEdgeOrder/swapEdgeOrder);
/// getInOutNodes/getInOutEdges yield the entries of the in-operation then of the out-operation.
/// All adjacency iterators are linear in the node's degree.
class Graph : public Observable {
public:
  Graph();
  ~Graph() override;

  // ---- hierarchy -------------------------------------------------------------------------
  /// Identifier unique among the graphs of one hierarchy (the root is 0).
  unsigned int getId() const { return id; }
  virtual Graph* getRoot() const = 0;
  virtual Graph* getSuperGraph() const = 0;
  virtual void setSuperGraph(Graph* g) = 0;
  /// New sub-graph holding the elements true in `selection` (none when null). Owned by this graph.
  virtual Graph* addSubGraph(BooleanProperty* selection = nullptr, const std::string& name = "unnamed") = 0;
  /// Deletes the sub-graph; its own sub-graphs become sub-graphs of this graph.
  virtual void delSubGraph(Graph* g) = 0;
  /// Deletes the sub-graph and all its descendants.
  virtual void delAllSubGraphs(Graph* g) = 0;
  virtual Iterator<Graph*>* getSubGraphs() const = 0;
  virtual Graph* getSubGraph(unsigned int id) const = 0;
  virtual Graph* getSubGraph(const std::string& name) const = 0;
  virtual Graph* getDescendantGraph(unsigned int id) const = 0;
  virtual unsigned int numberOfSubGraphs() const = 0;
  virtual unsigned int numberOfDescendantGraphs() const = 0;
  virtual bool isSubGraph(const Graph* g) const = 0;
  virtual bool isDescendantGraph(const Graph* g) const = 0;
  /// A sub-graph holding every element of this graph.
  Graph* addCloneSubGraph(const std::string& name = "unnamed");
  /// The n-th sub-graph in getSubGraphs() order, or null.
  Graph* getNthSubGraph(unsigned int n) const;

  // ---- structure -------------------------------------------------------------------------
  /// Adds a new node (to the root and every graph up to this one).
  virtual node addNode() = 0;
  virtual void addNodes(unsigned int nb, std::vector<node>* addedNodes = nullptr) = 0;
  /// Adds an existing node of the root to this sub-graph (and its ancestors).
  virtual void addNode(const node n) = 0;
  /// Removes the node (and its edges) from this graph and its descendants; from all graphs
  /// of the hierarchy when `deleteInAllGraphs` is true or this is the root.
  virtual void delNode(const node n, bool deleteInAllGraphs = false) = 0;
  virtual void delNodes(Iterator<node>* itN, bool deleteInAllGraphs = false) = 0;
  virtual edge addEdge(const node source, const node target) = 0;
  virtual void addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* addedEdges = nullptr) = 0;
  /// Adds an existing edge of the root (whose ends are in this graph) to this sub-graph.
  virtual void addEdge(const edge e) = 0;
  virtual void delEdge(const edge e, bool deleteInAllGraphs = false) = 0;
  virtual void delEdges(Iterator<edge>* itE, bool deleteInAllGraphs = false) = 0;
  /// Sets the order of the edges around n; `edges` must be a permutation of n's edges.
  virtual void setEdgeOrder(const node n, const std::vector<edge>& edges) = 0;
  virtual void swapEdgeOrder(const node n, const edge e1, const edge e2) = 0;
  virtual void setSource(const edge e, const node source) = 0;
  virtual void setTarget(const edge e, const node target) = 0;
  virtual void setEnds(const edge e, const node source, const node target) = 0;
  virtual void reverse(const edge e) = 0;
  virtual void reserveNodes(unsigned int nbNodes) = 0;
  virtual void reserveEdges(unsigned int nbEdges) = 0;
  /// Removes every node and edge of this graph (of the whole hierarchy for the root).
  virtual void clear() = 0;

  // ---- iteration (each iterator is new; the caller deletes it) ---------------------------
  virtual node getOneNode() const = 0;
  virtual edge getOneEdge() const = 0;
  /// The i-th (from 1) source of n's input edges, or the invalid node.
  virtual node getInNode(const node n, unsigned int i) const = 0;
  /// The i-th (from 1) target of n's output edges, or the invalid node.
  virtual node getOutNode(const node n, unsigned int i) const = 0;
  virtual Iterator<node>* getNodes() const = 0;
  virtual Iterator<node>* getInNodes(const node n) const = 0;
  virtual Iterator<node>* getOutNodes(const node n) const = 0;
  virtual Iterator<node>* getInOutNodes(const node n) const = 0;
  virtual Iterator<edge>* getEdges() const = 0;
  virtual Iterator<edge>* getOutEdges(const node n) const = 0;
  virtual Iterator<edge>* getInOutEdges(const node n) const = 0;
  virtual Iterator<edge>* getInEdges(const node n) const = 0;
  /// Direct read of n's output (`out` true) or input edges, each with its other end, in the
  /// order getOutEdges(n) or getInEdges(n) yields them, for a graph that stores them so
  /// contiguously (the root graph): sets [begin, end) and returns true; a node that is not in
  /// the graph gives an empty range. The range stays valid until the graph's structure next
  /// changes. A graph that does not store its adjacency so (sub-graphs, decorators, unless they
  /// override this) returns false and leaves begin and end alone: the caller then uses the
  /// iterators. Constant time; no allocation.
  virtual bool adjacencyEntries(const node n, bool out, const AdjacencyEntry*& begin, const AdjacencyEntry*& end) const;
  /// Direct read of all the graph's nodes (nodeArray) or edges (edgeArray), exactly as getNodes()
  /// or getEdges() yields them, for a graph that keeps them so in one array: sets [begin, end)
  /// and returns true (a copy of a property relies on the array holding every element and
  /// nothing else). The range stays valid until the graph's elements next change. A graph that
  /// keeps no such array returns false and leaves begin and end alone (the default). Decorators
  /// do not forward it, since one may answer membership otherwise than the graph it wraps: a
  /// decorator that keeps its own lists overrides it. Constant time; no allocation.
  virtual bool nodeArray(const node*& begin, const node*& end) const;
  virtual bool edgeArray(const edge*& begin, const edge*& end) const;
  /// nodeArray() or edgeArray(), as the element type says: for code written once for both.
  bool elementArray(const node*& begin, const node*& end) const { return nodeArray(begin, end); }
  bool elementArray(const edge*& begin, const edge*& end) const { return edgeArray(begin, end); }

  // ---- counts, membership, ends ----------------------------------------------------------
  virtual unsigned int deg(const node n) const = 0;
  virtual unsigned int indeg(const node n) const = 0;
  virtual unsigned int outdeg(const node n) const = 0;
  virtual unsigned int numberOfNodes() const = 0;
  virtual unsigned int numberOfEdges() const = 0;
  virtual bool isElement(const node n) const = 0;
  virtual bool isElement(const edge e) const = 0;
  virtual bool isMetaNode(const node n) const = 0;
  virtual bool isMetaEdge(const edge e) const = 0;
  virtual Graph* getNodeMetaInfo(const node n) const = 0;
  virtual Iterator<edge>* getEdgeMetaInfo(const edge e) const = 0;
  virtual node source(const edge e) const = 0;
  virtual node target(const edge e) const = 0;
  virtual const std::pair<node, node>& ends(const edge e) const = 0;
  /// The end of e that is not n (n itself for a self-loop).
  virtual node opposite(const edge e, const node n) const = 0;
  /// The first edge from `source` to `target` in source's edge order (either direction when
  /// `directed` is false), or the invalid edge. Expected constant time.
  virtual edge existEdge(const node source, const node target, bool directed = true) const = 0;

  // ---- name ------------------------------------------------------------------------------
  virtual std::string getName() const = 0;
  virtual void setName(const std::string& name) = 0;

  // ---- the graph's own attributes ----------------------------------------------------------
  /// Attributes of the graph itself, by name, as a file gave them ("label", "bgcolor", a
  /// cluster's "style"): kept as text. A decorator has its own (empty) set: read the wrapped
  /// graph's, or the root's (getRoot()), for a file's. Logarithmic in their number.
  const std::map<std::string, std::string>& getAttributes() const { return attributes; }
  /// The value of `name`, "" when not set.
  std::string getAttribute(const std::string& name) const;
  bool hasAttribute(const std::string& name) const { return attributes.count(name) != 0; }
  void setAttribute(const std::string& name, const std::string& value) { attributes[name] = value; }
  void removeAttribute(const std::string& name) { attributes.erase(name); }

  // ---- properties ------------------------------------------------------------------------
  /// Registers `prop` under `name` in this graph, which takes ownership of it.
  virtual void addLocalProperty(const std::string& name, PropertyInterface* prop) = 0;
  virtual bool existProperty(const std::string& name) const = 0;
  virtual bool existLocalProperty(const std::string& name) const = 0;
  /// Unregisters and deletes the local property `name` (nothing when absent).
  virtual void delLocalProperty(const std::string& name) = 0;
  /// The local or inherited property `name`, or null.
  virtual PropertyInterface* getProperty(const std::string& name) const = 0;
  /// Names of the local properties, then of the inherited ones not hidden by a local one.
  virtual Iterator<std::string>* getProperties() const = 0;
  virtual Iterator<std::string>* getLocalProperties() const = 0;
  virtual Iterator<std::string>* getInheritedProperties() const = 0;
  virtual Iterator<PropertyInterface*>* getObjectProperties() const = 0;
  virtual Iterator<PropertyInterface*>* getLocalObjectProperties() const = 0;
  virtual Iterator<PropertyInterface*>* getInheritedObjectProperties() const = 0;

  /// The property `name` (local or inherited) as a PROPERTY, or null when it has another type;
  /// a name this graph does not know creates a local one, as getLocalProperty does.
  template <typename PROPERTY> PROPERTY* getProperty(const std::string& name);
  /// The local property `name` as a PROPERTY (null when it has another type); a missing one is
  /// created on this graph with that name, registered and returned.
  template <typename PROPERTY> PROPERTY* getLocalProperty(const std::string& name);

  /// Whether `prop` may be deleted from `g`: asked of the root graph. A graph that is its own
  /// root (the root graph, or a view whose getRoot() returns itself) answers itself.
  virtual bool canDeleteProperty(Graph* g, PropertyInterface* prop);

  // ---- algorithms ------------------------------------------------------------------------
  /// Runs the property algorithm registered under `algorithm` on this graph into `result`.
  /// An unknown name returns false and explains it in `errorMessage`.
  bool applyPropertyAlgorithm(const std::string& algorithm, PropertyInterface* result, std::string& errorMessage,
                              PluginProgress* progress = nullptr, DataSet* parameters = nullptr);

protected:
  unsigned int id;

private:
  std::map<std::string, std::string> attributes;
};

/// A new, empty root graph. The caller deletes it.
Graph* newGraph();

template <typename PROPERTY> PROPERTY* Graph::getProperty(const std::string& name) {
  // One lookup: getProperty(name) answers null exactly when existProperty(name) is false.
  if (PropertyInterface* found = getProperty(name)) return dynamic_cast<PROPERTY*>(found);
  return getLocalProperty<PROPERTY>(name);
}

template <typename PROPERTY> PROPERTY* Graph::getLocalProperty(const std::string& name) {
  if (existLocalProperty(name))
    return dynamic_cast<PROPERTY*>(getProperty(name));
  PROPERTY* prop = new PROPERTY(this, name);
  addLocalProperty(name, prop);
  return prop;
}

} // namespace zvr
