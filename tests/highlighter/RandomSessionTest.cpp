// A long random session: moves, presses, wheels, releases, panel changes, view changes and
// replacements of the shown graph by generated graphs (self-loops, multi-edges, isolated nodes,
// nodes on top of each other, zero sizes), with the invariants checked after every event. Run
// under the sanitizer build it also checks that nothing is read after release or leaked.
//
// ZAVORA_RANDOM_SESSION_EVENTS overrides the number of events (100000 by default).
#include "HighlighterTestSupport.h"

#include "host/core/DoubleProperty.h"
#include "host/gui/QtGlSceneZoomAndPanAnimator.h"
#include "host/ogl/AdditionalGlSceneAnimation.h"

#include <QKeyEvent>

#include <cstdlib>
#include <random>

namespace zvr::test {
namespace {

std::unique_ptr<TestGraph> randomGraph(std::mt19937& rng) {
  std::uniform_int_distribution<int> nodeCount(1, 60);
  const int n = nodeCount(rng);
  std::uniform_real_distribution<float> coordinate(-20.f, 30.f);
  std::uniform_real_distribution<float> size(0.5f, 3.f);
  std::uniform_int_distribution<int> colour(0, 255);
  std::vector<NodeRow> nodes;
  for (int i = 0; i < n; ++i) {
    NodeRow row{Coord(coordinate(rng), coordinate(rng), 0), Color(colour(rng), colour(rng), colour(rng)), size(rng)};
    if (i > 0 && rng() % 10 == 0) row.position = nodes[rng() % i].position; // on top of another node
    if (rng() % 25 == 0) row.size = 0.f;
    nodes.push_back(row);
  }
  std::uniform_int_distribution<int> edgeCount(0, 3 * n);
  std::uniform_int_distribution<int> end(0, n - 1);
  std::vector<EdgeRow> edges;
  const int m = edgeCount(rng);
  for (int i = 0; i < m; ++i) {
    EdgeRow e{end(rng), end(rng)};
    if (rng() % 4 == 0) e.bends = {Coord(coordinate(rng), coordinate(rng), 0)};
    edges.push_back(e);
  }
  auto graph = std::make_unique<TestGraph>(nodes, edges);
  auto* rank = graph->graph->getLocalProperty<DoubleProperty>("rank");
  std::uniform_real_distribution<double> value(0, 10);
  for (node v : graph->nodes) rank->setNodeValue(v, value(rng));
  return graph;
}

/// Runs a body from inside a zoom-and-pan flight, so that every flight the body starts jumps to
/// its end at once instead of taking its second (the fades still take their half second).
class RunInsideAFlight : public AdditionalGlSceneAnimation {
public:
  explicit RunInsideAFlight(std::function<void()> body) : body(std::move(body)) {}
  void animationStep(int) override {
    if (ran) return;
    ran = true;
    body();
  }
  std::function<void()> body;
  bool ran = false;
};

class RandomSession : public HighlighterFixture {
protected:
  int eventCount() const {
    const char* text = std::getenv("ZAVORA_RANDOM_SESSION_EVENTS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 100000;
  }

  QPoint randomPoint() {
    // Mostly where a node is seen (the overlay's place when it moved it), sometimes anywhere.
    if (rng() % 3 != 0 && !shown->nodes.empty()) {
      const node n = shown->nodes[rng() % shown->nodes.size()];
      QPointF p;
      if (widget->nodeScreenPosition(n, p)) return p.toPoint() + QPoint(int(rng() % 3) - 1, int(rng() % 3) - 1);
    }
    return QPoint(int(rng() % unsigned(widget->width() + 20)) - 10, int(rng() % unsigned(widget->height() + 20)) - 10);
  }

  void check(int step, const char* what) {
    SCOPED_TRACE(::testing::Message() << "event " << step << " (" << what << ")");
    if (access.brought()) {
      ASSERT_TRUE(access.locked());
      ASSERT_EQ(access.dist(), 1u);
    }
    ASSERT_GE(access.dist(), 1u);
    if (access.centre().isValid()) {
      ASSERT_TRUE(access.hasObjects());
    }
    ASSERT_FALSE(access.animationRunning());
  }

  void replaceGraph() {
    const std::size_t index = rng() % pool.size();
    if (pool[index].get() != shown && rng() % 2 == 0) pool[index] = randomGraph(rng); // the old one is deleted
    shown = pool[index].get();
    view->setGraph(shown->graph.get());
    if (rng() % 2 == 0) widget->redraw(); // a repaint before the highlighter hears of it
  }

  std::mt19937 rng{20261220};
  std::vector<std::unique_ptr<TestGraph>> pool;
  TestGraph* shown = nullptr;
};

TEST_F(RandomSession, InvariantsHoldAfterEveryEvent) {
  for (int i = 0; i < 4; ++i) pool.push_back(randomGraph(rng));
  pool.push_back(std::make_unique<TestGraph>(starGraph()));
  shown = pool.back().get();
  view->setGraph(shown->graph.get());
  frameGraph();
  widget->resize(160, 160);
  panel->bagAnimation2->setChecked(true);

  const int total = eventCount();
  int fadesLeft = 3; // bring-and-go with animation 1 waits on two real fades
  std::map<std::string, int> counts;
  RunInsideAFlight session([&] {
    for (int step = 0; step < total && !HasFatalFailure(); ++step) {
      const unsigned int dice = rng() % 1000;
      const char* what;
      if (dice < 520) {
        what = "move";
        move(randomPoint(), rng() % 10 == 0 ? Qt::LeftButton : Qt::NoButton);
      } else if (dice < 740) {
        what = "press";
        if (panel->bagAnimation1->isChecked() && --fadesLeft < 0) panel->bagAnimation2->setChecked(true);
        press(randomPoint());
      } else if (dice < 860) {
        what = "wheel";
        static const int deltas[] = {120, -120, 60, -240, 240, 0, -60, 360};
        wheel(randomPoint(), deltas[rng() % 8]);
      } else if (dice < 930) {
        what = "other input";
        switch (rng() % 5) {
        case 0: release(randomPoint()); break;
        case 1: doubleClick(randomPoint()); break;
        case 2: press(randomPoint(), Qt::RightButton, Qt::RightButton); break;
        case 3: press(randomPoint(), Qt::LeftButton, Qt::LeftButton | Qt::MiddleButton); break;
        default: {
          QKeyEvent key(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
          filter(key);
        }
        }
      } else if (dice < 975) {
        what = "panel";
        switch (rng() % 8) {
        case 0: panel->outputEdgesRB->setChecked(true); break;
        case 1: panel->inputEdgesRB->setChecked(true); break;
        case 2: panel->allEdgesRB->setChecked(true); break;
        case 3: panel->computeReachableSGCB->setChecked(rng() % 4 == 0); break;
        case 4: panel->displayEdgesCB->setChecked(rng() % 2 == 0); break;
        case 5:
          panel->setNumberOfNodes(rng() % 3 == 0 ? int(rng() % 6) : 0);
          if (panel->propertyName->count() == 0) panel->setPropertyToUse("rank");
          break;
        case 6: (rng() % 20 == 0 && fadesLeft > 0 ? panel->bagAnimation1 : panel->bagAnimation2)->setChecked(true); break;
        default: panel->applyButton->click(); break;
        }
      } else if (dice < 995) {
        what = "graph replaced";
        replaceGraph();
      } else {
        what = "view changed";
        highlighter->viewChanged(view.get());
      }
      ++counts[what];
      check(step, what);
      if (step % 20000 == 0) QCoreApplication::processEvents();
    }
  });
  GlMainWidget outer; // a hidden widget flies while the session runs
  QtGlSceneZoomAndPanAnimator flight(&outer, BoundingBox(Coord(0, 0, 0), Coord(1, 1, 0)));
  flight.setAdditionalGlSceneAnimation(&session);
  flight.animateZoomAndPan();
  ASSERT_TRUE(session.ran);
  for (const auto& c : counts) std::printf("  %s: %d\n", c.first.c_str(), c.second);
  // The session drew every kind of event: the rarest has one chance in 200, so a session of the
  // default length draws each hundreds of times (a short one set by the environment may miss some).
  if (total >= 10000) {
    for (const char* kind : {"move", "press", "wheel", "other input", "panel", "graph replaced", "view changed"})
      EXPECT_GT(counts[kind], 0) << kind;
  }

  // Leave the view on the star graph, then let the highlighter notice before the pool goes.
  view->setGraph(pool.back()->graph.get());
  move(emptyPoint());
  view.reset();
}

} // namespace
} // namespace zvr::test
