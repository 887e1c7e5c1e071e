// The automatic layout against the Graphviz engine the viewer used to take on the same graph,
// and the quick placement against a plain loop writing the same coordinates, in one run:
//  - 50,000 nodes / 100,000 edges of preferential attachment: auto against sfdp's measured time
//    (target 1/10);
//  - 600 nodes / 90,000 edges, directed: auto alone, timed. dot, the old choice there, does not
//    finish within minutes, and a ratio to a cap is no measurement, so none is printed;
//  - 1,000,000 nodes: the grid placement against the loop (target 2x).
// sfdp takes minutes: it runs once, in a child process; a run stopped at the cap is reported as
// MISSED, never as a ratio.

#include "bench/layout/GeneratedGraphs.h"
#include "bench/support/PairedBenchmarks.h"

#include "host/core/Graph.h"
#include "host/core/LayoutEngines.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
const double CAP_SECONDS = 300;

struct Measured {
  double seconds = 0;
  bool capped = false;
};
std::map<std::string, Measured> measured;

struct Run {
  zvr::Graph* graph;
  bool directed;
  std::string engine;
};

void layOut(void* data) {
  Run* run = static_cast<Run*>(data);
  std::string error;
  if (!zvr::layOutGraph(run->graph, run->engine, run->directed, error)) std::_Exit(1);
}

zvr::bench::GeneratedGraph& preferential() {
  static zvr::bench::GeneratedGraph g = zvr::bench::generateGraph(zvr::bench::GraphFamily::PREFERENTIAL, 50000, 2);
  return g;
}

zvr::bench::GeneratedGraph& dense() {
  // 600 nodes, 90,000 edges (150 per node), directed as in the reported file.
  static zvr::bench::GeneratedGraph g = [] {
    zvr::bench::GeneratedGraph generated = zvr::bench::generateGraph(zvr::bench::GraphFamily::DENSE, 600, 150);
    generated.directed = true;
    return generated;
  }();
  return g;
}

/// Times `engine` on `graph`: in this process for ours, in a child stopped at the cap for
/// Graphviz's.
void timeLayout(benchmark::State& state, zvr::bench::GeneratedGraph& graph, const std::string& engine,
                const std::string& key, bool inChild) {
  for (auto _ : state) {
    Measured m;
    if (inChild) {
      Run run{graph.graph.get(), graph.directed, engine};
      const double seconds = zvr::bench::timedInChild(CAP_SECONDS, layOut, &run);
      m.capped = seconds == -1;
      if (seconds < 0 && !m.capped) {
        state.SkipWithError("the layout failed");
        return;
      }
      m.seconds = m.capped ? CAP_SECONDS : seconds;
    } else {
      std::string error, chosen;
      const auto start = Clock::now();
      const bool ok = zvr::layOutGraph(graph.graph.get(), engine, graph.directed, error, &chosen);
      m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (!ok) {
        state.SkipWithError(error.c_str());
        return;
      }
      state.SetLabel("chose " + chosen);
    }
    state.SetIterationTime(m.seconds);
    measured[key] = m;
  }
}

void AutoPreferential50k(benchmark::State& state) { timeLayout(state, preferential(), "", "auto50k", false); }
void SfdpPreferential50k(benchmark::State& state) { timeLayout(state, preferential(), "sfdp", "sfdp50k", true); }
void AutoDense600(benchmark::State& state) { timeLayout(state, dense(), "", "auto600", false); }

// ---- the quick placement ----------------------------------------------------------------------

const unsigned int MILLION = 1000000;

zvr::Graph& millionNodes() {
  static std::unique_ptr<zvr::Graph> g = [] {
    std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
    graph->addNodes(MILLION);
    graph->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
    return graph;
  }();
  return *g;
}

/// The tightest loop writing the grid's coordinates into the same layout property.
void plainGridLoop(zvr::Graph& g) {
  auto* layout = g.getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
  const unsigned int columns = unsigned(std::ceil(std::sqrt(double(g.numberOfNodes()))));
  unsigned int i = 0;
  for (zvr::node n : zvr::iterate(g.getNodes())) {
    layout->setNodeValue(n, zvr::Coord(float(i % columns) * zvr::QUICK_PLACEMENT_SPACING,
                                       -float(i / columns) * zvr::QUICK_PLACEMENT_SPACING, 0.f));
    ++i;
  }
}

void QuickPlacementMillion(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zvr::placeOnGrid(&millionNodes()));
}

void PlainLoopMillion(benchmark::State& state) {
  for (auto _ : state) plainGridLoop(millionNodes());
}

/// The two write the same coordinates (checked once, before timing).
bool sameQuickPlacement() {
  std::unique_ptr<zvr::Graph> a(zvr::newGraph()), b(zvr::newGraph());
  a->addNodes(10007);
  b->addNodes(10007);
  zvr::placeOnGrid(a.get());
  plainGridLoop(*b);
  auto* la = a->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
  auto* lb = b->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
  for (zvr::node n : zvr::iterate(a->getNodes()))
    if (la->getNodeValue(n) != lb->getNodeValue(n)) return false;
  return true;
}

void printRatio(const char* label, const char* ours, const char* baseline, double target) {
  auto a = measured.find(ours), b = measured.find(baseline);
  if (a == measured.end() || b == measured.end()) {
    std::printf("%s ratio: not measured\n", label);
    return;
  }
  if (b->second.capped) {
    std::printf("%s ratio: MISSED (%s did not finish within the %.0f s cap: no measured time to compare)\n", label,
                baseline, CAP_SECONDS);
    return;
  }
  const double ratio = a->second.seconds / b->second.seconds;
  std::printf("%s ratio: %.4fx (%.2f s against %.1f s measured; target %.2fx: %s)\n", label, ratio,
              a->second.seconds, b->second.seconds, target, ratio <= target ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
  if (!sameQuickPlacement()) {
    std::fprintf(stderr, "the quick placement and its baseline disagree\n");
    return 1;
  }
  for (auto [name, function] : {std::pair{"auto_preferential_50k", AutoPreferential50k},
                                std::pair{"sfdp_preferential_50k", SfdpPreferential50k},
                                std::pair{"auto_dense_600", AutoDense600}})
    benchmark::RegisterBenchmark(name, function)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  const int status = zvr::bench::runPairedBenchmarks(
      argc, argv,
      {{"quick placement of 1M nodes / plain loop", "quick_placement_1M", QuickPlacementMillion, "plain_loop_1M",
        PlainLoopMillion, 2.0}});
  printRatio("auto layout / sfdp, 50k nodes 100k edges", "auto50k", "sfdp50k", 0.1);
  const auto dense600 = measured.find("auto600");
  if (dense600 != measured.end())
    std::printf("auto layout, 600 nodes 90k edges: %.2f s (no ratio: dot, the old choice, does not finish there "
                "within minutes, and a cap is not a measured time)\n",
                dense600->second.seconds);
  return status;
}
