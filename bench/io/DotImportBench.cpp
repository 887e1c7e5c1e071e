// Reading DOT files: the reader (our parser, then the graph and its properties) against
// Graphviz's own parse (agread) of the same file, in the same run. Counters: parse_ms, read_ms
// and ratio. (bench_dot_reading has the reader against a tight tokeniser and the CSV copy.)
// - 200,000 nodes (each with a numeric and a text attribute) and 1,000,000 edges;
// - 1,000,000 positioned nodes and 3,000,000 edges, also counting the memory the loaded graph
//   keeps (bytes_per_element: growth of the resident size from before the read to after it, once
//   the allocator has returned what it can, per node and edge);
// - one node with N attributes, for N doubling: time per attribute should stay flat.

#include "host/core/DotImport.h"
#include "host/core/Graph.h"

#include <benchmark/benchmark.h>
#include <graphviz/cgraph.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

/// A generated file, written once into the system's temporary folder and removed at exit.
class GeneratedFile {
public:
  template <class Write> GeneratedFile(const std::string& tag, Write write) {
    path = (std::filesystem::temp_directory_path() / ("zavora-bench-" + std::to_string(::getpid()) + "-" + tag + ".dot"))
               .string();
    std::ofstream out(path);
    write(out);
  }
  ~GeneratedFile() { std::remove(path.c_str()); }
  std::string path;
};

GeneratedFile& file() {
  static GeneratedFile f("attributes", [](std::ofstream& out) {
    std::mt19937 rng(5);
    const unsigned int nodes = 200000, edges = 1000000;
    out << "digraph big {\n";
    for (unsigned int i = 0; i < nodes; ++i)
      out << "  n" << i << " [weight=" << (rng() % 1000) / 10.0 << ", label=\"node " << i << "\"];\n";
    for (unsigned int i = 0; i < edges; ++i) out << "  n" << rng() % nodes << " -> n" << rng() % nodes << ";\n";
    out << "}\n";
  });
  return f;
}

constexpr unsigned int BIG_NODES = 1000000, BIG_EDGES = 3000000;

GeneratedFile& positionedFile() {
  static GeneratedFile f("positioned", [](std::ofstream& out) {
    std::mt19937 rng(11);
    out << "digraph big {\n";
    for (unsigned int i = 0; i < BIG_NODES; ++i)
      out << "  n" << i << " [pos=\"" << rng() % 100000 << "," << rng() % 100000 << "\"];\n";
    for (unsigned int i = 0; i < BIG_EDGES; ++i) out << "  n" << rng() % BIG_NODES << " -> n" << rng() % BIG_NODES << ";\n";
    out << "}\n";
  });
  return f;
}

/// The resident size of the process, after the allocator has returned its free memory.
double residentBytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * double(::sysconf(_SC_PAGESIZE));
}

// Graphviz's own parse of `path` and the freeing of its graph, timed apart: the baseline.
struct GraphvizTimes {
  bool ok = false;
  double parse = 0, close = 0; // seconds
};
GraphvizTimes graphvizReadAndClose(const std::string& path) {
  GraphvizTimes times;
  const auto t0 = Clock::now();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return times;
  Agraph_t* g = agread(f, nullptr);
  std::fclose(f);
  const auto t1 = Clock::now();
  if (!g) return times;
  agclose(g);
  const auto t2 = Clock::now();
  times.ok = true;
  times.parse = seconds(t0, t1);
  times.close = seconds(t1, t2);
  return times;
}

void ReadMillionEdges(benchmark::State& state) {
  const std::string& path = file().path;
  double parseTime = 0, readTime = 0;
  for (auto _ : state) {
    const GraphvizTimes baseline = graphvizReadAndClose(path);
    if (!baseline.ok) {
      state.SkipWithError(("Graphviz could not read " + path).c_str());
      break;
    }
    auto t2 = Clock::now();
    std::string error;
    std::unique_ptr<zvr::Graph> graph(zvr::importDotFile(path, error));
    auto t3 = Clock::now();
    if (!graph || graph->numberOfEdges() != 1000000) {
      state.SkipWithError(("the reader failed: " + error).c_str());
      break;
    }
    parseTime += baseline.parse;
    readTime += seconds(t2, t3);
    state.SetIterationTime(seconds(t2, t3));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parseTime / n * 1e3;
  state.counters["read_ms"] = readTime / n * 1e3;
  state.counters["ratio"] = parseTime > 0 ? readTime / parseTime : 0;
}

BENCHMARK(ReadMillionEdges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void ReadPositionedMillionNodes(benchmark::State& state) {
  const std::string& path = positionedFile().path;
  double parseTime = 0, closeTime = 0, readTime = 0, retained = 0;
  for (auto _ : state) {
    const GraphvizTimes baseline = graphvizReadAndClose(path);
    if (!baseline.ok) {
      state.SkipWithError(("Graphviz could not read " + path).c_str());
      break;
    }
    const double before = residentBytes();
    auto t3 = Clock::now();
    std::string error;
    std::unique_ptr<zvr::Graph> graph(zvr::importDotFile(path, error));
    auto t4 = Clock::now();
    if (!graph || graph->numberOfNodes() != BIG_NODES || graph->numberOfEdges() != BIG_EDGES) {
      state.SkipWithError(("the reader failed: " + error).c_str());
      break;
    }
    retained = residentBytes() - before;
    parseTime += baseline.parse;
    closeTime += baseline.close;
    readTime += seconds(t3, t4);
    state.SetIterationTime(seconds(t3, t4));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parseTime / n * 1e3;
  state.counters["parser_close_ms"] = closeTime / n * 1e3;
  state.counters["read_ms"] = readTime / n * 1e3;
  state.counters["ratio"] = parseTime > 0 ? readTime / parseTime : 0;
  state.counters["bytes_per_element"] = retained / double(BIG_NODES + BIG_EDGES);
}

BENCHMARK(ReadPositionedMillionNodes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

/// One node with `state.range(0)` attributes: the reader's time per attribute.
void ReadManyAttributes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  GeneratedFile wide("wide-" + std::to_string(count), [count](std::ofstream& out) {
    out << "digraph { a [";
    for (int i = 0; i < count; ++i) out << (i ? ", " : "") << "k" << i << "=\"v" << i << "\"";
    out << "] }\n";
  });
  double readTime = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string error;
    std::unique_ptr<zvr::Graph> graph(zvr::importDotFile(wide.path, error));
    readTime += seconds(t0, Clock::now());
    if (!graph || !graph->existLocalProperty("k" + std::to_string(count - 1))) {
      state.SkipWithError(("the reader failed: " + error).c_str());
      break;
    }
  }
  state.counters["us_per_attribute"] = readTime * 1e6 / double(state.iterations()) / double(count);
}

BENCHMARK(ReadManyAttributes)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
