#include "host/ogl/internal/ElementGeometry.h"

#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/core/GlyphShapes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace zvr {

namespace {

std::vector<UnitPoint> regularPolygon(int sides, double startAngle) {
  std::vector<UnitPoint> pts;
  for (int i = 0; i < sides; ++i) {
    const double a = startAngle + 2.0 * M_PI * i / sides;
    pts.push_back({float(std::cos(a)), float(std::sin(a))});
  }
  return pts;
}

// Whether the convex polygons a and b overlap (separating axis test, boundary included).
bool convexOverlap(const std::vector<UnitPoint>& a, const std::vector<UnitPoint>& b) {
  auto separated = [](const std::vector<UnitPoint>& p, const std::vector<UnitPoint>& q) {
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
      const UnitPoint& u = p[i];
      const UnitPoint& v = p[(i + 1) % n];
      const float nx = v.y - u.y, ny = u.x - v.x; // outward normal of a counter-clockwise polygon
      float pMax = -INFINITY, qMin = INFINITY;
      for (const UnitPoint& w : p) pMax = std::max(pMax, w.x * nx + w.y * ny);
      for (const UnitPoint& w : q) qMin = std::min(qMin, w.x * nx + w.y * ny);
      if (qMin > pMax + 1e-6f * (std::abs(pMax) + 1.f)) return true;
    }
    return false;
  };
  return !separated(a, b) && !separated(b, a);
}

float pointSegment2(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0.f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.f;
  t = std::min(1.f, std::max(0.f, t));
  const float ex = ax + t * dx - px, ey = ay + t * dy - py;
  return ex * ex + ey * ey;
}

bool insideConvex(const std::vector<UnitPoint>& poly, float x, float y) {
  for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
    const UnitPoint& u = poly[i];
    const UnitPoint& v = poly[(i + 1) % n];
    if ((v.x - u.x) * (y - u.y) - (v.y - u.y) * (x - u.x) < 0.f) return false;
  }
  return true;
}

// Unit-shape coordinates of a scene point (undoing translation, rotation and scale).
UnitPoint toUnit(const NodeGeometry& g, const Coord& p) {
  const float dx = p[0] - g.center[0], dy = p[1] - g.center[1];
  const float lx = dx * g.cosRotation + dy * g.sinRotation;
  const float ly = -dx * g.sinRotation + dy * g.cosRotation;
  return {g.halfWidth > 0.f ? lx / g.halfWidth : (lx == 0.f ? 0.f : INFINITY),
          g.halfHeight > 0.f ? ly / g.halfHeight : (ly == 0.f ? 0.f : INFINITY)};
}

} // namespace

float NodeGeometry::boundingRadius() const { return std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight); }

bool isRoundShape(int shape) {
  switch (shape) {
  case NodeShape::SQUARE:
  case NodeShape::TRIANGLE:
  case NodeShape::DIAMOND:
  case NodeShape::PENTAGON:
  case NodeShape::HEXAGON:
  case NodeShape::ROUNDED_SQUARE:
  case NodeShape::PLAIN:
  case NodeShape::INV_TRIANGLE:
  case NodeShape::VEE:
  case NodeShape::EMPTY_TRIANGLE:
  case NodeShape::EMPTY_SQUARE:
  case NodeShape::EMPTY_DIAMOND:
    return false;
  default:
    return true; // the circle, the double circle and unknown values
  }
}

static std::vector<UnitPoint> roundedSquare() {
  // Corners of a fifth of the box, in quarter circles of four segments.
  const float r = 0.4f;
  std::vector<UnitPoint> pts;
  const float cx[4] = {1.f - r, -1.f + r, -1.f + r, 1.f - r}, cy[4] = {1.f - r, 1.f - r, -1.f + r, -1.f + r};
  for (int corner = 0; corner < 4; ++corner)
    for (int k = 0; k <= 4; ++k) {
      const double a = M_PI / 2 * (corner + k / 4.0);
      pts.push_back({float(cx[corner] + r * std::cos(a)), float(cy[corner] + r * std::sin(a))});
    }
  return pts;
}

