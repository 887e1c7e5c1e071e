/*
 * Turns an edge into the points it is drawn through. A route starts as the ends and bends; a
 * spline is sampled from them, while an edge without bends may become a self-loop or an arc of a
 * fan, according to its rank among the edges joining the same nodes. Ranks and styles come from
 * begin(), which has to run before the queries.
 */
#include "host/ogl/internal/EdgeRoutes.h"

#include "host/core/GlyphShapes.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/PropertyNames.h"
#include "host/ogl/internal/ElementGeometry.h"

#include <algorithm>
#include <cmath>

namespace zvr {

// Needs at least one point. Neighbouring pieces share a control point, so k starts at 1 to avoid
// doubling it: 7 control points at 8 samples give 17 points.
void sampleSpline(std::vector<Coord>& polyline, std::vector<Coord>& scratch, int samples) {
  scratch.clear();
  scratch.push_back(polyline[0]);
  for (std::size_t i = 0; i + 3 < polyline.size(); i += 3) {
    const Coord& p0 = polyline[i];
    const Coord& p1 = polyline[i + 1];
    const Coord& p2 = polyline[i + 2];
    const Coord& p3 = polyline[i + 3];
    for (int k = 1; k <= samples; ++k) {
      const float t = float(k) / float(samples), u = 1.f - t;
      scratch.push_back(p0 * (u * u * u) + p1 * (3.f * u * u * t) + p2 * (3.f * u * t * t) + p3 * (t * t * t));
    }
  }
  polyline.swap(scratch);
}

void EdgeRoutes::begin(const Graph* graph, bool whole) {
  fans.begin(graph, whole);
  styles = graph && graph->existProperty(propertyNames::STYLE)
               ? dynamic_cast<const IntegerProperty*>(graph->getProperty(propertyNames::STYLE))
               : nullptr;
}

bool EdgeRoutes::splined(edge e) const { return styles && (styles->getEdgeValue(e) & ElementStyle::SPLINE); }

float EdgeRoutes::fanOffset(const GlGraphInputData& data, const Graph& graph, edge e, unsigned int index,
                            unsigned int count) {
  const std::pair<node, node>& ends = graph.ends(e);
  const NodeGeometry a = nodeGeometry(data, ends.first), b = nodeGeometry(data, ends.second);
  // Apart by a part of the smaller node, and never wider than the edge is long.
  const float smaller = std::min({a.halfWidth, a.halfHeight, b.halfWidth, b.halfHeight});
  const float length = a.center.dist(b.center);
  // Offsets stay below 0.3 of the length, and fannedCurve() puts its control points 4/3 as far
  // out, which keeps them within fanReach.
  const float gap = std::min(0.8f * smaller, 0.6f * length / float(count));
  // Centred on the chord: three edges get -gap, 0 and gap, two get half a gap either side.
  return (float(index) - float(count - 1) / 2.f) * gap;
}

unsigned int EdgeRoutes::fanCount(edge e) {
  unsigned int index, count;
  fans.rank(e, index, count);
  return count;
}

bool EdgeRoutes::straight(const GlGraphInputData& data, const Graph& graph, edge e) {
  const std::pair<node, node>& ends = graph.ends(e);
  if (ends.first == ends.second) return false;
  unsigned int index, count;
  fans.rank(e, index, count);
  if (count <= 1) return true;
  const float offset = fanOffset(data, graph, e, index, count);
  // The middle edge of an odd fan has offset 0. This has to match the test in route(), or the two
  // would disagree on what is drawn.
  return !(offset != 0.f && std::isfinite(offset));
}

void EdgeRoutes::route(const GlGraphInputData& data, const Graph& graph, edge e, bool spline, std::vector<Coord>& out) {
  edgePolyline(data, graph, e, out);
  // Other point counts do not form whole cubic pieces and stay a polyline.
  if (spline && out.size() >= 4 && (out.size() - 1) % 3 == 0) {
    sampleSpline(out, scratch);
    return;
  }
  if (out.size() != 2) return;
  // No route of its own (a layout that gives positions only).
  unsigned int index, count;
  fans.rank(e, index, count);
  const std::pair<node, node>& ends = graph.ends(e);
  if (ends.first == ends.second) {
    selfLoopCurve(nodeGeometry(data, ends.first), index, out);
    sampleSpline(out, scratch, 3 * splineSamples);
  } else if (count > 1) {
    const float offset = fanOffset(data, graph, e, index, count);
    if (offset != 0.f && std::isfinite(offset)) {
      // The side is taken from the lower node id towards the higher, whichever way the edge runs.
      // Otherwise two opposite edges, with offsets of opposite sign, would bend onto the same arc.
      const bool forward = ends.first.id < ends.second.id;
      const Coord a = nodeGeometry(data, ends.first).center, b = nodeGeometry(data, ends.second).center;
      const Coord from = out[0], to = out[1]; // copies: the polyline is rewritten
      fannedCurve(from, to, forward ? a : b, forward ? b : a, offset, out);
      sampleSpline(out, scratch, 2 * splineSamples);
    }
  }
}

} // namespace zvr
