#include "app/LayoutRunner.h"

#include "host/core/Graph.h"
#include "host/core/LayoutControl.h"
#include "host/core/LayoutEngines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace zavora {

namespace {

// A layout shorter than this shows no progress.
const int PROGRESS_DELAY_MS = 500;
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
};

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
  std::thread([run] {
    run->ok = run->job.run(&run->control, run->error);
    run->finished.store(true, std::memory_order_release);
  }).detach();

  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QProgressDialog> dialog;
  bool announced = false;
  while (!run->finished.load(std::memory_order_acquire) && !run->control.cancelled()) {
    if (clock.elapsed() >= PROGRESS_DELAY_MS) {
      const QString text =
          QObject::tr("Laying out %1 nodes with %2...").arg(graph->numberOfNodes()).arg(outcome.engine);
      if (progressParent && !dialog) {
        dialog = std::make_unique<QProgressDialog>(text, QObject::tr("Cancel"), 0, 0, progressParent);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, [run] { run->control.cancel(); });
        dialog->show();
      } else if (!progressParent && !announced) {
        std::fprintf(stderr, "zavora: %s\n", qPrintable(text));
        announced = true;
      }
      if (dialog) {
        const int permille = run->control.progress();
        if (permille >= 0 && dialog->maximum() == 0) dialog->setRange(0, 1000);
        if (permille >= 0) dialog->setValue(permille);
      }
    }
    // User input waits until the dialog (window-modal) is up, so that nothing re-enters the
    // viewer before.
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 30);
    QThread::msleep(10);
  }
  dialog.reset();

  if (!run->finished.load(std::memory_order_acquire)) {
    // Cancelled: every engine returns soon (igraph's and ours within an iteration, a Graphviz
    // worker process is killed); wait a little so that it does not keep a core busy, then
    // leave it (it owns everything it uses). The GUI keeps answering meanwhile.
    QElapsedTimer wait;
    wait.start();
    while (!run->finished.load(std::memory_order_acquire) && wait.elapsed() < STOP_WAIT_MS) {
      if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
      QThread::msleep(5);
    }
    outcome.status = LayoutOutcome::CANCELLED;
    return outcome;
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
