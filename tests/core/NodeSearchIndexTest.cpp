// The node search index against a plain reference: every name and label folded and scanned, the
// prefix matches sorted by text first, then the rest that contain the query, each node once.
#include "host/core/Graph.h"
#include "host/core/NodeSearchIndex.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zvr {
namespace {

// Folds A to Z only and leaves all other bytes alone, which is enough for the random test because
// its words are drawn from a, b, c, A and B.
std::string lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Matching and sorting use the folded text, while the original spelling is what a match hands
// back.
struct Reference {
  struct Text {
    std::string folded, original;
    unsigned int node;
    bool isLabel;
  };
  std::vector<Text> texts; // sorted by folded text, then node

  std::vector<std::pair<unsigned int, std::string>> complete(const std::string& query, std::size_t limit) const {
    const std::string q = lowered(query);
    std::vector<std::pair<unsigned int, std::string>> out;
    std::set<unsigned int> listed;
    // The first text that matches speaks for its node. With the name "cab" and the label "abc",
    // the query "ab" lists the label in the prefix pass, and the name found in the second pass is
    // dropped.
    auto add = [&](const Text& t) {
      if (out.size() < limit && listed.insert(t.node).second) out.emplace_back(t.node, t.original);
    };
    // Without this return an empty query would count as a prefix of every text.
    if (q.empty()) return out;
    for (const Text& t : texts)
      if (t.folded.compare(0, q.size(), q) == 0) add(t);
    // The search starts at position 1 because a hit at 0 is a prefix match. A text like "abcab"
    // holds "ab" at 0 and again at 3, so the prefix check is still needed to keep it out of this
    // pass.
    for (const Text& t : texts)
      if (t.folded.find(q, 1) != std::string::npos && t.folded.compare(0, q.size(), q) != 0) add(t);
    return out;
  }
};

TEST(NodeSearchIndex, AgreesWithAPlainScanOnRandomNamesAndLabels) {
  // The fixed seed makes the generator deliver the same sequence on each run.
  std::mt19937 rng(11);
  // A small alphabet, so that texts share prefixes and hold the queries inside.
  auto word = [&rng] {
    std::string w(1 + rng() % 6, 'a');
    for (char& c : w) c = "abcAB"[rng() % 5];
    return w;
  };
  std::unique_ptr<Graph> graph(newGraph());
  auto* names = graph->getLocalProperty<StringProperty>("name");
  auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
  Reference reference;
  for (int i = 0; i < 3000; ++i) {
    const node n = graph->addNode();
    const std::string name = word();
    names->setNodeValue(n, name);
    reference.texts.push_back({lowered(name), name, n.id, false});
    if (rng() % 3 == 0) {
      const std::string label = rng() % 4 == 0 ? name : word(); // a label may repeat the name
      labels->setNodeValue(n, label);
      // A label identical to the name adds no second entry, and the size check below holds the
      // index to the same count.
      if (label != name) reference.texts.push_back({lowered(label), label, n.id, true});
    }
  }
  std::sort(reference.texts.begin(), reference.texts.end(), [](const Reference::Text& a, const Reference::Text& b) {
    return std::tie(a.folded, a.node) < std::tie(b.folded, b.node);
  });
  const NodeSearchIndex index = NodeSearchIndex::build(graph.get());
  EXPECT_EQ(index.size(), reference.texts.size());

  // These cover the empty query, upper case that must be folded, and "zz", which no generated word
  // can contain.
  std::vector<std::string> queries = {"", "A", "ab", "BA", "cab", "abcab", "zz"};
  for (int i = 0; i < 200; ++i)
    queries.push_back(word());
  for (const std::string& query : queries)
    for (std::size_t limit : {1u, 5u, 20u, 100000u}) {
      // Order matters here as well as content: the small limits cut the list short, while 100000
      // exceeds the 3000 nodes and so cuts nothing.
      std::vector<std::pair<unsigned int, std::string>> ours;
      for (const NodeSearchIndex::Match& match : index.complete(query, limit))
        ours.emplace_back(match.n.id, match.text);
      EXPECT_EQ(ours, reference.complete(query, limit)) << "'" << query << "', limit " << limit;
    }
}

TEST(NodeSearchIndex, FoldsCaseBeyondAsciiAndSaysWhichTextMatched) {
  std::unique_ptr<Graph> graph(newGraph());
  auto* names = graph->getLocalProperty<StringProperty>("name");
  auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
  const node ecole = graph->addNode(), other = graph->addNode(), unnamed = graph->addNode();
  names->setNodeValue(ecole, "ÉCOLE");
  names->setNodeValue(other, "x");
  labels->setNodeValue(other, "école bis");
  labels->setNodeValue(unnamed, "");
  const NodeSearchIndex index = NodeSearchIndex::build(graph.get());
  EXPECT_EQ(index.size(), 3u); // the unnamed node has nothing to find it by
  const auto matches = index.complete("éco", 10);
  // Folded, both texts begin with the query, and "école" sorts ahead of the longer "école bis".
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].n, ecole);
  EXPECT_FALSE(matches[0].isLabel);
  EXPECT_EQ(matches[1].n, other);
  EXPECT_TRUE(matches[1].isLabel);
  EXPECT_EQ(matches[1].text, "école bis");
  // An index built from nothing, by default or from a null graph, must answer with an empty list.
  EXPECT_TRUE(NodeSearchIndex().complete("a", 5).empty());
  EXPECT_TRUE(NodeSearchIndex::build(nullptr).complete("a", 5).empty());
}

} // namespace
} // namespace zvr
