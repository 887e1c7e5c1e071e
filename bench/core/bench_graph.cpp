// The root graph against plain containers doing the same work in the same run:
// - queries on a hub of 100,000 edges: existEdge against a map from the packed pair of ends to
//   the edge (absl::flat_hash_map, a plain open-addressing table and std::unordered_map), each
//   checked to find the same edges; an adjacency walk against a vector;
// - building 3,000,000 random edges among 1,000,000 nodes with addEdges against the plain
//   two-pass build of the same adjacency lists (count the degrees, then write every entry at its
//   place), checked to give the same lists; and, for information, against addEdge one by one.
// Prints the time ratios at the end ("hub existEdge ratio: 1.4x").
#include "host/core/Graph.h"

#include "bench/core/PlainProbingMap.h"
#include "bench/support/PairedBenchmarks.h"

#include <absl/container/flat_hash_map.h>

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

/// The sum of the ids of the edges found for every leaf, which each side's last pass must give.
std::uint64_t hubEdgeIdSum() {
  std::uint64_t sum = 0;
  for (edge e : hub().edges) sum += e.id;
  return sum;
}

void BM_HubExistEdge_Graph(benchmark::State& state) {
  const Hub& h = hub();
  std::uint64_t sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (node leaf : h.order) {
      const edge e = h.graph->existEdge(h.hub, leaf);
      benchmark::DoNotOptimize(e);
      sum += e.id;
    }
  }
  if (sum != hubEdgeIdSum()) state.SkipWithError("existEdge found other edges");
  state.SetItemsProcessed(state.iterations() * h.order.size());
}

std::uint64_t pairOf(node source, node target) { return (std::uint64_t(source.id) << 32) | target.id; }

/// The baseline's lookup, for the maps of the standard interface and for the plain table.
template <class MAP> unsigned int edgeIn(const MAP& ends, std::uint64_t key) {
  auto found = ends.find(key);
  return found == ends.end() ? UINT_MAX : found->second;
}
unsigned int edgeIn(const zvr::bench::PlainProbingMap<std::uint64_t, unsigned int>& ends, std::uint64_t key) {
  const unsigned int* found = ends.find(key);
  return found == nullptr ? UINT_MAX : *found;
}

template <class MAP> void BM_HubExistEdge_Map(benchmark::State& state) {
  const Hub& h = hub();
  MAP ends;
  for (unsigned int i = 0; i < h.leaves.size(); ++i) ends[pairOf(h.hub, h.leaves[i])] = h.edges[i].id;
  std::uint64_t sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (node leaf : h.order) {
      const unsigned int e = edgeIn(ends, pairOf(h.hub, leaf));
      benchmark::DoNotOptimize(e);
      sum += e;
    }
  }
  if (sum != hubEdgeIdSum()) state.SkipWithError("the map found other edges");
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

constexpr unsigned int BULK_NODES = 1000000, BULK_EDGES = 3000000;

/// Random edge ends (self-loops and multi-edges among them), drawn once.
const std::vector<std::pair<node, node>>& bulkEnds() {
  static const std::vector<std::pair<node, node>> ends = [] {
    std::mt19937 random(13);
    std::vector<std::pair<node, node>> result(BULK_EDGES);
    for (auto& pair : result) {
      pair.first = node(random() % BULK_NODES);
      pair.second = node(random() % BULK_NODES);
    }
    return result;
  }();
  return ends;
}

/// The same lists in the plainest form: per node, its output then its input entries, each in the
/// order of the edges, at offsets from a prefix sum of the degrees.
struct PlainLists {
  explicit PlainLists(const std::vector<std::pair<node, node>>& ends) : firstOut(BULK_NODES + 1, 0), firstIn(BULK_NODES + 1, 0) {
    for (const auto& pair : ends) {
      ++firstOut[pair.first.id + 1];
      ++firstIn[pair.second.id + 1];
    }
    for (unsigned int i = 0; i < BULK_NODES; ++i) {
      firstOut[i + 1] += firstOut[i];
      firstIn[i + 1] += firstIn[i];
    }
    std::vector<unsigned int> nextOut(firstOut.begin(), firstOut.end() - 1), nextIn(firstIn.begin(), firstIn.end() - 1);
    out.resize(ends.size());
    in.resize(ends.size());
    edgeEnds = ends;
    for (unsigned int e = 0; e < ends.size(); ++e) {
      out[nextOut[ends[e].first.id]++] = zvr::AdjacencyEntry{edge(e), ends[e].second};
      in[nextIn[ends[e].second.id]++] = zvr::AdjacencyEntry{edge(e), ends[e].first};
    }
  }
  std::vector<unsigned int> firstOut, firstIn;
  std::vector<zvr::AdjacencyEntry> out, in;
  std::vector<std::pair<node, node>> edgeEnds;
};

