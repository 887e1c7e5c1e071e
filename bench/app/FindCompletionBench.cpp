// Completion of a 3-letter prefix over 1,000,000 node names (random lower-case words of 5 to 12
// letters): the node search index's complete(prefix, 20) against the tightest plain code for the
// same answer, a sorted vector of the folded names, std::lower_bound, and the next 20 names that
// start with the prefix copied out. Both answers are checked equal before timing.
#include "bench/support/PairedBenchmarks.h"
#include "host/core/Graph.h"
#include "host/core/NodeSearchIndex.h"
#include "host/core/StringProperty.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned int NODES = 1000000;
constexpr std::size_t LIMIT = 20;

struct Fixture {
  std::unique_ptr<zvr::Graph> graph{zvr::newGraph()};
  zvr::NodeSearchIndex index;
  std::vector<std::string> sorted; // the baseline's names
  std::vector<std::string> prefixes;

  Fixture() {
    std::mt19937 rng(7);
    auto* names = graph->getLocalProperty<zvr::StringProperty>("name");
    std::vector<zvr::node> nodes;
    graph->addNodes(NODES, &nodes);
    for (zvr::node n : nodes) {
      std::string word(5 + rng() % 8, 'a');
      for (char& c : word) c = char('a' + rng() % 26);
      word[0] = char(word[0] - 'a' + 'A'); // capitalised: the folding has work to do
      names->setNodeValue(n, word);
      std::string folded = word;
      folded[0] = char(folded[0] - 'A' + 'a');
      sorted.push_back(folded);
    }
    std::sort(sorted.begin(), sorted.end());
    const auto start = std::chrono::steady_clock::now();
    index.collect(graph.get());
    const auto collected = std::chrono::steady_clock::now();
    index.sort();
    const auto sortedAt = std::chrono::steady_clock::now();
    std::printf("index of %zu names: collected in %.3f s, sorted in %.3f s\n", index.size(),
                std::chrono::duration<double>(collected - start).count(),
                std::chrono::duration<double>(sortedAt - collected).count());
    for (int i = 0; i < 256; ++i) {
      std::string p(3, 'a');
      for (char& c : p) c = char('a' + rng() % 26);
      prefixes.push_back(p);
    }
  }

  std::vector<std::string> baseline(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto it = std::lower_bound(sorted.begin(), sorted.end(), prefix);
         it != sorted.end() && out.size() < LIMIT && it->compare(0, prefix.size(), prefix) == 0; ++it)
      out.push_back(*it);
    return out;
  }
};

Fixture* fixture = nullptr;

void BM_Index_Complete3LetterPrefix_1M(benchmark::State& state) {
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto matches = fixture->index.complete(fixture->prefixes[i++ % fixture->prefixes.size()], LIMIT);
    found += matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = double(found) / double(state.iterations());
}

void BM_SortedVector_LowerBound3LetterPrefix_1M(benchmark::State& state) {
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto matches = fixture->baseline(fixture->prefixes[i++ % fixture->prefixes.size()]);
    found += matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = double(found) / double(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
  fixture = new Fixture;
  // The same answer: the index lists names in folded order, as the sorted vector does.
  for (const std::string& prefix : fixture->prefixes) {
    std::vector<std::string> ours;
    for (const auto& match : fixture->index.complete(prefix, LIMIT)) {
      std::string folded = match.text;
      folded[0] = char(folded[0] - 'A' + 'a');
      ours.push_back(folded);
    }
    if (ours != fixture->baseline(prefix)) {
      std::fprintf(stderr, "the index and the baseline disagree on '%s'\n", prefix.c_str());
      return 1;
    }
  }
  return zvr::bench::runPairedBenchmarks(
      argc, argv,
      {{"completion of a 3-letter prefix, 1M names", "BM_Index_Complete3LetterPrefix_1M",
        BM_Index_Complete3LetterPrefix_1M, "BM_SortedVector_LowerBound3LetterPrefix_1M",
        BM_SortedVector_LowerBound3LetterPrefix_1M, 2.0}});
}
