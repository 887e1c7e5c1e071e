// Drawing the overlay of a 10,000-node neighbourhood (a hub and its 10,000 neighbours, all
// drawn, with the disc, the camera copy and the GL state of every overlay frame) against drawing
// the same nodes and edges with the main scene's graph composite and the same camera, in the
// same GL widget. Counters: overlay_ms, main_ms and their ratio.
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighter.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"

#include "host/core/ColorProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/NodeLinkDiagramView.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include <QApplication>
#include <QTest>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace zvr {

// Lets the fixture build the neighbourhood of a chosen node directly, without an input event that
// selects it.
struct NeighborhoodHighlighterTestAccess {
  static void build(NeighborhoodHighlighter* h, node n, Graph* g) { h->buildNeighborhoodGraph(n, g); }
  static GlGraphComposite* overlay(NeighborhoodHighlighter* h) { return h->glNeighborhoodGraph; }
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr int neighbours = 10000;

// Members are destroyed in reverse order, so the graph, declared first, outlives the view and the
// highlighter that were given it.
struct Fixture {
  std::unique_ptr<Graph> graph{newGraph()};
  NodeLinkDiagramView view;
  NeighborhoodHighlighterConfigWidget panel{nullptr};
  NeighborhoodHighlighter highlighter;
  node hub;

  Fixture() {
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    graph->getLocalProperty<SizeProperty>(propertyNames::SIZE)->setAllNodeValue(Size(1, 1, 1));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(0.f, 6.2831853f), unit(0.f, 1.f);
    std::uniform_int_distribution<int> channel(0, 255);
    hub = graph->addNode();
    for (int i = 0; i < neighbours; ++i) {
      const node n = graph->addNode();
      // The square root spreads the nodes evenly over the area instead of crowding them at the
      // centre: a draw of 0.25 gives r = 2 + 80 * 0.5 = 42. The 2 keeps a gap around the origin.
      const float r = 2.f + 80.f * std::sqrt(unit(rng)), a = angle(rng);
      layout->setNodeValue(n, Coord(r * std::cos(a), r * std::sin(a), 0));
      colors->setNodeValue(n, Color(channel(rng), channel(rng), channel(rng)));
      graph->addEdge(hub, n);
    }
    GlMainWidget* widget = view.getGlMainWidget();
    widget->resize(1024, 1024);
    widget->show();
    // A window that is not exposed in time only prints this message; the run goes on and still
    // reports timings.
    if (!QTest::qWaitForWindowExposed(widget)) std::fprintf(stderr, "bench_overlay_draw: the window was not exposed\n");
    view.setGraph(graph.get());
    widget->centerScene();
    highlighter.setConfigWidget(&panel);
    highlighter.viewChanged(&view);
    QEvent any(QEvent::Enter); // reads the shown graph
    highlighter.eventFilter(widget, &any);
    NeighborhoodHighlighterTestAccess::build(&highlighter, hub, graph.get());
  }
  GlMainWidget* widget() { return view.getGlMainWidget(); }
};

// The benchmark functions receive only a State, so they reach the fixture through this pointer,
// which main sets before running them.
Fixture* fixture = nullptr;
// Mean seconds per frame, 0 until the matching benchmark has run.
double overlaySeconds = 0, mainSeconds = 0;

// One frame's worth of the measured drawing, finished on the GPU side too.
template <class Draw> double timeDraw(Draw draw) {
  fixture->widget()->makeCurrent();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Waits for the clear to complete, so that its cost stays out of the interval started next.
  glFinish();
  const auto start = Clock::now();
  draw();
  // GL calls may return before the GPU has executed them; without this wait the clock could stop
  // too early.
  glFinish();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MainComposite_SameElements(benchmark::State& state) {
  GlGraphComposite* main = fixture->widget()->getScene()->getGlGraphComposite();
  Camera camera = fixture->widget()->getScene()->getLayer("Main")->getCamera();
  double total = 0;
  for (auto _ : state)
    total += timeDraw([&] {
      camera.initGl();
      main->draw(10.f, &camera);
    });
  // Only the intervals returned by timeDraw count here; the library's own time column also
  // includes the clear and the first glFinish.
  mainSeconds = total / double(state.iterations());
  state.counters["main_ms"] = 1e3 * mainSeconds;
}

void BM_Overlay_10kNeighbours(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) total += timeDraw([&] { fixture->highlighter.draw(fixture->widget()); });
  overlaySeconds = total / double(state.iterations());
  state.counters["overlay_ms"] = 1e3 * overlaySeconds;
  // Uses the mean left by the main benchmark: 6 ms over 4 ms gives 1.5. The ratio is 0 when a
  // filter left that benchmark out.
  state.counters["ratio"] = mainSeconds > 0 ? overlaySeconds / mainSeconds : 0;
}

// Registered first because benchmarks run in registration order by default and the overlay's ratio
// reads mainSeconds.
BENCHMARK(BM_MainComposite_SameElements)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Overlay_10kNeighbours)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
} // namespace zvr

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left, Qt options included, ends the
  // program before a window opens.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  // Qt needs the application object before any widget; declared after it, the fixture is also
  // destroyed before it.
  zvr::Fixture f;
  zvr::fixture = &f;
  // Warm-up: the first frames build the composites' vertex arrays and label atlas.
  for (int i = 0; i < 3; ++i) {
    zvr::timeDraw([&] { f.highlighter.draw(f.widget()); });
    zvr::timeDraw([&] {
      zvr::Camera camera = f.widget()->getScene()->getLayer("Main")->getCamera();
      camera.initGl();
      f.widget()->getScene()->getGlGraphComposite()->draw(10.f, &camera);
    });
  }
  benchmark::RunSpecifiedBenchmarks();
  // Both means are non-zero only if neither benchmark was filtered out.
  if (zvr::mainSeconds > 0 && zvr::overlaySeconds > 0)
    std::printf("overlay of %d neighbours: %.2f ms against %.2f ms in the main composite: ratio %.2fx\n",
                zvr::neighbours, 1e3 * zvr::overlaySeconds, 1e3 * zvr::mainSeconds,
                zvr::overlaySeconds / zvr::mainSeconds);
  zvr::fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