std::unique_ptr<zvr::Graph> buildBulk(bool oneByOne) {
  std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
  graph->addNodes(BULK_NODES);
  graph->reserveEdges(BULK_EDGES);
  if (oneByOne)
    for (const auto& pair : bulkEnds()) graph->addEdge(pair.first, pair.second);
  else
    graph->addEdges(bulkEnds());
  return graph;
}

/// Whether the graph holds the plain lists, entry for entry.
bool sameLists(const zvr::Graph& graph, const PlainLists& plain) {
  for (unsigned int i = 0; i < BULK_NODES; ++i)
    for (bool out : {true, false}) {
      const zvr::AdjacencyEntry *begin = nullptr, *end = nullptr;
      graph.adjacencyEntries(node(i), out, begin, end);
      const std::vector<unsigned int>& first = out ? plain.firstOut : plain.firstIn;
      const zvr::AdjacencyEntry* expected = (out ? plain.out : plain.in).data() + first[i];
      if (std::size_t(end - begin) != first[i + 1] - first[i]) return false;
      for (const zvr::AdjacencyEntry* entry = begin; entry != end; ++entry, ++expected)
        if (entry->e != expected->e || entry->opposite != expected->opposite) return false;
    }
  return true;
}

void buildGraph(benchmark::State& state, bool oneByOne) {
  bulkEnds();
  static const bool checked = sameLists(*buildBulk(oneByOne), PlainLists(bulkEnds()));
  if (!checked) {
    state.SkipWithError("the graph's lists differ from the plain build");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<zvr::Graph> graph = buildBulk(oneByOne);
    benchmark::DoNotOptimize(graph.get());
    state.PauseTiming(); // freeing the graph is no part of building it
    graph.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * BULK_EDGES);
}

void BM_BulkEdges_AddEdges(benchmark::State& state) { buildGraph(state, false); }
void BM_BulkEdges_AddEdgeOneByOne(benchmark::State& state) { buildGraph(state, true); }

void BM_BulkEdges_Plain(benchmark::State& state) {
  const std::vector<std::pair<node, node>>& ends = bulkEnds();
  for (auto _ : state) {
    std::unique_ptr<PlainLists> plain(new PlainLists(ends));
    benchmark::DoNotOptimize(plain.get());
    state.PauseTiming();
    plain.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * BULK_EDGES);
}

const std::vector<zvr::bench::BenchmarkPair> pairs = {
    {"hub existEdge / flat_hash_map", "HubExistEdge_Graph", BM_HubExistEdge_Graph, "HubExistEdge_FlatMap",
     BM_HubExistEdge_Map<absl::flat_hash_map<std::uint64_t, unsigned int>>, 1.5},
    {"hub existEdge / plain open addressing", "HubExistEdge_Graph", BM_HubExistEdge_Graph, "HubExistEdge_Plain",
     BM_HubExistEdge_Map<zvr::bench::PlainProbingMap<std::uint64_t, unsigned int>>, 0},
    {"hub existEdge / unordered_map", "HubExistEdge_Graph", BM_HubExistEdge_Graph, "HubExistEdge_Map",
     BM_HubExistEdge_Map<std::unordered_map<std::uint64_t, unsigned int>>, 0},
    {"hub out-edge walk", "HubOutEdges_Graph", BM_HubOutEdges_Graph, "HubOutEdges_Vector", BM_HubOutEdges_Vector},
    {"3M edges built, addEdges / plain two-pass build", "BulkEdges_AddEdges", BM_BulkEdges_AddEdges, "BulkEdges_Plain",
     BM_BulkEdges_Plain},
    // For information: the bulk path against the per-edge one.
    {"3M edges built, addEdge one by one / addEdges", "BulkEdges_AddEdgeOneByOne", BM_BulkEdges_AddEdgeOneByOne,
     "BulkEdges_AddEdges", BM_BulkEdges_AddEdges},
};

} // namespace

int main(int argc, char** argv) {
  return zvr::bench::runPairedBenchmarks(argc, argv, pairs);
}
