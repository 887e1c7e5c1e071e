#pragma once

#include "app/GraphFile.h"
#include "app/ViewerOptions.h"
#include "host/gui/PluginLoader.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QTabWidget;

namespace zvr {
class Graph;
} // namespace zvr

namespace zavora {

class ViewPanel;

/// The viewer's window: one tab per open view of the graph (each with its interactor bar and
/// settings dock), File > Open / Open Recent / Quit, a View menu with every registered view,
/// a Layout menu with every layout engine, and a status bar.
///
/// The window owns the graph. Opening another file closes the views of the old graph (their
/// interactors hold pointers into it), then deletes it, then opens the same kinds of view on
/// the new one.
class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  /// `interactive` false (render mode): errors are not shown in dialogs and no recent-file list
  /// is read or written.
  explicit MainWindow(const ViewerOptions& options, bool interactive = true, QWidget* parent = nullptr);
  ~MainWindow() override;

  /// Reads `path` (laying it out when it has no positions) and shows it. On failure returns
  /// false with a one-line reason in `error`, shows it in a dialog when interactive, and keeps
  /// the graph shown before.
  bool openFile(const QString& path, QString* error = nullptr);
  /// Opens the sample graph bundled with the viewer; as openFile().
  bool openSample(QString* error = nullptr);
  /// Shows `graph` (owned from now on) under `title`, replacing the current one.
  void setGraph(std::unique_ptr<zvr::Graph> graph, const QString& title);
  zvr::Graph* graph() const { return currentGraph.get(); }

  /// Opens a view of kind `name` on the graph in a new tab and makes it current; an open view
  /// of that kind is made current instead. Null for an unknown name.
  ViewPanel* openView(const std::string& name);
  ViewPanel* currentPanel() const;
  const std::vector<ViewPanel*>& panels() const { return openPanels; }

  /// Shows what plug-in loading did in the status bar: a count, with the details in its tool
  /// tip, and the skipped files as a message (the log has them too).
  void reportPlugins(const zvr::PluginLoader::Result& result);
  /// Shows `text` in the status bar.
  void showStatus(const QString& text, int timeoutMs = 0);
  /// Lays the shown graph out again with `engine` ("": chosen) in the background (see
  /// layOutForViewer); the open views and their interactors stay, following the new positions,
  /// and frame the new drawing. A cancel or a failure keeps
  /// the positions it had and says so in the status bar. The Layout menu's actions.
  void relayout(const QString& engine);

private slots:
  void chooseFile();
  void closeCurrentView();

private:
  void buildMenus();
  void rebuildRecentMenu();
  void rememberRecent(const QString& path);
  void closeAllViews();
  bool showResult(GraphFileResult result, const QString& title, const QString& rememberedPath, QString* error);

  ViewerOptions options;
  bool interactive;
  std::unique_ptr<zvr::Graph> currentGraph;
  QString currentTitle;
  bool currentDirected = true; // a "digraph": the layout engines take it into account
  QTabWidget* tabs;
  std::vector<ViewPanel*> openPanels; // in tab order
  QMenu* recentMenu = nullptr;
  QLabel* graphLabel;
  QLabel* pluginLabel;
};

} // namespace zavora
