#include "app/GraphFile.h"

#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/StringProperty.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

namespace zavora {

namespace {

// A layout shorter than this shows no progress.
const int PROGRESS_DELAY_MS = 500;

/// Lays `graph` out on a worker thread; the calling (GUI) thread keeps processing events, and
/// shows a busy dialog once the layout has taken PROGRESS_DELAY_MS.
bool layOut(zvr::Graph* graph, const std::string& engine, bool directed, QWidget* progressParent,
            std::string& error) {
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread worker([&] {
    ok = zvr::layoutWithGraphviz(graph, engine, error, directed);
    done = true;
  });

  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QProgressDialog> dialog;
  bool announced = false;
  while (!done) {
    if (clock.elapsed() >= PROGRESS_DELAY_MS) {
      const QString text = QObject::tr("Laying out %1 nodes with %2...")
                               .arg(graph->numberOfNodes())
                               .arg(QString::fromStdString(engine));
      if (progressParent && !dialog) {
        dialog = std::make_unique<QProgressDialog>(text, QString(), 0, 0, progressParent);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->show();
      } else if (!progressParent && !announced) {
        std::fprintf(stderr, "zavora: %s\n", qPrintable(text));
        announced = true;
      }
    }
    // User input waits until the dialog (window-modal) is up, so that nothing re-enters the
    // viewer before.
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 30);
    QThread::msleep(10);
  }
  worker.join();
  return ok;
}

GraphFileResult finish(zvr::Graph* raw, const zvr::DotGraphInfo& info, const std::string& error,
                       const QString& engine, QWidget* progressParent) {
  GraphFileResult result;
  if (!raw) {
    result.error = QString::fromStdString(error);
    return result;
  }
  std::unique_ptr<zvr::Graph> graph(raw);
  if (!zvr::hasPositions(graph.get()) && graph->numberOfNodes() > 0) {
    const std::string chosen = engine.isEmpty()
                                   ? zvr::defaultGraphvizEngine(graph->numberOfNodes(), info.directed)
                                   : engine.toStdString();
    std::string layoutError;
    if (!layOut(graph.get(), chosen, info.directed, progressParent, layoutError)) {
      result.error = QObject::tr("cannot lay out the graph with %1: %2")
                         .arg(QString::fromStdString(chosen), QString::fromStdString(layoutError));
      return result;
    }
    result.layoutEngine = QString::fromStdString(chosen);
  }
  result.graph = std::move(graph);
  return result;
}

} // namespace

QStringList layoutEngines() {
  QStringList engines;
  for (const std::string& engine : zvr::graphvizLayoutEngines())
    engines << QString::fromStdString(engine);
  return engines;
}

GraphFileResult readGraphFile(const QString& path, const QString& engine, QWidget* progressParent) {
  std::string error;
  zvr::DotGraphInfo info;
  zvr::Graph* graph = zvr::importDotFile(QFile::encodeName(path).toStdString(), error, &info);
  return finish(graph, info, error, engine, progressParent);
}

GraphFileResult readGraphText(const QByteArray& text, const QString& sourceName, const QString& engine,
                              QWidget* progressParent) {
  std::string error;
  zvr::DotGraphInfo info;
  zvr::Graph* graph = zvr::importDotString(text.toStdString(), error, &info, sourceName.toStdString());
  return finish(graph, info, error, engine, progressParent);
}

QByteArray bundledSampleGraph() {
  QFile sample(QStringLiteral(":/zavora/app/sample.dot"));
  if (!sample.open(QIODevice::ReadOnly)) return QByteArray();
  return sample.readAll();
}

zvr::node nodeNamed(zvr::Graph* graph, const std::string& name) {
  if (!graph) return zvr::node();
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  if (!names) return zvr::node();
  for (zvr::node n : zvr::iterate(graph->getNodes()))
    if (names->getNodeValue(n) == name) return n;
  return zvr::node();
}

} // namespace zavora
