// Frame time of drawing a 100,000-node, 500,000-edge graph on this machine's renderer (Mesa's
// software rasteriser under Xvfb in CI), and the share of it spent outside OpenGL calls
// (reading the properties and building the vertex arrays). Baselines measured in the same run:
// the same frame with nothing to draw; the same vertices drawn from vertex buffers prepared
// once, with no other work (the limit of this GL); the zoomed-in frame without labels.
// Vertex buffer functions straight from the GL library (OpenGL 1.5), declared by glext.h.
#define GL_GLEXT_PROTOTYPES 1
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/internal/GraphDrawer.h"

#include "BenchSupport.h"
#include "GlBenchTarget.h"

#include <QGuiApplication>

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace zvr {
namespace {

constexpr unsigned int nodeCount = 100000;
constexpr unsigned int edgesPerNode = 5;
constexpr int width = 1280, height = 960;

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
  double best = 1e9;
  for (auto _ : state) {
    const auto start = Clock::now();
    f.scene.draw();
    glFinish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    total += seconds;
    best = std::min(best, seconds);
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
  // Ratios compare best frames: the shared machine's noise then hits both sides alike.
  bench::timings()[name] = best;
  std::printf("%s: best frame %.1f ms, mean %.1f ms, outside GL %.1f ms (%.0f%%), GL calls %.1f ms, %u nodes, %u edges, %u labels\n",
              name, 1e3 * best, 1e3 * total / n, 1e3 * build / n, 100.0 * build / total, 1e3 * gl / n, s.nodesDrawn,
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

void BM_Frame_ZoomedIn_WithoutLabels(benchmark::State& state) {
  fixture->scene.centerScene();
  fixture->camera().setZoomFactor(4.0);
  GlGraphRenderingParameters p = fixture->composite->getRenderingParameters();
  p.setViewNodeLabel(false);
  fixture->composite->setRenderingParameters(p);
  frames(state, *fixture, "zoomed-in frame without labels");
  p.setViewNodeLabel(true);
  fixture->composite->setRenderingParameters(p);
}

// Frames prepared again each time (a property drawn changes before each), under `name`.
void changingFrames(benchmark::State& state, const char* name) {
  auto* colors = fixture->grid.graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  const node first = fixture->grid.graph->getOneNode();
  unsigned char shade = 0;
  double best = 1e9;
  for (auto _ : state) {
    colors->setNodeValue(first, Color(shade++, 0, 0, 255));
    const auto start = Clock::now();
    fixture->scene.draw();
    glFinish();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  bench::timings()[name] = best;
  std::printf("%s: best %.1f ms, %u labels\n", name, 1e3 * best, fixture->composite->getLastDrawStatistics().labelsDrawn);
}

void BM_Frame_ZoomedIn_WithLabels_AfterAChange(benchmark::State& state) {
  fixture->scene.centerScene();
  fixture->camera().setZoomFactor(4.0);
  changingFrames(state, "zoomed-in frame after a change");
}

void BM_Frame_ZoomedIn_WithoutLabels_AfterAChange(benchmark::State& state) {
  fixture->scene.centerScene();
  fixture->camera().setZoomFactor(4.0);
  GlGraphRenderingParameters p = fixture->composite->getRenderingParameters();
  p.setViewNodeLabel(false);
  fixture->composite->setRenderingParameters(p);
  changingFrames(state, "zoomed-in frame without labels after a change");
  p.setViewNodeLabel(true);
  fixture->composite->setRenderingParameters(p);
}

void BM_Frame_Overview_AfterAChange(benchmark::State& state) {
  // A property drawn changes before every frame: the geometry is prepared again each time.
  fixture->scene.centerScene();
  changingFrames(state, "overview frame after a change");
}

// The baseline: the vertices of the overview frame, uploaded once into vertex buffers, drawn
// with the same state (blending, stencil, line widths and smoothing) after the same clear.
void BM_Baseline_Overview_FromPreparedVertexBuffers(benchmark::State& state) {
  Fixture& f = *fixture;
  f.scene.centerScene();
  f.scene.draw(); // the geometry of this view, prepared
  glFinish();
  const std::vector<GraphDrawer::PreparedBatch> batches = GraphDrawer::preparedBatches(*f.composite);
  struct Buffer {
    GLuint xy = 0, rgba = 0;
    GLsizei count = 0;
    GraphDrawer::PreparedBatch batch;
  };
  std::vector<Buffer> buffers;
  std::size_t segments = 0;
  for (const GraphDrawer::PreparedBatch& b : batches) {
    Buffer buffer;
    buffer.batch = b;
    buffer.count = GLsizei(b.xy->size() / 2);
    if (b.mode == GL_LINES) segments += std::size_t(buffer.count) / 2;
    glGenBuffers(1, &buffer.xy);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.xy);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.xy->size() * sizeof(float)), b.xy->data(), GL_STATIC_DRAW);
    glGenBuffers(1, &buffer.rgba);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.rgba);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.rgba->size()), b.rgba->data(), GL_STATIC_DRAW);
    buffers.push_back(buffer);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  f.composite->setVisible(false);
  const bool smooth = f.composite->getRenderingParametersRef().isAntialiased() && segments <= 100000;
  std::size_t vertices = 0;
  double best = 1e9;
  for (auto _ : state) {
    const auto start = Clock::now();
    f.scene.draw(); // the clear and the layers, the graph hidden
    f.camera().initGl();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_LEQUAL, 0xFFFF, 0xFFFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    if (smooth) glEnable(GL_LINE_SMOOTH);
    else glDisable(GL_LINE_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    vertices = 0;
    for (const Buffer& b : buffers) {
      if (b.batch.mode == GL_POINTS) glPointSize(b.batch.width);
      else glLineWidth(b.batch.width);
      if (b.batch.dash) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, GLushort(b.batch.dash));
      } else {
        glDisable(GL_LINE_STIPPLE);
      }
      glBindBuffer(GL_ARRAY_BUFFER, b.xy);
      glVertexPointer(2, GL_FLOAT, 0, nullptr);
      glBindBuffer(GL_ARRAY_BUFFER, b.rgba);
      glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
      glDrawArrays(b.batch.mode, 0, b.count);
      vertices += std::size_t(b.count);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LINE_SMOOTH);
    glFinish();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  f.composite->setVisible(true);
  for (Buffer& b : buffers) {
    glDeleteBuffers(1, &b.xy);
    glDeleteBuffers(1, &b.rgba);
  }
  state.counters["vertices"] = double(vertices);
  bench::timings()["baseline overview from vertex buffers"] = best;
  std::printf("baseline overview from vertex buffers: best %.1f ms, %zu vertices in %zu arrays\n", 1e3 * best,
              vertices, buffers.size());
}

