#pragma once

#include "host/gui/PluginLoader.h"

#include <QString>
#include <QStringList>

class QCommandLineParser;
class QCoreApplication;

#include <memory>

namespace zavora {

/// Options shared by `zavora view` and `zavora render`.
struct ViewerOptions {
  QStringList pluginDirectories; // besides the plug-in folder next to the executable
  QString layoutEngine;          // engine forced with --layout; empty: chosen per graph
  QString viewName;              // the view opened first; empty: the node-link diagram
  bool resetPlugins = false;     // --plugins-reset: try again the plug-ins that crashed a start
};

/// Adds --plugins DIR (repeatable), --plugins-reset, --layout ENGINE and --view NAME to `parser`.
void addViewerOptions(QCommandLineParser& parser);
/// Reads them back once `parser` has processed the arguments. Returns false and sets `error`
/// (one line) for a value that cannot be used: an unknown view name or layout engine.
bool readViewerOptions(const QCommandLineParser& parser, ViewerOptions& options, QString& error);

/// Loads the plug-ins of the folder next to the executable (when it exists) and of the
/// folders of --plugins (a missing one is reported), guarded (zvr::PluginLoader::guardLoading)
/// by the state in the user's data folder for the viewer: a plug-in that crashed an earlier start
/// is skipped until --plugins-reset.
zvr::PluginLoader::Result loadViewerPlugins(const ViewerOptions& options);

/// True when the toolkit can open windows here: an X or Wayland display, or a platform chosen
/// with QT_QPA_PLATFORM (such as offscreen). Otherwise `reason` says what is missing.
bool displayAvailable(QString& reason);

/// The toolkit application of a command that opens windows: a QApplication when
/// displayAvailable(), otherwise a QCoreApplication (enough to read the arguments and print the
/// help) with `noDisplay` set to the reason. Sets the attributes and names the viewer uses.
/// `argc` must outlive the application.
std::unique_ptr<QCoreApplication> makeViewerApplication(int& argc, char** argv, QString& noDisplay);

} // namespace zavora
