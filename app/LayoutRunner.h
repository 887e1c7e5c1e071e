#pragma once

#include <QString>

class QWidget;

namespace zvr {
class Graph;
} // namespace zvr

namespace zavora {

/// How a background layout ended.
struct LayoutOutcome {
  enum Status { DONE, CANCELLED, FAILED } status = FAILED;
  QString engine; // the engine that ran (chosen when none was asked for)
  QString error;  // why it failed
};

/// Lays `graph` out with `engine` ("" chooses by size and kind, see zvr::chooseLayoutEngine)
/// on a worker thread, which makes a copy (zvr::LayoutJob) and works on it; the calling (GUI)
/// thread keeps processing events and writes the result into `graph` at the end. Once the layout has taken
/// half a second a window-modal progress dialog appears over `progressParent`, with the
/// engine's progress where it reports it (busy otherwise) and a Cancel button; without a
/// parent, one line on the standard error stream says what is running.
///
/// Cancel returns CANCELLED at once with `graph` unchanged: an igraph or multilevel layout
/// stops within an iteration, a Graphviz one's worker process is killed. FAILED for an
/// unknown engine or a failing one,
/// `graph` unchanged. Nothing else may change `graph` meanwhile (the worker reads it while it
/// copies it, which a cancel waits for).
LayoutOutcome runLayout(zvr::Graph* graph, const QString& engine, bool directed, QWidget* progressParent);

} // namespace zavora
