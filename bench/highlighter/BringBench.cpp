// Bringing the neighbours of a hub onto the circle: the grid placement against the literal
// all-pairs placement (each candidate compared with every box placed before it), on a hub of
// 1,000, 10,000 and 50,000 neighbours spread at random around it (sizes 1, about one neighbour
// per 2.5 square units, so that most candidates collide a few times). Both run the same sort and
// the same property writes; the counters give each one's time, the time per neighbour and the
// ratio.
#include "interactors/NeighborhoodHighlighterInteractor/CircleLayout.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

using namespace zvr;
using Clock = std::chrono::steady_clock;

struct Hub {
  std::unique_ptr<Graph> graph{newGraph()};
  LayoutProperty layout{graph.get()};
  SizeProperty sizes{graph.get()};
  LayoutProperty circle{graph.get()};
  node centre;

  /// `onePlace`: every neighbour at (3, 4), as in a graph whose nodes share one position.
  explicit Hub(int neighbours, bool onePlace = false) {
    std::mt19937 rng(4242);
    const float radius = std::sqrt(float(neighbours) * 2.5f / 3.14159f) + 2.f;
    std::uniform_real_distribution<float> angle(0.f, 6.2831853f), unit(0.f, 1.f);
    centre = graph->addNode();
    layout.setNodeValue(centre, Coord(0, 0, 0));
    sizes.setAllNodeValue(Size(1, 1, 1));
    for (int i = 0; i < neighbours; ++i) {
      const node n = graph->addNode();
      const float r = 1.f + (radius - 1.f) * std::sqrt(unit(rng)), a = angle(rng);
      layout.setNodeValue(n, onePlace ? Coord(3, 4, 0) : Coord(r * std::cos(a), r * std::sin(a), 0));
      const edge e = graph->addEdge(centre, n);
      layout.setEdgeValue(e, {Coord(r * 0.5f * std::cos(a), r * 0.5f * std::sin(a) + 0.3f, 0)});
    }
  }

  double run(PlacementSearch search) {
    const auto start = Clock::now();
    computeCircleLayout(graph.get(), centre, &layout, &sizes, Coord(0, 0, 0), &circle, search);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

void BM_Bring(benchmark::State& state) {
  const int neighbours = int(state.range(0));
  Hub hub(neighbours);
  double grid = 0.0;
  for (auto _ : state) grid += hub.run(PlacementSearch::GRID);
  grid /= double(state.iterations());
  LayoutProperty gridResult(hub.graph.get());
  gridResult = hub.circle;
  // The literal search once: it takes seconds at 50,000.
  const double allPairs = hub.run(PlacementSearch::ALL_PAIRS);
  bool same = true;
  for (node n : iterate(hub.graph->getNodes())) same = same && gridResult.getNodeValue(n) == hub.circle.getNodeValue(n);
  state.counters["grid_ms"] = 1e3 * grid;
  state.counters["all_pairs_ms"] = 1e3 * allPairs;
  state.counters["us_per_neighbour"] = 1e6 * grid / neighbours;
  state.counters["ratio"] = allPairs / grid;
  state.counters["same_positions"] = same ? 1 : 0;
  std::printf("bring %d neighbours: grid %.2f ms (%.2f us per neighbour), all pairs %.1f ms, ratio %.1fx%s\n",
              neighbours, 1e3 * grid, 1e6 * grid / neighbours, 1e3 * allPairs, allPairs / grid,
              same ? "" : "  POSITIONS DIFFER");
}

// Neighbours sharing one place: the literal search steps past every box already on the line
// (quadratic); the grid search skips each blocking run at once and resumes where the previous
// neighbour with the same place stopped. The literal one runs at the smaller sizes only; the
// larger ones report the time per neighbour, which stays flat when the cost is near-linear.
void BM_BringOnePlace(benchmark::State& state) {
  const int neighbours = int(state.range(0));
  Hub hub(neighbours, true);
  double grid = 0.0;
  for (auto _ : state) grid += hub.run(PlacementSearch::GRID);
  grid /= double(state.iterations());
  state.counters["grid_ms"] = 1e3 * grid;
  state.counters["us_per_neighbour"] = 1e6 * grid / neighbours;
  if (neighbours > 2000) {
    std::printf("bring %d neighbours at one place: grid %.2f ms (%.2f us per neighbour)\n", neighbours, 1e3 * grid,
                1e6 * grid / neighbours);
    return;
  }
  LayoutProperty gridResult(hub.graph.get());
  gridResult = hub.circle;
  const double allPairs = hub.run(PlacementSearch::ALL_PAIRS);
  bool same = true;
  for (node n : iterate(hub.graph->getNodes())) same = same && gridResult.getNodeValue(n) == hub.circle.getNodeValue(n);
  state.counters["all_pairs_ms"] = 1e3 * allPairs;
  state.counters["ratio"] = allPairs / grid;
  state.counters["same_positions"] = same ? 1 : 0;
  std::printf("bring %d neighbours at one place: grid %.2f ms (%.2f us per neighbour), all pairs %.1f ms, ratio %.1fx%s\n",
              neighbours, 1e3 * grid, 1e6 * grid / neighbours, 1e3 * allPairs, allPairs / grid,
              same ? "" : "  POSITIONS DIFFER");
}

BENCHMARK(BM_Bring)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BringOnePlace)->Arg(2000)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
// The literal search alone takes over three minutes here.
BENCHMARK(BM_Bring)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
