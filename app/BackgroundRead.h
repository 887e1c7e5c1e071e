#pragma once

#include "host/core/GraphFileFormat.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace zvr {
class Graph;
} // namespace zvr

namespace zavora {

/// How a read on a worker thread ended.
struct BackgroundReadResult {
  std::unique_ptr<zvr::Graph> graph; // null on failure or cancel
  zvr::GraphFileInfo info;
  QString error;          // one line, when the read failed
  bool cancelled = false; // Cancel was pressed: nothing read is kept
};

/// A graph reader: returns a new graph (the caller owns it) or null with one line in `error`.
/// Runs on a worker thread: it must touch no GUI state (the host/core readers do not).
using GraphReadFunction = std::function<zvr::Graph*(std::string& error, zvr::GraphFileInfo& info)>;

/// Runs `read` on a worker thread while the calling (GUI) thread keeps answering events (user
/// input waits until a dialog is up, so that nothing re-enters the window before). Once the
/// read has taken half a second a window-modal busy dialog saying "Reading `title`..." appears
/// over `progressParent`, with Cancel; without a parent there is no dialog and no cancel.
///
/// Cancel returns `cancelled` at once: the readers have no interruption hook, so the read is
/// abandoned, finishes on its own and its graph is deleted there. Waits in an event loop quit
/// by the worker's end, never by polling.
BackgroundReadResult readInBackground(GraphReadFunction read, const QString& title, QWidget* progressParent);

} // namespace zavora
