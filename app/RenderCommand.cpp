/*
 * Draws a graph file through the real viewer window and saves what it shows as a PNG, optionally
 * playing a list of actions on the view first. renderCommand() checks the arguments, loads the
 * graph into a MainWindow, shows and centres the view, then hands the parsed actions one by one to
 * a RenderScriptRunner. The order matters: the actions need a shown view and the chosen
 * interactor, and the final picture holds the state the last action left. Exit code 2 stands for a
 * request that cannot be met as written, 1 for a failure while carrying it out.
 */
#include "app/Commands.h"
#include "app/GraphStreams.h"

#include "app/FindBar.h"
#include "app/GraphFile.h"
#include "app/MainWindow.h"
#include "app/RenderScript.h"
#include "app/ViewPanel.h"
#include "app/ViewerOptions.h"
#include "app/WindowWaits.h"
#include "host/core/Graph.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/Interactor.h"
#include "host/gui/NavigationInteractor.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>


namespace zavora {

namespace {

const QSize DEFAULT_SIZE(800, 600);
// How long the window is given to be shown at its size.
const int SHOW_WAIT_MS = 2000;

// Hands `code` back after printing, so that a check can end the command with a single `return
// fail(...)`.
int fail(int code, const QString& message) {
  std::fprintf(stderr, "zavora render: %s\n", qPrintable(message));
  return code;
}

// At most five digits a side keep toInt() within range, so 99999x99999 is read correctly and then
// refused by the limits. `size` is overwritten even when the result is false because of the
// limits: 63x600 fails on its width, 800x600 passes.
bool parseSize(const QString& text, QSize& size) {
  static const QRegularExpression pattern("^([0-9]{1,5})x([0-9]{1,5})$");
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return false;
  size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
  return size.width() >= 64 && size.height() >= 64 && size.width() <= 8192 && size.height() <= 8192;
}

// Lists what --interactor could have named, for its error message: the interactor's name and, in
// brackets, the text of its action when it has one.
QStringList interactorNames(ViewPanel* panel) {
  QStringList names;
  for (zvr::Interactor* interactor : panel->view()->interactors()) {
    QString name = QString::fromStdString(interactor->name());
    if (interactor->action()) name += QStringLiteral(" (\"%1\")").arg(interactor->action()->text());
    names << name;
  }
  return names;
}

/// The whole window as the user sees it: the toolkit draws the widgets, the GL view is pasted in
/// from its own frame (a GL widget does not draw through the widget painter).
QImage windowPicture(QWidget& window, zvr::GlMainWidget* widget) {
  QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QPainter painter(&image);
  const qreal ratio = image.devicePixelRatio();
  painter.drawImage(QPointF(widget->mapTo(&window, QPoint(0, 0))) * (1 / ratio) * ratio, widget->renderToImage());
  return image;
}

/// Where --frames DIR puts the picture after the action numbered `frame` (from 1).
QString framePath(const QString& framesDir, int frame) {
  // Three digits are a minimum width, not a limit: 7 gives frame-007.png, 1000 gives
  // frame-1000.png. The overwrite check and the saving loop both build their paths here, so the
  // check sees the names that are really written.
  return QDir(framesDir).filePath(QStringLiteral("frame-%1.png").arg(frame, 3, 10, QChar('0')));
}

} // namespace

int renderCommand(int argc, char** argv) {
  QString noDisplay;
  // Declared before the window and so destroyed after it, as Qt requires of an application and its
  // widgets.
  const std::unique_ptr<QCoreApplication> application = makeViewerApplication(argc, argv, noDisplay);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Open a graph file in the viewer's window, optionally drive an interactor, and save the GL view as a PNG.");
  parser.addHelpOption();
  parser.addPositionalArgument("FILE", "The graph file to draw: " + readableFormatNames() +
                                          " (told apart by their content; .gz too); - reads standard input.");
  parser.addOption({"out", "Where to save the picture (PNG).", "SHOT.png"});
  parser.addOption({"size", "Size of the GL view in pixels (default 800x600).", "WxH"});
  parser.addOption({"interactor", "Select this interactor (plug-in name or action text) before the actions.", "NAME"});
  parser.addOption({"actions",
                    "Actions sent to the view, separated by ';': hover NODE, click NODE, wheel NODE +N|-N, "
                    "hover-empty, click-empty, set direction out|in|all, set animation 1|2, find NODE (as the find field).",
                    "ACTIONS"});
  parser.addOption({"frames", "Also save one picture after each action into DIR (frame-001.png, ...).", "DIR"});
  parser.addOption({"window", "Save the whole viewer window (menus, interactor bar, settings) instead of the GL view."});
  parser.addOption({"edge-labels", "Draw the edges' labels (as View > Edge labels does)."});
  addViewerOptions(parser);
  // parse() rather than process(), which would print and exit by itself: errors keep this
  // command's prefix and exit code. Help is handled before the required arguments are checked, so
  // --help works without a FILE.
  if (!parser.parse(QCoreApplication::arguments())) return fail(2, parser.errorText());
  if (parser.isSet("help")) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  if (parser.positionalArguments().size() != 1) return fail(2, "exactly one FILE is needed");
  if (!parser.isSet("out")) return fail(2, "--out SHOT.png is needed");
  const QString out = parser.value("out");
  if (out.isEmpty()) return fail(2, "--out needs a file name");
  QSize size = DEFAULT_SIZE;
  if (parser.isSet("size") && !parseSize(parser.value("size"), size))
    return fail(2, QStringLiteral("bad --size '%1': expected WxH, each from 64 to 8192").arg(parser.value("size")));
  std::vector<RenderAction> actions;
  QString error;
  if (!parseRenderActions(parser.value("actions"), actions, error)) return fail(2, error);
  // Neither the picture nor a frame may land on the graph file.
  std::vector<std::string> outputs{QFile::encodeName(out).toStdString()};
  // There is one frame per action, so the names are known before anything runs: with three
  // actions, frame-001.png to frame-003.png join --out in the check. An empty --frames counts as
  // not given, here and below.
  if (!parser.value("frames").isEmpty())
    for (size_t frame = 1; frame <= actions.size(); ++frame)
      outputs.push_back(QFile::encodeName(framePath(parser.value("frames"), int(frame))).toStdString());
  const std::string overwritten =
      overwrittenInput(outputs, {nativeArgument(parser.positionalArguments().front(), argc, argv)});
  if (!overwritten.empty()) return fail(2, QFile::decodeName(overwritten.c_str()));
  // Tested only now, so that a wrong argument is reported as such even on a machine without a
  // display.
  if (!noDisplay.isEmpty())
    return fail(1, QStringLiteral("No display available: %1; render needs one (try xvfb-run)").arg(noDisplay));

  zvr::registerHostInteractors();
  ViewerOptions options;
  if (!readViewerOptions(parser, options, error)) return fail(2, error);
  const zvr::PluginLoader::Result plugins = loadViewerPlugins(options); // failures are in the log

  MainWindow window(options, false);
  window.reportPlugins(plugins);
  const QString file = parser.positionalArguments().front();
  const std::string nativeFile = nativeArgument(file, argc, argv);
  // In each of the three branches a graph that cannot be loaded ends the command before the window
  // is shown.
  if (isStandardStream(nativeFile)) {
    std::string bytes, reason;
    if (!readStandardInput(bytes, reason)) return fail(1, QString::fromStdString(reason));
    GraphFileResult result = readGraphText(QByteArray::fromStdString(bytes), "<stdin>", options.layoutEngine, nullptr);
    if (!result.graph) return fail(1, result.error);
    window.setGraph(std::move(result.graph), "<stdin>");
  } else if (nativeFile == QFile::encodeName(file).toStdString()) {
    if (!window.openFile(file, &error)) return fail(1, error);
  } else {
    // A name that is not valid text: opened by its bytes, as `zavora graph` does.
    GraphFileResult result = readGraphFile(nativeFile, options.layoutEngine, nullptr);
    if (!result.graph) return fail(1, result.error);
    window.setGraph(std::move(result.graph), QFileInfo(file).fileName());
  }
  if (parser.isSet("edge-labels"))
    if (auto* edgeLabels = window.findChild<QAction*>("edgeLabels")) edgeLabels->setChecked(true);
  // A non-null `view` implies a panel, so past this check both can be used without further tests.
  ViewPanel* panel = window.currentPanel();
  auto* view = panel ? dynamic_cast<zvr::GlMainView*>(panel->view()) : nullptr;
  if (!view) return fail(1, "the view has no GL widget to draw");
  zvr::GlMainWidget* widget = view->getGlMainWidget();
  const bool wholeWindow = parser.isSet("window");
  // The size is the picture's: the GL view's, or the window's with --window.
  if (wholeWindow)
    window.resize(size);
  else
    widget->setFixedSize(size);
  window.show();
  // With --window the layout decides the size of the GL view, so an empty QSize is passed in place
  // of the requested one.
  if (!waitUntilShown(widget, wholeWindow ? QSize() : size, SHOW_WAIT_MS))
    return fail(1, "the window could not be shown");
  view->centerView();

  // Selected before the actions, because the 'set' actions press controls in the active
  // interactor's settings.
  if (parser.isSet("interactor") && !panel->activateInteractor(parser.value("interactor").toStdString()))
    return fail(2, QStringLiteral("the %1 offers no interactor '%2' (offered: %3)")
                       .arg(QString::fromStdString(view->name()), parser.value("interactor"),
                            interactorNames(panel).join(", ")));
  RenderScriptRunner runner(panel);
  // The lambda holds `window` by reference, which works because `runner` is declared later and is
  // destroyed first. The name also goes into the find field, so that a --window picture shows it
  // there.
  runner.setFinder([&window](const std::string& node, QString& why) {
    window.findBar()->setText(QString::fromStdString(node));
    return window.findNodeNamed(QString::fromStdString(node), false, &why);
  });
  // The node names are looked up before the first action runs, so an unknown name in the last
  // action leaves no frames folder and no pictures behind.
  if (!runner.checkNodes(actions, error)) return fail(2, error);

  const QString framesDir = parser.value("frames");
  if (!framesDir.isEmpty() && !QDir().mkpath(framesDir))
    return fail(1, QStringLiteral("cannot create the folder %1").arg(framesDir));
  // The same picture as File > Export image.
  auto picture = [&window, widget, wholeWindow] { return wholeWindow ? windowPicture(window, widget) : window.viewImage(); };
  int frame = 0;
  // The first failing action ends the command: frames already saved stay, and --out is not
  // written. `badArgument` separates a request that cannot be met, such as a node hidden under
  // another (2), from other failures (1).
  for (const RenderAction& action : actions) {
    bool badArgument = false;
    if (!runner.run(action, error, badArgument)) return fail(badArgument ? 2 : 1, error);
    window.flushHover();
    if (!framesDir.isEmpty()) {
      const QString path = framePath(framesDir, ++frame);
      if (!picture().save(path, "PNG")) return fail(1, QStringLiteral("cannot write %1").arg(path));
    }
  }

  // Taken after the last action, so it shows the same state as the last frame; without actions it
  // is the freshly centred view.
  if (!picture().save(out, "PNG")) return fail(1, QStringLiteral("cannot write %1").arg(out));
  return 0;
}

} // namespace zavora
