#pragma once

#include "host/core/Node.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zvr {

class Graph;

/// Completion over the nodes of a graph by their names (the "name" property) and labels (the
/// label drawing property), case-insensitively: the nodes whose name or label starts with the
/// query come first, then those that contain it elsewhere, each part in the order of the matched
/// (folded) text. A node is listed once, for its first match.
///
/// The index is a snapshot: built once per graph (collect(), then sort(); sort() touches no
/// graph and may run on another thread), it does not follow later changes. Memory: the folded
/// texts plus 24 bytes per text.
class NodeSearchIndex {
public:
  struct Match {
    node n;
    std::string text; // the matched name or label, as the graph has it
    bool isLabel = false;
  };

  NodeSearchIndex() = default;
  /// collect() then sort(). Cost: linear in the graph's nodes plus the sort, O(T log T) for T
  /// names and labels (about a second for a million nodes).
  static NodeSearchIndex build(const Graph* graph);

  /// Copies the names and labels of `graph` (null: none). Linear in its nodes; must run where
  /// the graph may be read.
  void collect(const Graph* graph);
  /// Orders what collect() copied for searching; O(T log T). Needs no graph.
  void sort();

  /// Up to `limit` matches for `query` (see the class comment; an empty query matches nothing).
  /// Cost: O(log T + limit) when `limit` texts start with the query; otherwise also a scan of
  /// every text for the substring matches.
  std::vector<Match> complete(std::string_view query, std::size_t limit) const;

  /// The number of texts indexed (names, and labels that differ from the name).
  std::size_t size() const { return entries.size(); }

  /// `text` folded as the index compares it: ASCII letters lowered, other text case-folded by
  /// Unicode rules.
  static std::string fold(std::string_view text);

private:
  struct Entry {
    std::uint64_t head;   // the first 8 folded bytes, big-endian, zero-padded: most comparisons end here
    std::uint32_t offset; // of the folded text in `folded`
    std::uint32_t length;
    std::uint32_t nodeId;
    std::uint32_t originalOffset; // of the text as the graph has it, in `originals`
    std::uint32_t originalLength : 31;
    std::uint32_t isLabel : 1;
  };
  std::string_view foldedText(const Entry& e) const { return std::string_view(folded).substr(e.offset, e.length); }
  static std::uint64_t headOf(std::string_view folded);
  bool lessThan(const Entry& a, const Entry& b) const;

  // After sort(), both buffers hold the texts in the entries' order, so that the matches of a
  // prefix are read in sequence.
  std::string folded;         // every folded text, back to back, each followed by a separator
  std::string originals;      // the same texts as the graph has them
  std::vector<Entry> entries; // after sort(): by folded text
};

} // namespace zvr
