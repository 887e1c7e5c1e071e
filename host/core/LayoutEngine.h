#pragma once

#include "host/core/Coord.h"

#include <string>
#include <utility>
#include <vector>

namespace zvr {

class LayoutControl;

/// Where a layout engine comes from.
enum class LayoutLibrary { GRAPHVIZ, IGRAPH, BUILT_IN };

/// What an engine's algorithm can take into account besides the nodes and edges. LayoutInput
/// carries the direction and the labels; weights, pinned nodes and clusters are listed for the
/// callers that will pass them.
struct LayoutFeatures {
  bool directed = false;       ///< edge directions shape the picture (layers for dot)
  bool weights = false;        ///< edge weights set edge lengths
  bool fixedPositions = false; ///< nodes can be pinned where they are
  bool clusters = false;       ///< sub-graphs are drawn as boxes
  bool nodeSizes = false;      ///< the engine sizes nodes to their labels itself
};

/// How an engine's time grows with the graph, and the size beyond which the automatic choice
/// does not offer it: about ten seconds on a desktop machine of today, measured with
/// bench/layout's engine table.
struct LayoutCost {
  enum Growth { LINEAR, N_LOG_N, QUADRATIC, CUBIC } growth = N_LOG_N;
  unsigned int maxNodes = 0; ///< 0: no limit
  unsigned int maxEdges = 0; ///< 0: no limit

  bool admits(unsigned int nodes, unsigned int edges) const {
    return (maxNodes == 0 || nodes <= maxNodes) && (maxEdges == 0 || edges <= maxEdges);
  }
};

/// One connected graph to lay out, nodes as indices 0 .. numberOfNodes - 1.
struct LayoutInput {
  unsigned int numberOfNodes = 0;
  std::vector<std::pair<unsigned int, unsigned int>> edges; ///< (source, target) node indices
  bool directed = false;
  std::vector<Size> sizes;          ///< one per node
  std::vector<std::string> labels;  ///< one per node, or empty: no labels (read by engines that
                                    ///< size nodes, see LayoutFeatures::nodeSizes)
  /// One per node, or empty: a record node's fields as RecordLabel::write() gives them ("" for
  /// other nodes), sized as a record by the engines that size nodes.
  std::vector<std::string> recordLabels;
};

/// An engine's answer for a LayoutInput: positions in the units of node sizes (a default node
/// is 1 wide), with y pointing up.
struct LayoutResult {
  std::vector<Coord> positions;          ///< one per node
  std::vector<Size> sizes;               ///< one per node: the input's unless the engine sizes nodes
  std::vector<std::vector<Coord>> bends; ///< one per edge (source to target), or empty: straight
};

/// A layout algorithm, registered once in LayoutEngines.cpp. The registry lays each connected
/// component out on its own through layOut() (see ComponentPacking.h), so an engine sees
/// connected graphs of two nodes or more only, unless it lays out whole graphs itself
/// (layOutWholeGraph()).
class LayoutEngine {
public:
  virtual ~LayoutEngine();

  /// As given to --layout and shown in the Layout menu.
  virtual std::string name() const = 0;
  virtual LayoutLibrary library() const = 0;
  virtual LayoutFeatures features() const = 0;
  virtual LayoutCost cost() const = 0;

  /// Lays `input` out into `result`, reporting progress into `control` and stopping soon after
  /// its cancel (`control` may be null). False with the reason in `error` ("cancelled" after a
  /// cancel) on failure; `result` is then unspecified.
  virtual bool layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
                      std::string& error) const = 0;

  /// Lays several connected graphs out, one result each. The default calls layOut() for each;
  /// an engine with a high start-up cost per call (a worker process) does them at once.
  /// Progress runs over all of them.
  virtual bool layOutEach(const std::vector<LayoutInput>& inputs, LayoutControl* control,
                          std::vector<LayoutResult>& results, std::string& error) const;

  /// Whether the engine takes the whole graph, components and isolated nodes, in one layOut()
  /// (the quick grid placement does).
  virtual bool layOutWholeGraph() const { return false; }

protected:
  /// A start for a force-directed refinement: the multilevel layout of `input` (which unfolds
  /// grids and trees that a random start leaves folded), scaled so that its larger side is
  /// `side`. It reports its progress into the first quarter of `control`'s current span and
  /// stops on its cancel. False with the reason in `error`. The multilevel layout's cost.
  static bool multilevelStart(const LayoutInput& input, LayoutControl* control, double side,
                              std::vector<Coord>& start, std::string& error);
  /// Scales `positions`, in an engine's own units, so that the median nearest neighbour is
  /// 1.5 median node extents away, as Graphviz puts nodes of the same size. Linear.
  static void scaleToNodeSizes(std::vector<Coord>& positions, const std::vector<Size>& sizes);
};

} // namespace zvr
