#pragma once

#include "host/ogl/GlAbstractPolygon.h"

namespace zvr {

/// A circle as a regular polygon of `segments` sides.
///
/// Colour order: the FIRST colour is the FILL, the second the OUTLINE. So
/// `GlCircle(c, r, Color(0, 0, 0, 200), Color(255, 255, 255, 200), true, true, 0, 60)` is a dark
/// translucent disc with a light translucent rim: over white, its inside reads 55.
/// `startAngle` (radians, counter-clockwise from the x axis) places the first vertex; fewer
/// than 3 segments are raised to 3.
class GlCircle : public GlAbstractPolygon {
public:
  GlCircle(const Coord& center, float radius, const Color& fillColor, const Color& outlineColor,
           bool filled = true, bool outlined = false, float startAngle = 0.0f, unsigned int segments = 10);
  ~GlCircle() override;

  Coord getCenter() const { return center; }
  float getRadius() const { return radius; }
  /// Moves and resizes the circle; recomputes its points. Linear in the segment count.
  void set(const Coord& center, float radius, float startAngle);

private:
  void computePoints();

  Coord center;
  float radius;
  float startAngle;
  unsigned int segments;
};

} // namespace zvr
