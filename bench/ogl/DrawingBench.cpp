// Frame time of drawing a 100,000-node, 500,000-edge graph on this machine's renderer (Mesa's
// software rasteriser under Xvfb in CI), and the share of it spent outside OpenGL calls
// (reading the properties and building the vertex arrays), against the same frame with nothing
// to draw as the baseline.
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include "BenchSupport.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace zvr {
namespace {

constexpr unsigned int nodeCount = 100000;
constexpr unsigned int edgesPerNode = 5;
constexpr int width = 1280, height = 960;

// A current GL context drawing into an off-screen framebuffer with depth and stencil.
struct GlTarget {
  QOffscreenSurface surface;
  QOpenGLContext context;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  bool ready = false;
  GlTarget() {
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    surface.setFormat(format);
    surface.create();
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface)) return;
    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
    ready = fbo->isValid() && fbo->bind();
  }
};

struct Fixture {
  bench::GridGraph grid{nodeCount};
  GlScene scene;
  std::unique_ptr<GlGraphComposite> composite;
  Fixture() {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> offset(-3, 3);
    std::vector<node> nodes;
    for (node n : iterate(grid.graph->getNodes())) nodes.push_back(n);
    std::vector<std::pair<node, node>> ends;
    const int side = int(grid.side);
    for (std::size_t i = 0; i < nodes.size(); ++i)
      for (unsigned int k = 0; k < edgesPerNode; ++k) {
        // A nearby node: graphs that are worth drawing have mostly short edges.
        const int x = int(i % side) + offset(random), y = int(i / side) + offset(random);
        const long j = long(std::min(std::max(y, 0), side - 1)) * side + std::min(std::max(x, 0), side - 1);
        ends.emplace_back(nodes[i], nodes[std::size_t(std::min<long>(j, long(nodes.size()) - 1))]);
      }
    grid.graph->addEdges(ends);
    auto* labels = grid.graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
    for (std::size_t i = 0; i < nodes.size(); ++i) labels->setNodeValue(nodes[i], "n" + std::to_string(i));
    scene.setViewport(0, 0, width, height);
    composite = std::make_unique<GlGraphComposite>(grid.graph);
    scene.setGlGraphComposite(composite.get());
  }
  Camera& camera() { return scene.getLayer("Main")->getCamera(); }
};

using Clock = std::chrono::steady_clock;

void frames(benchmark::State& state, Fixture& f, const char* name) {
  double build = 0.0, gl = 0.0, total = 0.0;
  // One frame first, untimed: the steady state of a view (glyphs rasterised, culling index
  // built once the view is known to show a small part of the graph).
  f.scene.draw();
  glFinish();
  for (auto _ : state) {
    const auto start = Clock::now();
    f.scene.draw();
    glFinish();
    total += std::chrono::duration<double>(Clock::now() - start).count();
    build += f.composite->getLastDrawStatistics().buildSeconds;
    gl += f.composite->getLastDrawStatistics().glSeconds;
  }
  const double n = double(state.iterations());
  const GraphDrawStatistics& s = f.composite->getLastDrawStatistics();
  state.counters["frame_ms"] = 1e3 * total / n;
  state.counters["outside_gl_ms"] = 1e3 * build / n;
  state.counters["outside_gl_share"] = build / total;
  state.counters["nodes"] = s.nodesDrawn;
  state.counters["edges"] = s.edgesDrawn;
  state.counters["labels"] = s.labelsDrawn;
  bench::timings()[name] = total / n;
  std::printf("%s: frame %.1f ms, outside GL %.1f ms (%.0f%%), GL calls %.1f ms, %u nodes, %u edges, %u labels\n",
              name, 1e3 * total / n, 1e3 * build / n, 100.0 * build / total, 1e3 * gl / n, s.nodesDrawn,
              s.edgesDrawn, s.labelsDrawn);
}

Fixture* fixture = nullptr;

void BM_Frame_EmptyScene(benchmark::State& state) {
  fixture->composite->setVisible(false);
  frames(state, *fixture, "empty frame");
  fixture->composite->setVisible(true);
}

void BM_Frame_Overview_100kNodes_500kEdges(benchmark::State& state) {
  fixture->scene.centerScene();
  frames(state, *fixture, "overview frame");
}

void BM_Frame_MidZoom_NinthOfTheGraph(benchmark::State& state) {
  // About a ninth of the graph in view: under 100,000 edge segments, so lines are smooth.
  fixture->scene.centerScene();
  fixture->camera().zoom(3.0);
  frames(state, *fixture, "mid-zoom frame");
}

void BM_Frame_ZoomedIn_WithLabels(benchmark::State& state) {
  fixture->scene.centerScene();
  fixture->camera().setZoomFactor(4.0); // nodes of 12 to 32 pixels: about 12,000 on screen
  frames(state, *fixture, "zoomed-in frame");
}

BENCHMARK(BM_Frame_EmptyScene)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Frame_Overview_100kNodes_500kEdges)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Frame_MidZoom_NinthOfTheGraph)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Frame_ZoomedIn_WithLabels)->Unit(benchmark::kMillisecond)->Iterations(8);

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
  zvr::GlTarget target;
  if (!target.ready) {
    std::fprintf(stderr, "bench_drawing: no OpenGL context with a stencil framebuffer\n");
    return 1;
  }
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  zvr::Fixture f;
  zvr::fixture = &f;
  benchmark::RunSpecifiedBenchmarks();
  zvr::bench::printRatio("Overview frame against an empty frame", "overview frame", "empty frame");
  zvr::fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
