// The neighbourhood view against a tight breadth-first search over a compressed adjacency array
// (allocation-free, stamps for its marks) that collects the same nodes and edges, both sets
// checked, on three generated graphs:
// - pa1M: preferential attachment, 1,000,000 nodes, 5 edges from each new node (~5,000,000 edges);
// - grid1000: a 1,000 by 1,000 grid, edges rightwards and downwards (~2,000,000 edges);
// - sw100k: small world, 100,000 nodes on a ring, each joined to its 10 successors, 10% of the
//   edges rewired to a random target (1,000,000 edges).
// For the highest-degree node (hub), a node of median degree and a random node, at distances 1 to
// 3 and in each direction:
// - Build: the view's construction against the search; counters view_us, bfs_us, ratio, and
//   bytes_per_element (the view's containers' capacities per collected node and edge);
// - Grow (the wheel): one more ring (updateWithDistance(d + 1)) against a search of that ring alone
//   (one more layer from the search's outer layers); counters distance and nodes (at d + 1),
//   grow_ratio, and grow_vs_scratch (against the same search from scratch at d + 1, checked to
//   collect what the grown view holds); for the shrink back shrink_ratio (against the layer),
//   shrink_vs_fresh (against a fresh build at d) and shrink_after_build_vs_fresh (the shrink of a
//   view built at d + 1); and grown_bytes_per_element (the view's memory per element after the
//   growth).
// - Reachable: the reachable mode at distance 1 against the "all" walk of the same centre, which
//   collects the same nodes (checked); counters reachable_us, walk_us, ratio.
// At the end, the ratios (construction, growth against the layer, growth against the search from
// scratch) by neighbourhood size (<100, 100-999, >=1000 nodes) and by graph and centre.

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

/// Adjacency in compressed form: the neighbours of x are target[offset[x]] .. target[offset[x+1]),
/// joined by the edges edge[offset[x]] .. (in the graph's order: the first edge of a pair first).
struct Csr {
  std::vector<uint32_t> offset;
  std::vector<uint32_t> target;
  std::vector<uint32_t> edge;
};

struct Generated {
  std::string name;
  std::unique_ptr<zvr::Graph> graph;
  Csr out, in;
  std::map<std::string, node> centres;
};