BENCHMARK(BM_Frame_EmptyScene)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Frame_Overview_100kNodes_500kEdges)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Baseline_Overview_FromPreparedVertexBuffers)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Frame_Overview_AfterAChange)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Frame_MidZoom_NinthOfTheGraph)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Frame_ZoomedIn_WithLabels)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Frame_ZoomedIn_WithoutLabels)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Frame_ZoomedIn_WithLabels_AfterAChange)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Frame_ZoomedIn_WithoutLabels_AfterAChange)->Unit(benchmark::kMillisecond)->Iterations(8);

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
  zvr::bench::GlTarget target(zvr::width, zvr::height);
  if (!target.ready) {
    std::fprintf(stderr, "bench_drawing: no OpenGL context with a stencil framebuffer\n");
    return 1;
  }
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  zvr::Fixture f;
  zvr::fixture = &f;
  benchmark::RunSpecifiedBenchmarks();
  zvr::bench::printRatio("Overview frame against an empty frame", "overview frame", "empty frame");
  zvr::bench::printRatio("Overview frame against the same vertices from prepared vertex buffers (target 1.5x)",
                         "overview frame", "baseline overview from vertex buffers");
  zvr::bench::printRatio("Overview frame after a change against the kept geometry", "overview frame after a change",
                         "overview frame");
  zvr::bench::printRatio("Zoomed-in frame with labels against the same frame without (target 2x)", "zoomed-in frame",
                         "zoomed-in frame without labels");
  zvr::bench::printRatio("The same, both prepared again (target 2x)", "zoomed-in frame after a change",
                         "zoomed-in frame without labels after a change");
  zvr::fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
