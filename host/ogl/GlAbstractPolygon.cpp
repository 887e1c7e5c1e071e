/*
 * Draws a flat polygon with immediate-mode OpenGL and hit-tests it in the x-y plane. setPoints
 * stores the vertices and derives the bounding box from them, and draw and pick read those same
 * vertices on each call. The outline is treated as closed, the last point joining the first.
 */
#include "host/ogl/GlAbstractPolygon.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace zvr {

GlAbstractPolygon::GlAbstractPolygon() = default;
GlAbstractPolygon::~GlAbstractPolygon() = default;

void GlAbstractPolygon::setPoints(const std::vector<Coord>& pts) {
  points = pts;
  boundingBox = BoundingBox();
  for (const Coord& p : points) boundingBox.expand(p);
}

void GlAbstractPolygon::draw(float, Camera*) {
  if (points.size() < 2) return;
  // Signed area in x-y: negative means clockwise, drawn in reverse so the front face shows.
  double area = 0.0;
  // Shoelace sum, twice the signed area, of which only the sign is used: (0,0), (1,0), (1,1) gives
  // 1 and keeps its order, while the reverse order gives -1 and is flipped.
  for (std::size_t i = 0, n = points.size(); i < n; ++i) {
    const Coord& a = points[i];
    const Coord& b = points[(i + 1) % n];
    area += double(a[0]) * b[1] - double(b[0]) * a[1];
  }
  const bool reversed = area < 0.0;
  auto vertex = [&](std::size_t i) {
    const Coord& p = points[reversed ? points.size() - 1 - i : i];
    glVertex3f(p[0], p[1], p[2]);
  };

  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  const bool translucent = (filled && fillColor.getA() < 255) || (outlined && outlineColor.getA() < 255);
  if (translucent) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (filled && points.size() >= 3) {
    glColor4ub(fillColor[0], fillColor[1], fillColor[2], fillColor[3]);
    glBegin(GL_POLYGON);
    for (std::size_t i = 0; i < points.size(); ++i) vertex(i);
    glEnd();
  }
  if (outlined) {
    glLineWidth(std::max(1.0f, outlineWidth));
    glColor4ub(outlineColor[0], outlineColor[1], outlineColor[2], outlineColor[3]);
    glBegin(GL_LINE_LOOP);
    for (std::size_t i = 0; i < points.size(); ++i) vertex(i);
    glEnd();
  }
  glPopAttrib();
}

bool GlAbstractPolygon::pick(const BoundingBox& pickBox, float& distance) {
  if (points.size() < 3 || !filled) return GlSimpleEntity::pick(pickBox, distance);
  // Inside test of the box centre (crossing number), else the distance to the outline.
  const Coord c = pickBox.center();
  bool inside = false;
  float best = INFINITY;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Coord& a = points[i];
    const Coord& b = points[j];
    // The two height tests differ only when the edge's ends have different y, so horizontal edges
    // are skipped and the division never has a zero divisor.
    if (((a[1] > c[1]) != (b[1] > c[1])) && (c[0] < (b[0] - a[0]) * (c[1] - a[1]) / (b[1] - a[1]) + a[0]))
      inside = !inside;
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float len2 = dx * dx + dy * dy;
    // A repeated point makes a zero-length edge; t = 0 then measures to that point instead of
    // dividing by zero.
    float t = len2 > 0.f ? ((c[0] - a[0]) * dx + (c[1] - a[1]) * dy) / len2 : 0.f;
    t = std::min(1.f, std::max(0.f, t));
    const float ex = a[0] + t * dx - c[0], ey = a[1] + t * dy - c[1];
    best = std::min(best, std::sqrt(ex * ex + ey * ey));
  }
  distance = inside ? 0.f : best;
  // Tolerance around the outline: a 6 by 8 box accepts an outline up to 5 units from its centre.
  // `distance` is set even when the answer is false.
  const float halfDiagonal = 0.5f * std::hypot(pickBox.width(), pickBox.height());
  return inside || best <= halfDiagonal;
}

} // namespace zvr
