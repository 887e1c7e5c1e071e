#include "app/LayoutRunner.h"

#include "host/core/Graph.h"
#include "host/core/LayoutControl.h"
#include "host/core/LayoutEngines.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace zavora {

namespace {

// A layout shorter than this shows no progress.
const int PROGRESS_DELAY_MS = 500;
// How often the dialog shows the engine's progress.
const int PROGRESS_INTERVAL_MS = 50;
// How long a cancelled layout is given to return before it is left behind.
const int STOP_WAIT_MS = 2000;
// How often a cancelled layout looks whether its worker has done with the graph.
const int COPY_POLL_MS = 10;

/// What the worker and the GUI thread share; the worker keeps it alive when it is left
/// running after a cancel.
struct SharedRun {
  // The copy is made on the worker too: it is linear in the graph, far beyond a frame's time on a
  // large one. The GUI thread only reads the graph meanwhile.
  std::unique_ptr<zvr::LayoutJob> job; // written by the worker before `copied`
  std::atomic<bool> copied{false};
  zvr::LayoutControl control;
  std::atomic<bool> finished{false};
  bool ok = false;   // written by the worker before `finished`
  std::string error; // likewise
  QPointer<QEventLoop> waiting; // GUI thread only: the loop that waits for the end
};

/// Runs `loop` with `flags` until it is quit, or for `timeoutMs` at most.
void runFor(QEventLoop& loop, int timeoutMs, QEventLoop::ProcessEventsFlags flags) {
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  timeout.start(timeoutMs);
  loop.exec(flags);
}

} // namespace

LayoutOutcome runLayout(zvr::Graph* graph, const QString& engine, bool directed, QWidget* progressParent) {
  LayoutOutcome outcome;
  if (graph == nullptr) {
    outcome.error = QObject::tr("no graph to lay out");
    return outcome;
  }
  const std::string name = engine.toStdString();
  if (!name.empty() && zvr::findLayoutEngine(name) == nullptr) {
    outcome.engine = engine;
    outcome.error = QString::fromStdString(zvr::unknownLayoutEngineMessage(name));
    return outcome;
  }
  auto run = std::make_shared<SharedRun>();
  outcome.engine = engine;
  const unsigned int nodes = graph->numberOfNodes();
  // The engine chosen ("" asks the copy to choose) once the worker has made the copy.
  const auto text = [run, nodes, &engine] {
    const QString chosen =
        run->copied.load(std::memory_order_acquire) ? QString::fromStdString(run->job->engine()) : engine;
    return chosen.isEmpty() ? QObject::tr("Laying out %1 nodes...").arg(nodes)
                            : QObject::tr("Laying out %1 nodes with %2...").arg(nodes).arg(chosen);
  };

  if (!QCoreApplication::instance()) {
    // No event loop to keep answering: the layout runs here.
    run->job = std::make_unique<zvr::LayoutJob>(graph, name, directed);
    run->copied = true;
    std::fprintf(stderr, "zavora: %s\n", qPrintable(text()));
    run->ok = run->job->run(&run->control, run->error);
    run->finished = true;
  } else {
    QEventLoop loop;
    run->waiting = &loop;
    std::thread([run, graph, name, directed] {
      run->job = std::make_unique<zvr::LayoutJob>(graph, name, directed);
      run->copied.store(true, std::memory_order_release);
      run->ok = run->job->run(&run->control, run->error);
      run->finished.store(true, std::memory_order_release);
      // The end is told on the GUI thread, where the waiting loop lives (if it still waits).
      QMetaObject::invokeMethod(QCoreApplication::instance(), [run] {
        if (run->waiting) run->waiting->quit();
      }, Qt::QueuedConnection);
    }).detach();

    // User input waits until the dialog (window-modal) is up, so that nothing re-enters the
    // viewer before.
    runFor(loop, PROGRESS_DELAY_MS, QEventLoop::ExcludeUserInputEvents);
    if (!run->finished.load(std::memory_order_acquire)) {
      if (progressParent) {
        QProgressDialog dialog(text(), QObject::tr("Cancel"), 0, 0, progressParent);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [run, &loop] {
          run->control.cancel();
          loop.quit();
        });
        QTimer progress;
        QObject::connect(&progress, &QTimer::timeout, &dialog, [run, &dialog, &text] {
          if (dialog.labelText() != text()) dialog.setLabelText(text());
          const int permille = run->control.progress();
          if (permille >= 0 && dialog.maximum() == 0) dialog.setRange(0, 1000);
          if (permille >= 0) dialog.setValue(permille);
        });
        progress.start(PROGRESS_INTERVAL_MS);
        dialog.show();
        loop.exec();
      } else {
        std::fprintf(stderr, "zavora: %s\n", qPrintable(text()));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
      }
    }
    if (!run->finished.load(std::memory_order_acquire)) {
      // Cancelled: every engine returns soon (igraph's and ours within an iteration, a Graphviz
      // worker process is killed); wait a little so that it does not keep a core busy, then
      // leave it (it owns everything it uses). The GUI keeps answering meanwhile. (Also when the
      // wait ended otherwise: the application quits.)
      run->control.cancel();
      runFor(loop, STOP_WAIT_MS, QEventLoop::ExcludeUserInputEvents);
      run->waiting = nullptr;
      // The worker reads the graph while it copies it: the graph must outlive that (a short step).
      while (!run->copied.load(std::memory_order_acquire))
        runFor(loop, COPY_POLL_MS, QEventLoop::ExcludeUserInputEvents);
      outcome.engine = QString::fromStdString(run->job->engine());
      outcome.status = LayoutOutcome::CANCELLED;
      return outcome;
    }
    run->waiting = nullptr;
  }
  outcome.engine = QString::fromStdString(run->job->engine());
  if (!run->ok) {
    outcome.status = run->control.cancelled() ? LayoutOutcome::CANCELLED : LayoutOutcome::FAILED;
    outcome.error = QString::fromStdString(run->error);
    return outcome;
  }
  std::string error;
  // Written in chunks with the events answered between them (input waits: nothing may change
  // the graph meanwhile).
  const bool applied = run->job->apply(graph, error, [] {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  if (!applied) {
    outcome.error = QString::fromStdString(error);
    return outcome;
  }
  outcome.status = LayoutOutcome::DONE;
  return outcome;
}

} // namespace zavora
