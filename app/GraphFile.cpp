#include "app/GraphFile.h"

#include "host/core/DotImport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/Graph.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/DoubleProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <unordered_map>
#include <vector>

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

// From this many nodes on, outlines are left off: at the sizes such graphs are seen, a node's
// one-pixel outline is most of the node and the picture turns black.
const unsigned int OUTLINE_LIMIT = 1000;

/// The median over the nodes of the distance to the nearest other node, found with a grid of
/// cells of the mean spacing (each node looks at its 3 x 3 cells). Zero for fewer than two
/// nodes. Expected linear in the number of nodes.
double medianNearestDistance(zvr::Graph* graph, zvr::LayoutProperty* layout) {
  std::vector<zvr::Coord> points;
  for (zvr::node n : zvr::iterate(graph->getNodes()))
    points.push_back(layout->getNodeValue(n));
  if (points.size() < 2) return 0;
  zvr::BoundingBox box;
  for (const zvr::Coord& p : points)
    box.expand(p);
  const double area = std::max(double(box.width()) * box.height(), 1e-12);
  const double cell = std::max(std::sqrt(area / points.size()), 1e-6);
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> grid;
  auto key = [](long long x, long long y) {
    return (std::uint64_t(x) << 32) ^ std::uint64_t(std::uint32_t(y)); // cells may be negative
  };
  auto cellOf = [&](double v, double origin) { return (long long)std::floor((v - origin) / cell); };
  for (std::size_t i = 0; i < points.size(); ++i)
    grid[key(cellOf(points[i][0], box[0][0]), cellOf(points[i][1], box[0][1]))].push_back(i);
  std::vector<double> nearest;
  nearest.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const long long cx = cellOf(points[i][0], box[0][0]), cy = cellOf(points[i][1], box[0][1]);
    double best = 2 * cell; // nothing in the neighbouring cells: at least a cell away
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        auto it = grid.find(key(cx + dx, cy + dy));
        if (it == grid.end()) continue;
        for (std::size_t j : it->second)
          if (j != i) best = std::min(best, double(points[i].dist(points[j])));
      }
    nearest.push_back(best);
  }
  std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
  return nearest[nearest.size() / 2];
}

/// Sizes and outlines that keep a graph laid out here readable: when its nodes are typically
/// larger than the space between them (a force-directed layout of a large graph), every node
/// shrinks by the same factor to fit; a large graph draws no node outlines. Linear in the
/// number of nodes.
void makeReadable(zvr::Graph* graph) {
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(graph->getProperty(zvr::propertyNames::LAYOUT));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(graph->getProperty(zvr::propertyNames::SIZE));
  if (!layout || !sizes) return;
  std::vector<double> extents;
  for (zvr::node n : zvr::iterate(graph->getNodes())) {
    const zvr::Size s = sizes->getNodeValue(n);
    extents.push_back(std::max(s.getW(), s.getH()));
  }
  if (extents.empty()) return;
  std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
  const double extent = extents[extents.size() / 2];
  const double spacing = medianNearestDistance(graph, layout);
  if (extent > 0 && spacing > 0 && extent > spacing) {
    const float factor = float(0.9 * spacing / extent);
    for (zvr::node n : zvr::iterate(graph->getNodes()))
      sizes->setNodeValue(n, sizes->getNodeValue(n) * factor);
  }
  if (graph->numberOfNodes() >= OUTLINE_LIMIT && !graph->existProperty(zvr::propertyNames::BORDER_WIDTH)) {
    auto* outlines = graph->getLocalProperty<zvr::DoubleProperty>(zvr::propertyNames::BORDER_WIDTH);
    if (outlines) outlines->setAllNodeValue(0.0);
  }
}

GraphFileResult finish(zvr::Graph* raw, const zvr::GraphFileInfo& info, const std::string& error,
                       const QString& engine, QWidget* progressParent) {
  GraphFileResult result;
  result.info = info;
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
    makeReadable(graph.get());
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

GraphFileResult readGraphFile(const QString& path, const QString& engine, QWidget* progressParent,
                              const zvr::GraphReadOptions& options) {
  return readGraphFile(QFile::encodeName(path).toStdString(), engine, progressParent, options);
}

GraphFileResult readGraphFile(const std::string& nativePath, const QString& engine, QWidget* progressParent,
                              const zvr::GraphReadOptions& options) {
  std::string error;
  zvr::GraphFileInfo info;
  zvr::Graph* graph = zvr::importGraphFile(nativePath, error, &info, options);
  if (!graph) error = QFile::decodeName(QByteArray::fromStdString(error)).toStdString();
  return finish(graph, info, error, engine, progressParent);
}

std::string nativeArgument(const QString& argument, int argc, char** argv) {
  for (int i = 0; i < argc; ++i)
    if (argv[i] != nullptr && QString::fromLocal8Bit(argv[i]) == argument) return argv[i];
  return QFile::encodeName(argument).toStdString();
}

GraphFileResult readGraphText(const QByteArray& text, const QString& sourceName, const QString& engine,
                              QWidget* progressParent) {
  std::string error;
  zvr::GraphFileInfo info;
  zvr::Graph* graph = zvr::importGraphBytes(text.toStdString(), sourceName.toStdString(), error, &info);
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
