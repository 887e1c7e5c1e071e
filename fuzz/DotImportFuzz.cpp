// The DOT reader on arbitrary bytes: it either returns a graph or says why, and never crashes,
// leaks or reads out of bounds (the sanitizers watch the rest).
#include "host/core/DotImport.h"
#include "host/core/Graph.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::unique_ptr<zvr::Graph> graph(zvr::importDotString(std::string(reinterpret_cast<const char*>(data), size), error));
  if (!graph && error.empty()) __builtin_trap(); // refused without a word
  return 0;
}
