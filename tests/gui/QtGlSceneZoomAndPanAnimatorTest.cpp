// The real-time zoom-and-pan: steps 1 to N of the attached animation, a frame per step, and the
// target framed at the end.
#include "GuiTestSupport.h"

#include "host/gui/QtGlSceneZoomAndPanAnimator.h"
#include "host/ogl/AdditionalGlSceneAnimation.h"

#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <functional>

namespace zvr::test {
namespace {

// Flies the camera of a shown GL widget to a box, then checks which steps ran, which frames were
// drawn and where the camera stopped. The recording animation is attached before
// animateZoomAndPan() and logs each step it is given; its onStep hook lets a test act in
// mid-flight, by starting a second flight or by sleeping. The fixture shows a graph before each
// test, and expectFraming() compares the final camera with the framing of the target. TEST_P
// bodies run once per FlightCase, while the TEST_F ones bring their own boxes.
class RecordingAnimation : public AdditionalGlSceneAnimation {
public:
  void animationStep(int step) override {
    steps.push_back(step);
    // The inherited total is sampled at each step, which shows that it was already set when the
    // first step ran and did not change on the way.
    countAtSteps.push_back(nbAnimationSteps);
    // The hook runs after the step is logged, so a nested flight or a sleep finds it recorded.
    // Calling an empty std::function would throw, hence the test.
    if (onStep) onStep(step);
  }
  std::vector<int> steps;
  std::vector<int> countAtSteps;
  std::function<void(int)> onStep;
};

struct FlightCase {
  const char* name;
  bool optimalPath;
  BoundingBox target;
};

class AnimatorTest : public GlWidgetFixture, public ::testing::WithParamInterface<FlightCase> {
protected:
  void SetUp() override {
    GlWidgetFixture::SetUp();
    showGraph();
  }
  // The expected values come from the camera's own framing() of the same box, so no numbers tied
  // to the widget's size are needed here.
  void expectFraming(const BoundingBox& box) {
    Coord expectedCenter;
    double expectedZoom = 0;
    camera().framing(box, expectedCenter, expectedZoom);
    EXPECT_NEAR(camera().getCenter()[0], expectedCenter[0], 1e-3);
    EXPECT_NEAR(camera().getCenter()[1], expectedCenter[1], 1e-3);
    // This tolerance is relative, unlike the centre's: at an expected zoom of 2 it allows a
    // difference of 0.0002.
    EXPECT_NEAR(camera().getZoomFactor(), expectedZoom, expectedZoom * 1e-4);
  }
};

TEST_P(AnimatorTest, StepsTheAnimationOneToNAndEndsFramingTheBox) {
  const FlightCase& c = GetParam();
  RecordingAnimation animation;
  QSignalSpy frames(widget.get(), &GlMainWidget::frameDrawn);
  QtGlSceneZoomAndPanAnimator animator(widget.get(), c.target, "Main", c.optimalPath, 1.1, std::sqrt(1.6));
  animator.setAdditionalGlSceneAnimation(&animation);
  const int n = animator.getNbAnimationsStep();
  ASSERT_GE(n, 1);

  animator.animateZoomAndPan();

  std::vector<int> expected;
  // With n = 3 the list is 1, 2, 3, so a step 0, a repeated step or a skipped one fails the
  // comparison.
  for (int i = 1; i <= n; ++i)
    expected.push_back(i);
  EXPECT_EQ(animation.steps, expected);
  for (int count : animation.countAtSteps)
    EXPECT_EQ(count, n);
  EXPECT_GE(frames.count(), n); // a redraw after every step
  EXPECT_FALSE(QtGlSceneZoomAndPanAnimator::isAnimating());
  expectFraming(c.target);
}

// The frames in flight leave the labels out; the last one, which stays on screen, is full.
TEST_P(AnimatorTest, FramesInFlightAreCoarseAndTheLastIsFull) {
  std::vector<bool> coarse;
  // Widget and test share a thread, so the lambda runs inside the signal's emission and reads the
  // flag as it stands for that very frame.
  QObject::connect(widget.get(), &GlMainWidget::frameDrawn, widget.get(),
                   [&] { coarse.push_back(widget->isCoarseDrawing()); });
  QtGlSceneZoomAndPanAnimator animator(widget.get(), GetParam().target, "Main", GetParam().optimalPath, 1.1,
                                       std::sqrt(1.6));
  const int n = animator.getNbAnimationsStep();
  animator.animateZoomAndPan();
  ASSERT_GE(coarse.size(), std::size_t(n));
  EXPECT_FALSE(coarse.back());
  // With n = 5, four frames must be coarse. Extra full frames would pass the size check above, but
  // one extra coarse frame fails here.
  EXPECT_EQ(std::count(coarse.begin(), coarse.end(), true), n - 1);
  EXPECT_FALSE(widget->isCoarseDrawing());
}

// The targets range from a 4 by 4 box to one of 240 by 170. Each case name becomes part of a test
// name, so it must be unique and hold no spaces. Even AlreadyThere needs two steps or more, since
// a test below asserts n >= 2.
INSTANTIATE_TEST_SUITE_P(
    Animator, AnimatorTest,
    ::testing::Values(FlightCase{"OptimalPathZoomIn", true, BoundingBox(Coord(18, -2, 0), Coord(22, 2, 0))},
                      FlightCase{"StraightPathZoomIn", false, BoundingBox(Coord(18, -2, 0), Coord(22, 2, 0))},
                      FlightCase{"OptimalPathZoomOut", true, BoundingBox(Coord(-100, -80, 0), Coord(140, 90, 0))},
                      FlightCase{"AlreadyThere", true, BoundingBox(Coord(-1, -1, 0), Coord(21, 15, 0))}),
    [](const ::testing::TestParamInfo<FlightCase>& info) { return info.param.name; });

using AnimatorReentrance = AnimatorTest;

// This uses the parameterised fixture through TEST_F, so GetParam() has no value here and must not
// be called.
TEST_F(AnimatorReentrance, FlightStartedDuringAnotherJumpsToItsEndAndTheOuterOneFinishes) {
  const BoundingBox outerBox(Coord(18, -2, 0), Coord(22, 2, 0));
  const BoundingBox innerBox(Coord(-5, 10, 0), Coord(5, 18, 0));
  RecordingAnimation outer, inner;
  bool innerReturned = false;
  outer.onStep = [&](int step) {
    // Acting at step 2 puts the nested flight inside one already under way; the other steps pass
    // through untouched.
    if (step != 2) return;
    QtGlSceneZoomAndPanAnimator nested(widget.get(), innerBox);
    nested.setAdditionalGlSceneAnimation(&inner);
    EXPECT_TRUE(QtGlSceneZoomAndPanAnimator::isAnimating());
    // This call runs within the outer flight's step and must return before the outer one can go
    // on.
    nested.animateZoomAndPan();
    innerReturned = true;
  };
  QtGlSceneZoomAndPanAnimator animator(widget.get(), outerBox);
  animator.setAdditionalGlSceneAnimation(&outer);
  const int n = animator.getNbAnimationsStep();
  animator.animateZoomAndPan();

  EXPECT_TRUE(innerReturned);
  ASSERT_FALSE(inner.steps.empty());
  // Only the last inner step is compared with the total, so the inner flight is free to leave out
  // the ones before it.
  EXPECT_EQ(inner.steps.back(), inner.countAtSteps.back()); // the inner one reached its last step
  ASSERT_FALSE(outer.steps.empty());
  EXPECT_EQ(outer.steps.back(), n);
  // The inner flight moved the camera towards its own box, so the outer one has to bring it back
  // to this one.
  expectFraming(outerBox);
}

// A flight kept to its duration skips the steps its slow frames are late for: a first frame
// that takes longer than the whole flight leaves only the last step to do.
TEST_P(AnimatorTest, FlightKeptToItsDurationSkipsTheStepsItIsLateFor) {
  const FlightCase& c = GetParam();
  RecordingAnimation animation;
  QtGlSceneZoomAndPanAnimator animator(widget.get(), c.target, "Main", c.optimalPath, 1.1, std::sqrt(1.6));
  animator.setAdditionalGlSceneAnimation(&animation);
  animator.setKeepToDuration(true);
  const int n = animator.getNbAnimationsStep();
  // The expected list 1, n stands for two different steps, which needs n to be at least 2.
  ASSERT_GE(n, 2);
  animation.onStep = [&](int step) {
    // The duration is in seconds and msleep() takes milliseconds: a flight of 0.5 s sleeps 550 ms,
    // so its time is over before step 2 is due.
    if (step == 1) QThread::msleep(static_cast<unsigned long>(animator.getAnimationDuration() * 1000 + 50));
  };

  animator.animateZoomAndPan();

  EXPECT_EQ(animation.steps, (std::vector<int>{1, n}));
  EXPECT_FALSE(QtGlSceneZoomAndPanAnimator::isAnimating());
  expectFraming(c.target);
}

// Kept to its duration or not, a flight's steps only go forward and end with the last.
TEST_P(AnimatorTest, FlightKeptToItsDurationStepsForwardToTheLast) {
  RecordingAnimation animation;
  QtGlSceneZoomAndPanAnimator animator(widget.get(), GetParam().target, "Main", GetParam().optimalPath, 1.1,
                                       std::sqrt(1.6));
  animator.setAdditionalGlSceneAnimation(&animation);
  animator.setKeepToDuration(true);
  const int n = animator.getNbAnimationsStep();
  animator.animateZoomAndPan();
  ASSERT_FALSE(animation.steps.empty());
  EXPECT_TRUE(std::is_sorted(animation.steps.begin(), animation.steps.end()));
  // is_sorted() accepts equal neighbours, so this search for a repeated step completes the check:
  // 1, 3, 3, 7 is sorted but fails here.
  EXPECT_EQ(std::adjacent_find(animation.steps.begin(), animation.steps.end()), animation.steps.end());
  EXPECT_GE(animation.steps.front(), 1);
  EXPECT_EQ(animation.steps.back(), n);
  expectFraming(GetParam().target);
}

TEST_F(AnimatorReentrance, FlightWithoutAnimationOnlyMovesTheCamera) {
  const BoundingBox box(Coord(-3, -3, 0), Coord(3, 3, 0));
  QtGlSceneZoomAndPanAnimator animator(widget.get(), box);
  animator.animateZoomAndPan();
  expectFraming(box);
}

} // namespace
} // namespace zvr::test
