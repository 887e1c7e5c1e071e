// Reading the other graph formats against the tightest baseline doing the same work, in the
// same run:
// - a GraphML file of 200,000 nodes (a numeric attribute each) and 1,000,000 edges (a weight
//   each): the reader against igraph's own read of it (with its attribute handler), so that
//   the ratio shows what the conversion into the graph and its properties costs;
// - a CSV edge list of 5,000,000 edges between 1,000,000 node ids: the reader against reading
//   the same bytes (one fread into a buffer of the file's size) and splitting every line into its
//   two numbers with from_chars; and, for information, against
//   that plus building the same graph (which is most of the reader's time).

#include "bench/support/PairedBenchmarks.h"

#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"

#include <igraph.h>

#include <charconv>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

const unsigned int GRAPHML_NODES = 200000, GRAPHML_EDGES = 1000000;
const unsigned int CSV_NODES = 1000000, CSV_EDGES = 5000000;

std::string temporaryPath(const char* extension) {
  return (std::filesystem::temp_directory_path() / ("zavora-bench-" + std::to_string(::getpid()) + extension)).string();
}

/// The generated files, written once into the system's temporary folder and removed at exit.
struct GeneratedFiles {
  GeneratedFiles() {
    std::mt19937 rng(5);
    graphml = temporaryPath(".graphml");
    {
      std::ofstream out(graphml);
      out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
             "<key id=\"d0\" for=\"node\" attr.name=\"score\" attr.type=\"double\"/>\n"
             "<key id=\"d1\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n<graph edgedefault=\"directed\">\n";
      for (unsigned int i = 0; i < GRAPHML_NODES; ++i)
        out << "<node id=\"n" << i << "\"><data key=\"d0\">" << (rng() % 1000) / 10.0 << "</data></node>\n";
      for (unsigned int i = 0; i < GRAPHML_EDGES; ++i)
        out << "<edge source=\"n" << rng() % GRAPHML_NODES << "\" target=\"n" << rng() % GRAPHML_NODES
            << "\"><data key=\"d1\">" << (rng() % 100) / 4.0 << "</data></edge>\n";
      out << "</graph>\n</graphml>\n";
    }
    csv = temporaryPath(".csv");
    {
      std::ofstream out(csv);
      out << "source,target\n";
      for (unsigned int i = 0; i < CSV_EDGES; ++i) out << rng() % CSV_NODES << ',' << rng() % CSV_NODES << '\n';
    }
  }
  ~GeneratedFiles() {
    std::remove(graphml.c_str());
    std::remove(csv.c_str());
  }
  std::string graphml, csv;
};

GeneratedFiles& files() {
  static GeneratedFiles f;
  return f;
}

void readWithReader(benchmark::State& state, const std::string& path, unsigned int edges) {
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<zvr::Graph> graph(zvr::importGraphFile(path, error));
    if (!graph || graph->numberOfEdges() != edges) {
      state.SkipWithError(("the reader failed: " + error).c_str());
      break;
    }
    benchmark::DoNotOptimize(graph.get());
    state.PauseTiming(); // freeing the graph is no part of reading it
    graph.reset();
    state.ResumeTiming();
  }
}

void BM_Graphml_Reader(benchmark::State& state) { readWithReader(state, files().graphml, GRAPHML_EDGES); }

void BM_Graphml_Igraph(benchmark::State& state) {
  igraph_set_attribute_table(&igraph_cattribute_table);
  for (auto _ : state) {
    FILE* f = std::fopen(files().graphml.c_str(), "rb");
    igraph_t g;
    const igraph_error_t status = igraph_read_graph_graphml(&g, f, 0);
    std::fclose(f);
    if (status != IGRAPH_SUCCESS || igraph_ecount(&g) != GRAPHML_EDGES) {
      state.SkipWithError("igraph could not read the file");
      break;
    }
    state.PauseTiming();
    igraph_destroy(&g);
    state.ResumeTiming();
  }
}

