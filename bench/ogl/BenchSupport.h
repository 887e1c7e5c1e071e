#pragma once

#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/core/PropertyNames.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace zvr {
namespace bench {

/// Seconds per iteration measured by each benchmark of the run, by name, to print ratios
/// between a measured operation and its baseline at the end of the run.
inline std::map<std::string, double>& timings() {
  static std::map<std::string, double> t;
  return t;
}

inline void printRatio(const char* what, const std::string& baseline, const std::string& measured) {
  auto& t = timings();
  if (!t.count(baseline) || !t.count(measured) || t[measured] <= 0.0) return;
  std::printf("%s: %s %.3g s, %s %.3g s, ratio %.1fx\n", what, baseline.c_str(), t[baseline], measured.c_str(),
              t[measured], t[baseline] / t[measured]);
}

/// A root graph of `nodes` nodes on a jittered square grid (spacing 10 scene units, sizes 3 to
/// 8), with the layout and size properties registered under their role names. Deterministic.
struct GridGraph {
  explicit GridGraph(unsigned int nodes, unsigned int seed = 7) : graph(newGraph()) {
    layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    size = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    side = unsigned(std::ceil(std::sqrt(double(nodes))));
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-3.f, 3.f), extent(3.f, 8.f);
    graph->addNodes(nodes);
    unsigned int i = 0;
    for (node n : iterate(graph->getNodes())) {
      layout->setNodeValue(n, Coord(10.f * (i % side) + jitter(random), 10.f * (i / side) + jitter(random), 0.f));
      const float s = extent(random);
      size->setNodeValue(n, Size(s, s, 1.f));
      ++i;
    }
  }
  ~GridGraph() { delete graph; }
  Graph* graph;
  LayoutProperty* layout;
  SizeProperty* size;
  unsigned int side;
};

} // namespace bench
} // namespace zvr
