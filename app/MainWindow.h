#pragma once

#include "app/FindIndexer.h"
#include "app/GraphFile.h"
#include "app/ViewerOptions.h"
#include "host/core/Node.h"
#include "host/gui/PluginLoader.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QDockWidget;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;

namespace zvr {
class GlMainWidget;
class Graph;
class NodeSearchIndex;
} // namespace zvr

namespace zavora {

class FindBar;
class HoverTracker;
class NodeFinder;
class NodePanel;
class ViewPanel;

/// The viewer's window: one tab per open view of the graph (each with its interactor bar and
/// settings dock), File > Open / Open Recent / Save As / Export image / Quit, a View menu with
/// every registered view, a Layout menu with every layout engine, a find field (Ctrl+F), the
/// node panel dock, and a status bar with the hovered node's name and degrees. Interactive, it
/// keeps its geometry and dock sizes in QSettings between runs.
///
/// Hover tracking (HoverTracker): the window watches the pointer moves over the views and, at
/// most once per HOVER_INTERVAL_MS, names the node under the pointer in the status bar and the
/// node panel (only while the panel is shown), from the pick the active interactor made for the
/// same move where it made one; the interactors get every event as before.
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

  /// Reads `path` on a worker thread (readInBackground: the window keeps answering; after half
  /// a second a busy dialog with Cancel) and shows it. A graph without positions is shown at
  /// once on the quick placement (a grid) while it is laid out in the background (runLayout's
  /// dialog, Cancel keeps the grid). A read that fails or is cancelled returns false with a
  /// one-line reason in `error` (a failure shown in a dialog when interactive) and keeps the
  /// graph shown before; a layout that fails leaves the new graph on its grid and says why.
  bool openFile(const QString& path, QString* error = nullptr);
  /// As openFile(), for a file named by its bytes (a name that is not valid text, which a
  /// QString cannot hold); it is shown under the name's readable part and not remembered in
  /// the recent-file list (the list could not name it again).
  bool openNativeFile(const std::string& nativePath, QString* error = nullptr);
  /// Writes the shown graph to `path` in the format its name asks for (zvr::exportGraph). On
  /// failure returns false with a one-line reason in `error` (shown in a dialog when interactive).
  bool saveFile(const QString& path, QString* error = nullptr);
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
  /// Shows `text` until another message replaces it; background notes (the find index) wait.
  void showLastingNote(const QString& text);
  /// Lays the shown graph out again with `engine` ("": chosen) in the background (see
  /// layOutForViewer); the open views and their interactors stay, following the new positions,
  /// and frame the new drawing. A cancel or a failure keeps
  /// the positions it had and says so in the status bar. The Layout menu's actions.
  void relayout(const QString& engine);

  static constexpr int HOVER_INTERVAL_MS = 16;

  /// Finds `n` in the current view: shows it in the node panel, flies the camera to it (the
  /// host's zoom-and-pan animation; blocks until it ends) and gives the active interactor the
  /// pointer move a user's hover at the node would send; with `click`, the press and release
  /// there instead (no flight). False with a one-line `error` when the node cannot be reached
  /// (not in the graph, hidden under another node).
  bool findNode(zvr::node n, bool click, QString* error = nullptr);
  /// The same for the node whose DOT name is `name`; linear in the nodes.
  bool findNodeNamed(const QString& name, bool click, QString* error = nullptr);
  /// Once the window is on screen (3 s at most) and its docks have their sizes, frames the
  /// whole graph, then finds the node named `name` and emits foundOnceShown (`zavora view
  /// --center`). Returns at once.
  void findOnceShown(const QString& name);
  /// Does now the hover update that is due (the node panel and status bar), if any.
  void flushHover();
  FindBar* findBar() const { return findField; }
  NodePanel* nodePanel() const { return panelOfNode; }
  QDockWidget* nodeDock() const { return dockOfNode; }
  /// Follows the pointer over the views (for the status bar, the node panel and a wheel turn).
  HoverTracker* hoverTracker() const { return hover; }
  /// The search index of the graph shown, or null while it is being built (graphs of
  /// SYNCHRONOUS_INDEX_LIMIT nodes or more are indexed on a worker thread).
  std::shared_ptr<const zvr::NodeSearchIndex> searchIndex() const { return indexer->current(); }
  static constexpr unsigned int SYNCHRONOUS_INDEX_LIMIT = FindIndexer::SYNCHRONOUS_LIMIT;

  /// The current view's GL widget, or null.
  zvr::GlMainWidget* currentGlWidget() const;
  /// The current GL view as a picture, overlay included: at the widget's size, or at `size`
  /// (the widget takes that size while it is drawn). Null without a GL view.
  QImage viewImage(const QSize& size = QSize());
  /// Saves viewImage(size) as a PNG at `path`. False with `error`.
  bool exportImage(const QString& path, const QSize& size, QString* error = nullptr);

signals:
  /// The end of findOnceShown: whether the node was found, else why not.
  void foundOnceShown(bool found, const QString& error);

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private slots:
  void chooseFile();
  void chooseExport();
  void chooseSaveFile();
  void closeCurrentView();

private:
  void buildFindBar();
  void buildNodeDock();
  void startIndexing();
  void indexReady(std::shared_ptr<const zvr::NodeSearchIndex> index, bool inBackground);
  void showHovered(zvr::GlMainWidget* widget, zvr::node n);
  void saveLayout();
  void buildMenus();
  void rebuildRecentMenu();
  void rememberRecent(const QString& path);
  void closeAllViews();
  bool openNativeFile(const std::string& nativePath, const QString& title, const QString& rememberedPath,
                      QString* error);
  /// `placedOnGrid`: the reader's worker already gave the graph the quick placement.
  bool showAndLayOut(std::unique_ptr<zvr::Graph> graph, const zvr::GraphFileInfo& info, const QString& title,
                     const QString& rememberedPath, QString* error, bool placedOnGrid);
  bool showResult(GraphFileResult result, const QString& title, const QString& rememberedPath, QString* error);

  ViewerOptions options;
  bool interactive;
  std::unique_ptr<zvr::Graph> currentGraph;
  QString currentTitle;
  bool currentDirected = true; // as the file said: written back the same way, and the layout
                               // engines take it into account
  QTabWidget* tabs;
  std::vector<ViewPanel*> openPanels; // in tab order
  QMenu* recentMenu = nullptr;
  QLabel* graphLabel;
  QLabel* pluginLabel;
  QLabel* hoverLabel;
  QToolBar* findToolBar = nullptr;
  FindBar* findField = nullptr;
  NodePanel* panelOfNode = nullptr;
  QDockWidget* dockOfNode = nullptr;
  QString lastingNote; // the last note shown by showLastingNote

  HoverTracker* hover;
  FindIndexer* indexer;
  NodeFinder* finder = nullptr;
  bool layoutRestored = false;
};

} // namespace zavora
