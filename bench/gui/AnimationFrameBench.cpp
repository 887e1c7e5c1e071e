// The frames of a camera flight on a 50,000-node graph (100,000 edges, every node labelled) in a
// shown 1024 x 768 GL widget, against an overview frame of the same graph in the same run: the
// flight from the overview to a box of about 40 nodes across, as the highlighter's bring flies,
// every step drawn as the animator draws it (coarse in flight, the last step in full), and the
// same flight drawn in full at every step (the frames before coarse drawing). Each frame is
// finished (glFinish). Prints the mean flight frame over the overview frame, and for scale the
// cost of a frame that copies the kept scene.
#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/core/PropertyNames.h"
#include "host/gui/GlMainWidget.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/GlSceneZoomAndPan.h"

#include <QApplication>
#include <QTest>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace zvr {
namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned int nodeCount = 50000;
constexpr unsigned int side = 224;

struct Fixture {
  std::unique_ptr<Graph> graph{newGraph()};
  GlMainWidget widget;
  BoundingBox overview, target;

  Fixture() {
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
    auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    graph->addNodes(nodeCount);
    std::vector<node> nodes;
    for (node n : iterate(graph->getNodes())) nodes.push_back(n);
    std::mt19937 random(11);
    std::vector<std::pair<node, node>> ends;
    for (unsigned int i = 0; i < nodeCount; ++i) {
      layout->setNodeValue(nodes[i], Coord(float(i % side) * 3.f, float(i / side) * 3.f, 0));
      labels->setNodeValue(nodes[i], "n" + std::to_string(i));
      colors->setNodeValue(nodes[i], Color(random() % 200, random() % 200, 200));
      if (i > 0) ends.emplace_back(nodes[i], nodes[i - 1]);
      if (i >= side) ends.emplace_back(nodes[i], nodes[i - side]);
    }
    graph->addEdges(ends);
    sizes->setAllNodeValue(Size(2, 2, 1));
    widget.resize(1024, 768);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) std::fprintf(stderr, "bench_animation_frame: no exposed window\n");
    widget.setGraph(graph.get());
    widget.centerScene();
    overview = widget.getGraphComposite()->getBoundingBox();
    const Coord c = layout->getNodeValue(nodes[side * (side / 2) + side / 3]);
    target = BoundingBox(c - Coord(60, 45, 0), c + Coord(60, 45, 0));
  }
  Camera& camera() { return widget.getScene()->getLayer("Main")->getCamera(); }
  double finishedFrame() {
    widget.makeCurrent();
    glFinish();
    const auto start = Clock::now();
    widget.redraw();
    glFinish();
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

Fixture* fixture = nullptr;
double overviewSeconds = 0, coarseFlightSeconds = 0, fullFlightSeconds = 0, lastStepSeconds = 0;

void BM_OverviewFrame_50k(benchmark::State& state) {
  Fixture& f = *fixture;
  f.widget.centerScene();
  double total = 0;
  bool nudge = false;
  for (auto _ : state) {
    // A camera that moves by a hair each frame: the scene is drawn, never copied.
    f.camera().setZoomFactor(f.camera().getZoomFactor() * (nudge ? 1.0001 : 1 / 1.0001));
    nudge = !nudge;
    total += f.finishedFrame();
  }
  overviewSeconds = total / double(state.iterations());
  state.counters["frame_ms"] = 1e3 * overviewSeconds;
}

// One flight, every step drawn; `coarse` as the animator draws the steps in flight.
void flight(benchmark::State& state, bool coarse, double& meanOut) {
  Fixture& f = *fixture;
  double total = 0, last = 0;
  long frames = 0;
  for (auto _ : state) {
    f.widget.centerScene();
    GlSceneZoomAndPan zoomAndPan(f.widget.getScene(), f.target, "Main", 50, true, 1.1, 1.2649110640673518);
    const int steps = zoomAndPan.getNbAnimationsStep();
    for (int step = 1; step <= steps; ++step) {
      zoomAndPan.zoomAndPanAnimationStep(step);
      f.widget.setCoarseDrawing(coarse && step < steps);
      const double s = f.finishedFrame();
      f.widget.setCoarseDrawing(false);
      total += s;
      if (step == steps) last = s;
      ++frames;
    }
  }
  meanOut = total / double(frames);
  lastStepSeconds = last;
  state.counters["frame_ms"] = 1e3 * meanOut;
  state.counters["frames"] = double(frames) / double(state.iterations());
  state.counters["last_ms"] = 1e3 * last;
}

void BM_FlightFrame_Coarse_50k(benchmark::State& state) { flight(state, true, coarseFlightSeconds); }

// For scale: a frame whose scene did not change (the kept picture copied, nothing drawn over it).
double keptSeconds = 0;
void BM_KeptFrame_50k(benchmark::State& state) {
  Fixture& f = *fixture;
  f.widget.centerScene();
  double total = 0;
  for (auto _ : state) total += f.finishedFrame();
  keptSeconds = total / double(state.iterations());
  state.counters["frame_ms"] = 1e3 * keptSeconds;
}
void BM_FlightFrame_Full_50k(benchmark::State& state) { flight(state, false, fullFlightSeconds); }

BENCHMARK(BM_OverviewFrame_50k)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FlightFrame_Full_50k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FlightFrame_Coarse_50k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_KeptFrame_50k)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace zvr

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  zvr::Fixture f;
  zvr::fixture = &f;
  for (int i = 0; i < 3; ++i) f.finishedFrame(); // warm-up: vertex arrays, label atlas
  benchmark::RunSpecifiedBenchmarks();
  if (zvr::overviewSeconds > 0 && zvr::coarseFlightSeconds > 0)
    std::printf("camera-flight frame on %u nodes: %.2f ms (drawn in full: %.2f ms) against an overview frame of "
                "%.2f ms: ratio %.2fx (in full: %.2fx; target 1.2x)\n",
                zvr::nodeCount, 1e3 * zvr::coarseFlightSeconds, 1e3 * zvr::fullFlightSeconds, 1e3 * zvr::overviewSeconds,
                zvr::coarseFlightSeconds / zvr::overviewSeconds, zvr::fullFlightSeconds / zvr::overviewSeconds);
  if (zvr::overviewSeconds > 0 && zvr::keptSeconds > 0)
    std::printf("a frame of the kept scene (copied, not drawn): %.2f ms, %.3fx an overview frame\n",
                1e3 * zvr::keptSeconds, zvr::keptSeconds / zvr::overviewSeconds);
  zvr::fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