const std::vector<UnitPoint>& unitShape(int shape, int circleSegments) {
  static std::mutex mutex;
  static std::map<std::pair<int, int>, std::vector<UnitPoint>> cache;
  if (isRoundShape(shape)) {
    shape = NodeShape::CIRCLE;
    circleSegments = std::max(3, std::min(256, circleSegments));
  } else {
    circleSegments = 0;
  }
  // The polygons picking asks for (the shapes, and the fine circle it measures distances on),
  // found without the lock once made: a pick measures each hit. Entries of the map never move.
  constexpr int quickShapes = 16;
  static std::array<std::atomic<const std::vector<UnitPoint>*>, quickShapes> quick{};
  const bool quickKey = shape >= 0 && shape < quickShapes && (circleSegments == 0 || circleSegments == 64);
  if (quickKey)
    if (const std::vector<UnitPoint>* known = quick[shape].load(std::memory_order_acquire)) return *known;
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_pair(shape, circleSegments);
  auto it = cache.find(key);
  if (it != cache.end()) {
    if (quickKey) quick[shape].store(&it->second, std::memory_order_release);
    return it->second;
  }
  std::vector<UnitPoint> pts;
  switch (shape) {
  case NodeShape::TRIANGLE:
  case NodeShape::EMPTY_TRIANGLE:
    pts = {{0.f, 1.f}, {-1.f, -1.f}, {1.f, -1.f}};
    break;
  case NodeShape::INV_TRIANGLE:
    pts = {{0.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
    break;
  case NodeShape::VEE:
    // Not convex: drawn as a fan from its tip, which sees the whole of it.
    pts = {{0.f, 1.f}, {-1.f, -1.f}, {0.f, -0.4f}, {1.f, -1.f}};
    break;
  case NodeShape::SQUARE:
  case NodeShape::PLAIN:
  case NodeShape::EMPTY_SQUARE:
    pts = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
    break;
  case NodeShape::ROUNDED_SQUARE:
    pts = roundedSquare();
    break;
  case NodeShape::DIAMOND:
  case NodeShape::EMPTY_DIAMOND:
    pts = {{1.f, 0.f}, {0.f, 1.f}, {-1.f, 0.f}, {0.f, -1.f}};
    break;
  case NodeShape::PENTAGON:
    pts = regularPolygon(5, M_PI / 2);
    break;
  case NodeShape::HEXAGON:
    pts = regularPolygon(6, 0.0);
    break;
  default:
    pts = regularPolygon(circleSegments, 0.0);
    break;
  }
  const std::vector<UnitPoint>& made = cache.emplace(key, std::move(pts)).first->second;
  if (quickKey) quick[shape].store(&made, std::memory_order_release);
  return made;
}

NodeGeometry nodeGeometry(const GlGraphInputData& data, node n) {
  NodeGeometry g;
  g.center = data.getElementLayout()->getNodeValue(n);
  const Size& s = data.getElementSize()->getNodeValue(n);
  g.halfWidth = std::abs(s[0]) * 0.5f;
  g.halfHeight = std::abs(s[1]) * 0.5f;
  const double rotation = data.getElementRotation()->getNodeValue(n);
  if (rotation != 0.0) {
    const double r = rotation * M_PI / 180.0;
    g.cosRotation = float(std::cos(r));
    g.sinRotation = float(std::sin(r));
  }
  g.shape = data.getElementShape()->getNodeValue(n);
  return g;
}

NodeGeometry orientedGeometry(const Coord& center, float halfWidth, float halfHeight, float dirX, float dirY,
                              int shape) {
  NodeGeometry g;
  g.center = center;
  g.halfWidth = halfWidth;
  g.halfHeight = halfHeight;
  // The unit +y axis goes to (dirX, dirY): a rotation by atan2(dirY, dirX) - 90 degrees.
  g.cosRotation = dirY;
  g.sinRotation = -dirX;
  g.shape = shape;
  return g;
}

namespace {
bool finite(const NodeGeometry& g) {
  return std::isfinite(g.center[0]) && std::isfinite(g.center[1]) && std::isfinite(g.halfWidth) &&
         std::isfinite(g.halfHeight) && std::isfinite(g.cosRotation) && std::isfinite(g.sinRotation);
}
} // namespace

bool shapeIntersectsBox(const NodeGeometry& g, const BoundingBox& box) {
  if (!finite(g)) return false; // a node at no real place is drawn nowhere
  // Quick rejection on the shape's axis-aligned box.
  if (box[1][0] < g.center[0] - g.extentX() || box[0][0] > g.center[0] + g.extentX() ||
      box[1][1] < g.center[1] - g.extentY() || box[0][1] > g.center[1] + g.extentY())
    return false;
  if (g.halfWidth <= 0.f || g.halfHeight <= 0.f) {
    // A degenerate node is a point or a segment: test its centre line.
    return segmentIntersectsBox(g.toScene(-1.f, -1.f), g.toScene(1.f, 1.f), box);
  }
  // The box in unit-shape coordinates: a convex quadrilateral, counter-clockwise.
  std::vector<UnitPoint> quad = {toUnit(g, Coord(box[0][0], box[0][1], 0.f)), toUnit(g, Coord(box[1][0], box[0][1], 0.f)),
                                 toUnit(g, Coord(box[1][0], box[1][1], 0.f)), toUnit(g, Coord(box[0][0], box[1][1], 0.f))};
  if (isRoundShape(g.shape)) {
    // The unit disc meets the quadrilateral when its centre is inside or an edge is within 1.
    if (insideConvex(quad, 0.f, 0.f)) return true;
    for (std::size_t i = 0; i < 4; ++i) {
      const UnitPoint& a = quad[i];
      const UnitPoint& b = quad[(i + 1) % 4];
      if (pointSegment2(0.f, 0.f, a.x, a.y, b.x, b.y) <= 1.f) return true;
    }
    return false;
  }
  return convexOverlap(unitShape(g.shape, 0), quad);
}

float distanceToShape(const NodeGeometry& g, const Coord& p) {
  if (!finite(g)) return INFINITY;
  if (g.halfWidth <= 0.f || g.halfHeight <= 0.f) {
    const Coord a = g.toScene(-1.f, -1.f), b = g.toScene(1.f, 1.f);
    return distanceToSegment(p, a, b);
  }
  const UnitPoint u = toUnit(g, p);
  // Round shapes: measured against a fine polygon, close enough for ordering hits.
  const std::vector<UnitPoint>& poly = unitShape(g.shape, 64);
  if (insideConvex(poly, u.x, u.y)) return 0.f;
  float best = INFINITY;
  for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
    const Coord a = g.toScene(poly[i].x, poly[i].y);
    const Coord b = g.toScene(poly[(i + 1) % n].x, poly[(i + 1) % n].y);
    best = std::min(best, distanceToSegment(p, a, b));
  }
  return best;
}

Coord shapeBoundaryTowards(const NodeGeometry& g, const Coord& towards) {
  const float dx = towards[0] - g.center[0], dy = towards[1] - g.center[1];
  if (dx == 0.f && dy == 0.f) return g.center;
  if (g.halfWidth <= 0.f || g.halfHeight <= 0.f) return g.center;
  // The direction in unit coordinates; the boundary is at t * (ux, uy).
  const UnitPoint u = toUnit(g, Coord(g.center[0] + dx, g.center[1] + dy, 0.f));
  float t;
  if (isRoundShape(g.shape)) {
    t = 1.f / std::sqrt(u.x * u.x + u.y * u.y);
  } else {
    t = INFINITY;
    const std::vector<UnitPoint>& poly = unitShape(g.shape, 0);
    for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
      const UnitPoint& a = poly[i];
      const UnitPoint& b = poly[(i + 1) % n];
      // Solve s*u = a + k*(b - a) for s > 0, k in [0, 1].
      const float ex = b.x - a.x, ey = b.y - a.y;
      const float det = u.x * (-ey) - u.y * (-ex);
      if (std::abs(det) < 1e-12f) continue;
      const float s = (a.x * (-ey) - a.y * (-ex)) / det;
      const float k = (u.x * a.y - u.y * a.x) / det;
      if (s > 0.f && k >= -1e-5f && k <= 1.f + 1e-5f) t = std::min(t, s);
    }
    if (!std::isfinite(t)) return g.center;
  }
  t = std::min(t, 1.f); // never past the point aimed at
  return Coord(g.center[0] + dx * t, g.center[1] + dy * t, g.center[2]);
}