void BM_Csv_Reader(benchmark::State& state) { readWithReader(state, files().csv, CSV_EDGES); }

/// The whole file in one read into a buffer of its size: what a tight reader starts from.
std::string readWhole(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    text.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    text.resize(std::fread(&text[0], 1, text.size(), f));
    std::fclose(f);
  }
  return text;
}

void BM_Csv_SplitLines(benchmark::State& state) {
  for (auto _ : state) {
    const std::string text = readWhole(files().csv);
    const char* p = text.data() + text.find('\n') + 1;
    const char* end = text.data() + text.size();
    unsigned long long sum = 0, lines = 0;
    while (p < end) {
      unsigned int source = 0, target = 0;
      p = std::from_chars(p, end, source).ptr + 1; // the comma
      p = std::from_chars(p, end, target).ptr + 1; // the line end
      sum += source ^ target;
      ++lines;
    }
    if (lines != CSV_EDGES) {
      state.SkipWithError("the baseline split a different number of lines");
      break;
    }
    benchmark::DoNotOptimize(sum);
  }
}

/// The split lines made into the same graph (nodes numbered in order of first appearance, as
/// the reader numbers them), without names or properties: what building the graph costs.
void BM_Csv_SplitAndBuild(benchmark::State& state) {
  for (auto _ : state) {
    const std::string text = readWhole(files().csv);
    const char* p = text.data() + text.find('\n') + 1;
    const char* end = text.data() + text.size();
    std::vector<int> indexOf(CSV_NODES, -1);
    std::vector<std::pair<unsigned int, unsigned int>> ends;
    ends.reserve(CSV_EDGES);
    unsigned int count = 0;
    auto index = [&](unsigned int id) {
      if (indexOf[id] < 0) indexOf[id] = static_cast<int>(count++);
      return static_cast<unsigned int>(indexOf[id]);
    };
    while (p < end) {
      unsigned int source = 0, target = 0;
      p = std::from_chars(p, end, source).ptr + 1;
      p = std::from_chars(p, end, target).ptr + 1;
      const unsigned int s = index(source);
      ends.emplace_back(s, index(target));
    }
    std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
    std::vector<zvr::node> nodes;
    graph->reserveNodes(count);
    graph->addNodes(count, &nodes);
    std::vector<std::pair<zvr::node, zvr::node>> pairs(ends.size());
    for (size_t i = 0; i < ends.size(); ++i) pairs[i] = {nodes[ends[i].first], nodes[ends[i].second]};
    graph->reserveEdges(static_cast<unsigned int>(pairs.size()));
    graph->addEdges(pairs, nullptr);
    if (graph->numberOfEdges() != CSV_EDGES) {
      state.SkipWithError("the baseline built a different graph");
      break;
    }
    state.PauseTiming();
    graph.reset();
    state.ResumeTiming();
  }
}

const std::vector<zvr::bench::BenchmarkPair> pairs = {
    {"GraphML 1M edges, reader / igraph's read", "Graphml_Reader", BM_Graphml_Reader, "Graphml_Igraph", BM_Graphml_Igraph, 1.5,
     "both tokenize with libxml2's SAX2 parser, so what is left is building the graph and its attribute columns"},
    {"CSV 5M edges, reader / split lines", "Csv_Reader", BM_Csv_Reader, "Csv_SplitLines", BM_Csv_SplitLines, 3.0,
     "building the graph alone costs more than the target allows (splitting and building, the next line's baseline, is "
     "about 3.3x the split), which the split does not do"},
    // For information: how much of the reader's time is building the graph itself.
    {"CSV 5M edges, reader / split lines and build the graph", "Csv_Reader", BM_Csv_Reader, "Csv_SplitAndBuild",
     BM_Csv_SplitAndBuild},
};

} // namespace

int main(int argc, char** argv) {
  files(); // written before any timing
  return zvr::bench::runPairedBenchmarks(argc, argv, pairs, 2);
}
