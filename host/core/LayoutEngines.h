#pragma once

#include "host/core/Coord.h"
#include "host/core/LayoutEngine.h"
#include "host/core/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zvr {

class Graph;
class LayoutControl;
struct LayoutIntent;

/// Every layout engine, registered once each (LayoutEngines.cpp), in the order of the Layout
/// menu: Graphviz's ("dot", "neato", "sfdp", ...), igraph's ("fr", "kk", "drl"), "multilevel"
/// (MultilevelLayout.h) and "grid", the quick placement. Made on first use and kept; the
/// engines are stateless and may be used from any thread.
const std::vector<const LayoutEngine*>& layoutEngines();
std::vector<std::string> layoutEngineNames();
/// The engine called `name`, or null.
const LayoutEngine* findLayoutEngine(const std::string& name);
/// "Unknown layout engine 'NAME' (known: dot, neato, ...)".
std::string unknownLayoutEngineMessage(const std::string& name);

/// Whether `graph` has node positions: a LayoutProperty under propertyNames::LAYOUT with at least
/// one node away from the origin; a graph without needs a layout. Linear in the number of nodes
/// at worst.
bool hasPositions(Graph* graph);

/// The engine for a graph of this size and kind, from the timings in the README's "Layout"
/// table: the fastest whose picture stays good, with no jump in time from one size to the next.
/// An engine is offered only within its cost class (LayoutEngine::cost), so nothing that takes
/// more than seconds on the graph is chosen.
/// `nearlyAcyclic`: directed and at most one edge in 20 closes a cycle (see isNearlyAcyclic).
std::string chooseLayoutEngine(unsigned int numberOfNodes, unsigned int numberOfEdges, bool directed,
                               bool nearlyAcyclic);

/// The same, following what the file asked (LayoutIntent.h): the engine it names when that
/// engine is known and within its cost class, else dot for a layered intent (a rank direction or
/// same-rank groups) within dot's cost class, else as above.
std::string chooseLayoutEngine(unsigned int numberOfNodes, unsigned int numberOfEdges, bool directed,
                               bool nearlyAcyclic, const LayoutIntent& intent);

/// Why `engine` is not offered for a graph of this size: "" when it is within its cost class
/// (LayoutEngine::cost), else one line for a tooltip ("dot lays out graphs of up to 1,000
/// nodes; this one has 5,000"). The one answer of the automatic choice and the Layout menu.
std::string layoutEngineRefusal(const LayoutEngine& engine, unsigned int numberOfNodes, unsigned int numberOfEdges);

/// Whether at most one edge in 20 of `graph`, taken as directed, goes back along a depth-first
/// search (an acyclic graph has none). Linear in nodes and edges.
bool isNearlyAcyclic(Graph* graph);

/// One layout of one graph, in three steps so that the long one can run on another thread:
/// the constructor copies what the layout needs from the graph (on any thread, while nothing
/// changes the graph), run()
/// lays the copy out (on any thread; it touches only the copy), each connected component on its
/// own and packed (ComponentPacking.h), apply() writes the positions (and sizes, and for "dot"
/// edge bends) back into the graph (on the graph's thread), nodes apart: sizes fitted to the
/// spacing and overlaps removed (see NodeSpacing.h).
///
/// A graph's clusters (its sub-graphs that isClusterGraph() names, and theirs) go to an engine
/// that draws them (LayoutFeatures::clusters), which then lays the whole graph out at once;
/// apply() writes the boxes and label places such an engine gave them as their "bb" and "lp"
/// (points, as in DOT) and drops those a file gave the graph and its clusters otherwise, which
/// belonged to the old positions.
class LayoutJob {
public:
  /// `engine` "" chooses with chooseLayoutEngine, following the graph's LayoutIntent, except that
  /// a directed graph with clusters takes "dot" where its cost admits the graph; the engine gets
  /// the intent it understands (LayoutFeatures: the rank direction, the same-rank groups of
  /// propertyNames::RANK_GROUP, the point nodes: a node whose StringProperty "shape", the file's
  /// attribute, is "point"). Linear in nodes and edges (and the clusters' nodes).
  LayoutJob(Graph* graph, const std::string& engine, bool directed);
  ~LayoutJob();
  LayoutJob(const LayoutJob&) = delete;
  LayoutJob& operator=(const LayoutJob&) = delete;

  const std::string& engine() const { return engineName; }
  unsigned int numberOfNodes() const { return unsigned(nodes.size()); }

  /// Lays the copy out, reporting progress into `control` and stopping on its cancel (either
  /// may be null). False with the reason in `error` for an unknown engine, a failure or a
  /// cancel ("cancelled"). Takes the engine's time, then linear time to keep nodes apart.
  bool run(LayoutControl* control, std::string& error);
  /// Writes the result of a successful run() into `graph`, the graph given to the constructor
  /// with the same nodes and edges. False, changing nothing, when there is no result, the graph
  /// changed or its layout or size property has another type. Linear in nodes and edges.
  /// `between`, when given, is called between chunks of the writes (a few tens of thousands of
  /// values each), so that a GUI thread may answer events meanwhile; it must not change `graph`.
  bool apply(Graph* graph, std::string& error, const std::function<void()>& between = {}) const;

private:
  std::string engineName;
  std::vector<node> nodes;
  std::vector<edge> edges;
  const LayoutEngine* layoutEngine = nullptr; // null: unknown
  LayoutInput input;                          // the nodes as indices into `nodes`
  LayoutResult result;
  bool done = false;
};

/// The three steps of LayoutJob on the calling thread: lays `graph` out with `engine` ("":
/// chosen), writing the chosen name into `chosen` when not null. False, changing nothing, with
/// the reason in `error`.
bool layOutGraph(Graph* graph, const std::string& engine, bool directed, std::string& error,
                 std::string* chosen = nullptr, LayoutControl* control = nullptr);

} // namespace zvr
