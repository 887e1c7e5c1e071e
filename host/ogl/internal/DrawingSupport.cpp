/*
 * Answers the questions a frame's drawing keeps asking: how finely to cut a circle, what the view
 * shows and at what scale, whether parameters or a box changed, and how well a label stands out.
 * The stipple and stencil setters change GL state that stays in force until set again. Luminance
 * results, kept in a small cache per thread, are what the contrast ratio is computed from.
 */
#include "host/ogl/internal/DrawingSupport.h"

#include "host/core/GlyphShapes.h"
#include "host/ogl/Camera.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zvr {
namespace drawing {

int circleSegmentsFor(float diameterPixels) {
  // Compared before converting: a size that is not a finite number never becomes an int.
  if (!(diameterPixels < 116.f)) return 64;
  // 4 pixels give 8 segments, 20 give 16 and just under 116 give 63, so the cap of 64 is reached
  // without a jump.
  return std::max(8, int(diameterPixels * 0.5f) + 6);
}

// ex and ey are half extents. Boxes that merely touch count as overlapping; a NaN centre fails the
// comparisons.
bool overlaps(const BoundingBox& visible, float cx, float cy, float ex, float ey) {
  return cx + ex >= visible[0][0] && cx - ex <= visible[1][0] && cy + ey >= visible[0][1] && cy - ey <= visible[1][1];
}

void currentView(Camera* camera, double& zoom, BoundingBox& visible) {
  if (camera) {
    zoom = camera->getZoomFactor();
    visible = camera->getVisibleBox();
    return;
  }
  GLdouble projection[16], modelView[16];
  GLint viewport[4];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Combined x and y scale and offset (column-major).
  const double sx = projection[0] * modelView[0], sy = projection[5] * modelView[5];
  const double ox = projection[0] * modelView[12] + projection[12];
  const double oy = projection[5] * modelView[13] + projection[13];
  // Clip space is 2 units wide, so sx = 0.01 in a viewport 800 pixels wide gives 4 pixels per
  // scene unit; with ox = 0 the visible x runs from -100 to 100.
  zoom = std::abs(sx) * viewport[2] / 2.0;
  if (!(zoom > 0.0) || !std::isfinite(zoom)) zoom = 1.0;
  const double x0 = (-1.0 - ox) / sx, x1 = (1.0 - ox) / sx, y0 = (-1.0 - oy) / sy, y1 = (1.0 - oy) / sy;
  // A negative scale flips an axis, so the ends are sorted to keep the minimum corner first.
  visible = BoundingBox(Coord(float(std::min(x0, x1)), float(std::min(y0, y1)), -1.f),
                        Coord(float(std::max(x0, x1)), float(std::max(y0, y1)), 1.f));
}

bool sameParameters(const GlGraphRenderingParameters& a, const GlGraphRenderingParameters& b) {
  return a.isDisplayNodes() == b.isDisplayNodes() && a.isDisplayEdges() == b.isDisplayEdges() &&
         a.isViewNodeLabel() == b.isViewNodeLabel() && a.isViewEdgeLabel() == b.isViewEdgeLabel() &&
         a.isEdgeArrows() == b.isEdgeArrows() && a.isDisplaySelection() == b.isDisplaySelection() &&
         a.getSelectionColor() == b.getSelectionColor() && a.getEdgeWidth() == b.getEdgeWidth() &&
         a.isAntialiased() == b.isAntialiased() && a.getMinLabelPixelSize() == b.getMinLabelPixelSize() &&
         a.isLabelsFixedSize() == b.isLabelsFixedSize() && a.getLabelFontUnit() == b.getLabelFontUnit() &&
         a.getLabelMinNodePixelSize() == b.getLabelMinNodePixelSize() && a.isLegibleOn() == b.isLegibleOn() &&
         a.getLegibilityBackdrop() == b.getLegibilityBackdrop() &&
         a.getLegibilityContrast() == b.getLegibilityContrast() && a.isLabelPlates() == b.isLabelPlates() &&
         a.getLabelPlateColor() == b.getLabelPlateColor();
}

bool sameBox(const BoundingBox& a, const BoundingBox& b) {
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k)
      if (!(a[i][k] == b[i][k])) return false;
  return true;
}

// Line stipple patterns of the dashed (6 pixels on, 2 off) and dotted (2 on, 2 off) styles.
namespace {
constexpr int DASH_PATTERN = 0x3F3F, DOT_PATTERN = 0x3333;
} // namespace

// DASHED wins when a style carries both bits.
int dashOf(int style) {
  if (style & ElementStyle::DASHED) return DASH_PATTERN;
  if (style & ElementStyle::DOTTED) return DOT_PATTERN;
  return 0;
}
void setDash(int pattern) {
  if (pattern == 0) {
    glDisable(GL_LINE_STIPPLE);
    return;
  }
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, GLushort(pattern));
}

namespace {
double computeLuminance(const Color& c) {
  auto linear = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double a = c[3] / 255.0;
  // Blends the channel over white: alpha 0 gives 255 whatever the colour, hence luminance 1.
  auto over = [&](int i) { return c[i] * a + 255.0 * (1.0 - a); };
  return 0.2126 * linear(over(0)) + 0.7152 * linear(over(1)) + 0.0722 * linear(over(2));
}
} // namespace

// computeLuminance() remembered for the last few colours: a frame's labels ask it for the same
// few fills and inks again and again.
double luminance(const Color& c) {
  struct Entry {
    std::uint32_t key;
    double value;
    bool used;
  };
  thread_local Entry recent[16] = {};
  const std::uint32_t key = std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
  // Colours that share one of the 16 slots replace each other; comparing the whole key makes that
  // cost a recomputation, not a wrong value.
  Entry& slot = recent[(key ^ (key >> 7) ^ (key >> 17)) & 15];
  if (!slot.used || slot.key != key) slot = Entry{key, computeLuminance(c), true};
  return slot.value;
}
// Argument order does not matter: equal luminances give 1, black against white 1.05 / 0.05 = 21.
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }
// Passes where value is no greater than what the stencil holds, then stores value: over a stored
// 10, drawing with 5 leaves 5, after which 7 is kept out.
void setStencil(int value) {
  glStencilFunc(GL_LEQUAL, value, 0xFFFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

} // namespace drawing
} // namespace zvr