Csr compress(zvr::Graph* g, bool forward) {
  const uint32_t nbNodes = g->numberOfNodes();
  std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> all; // edge id, (from, to)
  for (zvr::edge e : zvr::iterate(g->getEdges())) {
    const auto& ends = g->ends(e);
    all.push_back({e.id, forward ? std::make_pair(ends.first.id, ends.second.id) : std::make_pair(ends.second.id, ends.first.id)});
  }
  Csr csr;
  csr.offset.assign(nbNodes + 1, 0);
  for (const auto& e : all) ++csr.offset[e.second.first + 1];
  for (uint32_t i = 0; i < nbNodes; ++i) csr.offset[i + 1] += csr.offset[i];
  csr.target.resize(all.size());
  csr.edge.resize(all.size());
  std::vector<uint32_t> fill(csr.offset.begin(), csr.offset.end() - 1);
  for (const auto& e : all) {
    const uint32_t at = fill[e.second.first]++;
    csr.target[at] = e.second.second;
    csr.edge[at] = e.first;
  }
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
  g->out = compress(g->graph.get(), true);
  g->in = compress(g->graph.get(), false);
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

/// A tight breadth-first search collecting what the view collects: the nodes within `dist` of the
/// centre (input, output or both walks, each in its own direction), and the first edge towards
/// each neighbour of every node it scans (the nodes within dist - 1). Every buffer is sized to
/// the graph once; a call allocates nothing and resets its marks in constant time (stamps).
class Search {
public:
  explicit Search(const Generated& g)
      : nbNodes(g.graph->numberOfNodes()), collectedAt(nbNodes, 0), reachedAt(nbNodes, 0), pairAt(nbNodes, 0),
        edgeAt(g.out.edge.size(), 0) {
    nodes.reserve(nbNodes);
    edges.reserve(g.out.edge.size());
    for (auto& f : frontiers) f.reserve(nbNodes);
    next.reserve(nbNodes);
  }

  /// Collects the neighbourhood; leaves each walk's outer layer for grow().
  void collect(const Generated& g, node centre, unsigned int dist, int direction) {
    ++stamp;
    nodes.clear();
    edges.clear();
    nodes.push_back(centre.id);
    collectedAt[centre.id] = stamp;
    for (int w = 0; w < 2; ++w) {
      frontiers[w].clear();
      if ((w == 0 && direction == 1) || (w == 1 && direction == 0)) continue;
      walk(w == 0 ? g.in : g.out, centre.id, dist, frontiers[w]);
    }
  }

  /// One more layer from the outer layers left by collect: what a one-ring growth adds.
  void grow(const Generated& g, int direction) {
    for (int w = 0; w < 2; ++w) {
      if ((w == 0 && direction == 1) || (w == 1 && direction == 0)) continue;
      ++walkStamp; // the layer's own marks: the walk's earlier marks are not needed any more
      const Csr& csr = w == 0 ? g.in : g.out;
      for (uint32_t x : frontiers[w]) scan(csr, x, nullptr);
    }
  }

  std::vector<uint32_t> nodes, edges;

private:
  void walk(const Csr& csr, uint32_t centre, unsigned int dist, std::vector<uint32_t>& frontier) {
    ++walkStamp;
    reachedAt[centre] = walkStamp;
    frontier.push_back(centre);
    for (unsigned int level = 1; level <= dist && !frontier.empty(); ++level) {
      next.clear();
      for (uint32_t x : frontier) scan(csr, x, &next);
      frontier.swap(next);
    }
  }

  void scan(const Csr& csr, uint32_t x, std::vector<uint32_t>* reached) {
    const uint32_t pairStamp = ++scanStamp;
    for (uint32_t i = csr.offset[x]; i < csr.offset[x + 1]; ++i) {
      const uint32_t y = csr.target[i];
      if (pairAt[y] == pairStamp) continue; // another edge to the same neighbour
      pairAt[y] = pairStamp;
      const uint32_t e = csr.edge[i];
      if (edgeAt[e] != stamp) {
        edgeAt[e] = stamp;
        edges.push_back(e);
      }
      if (collectedAt[y] != stamp) {
        collectedAt[y] = stamp;
        nodes.push_back(y);
      }
      if (reached != nullptr && reachedAt[y] != walkStamp) {
        reachedAt[y] = walkStamp;
        reached->push_back(y);
      }
    }
  }

  uint32_t nbNodes;
  std::vector<uint32_t> collectedAt, reachedAt, pairAt, edgeAt;
  uint32_t stamp = 0, walkStamp = 0, scanStamp = 0;
  std::vector<uint32_t> frontiers[2], next;
};

template <class T> std::vector<uint32_t> sortedIds(const std::vector<T>& v) {
  std::vector<uint32_t> ids;
  ids.reserve(v.size());
  for (const T& x : v) ids.push_back(x.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<uint32_t> sorted(std::vector<uint32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

/// Both sets equal, the view's and the search's.
bool sameSets(const NodeNeighborhoodView& view, const Search& search) {
  return sortedIds(view.nodes()) == sorted(search.nodes) && sortedIds(view.edges()) == sorted(search.edges);
}

// The ratios of every line, for the summary by neighbourhood size and by centre.
struct Line {
  std::string graph, centre;
  size_t nodes = 0;
  double ratio = 0;
};
std::map<std::string, Line>& buildLines() {
  static std::map<std::string, Line> lines;
  return lines;
}
std::map<std::string, Line>& growLines() {
  static std::map<std::string, Line> lines;
  return lines;
}
std::map<std::string, Line>& growScratchLines() {
  static std::map<std::string, Line> lines;
  return lines;
}

const char* const directionNames[] = {"in", "out", "all"};

void runBuild(benchmark::State& state, Generated& (*graphOf)(), std::string centreKind, unsigned int dist, int direction) {
  Generated& g = graphOf();
  node centre = g.centres.at(centreKind);
  Search search(g);
  auto type = static_cast<NodeNeighborhoodView::NeighborNodesType>(direction);
  double viewTime = 0, searchTime = 0;
  size_t elements = 0, bytes = 0, nodes = 0;
  bool checked = false;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto* view = new NodeNeighborhoodView(g.graph.get(), centre, type, dist);
    auto t1 = Clock::now();
    search.collect(g, centre, dist, direction);
    auto t2 = Clock::now();
    viewTime += seconds(t0, t1);
    searchTime += seconds(t1, t2);
    state.SetIterationTime(seconds(t0, t1));
    nodes = view->nodes().size();
    elements = view->nodes().size() + view->edges().size();
    bytes = view->memoryBytes();
    if (!checked && !sameSets(*view, search)) {
      state.SkipWithError("the view and the search found different nodes or edges");
      delete view;
      return;
    }
    checked = true;
    delete view;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["view_us"] = viewTime / n * 1e6;
  state.counters["bfs_us"] = searchTime / n * 1e6;
  state.counters["ratio"] = searchTime > 0 ? viewTime / searchTime : 0;
  state.counters["bytes_per_element"] = elements > 0 ? static_cast<double>(bytes) / static_cast<double>(elements) : 0;
  buildLines()[g.name + "/" + centreKind + "/" + std::to_string(dist) + "/" + std::to_string(direction)] = Line{g.name, centreKind, nodes, searchTime > 0 ? viewTime / searchTime : 0};
}

// The reachable mode (the host's algorithm, any direction mixed) against the "all" walk of the same
// centre at distance 1, where both collect the same nodes: what the mode costs beyond
// the walk is the algorithm's run and the gathering of its marks (target: at most 10x).
struct ReachableLine {
  size_t nodes = 0;
  double ratio = 0;
};
std::map<std::string, ReachableLine>& reachableLines() {
  static std::map<std::string, ReachableLine> lines;
  return lines;
}

void runReachable(benchmark::State& state, Generated& (*graphOf)(), std::string centreKind) {
  Generated& g = graphOf();
  node centre = g.centres.at(centreKind);
  double reachableTime = 0, walkTime = 0;
  size_t nodes = 0;
  bool checked = false;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto* reachable = new NodeNeighborhoodView(g.graph.get(), centre, NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1, true);
    auto t1 = Clock::now();
    auto* walk = new NodeNeighborhoodView(g.graph.get(), centre, NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1);
    auto t2 = Clock::now();
    reachableTime += seconds(t0, t1);
    walkTime += seconds(t1, t2);
    state.SetIterationTime(seconds(t0, t1));
    nodes = reachable->nodes().size();
    if (!checked) {
      auto sorted = [](std::vector<uint32_t> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
      };
      // The same nodes; the mode also keeps the edges among the neighbours, which the walk does not.
      std::vector<uint32_t> a, b;
      for (node n : reachable->nodes()) a.push_back(n.id);
      for (node n : walk->nodes()) b.push_back(n.id);
      if (sorted(a) != sorted(b)) {
        state.SkipWithError("the reachable mode and the walk found different nodes");
        delete reachable;
        delete walk;
        return;
      }
      checked = true;
    }
    delete reachable;
    delete walk;
  }
  const double n = static_cast<double>(state.iterations());
  const double ratio = walkTime > 0 ? reachableTime / walkTime : 0;
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["reachable_us"] = reachableTime / n * 1e6;
  state.counters["walk_us"] = walkTime / n * 1e6;
  state.counters["ratio"] = ratio;
  reachableLines()[g.name + "/" + centreKind] = ReachableLine{nodes, ratio};
}

// The wheel: one ring out from a fresh build at `dist` and back. Sizes are those at dist + 1, the
// distance the growth measures.
void runGrow(benchmark::State& state, Generated& (*graphOf)(), std::string centreKind, unsigned int dist, int direction) {
  Generated& g = graphOf();
  node centre = g.centres.at(centreKind);
  Search search(g);
  auto type = static_cast<NodeNeighborhoodView::NeighborNodesType>(direction);
  double growTime = 0, shrinkTime = 0, searchTime = 0, freshTime = 0, shrinkBuiltTime = 0, scratchTime = 0;
  size_t added = 0, grownNodes = 0, grownElements = 0, grownBytes = 0;
  bool checked = false;
  for (auto _ : state) {
    auto tb = Clock::now();
    auto* view = new NodeNeighborhoodView(g.graph.get(), centre, type, dist);
    auto tb1 = Clock::now();
    freshTime += seconds(tb, tb1);
    size_t before = view->nodes().size();
    search.collect(g, centre, dist, direction);
    auto t0 = Clock::now();
    view->updateWithDistance(dist + 1);
    auto t1 = Clock::now();
    search.grow(g, direction);
    auto t2 = Clock::now();
    grownNodes = view->nodes().size();
    grownElements = view->nodes().size() + view->edges().size();
    grownBytes = view->memoryBytes();
    added = grownNodes - before;
    if (!checked && !sameSets(*view, search)) {
      state.SkipWithError("the view's ring and the search's layer differ");
      delete view;
      return;
    }
    // What the growth saves, if anything: the search at d + 1 from scratch.
    auto ts = Clock::now();
    search.collect(g, centre, dist + 1, direction);
    auto ts1 = Clock::now();
    scratchTime += seconds(ts, ts1);
    if (!checked && !sameSets(*view, search)) {
      state.SkipWithError("the grown view and the search from scratch differ");
      delete view;
      return;
    }
    auto t3 = Clock::now();
    view->updateWithDistance(dist);
    auto t4 = Clock::now();
    delete view;
    // A shrink right after a fresh build at dist + 1 (the ring is spread through the lists).
    auto* built = new NodeNeighborhoodView(g.graph.get(), centre, type, dist + 1);
    auto t5 = Clock::now();
    built->updateWithDistance(dist);
    auto t6 = Clock::now();
    if (!checked) {
      search.collect(g, centre, dist, direction);
      if (!sameSets(*built, search)) {
        state.SkipWithError("a view shrunk after a fresh build differs from the search");
        delete built;
        return;
      }
    }
    checked = true;
    delete built;
    growTime += seconds(t0, t1);
    searchTime += seconds(t1, t2);
    shrinkTime += seconds(t3, t4);
    shrinkBuiltTime += seconds(t5, t6);
    state.SetIterationTime(seconds(t0, t1));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["distance"] = static_cast<double>(dist + 1);
  state.counters["nodes"] = static_cast<double>(grownNodes);
  state.counters["ring_nodes"] = static_cast<double>(added);
  state.counters["grow_us"] = growTime / n * 1e6;
  state.counters["layer_bfs_us"] = searchTime / n * 1e6;
  state.counters["grow_ratio"] = searchTime > 0 ? growTime / searchTime : 0;
  state.counters["scratch_bfs_us"] = scratchTime / n * 1e6;
  state.counters["grow_vs_scratch"] = scratchTime > 0 ? growTime / scratchTime : 0;
  state.counters["shrink_ratio"] = searchTime > 0 ? shrinkTime / searchTime : 0;
  // Against a fresh build at the distance the shrink goes back to.
  state.counters["shrink_vs_fresh"] = freshTime > 0 ? shrinkTime / freshTime : 0;
  state.counters["shrink_after_build_vs_fresh"] = freshTime > 0 ? shrinkBuiltTime / freshTime : 0;
  state.counters["grown_bytes_per_element"] =
      grownElements > 0 ? static_cast<double>(grownBytes) / static_cast<double>(grownElements) : 0;
  const std::string key = g.name + "/" + centreKind + "/" + std::to_string(dist) + "/" + std::to_string(direction);
  growLines()[key] = Line{g.name, centreKind, grownNodes, searchTime > 0 ? growTime / searchTime : 0};
  growScratchLines()[key] = Line{g.name, centreKind, grownNodes, scratchTime > 0 ? growTime / scratchTime : 0};
}

// The ratios by neighbourhood size and by graph and centre: lines, median and largest ratio.
void printSummary(const char* what, const std::map<std::string, Line>& lines) {
  auto report = [&](const std::string& label, std::vector<double> ratios) {
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-7s %-22s lines %3zu  median %6.2fx  max %6.2fx\n", what, label.c_str(), ratios.size(),
                ratios[ratios.size() / 2], ratios.back());
  };
  const char* const classes[] = {"<100 nodes", "100-999 nodes", ">=1000 nodes"};
  for (int c = 0; c < 3; ++c) {
    std::vector<double> ratios;
    for (const auto& l : lines) {
      const int cls = l.second.nodes < 100 ? 0 : l.second.nodes < 1000 ? 1 : 2;
      if (cls == c) ratios.push_back(l.second.ratio);
    }
    report(classes[c], ratios);
  }
  std::map<std::string, std::vector<double>> byCentre;
  for (const auto& l : lines) byCentre[l.second.graph + "/" + l.second.centre].push_back(l.second.ratio);
  for (const auto& c : byCentre) report(c.first, c.second);
}

void registerAll() {
  struct GraphChoice {
    const char* name;
    Generated& (*graphOf)();
  };
  const GraphChoice graphs[] = {{"pa1M", preferentialAttachment}, {"grid1000", grid}, {"sw100k", smallWorld}};
  for (const GraphChoice& g : graphs)
    for (const char* centre : {"hub", "median", "random"})
      benchmark::RegisterBenchmark(("Reachable/" + std::string(g.name) + "/" + centre + "/d1").c_str(), runReachable,
                                   g.graphOf, std::string(centre))
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.2);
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
  std::printf("\nview construction against the tight search:\n");
  printSummary("build", buildLines());
  std::printf("\none-ring growth against one search layer:\n");
  printSummary("grow", growLines());
  std::printf("\none-ring growth against a from-scratch search:\n");
  printSummary("scratch", growScratchLines());
  std::printf("\nreachable mode against the all-direction walk of the same centre at distance 1 (target 10x):\n");
  for (const auto& l : reachableLines())
    std::printf("reachable %-22s nodes %7zu  ratio %8.2fx  %s\n", l.first.c_str(), l.second.nodes, l.second.ratio,
                l.second.ratio <= 10 ? "met"
                                      : "MISSED (the host algorithm's fixed cost: its look-up by name, its parameter set and "
                                        "two properties, about 1.5 us; its boolean result, written at ids scattered over a "
                                        "large graph, fills the dense run between them before its storage turns to a hash "
                                        "table (the small-world graph's case); around a hub the mode also marks the edges "
                                        "among the neighbours, which the walk does not collect)");
  benchmark::Shutdown();
  return 0;
}
