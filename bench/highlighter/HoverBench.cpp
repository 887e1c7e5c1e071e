// The highlighter on a 1,000,000-node graph (each node joined to 3 random earlier nodes, plus two
// hubs joined to 2,000 nodes each; nodes on a 1,000 by 1,000 grid):
// - Hover: a mouse move onto a new node (pick, build of the neighbourhood, filling of its
//   layouts and colours, GL composite) against the neighbourhood view's construction alone for
//   the same centre, and against that construction plus the pick (measured alone); moving
//   between the two hubs, and between two nodes of ordinary degree (about 6 neighbours), where
//   the fixed cost of a new composite and five properties dominates;
// - Wheel: one wheel step over the locked hub (distance 1 to 2: overlay pick, the view's
//   update, refill, new GL composite) against the view's own updateWithDistance(2); and the
//   step back (2 to 1, a pick in the larger overlay) against updateWithDistance(1).
// - First hover after load: the first move onto the hub once the graph is shown anew (a new
//   composite, no picking index), against a later move onto the other hub; with the node index
//   built ahead on a worker thread at load (as the viewer does, the user moving a second later),
//   and without (the index built by the first hover, as before).
// For these the GL widget is not shown, so that a move's redraw costs nothing: only the work the
// move does is measured. Then the widget is shown (800 x 800) for:
// - Hover frame: a move between the hubs from the event to the finished frame (glFinish), the
//   scene kept, against the overlay's own drawing of the same neighbourhood; and the same move
//   with the scene drawn again for the frame (as before the scene was kept).
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighter.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/InteractorComposite.h"
#include "host/gui/NodeLinkDiagramView.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

namespace zvr {

struct NeighborhoodHighlighterTestAccess {
  static node centre(NeighborhoodHighlighter* h) { return h->neighborhoodGraphCentralNode; }
  static unsigned int dist(NeighborhoodHighlighter* h) { return h->neighborhoodDist; }
  static node pick(NeighborhoodHighlighter* h, int x, int y) { return h->selectNodeInOriginalGraph(h->glWidget, x, y); }
};
using Access = NeighborhoodHighlighterTestAccess;

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr unsigned int nodeCount = 1000000;
constexpr unsigned int side = 1000;
constexpr int width = 800, height = 800;

struct Fixture {
  std::unique_ptr<Graph> graph{newGraph()};
  NodeLinkDiagramView view;
  NeighborhoodHighlighterConfigWidget panel{nullptr};
  NeighborhoodHighlighter highlighter;
  node hub, otherHub, first, second;

