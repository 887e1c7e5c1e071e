// Reading a DOT file of 200,000 nodes (each with a numeric and a text attribute) and 1,000,000
// edges: the reader (Graphviz's parse, then the graph and its properties) against Graphviz's
// parse alone, in the same run. Counters: parse_ms, read_ms and ratio.

#include "host/core/DotImport.h"
#include "host/core/Graph.h"

#include <benchmark/benchmark.h>
#include <graphviz/cgraph.h>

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

/// The generated file, written once into the system's temporary folder and removed at exit.
class GeneratedFile {
public:
  GeneratedFile() {
    path = (std::filesystem::temp_directory_path() / ("zavora-bench-" + std::to_string(::getpid()) + ".dot")).string();
    std::ofstream out(path);
    std::mt19937 rng(5);
    const unsigned int nodes = 200000, edges = 1000000;
    out << "digraph big {\n";
    for (unsigned int i = 0; i < nodes; ++i)
      out << "  n" << i << " [weight=" << (rng() % 1000) / 10.0 << ", label=\"node " << i << "\"];\n";
    for (unsigned int i = 0; i < edges; ++i) out << "  n" << rng() % nodes << " -> n" << rng() % nodes << ";\n";
    out << "}\n";
  }
  ~GeneratedFile() { std::remove(path.c_str()); }
  std::string path;
};

GeneratedFile& file() {
  static GeneratedFile f;
  return f;
}

void ReadMillionEdges(benchmark::State& state) {
  const std::string& path = file().path;
  double parseTime = 0, readTime = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    FILE* f = std::fopen(path.c_str(), "rb");
    Agraph_t* g = agread(f, nullptr);
    std::fclose(f);
    auto t1 = Clock::now();
    agclose(g);
    auto t2 = Clock::now();
    std::string error;
    std::unique_ptr<zvr::Graph> graph(zvr::importDotFile(path, error));
    auto t3 = Clock::now();
    if (!graph || graph->numberOfEdges() != 1000000) {
      state.SkipWithError(("the reader failed: " + error).c_str());
      break;
    }
    parseTime += seconds(t0, t1);
    readTime += seconds(t2, t3);
    state.SetIterationTime(seconds(t2, t3));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parseTime / n * 1e3;
  state.counters["read_ms"] = readTime / n * 1e3;
  state.counters["ratio"] = parseTime > 0 ? readTime / parseTime : 0;
}

BENCHMARK(ReadMillionEdges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
