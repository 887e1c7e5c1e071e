// The neighbourhood view against a plain breadth-first search over a compressed adjacency
// array that collects the same nodes, on three generated graphs:
// - pa1M: preferential attachment, 1,000,000 nodes, 5 edges from each new node (~5,000,000 edges);
// - grid1000: a 1,000 by 1,000 grid, edges rightwards and downwards (~2,000,000 edges);
// - sw100k: small world, 100,000 nodes on a ring, each joined to its 10 successors, 10% of the
//   edges rewired to a random target (1,000,000 edges).
// For the highest-degree node (hub), a node of median degree and a random node, at distances 1 to
// 3 and in each direction:
// - Build: the view's construction against the search; counters view_ms, bfs_ms, ratio, and
//   bytes_per_element (the view's containers' capacities per collected node and edge);
// - Grow: one more ring (updateWithDistance(d + 1)) against a search of that ring alone (one more
//   layer from the search's frontier); counters grow_ratio, for the shrink back shrink_ratio,
//   and grown_bytes_per_element (the view's memory per element after the growth).

#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/core/Graph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using zvr::node;

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

/// Adjacency in compressed form: the neighbours of x are target[offset[x]] .. target[offset[x+1]).
struct Csr {
  std::vector<uint32_t> offset;
  std::vector<uint32_t> target;
};

struct Generated {
  std::string name;
  std::unique_ptr<zvr::Graph> graph;
  Csr out, in;
  std::map<std::string, node> centres;
};

Csr compress(uint32_t nbNodes, const std::vector<std::pair<node, node>>& ends, bool forward) {
  Csr csr;
  csr.offset.assign(nbNodes + 1, 0);
  for (const auto& e : ends) ++csr.offset[(forward ? e.first : e.second).id + 1];
  for (uint32_t i = 0; i < nbNodes; ++i) csr.offset[i + 1] += csr.offset[i];
  csr.target.resize(ends.size());
  std::vector<uint32_t> fill(csr.offset.begin(), csr.offset.end() - 1);
  for (const auto& e : ends) csr.target[fill[(forward ? e.first : e.second).id]++] = (forward ? e.second : e.first).id;
  return csr;
}

Generated* build(const std::string& name, uint32_t nbNodes, std::vector<std::pair<node, node>> ends) {
  auto* g = new Generated();
  g->name = name;
  g->graph.reset(zvr::newGraph());
  g->graph->reserveNodes(nbNodes);
  g->graph->addNodes(nbNodes);
  g->graph->reserveEdges(static_cast<unsigned int>(ends.size()));
  g->graph->addEdges(ends);
  g->out = compress(nbNodes, ends, true);
  g->in = compress(nbNodes, ends, false);
  std::vector<std::pair<uint32_t, uint32_t>> degrees(nbNodes);
  for (uint32_t i = 0; i < nbNodes; ++i)
    degrees[i] = {g->out.offset[i + 1] - g->out.offset[i] + g->in.offset[i + 1] - g->in.offset[i], i};
  std::sort(degrees.begin(), degrees.end());
  g->centres["hub"] = node(degrees.back().second);
  g->centres["median"] = node(degrees[nbNodes / 2].second);
  std::mt19937 rng(99);
  g->centres["random"] = node(std::uniform_int_distribution<uint32_t>(0, nbNodes - 1)(rng));
  std::fprintf(stderr, "%s: %u nodes, %zu edges; hub degree %u, median degree %u\n", name.c_str(), nbNodes, ends.size(),
               degrees.back().first, degrees[nbNodes / 2].first);
  return g;
}

Generated& preferentialAttachment() {
  static Generated* g = [] {
    const uint32_t n = 1000000, m = 5;
    std::mt19937_64 rng(1);
    std::vector<std::pair<node, node>> ends;
    ends.reserve(size_t(n) * m);
    std::vector<uint32_t> endpoints; // each edge's two ends: picking one picks a node by degree
    endpoints.reserve(size_t(n) * m * 2);
    for (uint32_t v = 1; v < n; ++v) {
      for (uint32_t k = 0; k < m && k < v; ++k) {
        uint32_t u = endpoints.empty() || rng() % 4 == 0 ? uint32_t(rng() % v)
                                                         : endpoints[rng() % endpoints.size()];
        ends.emplace_back(node(v), node(u));
        endpoints.push_back(v);
        endpoints.push_back(u);
      }
    }
    return build("pa1M", n, std::move(ends));
  }();
  return *g;
}

