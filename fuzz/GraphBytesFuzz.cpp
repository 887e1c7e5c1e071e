// One graph reader on arbitrary bytes, the format module whose factory is ZAVORA_FUZZ_FACTORY (set
// per target in fuzz/CMakeLists.txt from the registry): it either returns a graph or says why, and
// never crashes, leaks or reads out of bounds (the sanitizers watch the rest). The detection sees
// the same bytes, under a name with the module's usual extension.
#include "host/core/Graph.h"
#include "host/core/formats/GraphFormatRegistry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zvr {
const GraphFormatModule& ZAVORA_FUZZ_FACTORY();
} // namespace zvr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zvr::GraphFormatModule& module = zvr::ZAVORA_FUZZ_FACTORY();
  static const std::string nameHint = "x." + module.description().extensions.front();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zvr::detectGraphFormatModule(bytes, nameHint);
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<zvr::Graph> graph(module.read(bytes, nameHint, zvr::GraphReadOptions(), error, info));
  if (!graph && error.empty()) __builtin_trap(); // refused without a word
  return 0;
}
