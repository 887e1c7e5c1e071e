// The highlighter's event handling as tables: every case of a left press and of the state
// transitions, the wheel, hover colouring, events that are not consumed, graph replacement, and
// the animations' effect on input.
#include "HighlighterTestSupport.h"

#include "host/gui/MousePanNZoomNavigator.h"
#include "host/gui/QtGlSceneZoomAndPanAnimator.h"
#include "interactors/NeighborhoodHighlighterInteractor/GraphLayoutMorphing.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <functional>

namespace zvr::test {
namespace {

// These tests bring the highlighter into a known state by feeding it moves, presses and wheel
// turns, then read its internals through `access`. The helpers build on each other: hovering comes
// first, the lock needs a hovered centre, and the bring needs a lock with the pointer on that
// centre. The derived fixtures run tables of such states and compare consumption, state and the
// number of frames drawn. A failed ASSERT in a helper leaves only that helper, so the table tests
// look for a fatal failure after the setup, before trusting the state.
class Events : public HighlighterFixture {
public:
  // An empty body makes the fixture a concrete class, so a test can also create one by hand, as
  // the wheel test does for each of its rows.
  void TestBody() override {}

  /// Hovering C: its neighbourhood is built, nothing locked.
  void hoverCentre() {
    ASSERT_TRUE(move(screenOf(C)));
    ASSERT_EQ(access.centre(), nodeOf(C));
  }
  /// Locked on C with the pointer last over `over` (a node index, or -1 for empty space).
  void lockedOver(int over) {
    hoverCentre();
    ASSERT_TRUE(press(screenOf(C)));
    ASSERT_TRUE(access.locked());
    pointAt(over);
  }
  /// Brought: C's neighbours on the circle (a real bring), pointer last over `over`.
  void broughtOver(int over) {
    // The pointer has to be on the centre here: on a locked highlighter at distance 1 the next
    // press brings only when the target is the centre. With another neighbour as target it would
    // move the centre there instead.
    lockedOver(C);
    ASSERT_TRUE(press(seenAt(C)));
    ASSERT_TRUE(access.brought());
    pointAt(over);
  }
  // Call this only once the highlighter is locked: moves while unlocked change the centre and
  // leave the target unset, so the check on the target would fail for a node.
  void pointAt(int over) {
    ASSERT_TRUE(move(over < 0 ? emptyPoint() : seenAt(over)));
    ASSERT_EQ(access.target(), over < 0 ? node() : nodeOf(over));
  }
  // A node that is not in the graph's list gives the list's size, which is not a usable index, so
  // pass only nodes of the fixture's graph.
  int indexOf(node n) const { return int(std::find(graph.nodes.begin(), graph.nodes.end(), n) - graph.nodes.begin()); }

  // Rules that hold between events: a bring exists only under a lock and at distance 1, the
  // distance never falls below 1, and a valid centre has its neighbourhood objects. The test that
  // calls cleanup() by hand breaks the last rule on purpose and so does not call this.
  void checkInvariants() {
    if (access.brought()) {
      EXPECT_TRUE(access.locked());
      EXPECT_EQ(access.dist(), 1u);
    }
    EXPECT_GE(access.dist(), 1u);
    if (access.centre().isValid()) {
      EXPECT_TRUE(access.hasObjects());
    }
  }