Generated& grid() {
  static Generated* g = [] {
    const uint32_t side = 1000;
    std::vector<std::pair<node, node>> ends;
    for (uint32_t r = 0; r < side; ++r)
      for (uint32_t c = 0; c < side; ++c) {
        uint32_t v = r * side + c;
        if (c + 1 < side) ends.emplace_back(node(v), node(v + 1));
        if (r + 1 < side) ends.emplace_back(node(v), node(v + side));
      }
    return build("grid1000", side * side, std::move(ends));
  }();
  return *g;
}

Generated& smallWorld() {
  static Generated* g = [] {
    const uint32_t n = 100000, k = 10;
    std::mt19937_64 rng(3);
    std::vector<std::pair<node, node>> ends;
    for (uint32_t v = 0; v < n; ++v)
      for (uint32_t j = 1; j <= k; ++j) {
        uint32_t t = (v + j) % n;
        if (rng() % 10 == 0) t = uint32_t(rng() % n);
        ends.emplace_back(node(v), node(t));
      }
    return build("sw100k", n, std::move(ends));
  }();
  return *g;
}

/// A plain breadth-first search with a visited stamp per node (reset in constant time).
class Search {
public:
  explicit Search(uint32_t nbNodes) : visited(nbNodes, 0), inUnion(nbNodes, 0) {}

  /// The nodes within `dist` of `centre` (input, output or both walks, each in its own
  /// direction), the centre first. Leaves the frontier of each walk for grow().
  const std::vector<uint32_t>& collect(const Generated& g, node centre, unsigned int dist, int direction) {
    ++stamp;
    collected.clear();
    collected.push_back(centre.id);
    inUnion[centre.id] = stamp;
    frontiers.clear();
    if (direction != 1) walk(g.in, centre.id, dist);
    if (direction != 0) walk(g.out, centre.id, dist);
    return collected;
  }

  /// One more layer from the frontiers left by collect (for both walks with `direction` 2).
  size_t grow(const Generated& g, int direction) {
    size_t added = 0;
    size_t f = 0;
    for (int w = 0; w < 2; ++w) {
      if ((w == 0 && direction == 1) || (w == 1 && direction == 0)) continue;
      const Csr& csr = w == 0 ? g.in : g.out;
      for (uint32_t x : frontiers[f++])
        for (uint32_t i = csr.offset[x]; i < csr.offset[x + 1]; ++i) {
          uint32_t y = csr.target[i];
          if (inUnion[y] != stamp) {
            inUnion[y] = stamp;
            collected.push_back(y);
            ++added;
          }
        }
    }
    return added;
  }

private:
  void walk(const Csr& csr, uint32_t centre, unsigned int dist) {
    ++walkStamp;
    std::vector<uint32_t> frontier{centre}, next;
    visitedWalk(centre);
    for (unsigned int level = 1; level <= dist && !frontier.empty(); ++level) {
      next.clear();
      for (uint32_t x : frontier)
        for (uint32_t i = csr.offset[x]; i < csr.offset[x + 1]; ++i) {
          uint32_t y = csr.target[i];
          if (visited[y] == walkStamp) continue;
          visited[y] = walkStamp;
          next.push_back(y);
          if (inUnion[y] != stamp) {
            inUnion[y] = stamp;
            collected.push_back(y);
          }
        }
      frontier.swap(next);
    }
    frontiers.push_back(frontier);
  }
  void visitedWalk(uint32_t x) { visited[x] = walkStamp; }

  std::vector<uint32_t> visited, inUnion;
  uint32_t stamp = 0, walkStamp = 0;
  std::vector<uint32_t> collected;
  std::vector<std::vector<uint32_t>> frontiers;
};

const char* const directionNames[] = {"in", "out", "all"};

