/*
 * Expands a label's backslash escapes in one pass, building the text and its line justifications
 * side by side.
 */
#include "host/core/internal/DotLabelText.h"

namespace zvr {
namespace internal {

std::string resolveDotLabel(const std::string& text, const std::string* nodeName, const std::string& graphName,
                            std::string* justification) {
  std::string out, lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
    case 'N':
      if (nodeName != nullptr) out += *nodeName;
      else out += c;
      break;
    case 'G': out += graphName; break;
    case 'n':
    case 'l':
    case 'r':
      out += '\n';
      lines += c == 'n' ? 'c' : c;
      break;
    default: out += c; break;
    }
  }
  // "a\lb" gives two lines with "lc", while "a\l" gives just "a" with "l". An empty label counts
  // as one centred line, "c".
  if (!out.empty() && out.back() == '\n') out.pop_back();
  else lines += 'c';
  if (justification != nullptr) *justification = std::move(lines);
  return out;
}

} // namespace internal
} // namespace zvr
