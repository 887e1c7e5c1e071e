#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Coord.h"
#include "host/core/Node.h"

#include <vector>

namespace zvr {

class Graph;
class LayoutProperty;
class SizeProperty;

/// Orders neighbours by their distance (x, y and z, single precision) from a central node in a
/// layout: nearest first; equal distances are equivalent. Each comparison reads three
/// positions from the layout (not owned). A node whose distance is not a number sorts after
/// every other one, so that the ordering stays a strict weak ordering (std::sort reads out of
/// its range with an inconsistent comparison).
class NeighborNodesEdgeLengthOrdering {
public:
  // The argument and result types of a standard binary function object.
  typedef node first_argument_type;
  typedef node second_argument_type;
  typedef bool result_type;

  NeighborNodesEdgeLengthOrdering(node centralNode, LayoutProperty* layout);
  bool operator()(node n1, node n2) const;

private:
  node centralNode;
  LayoutProperty* layout;
};

/// Whether two boxes overlap in x and y (first corner the minimum, second the maximum). Boxes
/// that only touch intersect; z is ignored; a NaN coordinate never separates, so a box with a
/// NaN coordinate intersects every box. Constant time.
bool boundingBoxesIntersect(const BoundingBox& bb1, const BoundingBox& bb2);

/// How the placement finds a free place. Both give the same positions. ALL_PAIRS is the literal
/// search, kept as the reference: one step at a time, each candidate compared with every earlier
/// box (quadratic). GRID compares a candidate only with the boxes a uniform grid says can touch
/// it, skips in one go the run of steps a blocking box covers, and starts a neighbour whose
/// position and size repeat an earlier one's where that one stopped.
enum class PlacementSearch { GRID, ALL_PAIRS };

/// Brings neighbours, already sorted nearest first, onto free places around a central node.
///
/// Neighbour i moves along the line from the centre through its own position, to distance
/// wc/2 + wm * j for the first step j = 1, 2, ... at which its box (its width and height around
/// the candidate, z = 0) overlaps neither the central node's box nor any box placed before it.
/// The first neighbour is never tested: it always takes step 1.
///
/// Degenerate input is placed by these rules, so that the search always ends and every other
/// neighbour is placed as if the degenerate one were not special:
/// - a central node with a non-finite position or size brings nothing: every neighbour keeps
///   its own position;
/// - a non-finite width or height of a neighbour counts as 0;
/// - a neighbour of width 0 steps by the first positive of its height, the central width and the
///   central height (1 when none is), instead of by its width;
/// - a neighbour with no direction in the x-y plane (at the centre's own position, straight
///   above or below it, or with a non-finite coordinate), or whose candidate is not finite, is
///   brought along +x from the centre, at the centre's z;
/// - a neighbour still without a free place after 16384 + 4 * (number of neighbours) steps takes
///   the last candidate tried;
/// - a box that is not finite never blocks a later neighbour.
///
/// `neighborCoords` and `neighborSizes` have one entry per neighbour; `newCoords` receives the
/// placed positions and, when given, `boxes` the placed boxes (same index).
/// Cost with GRID: about the number of blocking boxes met (each skipped in a logarithmic number
/// of candidate tests) times the boxes near each candidate, so near-linear in the neighbours also
/// when thousands share one place; with ALL_PAIRS: the number of steps times the number of
/// neighbours.
void placeNeighborsAroundCenter(const Coord& centralCoord, const Size& centralSize,
                                const std::vector<Coord>& neighborCoords, const std::vector<Size>& neighborSizes,
                                std::vector<Coord>& newCoords, std::vector<BoundingBox>* boxes = nullptr,
                                PlacementSearch search = PlacementSearch::GRID);

/// The circle layout of a neighbourhood graph: the central node keeps its position in `layout`;
/// the other nodes, sorted with NeighborNodesEdgeLengthOrdering (std::sort), are placed by
/// placeNeighborsAroundCenter with their sizes in `sizes`; every bend of an edge goes half-way
/// between `circleCenter` and the circle position of the edge's source (of its target when the
/// source is the central node). Writes `circleLayout`; reads `layout` and `sizes`.
void computeCircleLayout(Graph* graph, node centralNode, LayoutProperty* layout, SizeProperty* sizes,
                         const Coord& circleCenter, LayoutProperty* circleLayout,
                         PlacementSearch search = PlacementSearch::GRID);

/// Radius of a neighbourhood in a layout: the largest distance from the central node to a
/// node plus that node's whole width, the central node included; 0 for an empty graph.
/// Linear in the number of nodes.
float computeNeighborhoodRadius(Graph* graph, node centralNode, LayoutProperty* layout, SizeProperty* sizes);

/// The two zoom boxes of a neighbourhood: squares in x and y centred on the central node's
/// position in `originalLayout`, flat in z, of half side the radius of the neighbourhood in
/// `originalLayout` and in `circleLayout` respectively.
void computeNeighborhoodBoxes(Graph* graph, node centralNode, LayoutProperty* originalLayout,
                              LayoutProperty* circleLayout, SizeProperty* sizes, BoundingBox& originalLayoutBB,
                              BoundingBox& circleLayoutBB);

} // namespace zvr
