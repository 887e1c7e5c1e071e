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

/// What the worker and the GUI thread share; the worker keeps it alive when it is left
/// running after a cancel.
struct SharedRun {
  SharedRun(zvr::Graph* graph, const std::string& engine, bool directed) : job(graph, engine, directed) {}
  zvr::LayoutJob job;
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
  auto run = std::make_shared<SharedRun>(graph, name, directed);
  outcome.engine = QString::fromStdString(run->job.engine());
  const QString text = QObject::tr("Laying out %1 nodes with %2...").arg(graph->numberOfNodes()).arg(outcome.engine);

  if (!QCoreApplication::instance()) {
    // No event loop to keep answering: the layout runs here.
    std::fprintf(stderr, "zavora: %s\n", qPrintable(text));
    run->ok = run->job.run(&run->control, run->error);
    run->finished = true;
  } else {
    QEventLoop loop;
    run->waiting = &loop;
    std::thread([run] {
      run->ok = run->job.run(&run->control, run->error);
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
        QProgressDialog dialog(text, QObject::tr("Cancel"), 0, 0, progressParent);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [run, &loop] {
          run->control.cancel();
          loop.quit();
        });
        QTimer progress;
        QObject::connect(&progress, &QTimer::timeout, &dialog, [run, &dialog] {
          const int permille = run->control.progress();
          if (permille >= 0 && dialog.maximum() == 0) dialog.setRange(0, 1000);
          if (permille >= 0) dialog.setValue(permille);
        });
        progress.start(PROGRESS_INTERVAL_MS);
        dialog.show();
        loop.exec();
      } else {
        std::fprintf(stderr, "zavora: %s\n", qPrintable(text));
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
      outcome.status = LayoutOutcome::CANCELLED;
      return outcome;
    }
    run->waiting = nullptr;
  }
  if (!run->ok) {
    outcome.status = run->control.cancelled() ? LayoutOutcome::CANCELLED : LayoutOutcome::FAILED;
    outcome.error = QString::fromStdString(run->error);
    return outcome;
  }
  std::string error;
  if (!run->job.apply(graph, error)) {
    outcome.error = QString::fromStdString(error);
    return outcome;
  }
  outcome.status = LayoutOutcome::DONE;
  return outcome;
}

} // namespace zavora
