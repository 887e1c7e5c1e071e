// Completion of a 3-letter prefix over 1,000,000 node names (random lower-case words of 5 to 12
// letters): the node search index's complete(prefix, 20) against the tightest plain code for the
// same answer, a sorted vector of the folded names, std::lower_bound, and the next 20 names that
// start with the prefix copied out. Both answers are checked equal before timing.
// And the substring part ("contains"): 4-letter queries that start no name, against memmem over
// one buffer of the same folded names in the same order, each hit mapped to its name by a binary
// search of the names' offsets (the first 20 names holding the query, checked equal).
#include "bench/support/PairedBenchmarks.h"
#include "host/core/Graph.h"
#include "host/core/NodeSearchIndex.h"
#include "host/core/StringProperty.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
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

struct ContainsBaseline {
  std::string buffer;                  // the folded names in the index's order, each followed by '\0'
  std::vector<std::uint32_t> offsets;  // where each name starts
  std::vector<std::string> queries;    // 4 letters, the start of no name

  explicit ContainsBaseline(const std::vector<std::string>& sorted) {
    for (const std::string& name : sorted) {
      offsets.push_back(static_cast<std::uint32_t>(buffer.size()));
      buffer += name;
      buffer += '\0';
    }
    std::mt19937 rng(11);
    while (queries.size() < 64) {
      std::string q(4, 'a');
      for (char& c : q) c = char('a' + rng() % 26);
      auto it = std::lower_bound(sorted.begin(), sorted.end(), q);
      if (it == sorted.end() || it->compare(0, q.size(), q) != 0) queries.push_back(q);
    }
  }

  std::vector<std::string> find(const std::string& q) const {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (out.size() < LIMIT && from < buffer.size()) {
      const void* hit = memmem(buffer.data() + from, buffer.size() - from, q.data(), q.size());
      if (hit == nullptr) break;
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer.data());
      const auto holder = std::upper_bound(offsets.begin(), offsets.end(), at) - 1;
      const std::size_t end = buffer.find('\0', *holder);
      out.emplace_back(buffer, *holder, end - *holder);
      from = end + 1;
    }
    return out;
  }
};

Fixture* fixture = nullptr;
ContainsBaseline* contains = nullptr;

void BM_Index_Contains4Letters_1M(benchmark::State& state) {
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto matches = fixture->index.complete(contains->queries[i++ % contains->queries.size()], LIMIT);
    found += matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = double(found) / double(state.iterations());
}

void BM_Memmem_Contains4Letters_1M(benchmark::State& state) {
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto matches = contains->find(contains->queries[i++ % contains->queries.size()]);
    found += matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = double(found) / double(state.iterations());
}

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
  contains = new ContainsBaseline(fixture->sorted);
  for (const std::string& q : contains->queries) {
    std::vector<std::string> ours;
    for (const auto& match : fixture->index.complete(q, LIMIT)) {
      std::string folded = match.text;
      folded[0] = char(folded[0] - 'A' + 'a');
      ours.push_back(folded);
    }
    if (ours != contains->find(q)) {
      std::fprintf(stderr, "the index and memmem disagree on '%s'\n", q.c_str());
      return 1;
    }
  }
  return zvr::bench::runPairedBenchmarks(
      argc, argv,
      {{"completion of a 3-letter prefix, 1M names", "BM_Index_Complete3LetterPrefix_1M",
        BM_Index_Complete3LetterPrefix_1M, "BM_SortedVector_LowerBound3LetterPrefix_1M",
        BM_SortedVector_LowerBound3LetterPrefix_1M, 2.0},
       {"\"contains\": 4 letters that start no name, 1M names", "BM_Index_Contains4Letters_1M",
        BM_Index_Contains4Letters_1M, "BM_Memmem_Contains4Letters_1M", BM_Memmem_Contains4Letters_1M, 1.3}});
}
