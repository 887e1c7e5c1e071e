#pragma once

#include <atomic>

namespace zvr {

/// Shared between a layout running on a worker thread and the thread watching it: the worker
/// reports its progress, the watcher asks it to stop. Every member is safe to use from any
/// thread; nothing blocks.
class LayoutControl {
public:
  /// Asks the layout to stop. Every engine stops soon after: igraph's and the multilevel one
  /// within an iteration, a Graphviz one when its worker process is killed.
  void cancel() { cancelRequested.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelRequested.load(std::memory_order_relaxed); }

  /// The share of the work done, in per mille, or -1 while the engine has reported nothing
  /// (an engine that cannot tell shows a busy bar).
  int progress() const { return permille.load(std::memory_order_relaxed); }
  /// Reports `value` per mille of the current span (see setSpan) done; -1 leaves it untold.
  void setProgress(int value) {
    if (value < 0) return;
    const int from = spanFrom.load(std::memory_order_relaxed), to = spanTo.load(std::memory_order_relaxed);
    permille.store(from + int((long long)(to - from) * value / 1000), std::memory_order_relaxed);
  }
  /// Maps the progress of what follows (0 .. 1000) into [from, to] of the whole: a layout in
  /// pieces (one per connected component) reports one bar. Called by the worker only.
  void setSpan(int from, int to) {
    spanFrom.store(from, std::memory_order_relaxed);
    spanTo.store(to, std::memory_order_relaxed);
  }
  /// Ends the current span: the whole bar is mapped again.
  void wholeBar() { setSpan(0, 1000); }
  /// The current span's ends, for an engine that splits it further.
  int spanStart() const { return spanFrom.load(std::memory_order_relaxed); }
  int spanEnd() const { return spanTo.load(std::memory_order_relaxed); }

private:
  std::atomic<bool> cancelRequested{false};
  std::atomic<int> permille{-1};
  std::atomic<int> spanFrom{0}, spanTo{1000};
};

} // namespace zvr
