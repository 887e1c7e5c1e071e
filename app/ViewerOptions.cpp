/*
 * Declares, checks and applies the options of the commands that open viewer windows, and decides
 * whether a window can open at all. makeViewerApplication() has to run first, as the application
 * names it sets are part of the plug-in state path used later. The parsed values then pass through
 * readViewerOptions() into a ViewerOptions, from which loadViewerPlugins() works. A refused value
 * or a missing display comes back as text, so the caller chooses the exit code.
 */
#include "app/ViewerOptions.h"

#include "app/GraphFile.h"
#include "host/core/LayoutEngines.h"
#include "host/gui/ViewRegistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace zavora {

void addViewerOptions(QCommandLineParser& parser) {
  parser.addOption({"plugins", "Also load the plug-ins of DIR, or the plug-in FILE (repeatable).", "DIR|FILE"});
  parser.addOption({"plugins-reset", "Load again the plug-ins skipped since they crashed the viewer at a start."});
  parser.addOption({"layout",
                    "Lay out graphs without positions with this engine (" + layoutEngines().join(", ") +
                        ") instead of the one chosen for the graph's size and kind.",
                    "ENGINE"});
  parser.addOption({"view", "Open this view first (see the View menu), e.g. \"Histogram view\".", "NAME"});
}

// Fills `options` before checking anything, so after a false return it still holds the refused
// value.
bool readViewerOptions(const QCommandLineParser& parser, ViewerOptions& options, QString& error) {
  options.pluginDirectories = parser.values("plugins");
  options.resetPlugins = parser.isSet("plugins-reset");
  options.layoutEngine = parser.value("layout");
  options.viewName = parser.value("view");
  // An option that was not given reads as an empty string, which passes here and leaves the choice
  // of engine open.
  if (!options.layoutEngine.isEmpty() && !layoutEngines().contains(options.layoutEngine)) {
    error = QString::fromStdString(zvr::unknownLayoutEngineMessage(options.layoutEngine.toStdString()));
    return false;
  }
  if (!options.viewName.isEmpty() && !zvr::ViewRegistry::instance()->hasView(options.viewName.toStdString())) {
    QStringList names;
    for (const std::string& name : zvr::ViewRegistry::instance()->viewNames())
      names << QString::fromStdString(name);
    error = QStringLiteral("unknown view '%1' (known: %2)").arg(options.viewName, names.join(", "));
    return false;
  }
  return true;
}

zvr::PluginLoader::Result loadViewerPlugins(const ViewerOptions& options) {
  QStringList folders = options.pluginDirectories;
  const QString own = zvr::PluginLoader::defaultPluginDirectory();
  // Goes ahead of the --plugins folders in the list handed to the loader.
  if (QDir(own).exists()) folders.prepend(own);
  // This location is built from the organization and application names, so it changes if they do.
  const QString state = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath("plugins");
  // The guard is set up and any reset done before loading, so that files released by
  // --plugins-reset are tried in this same run.
  zvr::PluginLoader::guardLoading(state);
  if (options.resetPlugins)
    for (const QString& file : zvr::PluginLoader::resetDisabledPlugins(state))
      qInfo("zavora: plug-in %s is tried again (--plugins-reset)", qPrintable(file));
  return zvr::PluginLoader::loadDirectories(folders);
}

bool displayAvailable(QString& reason) {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  // Only the environment is read; no connection is tried. An xcb platform still needs a display,
  // so with neither display variable set, QT_QPA_PLATFORM=offscreen passes while xcb, or no
  // platform, fails.
  if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
      (!platform.isEmpty() && !platform.startsWith("xcb")))
    return true;
  reason = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set (run under an X server, e.g. xvfb-run, "
                          "or set QT_QPA_PLATFORM)");
  return false;
}

std::unique_ptr<QCoreApplication> makeViewerApplication(int& argc, char** argv, QString& noDisplay) {
  // Callers tell the two kinds of application apart by whether this is empty, so an old value must
  // not remain.
  noDisplay.clear();
  // Event positions and the GL viewport are both in device pixels only without scaling.
  QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  QCoreApplication::setOrganizationName("Zavora");
  QCoreApplication::setApplicationName("zavora");
  // Constructing a QApplication without a usable platform aborts the process, hence the plain core
  // application here.
  if (!displayAvailable(noDisplay)) return std::make_unique<QCoreApplication>(argc, argv);
  return std::make_unique<QApplication>(argc, argv);
}

} // namespace zavora
