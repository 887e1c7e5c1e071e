// Picking a 3 x 3 pixel square on a 1,000,000-node graph through the spatial index, against a
// linear scan of every node in the same run; the index update after one node moves against a
// full rebuild; the first pick of nodes on a new composite (a first hover: the node index
// alone) against a build of both indexes; and the first pick on a new small composite (3,000
// nodes of the graph, as the highlighter's overlay after a wheel step: a direct scan) against
// the same pick with the composite indexed first (as before); and the first pick of nodes on a
// new overlay of scattered ids (positions in a sparse table, as the highlighter's after a wheel
// step) against a plain loop over arrays doing the same tests.
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/internal/ElementGeometry.h"
#include "host/ogl/internal/GraphPicker.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zvr {
namespace {

constexpr unsigned int nodeCount = 1000000;

struct Fixture {
  bench::GridGraph grid{nodeCount};
  GlScene scene;
  GlGraphComposite composite{grid.graph};
  std::vector<Coord> targets; // scene points to pick at, on nodes and between them
  Fixture() {
    scene.setViewport(0, 0, 800, 600);
    scene.setGlGraphComposite(&composite);
    scene.getLayer("Main")->getCamera().setZoomFactor(4.0); // nodes of 12 to 32 pixels
    std::mt19937 random(3);
    std::uniform_real_distribution<float> where(0.f, 10.f * grid.side);
    for (int i = 0; i < 4096; ++i) targets.emplace_back(where(random), where(random), 0.f);
    composite.buildPickingIndex();
  }
  Camera& camera() { return scene.getLayer("Main")->getCamera(); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void recordPerIteration(benchmark::State& state, const char* name, double seconds) {
  if (state.iterations() > 0) bench::timings()[name] = seconds / double(state.iterations());
}

using Clock = std::chrono::steady_clock;

void BM_Pick3x3_Index_1M(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<SelectedEntity> result;
  std::size_t i = 0, found = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    f.camera().setCenter(f.targets[i++ % f.targets.size()]);
    result.clear();
    f.scene.selectEntities(RenderingEntitiesFlag(RenderingNodes | RenderingWithoutRemove), 399, 299, 3, 3, nullptr,
                           result);
    found += result.size();
    benchmark::DoNotOptimize(result.data());
  }
  recordPerIteration(state, "index pick", std::chrono::duration<double>(Clock::now() - start).count());
  state.counters["hits/pick"] = double(found) / double(state.iterations());
}

void BM_Pick3x3_LinearScan_1M(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<GraphPickHit> hits;
  std::size_t i = 0, found = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    f.camera().setCenter(f.targets[i++ % f.targets.size()]);
    hits.clear();
    f.composite.pickBruteForce(f.camera(), 399, 299, 3, 3, true, false, hits);
    found += hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  recordPerIteration(state, "linear scan", std::chrono::duration<double>(Clock::now() - start).count());
  state.counters["hits/pick"] = double(found) / double(state.iterations());
}

void BM_IndexUpdate_OneNodeMoves_1M(benchmark::State& state) {
  Fixture& f = fixture();
  const node n(12345);
  const Coord home = f.grid.layout->getNodeValue(n);
  int i = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    // The layout notifies the index, which moves the node's cells.
    f.grid.layout->setNodeValue(n, home + Coord(float(i++ % 50), 0.f, 0.f));
  }
  recordPerIteration(state, "one-node update", std::chrono::duration<double>(Clock::now() - start).count());
  f.grid.layout->setNodeValue(n, home);
}

void BM_IndexRebuild_1M(benchmark::State& state) {
  Fixture& f = fixture();
  const auto start = Clock::now();
  for (auto _ : state) f.composite.buildPickingIndex();
  recordPerIteration(state, "rebuild", std::chrono::duration<double>(Clock::now() - start).count());
}

void BM_FirstNodePick_NewComposite_1M(benchmark::State& state) {
  Fixture& f = fixture();
  const auto start = Clock::now();
  for (auto _ : state) {
    GlGraphComposite fresh(f.grid.graph);
    std::vector<GraphPickHit> hits;
    fresh.pick(f.camera(), 399, 299, 3, 3, true, false, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  recordPerIteration(state, "first node pick", std::chrono::duration<double>(Clock::now() - start).count());
}

Graph* smallPart() {
  // 3,000 nodes of a corner of the grid: a subgraph, as the highlighter's overlay is a view.
  static Graph* part = [] {
    Fixture& f = fixture();
    Graph* g = f.grid.graph->addSubGraph(nullptr, "part");
    unsigned int added = 0;
    for (node n : iterate(f.grid.graph->getNodes())) {
      if (n.id % f.grid.side >= 60) continue;
      g->addNode(n);
      if (++added == 3000) break;
    }
    return g;
  }();
  return part;
}

void smallCompositePick(benchmark::State& state, bool indexed, const char* name) {
  Fixture& f = fixture();
  Graph* part = smallPart();
  Camera camera = f.camera();
  camera.setCenter(Coord(100, 100, 0));
  std::size_t found = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    GlGraphComposite fresh(part);
    fresh.setPickingDirectScanLimit(indexed ? 0 : GraphPicker::defaultDirectScanLimit);
    std::vector<GraphPickHit> hits;
    fresh.pick(camera, 399, 299, 3, 3, true, true, hits);
    found += hits.size();
  }
  recordPerIteration(state, name, std::chrono::duration<double>(Clock::now() - start).count());
  state.counters["hits/pick"] = double(found) / double(state.iterations());
}
void BM_SmallComposite_DirectScan(benchmark::State& state) { smallCompositePick(state, false, "direct scan"); }
void BM_SmallComposite_IndexedFirst(benchmark::State& state) { smallCompositePick(state, true, "index build and pick"); }

// Overlays of the highlighter's kind: a centre joined to every other node (as a hub's
// neighbourhood), on a jittered grid, sized by their number of nodes and edges together. The
// first pick of nodes and edges on a new composite by a direct scan, against the index built
// and queried (limit 0); and a later pick on a kept composite, scanned against indexed. Both
// answers are checked to be the same before the timing.
struct Overlay {
  explicit Overlay(unsigned int elements) : grid(std::max(2u, elements / 2)) {
    std::vector<node> nodes;
    for (node n : iterate(grid.graph->getNodes())) nodes.push_back(n);
    const node centre = nodes[nodes.size() / 2 + grid.side / 2];
    std::vector<std::pair<node, node>> ends;
    for (node n : nodes)
      if (n != centre) ends.emplace_back(centre, n);
    grid.graph->addEdges(ends);
    camera.setViewport(Viewport{0, 0, 800, 600});
    camera.setZoomFactor(4.0);
    camera.setCenter(grid.layout->getNodeValue(centre) + Coord(3.f, 2.f, 0.f)); // on the centre and edges
  }
  bench::GridGraph grid;
  Camera camera;
};

Overlay& overlay(unsigned int elements) {
  static std::map<unsigned int, std::unique_ptr<Overlay>> made;
  std::unique_ptr<Overlay>& o = made[elements];
  if (!o) o.reset(new Overlay(elements));
  return *o;
}

std::vector<std::pair<unsigned int, std::uint8_t>> answer(const std::vector<GraphPickHit>& hits) {
  std::vector<std::pair<unsigned int, std::uint8_t>> ids;
  for (const GraphPickHit& h : hits) ids.emplace_back(h.entity.getComplexEntityId(), h.entity.getEntityType());
  std::sort(ids.begin(), ids.end());
  return ids;
}

void overlayFirstPick(benchmark::State& state, bool indexed) {
  const unsigned int elements = unsigned(state.range(0));
  Overlay& o = overlay(elements);
  {
    GlGraphComposite scanned(o.grid.graph), built(o.grid.graph);
    scanned.setPickingDirectScanLimit(UINT_MAX);
    built.setPickingDirectScanLimit(0);
    std::vector<GraphPickHit> a, b;
    scanned.pick(o.camera, 399, 299, 3, 3, true, true, a);
    built.pick(o.camera, 399, 299, 3, 3, true, true, b);
    if (answer(a) != answer(b) || a.empty()) state.SkipWithError("the scan and the index disagree");
  }
  const auto start = Clock::now();
  for (auto _ : state) {
    GlGraphComposite fresh(o.grid.graph);
    fresh.setPickingDirectScanLimit(indexed ? 0 : UINT_MAX);
    std::vector<GraphPickHit> hits;
    fresh.pick(o.camera, 399, 299, 3, 3, true, true, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  const std::string name = std::string(indexed ? "overlay first pick indexed " : "overlay first pick scanned ") +
                           std::to_string(elements);
  recordPerIteration(state, name.c_str(), std::chrono::duration<double>(Clock::now() - start).count());
}
void BM_OverlayFirstPick_DirectScan(benchmark::State& state) { overlayFirstPick(state, false); }
void BM_OverlayFirstPick_IndexBuilt(benchmark::State& state) { overlayFirstPick(state, true); }

void overlayLaterPick(benchmark::State& state, bool indexed) {
  const unsigned int elements = unsigned(state.range(0));
  Overlay& o = overlay(elements);
  GlGraphComposite kept(o.grid.graph);
  kept.setPickingDirectScanLimit(indexed ? 0 : UINT_MAX);
  std::vector<GraphPickHit> hits;
  kept.pick(o.camera, 399, 299, 3, 3, true, true, hits);
  const auto start = Clock::now();
  for (auto _ : state) {
    hits.clear();
    kept.pick(o.camera, 399, 299, 3, 3, true, true, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  const std::string name = std::string(indexed ? "overlay later pick indexed " : "overlay later pick scanned ") +
                           std::to_string(elements);
  recordPerIteration(state, name.c_str(), std::chrono::duration<double>(Clock::now() - start).count());
}
void BM_OverlayLaterPick_DirectScan(benchmark::State& state) { overlayLaterPick(state, false); }
void BM_OverlayLaterPick_Indexed(benchmark::State& state) { overlayLaterPick(state, true); }

// The highlighter's overlay after a wheel step: a few thousand nodes with ids scattered over the
// 1,000,000 of the graph (a chain of edges among them), positions in a property of the overlay
// (so sparse: a hash table), sizes the graph's: one value for all (set as a whole, as in the
// hover benchmark) or one per node (a dense array over every id). The first pick of nodes on a
// new composite (a direct scan), against the tightest plain loop doing the same work: the same
// nodes in an array, their positions packed in the same order, their sizes read from a plain
// array indexed by id (or the one value), the same cheap bound, the same exact test of what
// passes it. Both answers are checked to be the same before the timing.
struct ScatteredOverlay {
  ScatteredOverlay(unsigned int nodes, bool sizePerNode) {
    Fixture& f = fixture();
    Graph* whole = f.grid.graph;
    part = whole->addSubGraph(nullptr, "scattered " + std::to_string(nodes) + (sizePerNode ? " sized" : ""));
    std::mt19937 random(nodes);
    std::vector<node> all;
    for (node n : iterate(whole->getNodes())) all.push_back(n);
    std::shuffle(all.begin(), all.end(), random);
    all.resize(nodes);
    for (node n : all) part->addNode(n);
    for (std::size_t i = 1; i < all.size(); ++i) part->addEdge(whole->addEdge(all[i - 1], all[i]));
    layout = part->getLocalProperty<LayoutProperty>("overlay layout");
    for (node n : all) layout->setNodeValue(n, f.grid.layout->getNodeValue(n));
    if (sizePerNode) {
      size = f.grid.size;
      for (node n : iterate(whole->getNodes())) {
        if (n.id >= sizeById.size()) sizeById.resize(n.id + 1);
        sizeById[n.id] = size->getNodeValue(n);
      }
    } else {
      uniform.reset(new SizeProperty(whole, ""));
      uniform->setAllNodeValue(Size(6, 6, 1));
      size = uniform.get();
    }
    // Picked at the middle of one of them, zoomed in as the hover benchmark is.
    camera = f.camera();
    camera.setZoomFactor(20.0);
    camera.setCenter(layout->getNodeValue(all[nodes / 2]));
    for (node n : iterate(part->getNodes())) {
      order.push_back(n);
      positions.push_back(layout->getNodeValue(n));
    }
  }
  void bind(GlGraphComposite& composite) const {
    composite.getInputData()->setElementLayout(layout);
    composite.getInputData()->setElementSize(size);
  }
  Graph* part;
  LayoutProperty* layout;
  SizeProperty* size;
  std::unique_ptr<SizeProperty> uniform;
  Camera camera;
  std::vector<node> order;
  std::vector<Coord> positions;
  std::vector<Size> sizeById; // empty: every node has the uniform size
};

ScatteredOverlay& scatteredOverlay(unsigned int nodes, bool sizePerNode) {
  static std::map<std::pair<unsigned int, bool>, std::unique_ptr<ScatteredOverlay>> made;
  std::unique_ptr<ScatteredOverlay>& o = made[{nodes, sizePerNode}];
  if (!o) o.reset(new ScatteredOverlay(nodes, sizePerNode));
  return *o;
}

void plainScan(const ScatteredOverlay& o, const GlGraphInputData& data, std::vector<GraphPickHit>& hits) {
  const BoundingBox box = o.camera.screenRectToWorld(399, 299, 3, 3);
  const Coord center = box.center();
  const double zoom = o.camera.getZoomFactor();
  const Size uniform = o.size->getNodeDefaultValue();
  for (std::size_t i = 0; i < o.order.size(); ++i) {
    const Coord& at = o.positions[i];
    const Size& s = o.sizeById.empty() ? uniform : o.sizeById[o.order[i].id];
    const float reach = std::abs(s[0]) * 0.5f + std::abs(s[1]) * 0.5f;
    if (box[1][0] < at[0] - reach || box[0][0] > at[0] + reach || box[1][1] < at[1] - reach ||
        box[0][1] > at[1] + reach)
      continue;
    const NodeGeometry g = nodeGeometry(data, o.order[i]);
    if (!shapeIntersectsBox(g, box)) continue;
    GraphPickHit h;
    h.entity = SelectedEntity(o.part, o.order[i].id, NODE_SELECTED);
    h.distance = float(distanceToShape(g, center) * zoom);
    const float dx = g.center[0] - center[0], dy = g.center[1] - center[1];
    h.centerDistance = float(std::sqrt(dx * dx + dy * dy) * zoom);
    hits.push_back(h);
  }
}

std::string scatteredName(const char* what, unsigned int nodes, bool sizePerNode) {
  return std::string(what) + std::to_string(nodes) + (sizePerNode ? " sized per node" : " sized as a whole");
}

void scatteredOverlayPick(benchmark::State& state, bool plain) {
  const unsigned int nodes = unsigned(state.range(0));
  const bool sizePerNode = state.range(1) != 0;
  const ScatteredOverlay& o = scatteredOverlay(nodes, sizePerNode);
  {
    GlGraphComposite scanned(o.part);
    o.bind(scanned);
    std::vector<GraphPickHit> a, b;
    scanned.pick(o.camera, 399, 299, 3, 3, true, false, a);
    plainScan(o, *scanned.getInputData(), b);
    if (answer(a) != answer(b) || a.empty()) state.SkipWithError("the scan and the plain loop disagree");
  }
  double seconds = 0;
  std::vector<GraphPickHit> hits;
  for (auto _ : state) {
    GlGraphComposite fresh(o.part); // new at every step, as the overlay is
    o.bind(fresh);
    hits.clear();
    const auto start = Clock::now();
    if (plain)
      plainScan(o, *fresh.getInputData(), hits);
    else
      fresh.pick(o.camera, 399, 299, 3, 3, true, false, hits);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    benchmark::DoNotOptimize(hits.data());
  }
  if (state.iterations() > 0)
    bench::timings()[scatteredName(plain ? "plain scan " : "overlay scan ", nodes, sizePerNode)] =
        seconds / double(state.iterations());
}
void BM_ScatteredOverlayFirstPick_Scan(benchmark::State& state) { scatteredOverlayPick(state, false); }
void BM_ScatteredOverlayFirstPick_PlainLoop(benchmark::State& state) { scatteredOverlayPick(state, true); }

constexpr long scatteredSizes[] = {2000, 8000};
constexpr long overlaySizes[] = {1000, 4000, 8000, 16000, 32000, 64000};

BENCHMARK(BM_Pick3x3_Index_1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pick3x3_LinearScan_1M)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_IndexUpdate_OneNodeMoves_1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexRebuild_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstNodePick_NewComposite_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmallComposite_DirectScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallComposite_IndexedFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayFirstPick_DirectScan)->Unit(benchmark::kMicrosecond)->Apply([](benchmark::internal::Benchmark* b) {
  for (long n : overlaySizes) b->Arg(n);
});
BENCHMARK(BM_OverlayFirstPick_IndexBuilt)->Unit(benchmark::kMicrosecond)->Apply([](benchmark::internal::Benchmark* b) {
  for (long n : overlaySizes) b->Arg(n);
});
BENCHMARK(BM_OverlayLaterPick_DirectScan)->Unit(benchmark::kMicrosecond)->Apply([](benchmark::internal::Benchmark* b) {
  for (long n : overlaySizes) b->Arg(n);
});
BENCHMARK(BM_OverlayLaterPick_Indexed)->Unit(benchmark::kMicrosecond)->Apply([](benchmark::internal::Benchmark* b) {
  for (long n : overlaySizes) b->Arg(n);
});
BENCHMARK(BM_ScatteredOverlayFirstPick_Scan)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300)->Apply([](benchmark::internal::Benchmark* b) {
  for (long n : scatteredSizes)
    for (long perNode : {0, 1}) b->Args({n, perNode});
});
BENCHMARK(BM_ScatteredOverlayFirstPick_PlainLoop)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300)->Apply([](benchmark::internal::Benchmark* b) {
  for (long n : scatteredSizes)
    for (long perNode : {0, 1}) b->Args({n, perNode});
});

} // namespace
} // namespace zvr

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Check once that both picks give the same hits, element for element, before timing them.
  {
    zvr::Fixture& f = zvr::fixture();
    std::size_t agree = 0, hit = 0;
    for (int i = 0; i < 20; ++i) {
      f.camera().setCenter(f.targets[i]);
      std::vector<zvr::GraphPickHit> fast, slow;
      f.composite.pick(f.camera(), 399, 299, 3, 3, true, false, fast);
      f.composite.pickBruteForce(f.camera(), 399, 299, 3, 3, true, false, slow);
      agree += zvr::answer(fast) == zvr::answer(slow) ? 1 : 0;
      hit += fast.empty() ? 0 : 1;
    }
    std::printf("index and scan give the same hits on %zu of 20 picks (%zu of them on a node)\n", agree, hit);
    if (agree != 20 || hit == 0) {
      std::fprintf(stderr, "the index and the scan disagree: no figure is printed\n");
      return 1;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  zvr::bench::printRatio("Picking a 3x3 square, 1,000,000 nodes", "linear scan", "index pick");
  zvr::bench::printRatio("Index after one node moves, 1,000,000 nodes", "rebuild", "one-node update");
  zvr::bench::printRatio("First pick of nodes on a new composite, 1,000,000 nodes (both indexes built before)",
                         "rebuild", "first node pick");
  zvr::bench::printRatio("First pick on a new composite of 3,000 nodes (indexed first before)",
                         "index build and pick", "direct scan");
  for (long n : zvr::overlaySizes) {
    const std::string size = std::to_string(n);
    const std::string first = "First pick of nodes and edges on a new overlay of " + size + " elements";
    zvr::bench::printRatio(first.c_str(), "overlay first pick indexed " + size, "overlay first pick scanned " + size);
    const std::string later = "Later pick on a kept overlay of " + size + " elements (scan against index)";
    zvr::bench::printRatio(later.c_str(), "overlay later pick indexed " + size, "overlay later pick scanned " + size);
  }
  for (long n : zvr::scatteredSizes)
    for (bool perNode : {false, true}) {
      const std::string what = "First pick of nodes on a new overlay of " + std::to_string(n) +
                               " scattered ids (the scan against a plain loop)";
      zvr::bench::printRatio(what.c_str(), zvr::scatteredName("overlay scan ", unsigned(n), perNode),
                             zvr::scatteredName("plain scan ", unsigned(n), perNode));
    }
  benchmark::Shutdown();
  return 0;
}
