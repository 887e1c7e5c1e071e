/*
 * Checks the camera's arithmetic between scene coordinates, where y goes up, and window pixels,
 * where y goes down. The conversion table uses a camera with its own viewport, while the zoom,
 * drag and framing tests take the viewport from a scene. Zooming and dragging are judged by
 * converting the same point before and after the change.
 */
#include "host/ogl/Camera.h"
#include "host/ogl/GlScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zvr {
namespace {

// One table for both directions: scene point <-> window pixel, for a 200 x 100 viewport.
struct ConversionCase {
  const char* name;
  Coord center;
  double zoom;
  Coord world;
  Coord screen;
};

// The centre lands on pixel (100, 50), and offsets from it are multiplied by the zoom, with y
// negated. For zoom_scales_offsets, x is 100 + 10 * 4 = 140 and y is 50 - (-5) * 4 = 70. The zoom
// leaves z alone.
const ConversionCase conversionCases[] = {
    {"centre_maps_to_viewport_middle", Coord(0, 0), 1.0, Coord(0, 0), Coord(100, 50)},
    {"y_goes_down_on_screen", Coord(0, 0), 1.0, Coord(0, 10), Coord(100, 40)},
    {"x_goes_right", Coord(0, 0), 1.0, Coord(30, 0), Coord(130, 50)},
    {"zoom_scales_offsets", Coord(0, 0), 4.0, Coord(10, -5), Coord(140, 70)},
    {"offset_centre", Coord(100, 200), 0.5, Coord(100, 200), Coord(100, 50)},
    {"offset_centre_corner", Coord(100, 200), 0.5, Coord(-100, 300), Coord(0, 0)},
    {"z_passes_through", Coord(0, 0), 2.0, Coord(1, 1, 7), Coord(102, 48, 7)},
};

class CameraConversion : public ::testing::TestWithParam<ConversionCase> {
protected:
  // No scene is attached, so the viewport has to be set on the camera itself.
  Camera camera() const {
    Camera c;
    Viewport v;
    v.width = 200;
    v.height = 100;
    c.setViewport(v);
    c.setCenter(GetParam().center);
    c.setZoomFactor(GetParam().zoom);
    return c;
  }
};

TEST_P(CameraConversion, WorldToScreen) {
  const Coord s = camera().worldTo2DScreen(GetParam().world);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], GetParam().screen[i], 1e-4) << "axis " << i;
}

