// MutableContainer against the plain containers it stands for, doing the same work in the same
// run: the dense state against std::vector, the sparse state against std::unordered_map, and a
// short-lived sparse container of positions (filled, read, destroyed: what an overlay does on
// each hover) against an unordered_map of the same values. Prints the time ratios at the end
// ("dense get ratio: 1.3x").
#include "host/core/Coord.h"
#include "host/properties/MutableContainer.h"

#include "bench/support/PairedBenchmarks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using zvr::MutableContainer;

constexpr unsigned int DENSE_SIZE = 1u << 20;   // 1M consecutive ids, all set
constexpr unsigned int SPARSE_COUNT = 1u << 14; // 16K ids spread over 0..SPARSE_SPAN
constexpr unsigned int SPARSE_SPAN = 1u << 28;

/// Deterministic read order: a permutation of the written ids, so reads are not sequential.
std::vector<unsigned int> shuffled(std::vector<unsigned int> ids, unsigned int seed) {
  std::mt19937 random(seed);
  std::shuffle(ids.begin(), ids.end(), random);
  return ids;
}

const std::vector<unsigned int>& denseReadOrder() {
  static const std::vector<unsigned int> order = [] {
    std::vector<unsigned int> ids(DENSE_SIZE);
    for (unsigned int i = 0; i < DENSE_SIZE; ++i) ids[i] = i;
    return shuffled(ids, 1);
  }();
  return order;
}

const std::vector<unsigned int>& sparseIds() {
  static const std::vector<unsigned int> ids = [] {
    std::mt19937 random(2);
    std::vector<unsigned int> result;
    std::unordered_map<unsigned int, bool> seen;
    while (result.size() < SPARSE_COUNT) {
      unsigned int id = random() % SPARSE_SPAN;
      if (seen.emplace(id, true).second) result.push_back(id);
    }
    return result;
  }();
  return ids;
}

// Reads of every id, half of them misses in the sparse case (id + 1 is almost never written).
const std::vector<unsigned int>& sparseReadOrder() {
  static const std::vector<unsigned int> order = [] {
    std::vector<unsigned int> ids;
    for (unsigned int id : sparseIds()) {
      ids.push_back(id);
      ids.push_back(id + 1);
    }
    return shuffled(ids, 3);
  }();
  return order;
}

/// Times reading every id of `order` through `read` into a buffer the optimiser must keep, the
/// same loop for the container and for its baseline.
template <class Read>
void timeReads(benchmark::State& state, const std::vector<unsigned int>& order, Read read) {
  std::vector<double> out(order.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < order.size(); ++k) out[k] = read(order[k]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

// ---- dense -----------------------------------------------------------------------------

void BM_DenseGet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  c.setAll(0.0);
  for (unsigned int i = 0; i < DENSE_SIZE; ++i) c.set(i, double(i) + 1.0);
  if (c.getState() != MutableContainer<double>::VECT) state.SkipWithError("not dense");
  timeReads(state, denseReadOrder(), [&c](unsigned int id) { return c.get(id); });
}

void BM_DenseGet_Vector(benchmark::State& state) {
  std::vector<double> v(DENSE_SIZE);
  for (unsigned int i = 0; i < DENSE_SIZE; ++i) v[i] = double(i) + 1.0;
  timeReads(state, denseReadOrder(), [&v](unsigned int id) { return v[id]; });
}

void BM_DenseSet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  for (unsigned int i = 0; i < DENSE_SIZE; ++i) c.set(i, 1.0);
  const std::vector<unsigned int>& order = denseReadOrder();
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) c.set(i, value);
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

void BM_DenseSet_Vector(benchmark::State& state) {
  std::vector<double> v(DENSE_SIZE, 1.0);
  const std::vector<unsigned int>& order = denseReadOrder();
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) v[i] = value;
    benchmark::DoNotOptimize(v.data());
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

// ---- sparse ----------------------------------------------------------------------------

void BM_SparseGet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  for (unsigned int id : sparseIds()) c.set(id, double(id) + 1.0);
  if (c.getState() != MutableContainer<double>::HASH) state.SkipWithError("not sparse");
  timeReads(state, sparseReadOrder(), [&c](unsigned int id) { return c.get(id); });
}

void BM_SparseGet_Map(benchmark::State& state) {
  std::unordered_map<unsigned int, double> m;
  for (unsigned int id : sparseIds()) m.emplace(id, double(id) + 1.0);
  const double defaultValue = 0.0;
  timeReads(state, sparseReadOrder(), [&m, defaultValue](unsigned int id) {
    auto found = m.find(id);
    return found != m.end() ? found->second : defaultValue;
  });
}

void BM_SparseSet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  for (unsigned int id : sparseIds()) c.set(id, 1.0);
  const std::vector<unsigned int>& order = sparseIds();
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) c.set(i, value);
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

void BM_SparseSet_Map(benchmark::State& state) {
  std::unordered_map<unsigned int, double> m;
  for (unsigned int id : sparseIds()) m.emplace(id, 1.0);
  const std::vector<unsigned int>& order = sparseIds();
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) m[i] = value;
    benchmark::DoNotOptimize(m.size());
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

// ---- a sparse container of positions, built and torn down -------------------------------

void BM_SparseCoordLifetime_Container(benchmark::State& state) {
  const std::vector<unsigned int>& ids = sparseIds();
  for (auto _ : state) {
    MutableContainer<zvr::Coord> c;
    for (unsigned int id : ids) c.set(id, zvr::Coord(float(id), 1.f, 2.f));
    float sum = 0;
    for (unsigned int id : ids) sum += c.get(id)[0];
    benchmark::DoNotOptimize(sum);
    if (c.getState() != MutableContainer<zvr::Coord>::HASH) state.SkipWithError("not sparse");
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}

void BM_SparseCoordLifetime_Map(benchmark::State& state) {
  const std::vector<unsigned int>& ids = sparseIds();
  for (auto _ : state) {
    std::unordered_map<unsigned int, zvr::Coord> m;
    for (unsigned int id : ids) m.emplace(id, zvr::Coord(float(id), 1.f, 2.f));
    float sum = 0;
    for (unsigned int id : ids) sum += m.find(id)->second[0];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}

const std::vector<zvr::bench::BenchmarkPair> pairs = {
    {"dense get", "DenseGet_Container", BM_DenseGet_Container, "DenseGet_Vector", BM_DenseGet_Vector, 2.0},
    {"dense set", "DenseSet_Container", BM_DenseSet_Container, "DenseSet_Vector", BM_DenseSet_Vector, 4.0},
    {"sparse get", "SparseGet_Container", BM_SparseGet_Container, "SparseGet_Map", BM_SparseGet_Map, 1.5},
    {"sparse set", "SparseSet_Container", BM_SparseSet_Container, "SparseSet_Map", BM_SparseSet_Map, 2.0},
    {"sparse position fill, read and destroy", "SparseCoordLifetime_Container", BM_SparseCoordLifetime_Container,
     "SparseCoordLifetime_Map", BM_SparseCoordLifetime_Map, 0},
};

} // namespace

int main(int argc, char** argv) {
  return zvr::bench::runPairedBenchmarks(argc, argv, pairs);
}
