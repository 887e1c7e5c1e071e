// Frame time of a drawing with its labels against the same frame without them, labels drawn to
// the drawing's scale as the viewer draws them (font sizes in points on a drawing in inches):
// 10,000 DOT-sized nodes (0.75 by 0.5 inch ellipses, 14-point labels), about a thousand of them
// on screen. Both the frame that reuses its prepared geometry and the frame prepared again (a
// property drawn changes before it) are timed; the baseline is the same frame with node labels
// off, measured in the same run.
#include "host/core/ColorProperty.h"
#include "host/core/GlyphShapes.h"
#include "host/core/IntegerProperty.h"
#include "host/core/StringProperty.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include "BenchSupport.h"
#include "GlBenchTarget.h"

#include <QGuiApplication>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

namespace zvr {
namespace {

constexpr int width = 1280, height = 960;
constexpr unsigned int side = 100; // 100 x 100 nodes
constexpr double pixelsPerInch = 40.0; // nodes 30 by 20 pixels, labels about 8 pixels high
constexpr double target = 1.3;

struct Fixture {
  std::unique_ptr<Graph> graph{newGraph()};
  GlScene scene;
  std::unique_ptr<GlGraphComposite> composite;
  Fixture() {
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    auto* size = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    auto* color = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    auto* label = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
    auto* shape = graph->getLocalProperty<IntegerProperty>(propertyNames::SHAPE);
    auto* fontSize = graph->getLocalProperty<IntegerProperty>(propertyNames::FONT_SIZE);
    shape->setAllNodeValue(NodeShape::CIRCLE);
    fontSize->setAllNodeValue(14);
    graph->addNodes(side * side);
    std::vector<std::pair<node, node>> ends;
    std::vector<node> nodes;
    for (node n : iterate(graph->getNodes())) nodes.push_back(n);
    for (unsigned int i = 0; i < nodes.size(); ++i) {
      // Graphviz's spacing: a node and a half apart across, twice its height down.
      layout->setNodeValue(nodes[i], Coord(1.1f * float(i % side), 1.0f * float(i / side), 0.f));
      size->setNodeValue(nodes[i], Size(0.75f, 0.5f, 1.f));
      color->setNodeValue(nodes[i], Color(static_cast<unsigned char>(80 + i % 150), 160, 220));
      label->setNodeValue(nodes[i], "n" + std::to_string(i));
      if (i % side + 1 < side) ends.emplace_back(nodes[i], nodes[i + 1]);
      if (i + side < nodes.size()) ends.emplace_back(nodes[i], nodes[i + side]);
    }
    graph->addEdges(ends);
    scene.setViewport(0, 0, width, height);
    composite = std::make_unique<GlGraphComposite>(graph.get());
    GlGraphRenderingParameters p = composite->getRenderingParameters();
    p.setLabelsFixedSize(false);
    p.setLabelFontUnit(float(1.0 / 72.0));
    composite->setRenderingParameters(p);
    scene.setGlGraphComposite(composite.get());
    scene.centerScene();
    scene.getLayer("Main")->getCamera().setZoomFactor(pixelsPerInch);
  }
  void showLabels(bool on) {
    GlGraphRenderingParameters p = composite->getRenderingParameters();
    p.setViewNodeLabel(on);
    composite->setRenderingParameters(p);
  }
};

Fixture* fixture = nullptr;
using Clock = std::chrono::steady_clock;

// Best frame of the run under `name`; with `changing`, a drawn colour changes before each frame
// so that the geometry is prepared again.
void frames(benchmark::State& state, bool labels, bool changing, const char* name) {
  Fixture& f = *fixture;
  f.showLabels(labels);
  auto* colors = f.graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  const node first = f.graph->getOneNode();
  unsigned char shade = 0;
  f.scene.draw(); // untimed: glyphs rasterised, the view's geometry prepared
  glFinish();
  double best = 1e9, bestBuild = 1e9, bestGl = 1e9;
  for (auto _ : state) {
    if (changing) colors->setNodeValue(first, Color(shade++, 0, 0, 255));
    const auto start = Clock::now();
    f.scene.draw();
    glFinish();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    bestBuild = std::min(bestBuild, f.composite->getLastDrawStatistics().buildSeconds);
    bestGl = std::min(bestGl, f.composite->getLastDrawStatistics().glSeconds);
  }
  const GraphDrawStatistics& s = f.composite->getLastDrawStatistics();
  state.counters["labels"] = s.labelsDrawn;
  state.counters["nodes"] = s.nodesDrawn;
  bench::timings()[name] = best;
  std::printf("%s: best %.2f ms (preparing %.2f ms, GL calls %.2f ms), %u nodes, %u labels\n", name, 1e3 * best,
              1e3 * bestBuild, 1e3 * bestGl, s.nodesDrawn, s.labelsDrawn);
  f.showLabels(true);
}

void BM_Frame_WithLabels(benchmark::State& state) { frames(state, true, false, "frame with labels"); }
void BM_Frame_WithoutLabels(benchmark::State& state) { frames(state, false, false, "frame without labels"); }
void BM_Frame_WithLabels_PreparedAgain(benchmark::State& state) {
  frames(state, true, true, "frame with labels prepared again");
}
void BM_Frame_WithoutLabels_PreparedAgain(benchmark::State& state) {
  frames(state, false, true, "frame without labels prepared again");
}

BENCHMARK(BM_Frame_WithLabels)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_Frame_WithoutLabels)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_Frame_WithLabels_PreparedAgain)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Frame_WithoutLabels_PreparedAgain)->Unit(benchmark::kMillisecond)->Iterations(40);

// The ratio with labels to without, against the target.
void report(const char* what, const std::string& with, const std::string& without, const char* whyMissed) {
  auto& t = bench::timings();
  if (!t.count(with) || !t.count(without) || t[without] <= 0.0) return;
  const double ratio = t[with] / t[without];
  std::printf("%s: %.2f ms against %.2f ms, ratio %.2fx (target %.1fx)%s%s\n", what, 1e3 * t[with], 1e3 * t[without],
              ratio, target, ratio <= target ? "" : " MISSED: ", ratio <= target ? "" : whyMissed);
}

} // namespace
} // namespace zvr

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (listing) {
    benchmark::RunSpecifiedBenchmarks();
    return 0;
  }
  QGuiApplication application(argc, argv);
  zvr::bench::GlTarget glTarget(zvr::width, zvr::height);
  if (!glTarget.ready) {
    std::fprintf(stderr, "bench_labels: no OpenGL context with a stencil framebuffer\n");
    return 1;
  }
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  zvr::Fixture f;
  zvr::fixture = &f;
  benchmark::RunSpecifiedBenchmarks();
  zvr::report("Frame with labels against the same frame without", "frame with labels", "frame without labels",
              "the glyph quads' texturing and blending on this renderer");
  zvr::report("The same, both prepared again", "frame with labels prepared again",
              "frame without labels prepared again", "measuring, fitting and placing each label's glyphs");
  zvr::fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
