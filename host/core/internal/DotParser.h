#pragma once

#include "host/core/internal/DotDocument.h"

#include <string>

namespace zvr {
namespace internal {

/// Our DOT parser: reads the one graph of a DOT text into a DotDocument with the meaning
/// Graphviz's own parser gives it (the same nodes, edges, order and attribute values; the
/// differential tests hold the two together), without building Graphviz's graph.
///
/// What it reads as Graphviz does: `strict`, `graph`/`digraph` and the other keywords in any
/// case; IDs (names with letters, digits, '_' and bytes 0x80-0xff; numerals such as -.5, a
/// numeral running into a letter being two IDs), quoted strings (\" a quote, a backslash-newline
/// dropped, other backslashes kept), '+' between quoted strings, HTML strings with nested angle
/// brackets (kept without the outer pair); `//`, `/* */` and `#` comments; node lists with
/// commas, edge chains whose operands are node lists or subgraphs (a subgraph operand stands
/// for its nodes at the end of the statement, in their order of creation); ports (`a:p:n` sets
/// the edge's "tailport" or "headport" to "p:n", the edge's own attributes applied after);
/// attribute defaults scoped by subgraph, taken by an element when it is made; edge "key"s;
/// strict graphs merging an edge repeated between the same ends. '\0' and '@' end the text.
///
/// Where it parts from Graphviz on purpose: a name written with a leading '%' keeps its text
/// (cgraph renames such elements "%N" once it has read the graph); subgraphs nest at most
/// MAX_NESTING deep (cgraph's limit is its parser's stack); a '#' line is a comment only (cgraph
/// reads "# N" lines as line-number directives for its messages).
///
/// Errors: "SOURCE:LINE: message", the line of the token at fault: a syntax error names the
/// token ("syntax error near 'x'"); unclosed strings, subgraphs nested deeper than
/// MAX_NESTING, no graph at all and a second graph after the first are refused.
///
/// Cost: linear in the size of the text (hashing each node name once per mention); the
/// document keeps slices of the text instead of copies.
class DotParser {
public:
  static constexpr int MAX_NESTING = 1000;

  /// Parses `text` into `document` (a new one), which slices `text`: keep it alive as long as the
  /// document. Returns false with the message when the text is not one well-formed DOT graph; the
  /// document is then to be dropped.
  static bool parse(std::string_view text, const std::string& sourceName, DotDocument& document, std::string& errorMessage);
};

} // namespace internal
} // namespace zvr
