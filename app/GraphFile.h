#pragma once

#include "host/core/GraphFileFormat.h"
#include "host/core/Node.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QWidget;

namespace zvr {
class Graph;
} // namespace zvr

namespace zavora {

/// A graph read by the viewer, or why it could not be read.
struct GraphFileResult {
  std::unique_ptr<zvr::Graph> graph; // null on failure
  QString error;                      // one line, with the file name (and line when known)
  QString layoutEngine;               // the Graphviz engine that laid it out; empty when the
                                      // file had positions
  zvr::GraphFileInfo info;            // the file's format and whether its edges are directed
};

/// The Graphviz layout engines available here.
QStringList layoutEngines();

/// Reads the graph file `path` in any readable format (zvr::importGraphFile). A graph without positions is laid out with Graphviz: with
/// `engine` when not empty, otherwise with the engine chosen for its size and kind, and given
/// readable sizes: nodes larger than the typical space between them shrink to fit it, and a
/// graph of 1000 nodes or more draws no node outlines. When the
/// layout takes more than half a second a progress dialog is shown over `progressParent`
/// (nothing is shown when it is null). The layout runs on a worker thread while the graph is
/// not shown anywhere, so nothing else touches it meanwhile.
GraphFileResult readGraphFile(const QString& path, const QString& engine, QWidget* progressParent,
                              const zvr::GraphReadOptions& options = zvr::GraphReadOptions());
/// The same for a path given as the bytes the system names the file with (a name that is not
/// valid text opens too).
GraphFileResult readGraphFile(const std::string& nativePath, const QString& engine, QWidget* progressParent,
                              const zvr::GraphReadOptions& options = zvr::GraphReadOptions());
/// The bytes of the command-line argument that Qt decoded to `argument` (argv holds them as
/// the system gave them), so that a file name that is not valid UTF-8 still opens.
std::string nativeArgument(const QString& argument, int argc, char** argv);
/// The same for the text of a graph file in any readable format; `sourceName` names it in
/// messages and hints at the format.
GraphFileResult readGraphText(const QByteArray& text, const QString& sourceName, const QString& engine,
                              QWidget* progressParent);

/// The sample graph bundled with the viewer (its DOT text), or empty when the build has none.
QByteArray bundledSampleGraph();
/// The name under which the bundled sample is shown.
inline const char* const SAMPLE_GRAPH_NAME = "sample.dot";

/// The node whose DOT name (the "name" property) is `name`, or the invalid node. Linear in the
/// number of nodes.
zvr::node nodeNamed(zvr::Graph* graph, const std::string& name);

} // namespace zavora
