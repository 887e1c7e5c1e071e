/*
 * Compares two parsed DOT documents and describes the first mismatch in words, or returns an empty
 * string. The checks run from the cheap and general to the detailed: flags, name, nodes, edges,
 * node and edge values, subgraphs, then graph values. The order matters, because each count is
 * compared before the elements are walked by a shared index, and edge ends are bare node indices
 * that mean the same only once the node lists agree.
 */
#include "host/core/internal/DotDocumentDiff.h"

#include <algorithm>
#include <set>

namespace zvr {
namespace internal {

namespace {

const char* kindName(DotDocument::Kind kind) {
  return kind == DotDocument::GRAPH ? "graph" : (kind == DotDocument::NODE ? "node" : "edge");
}

// Cuts at 80 bytes to keep messages short, so two long texts that differ further on look alike in
// the message.
std::string quoted(std::string_view text) { return "'" + std::string(text.substr(0, 80)) + "'"; }

std::string elementName(const DotDocument& doc, DotDocument::Kind kind, std::size_t i) {
  if (kind == DotDocument::NODE) return "node " + quoted(doc.nodeName(static_cast<std::uint32_t>(i)));
  if (kind == DotDocument::EDGE)
    return "edge " + std::to_string(i) + " " + quoted(doc.nodeName(doc.edges[i].tail)) + "->" +
           quoted(doc.nodeName(doc.edges[i].head));
  return i == 0 ? std::string("the graph") : "subgraph " + std::to_string(i);
}

// Compares values by attribute name, because the two documents may number their columns
// differently. `count` must fit both documents. With `sameNames` false, an attribute declared on
// one side only is a difference only where it has a non-empty value.
std::string compareValues(const DotDocument& ours, const DotDocument& reference, DotDocument::Kind kind,
                          std::size_t count, bool sameNames) {
  std::set<std::string> names(ours.attributeNames(kind).begin(), ours.attributeNames(kind).end());
  const std::set<std::string> referenceNames(reference.attributeNames(kind).begin(), reference.attributeNames(kind).end());
  if (sameNames && names != referenceNames) {
    for (const std::string& n : names)
      if (!referenceNames.count(n)) return std::string(kindName(kind)) + " attribute " + quoted(n) + " declared by us only";
    for (const std::string& n : referenceNames)
      if (!names.count(n)) return std::string(kindName(kind)) + " attribute " + quoted(n) + " declared by cgraph only";
  }
  // The union lets one pass cover attributes known to either side; being a sorted set, it also
  // makes the reported difference independent of declaration order.
  names.insert(referenceNames.begin(), referenceNames.end());
  for (const std::string& name : names) {
    const int a = ours.attributeIndex(kind, name), b = reference.attributeIndex(kind, name);
    for (std::size_t i = 0; i < count; ++i) {
      // An undeclared attribute (index -1) reads as empty, the same as one declared but never set.
      const std::string_view x = a >= 0 ? ours.value(kind, a, static_cast<std::uint32_t>(i)) : std::string_view();
      const std::string_view y = b >= 0 ? reference.value(kind, b, static_cast<std::uint32_t>(i)) : std::string_view();
      if (x != y)
        return elementName(ours, kind, i) + ": " + name + "=" + quoted(x) + " for us, " + quoted(y) + " for cgraph";
    }
  }
  return std::string();
}

bool madeUp(std::string_view name) { return !name.empty() && name[0] == '%'; }

} // namespace

std::string dotDocumentDifference(const DotDocument& ours, const DotDocument& reference) {
  if (ours.strict != reference.strict) return "strict differs";
  if (ours.directed != reference.directed) return "directed differs";
  // A reference name of "%3" matches an empty name or "%1" on our side, but not "G". The tolerance
  // is one-way: our "%1" against an empty reference name is reported.
  if (ours.name != reference.name && !(madeUp(reference.name) && (ours.name.empty() || madeUp(ours.name))))
    return "graph name " + quoted(ours.name) + " for us, " + quoted(reference.name) + " for cgraph";
  if (ours.nodeCount() != reference.nodeCount())
    return std::to_string(ours.nodeCount()) + " nodes for us, " + std::to_string(reference.nodeCount()) + " for cgraph";
  // Here both names must start with '%' to be let off, since a node always has a name to compare.
  for (std::uint32_t i = 0; i < ours.nodeCount(); ++i)
    if (ours.nodeName(i) != reference.nodeName(i) && !(madeUp(ours.nodeName(i)) && madeUp(reference.nodeName(i))))
      return "node " + std::to_string(i) + " is " + quoted(ours.nodeName(i)) + " for us, " + quoted(reference.nodeName(i)) +
             " for cgraph";
  if (ours.edges.size() != reference.edges.size())
    return std::to_string(ours.edges.size()) + " edges for us, " + std::to_string(reference.edges.size()) + " for cgraph";
  for (std::size_t i = 0; i < ours.edges.size(); ++i) {
    if (ours.edges[i].tail != reference.edges[i].tail || ours.edges[i].head != reference.edges[i].head)
      return elementName(ours, DotDocument::EDGE, i) + " is " + elementName(reference, DotDocument::EDGE, i) + " for cgraph";
    // edgeKeys is empty when no edge has a key, so an index past its end counts as no key.
    const std::string_view x = i < ours.edgeKeys.size() ? ours.text(ours.edgeKeys[i]) : std::string_view();
    const std::string_view y = i < reference.edgeKeys.size() ? reference.text(reference.edgeKeys[i]) : std::string_view();
    // Our "%k" matches a missing key or another '%' key; a '%' key on the reference side alone is
    // still a difference.
    if (x != y && !(madeUp(x) && (y.empty() || madeUp(y)))) return elementName(ours, DotDocument::EDGE, i) + ": key " + quoted(x) + " for us, " + quoted(y) + " for cgraph";
  }
  // The counts passed here were found equal above, so each element index is valid in both
  // documents.
  std::string difference = compareValues(ours, reference, DotDocument::NODE, ours.nodeCount(), true);
  if (difference.empty()) difference = compareValues(ours, reference, DotDocument::EDGE, ours.edges.size(), true);
  if (!difference.empty()) return difference;
  // Entry 0 is the root graph, hence the 1 taken off in the message and the loop starting at 1.
  if (ours.subgraphs.size() != reference.subgraphs.size())
    return std::to_string(ours.subgraphs.size() - 1) + " subgraphs for us, " + std::to_string(reference.subgraphs.size() - 1) +
           " for cgraph";
  for (std::size_t s = 1; s < ours.subgraphs.size(); ++s) {
    const DotDocument::Subgraph &x = ours.subgraphs[s], &y = reference.subgraphs[s];
    const std::string_view xName = ours.text(x.name), yName = reference.text(y.name);
    // One '%' name on either side is enough to skip this check, unlike for nodes; an empty name
    // against "a" is reported.
    if (xName != yName && !madeUp(xName) && !madeUp(yName))
      return "subgraph " + std::to_string(s) + " is " + quoted(xName) + " for us, " + quoted(yName) + " for cgraph";
    if (x.parent != y.parent) return "subgraph " + quoted(xName) + " has another parent for cgraph";
    // Sorted copies make the order of joining irrelevant and leave both documents untouched.
    std::vector<std::uint32_t> a = x.nodes, b = y.nodes;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) return "subgraph " + quoted(xName) + " has other nodes for cgraph";
  }
  // The count includes the root graph, so its own attributes are compared here as element 0.
  return compareValues(ours, reference, DotDocument::GRAPH, ours.subgraphs.size(), false);
}

} // namespace internal
} // namespace zvr
