#pragma once

#include <atomic>

namespace zvr {

/// Shared between a layout running on a worker thread and the thread watching it: the worker
/// reports its progress, the watcher asks it to stop. Every member is safe to use from any
/// thread; nothing blocks.
class LayoutControl {
public:
  /// Asks the layout to stop. Engines that can be interrupted (the igraph ones) stop within an
  /// iteration; the others finish and their result is discarded.
  void cancel() { cancelRequested.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelRequested.load(std::memory_order_relaxed); }

  /// The share of the work done, in per mille, or -1 while the engine has reported nothing.
  int progress() const { return permille.load(std::memory_order_relaxed); }
  void setProgress(int value) { permille.store(value, std::memory_order_relaxed); }

private:
  std::atomic<bool> cancelRequested{false};
  std::atomic<int> permille{-1};
};

} // namespace zvr
