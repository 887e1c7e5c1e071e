/*
 * Builds a text index over a graph's node names and labels and answers case-insensitive prefix and
 * substring queries from it. Collecting reads the graph and appends each folded text and its
 * original to two shared buffers, with an entry holding their offsets. Sorting orders the entries
 * and rewrites both buffers in that order, which queries depend on, so it must run before the
 * first query. A query is folded the same way, located by binary search for prefix matches, and
 * scanned for across the folded buffer only if the limit is not yet reached.
 */
#include "host/core/NodeSearchIndex.h"

#include "host/core/Graph.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace zvr {

namespace {
// Separates the folded texts, so that a substring found in the whole buffer lies in one text.
const char SEPARATOR = '\0';

// Heads are big-endian, so comparing them as integers gives byte order: "ab" (0x6162 then zeros)
// sorts before "abc" (0x616263 then zeros). Equal heads settle nothing beyond eight bytes, hence
// the full comparison.
int compareFolded(std::uint64_t headA, std::string_view a, std::uint64_t headB, std::string_view b) {
  if (headA != headB) return headA < headB ? -1 : 1;
  return a.compare(b);
}
} // namespace

std::string NodeSearchIndex::fold(std::string_view text) {
  bool ascii = true;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || c == SEPARATOR) ascii = false;
  // A text containing the separator also takes the slower path below, which strips it; otherwise
  // one text would look like two in the buffer.
  if (ascii) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  std::string out = QString::fromUtf8(text.data(), static_cast<int>(text.size())).toCaseFolded().toUtf8().toStdString();
  out.erase(std::remove(out.begin(), out.end(), SEPARATOR), out.end());
  return out;
}

std::uint64_t NodeSearchIndex::headOf(std::string_view folded) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head = (head << 8) | (i < folded.size() ? static_cast<unsigned char>(folded[i]) : 0u);
  return head;
}

bool NodeSearchIndex::lessThan(const Entry& a, const Entry& b) const {
  const int c = compareFolded(a.head, foldedText(a), b.head, foldedText(b));
  return c < 0 || (c == 0 && a.nodeId < b.nodeId);
}

NodeSearchIndex NodeSearchIndex::build(const Graph* graph) {
  NodeSearchIndex index;
  index.collect(graph);
  index.sort();
  return index;
}

void NodeSearchIndex::collect(const Graph* graph) {
  *this = NodeSearchIndex();
  if (!graph) return;
  auto* names = dynamic_cast<StringProperty*>(graph->getProperty("name"));
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL));
  entries.reserve(std::size_t(graph->numberOfNodes()) * (labels ? 2 : 1));
  auto add = [this](node n, const std::string& text, bool isLabel) {
    const std::string f = fold(text);
    Entry e;
    e.head = headOf(f);
    e.offset = static_cast<std::uint32_t>(folded.size());
    e.length = static_cast<std::uint32_t>(f.size());
    e.nodeId = n.id;
    e.originalOffset = static_cast<std::uint32_t>(originals.size());
    e.originalLength = static_cast<std::uint32_t>(text.size());
    e.isLabel = isLabel;
    folded += f;
    folded += SEPARATOR;
    originals += text;
    entries.push_back(e);
  };
  for (node n : iterate(graph->getNodes())) {
    const std::string name = names ? names->getNodeValue(n) : std::string();
    if (!name.empty()) add(n, name, false);
    if (labels) {
      const std::string& label = labels->getNodeValue(n);
      // The comparison is before folding, so "Ab" and "ab" on one node give two entries;
      // complete() still lists that node once.
      if (!label.empty() && label != name) add(n, label, true);
    }
  }
}

void NodeSearchIndex::sort() {
  // The comparison reads `folded` through the entries' old offsets, so the buffers can be rebuilt
  // only once the sort is done.
  std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) { return lessThan(a, b); });
  // The texts again, in the sorted order.
  std::string sortedFolded, sortedOriginals;
  sortedFolded.reserve(folded.size());
  sortedOriginals.reserve(originals.size());
  for (Entry& e : entries) {
    const std::uint32_t offset = static_cast<std::uint32_t>(sortedFolded.size());
    sortedFolded.append(folded, e.offset, e.length);
    sortedFolded += SEPARATOR;
    e.offset = offset;
    const std::uint32_t originalOffset = static_cast<std::uint32_t>(sortedOriginals.size());
    sortedOriginals.append(originals, e.originalOffset, e.originalLength);
    e.originalOffset = originalOffset;
  }
  folded.swap(sortedFolded);
  originals.swap(sortedOriginals);
}

std::vector<NodeSearchIndex::Match> NodeSearchIndex::complete(std::string_view query, std::size_t limit) const {
  std::vector<Match> matches;
  const std::string q = fold(query);
  if (q.empty() || limit == 0) return matches;
  std::vector<std::uint32_t> listed; // node ids, at most `limit`
  auto add = [&](const Entry& e) {
    if (std::find(listed.begin(), listed.end(), e.nodeId) != listed.end()) return;
    listed.push_back(e.nodeId);
    matches.push_back(Match{node(e.nodeId), originals.substr(e.originalOffset, e.originalLength), bool(e.isLabel)});
  };

  // Prefix matches: the folded texts from the query on, while they start with it.
  const std::uint64_t qHead = headOf(q);
  // Texts starting with the query are contiguous from here: for "an" over "al", "ann", "anna",
  // "bob" the walk starts at "ann" and stops at "bob".
  auto first = std::lower_bound(entries.begin(), entries.end(), q, [&](const Entry& e, const std::string& key) {
    return compareFolded(e.head, foldedText(e), qHead, key) < 0;
  });
  for (auto it = first; it != entries.end() && matches.size() < limit; ++it) {
    const std::string_view text = foldedText(*it);
    if (text.compare(0, q.size(), q) != 0) break;
    add(*it);
  }
  if (matches.size() >= limit) return matches;

  // Substring matches elsewhere in a text: one search through the whole buffer.
  const std::string_view all(folded);
  std::size_t from = 0;
  while (matches.size() < limit) {
    // memmem (two-way search, vectorised in glibc): several times faster over a long buffer than
    // string_view::find, which compares at each place the first byte matches.
    const void* hit = from < all.size() ? memmem(all.data() + from, all.size() - from, q.data(), q.size()) : nullptr;
    if (hit == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - all.data());
    // The text holding `at`: the last one starting at or before it.
    auto holder = std::upper_bound(entries.begin(), entries.end(), at,
                                   [](std::size_t pos, const Entry& e) { return pos < e.offset; });
    // The first entry has offset 0, so `holder` is past the beginning whenever there is a hit.
    const Entry& e = *(holder - 1);
    // A hit at a text's start is a prefix match, which the walk above has already handled.
    if (at > e.offset) add(e);
    // With "anna" at 0 and "joanna" at 5, the query "an" hits 0 (skipped), resumes at 5, hits 7
    // (added), then resumes at 12, the buffer's end.
    from = e.offset + e.length + 1; // on to the next text
  }
  return matches;
}

} // namespace zvr
