/*
 * Turns a path or raw text into a graph ready to show, and answers small questions about files and
 * node names. The readers import with their own call, then pass the raw pointer, file information
 * and error to finish, which takes ownership of the graph and places its nodes when the file gave
 * no positions. That placement goes through layOutForViewer, which can also be called on its own
 * for a graph already loaded. A failed read or layout shows as a null graph with the error filled
 * in.
 */
#include "app/GraphFile.h"

#include "app/MemoryRelease.h"

#include "host/core/DotImport.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/Graph.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/LayoutEngines.h"
#include "host/core/NodeSpacing.h"
#include "host/core/DoubleProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"

#include <QFile>

#include <sys/stat.h>

namespace zavora {

namespace {

// From this many nodes on, outlines are left off: at the sizes such graphs are seen, a node's
// one-pixel outline is most of the node and the picture turns black.
const unsigned int OUTLINE_LIMIT = 1000;

// Owns `raw` from here on. The information is copied before the null check, so a refused file
// still hands back whatever the importer found out about it.
GraphFileResult finish(zvr::Graph* raw, const zvr::GraphFileInfo& info, const std::string& error,
                       const QString& engine, QWidget* progressParent) {
  GraphFileResult result;
  result.info = info;
  if (!raw) {
    result.error = QString::fromStdString(error);
    releaseFreedMemory(); // what a refused file read is all free
    return result;
  }
  std::unique_ptr<zvr::Graph> graph(raw);
  // An empty graph skips the layout, so it comes back with no engine and no note, just like a file
  // that had positions.
  if (!zvr::hasPositions(graph.get()) && graph->numberOfNodes() > 0) {
    // The quick placement first: it is what the graph keeps when the layout is cancelled.
    zvr::placeOnGrid(graph.get());
    const LayoutOutcome outcome = layOutForViewer(graph.get(), engine, info.directed, progressParent);
    // Returning here destroys the graph along with its grid, because it is moved into the result
    // only further down; the caller sees null and the message.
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
  releaseFreedMemory();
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
  // Both bounds matter: a finished layout of 999 nodes keeps its outlines and one of 1000 loses
  // them. A border width property that already exists is left as it is, so widths set earlier
  // survive another layout.
  if (outcome.status == LayoutOutcome::DONE && graph->numberOfNodes() >= OUTLINE_LIMIT &&
      !graph->existProperty(zvr::propertyNames::BORDER_WIDTH)) {
    auto* outlines = graph->getLocalProperty<zvr::DoubleProperty>(zvr::propertyNames::BORDER_WIDTH);
    if (outlines) outlines->setAllNodeValue(0.0);
  }
  releaseFreedMemory(); // the engine's scratch
  return outcome;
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
  // The message can contain the file name in the system's encoding, while finish reads it as
  // UTF-8; going through decodeName and back converts it.
  if (!graph) error = QFile::decodeName(QByteArray::fromStdString(error)).toStdString();
  return finish(graph, info, error, engine, progressParent);
}

std::string nativeArgument(const QString& argument, int argc, char** argv) {
  // Each argument is decoded and compared as text, and the first match returns its original bytes.
  // Text that matches no whole argument falls through to Qt's own encoding of file names.
  for (int i = 0; i < argc; ++i)
    if (argv[i] != nullptr && QString::fromLocal8Bit(argv[i]) == argument) return argv[i];
  return QFile::encodeName(argument).toStdString();
}

GraphFileResult readGraphText(const QByteArray& text, const QString& sourceName, const QString& engine,
                              QWidget* progressParent) {
  std::string error;
  zvr::GraphFileInfo info;
  // The source name goes in as UTF-8, so the error needs no decoding here, unlike a native path.
  zvr::Graph* graph = zvr::importGraphBytes(text.toStdString(), sourceName.toStdString(), error, &info);
  return finish(graph, info, error, engine, progressParent);
}

QByteArray bundledSampleGraph() {
  QFile sample(QStringLiteral(":/zavora/app/sample.dot"));
  if (!sample.open(QIODevice::ReadOnly)) return QByteArray();
  return sample.readAll();
}

std::vector<std::string> graphOutputFiles(const std::string& path) {
  // The order is fixed: the path itself first, then the node table.
  if (zvr::graphFormatFromName(path) == zvr::GraphFormat::CSV) return {path, zvr::csvNodeTablePath(path)};
  return {path};
}

std::string overwrittenInput(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    struct stat in;
    // An input that is empty or cannot be examined is skipped, so it never blocks a write.
    if (input.empty() || ::stat(input.c_str(), &in) != 0) continue;
    for (const std::string& output : outputs) {
      struct stat out;
      // Inode numbers are unique only within one device, so both must agree. If b.dot is a link to
      // the input a.dot, both calls report the same pair and b.dot is refused, although the names
      // differ.
      if (::stat(output.c_str(), &out) == 0 && out.st_dev == in.st_dev && out.st_ino == in.st_ino)
        return output + " is the input file " + input + "; refusing to overwrite it";
    }
  }
  return std::string();
}

zvr::node nodeNamed(zvr::Graph* graph, const std::string& name) {
  if (!graph) return zvr::node();
  // A "name" property of another type makes the cast null, which gives the invalid node. When
  // several nodes share a name, the first in iteration order wins.
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  if (!names) return zvr::node();
  for (zvr::node n : zvr::iterate(graph->getNodes()))
    if (names->getNodeValue(n) == name) return n;
  return zvr::node();
}

} // namespace zavora