TEST_P(CameraConversion, ScreenToWorld) {
  const Coord w = camera().screenTo3DWorld(GetParam().screen);
  // One pixel is 1 / zoom scene units, 2 at zoom 0.5, so rounding weighs more in this direction.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], GetParam().world[i], 1e-3) << "axis " << i;
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CameraConversion, ::testing::ValuesIn(conversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The camera keeps referring to the scene, so the scene must outlive it.
Camera cameraOn(GlScene& scene, int width, int height) {
  scene.setViewport(0, 0, width, height);
  return Camera(&scene);
}

TEST(Camera, UsesTheSceneViewportWhenItHasAScene) {
  GlScene scene;
  Camera c = cameraOn(scene, 300, 200);
  EXPECT_NEAR(c.worldTo2DScreen(Coord(0, 0))[0], 150.f, 1e-4);
  // Nothing is called on the camera: it has to follow the scene's new width, moving the middle
  // from 150 to 250.
  scene.setViewport(0, 0, 500, 200);
  EXPECT_NEAR(c.worldTo2DScreen(Coord(0, 0))[0], 250.f, 1e-4);
}

TEST(Camera, ZoomKeepsThePointUnderTheCursor) {
  GlScene scene;
  Camera c = cameraOn(scene, 400, 300);
  c.setCenter(Coord(5, 5));
  // The cursor is away from the viewport's middle (200, 150), so the centre has to move to hold
  // the point. In x the point is 5 + (37 - 200) = -158, and at zoom 3 the centre must become -158
  // + 163 / 3, about -103.67.
  const Coord cursor(37, 251);
  const Coord before = c.screenTo3DWorld(cursor);
  c.zoom(3.0, cursor);
  EXPECT_NEAR(c.getZoomFactor(), 3.0, 1e-9);
  const Coord after = c.screenTo3DWorld(cursor);
  EXPECT_NEAR(after[0], before[0], 1e-3);
  EXPECT_NEAR(after[1], before[1], 1e-3);
  // Zooming back out around the same point restores the camera.
  c.zoom(1.0 / 3.0, cursor);
  EXPECT_NEAR(c.getCenter()[0], 5.f, 1e-3);
  EXPECT_NEAR(c.getCenter()[1], 5.f, 1e-3);
}

TEST(Camera, TranslateMovesTheSceneWithTheDrag) {
  GlScene scene;
  Camera c = cameraOn(scene, 400, 300);
  c.setZoomFactor(2.0);
  const Coord p(10, 10);
  const Coord before = c.worldTo2DScreen(p);
  // The drag is in window pixels, not scene units: at zoom 2, 30 pixels right shift the centre by
  // -15 in x, and 20 pixels up shift it by -10 in y.
  c.translate(30, -20);
  const Coord after = c.worldTo2DScreen(p);
  EXPECT_NEAR(after[0] - before[0], 30.f, 1e-3);
  EXPECT_NEAR(after[1] - before[1], -20.f, 1e-3);
}

TEST(Camera, RefusesZoomFactorsThatAreNotPositive) {
  Camera c;
  c.setZoomFactor(2.0);
  // Infinity is refused too, although it is positive. Both the setter and the multiplying zoom()
  // must leave the earlier 2.0 untouched, hence the exact comparison.
  for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
    c.setZoomFactor(bad);
    c.zoom(bad);
    EXPECT_EQ(c.getZoomFactor(), 2.0) << bad;
  }
}

struct FrameCase {
  const char* name;
  BoundingBox box;
  double expectedZoom; // for a 400 x 200 viewport starting at zoom 1
};

// The expected zoom is the smaller of 400 / width and 200 / height: for the 100 x 10 box, 4 rather
// than 20. An axis of zero size sets no limit, and a point, with two such axes, leaves the zoom as
// it was.
class CameraFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CameraFrame, FitsTheBoxOnItsTighterAxis) {
  GlScene scene;
  Camera c = cameraOn(scene, 400, 200);
  const BoundingBox& box = GetParam().box;
  c.frame(box);
  EXPECT_NEAR(c.getZoomFactor(), GetParam().expectedZoom, 1e-6);
  // An invalid box has no centre or corners to compare; the unchanged zoom has been checked by
  // now.
  if (!box.isValid()) return;
  EXPECT_NEAR(c.getCenter()[0], box.center()[0], 1e-4);
  EXPECT_NEAR(c.getCenter()[1], box.center()[1], 1e-4);
  // Both corners are inside the viewport, one axis touches its edges.
  const Coord lo = c.worldTo2DScreen(box[0]), hi = c.worldTo2DScreen(box[1]);
  EXPECT_GE(lo[0], -1e-3);
  EXPECT_LE(hi[0], 400 + 1e-3);
  // Because y flips, the box's upper corner has the smaller pixel row, so hi is held against the
  // top edge and lo against the bottom.
  EXPECT_GE(hi[1], -1e-3);
  EXPECT_LE(lo[1], 200 + 1e-3);
  // A box without extent on some axis cannot fill that axis, and a point fills neither; the
  // expected zoom alone covers those cases.
  if (box.width() > 0 && box.height() > 0) {
    const bool fillsX = std::abs((hi[0] - lo[0]) - 400) < 1e-2;
    const bool fillsY = std::abs((lo[1] - hi[1]) - 200) < 1e-2;
    EXPECT_TRUE(fillsX || fillsY);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraFrame,
    ::testing::Values(FrameCase{"wide_box_fills_width", BoundingBox(Coord(0, 0), Coord(100, 10)), 4.0},
                      FrameCase{"tall_box_fills_height", BoundingBox(Coord(-5, -50), Coord(5, 50)), 2.0},
                      FrameCase{"zero_height_fits_width", BoundingBox(Coord(0, 3), Coord(8, 3)), 50.0},
                      FrameCase{"point_keeps_zoom", BoundingBox(Coord(7, 7), Coord(7, 7)), 1.0},
                      FrameCase{"invalid_box_changes_nothing", BoundingBox(), 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, CopiesAndAssignmentsAreIndependentValues) {
  GlScene scene;
  Camera a(&scene);
  a.setCenter(Coord(1, 2));
  a.setZoomFactor(3);
  // The copy shares the scene pointer but has its own centre and zoom. It is on the heap so that
  // it can be destroyed while the original and the scene still exist.
  Camera* copy = new Camera(a);
  EXPECT_EQ(copy->getCenter(), Coord(1, 2));
  EXPECT_EQ(copy->getScene(), &scene);
  a.setZoomFactor(6);
  EXPECT_EQ(copy->getZoomFactor(), 3);
  *copy = a;
  EXPECT_EQ(copy->getZoomFactor(), 6);
  delete copy;
}

} // namespace
} // namespace zvr
