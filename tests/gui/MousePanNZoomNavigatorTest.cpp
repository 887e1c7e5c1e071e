// The pan-and-zoom component moves the camera of the layer "Main" and consumes exactly the
// events it handles.
#include "GuiTestSupport.h"

#include "host/gui/MousePanNZoomNavigator.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace zvr::test {
namespace {

// Feeds hand-built Qt events to the navigator's eventFilter and compares both its answer and the
// camera with what was there before. The helpers build one event on the stack and hand it to send,
// which returns true when the navigator consumed it; the last test goes through an installed
// filter instead. SetUp must show a graph first, since the checks read the camera of a drawn
// scene. Pan and zoom are judged with sceneAt: the scene point found under a pixel before the
// gesture has to lie under the pointer after it.
class NavigatorTest : public GlWidgetFixture {
protected:
  void SetUp() override {
    GlWidgetFixture::SetUp();
    showGraph();
  }
  bool send(QEvent* event) { return navigator.eventFilter(widget.get(), event); }
  bool press(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseButtonPress, p, button, button, Qt::NoModifier);
    return send(&e);
  }
  bool move(QPoint p, Qt::MouseButtons buttons = Qt::LeftButton) {
    // A move names no button of its own; what is held down travels in the buttons argument, and
    // that is what tells a drag from a plain move.
    QMouseEvent e(QEvent::MouseMove, p, Qt::NoButton, buttons, Qt::NoModifier);
    return send(&e);
  }
  bool release(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseButtonRelease, p, button, Qt::NoButton, Qt::NoModifier);
    return send(&e);
  }
  bool wheel(QPoint p, int delta) {
    // The delta goes in as the vertical angle, where 120 is one notch of an ordinary wheel; the
    // pixel delta stays empty.
    QWheelEvent e(QPointF(p), QPointF(widget->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    return send(&e);
  }
  bool key(int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    return send(&e);
  }
  Coord sceneAt(QPoint p) { return camera().screenTo3DWorld(Coord(p.x(), p.y(), 0)); }

  MousePanNZoomNavigator navigator;
};

// Compares x and y only, so a difference in depth does not fail a test.
void expectNear(const Coord& a, const Coord& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a[0], b[0], tolerance);
  EXPECT_NEAR(a[1], b[1], tolerance);
}

TEST_F(NavigatorTest, DragMovesTheScenePointUnderThePointerWithIt) {
  const QPoint from(100, 100), to(160, 70);
  const Coord grabbed = sceneAt(from);
  EXPECT_TRUE(press(from));
  // The intermediate move makes the pan add up over two steps: (30, -10) and then (30, -20) must
  // equal one drag by (60, -30).
  EXPECT_TRUE(move(QPoint(130, 90)));
  EXPECT_TRUE(move(to));
  EXPECT_TRUE(release(to));
  expectNear(sceneAt(to), grabbed);

  // After the release, a move without a button is not a drag.
  const Coord center = camera().getCenter();
  EXPECT_FALSE(move(QPoint(10, 10), Qt::NoButton));
  EXPECT_EQ(camera().getCenter(), center);
}

TEST_F(NavigatorTest, MiddleButtonDragPansToo) {
  const QPoint from(200, 150), to(180, 190);
  const Coord grabbed = sceneAt(from);
  EXPECT_TRUE(press(from, Qt::MiddleButton));
  EXPECT_TRUE(move(to, Qt::MiddleButton));
  // Checked while the button is still down, so the camera has to follow each move and not wait for
  // the release.
  expectNear(sceneAt(to), grabbed);
}

struct WheelCase {
  const char* name;
  int delta;
  double expectedFactor;
};

class NavigatorWheel : public NavigatorTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(NavigatorWheel, ZoomsAboutThePointer) {
  const WheelCase& c = GetParam();
  const QPoint at(300, 80);
  const Coord under = sceneAt(at);
  const double zoom = camera().getZoomFactor();
  EXPECT_TRUE(wheel(at, c.delta));
  // The factor is 1.25 to the power delta / 120: 240 gives 1.25 * 1.25 = 1.5625, and 60 gives the
  // square root of 1.25.
  EXPECT_NEAR(camera().getZoomFactor() / zoom, c.expectedFactor, 1e-9);
  expectNear(sceneAt(at), under);
}

INSTANTIATE_TEST_SUITE_P(Navigator, NavigatorWheel,
                         ::testing::Values(WheelCase{"OneNotchIn", 120, 1.25}, WheelCase{"OneNotchOut", -120, 1 / 1.25},
                                           WheelCase{"TwoNotchesIn", 240, 1.5625},
                                           WheelCase{"HalfNotch", 60, std::sqrt(1.25)}),
                         [](const ::testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

TEST_F(NavigatorTest, KeysPanAndZoom) {
  const Coord center = camera().getCenter();
  const double zoom = camera().getZoomFactor();
  EXPECT_TRUE(key(Qt::Key_Plus));
  EXPECT_NEAR(camera().getZoomFactor(), zoom * 1.25, 1e-9);
  EXPECT_TRUE(key(Qt::Key_Minus));
  EXPECT_NEAR(camera().getZoomFactor(), zoom, 1e-9);

  // Left shows what lies to the left: the scene moves right, the centre left.
  EXPECT_TRUE(key(Qt::Key_Left));
  EXPECT_LT(camera().getCenter()[0], center[0]);
  // Right has to undo Left exactly, so both keys must pan by the same distance at the same zoom.
  EXPECT_TRUE(key(Qt::Key_Right));
  expectNear(camera().getCenter(), center);
  EXPECT_TRUE(key(Qt::Key_Up));
  EXPECT_GT(camera().getCenter()[1], center[1]);
  EXPECT_TRUE(key(Qt::Key_Down));
  expectNear(camera().getCenter(), center);
}

TEST_F(NavigatorTest, EventsItDoesNotHandlePassOnAndLeaveTheCamera) {
  const Coord center = camera().getCenter();
  const double zoom = camera().getZoomFactor();
  EXPECT_FALSE(press(QPoint(50, 50), Qt::RightButton));
  EXPECT_FALSE(move(QPoint(60, 60), Qt::RightButton));
  EXPECT_FALSE(move(QPoint(70, 60), Qt::NoButton));
  // The refused right-button press must not have started a drag, or this release would end one and
  // be consumed.
  EXPECT_FALSE(release(QPoint(70, 60))); // no drag in progress
  EXPECT_FALSE(key(Qt::Key_A));
  EXPECT_FALSE(wheel(QPoint(10, 10), 0));
  QEvent other(QEvent::Enter);
  EXPECT_FALSE(send(&other));

  // An event of an object that is not a GL widget.
  QWidget plain;
  QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
  // The same key is consumed on the GL widget, so the watched object alone decides the answer
  // here.
  EXPECT_FALSE(navigator.eventFilter(&plain, &plus));

  // Exact comparison: a refused event may not even move the camera and move it back with a
  // rounding error.
  EXPECT_EQ(camera().getCenter(), center);
  EXPECT_EQ(camera().getZoomFactor(), zoom);
}

TEST_F(NavigatorTest, InstalledOnTheWidgetItReceivesRealEvents) {
  widget->installEventFilter(&navigator);
  const double zoom = camera().getZoomFactor();
  QTest::keyClick(widget.get(), Qt::Key_Plus);
  EXPECT_NEAR(camera().getZoomFactor(), zoom * 1.25, 1e-9);
  // The navigator belongs to the derived fixture and is destroyed before the members of the base
  // class, so it is taken off first.
  widget->removeEventFilter(&navigator);
}

} // namespace
} // namespace zvr::test
