// Root graph queries on a hub of 100,000 edges against plain containers doing the same work in
// the same run: existEdge against a hash map of edge ends, an adjacency walk against a vector.
// Prints the time ratios at the end ("hub existEdge ratio: 1.4x").
#include "host/core/Graph.h"

#include "bench/support/PairedBenchmarks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using zvr::edge;
using zvr::node;

constexpr unsigned int HUB_EDGES = 100000;

/// A hub with one edge to each of HUB_EDGES leaves, built once.
struct Hub {
  Hub() : graph(zvr::newGraph()) {
    hub = graph->addNode();
    graph->addNodes(HUB_EDGES, &leaves);
    for (node leaf : leaves) edges.push_back(graph->addEdge(hub, leaf));
    order = leaves;
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
  }
  std::unique_ptr<zvr::Graph> graph;
  node hub;
  std::vector<node> leaves, order;
  std::vector<edge> edges;
};

const Hub& hub() {
  static const Hub instance;
  return instance;
}

void BM_HubExistEdge_Graph(benchmark::State& state) {
  const Hub& h = hub();
  for (auto _ : state)
    for (node leaf : h.order) benchmark::DoNotOptimize(h.graph->existEdge(h.hub, leaf));
  state.SetItemsProcessed(state.iterations() * h.order.size());
}

void BM_HubExistEdge_Map(benchmark::State& state) {
  const Hub& h = hub();
  std::unordered_map<std::uint64_t, unsigned int> ends;
  for (unsigned int i = 0; i < h.leaves.size(); ++i)
    ends.emplace((std::uint64_t(h.hub.id) << 32) | h.leaves[i].id, h.edges[i].id);
  for (auto _ : state)
    for (node leaf : h.order) {
      auto found = ends.find((std::uint64_t(h.hub.id) << 32) | leaf.id);
      benchmark::DoNotOptimize(found == ends.end() ? UINT_MAX : found->second);
    }
  state.SetItemsProcessed(state.iterations() * h.order.size());
}

void BM_HubOutEdges_Graph(benchmark::State& state) {
  const Hub& h = hub();
  for (auto _ : state) {
    unsigned int sum = 0;
    for (edge e : zvr::iterate(h.graph->getOutEdges(h.hub))) sum += e.id;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * h.edges.size());
}

void BM_HubOutEdges_Vector(benchmark::State& state) {
  const Hub& h = hub();
  for (auto _ : state) {
    unsigned int sum = 0;
    for (edge e : h.edges) sum += e.id;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * h.edges.size());
}

const std::vector<zvr::bench::BenchmarkPair> pairs = {
    {"hub existEdge", "HubExistEdge_Graph", BM_HubExistEdge_Graph, "HubExistEdge_Map", BM_HubExistEdge_Map},
    {"hub out-edge walk", "HubOutEdges_Graph", BM_HubOutEdges_Graph, "HubOutEdges_Vector", BM_HubOutEdges_Vector},
};

} // namespace

int main(int argc, char** argv) {
  return zvr::bench::runPairedBenchmarks(argc, argv, pairs);
}
