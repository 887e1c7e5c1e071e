#include "app/DatabaseExplorer.h"

#include "app/DatabaseGraph.h"
#include "app/GraphFile.h"
#include "app/MainWindow.h"
#include "host/core/Graph.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"
#include "host/db/DatabaseConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace zavora {

namespace {

// The dialog waits this long, so that a quick fetch shows none.
const auto DIALOG_DELAY = std::chrono::milliseconds(500);

} // namespace

void addDatabaseViewOptions(QCommandLineParser& parser) {
  parser.addOption({"distance", "For a database URI: the rings fetched around --center (default 3).", "d"});
  parser.addOption({"direction", "For a database URI: the edges the rings follow, out, in or all (default all).",
                    "direction"});
  addDatabaseOptions(parser, true, false);
}

bool openDatabaseNeighborhood(MainWindow& window, const std::string& uri, const QCommandLineParser& parser,
                              const QString& layoutEngine, QString& error) {
  if (!parser.isSet("center")) {
    error = QObject::tr("a graph in a database opens around a node: give --center NAME");
    return false;
  }
  unsigned int distance = 3;
  if (parser.isSet("distance")) {
    bool ok = false;
    const int d = parser.value("distance").toInt(&ok);
    if (!ok || d < 1 || d > 1000) {
      error = QObject::tr("--distance wants a whole number from 1 to 1000, not '%1'").arg(parser.value("distance"));
      return false;
    }
    distance = static_cast<unsigned int>(d);
  }
  zvr::db::Follow follow = zvr::db::Follow::BOTH;
  const QString direction = parser.value("direction");
  if (direction == "out") follow = zvr::db::Follow::OUT;
  else if (direction == "in") follow = zvr::db::Follow::IN;
  else if (!direction.isEmpty() && direction != "all") {
    error = QObject::tr("--direction is out, in or all, not '%1'").arg(direction);
    return false;
  }

  // The fetch runs on a worker thread; the GUI thread keeps drawing and can cancel it.
  std::mutex guard;
  zvr::db::DatabaseConnection* running = nullptr;
  std::atomic<bool> done{false};
  zvr::db::FetchedNeighborhood fetched;
  std::string fetchError;
  int failed = 0;
  const std::string centre = parser.value("center").toStdString();
  std::thread worker([&] {
    failed = fetchDatabaseNeighborhood(uri, parser, centre, -1, follow, distance, fetched, fetchError,
                                       [&](zvr::db::DatabaseConnection* c) {
                                         std::lock_guard<std::mutex> lock(guard);
                                         running = c;
                                       });
    done = true;
  });
  bool cancelled = false;
  std::unique_ptr<QProgressDialog> dialog;
  const auto started = std::chrono::steady_clock::now();
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!dialog && std::chrono::steady_clock::now() - started > DIALOG_DELAY) {
      dialog = std::make_unique<QProgressDialog>(QObject::tr("Fetching the neighbourhood of %1...").arg(parser.value("center")),
                                                 QObject::tr("Cancel"), 0, 0, &window);
      dialog->setWindowModality(Qt::WindowModal);
      QObject::connect(dialog.get(), &QProgressDialog::canceled, [&] {
        cancelled = true;
        std::lock_guard<std::mutex> lock(guard);
        std::string ignored;
        if (running) running->cancel(ignored);
      });
      dialog->show();
    }
    QThread::msleep(2);
  }
  worker.join();
  dialog.reset();
  if (failed || cancelled) {
    error = cancelled ? QObject::tr("fetching the neighbourhood of %1 was cancelled").arg(parser.value("center"))
                      : QString::fromStdString(fetchError);
    return false;
  }
  std::unique_ptr<zvr::Graph> graph = std::move(fetched.graph);
  // Labels are the names, as a file's reader makes them.
  auto* names = graph->getLocalProperty<zvr::StringProperty>("name");
  graph->getLocalProperty<zvr::StringProperty>(zvr::propertyNames::LABEL)->copy(names);
  zvr::placeOnGrid(graph.get());
  const LayoutOutcome outcome = layOutForViewer(graph.get(), layoutEngine, true, &window);
  if (outcome.status == LayoutOutcome::FAILED) {
    error = QObject::tr("cannot lay out the graph with %1: %2").arg(outcome.engine, outcome.error);
    return false;
  }
  window.setGraph(std::move(graph), QString::fromStdString(zvr::db::uriWithoutPassword(uri)));
  return true;
}

} // namespace zavora
