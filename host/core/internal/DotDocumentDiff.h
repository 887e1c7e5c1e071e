#pragma once

#include "host/core/internal/DotDocument.h"

#include <string>

namespace zvr {
namespace internal {

/// The first difference between our parse of a DOT text and Graphviz's (DotCgraphReader's), or ""
/// when they mean the same graph. "The same" is:
/// A name written with a leading '%' (of a node, subgraph or edge key) is one cgraph keeps only
/// while it parses: afterwards it names the element "%N" of its own (an edge none); such names
/// match any other such name (we keep what the file says).
/// - strict and directed alike; the same graph name (cgraph's made-up "%N" of an anonymous graph
///   standing for none);
/// - the same node names in the same order (the order of creation, which is of first appearance);
/// - the same edges, ends and keys, in the same order (of creation: cgraph's edge sequence, not its
///   per-node agfstout walk, whose order is an artefact of its edge sets);
/// - for nodes and edges, the same set of declared attribute names (their order is cgraph's
///   dictionary order, an artefact) and the same value of each on every element, an empty value
///   being no value (cgraph cannot tell them apart);
/// - the root graph's attribute values; the same subgraphs in their order of creation with the same
///   parents, names (cgraph's made-up names aside), node sets (compared as sets: cgraph keeps them
///   by creation, we by joining) and graph attribute values.
std::string dotDocumentDifference(const DotDocument& ours, const DotDocument& reference);

} // namespace internal
} // namespace zvr
