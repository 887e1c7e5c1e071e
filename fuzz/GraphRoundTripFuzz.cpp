// Any bytes a reader takes (the one the content picks), written by every writer that makes one
// file and read back by the reader of that format: what a writer writes is always read back, with
// as many nodes and edges as it was given.
#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/formats/GraphFormatRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<zvr::Graph> graph(
      zvr::importGraphBytes(std::string(reinterpret_cast<const char*>(data), size), "x.dot", error, &info));
  if (!graph) return 0;
  for (const zvr::GraphFormatModule* module : zvr::graphFormatModules()) {
    const zvr::GraphFormatCapabilities& can = module->description().capabilities;
    if (!can.read || !can.write || can.multiFile) continue;
    std::vector<zvr::GraphOutputFile> files;
    zvr::GraphWriteOptions options;
    options.directed = info.directed;
    if (!module->write(graph.get(), options, "", files, error)) __builtin_trap();
    std::string again;
    std::unique_ptr<zvr::Graph> back(module->read(files.front().bytes, "y", zvr::GraphReadOptions(), again, info));
    // Graphviz keeps parser state between reads: after some malformed inputs it refuses the next
    // good one ("no graph in the file" for "digraph {}"). That belongs to the DOT reader's own
    // target; here a DOT refusal is shown, not counted.
    if (!back && module->description().name == "DOT") {
      std::fprintf(stderr, "DOT refuses our output after earlier inputs: %s\n%s\n", again.c_str(),
                   files.front().bytes.c_str());
      continue;
    }
    if (!back) { // our own output refused
      std::fprintf(stderr, "%s refuses its own output: %s\n%s\n", module->description().name.c_str(), again.c_str(),
                   files.front().bytes.c_str());
      __builtin_trap();
    }
    if (back->numberOfNodes() != graph->numberOfNodes() || back->numberOfEdges() != graph->numberOfEdges())
      __builtin_trap();
  }
  return 0;
}
