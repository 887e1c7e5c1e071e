// MutableContainer against the plain containers it stands for, doing the same work in the same
// run: the dense state against std::vector, the sparse state against std::unordered_map.
// Prints the time ratios at the end ("dense get ratio: 1.3x").
#include "host/properties/MutableContainer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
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

// ---- dense -----------------------------------------------------------------------------

void BM_DenseGet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  c.setAll(0.0);
  for (unsigned int i = 0; i < DENSE_SIZE; ++i) c.set(i, double(i) + 1.0);
  if (c.getState() != MutableContainer<double>::VECT) state.SkipWithError("not dense");
  const std::vector<unsigned int>& order = denseReadOrder();
  std::vector<double> out(order.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < order.size(); ++k) out[k] = c.get(order[k]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

void BM_DenseGet_Vector(benchmark::State& state) {
  std::vector<double> v(DENSE_SIZE);
  for (unsigned int i = 0; i < DENSE_SIZE; ++i) v[i] = double(i) + 1.0;
  const std::vector<unsigned int>& order = denseReadOrder();
  std::vector<double> out(order.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < order.size(); ++k) out[k] = v[order[k]];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * order.size());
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
  const std::vector<unsigned int>& order = sparseReadOrder();
  std::vector<double> out(order.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < order.size(); ++k) out[k] = c.get(order[k]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

void BM_SparseGet_Map(benchmark::State& state) {
  std::unordered_map<unsigned int, double> m;
  for (unsigned int id : sparseIds()) m.emplace(id, double(id) + 1.0);
  const std::vector<unsigned int>& order = sparseReadOrder();
  const double defaultValue = 0.0;
  std::vector<double> out(order.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < order.size(); ++k) {
      auto found = m.find(order[k]);
      out[k] = found != m.end() ? found->second : defaultValue;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * order.size());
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

// Each pair (ours, baseline) is registered ROUNDS times, alternating, and the summary takes the
// best time of each: the machine's noise then hits both sides alike.
constexpr int ROUNDS = 3;
struct Pair {
  const char* label;
  const char* ours;
  void (*oursFunction)(benchmark::State&);
  const char* baseline;
  void (*baselineFunction)(benchmark::State&);
  double target; // 0: no target, ratio shown for information
};
const Pair pairs[] = {
    {"dense get", "DenseGet_Container", BM_DenseGet_Container, "DenseGet_Vector", BM_DenseGet_Vector, 2.0},
    {"dense set", "DenseSet_Container", BM_DenseSet_Container, "DenseSet_Vector", BM_DenseSet_Vector, 0},
    {"sparse get", "SparseGet_Container", BM_SparseGet_Container, "SparseGet_Map", BM_SparseGet_Map, 1.5},
    {"sparse set", "SparseSet_Container", BM_SparseSet_Container, "SparseSet_Map", BM_SparseSet_Map, 0},
};

/// The console output, plus the time per iteration of each benchmark for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred) {
        const std::string name = run.benchmark_name();
        const std::string family = name.substr(0, name.find('/'));
        auto found = times.find(family);
        const double t = run.GetAdjustedRealTime();
        if (found == times.end() || t < found->second) times[family] = t;
      }
  }
  void printRatio(const char* label, const std::string& ours, const std::string& baseline, double target) {
    auto a = times.find(ours), b = times.find(baseline);
    if (a == times.end() || b == times.end() || b->second <= 0) {
      std::printf("%s ratio: not measured\n", label);
      return;
    }
    const double ratio = a->second / b->second;
    std::string verdict;
    if (target > 0) verdict = " (target " + fmt(target) + "x: " + (ratio <= target ? "met)" : "MISSED)");
    std::printf("%s ratio: %.2fx%s\n", label, ratio, verdict.c_str());
  }

private:
  static std::string fmt(double v) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%.1f", v);
    return buffer;
  }
  std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
  for (int round = 0; round < ROUNDS; ++round)
    for (const Pair& pair : pairs) {
      benchmark::RegisterBenchmark(pair.ours, pair.oursFunction)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(pair.baseline, pair.baselineFunction)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const Pair& pair : pairs) reporter.printRatio(pair.label, pair.ours, pair.baseline, pair.target);
  benchmark::Shutdown();
  return 0;
}