  // A snapshot for showing that an event changed nothing. It covers the lock, the bring, the three
  // nodes and the distance; changed layouts or colours would not show in the comparison.
  struct State {
    bool locked, brought;
    node centre, target, selected;
    unsigned int dist;
    bool operator==(const State& o) const {
      return locked == o.locked && brought == o.brought && centre == o.centre && target == o.target &&
             selected == o.selected && dist == o.dist;
    }
  };
  State state() const {
    return State{access.locked(), access.brought(), access.centre(), access.target(), access.selected(), access.dist()};
  }
};

// ---- the left-press table -------------------------------------------------------------------

enum class Redraw { NO, YES, ANIMATION };

struct PressRow {
  const char* name;
  std::function<void(Events&)> setup;
  // After the press:
  bool locked, brought;
  int centre; // node index, or -1 for none
  unsigned int dist;
  // NO stands for no frame, YES for exactly one, and ANIMATION for more than two, so an
  // animation's exact number of frames may change without breaking the table.
  Redraw redraw;
};

class PressRows : public Events, public ::testing::WithParamInterface<PressRow> {};

TEST_P(PressRows, LeftPress) {
  const PressRow& row = GetParam();
  row.setup(*this);
  if (HasFatalFailure()) return;
  // The press goes where the remembered target is seen, or to empty space without one. In the
  // first row the centre is hovered but there is no target, so the press lands on empty space and
  // still locks C: the outcome follows from the remembered centre and target, not from the place
  // of the press.
  const QPoint where = access.target().isValid() ? seenAt(indexOf(access.target())) : emptyPoint();
  // Counted after the setup, so that the frames of its own moves and presses are left out.
  const int before = frames->count();
  EXPECT_TRUE(press(where)); // a handled left press is always consumed
  EXPECT_EQ(access.locked(), row.locked);
  EXPECT_EQ(access.brought(), row.brought);
  EXPECT_EQ(access.centre(), row.centre < 0 ? node() : nodeOf(row.centre));
  EXPECT_EQ(access.dist(), row.dist);
  EXPECT_EQ(panel->distanceLineEdit->text(), QString::number(row.dist));
  switch (row.redraw) {
  case Redraw::NO:
    EXPECT_EQ(framesSince(before), 0);
    break;
  case Redraw::YES:
    EXPECT_EQ(framesSince(before), 1);
    break;
  case Redraw::ANIMATION:
    EXPECT_GT(framesSince(before), 2);
    break;
  }
  checkInvariants();
  // Nothing waits between the press and this check: a press that starts an animation returns only
  // when the animation has ended.
  EXPECT_FALSE(access.animationRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PressRows,
    ::testing::Values(
        PressRow{"centreValidNotLocked_locks", [](Events& t) { t.hoverCentre(); }, true, false, C, 1, Redraw::NO},
        PressRow{"lockedTargetInvalid_unlocks", [](Events& t) { t.lockedOver(-1); }, false, false, -1, 1,
                 Redraw::YES},
        PressRow{"lockedTargetCentreDist1_brings", [](Events& t) { t.lockedOver(C); }, true, true, C, 1,
                 Redraw::ANIMATION},
        PressRow{"lockedTargetCentreDist2_nothing",
                 [](Events& t) {
                   t.lockedOver(C);
                   // One full notch takes the distance from 1 to 2. Apart from that, the row
                   // equals the one that brings, so it shows that the distance alone keeps the
                   // press from doing anything.
                   ASSERT_TRUE(t.wheel(t.seenAt(C), 120));
                   ASSERT_EQ(t.access.dist(), 2u);
                   t.pointAt(C);
                 },
                 true, false, C, 2, Redraw::NO},
        PressRow{"lockedTargetOther_recentres", [](Events& t) { t.lockedOver(A); }, true, false, A, 1,
                 Redraw::YES},
        PressRow{"broughtTargetInvalid_unlocks", [](Events& t) { t.broughtOver(-1); }, false, false, -1, 1,
                 Redraw::YES},
        PressRow{"broughtTargetCentre_goesBack", [](Events& t) { t.broughtOver(C); }, true, false, C, 1,
                 Redraw::ANIMATION},
        PressRow{"broughtTargetOther_bringsAndGoes", [](Events& t) { t.broughtOver(A); }, true, true, A, 1,
                 Redraw::ANIMATION},
        PressRow{"noCentreNoTarget_unlocks",
                 [](Events& t) {
                   t.lockedOver(-1);
                   // The row's own press is thus the second one. It finds nothing left to unlock
                   // and still draws one frame.
                   ASSERT_TRUE(t.press(t.emptyPoint())); // unlocked: no centre, no target
                   ASSERT_FALSE(t.access.centre().isValid());
                 },
                 false, false, -1, 1, Redraw::YES},
        PressRow{"noCentreTargetValid_recentres",
                 [](Events& t) {
                   // A target without a centre: what a press on empty space leaves when the
                   // target was kept; set directly, since moves while unlocked never set it.
                   t.lockedOver(A);
                   // Clearing the lock and the centre leaves A as the target. The press then makes
                   // A the centre without locking it, unlike a press on a neighbour under a lock,
                   // which keeps the lock.
                   t.access.setLocked(false);
                   t.access.setCentre(node());
                 },
                 false, false, A, 1, Redraw::YES}),
    [](const ::testing::TestParamInfo<PressRow>& info) { return std::string(info.param.name); });

// ---- events that are not consumed, in every state -----------------------------------------

struct StateSetup {
  const char* name;
  std::function<void(Events&)> setup;
};

const std::vector<StateSetup> allStates = {
    {"hoveringNothing", [](Events& t) { ASSERT_TRUE(t.move(t.emptyPoint())); }},
    {"hoveringCentre", [](Events& t) { t.hoverCentre(); }},
    {"lockedOverCentre", [](Events& t) { t.lockedOver(C); }},
    {"lockedOverNeighbour", [](Events& t) { t.lockedOver(A); }},
    {"broughtOverNeighbour", [](Events& t) { t.broughtOver(B); }},
};

class StateRows : public Events, public ::testing::WithParamInterface<StateSetup> {};

TEST_P(StateRows, ReleasesDoubleClicksOtherButtonsAndOtherEventsAreNotConsumed) {
  GetParam().setup(*this);
  if (HasFatalFailure()) return;
  // Taken once for the whole series: each event below must leave the state as it is, so a single
  // comparison at the end covers them all.
  const State before = state();
  const int framesBefore = frames->count();
  const QPoint p = seenAt(C);
  EXPECT_FALSE(release(p));
  EXPECT_FALSE(doubleClick(p));
  EXPECT_FALSE(press(p, Qt::RightButton, Qt::RightButton));
  // The left button counts only when it is the sole button held. With the right one down as well,
  // the press is left to others.
  EXPECT_FALSE(press(p, Qt::LeftButton, Qt::LeftButton | Qt::RightButton));
  EXPECT_FALSE(press(p, Qt::MiddleButton, Qt::MiddleButton));
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
  EXPECT_FALSE(filter(key));
  QEvent enter(QEvent::Enter);
  EXPECT_FALSE(filter(enter));
  EXPECT_TRUE(state() == before);
  EXPECT_EQ(framesSince(framesBefore), 0);
}

TEST_P(StateRows, EveryMouseMoveIsConsumedAndRedraws) {
  GetParam().setup(*this);
  if (HasFatalFailure()) return;
  // The points are worked out once, before the first move. They include F, which no edge joins to
  // the others, and two positions outside the widget, which must be handled like empty space.
  for (const QPoint& p : {seenAt(C), seenAt(A), emptyPoint(), seenAt(F), QPoint(-5, -5), QPoint(100000, 3)}) {
    const int before = frames->count();
    EXPECT_TRUE(move(p));
    // Exactly one frame is drawn even when the move changes neither the centre nor the target. The
    // drag below may draw too, but the count is taken anew on each pass.
    EXPECT_EQ(framesSince(before), 1);
    EXPECT_TRUE(move(p, Qt::LeftButton)); // a drag is a move too
    checkInvariants();
  }
}

INSTANTIATE_TEST_SUITE_P(States, StateRows, ::testing::ValuesIn(allStates),
                         [](const ::testing::TestParamInfo<StateSetup>& info) { return std::string(info.param.name); });

// ---- the transition table: moves -------------------------------------------------------------

using Moves = Events;

TEST_F(Moves, HoveringRebuildsOnlyWhenThePickedNodeChanges) {
  ASSERT_TRUE(move(screenOf(A)));
  EXPECT_EQ(access.centre(), nodeOf(A));
  EXPECT_EQ(access.selected(), nodeOf(A));
  // A rebuild would replace this impossible position with the graph's own, so finding it again
  // after the next move proves that the neighbourhood was kept.
  access.layout()->setNodeValue(nodeOf(A), Coord(77, 77, 0)); // marks this build
  ASSERT_TRUE(move(screenOf(A) + QPoint(1, 0)));             // same node: no rebuild
  EXPECT_EQ(access.layout()->getNodeValue(nodeOf(A)), Coord(77, 77, 0));
  ASSERT_TRUE(move(emptyPoint())); // nothing under the pointer: the neighbourhood goes
  EXPECT_FALSE(access.centre().isValid());
  EXPECT_TRUE(access.hasNoObjects());
  EXPECT_FALSE(access.selected().isValid());
  ASSERT_TRUE(move(screenOf(F))); // an isolated node: itself alone
  EXPECT_EQ(access.view()->nodes().size(), 1u);
}

TEST_F(Moves, LockedHoverColoursCentreBlueNeighbourGreenAndEmptySpaceRestores) {
  lockedOver(C);
  const Color blue(0, 0, 255, 255), green(0, 255, 0, 255);
  EXPECT_EQ(access.colors()->getNodeValue(nodeOf(C)), blue);
  pointAt(A);
  EXPECT_EQ(access.colors()->getNodeValue(nodeOf(A)), green);
  // Only the node under the pointer carries a highlight colour: going to A must give C its own
  // colour back.
  EXPECT_EQ(access.colors()->getNodeValue(nodeOf(C)), graph.colors->getNodeValue(nodeOf(C)));
  pointAt(-1);
  for (node n : iterate(access.view()->getNodes()))
    EXPECT_EQ(access.colors()->getNodeValue(n), graph.colors->getNodeValue(n));
  EXPECT_FALSE(access.target().isValid());
  // The colours show on screen.
  pointAt(B);
  const QImage image = widget->renderToImage();
  EXPECT_TRUE(sameColor(image.pixel(seenAt(B)), green, 6));
  // Over an edge of the overlay: no node, so no target.
  ASSERT_TRUE(move(screenOfScene(Coord(0, 5, 0))));
  EXPECT_FALSE(access.target().isValid());
}

TEST_F(Moves, LockedMovesDoNotFollowThePointer) {
  // Starting with A as the target makes the last check meaningful: the move to F has to clear a
  // valid target, not merely leave an unset one alone.
  lockedOver(A);
  ASSERT_TRUE(move(screenOf(F)));
  EXPECT_EQ(access.centre(), nodeOf(C));
  EXPECT_FALSE(access.target().isValid()); // F is not in C's neighbourhood
}

// ---- the wheel ---------------------------------------------------------------------------------

struct WheelRow {
  const char* name;
  unsigned int startDist;
  int delta;
  unsigned int expectedDist;
};

class WheelRows : public Events, public ::testing::WithParamInterface<WheelRow> {};

TEST_P(WheelRows, OverTheLockedCentre) {
  const WheelRow& row = GetParam();
  lockedOver(C);
  // The lock starts at distance 1, so startDist - 1 notches are needed: two of them for a start at
  // 3.
  for (unsigned int d = 1; d < row.startDist; ++d) ASSERT_TRUE(wheel(seenAt(C), 120));
  ASSERT_EQ(access.dist(), row.startDist);
  const int before = frames->count();
  EXPECT_TRUE(wheel(seenAt(C), row.delta));
  // The distance changes by the delta divided by 120, cut towards zero, and stops at 1. So 60 and
  // -60 change nothing, 1200 adds ten steps and gives 11, and -240 from 3 gives 1, as it does from
  // 1.
  EXPECT_EQ(access.dist(), row.expectedDist);
  EXPECT_EQ(panel->distanceLineEdit->text(), QString::number(row.expectedDist));
  // One frame is drawn for each wheel event over the locked centre, even when the distance stays
  // as it was.
  EXPECT_EQ(framesSince(before), 1);
  EXPECT_EQ(access.view()->getCurrentDist(), row.expectedDist);
  ASSERT_TRUE(access.hasObjects());
  // The composite must show the view that was just recomputed, or the overlay would go on drawing
  // the old neighbourhood.
  EXPECT_EQ(access.composite()->getGraph(), access.view());
  EXPECT_TRUE(access.locked());
  EXPECT_FALSE(access.brought());
  // The neighbourhood follows: E joins at distance 2.
  EXPECT_EQ(access.view()->isElement(nodeOf(E)), row.expectedDist >= 2);
  for (node n : access.view()->nodes()) EXPECT_EQ(access.layout()->getNodeValue(n), graph.layout->getNodeValue(n));
}

INSTANTIATE_TEST_SUITE_P(Deltas, WheelRows,
                         ::testing::Values(WheelRow{"notchForward", 1, 120, 2}, WheelRow{"halfNotch", 1, 60, 1},
                                           WheelRow{"halfNotchBack", 2, -60, 2}, WheelRow{"notchBackAt1", 1, -120, 1},
                                           WheelRow{"twoNotchesBackAt1", 1, -240, 1},
                                           WheelRow{"twoNotchesBackAt3", 3, -240, 1},
                                           WheelRow{"notchBackAt2", 2, -120, 1}, WheelRow{"twoForward", 1, 240, 3},
                                           WheelRow{"fastForward", 1, 1200, 11}),
                         [](const ::testing::TestParamInfo<WheelRow>& info) { return std::string(info.param.name); });

using Wheel = Events;

TEST_F(Wheel, HalfNotchStillRecomputesTheNeighbourhood) {
  lockedOver(C);
  // The wrong position and colour serve as markers. Half a notch leaves the distance at 1, so if
  // they are gone afterwards the neighbourhood was recomputed all the same.
  access.layout()->setNodeValue(nodeOf(A), Coord(50, 50, 0));
  access.colors()->setNodeValue(nodeOf(A), Color(1, 1, 1));
  EXPECT_TRUE(wheel(seenAt(C), 60));
  EXPECT_EQ(access.layout()->getNodeValue(nodeOf(A)), Coord(10, 0, 0));
  EXPECT_EQ(access.colors()->getNodeValue(nodeOf(A)), graph.colors->getNodeValue(nodeOf(A)));
}

TEST_F(Wheel, NotConsumedElsewhereOrInOtherStates) {
  struct Row {
    const char* name;
    std::function<void(Events&)> setup;
    std::function<QPoint(Events&)> where;
  };
  const std::vector<Row> rows = {
      {"locked, over a neighbour", [](Events& t) { t.lockedOver(C); }, [](Events& t) { return t.seenAt(A); }},
      {"locked, over empty space", [](Events& t) { t.lockedOver(C); }, [](Events& t) { return t.emptyPoint(); }},
      {"locked, over a node outside", [](Events& t) { t.lockedOver(C); }, [](Events& t) { return t.seenAt(F); }},
      {"hovering the centre", [](Events& t) { t.hoverCentre(); }, [](Events& t) { return t.seenAt(C); }},
      {"brought, over the centre", [](Events& t) { t.broughtOver(C); }, [](Events& t) { return t.seenAt(C); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a fixture of its own, so no lock or bring carries over from the row before.
    // GoogleTest runs SetUp and TearDown only for the fixture of the running test, hence the calls
    // by hand on this one.
    Events t;
    t.SetUp();
    row.setup(t);
    if (HasFatalFailure()) return;
    const State before = t.state();
    const int framesBefore = t.frames->count();
    // An unconsumed wheel event stays available to the interactors below, which is how the
    // navigator comes to zoom when the pointer is not on a locked centre.
    EXPECT_FALSE(t.wheel(row.where(t), 120));
    EXPECT_TRUE(t.state() == before);
    EXPECT_EQ(t.framesSince(framesBefore), 0);
    EXPECT_EQ(t.panel->distanceLineEdit->text(), "1");
    t.TearDown();
  }
}

// ---- bring, go back, bring and go -------------------------------------------------------------

using Bring = Events;

TEST_F(Bring, ClickOnTheLockedCentreBringsThenSendsBack) {
  lockedOver(C);
  ASSERT_TRUE(press(seenAt(C)));
  ASSERT_TRUE(access.brought());
  // The working layout is the circle layout, and that is where the neighbours are seen.
  for (node n : access.view()->nodes()) {
    EXPECT_EQ(access.layout()->getNodeValue(n), access.circleLayout()->getNodeValue(n));
    // The place where a node is seen follows the working layout, so presses on brought nodes must
    // use seenAt; screenOf would not take them to the circle.
    EXPECT_EQ(seenAt(indexOf(n)), screenOfScene(access.circleLayout()->getNodeValue(n)));
  }
  EXPECT_EQ(access.circleLayout()->getNodeValue(nodeOf(A)), Coord(3, 0, 0)); // wc/2 + wm along +x
  // The camera framed the circle box.
  const BoundingBox visible = widget->getScene()->getLayer("Main")->getCamera().getVisibleBox();
  // Only the smaller side of the visible box is compared with the circle's box. In a window that
  // is not square the other side shows more of the scene.
  EXPECT_NEAR(std::min(visible.width(), visible.height()), access.circleBB().width(), 0.01f);
  // Second click on the centre: back to the graph's places.
  pointAt(C);
  // The place is asked for again because the flight moved the camera, so the centre may be at
  // another pixel than at the first click.
  ASSERT_TRUE(press(seenAt(C)));
  EXPECT_FALSE(access.brought());
  EXPECT_TRUE(access.locked());
  for (node n : access.view()->nodes()) EXPECT_EQ(access.layout()->getNodeValue(n), graph.layout->getNodeValue(n));
}

class BringAndGo : public Events, public ::testing::WithParamInterface<bool> {};

TEST_P(BringAndGo, EndsBroughtAroundTheNewCentre) {
  (GetParam() ? panel->bagAnimation1 : panel->bagAnimation2)->setChecked(true);
  // The style is chosen before the press that uses it. Both styles must end in the same state and
  // differ only in how they get there.
  broughtOver(A);
  ASSERT_TRUE(press(seenAt(A)));
  EXPECT_EQ(access.centre(), nodeOf(A));
  EXPECT_TRUE(access.locked());
  EXPECT_TRUE(access.brought());
  EXPECT_EQ(access.dist(), 1u);
  EXPECT_EQ(access.target(), nodeOf(A));
  EXPECT_EQ(access.alpha(), 200); // the fade, if any, came back
  ASSERT_TRUE(access.hasObjects());
  // The working layout was reached through animation steps, so its coordinates are compared with a
  // small tolerance instead of for equality.
  for (node n : access.view()->nodes())
    for (unsigned int i = 0; i < 3; ++i)
      EXPECT_NEAR(access.layout()->getNodeValue(n)[i], access.circleLayout()->getNodeValue(n)[i], 1e-4f);
  // E is joined to A and not to C, so at distance 1 it can be in the view only if the
  // neighbourhood was rebuilt around A.
  EXPECT_TRUE(access.view()->isElement(nodeOf(E)));
  // The new circle lies around A's place in the graph, (10, 0, 0), and not around (3, 0, 0), where
  // the first bring had put it.
  EXPECT_EQ(access.circleCenter(), Coord(10, 0, 0));
  // Input works again.
  EXPECT_TRUE(move(seenAt(E)));
  EXPECT_EQ(access.target(), nodeOf(E));
}

INSTANTIATE_TEST_SUITE_P(Styles, BringAndGo, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "animation1" : "animation2");
                         });

// ---- the shown graph replaced ----------------------------------------------------------------

using GraphChange = Events;

TEST_F(GraphChange, ReplacingTheGraphUnlocksReleasesAndForgetsItsIds) {
  broughtOver(A);
  const int offered = panel->propertyName->count();
  TestGraph other({{Coord(0, 0, 0), Color(10, 10, 10)}, {Coord(5, 0, 0), Color(20, 20, 20)}}, {{0, 1}});
  view->setGraph(other.graph.get());
  widget->redraw(); // a repaint before any event draws nothing stale
  // The highlighter drops what it holds of the old graph at its first event after the change, so
  // the checks on its state come after this move.
  EXPECT_TRUE(move(emptyPoint()));
  EXPECT_FALSE(access.locked());
  EXPECT_FALSE(access.brought());
  EXPECT_TRUE(access.hasNoObjects());
  EXPECT_FALSE(access.centre().isValid());
  EXPECT_FALSE(access.target().isValid());
  EXPECT_FALSE(access.selected().isValid());
  EXPECT_EQ(access.originalGraph(), other.graph.get());
  EXPECT_EQ(panel->propertyName->count(), offered); // the properties are not walked again
  // A press now finds neither a centre nor a target: it only unlocks.
  EXPECT_TRUE(press(emptyPoint()));
  EXPECT_TRUE(access.hasNoObjects());
  // Hovering works on the new graph.
  EXPECT_TRUE(move(screenOfScene(Coord(0, 0, 0))));
  EXPECT_EQ(access.centre(), other.nodes[0]);
  // The view goes back to the fixture's graph before `other` is destroyed at the end of the test,
  // and the move lets the highlighter release what it built on `other`.
  view->setGraph(graph.graph.get());
  EXPECT_TRUE(move(emptyPoint()));
}

TEST_F(GraphChange, OldGraphDeletedBeforeTheNextEvent) {
  // Held by pointer so that the graph can be destroyed in the middle of the test, while the
  // highlighter still has a locked neighbourhood built on it.
  auto other = std::make_unique<TestGraph>(starGraph());
  view->setGraph(other->graph.get());
  frameGraph();
  // The helper compares the centre with a node of the fixture's graph. That works here because
  // both graphs give their nodes the same ids.
  hoverCentre();
  ASSERT_TRUE(press(screenOf(C)));
  view->setGraph(graph.graph.get());
  // The order matters: the view has already left this graph, but the highlighter has had no event
  // since. The redraw and the move that follow must therefore manage without reading the deleted
  // graph.
  other.reset(); // the neighbourhood's graph is gone
  widget->redraw();
  EXPECT_TRUE(move(screenOf(A)));
  EXPECT_EQ(access.centre(), nodeOf(A));
  EXPECT_FALSE(access.locked());
}

TEST_F(GraphChange, NoGraphShownMakesTheToolInert) {
  hoverCentre();
  view->setGraph(nullptr);
  // Without a graph even moves are not consumed, unlike in the other states, so they pass on to
  // the remaining interactors.
  EXPECT_FALSE(move(screenOf(C)));
  EXPECT_FALSE(press(screenOf(C)));
  EXPECT_TRUE(access.hasNoObjects());
  EXPECT_TRUE(highlighter->draw(widget));
  view->setGraph(graph.graph.get());
  EXPECT_TRUE(move(screenOf(C)));
  EXPECT_EQ(access.centre(), nodeOf(C));
}

TEST_F(GraphChange, LockedWithoutNeighbourhoodIsHarmless) {
  lockedOver(C);
  access.cleanup(); // as if the objects were gone while the centre and the lock stayed
  // The lock and the centre alone are not enough for the wheel: with no neighbourhood to grow, the
  // event is left unconsumed.
  EXPECT_FALSE(wheel(seenAt(C), 120));
  EXPECT_TRUE(move(seenAt(C)));
  EXPECT_FALSE(access.target().isValid());
  EXPECT_TRUE(press(seenAt(C))); // unlocks
  EXPECT_FALSE(access.locked());
  EXPECT_FALSE(access.centre().isValid());
  EXPECT_TRUE(highlighter->draw(widget));
}

// ---- animations and input ----------------------------------------------------------------------

/// Records the mouse and wheel events that reach the widget's filters installed before it.
class InputRecorder : public QObject {
public:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      seen.push_back(e->type());
      break;
    default:
      break;
    }
    // Returning false lets the event go on, so recording does not change what the older filters
    // and the widget receive.
    return false;
  }
  std::vector<QEvent::Type> seen;
};

/// Sends every kind of mouse input to the widget at its first step.
class InputDuringFlight : public AdditionalGlSceneAnimation {
public:
  explicit InputDuringFlight(QWidget* w) : widget(w) {}
  void animationStep(int step) override {
    steps.push_back(step);
    // The input is sent once, at a step that lies inside the flight. sendEvent delivers at once,
    // so the local events are still alive when the filters handle them.
    if (step != 1) return;
    const QPoint p(10, 10);
    QMouseEvent moveEvent(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent pressEvent(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent releaseEvent(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent doubleEvent(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    const QPointF at(p);
    QWheelEvent wheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    for (QEvent* e : std::initializer_list<QEvent*>{&moveEvent, &pressEvent, &releaseEvent, &doubleEvent, &wheelEvent})
      QApplication::sendEvent(widget, e);
  }
  QWidget* widget;
  std::vector<int> steps;
};

using Flight = Events;

TEST_F(Flight, MouseInputIsSwallowedDuringTheFlightButNotTheWheelAndResumesAfter) {
  InputRecorder recorder;
  // Qt calls the filter installed last first. The recorder therefore sits ahead of the highlighter
  // and sees what it would consume, while a filter added for the duration of a flight comes ahead
  // of the recorder and can keep events from it.
  widget->installEventFilter(&recorder);
  InputDuringFlight input(widget);
  access.zoomAndPan(BoundingBox(Coord(0, 0, 0), Coord(5, 5, 0)), &input);
  ASSERT_FALSE(input.steps.empty());
  // zoomAndPan returns only after the last step, so the steps and the recorded events can be
  // checked without waiting.
  EXPECT_EQ(input.steps.back(), input.getNbAnimationSteps());
  EXPECT_EQ(recorder.seen, std::vector<QEvent::Type>({QEvent::Wheel}));
  recorder.seen.clear();
  QMouseEvent moveEvent(QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &moveEvent);
  EXPECT_EQ(recorder.seen, std::vector<QEvent::Type>({QEvent::MouseMove}));
  widget->removeEventFilter(&recorder);
}

TEST_F(Flight, MorphingRidesAlongToTheDestinationAndTheCameraFramesTheBox) {
  hoverCentre();
  // The circle layout and its box are filled in here. Both the morphing and the flight read them,
  // so this has to come first.
  access.computeCircle();
  GraphLayoutMorphing morphing(access.view(), access.originalLayout(), access.circleLayout(), access.layout());
  access.zoomAndPan(access.circleBB(), &morphing);
  for (node n : access.view()->nodes())
    for (unsigned int i = 0; i < 3; ++i)
      EXPECT_NEAR(access.layout()->getNodeValue(n)[i], access.circleLayout()->getNodeValue(n)[i], 1e-5f);
  const Coord centre = widget->getScene()->getLayer("Main")->getCamera().getCenter();
  EXPECT_NEAR(centre[0], access.circleBB().center()[0], 1e-3f);
  EXPECT_NEAR(centre[1], access.circleBB().center()[1], 1e-3f);
}

TEST_F(Flight, WithoutAnimationOnlyTheCameraMoves) {
  hoverCentre();
  const Coord before = access.layout()->getNodeValue(nodeOf(A));
  access.zoomAndPan(BoundingBox(Coord(100, 100, 0), Coord(110, 110, 0)), nullptr);
  EXPECT_EQ(access.layout()->getNodeValue(nodeOf(A)), before);
  const Coord centre = widget->getScene()->getLayer("Main")->getCamera().getCenter();
  // The camera ends at the middle of the box: (100 + 110) / 2 = 105.
  EXPECT_NEAR(centre[0], 105.f, 1e-3f);
}

TEST_F(Flight, TheHighlighterIgnoresEventsAndApplyWhileItAnimates) {
  lockedOver(C);
  // During the bring's flight (at its first frame), input reaches the highlighter's filter
  // directly, and Apply is clicked.
  std::vector<bool> during;
  bool sent = false;
  // The connection ends with this object. It is declared after the variables the lambda refers to,
  // so it is destroyed before them and no later frame can reach them.
  QObject context;
  QObject::connect(widget, &GlMainWidget::frameDrawn, &context, [&] {
    // Frames drawn outside the animation are passed over. The flag is set before any input is
    // sent, so a frame drawn by that input does not start the series again.
    if (sent || !access.animationRunning()) return;
    sent = true;
    during.push_back(wheel(seenAt(C), 120));
    during.push_back(press(seenAt(A)));
    during.push_back(move(emptyPoint()));
    panel->applyButton->click();
  });
  ASSERT_TRUE(press(seenAt(C)));
  EXPECT_TRUE(sent);
  EXPECT_EQ(during, std::vector<bool>({false, false, false}));
  EXPECT_TRUE(access.brought());
  // A wheel turn that got through would have made this 2, and the press on A would have moved the
  // centre there.
  EXPECT_EQ(access.dist(), 1u);
  EXPECT_EQ(access.centre(), nodeOf(C));
  checkInvariants();
}

} // namespace
} // namespace zvr::test

namespace zvr::test {
namespace {

// ---- end to end: real events through the widget, with the navigator installed first --------

class EndToEnd : public Events {
public:
  // Here events go through QApplication and the installed filters instead of straight to the
  // highlighter, so the order of the interactors and what each of them consumes count as well.
  void SetUp() override {
    Events::SetUp();
    // As the plug-in's interactor is made: the navigator first, the highlighter on top of it.
    composite->uninstall();
    // The composite is uninstalled first so that installing it again puts the filters on in the
    // new order: the navigator's goes on first and is asked last, and sees only what the
    // highlighter left.
    composite->push_front(new MousePanNZoomNavigator());
    composite->install(widget);
    // The pointer enters the widget: the highlighter's first event turns mouse tracking on, so
    // that moves without a button reach it.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
    ASSERT_TRUE(widget->hasMouseTracking());
  }
  // As Qt has it, `held` is the state after the event: it includes the button for a press and
  // leaves it out for a release.
  void send(QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, p, widget->mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
  }
  /// A user's click where the node is seen: a move there, a press, a release.
  void clickOn(int index) {
    // The move comes first because the press acts on the centre or target that the last move left.
    // The point is taken once, since the press may move both the node and the camera.
    const QPoint p = seenAt(index);
    send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  QRgb pixelAtScene(const Coord& c) {
    const QImage image = widget->renderToImage();
    return image.pixel(widget->sceneToScreen(c).toPoint());
  }
};

TEST_F(EndToEnd, TwoClicksBringTheNeighboursOntoTheCircleAndAThirdSendsThemBack) {
  clickOn(C); // hover and lock
  ASSERT_TRUE(access.locked());
  // The same gesture now has another effect: under the lock the move makes C the target, and the
  // press on it brings.
  clickOn(C); // bring
  ASSERT_TRUE(access.brought());
  for (int i : {A, B, D}) {
    const Coord brought = access.circleLayout()->getNodeValue(nodeOf(i));
    // Without this check the colour test below could pass for a neighbour that never left its
    // place.
    EXPECT_NE(brought, graph.layout->getNodeValue(nodeOf(i)));
    EXPECT_TRUE(sameColor(pixelAtScene(brought), onDisc(graph.colors->getNodeValue(nodeOf(i))), 6)) << "node " << i;
  }
  clickOn(C); // back
  EXPECT_FALSE(access.brought());
  EXPECT_TRUE(access.locked());
  for (int i : {A, B, D})
    EXPECT_TRUE(sameColor(pixelAtScene(graph.layout->getNodeValue(nodeOf(i))),
                          onDisc(graph.colors->getNodeValue(nodeOf(i))), 6))
        << "node " << i;
  // A wheel away from the centre is the navigator's: it zooms.
  const double zoomBefore = widget->getScene()->getLayer("Main")->getCamera().getZoomFactor();
  QWheelEvent wheelEvent(QPointF(emptyPoint()), QPointF(widget->mapToGlobal(emptyPoint())), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheelEvent);
  // The zoom shows that the event passed through the highlighter to the navigator, and the
  // unchanged distance below shows that only one of them acted on it.
  EXPECT_NE(widget->getScene()->getLayer("Main")->getCamera().getZoomFactor(), zoomBefore);
  EXPECT_EQ(access.dist(), 1u);
}

class EndToEndBringAndGo : public EndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(EndToEndBringAndGo, EndsBroughtAroundTheNewCentreAtDistanceOne) {
  (GetParam() == 1 ? panel->bagAnimation1 : panel->bagAnimation2)->setChecked(true);
  clickOn(C);
  clickOn(C);
  ASSERT_TRUE(access.brought());
  // A is clicked at its place on C's circle, since that is where it is seen after the bring.
  clickOn(A); // a brought neighbour
  EXPECT_EQ(access.centre(), nodeOf(A));
  EXPECT_TRUE(access.brought());
  EXPECT_TRUE(access.locked());
  EXPECT_EQ(access.dist(), 1u);
  // E, A's other neighbour, is drawn where A's circle layout puts it.
  const Coord e = access.circleLayout()->getNodeValue(nodeOf(E));
  EXPECT_TRUE(sameColor(pixelAtScene(e), onDisc(graph.colors->getNodeValue(nodeOf(E))), 6));
  // The overlay and the scene must agree on where E is, or a click on the drawn node would miss
  // it.
  EXPECT_EQ(seenAt(E), widget->sceneToScreen(e).toPoint());
}

INSTANTIATE_TEST_SUITE_P(Styles, EndToEndBringAndGo, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "animation" + std::to_string(info.param); });

} // namespace
} // namespace zvr::test