  Fixture() {
    graph->reserveNodes(nodeCount);
    graph->addNodes(nodeCount);
    std::vector<node> nodes;
    nodes.reserve(nodeCount);
    for (node n : iterate(graph->getNodes())) nodes.push_back(n);
    std::mt19937 rng(17);
    std::vector<std::pair<node, node>> ends;
    ends.reserve(3 * nodeCount + 2000);
    for (unsigned int i = 1; i < nodeCount; ++i)
      for (int k = 0; k < 3; ++k) ends.emplace_back(nodes[i], nodes[std::uniform_int_distribution<unsigned int>(0, i - 1)(rng)]);
    hub = nodes[side * (side / 2) + side / 2];
    otherHub = nodes[side * (side / 2) + side / 2 + 5];
    for (int k = 0; k < 2000; ++k) ends.emplace_back(hub, nodes[rng() % nodeCount]);
    for (int k = 0; k < 2000; ++k) ends.emplace_back(otherHub, nodes[rng() % nodeCount]);
    graph->addEdges(ends);
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    for (unsigned int i = 0; i < nodeCount; ++i) layout->setNodeValue(nodes[i], Coord(float(i % side) * 2.f, float(i / side) * 2.f, 0));
    graph->getLocalProperty<SizeProperty>(propertyNames::SIZE)->setAllNodeValue(Size(1, 1, 1));
    first = nodes[side * (side / 2) + side / 2 + 3];
    second = nodes[side * (side / 2) + side / 2 - 3];

    GlMainWidget* widget = view.getGlMainWidget();
    widget->resize(width, height);
    view.setGraph(graph.get());
    widget->getScene()->setViewport(0, 0, width, height);
    // About 40 nodes across: each node is 20 pixels wide.
    const Coord c = layout->getNodeValue(hub);
    widget->getScene()->getLayer("Main")->getCamera().frame(BoundingBox(c - Coord(40, 40, 0), c + Coord(40, 40, 0)));
    highlighter.setConfigWidget(&panel);
    highlighter.viewChanged(&view);
    QEvent any(QEvent::Enter); // reads the shown graph
    highlighter.eventFilter(widget, &any);
  }
  GlMainWidget* widget() { return view.getGlMainWidget(); }
  QPoint screenOf(node n) {
    QPointF p;
    widget()->nodeLayoutScreenPosition(n, p);
    return p.toPoint();
  }
  // The events carry their screen position, as those of the window system do: without it Qt
  // asks the X server where the cursor is (a round trip that is no part of the move's work).
  bool move(node n) {
    const QPoint p = screenOf(n);
    QMouseEvent e(QEvent::MouseMove, p, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    return highlighter.eventFilter(widget(), &e);
  }
  bool press(node n) {
    const QPoint p = screenOf(n);
    QMouseEvent e(QEvent::MouseButtonPress, p, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    return highlighter.eventFilter(widget(), &e);
  }
  bool wheel(node n, int delta) {
    const QPointF p(screenOf(n));
    QWheelEvent e(p, p, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    return highlighter.eventFilter(widget(), &e);
  }
};

Fixture* fixture = nullptr;

// Draws the fixture's highlighter over the widget's frames, as its interactor would once
// installed (the fixture drives the highlighter's events itself).
class OverlayDrawer : public GLInteractorComposite {
public:
  OverlayDrawer() : GLInteractorComposite(QIcon(), "overlay") {}
  void draw(GlMainWidget* widget) override { fixture->highlighter.draw(widget); }
  bool isCompatible(const std::string&) const override { return true; }
  std::string name() const override { return "HoverBenchOverlay"; }
  std::string author() const override { return "bench"; }
  std::string date() const override { return ""; }
  std::string info() const override { return ""; }
  std::string release() const override { return "1.0"; }
};

void hover(benchmark::State& state, node a, node b, const char* what) {
  Fixture& f = *fixture;
  f.move(a); // also builds the picking index
  double move = 0, viewOnly = 0, pick = 0;
  bool toSecond = true;
  for (auto _ : state) {
    const node target = toSecond ? b : a;
    toSecond = !toSecond;
    auto start = Clock::now();
    f.move(target);
    move += since(start);
    if (Access::centre(&f.highlighter) != target) state.SkipWithError("the move did not pick the node");
    start = Clock::now();
    const QPoint p = f.screenOf(target);
    benchmark::DoNotOptimize(Access::pick(&f.highlighter, p.x(), p.y()));
    pick += since(start);
    start = Clock::now();
    NodeNeighborhoodView* alone = new NodeNeighborhoodView(f.graph.get(), target, NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1);
    viewOnly += since(start);
    delete alone;
  }
  const double n = double(state.iterations());
  state.counters["move_us"] = 1e6 * move / n;
  state.counters["view_us"] = 1e6 * viewOnly / n;
  state.counters["pick_us"] = 1e6 * pick / n;
  state.counters["ratio_to_view"] = move / viewOnly;
  state.counters["ratio_to_view_plus_pick"] = move / (viewOnly + pick);
  std::printf("hover onto a new %s: %.1f us; the view alone %.1f us, the pick %.1f us: %.2fx the view, %.2fx view plus pick\n",
              what, 1e6 * move / n, 1e6 * viewOnly / n, 1e6 * pick / n, move / viewOnly, move / (viewOnly + pick));
}

void BM_Hover_Hub_1MNodes(benchmark::State& state) { hover(state, fixture->hub, fixture->otherHub, "hub"); }
void BM_Hover_OrdinaryNode_1MNodes(benchmark::State& state) { hover(state, fixture->first, fixture->second, "ordinary node"); }

void BM_Wheel_Hub_1MNodes(benchmark::State& state) {
  Fixture& f = *fixture;
  f.widget()->hide(); // the step's own work, without a frame, as for the hovers above
  f.move(f.hub);
  f.press(f.hub); // locked on the hub
  NodeNeighborhoodView alone(f.graph.get(), f.hub, NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1);
  double wheel = 0, update = 0, back = 0, backUpdate = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    f.wheel(f.hub, 120);
    wheel += since(start);
    if (Access::dist(&f.highlighter) != 2) state.SkipWithError("the wheel did not widen");
    // The step back picks in the larger overlay of distance 2.
    start = Clock::now();
    f.wheel(f.hub, -120);
    back += since(start);
    if (Access::dist(&f.highlighter) != 1) state.SkipWithError("the wheel did not narrow");
    start = Clock::now();
    alone.updateWithDistance(2);
    update += since(start);
    start = Clock::now();
    alone.updateWithDistance(1);
    backUpdate += since(start);
  }
  const double n = double(state.iterations());
  // The sizes of the neighbourhood the step starts from and of the one it builds.
  const std::size_t nodesAt1 = alone.nodes().size();
  alone.updateWithDistance(2);
  const std::size_t nodesAt2 = alone.nodes().size();
  state.counters["wheel_us"] = 1e6 * wheel / n;
  state.counters["update_us"] = 1e6 * update / n;
  state.counters["ratio"] = wheel / update;
  state.counters["nodes_at_2"] = double(nodesAt2);
  state.counters["back_us"] = 1e6 * back / n;
  state.counters["back_update_us"] = 1e6 * backUpdate / n;
  state.counters["back_ratio"] = back / backUpdate;
  std::printf("wheel step over the hub (distance 1 to 2: %zu to %zu nodes): %.1f us against the view's update %.1f us: "
              "%.2fx\n",
              nodesAt1, nodesAt2, 1e6 * wheel / n, 1e6 * update / n, wheel / update);
  std::printf("wheel step back over the hub (distance 2 to 1: %zu to %zu nodes): %.1f us against the view's update "
              "%.1f us: %.2fx\n",
              nodesAt2, nodesAt1, 1e6 * back / n, 1e6 * backUpdate / n, back / backUpdate);
}

// The first hover once the graph is shown anew, against a later one.
void firstHover(benchmark::State& state, bool prepared) {
  Fixture& f = *fixture;
  double first = 0, later = 0;
  unsigned int nodeBuilds = 0, edgeBuilds = 0;
  for (auto _ : state) {
    f.widget()->setGraph(nullptr);
    // A move over the empty view: the highlighter lets the old graph go (the new composite may
    // take the old one's address, which it would take for the same).
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    f.highlighter.eventFilter(f.widget(), &away);
    f.widget()->setGraph(f.graph.get()); // a new composite: no picking index
    if (prepared) {
      f.widget()->preparePicking();
      std::this_thread::sleep_for(std::chrono::seconds(2)); // the user reaches for the mouse
    }
    auto start = Clock::now();
    f.move(f.hub);
    first += since(start);
    nodeBuilds += f.widget()->getGraphComposite()->getNodeIndexBuildCount();
    edgeBuilds += f.widget()->getGraphComposite()->getEdgeIndexBuildCount();
    if (Access::centre(&f.highlighter) != f.hub) state.SkipWithError("the first move did not pick the hub");
    start = Clock::now();
    f.move(f.otherHub);
    later += since(start);
    f.move(f.hub);
  }
  const double n = double(state.iterations());
  state.counters["first_ms"] = 1e3 * first / n;
  state.counters["node_index_builds"] = nodeBuilds / n;
  state.counters["edge_index_builds"] = edgeBuilds / n;
  state.counters["later_ms"] = 1e3 * later / n;
  state.counters["ratio"] = first / later;
  std::printf("first hover after load onto the hub, %s: %.2f ms against a later hover %.2f ms: %.2fx\n",
              prepared ? "node index built ahead at load" : "index built by the hover", 1e3 * first / n,
              1e3 * later / n, first / later);
}
void BM_FirstHover_IndexBuiltAhead_1MNodes(benchmark::State& state) { firstHover(state, true); }
void BM_FirstHover_IndexBuiltByTheHover_1MNodes(benchmark::State& state) { firstHover(state, false); }

// From the mouse event to the finished frame, the widget shown.
double finishedMove(Fixture& f, node target) {
  f.widget()->makeCurrent();
  glFinish();
  const auto start = Clock::now();
  f.move(target); // picks, builds the overlay, redraws
  f.widget()->makeCurrent();
  glFinish();
  return since(start);
}

double overlayDrawing(Fixture& f) {
  f.widget()->makeCurrent();
  // As in a frame: into a cleared back buffer (the clear is not timed).
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glFinish();
  const auto start = Clock::now();
  f.highlighter.draw(f.widget());
  glFinish();
  return since(start);
}

OverlayDrawer* overlayDrawer = nullptr; // made by main, before the fixture

// Shows the widget once, for the frame benchmarks (which run after the others).
void ensureShown(Fixture& f) {
  if (f.widget()->isVisible()) return;
  f.widget()->setDrawingInteractor(overlayDrawer);
  f.widget()->show();
  if (!QTest::qWaitForWindowExposed(f.widget())) std::fprintf(stderr, "bench_hover: the window was not exposed\n");
  f.widget()->resize(width, height);
  f.widget()->redraw(); // the first frame draws the scene
}

void hoverFrame(benchmark::State& state, bool keepScene) {
  Fixture& f = *fixture;
  ensureShown(f);
  f.widget()->setSceneCaching(keepScene);
  f.move(f.hub);
  double frame = 0, overlay = 0;
  unsigned long sceneDraws = 0;
  bool toOther = true;
  for (auto _ : state) {
    const node target = toOther ? f.otherHub : f.hub;
    toOther = !toOther;
    const unsigned long before = f.widget()->getSceneDrawCount();
    frame += finishedMove(f, target);
    sceneDraws += f.widget()->getSceneDrawCount() - before;
    if (Access::centre(&f.highlighter) != target) state.SkipWithError("the move did not pick the hub");
    overlay += overlayDrawing(f);
  }
  f.widget()->setSceneCaching(true);
  const double n = double(state.iterations());
  state.counters["frame_ms"] = 1e3 * frame / n;
  state.counters["overlay_ms"] = 1e3 * overlay / n;
  state.counters["ratio"] = frame / overlay;
  state.counters["scene_draws"] = double(sceneDraws) / n;
  std::printf("hover frame onto a hub, %s: %.2f ms from the event to the finished frame, the overlay's own drawing "
              "%.2f ms: %.2fx (scene drawn %.0f times per hover)\n",
              keepScene ? "scene kept" : "scene drawn again", 1e3 * frame / n, 1e3 * overlay / n, frame / overlay,
              double(sceneDraws) / n);
}
void BM_HoverFrame_SceneKept_1MNodes(benchmark::State& state) { hoverFrame(state, true); }
void BM_HoverFrame_SceneDrawnAgain_1MNodes(benchmark::State& state) { hoverFrame(state, false); }

BENCHMARK(BM_Hover_Hub_1MNodes)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_Hover_OrdinaryNode_1MNodes)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_FirstHover_IndexBuiltAhead_1MNodes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FirstHover_IndexBuiltByTheHover_1MNodes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HoverFrame_SceneKept_1MNodes)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HoverFrame_SceneDrawnAgain_1MNodes)->Unit(benchmark::kMillisecond)->Iterations(6);
// Last: it leaves the highlighter locked.
BENCHMARK(BM_Wheel_Hub_1MNodes)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
} // namespace zvr

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  zvr::OverlayDrawer drawer;
  zvr::overlayDrawer = &drawer;
  zvr::Fixture f;
  zvr::fixture = &f;
  benchmark::RunSpecifiedBenchmarks();
  zvr::fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
