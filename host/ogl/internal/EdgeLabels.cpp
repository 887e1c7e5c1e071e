/*
 * Picks the point an edge's label is centred on: a stored place if it is finite and still near the
 * drawn line, otherwise the middle the caller supplies.
 */
#include "host/ogl/internal/EdgeLabels.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"

#include <cmath>

namespace zvr {

namespace {

float distanceToSegment(const Coord& p, const Coord& a, const Coord& b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float length2 = dx * dx + dy * dy;
  // Clamping t below keeps the nearest point on the segment; a zero-length segment is measured
  // from a.
  float t = length2 > 0.f ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2 : 0.f;
  t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
  const float x = a[0] + t * dx - p[0], y = a[1] + t * dy - p[1];
  return std::sqrt(x * x + y * y);
}

} // namespace

LayoutProperty* EdgeLabels::placesOf(Graph* graph) {
  if (!graph || !graph->existProperty(propertyNames::EDGE_LABEL_POSITION)) return nullptr;
  return dynamic_cast<LayoutProperty*>(graph->getProperty(propertyNames::EDGE_LABEL_POSITION));
}

// Only the first stored point counts. A place that is taken keeps the z of middle.
Coord EdgeLabels::centre(const LayoutProperty* places, edge e, const std::vector<Coord>& polyline, const Coord& middle) {
  if (!places) return middle;
  const std::vector<Coord>& place = places->getEdgeValue(e);
  if (place.empty() || !std::isfinite(place[0][0]) || !std::isfinite(place[0][1])) return middle;
  const Coord& p = place[0];
  for (std::size_t i = 0; i + 1 < polyline.size(); ++i)
    if (distanceToSegment(p, polyline[i], polyline[i + 1]) <= MAX_DISTANCE) return Coord(p[0], p[1], middle[2]);
  // A single point has no segment for the loop above to test.
  if (polyline.size() == 1 && p.dist(polyline[0]) <= MAX_DISTANCE) return Coord(p[0], p[1], middle[2]);
  return middle;
}

} // namespace zvr
