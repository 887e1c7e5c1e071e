#pragma once

#include "app/LayoutRunner.h"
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
  QString layoutEngine;               // the engine that laid it out; empty when the file had
                                      // positions or the layout was cancelled
  QString layoutNote;                 // for the status bar: the layout was cancelled
  bool directed = true;               // a "digraph"
};

/// Every layout engine, by its --layout name (zvr::layoutEngineNames).
QStringList layoutEngines();

/// Lays `graph` out in the background as runLayout does (progress dialog over
/// `progressParent`, Cancel keeps the graph unchanged) and, when done, leaves the node outlines
/// off a graph of 1000 nodes or more. The one path for reading files, the Layout menu and
/// `zavora graph --layout`.
LayoutOutcome layOutForViewer(zvr::Graph* graph, const QString& engine, bool directed, QWidget* progressParent);

/// Reads the DOT file `path`. A graph without positions first gets the quick placement (a
/// grid), then is laid out with layOutForViewer: with `engine` when not empty, otherwise with
/// the engine chosen for its size and kind; its nodes end up apart (zvr::LayoutJob). When the
/// layout is cancelled the graph keeps the grid and `layoutNote` says so. The graph is not
/// shown anywhere during the layout, so nothing else touches it.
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
