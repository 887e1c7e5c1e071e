#pragma once

// Runs benchmarks in pairs, the project's code against a plain baseline doing the same work, and
// prints the ratio of their times at the end ("dense get ratio: 1.3x").
#include <benchmark/benchmark.h>

#include <vector>

namespace zvr::bench {

struct BenchmarkPair {
  const char* label; // names the pair in the summary
  const char* ours;
  void (*oursFunction)(benchmark::State&);
  const char* baseline;
  void (*baselineFunction)(benchmark::State&);
  double target = 0; // the largest ratio that meets the target; 0: no target, ratio shown for information
  const char* missedBecause = nullptr; // printed after MISSED: why the target is out of reach, where known
};

/// Registers each pair `rounds` times, alternating ours and the baseline, runs the benchmarks the
/// command line selects, and prints each pair's ratio from the best time of each side: the
/// machine's noise then hits both sides alike. Returns the program's exit status (1 for an
/// unrecognised argument).
int runPairedBenchmarks(int argc, char** argv, const std::vector<BenchmarkPair>& pairs, int rounds = 3);

} // namespace zvr::bench
