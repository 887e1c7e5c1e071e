/*
 * Turns a centre, radius and start angle into evenly spaced vertices and hands them to the polygon
 * base class, which draws and picks them.
 */
#include "host/ogl/GlCircle.h"

#include <cmath>

namespace zvr {

GlCircle::GlCircle(const Coord& c, float r, const Color& fill, const Color& outline, bool isFilled, bool isOutlined,
                   float start, unsigned int nbSegments)
    : center(c), radius(r), startAngle(start), segments(nbSegments < 3 ? 3 : nbSegments) {
  fillColor = fill;
  outlineColor = outline;
  filled = isFilled;
  outlined = isOutlined;
  computePoints();
}

GlCircle::~GlCircle() = default;

void GlCircle::set(const Coord& c, float r, float start) {
  center = c;
  radius = r;
  startAngle = start;
  computePoints();
}

void GlCircle::computePoints() {
  std::vector<Coord> pts;
  pts.reserve(segments);
  for (unsigned int i = 0; i < segments; ++i) {
    // Vertices run counter-clockwise: with 4 segments, radius 2 and start 0 around the origin, i =
    // 1 gives pi/2 and the point (0, 2).
    const double a = startAngle + 2.0 * M_PI * i / segments;
    pts.emplace_back(float(center[0] + radius * std::cos(a)), float(center[1] + radius * std::sin(a)), center[2]);
  }
  setPoints(pts);
}

} // namespace zvr
