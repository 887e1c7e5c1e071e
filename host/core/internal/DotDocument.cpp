/*
 * Stores the texts and attribute values of a DOT graph. A text is an offset and a size in two
 * parallel vectors, and its id is their shared index. Each attribute of a kind has a column of
 * text ids, so it must be declared first; the index returned then selects the column that setValue
 * writes.
 */
#include "host/core/internal/DotDocument.h"

#include <algorithm>

namespace zvr {
namespace internal {

DotDocument::DotDocument() {
  subgraphs.emplace_back(); // the root graph
  textBegins.push_back(0);  // NO_TEXT: the empty text
  textSizes.push_back(0);
}

DotDocument::~DotDocument() = default;

DotDocument::TextId DotDocument::sliceText(std::size_t offset, std::size_t size) {
  textBegins.push_back(offset);
  textSizes.push_back(static_cast<std::uint32_t>(size));
  return static_cast<TextId>(textBegins.size() - 1);
}

DotDocument::TextId DotDocument::copyText(std::string_view text) {
  // An offset rather than a pointer, since ownBytes may move as it grows; the top bit tells text()
  // which buffer it counts from.
  textBegins.push_back(ownBytes.size() | OWN_TEXT);
  textSizes.push_back(static_cast<std::uint32_t>(text.size()));
  ownBytes.append(text.data(), text.size());
  return static_cast<TextId>(textBegins.size() - 1);
}

void DotDocument::markHtml(TextId id) { htmlTexts.insert(id); }

bool DotDocument::isHtml(TextId id) const { return id != NO_TEXT && htmlTexts.contains(id); }

int DotDocument::attributeIndex(Kind kind, std::string_view attribute) const {
  auto found = nameIndex[kind].find(absl::string_view(attribute.data(), attribute.size()));
  return found == nameIndex[kind].end() ? -1 : found->second;
}

int DotDocument::declareAttribute(Kind kind, std::string_view attribute) {
  const int known = attributeIndex(kind, attribute);
  if (known >= 0) return known;
  // The index is the size of `names` before the push, which keeps names, columns and nameIndex in
  // step.
  auto inserted = nameIndex[kind].emplace(std::string(attribute), static_cast<int>(names[kind].size()));
  if (inserted.second) {
    names[kind].emplace_back(attribute);
    columns[kind].emplace_back();
  }
  return inserted.first->second;
}

void DotDocument::setValue(Kind kind, int attribute, std::uint32_t element, TextId value) {
  std::vector<TextId>& column = columns[kind][static_cast<std::size_t>(attribute)];
  if (element >= column.size()) {
    // Columns grow with the elements: a value set on the last node made so far is the usual case.
    std::size_t size = std::max<std::size_t>(column.size() * 2, 16);
    while (size <= element) size *= 2;
    // Element 40 on an empty column tries 16, 32, then 64 slots; the unset ones read as NO_TEXT.
    column.resize(size, NO_TEXT);
  }
  column[element] = value;
}

} // namespace internal
} // namespace zvr
