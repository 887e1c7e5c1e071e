// One graph reader on arbitrary bytes, the format module named ZAVORA_FUZZ_FORMAT (set per target
// in fuzz/CMakeLists.txt): it either returns a graph or says why, and never crashes, leaks or reads
// out of bounds (the sanitizers watch the rest). The detection sees the same bytes.
#include "host/core/Graph.h"
#include "host/core/formats/GraphFormatRegistry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zvr::GraphFormatModule* module = zvr::findGraphFormat(ZAVORA_FUZZ_FORMAT);
  if (module == nullptr) __builtin_trap(); // the list in fuzz/CMakeLists.txt names no module
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zvr::detectGraphFormatModule(bytes, "x." ZAVORA_FUZZ_EXTENSION);
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<zvr::Graph> graph(
      module->read(bytes, "x." ZAVORA_FUZZ_EXTENSION, zvr::GraphReadOptions(), error, info));
  if (!graph && error.empty()) __builtin_trap(); // refused without a word
  return 0;
}
