/*
 * Runs the viewer from argument parsing to the event loop and turns each outcome into an exit
 * code. The application object comes first, because the parser takes its arguments from it; help,
 * wrong usage and a missing display all return before any widget exists. Then the plug-ins are
 * loaded, a window is shown and one source fills it: the sample, a database, standard input or a
 * file. A file or standard input that cannot be read leaves the window open, while a database that
 * cannot be opened ends the command.
 */
#include "app/Commands.h"
#include "app/DatabaseExplorer.h"
#include "app/DatabaseGraph.h"
#include "app/GraphStreams.h"

#include "app/GraphFile.h"
#include "app/MainWindow.h"
#include "app/ViewerOptions.h"
#include "host/core/Graph.h"
#include "host/gui/NavigationInteractor.h"
#include "host/gui/PluginLoader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace zavora {

int viewCommand(int argc, char** argv) {
  QString noDisplay;
  const std::unique_ptr<QCoreApplication> application = makeViewerApplication(argc, argv, noDisplay);

  QCommandLineParser parser;
  parser.setApplicationDescription("Open a graph file in the viewer (" + readableFormatNames() +
                                   "); without a file, the bundled sample.");
  parser.addHelpOption();
  parser.addPositionalArgument("FILE", "The graph file to open (optional; told apart by its content, .gz too); - reads "
                                       "standard input.", "[FILE]");
  addViewerOptions(parser);
  parser.addOption({"center", "Once the graph is shown, find the node NAME (as Enter in the find field does).", "NAME"});
  addDatabaseViewOptions(parser); // FILE may be a database URI (app/DatabaseExplorer.h)
  // parse() only records errors and the help request, where process() would print and exit by
  // itself; the checks below keep the message prefix and exit code 2.
  if (!parser.parse(QCoreApplication::arguments())) {
    std::fprintf(stderr, "zavora view: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet("help")) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  if (parser.positionalArguments().size() > 1) {
    std::fprintf(stderr, "zavora view: one file at most\n");
    return 2;
  }
  // From here on widgets are created, which needs a QApplication; a non-empty reason means that
  // only a QCoreApplication was made.
  if (!noDisplay.isEmpty()) {
    std::printf("No display available: %s. Nothing to show; exiting.\n", qPrintable(noDisplay));
    return 0;
  }

  zvr::registerHostInteractors();
  ViewerOptions options;
  QString error;
  if (!readViewerOptions(parser, options, error)) {
    std::fprintf(stderr, "zavora view: %s\n", qPrintable(error));
    return 2;
  }
  // Kept until the window has its graph, when reportPlugins() receives it.
  const zvr::PluginLoader::Result plugins = loadViewerPlugins(options);

  MainWindow window(options);
  window.show();
  bool opened;
  if (parser.positionalArguments().isEmpty()) {
    opened = window.openSample();
  } else {
    const QString file = parser.positionalArguments().front();
    const std::string nativeFile = nativeArgument(file, argc, argv);
    if (isDatabaseArgument(nativeFile)) {
      QString failure;
      if (!openDatabaseNeighborhood(window, nativeFile, parser, options.layoutEngine, failure)) {
        std::fprintf(stderr, "zavora view: %s\n", qPrintable(failure));
        return 1;
      }
      opened = true;
    } else if (isStandardStream(nativeFile)) {
      std::string bytes, reason;
      GraphFileResult result;
      if (readStandardInput(bytes, reason))
        result = readGraphText(QByteArray::fromStdString(bytes), "<stdin>", options.layoutEngine, &window);
      else
        result.error = QString::fromStdString(reason);
      // Decided before the graph is moved out of the result, since the move would leave the
      // pointer null.
      opened = result.graph != nullptr;
      if (opened) window.setGraph(std::move(result.graph), "<stdin>");
      else std::fprintf(stderr, "zavora view: %s\n", qPrintable(result.error));
    } else if (nativeFile == QFile::encodeName(file).toStdString()) {
      // The decoded name is used only when encoding it gives back the very bytes typed. In a UTF-8
      // locale, a name holding the lone byte 0xFF decodes to a replacement character, encodes to
      // other bytes and so takes the branch below.
      opened = window.openFile(file);
    } else {
      // A name that is not valid text: opened by its bytes, as `zavora graph` does.
      opened = window.openNativeFile(nativeFile);
    }
  }
  window.reportPlugins(plugins);
  if (parser.isSet("center")) {
    const QString name = parser.value("center");
    // A failed open is tested first, so the graph is searched only after a successful one.
    if (!opened || !nodeNamed(window.graph(), name.toStdString()).isValid()) {
      std::fprintf(stderr, "zavora view: no node named '%s' to center on\n", qPrintable(name));
      return 2;
    }
    window.findOnceShown(name); // once the window is shown
  }
  return application->exec();
}

} // namespace zavora
