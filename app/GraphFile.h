#pragma once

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
};

/// The Graphviz layout engines available here.
QStringList layoutEngines();

/// Reads the DOT file `path`. A graph without positions is laid out with Graphviz: with
/// `engine` when not empty, otherwise with the engine chosen for its size and kind, and given
/// readable sizes: nodes larger than the typical space between them shrink to fit it, and a
/// graph of 1000 nodes or more draws no node outlines. When the
/// layout takes more than half a second a progress dialog is shown over `progressParent`
/// (nothing is shown when it is null). The layout runs on a worker thread while the graph is
/// not shown anywhere, so nothing else touches it meanwhile.
GraphFileResult readGraphFile(const QString& path, const QString& engine, QWidget* progressParent);
/// The same for DOT text; `sourceName` names it in messages.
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
