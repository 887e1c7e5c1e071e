#pragma once

#include "host/core/Coord.h"

#include <string>
#include <utility>
#include <vector>

namespace zvr {

class LayoutControl;

/// Where a layout engine comes from.
enum class LayoutLibrary { GRAPHVIZ, IGRAPH, BUILT_IN };

/// Which way a layered drawing's edges run, as DOT's "rankdir" says (TB, LR, BT, RL).
enum class RankDirection { TOP_TO_BOTTOM, LEFT_TO_RIGHT, BOTTOM_TO_TOP, RIGHT_TO_LEFT };

/// What an engine's algorithm can take into account besides the nodes and edges. LayoutInput
/// carries the direction, the labels, the rank direction, the same-rank groups and the point
/// nodes; weights, pinned nodes and clusters are listed for the callers that will pass them.
struct LayoutFeatures {
  bool directed = false;       ///< edge directions shape the picture (layers for dot)
  bool rankDirection = false;  ///< LayoutInput::rankDirection orients the drawing (dot's layers;
                               ///< the force-directed engines turn their drawing, see
                               ///< LayoutEngine::orientAlongRankDirection)
  bool sameRank = false;       ///< LayoutInput::rankGroups put nodes on one layer
  bool pointNodes = false;     ///< LayoutInput::points are laid out at their small size (an
                               ///< engine that keeps the input's sizes does so without them)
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

/// A group of nodes that an engine drawing clusters (LayoutFeatures::clusters) keeps together
/// in a box of its own, inside the box of its parent.
struct LayoutCluster {
  int parent = -1;                 ///< index of the enclosing cluster in LayoutInput::clusters, -1: none
  std::vector<unsigned int> nodes; ///< its nodes (those of its inner clusters too), as node indices
  std::string label;               ///< the label the engine leaves room for (lines split at '\n')
};

/// One connected graph to lay out, nodes as indices 0 .. numberOfNodes - 1.
struct LayoutInput {
  unsigned int numberOfNodes = 0;
  std::vector<std::pair<unsigned int, unsigned int>> edges; ///< (source, target) node indices
  bool directed = false;
  std::vector<Size> sizes;          ///< one per node
  std::vector<std::string> labels;  ///< one per node, or empty: no labels (read by engines that
                                    ///< size nodes, see LayoutFeatures::nodeSizes)
  /// The file's intent for a layered drawing: which way the edges (source to target) run.
  RankDirection rankDirection = RankDirection::TOP_TO_BOTTOM;
  bool rankDirectionGiven = false;  ///< false: the file said nothing, an engine keeps its own
  /// One per node, or empty: nodes of the same non-zero group share a layer (DOT's
  /// "rank=same" subgraphs); 0: no group.
  std::vector<unsigned int> rankGroups;
  /// One per node, or empty: the node is a point (DOT's "shape=point"), sized by `sizes`, not by
  /// a label.
  std::vector<bool> points;
  std::vector<LayoutCluster> clusters; ///< a cluster after the one around it; read by engines
                                       ///< that draw clusters, ignored by the others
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
  /// The box an engine that draws clusters gave each cluster of LayoutInput::clusters, in the
  /// units of the positions, with its label's centre; empty when it gave none.
  struct ClusterBox {
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
    bool labelled = false;
    Coord label;
  };
  std::vector<ClusterBox> clusterBoxes;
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
  /// Turns `positions` about their centre so that the mean direction of `input`'s edges (source
  /// to target) runs as its rankDirection asks (TB: down, LR: right, BT: up, RL: left), for an
  /// engine whose picture has no direction of its own. Nothing when the file gave no direction
  /// or the edges cancel out (under a tenth of the mean edge length: no direction to show).
  /// Linear in nodes and edges.
  static void orientAlongRankDirection(const LayoutInput& input, std::vector<Coord>& positions);
};

} // namespace zvr
