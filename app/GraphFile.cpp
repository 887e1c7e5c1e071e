#include "app/GraphFile.h"

#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/LayoutEngines.h"
#include "host/core/NodeSpacing.h"
#include "host/core/DoubleProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"

#include <QFile>

namespace zavora {

namespace {

// From this many nodes on, outlines are left off: at the sizes such graphs are seen, a node's
// one-pixel outline is most of the node and the picture turns black.
const unsigned int OUTLINE_LIMIT = 1000;

GraphFileResult finish(zvr::Graph* raw, const zvr::DotGraphInfo& info, const std::string& error,
                       const QString& engine, QWidget* progressParent) {
  GraphFileResult result;
  if (!raw) {
    result.error = QString::fromStdString(error);
    return result;
  }
  std::unique_ptr<zvr::Graph> graph(raw);
  result.directed = info.directed;
  if (!zvr::hasPositions(graph.get()) && graph->numberOfNodes() > 0) {
    // The quick placement first: it is what the graph keeps when the layout is cancelled.
    zvr::placeOnGrid(graph.get());
    const LayoutOutcome outcome = layOutForViewer(graph.get(), engine, info.directed, progressParent);
    if (outcome.status == LayoutOutcome::FAILED) {
      result.error = QObject::tr("cannot lay out the graph with %1: %2").arg(outcome.engine, outcome.error);
      return result;
    }
    if (outcome.status == LayoutOutcome::CANCELLED)
      result.layoutNote = QObject::tr("layout with %1 cancelled: nodes on a grid (Layout menu to lay out again)")
                              .arg(outcome.engine);
    else
      result.layoutEngine = outcome.engine;
  }
  result.graph = std::move(graph);
  return result;
}

} // namespace

QStringList layoutEngines() {
  QStringList engines;
  for (const std::string& engine : zvr::layoutEngineNames())
    engines << QString::fromStdString(engine);
  return engines;
}

LayoutOutcome layOutForViewer(zvr::Graph* graph, const QString& engine, bool directed, QWidget* progressParent) {
  LayoutOutcome outcome = runLayout(graph, engine, directed, progressParent);
  if (outcome.status == LayoutOutcome::DONE && graph->numberOfNodes() >= OUTLINE_LIMIT &&
      !graph->existProperty(zvr::propertyNames::BORDER_WIDTH)) {
    auto* outlines = graph->getLocalProperty<zvr::DoubleProperty>(zvr::propertyNames::BORDER_WIDTH);
    if (outlines) outlines->setAllNodeValue(0.0);
  }
  return outcome;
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
