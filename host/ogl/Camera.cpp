/*
 * Maps a flat scene to window pixels with a centre and a zoom factor, the number of pixels per
 * scene unit. initGl() hands this mapping to OpenGL, while screenTo3DWorld() and worldTo2DScreen()
 * compute it directly, so the three must change together. Screen y grows downwards and scene y
 * upwards, hence the opposite signs. The setters keep the zoom positive and finite because the
 * mapping divides by it; their changes reach OpenGL at the next initGl().
 */
#include "host/ogl/Camera.h"

#include "host/ogl/GlScene.h"

#include <QtGlobal>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {
// Depth range of the orthographic projection: the graphs are flat, but nodes may carry a z.
constexpr double depthRange = 1.0e6;
} // namespace

Camera::Camera(GlScene* s) : scene(s), center(0.f, 0.f, 0.f), zoomFactor(1.0) {}

Camera::~Camera() = default;

// The size is at least 1 by 1, so a collapsed window gives neither an empty projection nor a zoom
// of zero.
Viewport Camera::getViewport() const {
  Viewport v = scene ? scene->getViewport() : ownViewport;
  v.width = std::max(1, v.width);
  v.height = std::max(1, v.height);
  return v;
}

void Camera::initGl() const {
  const Viewport v = getViewport();
  glViewport(v.x, v.y, v.width, v.height);
  // Half the visible width in scene units: 800 pixels at zoom 2 show 200 units on each side of the
  // centre.
  const double halfW = v.width / (2.0 * zoomFactor);
  const double halfH = v.height / (2.0 * zoomFactor);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(center[0] - halfW, center[0] + halfW, center[1] - halfH, center[1] + halfH, -depthRange, depthRange);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// In an 800 by 600 viewport at the origin, centred on (0, 0) with zoom 2, pixel (500, 200) is 100
// right of and 100 above the middle, so it maps to (50, 50).
Coord Camera::screenTo3DWorld(const Coord& p) const {
  const Viewport v = getViewport();
  const double dx = p[0] - (v.x + v.width / 2.0);
  const double dy = p[1] - (v.y + v.height / 2.0);
  return Coord(float(center[0] + dx / zoomFactor), float(center[1] - dy / zoomFactor), p[2]);
}

Coord Camera::worldTo2DScreen(const Coord& p) const {
  const Viewport v = getViewport();
  const double sx = v.x + v.width / 2.0 + (double(p[0]) - center[0]) * zoomFactor;
  const double sy = v.y + v.height / 2.0 - (double(p[1]) - center[1]) * zoomFactor;
  return Coord(float(sx), float(sy), p[2]);
}

BoundingBox Camera::screenRectToWorld(int x, int y, int width, int height) const {
  const Coord a = screenTo3DWorld(Coord(float(x), float(y), 0.f));
  const Coord b = screenTo3DWorld(Coord(float(x + width), float(y + height), 0.f));
  // The y flip makes the first corner the upper one, so the corners are sorted. The depth from -1
  // to 1 gives the box some thickness around z = 0.
  return BoundingBox(Coord(std::min(a[0], b[0]), std::min(a[1], b[1]), -1.f),
                     Coord(std::max(a[0], b[0]), std::max(a[1], b[1]), 1.f));
}

BoundingBox Camera::getVisibleBox() const {
  const Viewport v = getViewport();
  return screenRectToWorld(v.x, v.y, v.width, v.height);
}

// The outputs start as the current view, so an invalid box changes nothing.
void Camera::framing(const BoundingBox& box, Coord& centerOut, double& zoomOut) const {
  centerOut = center;
  zoomOut = zoomFactor;
  if (!box.isValid()) return;
  centerOut = box.center();
  centerOut[2] = center[2];
  const Viewport v = getViewport();
  const double w = box.width(), h = box.height();
  double z;
  if (w <= 0.0 && h <= 0.0) return; // a point: keep the zoom
  // A box without width or height is fitted by its other side alone, which avoids a division by
  // zero. Otherwise the smaller ratio wins so that both sides fit: a 100 by 200 box in 800 by 600
  // gets min(8, 3) = 3.
  if (w <= 0.0)
    z = v.height / h;
  else if (h <= 0.0)
    z = v.width / w;
  else
    z = std::min(v.width / w, v.height / h);
  // A tiny box can push the ratio to infinity; the current zoom is then kept.
  if (std::isfinite(z) && z > 0.0) zoomOut = z;
}

void Camera::frame(const BoundingBox& box) { framing(box, center, zoomFactor); }

void Camera::setZoomFactor(double z) {
  // Written as !(z > 0.0) so that NaN is refused too.
  if (!(z > 0.0) || !std::isfinite(z)) {
    qWarning("Camera::setZoomFactor: ignoring the zoom factor %g (must be positive and finite)", z);
    return;
  }
  zoomFactor = z;
}

void Camera::zoom(double factor, const Coord& around) {
  // The product is tested as well, since a valid factor can still overflow the zoom or shrink it
  // to zero.
  if (!(factor > 0.0) || !std::isfinite(factor) || !std::isfinite(zoomFactor * factor) || zoomFactor * factor <= 0.0) {
    qWarning("Camera::zoom: ignoring the zoom factor %g", factor);
    return;
  }
  // Keep the scene point under `around` fixed: c' = p - (p - c) / factor.
  const Coord p = screenTo3DWorld(around);
  // With p at 10, the centre at 0 and factor 2, the centre moves to 5: the distance to p halves
  // while the scale doubles. zoomFactor is updated last, as p was found with the old value.
  const double cx = p[0] - (double(p[0]) - center[0]) / factor;
  const double cy = p[1] - (double(p[1]) - center[1]) / factor;
  center[0] = float(cx);
  center[1] = float(cy);
  zoomFactor *= factor;
}

// The middle of the viewport is the centre itself, so only the scale changes.
void Camera::zoom(double factor) {
  const Viewport v = getViewport();
  zoom(factor, Coord(v.x + v.width / 2.f, v.y + v.height / 2.f, 0.f));
}

// Moves the picture by the given pixels, so the centre goes the other way: 10 pixels right at zoom
// 2 shift it 5 units left.
void Camera::translate(double screenDx, double screenDy) {
  center[0] = float(center[0] - screenDx / zoomFactor);
  center[1] = float(center[1] + screenDy / zoomFactor);
}

} // namespace zvr
