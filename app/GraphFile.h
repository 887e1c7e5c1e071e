#pragma once

#include "app/LayoutRunner.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/Node.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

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
  zvr::GraphFileInfo info;            // the file's format and whether its edges are directed
};

/// Every layout engine, by its --layout name (zvr::layoutEngineNames).
QStringList layoutEngines();

/// Lays `graph` out in the background as runLayout does (progress dialog over
/// `progressParent`, Cancel keeps the graph unchanged) and, when done, leaves the node outlines
/// off a graph of 1000 nodes or more. The one path for reading files, the Layout menu and
/// `zavora graph --layout`.
LayoutOutcome layOutForViewer(zvr::Graph* graph, const QString& engine, bool directed, QWidget* progressParent);

/// Reads the graph file `path` in any readable format (zvr::importGraphFile). A graph without
/// positions first gets the quick placement (a grid), then is laid out with layOutForViewer:
/// with `engine` when not empty, otherwise with the engine chosen for its size and kind; its
/// nodes end up apart (zvr::LayoutJob). When the layout is cancelled the graph keeps the grid
/// and `layoutNote` says so. The graph is not shown anywhere during the layout, so nothing else
/// touches it.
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

/// The files a graph written to `path` (zvr::exportGraph) becomes: `path` itself and, for a CSV
/// edge list, its node table beside it.
std::vector<std::string> graphOutputFiles(const std::string& path);

/// The one check of every command that writes: when one of `outputs` is the same file as one of
/// `inputs` (links and hard links followed: same device and inode), the line to print ("OUT is
/// the input file IN; refusing to overwrite it"); otherwise an empty string. Missing files match
/// nothing. Quadratic in the number of names, which are a handful.
std::string overwrittenInput(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

/// The node whose DOT name (the "name" property) is `name`, or the invalid node. Linear in the
/// number of nodes.
zvr::node nodeNamed(zvr::Graph* graph, const std::string& name);

} // namespace zavora
