// One graph reader on arbitrary bytes, chosen by the file name's extension (ZAVORA_FUZZ_EXTENSION,
// set per target in fuzz/CMakeLists.txt): it either returns a graph or says why, and never crashes,
// leaks or reads out of bounds (the sanitizers watch the rest).
#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<zvr::Graph> graph(zvr::importGraphBytes(std::string(reinterpret_cast<const char*>(data), size),
                                                          "x." ZAVORA_FUZZ_EXTENSION, error, &info));
  if (!graph && error.empty()) __builtin_trap(); // refused without a word
  return 0;
}
