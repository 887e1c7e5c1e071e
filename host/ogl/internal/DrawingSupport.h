#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/ogl/GlGraphRenderingParameters.h"

#include <cstddef>
#include <vector>

namespace zvr {

class Camera;

namespace drawing {

// What the parts of GraphDrawer (nodes, edges, labels, buffers) share: the level-of-detail
// thresholds, the view of the frame, line styles and label contrast.

// Nodes below this many pixels across are drawn as points.
constexpr float pointNodePixels = 3.f;
// Outlines are drawn on nodes at least this many pixels across.
constexpr float outlineNodePixels = 5.f;
// Extremities shorter than this many pixels are not drawn.
constexpr float minExtremityPixels = 3.f;
// How far beyond its node a label is looked for, in pixels.
constexpr double labelReachPixels = 300.0;
// Smooth lines cost software renderers about double: beyond this many edge segments in a frame
// (a dense view, where aliasing hardly shows) lines are drawn aliased.
constexpr std::size_t maxSmoothSegments = 100000;
// Gap between a node and a label beside it, in pixels.
constexpr float labelGapPixels = 2.f;
// Below this contrast ratio a label is hard to read on its fill: it is drawn black or white.
constexpr double minLabelContrast = 2.5;

int circleSegmentsFor(float diameterPixels);

bool overlaps(const BoundingBox& visible, float cx, float cy, float ex, float ey);

// Pixels per scene unit and the visible scene box, from the camera or, without one, from the
// current GL matrices (an orthographic projection without rotation is assumed).
void currentView(Camera* camera, double& zoom, BoundingBox& visible);

bool sameParameters(const GlGraphRenderingParameters& a, const GlGraphRenderingParameters& b);
bool sameBox(const BoundingBox& a, const BoundingBox& b);

// The line stipple pattern of an ElementStyle (0: solid), and setting it (0 turns it off).
int dashOf(int style);
void setDash(int pattern);
// Draws where the stencil holds at most `value`, and marks it.
void setStencil(int value);

// Relative luminance of a colour seen over white (remembered for the last few colours), and the
// contrast ratio of two luminances.
double luminance(const Color& c);
double contrast(double l1, double l2);

} // namespace drawing
} // namespace zvr
