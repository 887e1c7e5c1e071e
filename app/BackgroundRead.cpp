#include "app/BackgroundRead.h"

#include "host/core/Graph.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

namespace zavora {

namespace {

// A read shorter than this shows no dialog.
const int PROGRESS_DELAY_MS = 500;

/// What the worker and the GUI thread share; the worker keeps it alive when it is abandoned.
struct SharedRead {
  GraphReadFunction read;
  std::unique_ptr<zvr::Graph> graph; // written by the worker before `finished`
  std::string error;                 // likewise
  zvr::GraphFileInfo info;           // likewise
  std::atomic<bool> finished{false};
  std::atomic<bool> abandoned{false};
  QPointer<QEventLoop> waiting; // GUI thread only
};

} // namespace

BackgroundReadResult readInBackground(GraphReadFunction read, const QString& title, QWidget* progressParent) {
  BackgroundReadResult result;
  auto shared = std::make_shared<SharedRead>();
  shared->read = std::move(read);
  if (!QCoreApplication::instance()) {
    // No event loop to keep answering: the read runs here.
    shared->graph.reset(shared->read(shared->error, shared->info));
  } else {
    QEventLoop loop;
    shared->waiting = &loop;
    std::thread([shared] {
      std::unique_ptr<zvr::Graph> graph(shared->read(shared->error, shared->info));
      // An abandoned read's graph goes here, off the GUI thread.
      if (!shared->abandoned.load(std::memory_order_acquire)) shared->graph = std::move(graph);
      shared->finished.store(true, std::memory_order_release);
      QMetaObject::invokeMethod(QCoreApplication::instance(), [shared] {
        if (shared->waiting) shared->waiting->quit();
      }, Qt::QueuedConnection);
    }).detach();

    bool cancelled = false;
    std::unique_ptr<QProgressDialog> dialog;
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, [&] {
      loop.quit(); // back in with user input allowed, under the dialog
      if (!progressParent) return;
      dialog = std::make_unique<QProgressDialog>(QObject::tr("Reading %1...").arg(title), QObject::tr("Cancel"), 0, 0,
                                                 progressParent);
      dialog->setWindowModality(Qt::WindowModal);
      dialog->setMinimumDuration(0);
      dialog->setAutoReset(false);
      dialog->setAutoClose(false);
      QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
      });
      dialog->show();
    });
    delay.start(PROGRESS_DELAY_MS);
    if (!shared->finished.load(std::memory_order_acquire)) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!shared->finished.load(std::memory_order_acquire) && !cancelled)
      loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    delay.stop();
    dialog.reset();
    shared->waiting = nullptr;
    // A loop left unfinished otherwise (the application quits) abandons the read as well.
    if (cancelled || !shared->finished.load(std::memory_order_acquire)) {
      // Even when the read ended meanwhile: the user chose to keep what is shown.
      shared->abandoned.store(true, std::memory_order_release);
      result.cancelled = true;
      return result;
    }
  }
  result.graph = std::move(shared->graph);
  result.info = shared->info;
  if (!result.graph) result.error = QString::fromStdString(shared->error);
  return result;
}

} // namespace zavora
