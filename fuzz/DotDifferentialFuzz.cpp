// Our DOT parser against Graphviz's on arbitrary bytes: both refuse them, or both read the same
// graph (dotDocumentDifference). Traps on a disagreement, printing it.
#include "host/core/internal/DotCgraphReader.h"
#include "host/core/internal/DotDocumentDiff.h"
#include "host/core/internal/DotParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zvr::internal::DotDocument ours, reference;
  std::string ourError, cgraphError;
  const bool oursRead = zvr::internal::DotParser::parse(text, "fuzz.dot", ours, ourError);
  // Deeper than our limit, cgraph's own (its parser stack) may or may not be reached.
  if (!oursRead && ourError.find("nested more than") != std::string::npos) return 0;
  const bool cgraphRead = zvr::internal::DotCgraphReader::read(text, "fuzz.dot", reference, cgraphError);
  if (oursRead != cgraphRead) {
    std::fprintf(stderr, "ours: %s\ncgraph: %s\n", oursRead ? "read" : ourError.c_str(), cgraphRead ? "read" : cgraphError.c_str());
    __builtin_trap();
  }
  if (oursRead) {
    const std::string difference = zvr::internal::dotDocumentDifference(ours, reference);
    if (!difference.empty()) {
      std::fprintf(stderr, "%s\n", difference.c_str());
      __builtin_trap();
    }
  }
  return 0;
}