void edgePolyline(const GlGraphInputData& data, const Graph& graph, edge e, std::vector<Coord>& out) {
  out.clear();
  const LayoutProperty* layout = data.getElementLayout();
  const std::pair<node, node>& ends = graph.ends(e);
  out.push_back(layout->getNodeValue(ends.first));
  const std::vector<Coord>& bends = layout->getEdgeValue(e);
  out.insert(out.end(), bends.begin(), bends.end());
  out.push_back(layout->getNodeValue(ends.second));
}

void selfLoopCurve(const NodeGeometry& g, unsigned int index, std::vector<Coord>& out) {
  // Leaves and comes back 30 degrees above and below the node's right side; each further loop
  // reaches half as far again.
  const float c = 0.866f, s = 0.5f;
  const float grow = 1.f + 0.5f * float(index);
  const float reach = grow * std::max(1.2f * g.halfHeight, 0.35f * g.halfWidth);
  const Coord start = g.toScene(c, s), end = g.toScene(c, -s);
  const Coord outward(g.cosRotation, g.sinRotation, 0.f), up(-g.sinRotation, g.cosRotation, 0.f);
  out.clear();
  out.push_back(start);
  out.push_back(start + outward * (1.4f * reach) + up * (0.9f * reach));
  out.push_back(end + outward * (1.4f * reach) - up * (0.9f * reach));
  out.push_back(end);
}