void runBuild(benchmark::State& state, Generated& (*graphOf)(), std::string centreKind, unsigned int dist, int direction) {
  Generated& g = graphOf();
  node centre = g.centres.at(centreKind);
  Search search(g.graph->numberOfNodes());
  auto type = static_cast<NodeNeighborhoodView::NeighborNodesType>(direction);
  double viewTime = 0, searchTime = 0;
  size_t elements = 0, bytes = 0, nodes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto* view = new NodeNeighborhoodView(g.graph.get(), centre, type, dist);
    auto t1 = Clock::now();
    const std::vector<uint32_t>& found = search.collect(g, centre, dist, direction);
    auto t2 = Clock::now();
    viewTime += seconds(t0, t1);
    searchTime += seconds(t1, t2);
    state.SetIterationTime(seconds(t0, t1));
    nodes = view->nodes().size();
    elements = view->nodes().size() + view->edges().size();
    bytes = view->memoryBytes();
    if (found.size() != nodes) {
      state.SkipWithError("the view and the search found different node counts");
      delete view;
      break;
    }
    delete view;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["view_ms"] = viewTime / n * 1e3;
  state.counters["bfs_ms"] = searchTime / n * 1e3;
  state.counters["ratio"] = searchTime > 0 ? viewTime / searchTime : 0;
  state.counters["bytes_per_element"] = elements > 0 ? static_cast<double>(bytes) / static_cast<double>(elements) : 0;
}

void runGrow(benchmark::State& state, Generated& (*graphOf)(), std::string centreKind, unsigned int dist, int direction) {
  Generated& g = graphOf();
  node centre = g.centres.at(centreKind);
  Search search(g.graph->numberOfNodes());
  auto type = static_cast<NodeNeighborhoodView::NeighborNodesType>(direction);
  double growTime = 0, shrinkTime = 0, searchTime = 0;
  size_t added = 0, grownElements = 0, grownBytes = 0;
  for (auto _ : state) {
    auto* view = new NodeNeighborhoodView(g.graph.get(), centre, type, dist);
    size_t before = view->nodes().size();
    search.collect(g, centre, dist, direction);
    auto t0 = Clock::now();
    view->updateWithDistance(dist + 1);
    auto t1 = Clock::now();
    grownElements = view->nodes().size() + view->edges().size();
    grownBytes = view->memoryBytes();
    auto t1AfterCount = Clock::now();
    view->updateWithDistance(dist);
    auto t2 = Clock::now();
    size_t found = search.grow(g, direction);
    auto t3 = Clock::now();
    growTime += seconds(t0, t1);
    shrinkTime += seconds(t1AfterCount, t2);
    searchTime += seconds(t2, t3);
    state.SetIterationTime(seconds(t0, t1));
    view->updateWithDistance(dist + 1);
    added = view->nodes().size() - before;
    if (added != found) {
      state.SkipWithError("the view's ring and the search's layer differ");
      delete view;
      break;
    }
    delete view;
  }
  state.counters["ring_nodes"] = static_cast<double>(added);
  state.counters["grow_ms"] = growTime / static_cast<double>(state.iterations()) * 1e3;
  state.counters["layer_bfs_ms"] = searchTime / static_cast<double>(state.iterations()) * 1e3;
  state.counters["grow_ratio"] = searchTime > 0 ? growTime / searchTime : 0;
  state.counters["shrink_ratio"] = searchTime > 0 ? shrinkTime / searchTime : 0;
  state.counters["grown_bytes_per_element"] =
      grownElements > 0 ? static_cast<double>(grownBytes) / static_cast<double>(grownElements) : 0;
}

void registerAll() {
  struct GraphChoice {
    const char* name;
    Generated& (*graphOf)();
  };
  const GraphChoice graphs[] = {{"pa1M", preferentialAttachment}, {"grid1000", grid}, {"sw100k", smallWorld}};
  for (const GraphChoice& g : graphs)
    for (const char* centre : {"hub", "median", "random"})
      for (unsigned int dist = 1; dist <= 3; ++dist)
        for (int direction = 0; direction < 3; ++direction) {
          std::string suffix = std::string(g.name) + "/" + centre + "/d" + std::to_string(dist) + "/" + directionNames[direction];
          benchmark::RegisterBenchmark(("Build/" + suffix).c_str(), runBuild, g.graphOf, std::string(centre), dist, direction)
              ->UseManualTime()
              ->Unit(benchmark::kMillisecond)
              ->MinTime(0.2);
          benchmark::RegisterBenchmark(("Grow/" + suffix).c_str(), runGrow, g.graphOf, std::string(centre), dist, direction)
              ->UseManualTime()
              ->Unit(benchmark::kMillisecond)
              ->MinTime(0.2);
        }
}

} // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
