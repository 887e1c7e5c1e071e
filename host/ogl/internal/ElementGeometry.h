#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Coord.h"
#include "host/core/Node.h"

#include <vector>

namespace zvr {

class Graph;
class GlGraphInputData;

// Where and how a node or an edge extremity is drawn, in scene units, shared by the drawer and
// the picker so that picking tests exactly what is drawn.

/// A unit-shape point: the shapes fit the square [-1, 1]^2, counter-clockwise.
struct UnitPoint {
  float x, y;
};

/// A node's drawn shape: centre, half width and height, rotation (cosine and sine) and shape.
struct NodeGeometry {
  Coord center;
  float halfWidth = 0.5f;
  float halfHeight = 0.5f;
  float cosRotation = 1.f;
  float sinRotation = 0.f;
  int shape = 0;

  /// Scene point of the unit-shape point (x, y).
  Coord toScene(float x, float y) const {
    const float lx = x * halfWidth, ly = y * halfHeight;
    return Coord(center[0] + lx * cosRotation - ly * sinRotation, center[1] + lx * sinRotation + ly * cosRotation,
                 center[2]);
  }
  /// Half extent of the axis-aligned box of the rotated shape, on x and y.
  float extentX() const { return std::abs(cosRotation) * halfWidth + std::abs(sinRotation) * halfHeight; }
  float extentY() const { return std::abs(sinRotation) * halfWidth + std::abs(cosRotation) * halfHeight; }
  /// Radius of the circle around the shape, rotation-independent: the index uses it so that a
  /// rotation never moves a node in the index.
  float boundingRadius() const;
};

/// The node's geometry from the input data's layout, size, rotation (degrees) and shape.
NodeGeometry nodeGeometry(const GlGraphInputData& data, node n);
/// Geometry of a shape of half sizes (halfWidth, halfHeight) centred at `center`, its +y axis
/// along the unit direction `direction` (edge extremities).
NodeGeometry orientedGeometry(const Coord& center, float halfWidth, float halfHeight, float dirX, float dirY, int shape);

/// The unit polygon of `shape` (unknown shapes: the circle); a circle gets `circleSegments` sides.
/// The reference stays valid for the process (polygons are cached).
const std::vector<UnitPoint>& unitShape(int shape, int circleSegments);
/// Whether `shape` is drawn as an ellipse (tested exactly rather than as a polygon).
bool isRoundShape(int shape);

/// Whether the node's shape meets the axis-aligned scene box (exact for ellipses and polygons).
bool shapeIntersectsBox(const NodeGeometry& g, const BoundingBox& box);
/// Scene distance from `p` to the node's shape; 0 when inside.
float distanceToShape(const NodeGeometry& g, const Coord& p);
/// The point where the ray from the node's centre towards `towards` leaves the shape (the
/// centre itself when `towards` is the centre).
Coord shapeBoundaryTowards(const NodeGeometry& g, const Coord& towards);

/// The edge's polyline: the source's centre, the bends, the target's centre.
void edgePolyline(const GlGraphInputData& data, const Graph& graph, edge e, std::vector<Coord>& out);

/// The control points (one cubic Bezier piece: 4 points) of a self-loop on the right of node
/// `g`, as Graphviz draws one: it leaves the node's upper right and comes back at its lower
/// right; loop `index` of a node's loops lies outside the ones before it.
void selfLoopCurve(const NodeGeometry& g, unsigned int index, std::vector<Coord>& out);

/// The control points (one cubic Bezier piece) of an edge from `from` to `to` bowed sideways,
/// so that its middle lies `offset` away from the straight line, to the left of the direction
/// from `left` to `right` (the ends in an order that does not depend on the edge's direction).
void fannedCurve(const Coord& from, const Coord& to, const Coord& left, const Coord& right, float offset,
                 std::vector<Coord>& out);

/// Distance from `p` to the segment [a, b] in the x-y plane.
float distanceToSegment(const Coord& p, const Coord& a, const Coord& b);
/// Whether the segment [a, b] meets the axis-aligned box (x-y plane).
bool segmentIntersectsBox(const Coord& a, const Coord& b, const BoundingBox& box);

} // namespace zvr
