/*
 * Checks the camera flights of GlSceneZoomAndPan, which lead from a layer's current camera to the
 * view that frames a target box. The viewport and the start camera are set first, then the flight
 * is built, then it is driven from step 0 to getNbAnimationsStep(). Some tests move the scene's
 * camera with zoomAndPanAnimationStep(), others compare the cameras that cameraAt() answers. A
 * table of flights runs the shared checks over curved and straight paths, and single tests cover
 * distance, a missing layer and an invalid target.
 */
#include "host/ogl/AdditionalGlSceneAnimation.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/GlSceneZoomAndPan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zvr {
namespace {

// Records what the animator does to it.
class RecordingAnimation : public AdditionalGlSceneAnimation {
public:
  // Stores the step count in force at the time of the call beside the step itself, so a test can
  // tell that the count was already set when the first step arrived.
  void animationStep(int step) override {
    steps.push_back(step);
    countsSeen.push_back(nbAnimationSteps);
  }
  std::vector<int> steps;
  std::vector<int> countsSeen;
};

struct FlightCase {
  const char* name;
  bool optimal;
  Coord startCenter;
  double startZoom;
  BoundingBox target;
};

// In optimal_no_move the start already frames the target: the box is 100 by 50 around (50, 25),
// and a 400 by 200 viewport shows it at zoom 400 / 100 = 200 / 50 = 4. Such a flight has neither
// distance nor zoom change to divide by.
const FlightCase flights[] = {
    {"optimal_far_pan", true, Coord(0, 0), 1.0, BoundingBox(Coord(900, 900), Coord(1000, 950))},
    {"optimal_zoom_in_only", true, Coord(50, 50), 1.0, BoundingBox(Coord(45, 45), Coord(55, 55))},
    {"optimal_zoom_out_only", true, Coord(0, 0), 10.0, BoundingBox(Coord(-500, -500), Coord(500, 500))},
    {"optimal_no_move", true, Coord(50, 25), 4.0, BoundingBox(Coord(0, 0), Coord(100, 50))},
    {"straight_far_pan", false, Coord(0, 0), 1.0, BoundingBox(Coord(900, 900), Coord(1000, 950))},
};

class ZoomAndPanFlight : public ::testing::TestWithParam<FlightCase> {
protected:
  void SetUp() override {
    // Framing depends on the viewport's size, so it has to be set before a flight is built.
    scene.setViewport(0, 0, 400, 200);
    Camera& c = scene.getLayer("Main")->getCamera();
    c.setCenter(GetParam().startCenter);
    c.setZoomFactor(GetParam().startZoom);
  }
  Camera& camera() { return scene.getLayer("Main")->getCamera(); }
  GlScene scene;
};

TEST_P(ZoomAndPanFlight, StartsAtTheCameraAndEndsFramingTheTarget) {
  GlSceneZoomAndPan flight(&scene, GetParam().target, "Main", 50, GetParam().optimal);
  const int n = flight.getNbAnimationsStep();
  ASSERT_GE(n, 1);
  flight.zoomAndPanAnimationStep(0);
  EXPECT_NEAR(camera().getCenter()[0], GetParam().startCenter[0], 1e-3);
  EXPECT_NEAR(camera().getCenter()[1], GetParam().startCenter[1], 1e-3);
  EXPECT_NEAR(camera().getZoomFactor(), GetParam().startZoom, 1e-9);

  for (int i = 1; i <= n; ++i) {
    flight.zoomAndPanAnimationStep(i);
    EXPECT_TRUE(std::isfinite(camera().getZoomFactor()) && camera().getZoomFactor() > 0) << "step " << i;
  }
  // The expected end comes from Camera::frame() on a separate camera, so a flight must land
  // exactly where direct framing would.
  Camera framed(&scene);
  framed.frame(GetParam().target);
  EXPECT_NEAR(camera().getCenter()[0], framed.getCenter()[0], 1e-3);
  EXPECT_NEAR(camera().getCenter()[1], framed.getCenter()[1], 1e-3);
  EXPECT_NEAR(camera().getZoomFactor(), framed.getZoomFactor(), 1e-9);
}

TEST_P(ZoomAndPanFlight, StepsTheAttachedAnimationOneToNInOrder) {
  GlSceneZoomAndPan flight(&scene, GetParam().target, "Main", 50, GetParam().optimal, 1.1, std::sqrt(1.6));
  RecordingAnimation animation;
  // A count that no flight can have, so the equality below shows that attaching the animation
  // overwrote it.
  animation.setNbAnimationSteps(-7);
  flight.setAdditionalGlSceneAnimation(&animation);
  const int n = flight.getNbAnimationsStep();
  EXPECT_EQ(animation.getNbAnimationSteps(), n);
  // Step 0 places the camera at the start but does not step the animation: n + 1 calls give n
  // recorded steps, 1 to n.
  for (int i = 0; i <= n; ++i) flight.zoomAndPanAnimationStep(i);
  ASSERT_EQ(int(animation.steps.size()), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(animation.steps[i], i + 1);
    EXPECT_EQ(animation.countsSeen[i], n);
  }
}

TEST_P(ZoomAndPanFlight, MovesSmoothly) {
  // No step jumps by more than a third of the way (in centre or in log-zoom).
  GlSceneZoomAndPan flight(&scene, GetParam().target, "Main", 50, GetParam().optimal);
  const int n = flight.getNbAnimationsStep();
  const Camera start = flight.cameraAt(0), end = flight.cameraAt(n);
  const double way = std::hypot(end.getCenter()[0] - start.getCenter()[0], end.getCenter()[1] - start.getCenter()[1]);
  // The logarithm makes doubling and halving the zoom count alike. For straight_far_pan the zoom
  // goes from 1 to 4, so the way is ln 4, about 1.386, and one step may cover about 0.462 of it.
  const double zoomWay = std::abs(std::log(end.getZoomFactor() / start.getZoomFactor()));
  for (int i = 1; i <= n; ++i) {
    const Camera a = flight.cameraAt(i - 1), b = flight.cameraAt(i);
    const double move = std::hypot(b.getCenter()[0] - a.getCenter()[0], b.getCenter()[1] - a.getCenter()[1]);
    // The small allowance matters when the centre does not move: the way is then 0, and only
    // rounding is tolerated.
    EXPECT_LE(move, way / 3 + 1e-3) << "step " << i;
    // An optimal path may zoom out and back in, so its zoom can change by more than the difference
    // between its two ends. The bound holds only for straight paths.
    if (!GetParam().optimal) {
      EXPECT_LE(std::abs(std::log(b.getZoomFactor() / a.getZoomFactor())), zoomWay / 3 + 1e-9) << "step " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ZoomAndPanFlight, ::testing::ValuesIn(flights),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlSceneZoomAndPan, OptimalPathZoomsOutToPanFar) {
  GlScene scene;
  scene.setViewport(0, 0, 400, 200);
  const BoundingBox target(Coord(4000, 0), Coord(4400, 200));
  GlSceneZoomAndPan flight(&scene, target);
  const int n = flight.getNbAnimationsStep();
  double lowest = INFINITY;
  for (int i = 0; i <= n; ++i) lowest = std::min(lowest, flight.cameraAt(i).getZoomFactor());
  // Start and end both show 400 units across; in between the view widens.
  EXPECT_LT(lowest, 0.5);
  EXPECT_NEAR(flight.cameraAt(n).getZoomFactor(), 1.0, 1e-9);
}

TEST(GlSceneZoomAndPan, LastsLongerForALongerPath) {
  GlScene scene;
  scene.setViewport(0, 0, 400, 200);
  // Both targets are 400 by 200, so both flights begin and end at zoom 1 and differ only in how
  // far they pan.
  GlSceneZoomAndPan shortFlight(&scene, BoundingBox(Coord(10, 0), Coord(410, 200)));
  GlSceneZoomAndPan longFlight(&scene, BoundingBox(Coord(3000, 0), Coord(3400, 200)));
  EXPECT_LT(shortFlight.getNbAnimationsStep(), longFlight.getNbAnimationsStep());
  EXPECT_LE(longFlight.getAnimationDuration(), 1.0);
  EXPECT_GE(shortFlight.getAnimationDuration(), 0.4);
}

TEST(GlSceneZoomAndPan, AMissingLayerMovesNothingButStillSteps) {
  GlScene scene;
  scene.setViewport(0, 0, 400, 200);
  // No layer has this name. The flight must not fall back on "Main", whose zoom is checked at the
  // end, yet the attached animation still receives its n steps.
  GlSceneZoomAndPan flight(&scene, BoundingBox(Coord(0, 0), Coord(10, 10)), "nowhere");
  RecordingAnimation animation;
  flight.setAdditionalGlSceneAnimation(&animation);
  const int n = flight.getNbAnimationsStep();
  ASSERT_GE(n, 1);
  for (int i = 0; i <= n; ++i) flight.zoomAndPanAnimationStep(i);
  EXPECT_EQ(int(animation.steps.size()), n);
  EXPECT_EQ(scene.getLayer("Main")->getCamera().getZoomFactor(), 1.0);
}

TEST(GlSceneZoomAndPan, AnInvalidTargetKeepsTheCamera) {
  GlScene scene;
  scene.setViewport(0, 0, 400, 200);
  scene.getLayer("Main")->getCamera().setCenter(Coord(3, 4));
  // A default-constructed box is invalid and cannot be framed, so even the last step has to leave
  // the centre at (3, 4) and the zoom at 1.
  GlSceneZoomAndPan flight(&scene, BoundingBox());
  flight.zoomAndPanAnimationStep(flight.getNbAnimationsStep());
  EXPECT_EQ(scene.getLayer("Main")->getCamera().getCenter(), Coord(3, 4));
  EXPECT_EQ(scene.getLayer("Main")->getCamera().getZoomFactor(), 1.0);
}

} // namespace
} // namespace zvr
