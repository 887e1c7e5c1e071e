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

/// The median over the nodes of the distance to the nearest other node; 0 for fewer than two
/// nodes. Expected linear in the number of nodes (a grid of cells of the mean spacing).
double medianNearestDistance(const std::vector<Coord>& positions);

/// Today's sizing rule: when the median node extent (the larger of width and height) exceeds
/// the median nearest distance, every node shrinks by the same factor to 0.9 of that distance.
/// Linear in the number of nodes.
void fitSizesToSpacing(const std::vector<Coord>& positions, std::vector<Size>& sizes);

/// Removes node overlaps, seeing each node as the box of its width and height around its
/// position: overlapping pairs are pushed apart along the axis of least overlap for a few
/// rounds; a pair still overlapping after them shrinks (both nodes by the same factor) until it
/// fits. Afterwards no two boxes overlap. Expected linear in the number of nodes per round
/// (a grid of cells of the largest node extent); a graph with a few huge nodes costs more.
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
