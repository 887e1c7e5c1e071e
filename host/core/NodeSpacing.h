#pragma once

#include "host/core/Coord.h"

#include <utility>
#include <vector>

namespace zvr {

class Graph;

/// Spacing of the quick placement's grid, in the units of node sizes (a default node is 1 wide).
inline constexpr float QUICK_PLACEMENT_SPACING = 1.5f;

/// Places the nodes of `graph` row by row on a square grid QUICK_PLACEMENT_SPACING apart, in
/// the graph's node order, into the LayoutProperty of propertyNames::LAYOUT (made when missing;
/// left alone, returning false, when that name holds another kind of property); edge bends are
/// left as they are. For a graph shown before a real layout is ready or when it is cancelled.
/// One position write per node.
bool placeOnGrid(Graph* graph);

/// The position of the `index`-th of `count` nodes on placeOnGrid()'s grid.
Coord gridPosition(std::size_t index, std::size_t count);

/// Graphviz's default node size, in inches (depth the smaller side): what the readers give a
/// node without a size.
inline const Size GRAPHVIZ_DEFAULT_NODE_SIZE(0.75f, 0.5f, 0.5f);

/// After fitSizesToSpacing the median node extent is at most this share of the spacing.
inline constexpr double FITTED_EXTENT_SHARE = 0.9;

/// nodeSizeForSpacing's width as a share of the spacing: Graphviz's default node beside its
/// usual spacing (0.75 inch wide, about an inch and a quarter from centre to centre).
inline constexpr double SPACED_WIDTH_SHARE = 0.6;

/// The spacing of a set of positions: the median, over the distinct places (x and y; nodes at
/// the same place count once), of the distance to the nearest other place; never below half
/// the spacing of as many places evenly along the bounding box's diagonal (so a few clumps do
/// not make it vanish; an evenly spaced chain is measured exactly). 0 for fewer than two
/// distinct places. Points on a line, a grid or scattered are all measured by what they hold.
/// Expected O(n log n) (a sort, then a grid of cells of the mean spacing searched ring by ring).
double medianNearestDistance(const std::vector<Coord>& positions);

/// The sizing rule after a layout: when the median node extent (the larger of width and height)
/// exceeds FITTED_EXTENT_SHARE of medianNearestDistance, every node shrinks by the same factor to
/// that; otherwise nothing changes (nor without two distinct places). So a node is never made
/// smaller than min(its size, its size x 0.9 spacing / median extent). O(n log n).
void fitSizesToSpacing(const std::vector<Coord>& positions, std::vector<Size>& sizes);

/// The node size for a drawing whose positions come without sizes (a file in pixels or in a unit
/// square): SPACED_WIDTH_SHARE of medianNearestDistance wide, in Graphviz's default proportions;
/// GRAPHVIZ_DEFAULT_NODE_SIZE when there are not two distinct places. O(n log n).
Size nodeSizeForSpacing(const std::vector<Coord>& positions);

/// Gives every node of `graph` nodeSizeForSpacing of its positions (propertyNames::LAYOUT) in
/// propertyNames::SIZE. For the readers of formats whose files may give positions but no sizes.
/// False, changing nothing, without a LayoutProperty there or with SIZE of another type.
bool sizeNodesToPositions(Graph* graph);

/// Removes node overlaps, seeing each node as the box of its width and height around its
/// position: nodes at exactly the same place are first set on a small grid there, overlapping
/// pairs are then pushed apart along the axis of least overlap for a few rounds, and what
/// still overlaps shrinks (each node once, by the factor its tightest pair needs). No node
/// shrinks below half its size while the whole drawing can instead be spread about its centre
/// (by up to 8 times) to make room. Afterwards no two boxes overlap. Expected linear in the
/// number of nodes per round (a grid of cells of the largest node extent) plus a sort; a graph
/// with a few huge nodes costs more.
void removeOverlaps(std::vector<Coord>& positions, std::vector<Size>& sizes);

/// Packs the connected components (of the nodes 0 .. n-1 joined by `ends`) in rows, largest
/// first, each moved as a whole and one median node extent from its neighbours, into a square
/// about as wide as their total area: a force-directed layout lets components drift far apart.
/// Linear in nodes and edges, plus a sort of the components.
void packComponents(std::vector<Coord>& positions, const std::vector<Size>& sizes,
                    const std::vector<std::pair<unsigned int, unsigned int>>& ends);

/// Whether the boxes of nodes `a` and `b` (positions and sizes as removeOverlaps sees them)
/// overlap; touching boxes do not.
inline bool boxesOverlap(const Coord& pa, const Size& sa, const Coord& pb, const Size& sb) {
  const float dx = pa[0] > pb[0] ? pa[0] - pb[0] : pb[0] - pa[0];
  const float dy = pa[1] > pb[1] ? pa[1] - pb[1] : pb[1] - pa[1];
  return dx < (sa[0] + sb[0]) / 2 && dy < (sa[1] + sb[1]) / 2;
}

} // namespace zvr
