#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zvr {
namespace internal {

/// A DOT graph as parsed, before it becomes a Graph: the nodes and edges in their order of
/// creation (first appearance for nodes, end of their statement for edges), the attribute
/// values each element holds, and the subgraphs with their members. Both DOT parsers (ours and
/// Graphviz's, through DotCgraphReader) fill it, so that one conversion serves both and a test
/// can compare them.
///
/// Texts live in one store and are named by a TextId; 0 is "no text". Our parser keeps slices of
/// the file's own bytes where it can (the document then refers to those bytes, which must outlive
/// it), which is why a value is read through text() and not held as a std::string.
class DotDocument {
public:
  using TextId = std::uint32_t;
  static constexpr TextId NO_TEXT = 0;
  enum Kind { GRAPH = 0, NODE = 1, EDGE = 2 };

  DotDocument();
  ~DotDocument();
  DotDocument(const DotDocument&) = delete;
  DotDocument& operator=(const DotDocument&) = delete;

  bool strict = false;
  bool directed = true;
  std::string name; ///< "" for an anonymous graph

  // ---- texts ----
  /// The bytes that sliceText() slices refer to (the file); the caller keeps them alive.
  void setSource(std::string_view bytes) { sourceBytes = bytes; }
  std::string_view source() const { return sourceBytes; }
  TextId sliceText(std::size_t offset, std::size_t size); ///< a slice of source()
  TextId copyText(std::string_view text);                  ///< a text of its own
  /// Makes room for `count` texts without growing (memory not touched until used).
  void reserveTexts(std::size_t count) {
    textBegins.reserve(count);
    textSizes.reserve(count);
  }
  /// Marks a text as written as an HTML string (<...>), which labels read as HTML-like.
  void markHtml(TextId id);
  bool isHtml(TextId id) const;
  std::string_view text(TextId id) const {
    const std::uint64_t begin = textBegins[id];
    const char* base = (begin & OWN_TEXT) ? ownBytes.data() : sourceBytes.data();
    return std::string_view(base + (begin & ~OWN_TEXT), textSizes[id]);
  }

  // ---- attributes ----
  /// The attribute names of a kind in their order of declaration; an attribute's index in it
  /// names its column.
  const std::vector<std::string>& attributeNames(Kind kind) const { return names[kind]; }
  /// The index of a declared attribute, or -1.
  int attributeIndex(Kind kind, std::string_view attribute) const;
  /// Declares an attribute (no value anywhere yet) and returns its index; declaring again
  /// returns the same index.
  int declareAttribute(Kind kind, std::string_view attribute);
  /// Sets the value of an element; `element` is a node or edge index, or a subgraph index for
  /// GRAPH (0: the root graph).
  void setValue(Kind kind, int attribute, std::uint32_t element, TextId value);
  /// The value set (explicitly or by a default in force when the element was made), or NO_TEXT.
  TextId valueId(Kind kind, int attribute, std::uint32_t element) const {
    const std::vector<TextId>& column = columns[kind][static_cast<std::size_t>(attribute)];
    return element < column.size() ? column[element] : NO_TEXT;
  }
  /// The value as text: "" when not set.
  std::string_view value(Kind kind, int attribute, std::uint32_t element) const { return text(valueId(kind, attribute, element)); }

  // ---- nodes, edges, subgraphs ----
  std::vector<TextId> nodeNames; ///< node index -> name
  struct Edge {
    std::uint32_t tail, head;
  };
  std::vector<Edge> edges; ///< in order of creation
  std::vector<TextId> edgeKeys; ///< the "key" of each edge (NO_TEXT without one); empty when none has one

  struct Subgraph {
    TextId name = NO_TEXT; ///< NO_TEXT for an anonymous one
    int parent = -1;       ///< -1 for the root graph (subgraph 0)
    std::vector<std::uint32_t> nodes; ///< its nodes and those of its subgraphs, in order of joining
  };
  std::vector<Subgraph> subgraphs; ///< 0 is the root graph (which holds no node list); then in order of opening

  std::size_t nodeCount() const { return nodeNames.size(); }
  std::string_view nodeName(std::uint32_t node) const { return text(nodeNames[node]); }

private:
  static constexpr std::uint64_t OWN_TEXT = std::uint64_t(1) << 63;
  std::string_view sourceBytes;
  std::string ownBytes;
  std::vector<std::uint64_t> textBegins; // offset, OWN_TEXT set for ownBytes
  std::vector<std::uint32_t> textSizes;
  std::vector<std::string> names[3];
  absl::flat_hash_map<std::string, int> nameIndex[3];
  std::vector<std::vector<TextId>> columns[3];
  absl::flat_hash_set<TextId> htmlTexts;
};

} // namespace internal
} // namespace zvr
