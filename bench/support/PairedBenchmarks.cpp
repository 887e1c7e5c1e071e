/*
 * Collects the lowest time per benchmark while Google Benchmark runs, then divides one side of
 * each pair by the other. Registration comes first, the run fills the reporter's map of times, and
 * the ratios are read from that map afterwards. A pair finds its two times by name, so its strings
 * must equal the keys the reporter stores.
 */
#include "bench/support/PairedBenchmarks.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace zvr::bench {

namespace {

/// The console output, plus the best time per iteration of each benchmark for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred) {
        const std::string name = run.benchmark_name();
        // Settings such as the minimum time are appended to the name after a slash: "dense
        // get/min_time:0.200" is stored as "dense get", the name the pair holds.
        const std::string family = name.substr(0, name.find('/'));
        auto found = times.find(family);
        const double t = run.GetAdjustedRealTime();
        // Rounds share one key, so times of 120, 100 and 110 leave 100.
        if (found == times.end() || t < found->second) times[family] = t;
      }
  }
  void printRatio(const BenchmarkPair& pair) const {
    auto a = times.find(pair.ours), b = times.find(pair.baseline);
    // A side that the command line filtered out, or whose runs all failed, has no entry; the last
    // test prevents a division by zero.
    if (a == times.end() || b == times.end() || b->second <= 0) {
      std::printf("%s ratio: not measured\n", pair.label);
      return;
    }
    const double ratio = a->second / b->second;
    std::string verdict;
    // The unrounded ratio is compared: 1.304 against a target of 1.3 prints as 1.30x, yet MISSED.
    if (pair.target > 0)
      verdict = " (target " + oneDecimal(pair.target) + "x: " +
                (ratio <= pair.target ? std::string("met)")
                                      : std::string("MISSED") + (pair.missedBecause ? std::string(": ") + pair.missedBecause : "") + ")");
    std::printf("%s ratio: %.2fx%s\n", pair.label, ratio, verdict.c_str());
  }

private:
  static std::string oneDecimal(double v) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%.1f", v);
    return buffer;
  }
  std::map<std::string, double> times;
};

} // namespace

int runPairedBenchmarks(int argc, char** argv, const std::vector<BenchmarkPair>& pairs, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    // A side shared by several pairs (ours against two baselines) runs once a round.
    std::set<std::string> registered;
    auto add = [&](const char* name, void (*function)(benchmark::State&)) {
      // The set is new each round, so a name is skipped only within its round.
      if (registered.insert(name).second)
        benchmark::RegisterBenchmark(name, function)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
    };
    for (const BenchmarkPair& pair : pairs) {
      add(pair.ours, pair.oursFunction);
      add(pair.baseline, pair.baselineFunction);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const BenchmarkPair& pair : pairs) reporter.printRatio(pair);
  benchmark::Shutdown();
  return 0;
}

} // namespace zvr::bench
