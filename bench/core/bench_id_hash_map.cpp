// The id table (IdHashMap, what the neighbourhood view's membership tables and the picking grid
// run on) against absl::flat_hash_map (whose ratio carries the target), a plain open-addressing
// table and std::unordered_map, doing the same work in the same run: a fresh table given room
// for K scattered ids of a 1M-id graph, filled, then asked for 2K ids (half of them absent), as
// a view's construction does; K = 2,000 (the table in cache) and 200,000 (beyond it). Each
// side's lookups are checked to give the same sum. Prints the time ratios at the end.
#include "host/core/IdHashMap.h"

#include "bench/core/PlainProbingMap.h"
#include "bench/support/PairedBenchmarks.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint32_t GRAPH_IDS = 1000000;

struct Workload {
  std::vector<std::uint32_t> stored; // distinct, scattered
  std::vector<std::uint32_t> asked;  // every stored id and as many absent ones, shuffled
  std::uint64_t expectedSum = 0;     // of the values found (each stored id's value is id + 1)
};

const Workload& workload(std::size_t k) {
  static std::unordered_map<std::size_t, Workload> made;
  Workload& w = made[k];
  if (!w.stored.empty()) return w;
  std::mt19937 random{unsigned(k)};
  std::unordered_set<std::uint32_t> seen;
  while (w.stored.size() < k)
    if (std::uint32_t id = random() % GRAPH_IDS; seen.insert(id).second) w.stored.push_back(id);
  w.asked = w.stored;
  while (w.asked.size() < 2 * k)
    if (std::uint32_t id = random() % GRAPH_IDS; seen.count(id) == 0) w.asked.push_back(id);
  std::shuffle(w.asked.begin(), w.asked.end(), random);
  for (std::uint32_t id : w.stored) w.expectedSum += id + 1;
  return w;
}

struct Slot {
  std::uint32_t key = zvr::IdHashMap<Slot>::EMPTY_KEY;
  std::uint32_t value = 0;
};

template <std::size_t K> void BM_FillAndAsk_IdHashMap(benchmark::State& state) {
  const Workload& w = workload(K);
  std::uint64_t sum = 0;
  for (auto _ : state) {
    zvr::IdHashMap<Slot, 70> table;
    table.reserve(K);
    for (std::uint32_t id : w.stored) table.insert(id)->value = id + 1;
    sum = 0;
    for (std::uint32_t id : w.asked)
      if (const Slot* s = table.find(id)) sum += s->value;
    benchmark::DoNotOptimize(sum);
  }
  if (sum != w.expectedSum) state.SkipWithError("the lookups found other values");
  state.SetItemsProcessed(state.iterations() * (w.stored.size() + w.asked.size()));
}

template <class MAP> std::uint32_t valueIn(const MAP& map, std::uint32_t id) {
  auto found = map.find(id);
  return found == map.end() ? 0 : found->second;
}
std::uint32_t valueIn(const zvr::bench::PlainProbingMap<std::uint32_t, std::uint32_t>& map, std::uint32_t id) {
  const std::uint32_t* found = map.find(id);
  return found == nullptr ? 0 : *found;
}

template <std::size_t K, class MAP> void BM_FillAndAsk_Map(benchmark::State& state) {
  const Workload& w = workload(K);
  std::uint64_t sum = 0;
  for (auto _ : state) {
    MAP map;
    map.reserve(K);
    for (std::uint32_t id : w.stored) map[id] = id + 1;
    sum = 0;
    for (std::uint32_t id : w.asked) sum += valueIn(map, id);
    benchmark::DoNotOptimize(sum);
  }
  if (sum != w.expectedSum) state.SkipWithError("the lookups found other values");
  state.SetItemsProcessed(state.iterations() * (w.stored.size() + w.asked.size()));
}

using FlatMap = absl::flat_hash_map<std::uint32_t, std::uint32_t>;
using PlainMap = zvr::bench::PlainProbingMap<std::uint32_t, std::uint32_t>;
using StdMap = std::unordered_map<std::uint32_t, std::uint32_t>;

const std::vector<zvr::bench::BenchmarkPair> pairs = {
    {"id table, 2000 ids / flat_hash_map", "FillAndAsk2000_IdHashMap", BM_FillAndAsk_IdHashMap<2000>,
     "FillAndAsk2000_FlatMap", BM_FillAndAsk_Map<2000, FlatMap>, 1.2},
    {"id table, 2000 ids / plain open addressing", "FillAndAsk2000_IdHashMap", BM_FillAndAsk_IdHashMap<2000>,
     "FillAndAsk2000_Plain", BM_FillAndAsk_Map<2000, PlainMap>, 0},
    {"id table, 2000 ids / unordered_map", "FillAndAsk2000_IdHashMap", BM_FillAndAsk_IdHashMap<2000>,
     "FillAndAsk2000_Map", BM_FillAndAsk_Map<2000, StdMap>, 0},
    {"id table, 200000 ids / flat_hash_map", "FillAndAsk200000_IdHashMap", BM_FillAndAsk_IdHashMap<200000>,
     "FillAndAsk200000_FlatMap", BM_FillAndAsk_Map<200000, FlatMap>, 1.2},
    {"id table, 200000 ids / plain open addressing", "FillAndAsk200000_IdHashMap", BM_FillAndAsk_IdHashMap<200000>,
     "FillAndAsk200000_Plain", BM_FillAndAsk_Map<200000, PlainMap>, 0},
    {"id table, 200000 ids / unordered_map", "FillAndAsk200000_IdHashMap", BM_FillAndAsk_IdHashMap<200000>,
     "FillAndAsk200000_Map", BM_FillAndAsk_Map<200000, StdMap>, 0},
};

} // namespace

int main(int argc, char** argv) {
  return zvr::bench::runPairedBenchmarks(argc, argv, pairs);
}
