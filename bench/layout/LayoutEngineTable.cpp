// Measures every layout engine on the generated graph families at several sizes, each run in a
// child process stopped at a time cap, and prints the table the automatic choice is made from
// (seconds; "> CAP" when the engine did not finish). An engine that hits the cap on a family is
// not tried on that family's larger sizes.
//
//   layout_engine_table [--cap SECONDS] [--sizes 100,1000,...] [--engines dot,fr,...]
//                       [--families tree,grid,...]

#include "bench/layout/GeneratedGraphs.h"

#include "host/core/Graph.h"
#include "host/core/LayoutEngines.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

struct Run {
  zvr::Graph* graph;
  bool directed;
  const std::string* engine;
};

void layOut(void* data) {
  Run* run = static_cast<Run*>(data);
  std::string error;
  if (!zvr::layOutGraph(run->graph, *run->engine, run->directed, error)) {
    std::fprintf(stderr, "%s: %s\n", run->engine->c_str(), error.c_str());
    std::_Exit(1);
  }
}

} // namespace

int main(int argc, char** argv) {
  double cap = 60;
  std::vector<std::string> sizes{"100", "1000", "10000", "100000"};
  std::vector<std::string> engines{"dot", "neato", "sfdp", "fr", "kk", "drl", "multilevel"};
  std::vector<std::string> families;
  for (const auto& family : zvr::bench::graphFamilies()) families.push_back(family.first);
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--cap") cap = std::atof(value.c_str());
    else if (option == "--sizes") sizes = split(value);
    else if (option == "--engines") engines = split(value);
    else if (option == "--families") families = split(value);
    else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  // The engines' one-time set-up (Graphviz's plug-in list) before the first fork.
  zvr::layoutEngineNames();
  std::printf("%-13s %8s %9s", "family", "nodes", "edges");
  for (const std::string& engine : engines) std::printf(" %9s", engine.c_str());
  std::printf("\n");
  for (const std::string& familyName : families) {
    zvr::bench::GraphFamily family{};
    for (const auto& known : zvr::bench::graphFamilies())
      if (known.first == familyName) family = known.second;
    std::map<std::string, bool> capped;
    for (const std::string& size : sizes) {
      zvr::bench::GeneratedGraph generated = zvr::bench::generateGraph(family, unsigned(std::atoi(size.c_str())));
      std::printf("%-13s %8u %9u", familyName.c_str(), generated.graph->numberOfNodes(),
                  generated.graph->numberOfEdges());
      std::fflush(stdout);
      for (const std::string& engine : engines) {
        if (capped[engine]) {
          std::printf(" %9s", "-");
          continue;
        }
        Run run{generated.graph.get(), generated.directed, &engine};
        const double seconds = zvr::bench::timedInChild(cap, layOut, &run);
        if (seconds == -1) {
          capped[engine] = true;
          std::printf("   > %4.0fs", cap);
        } else if (seconds < 0) {
          std::printf(" %9s", "failed");
        } else {
          std::printf(" %8.2fs", seconds);
        }
        std::fflush(stdout);
      }
      const std::string chosen = zvr::chooseLayoutEngine(
          generated.graph->numberOfNodes(), generated.graph->numberOfEdges(), generated.directed,
          generated.directed && zvr::isNearlyAcyclic(generated.graph.get()));
      std::printf("   auto: %s\n", chosen.c_str());
    }
  }
  return 0;
}