void fannedCurve(const Coord& from, const Coord& to, const Coord& left, const Coord& right, float offset,
                 std::vector<Coord>& out) {
  const float dx = right[0] - left[0], dy = right[1] - left[1];
  const float length = std::sqrt(dx * dx + dy * dy);
  out.clear();
  out.push_back(from);
  if (!(length > 0.f)) {
    out.push_back(from);
    out.push_back(to);
  } else {
    // Both control points over the middle: a round arc, whose middle is 3/4 of the way to them.
    const Coord side(-dy / length * offset * (4.f / 3.f), dx / length * offset * (4.f / 3.f), 0.f);
    const Coord middle = from + (to - from) * 0.5f + side;
    out.push_back(middle);
    out.push_back(middle);
  }
  out.push_back(to);
}

float distanceToSegment(const Coord& p, const Coord& a, const Coord& b) {
  return std::sqrt(pointSegment2(p[0], p[1], a[0], a[1], b[0], b[1]));
}

bool segmentIntersectsBox(const Coord& a, const Coord& b, const BoundingBox& box) {
  // Liang-Barsky clipping of the segment against the box.
  float t0 = 0.f, t1 = 1.f;
  const float d[2] = {b[0] - a[0], b[1] - a[1]};
  for (int i = 0; i < 2; ++i) {
    const float lo = box[0][i] - a[i], hi = box[1][i] - a[i];
    if (d[i] == 0.f) {
      if (lo > 0.f || hi < 0.f) return false;
      continue;
    }
    float ta = lo / d[i], tb = hi / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

} // namespace zvr
