#pragma once

#include "host/core/internal/DotDocument.h"

#include <string>

namespace zvr {
namespace internal {

/// Graphviz's own parse of a DOT text (cgraph's agread), turned into a DotDocument: the reference
/// DotParser is tested against, not the reader's path.
///
/// The document holds what cgraph's graph says: nodes and edges by their creation sequence
/// (AGSEQ), which is their order of creation; every declared attribute, its non-empty values
/// (cgraph cannot tell "set to empty" from "not set"); edge keys; the subgraphs by creation
/// sequence with their nodes. Graph names cgraph makes up for anonymous graphs ("%N") are kept
/// as they are. Refused like DotParser: any error cgraph reports, a second graph, no graph.
class DotCgraphReader {
public:
  static bool read(const std::string& text, const std::string& sourceName, DotDocument& document,
                   std::string& errorMessage);
};

} // namespace internal
} // namespace zvr
