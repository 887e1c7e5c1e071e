/*
 * Reads graphs, shows them in tabbed views and runs layouts, searches and picture exports on the
 * one graph the window holds. A file goes through openNativeFile to a worker thread, then through
 * showAndLayOut to setGraph, which swaps the graph and reopens the views; failed reads and the
 * bundled sample go through showResult instead. The views, the hover tracker and the indexer work
 * on currentGraph by raw pointer, so views must be closed before that graph is replaced. The
 * interactive flag decides whether dialogs appear and whether QSettings is read or written.
 */
#include "app/MainWindow.h"

#include "app/BackgroundRead.h"
#include "app/FindBar.h"
#include "app/FindIndexer.h"
#include "app/GraphFile.h"
#include "app/HoverTracker.h"
#include "app/LayoutMenu.h"
#include "app/MemoryRelease.h"
#include "app/NodeFinder.h"
#include "app/NodePanel.h"
#include "app/ViewPanel.h"
#include "app/WindowWaits.h"
#include "host/core/Graph.h"
#include "host/core/LayoutEngines.h"
#include "host/core/NodeSpacing.h"
#include "host/core/NodeSearchIndex.h"
#include "host/core/PropertyNames.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/formats/GraphFormatRegistry.h"
#include "host/gui/View.h"
#include "host/gui/ViewRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace zavora {

namespace {
const char* const RECENT_KEY = "recentFiles";
const int MAX_RECENT = 8;
const char* const GEOMETRY_KEY = "window/geometry";
const char* const STATE_KEY = "window/state";
// viewStateKey fills in %1, so each kind of view keeps its settings under its own key.
const char* const VIEW_STATE_KEY = "window/viewState/%1";
// Docks start this wide, so that the view keeps most of the window.
const int DOCK_WIDTH = 220;
// How long a picture at another size waits for the view to take it.
const int RESIZE_WAIT_MS = 2000;

// Spaces are dropped from the name: "Some View" is stored under window/viewState/SomeView. Reading
// and writing both go through here, so a changed key format loses the states saved before.
QString viewStateKey(const std::string& viewName) {
  return QString(VIEW_STATE_KEY).arg(QString::fromStdString(viewName).remove(' '));
}
} // namespace

// The build order matters. buildFindBar and buildNodeDock look for the View menu that buildMenus
// makes, and the finder is given the node panel that buildNodeDock makes.
MainWindow::MainWindow(const ViewerOptions& options, bool interactive, QWidget* parent)
    : QMainWindow(parent), options(options), interactive(interactive), tabs(new QTabWidget(this)),
      graphLabel(new QLabel(this)), pluginLabel(new QLabel(this)), hoverLabel(new QLabel(this)),
      hover(new HoverTracker(HOVER_INTERVAL_MS, this)), indexer(new FindIndexer(this)) {
  setWindowTitle(tr("Zavora viewer"));
  tabs->setDocumentMode(true);
  tabs->setTabsClosable(true);
  setCentralWidget(tabs);
  // closeCurrentView only knows the current tab, so the tab whose close button was pressed is made
  // current first.
  connect(tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
    tabs->setCurrentIndex(index);
    closeCurrentView();
  });
  hoverLabel->setObjectName("hoverLabel");
  statusBar()->addPermanentWidget(hoverLabel);
  statusBar()->addPermanentWidget(graphLabel);
  statusBar()->addPermanentWidget(pluginLabel);
  buildMenus();
  buildFindBar();
  buildNodeDock();
  finder = new NodeFinder(*this, panelOfNode, hover, hoverLabel);
  connect(finder, &NodeFinder::foundOnceShown, this, &MainWindow::foundOnceShown);
  connect(hover, &HoverTracker::nodeHovered, this, &MainWindow::showHovered);
  connect(indexer, &FindIndexer::indexReady, this, &MainWindow::indexReady);
  resize(1280, 800);
  // Restored last, because restoreState can only place tool bars and docks that already exist.
  if (interactive) {
    QSettings settings;
    layoutRestored = restoreGeometry(settings.value(GEOMETRY_KEY).toByteArray());
    // restoreState stands before the && so that it runs even when the geometry was refused. The
    // flag ends up true only if both worked; on a first run both values are empty, it stays false,
    // and showEvent sets the default dock width.
    layoutRestored = restoreState(settings.value(STATE_KEY).toByteArray()) && layoutRestored;
  }
}

MainWindow::~MainWindow() {
  // Views before the graph they show, and before the window's own widgets.
  closeAllViews();
  currentGraph.reset();
}

void MainWindow::buildFindBar() {
  findToolBar = addToolBar(tr("Find"));
  // QMainWindow's saveState and restoreState recognise tool bars and docks by object name, so
  // renaming this one makes its saved place unusable.
  findToolBar->setObjectName("findToolBar");
  findToolBar->setMovable(false);
  findField = new FindBar(findToolBar);
  findToolBar->addWidget(findField);
  QAction* find = new QAction(tr("&Find node..."), this);
  find->setShortcut(QKeySequence::Find);
  find->setShortcutContext(Qt::WindowShortcut);
  // The old text is selected as well, so that typing at once replaces it.
  connect(find, &QAction::triggered, this, [this] {
    findField->setFocus(Qt::ShortcutFocusReason);
    findField->selectAll();
  });
  addAction(find);
  // The View menu is found by its translated title, which must stay the same text as in
  // buildMenus. The action goes in front of the menu's first entry; value(0) would give null for
  // an empty menu, and insertAction then appends.
  for (QAction* menu : menuBar()->actions())
    if (menu->menu() && menu->text() == tr("&View")) menu->menu()->insertAction(menu->menu()->actions().value(0), find);
  connect(findField, &FindBar::nodeChosen, this, [this](zvr::node n, bool again) { findNode(n, again); });
}

void MainWindow::buildNodeDock() {
  dockOfNode = new QDockWidget(tr("Node"), this);
  // The name under which the window state stores this dock.
  dockOfNode->setObjectName("nodeDock");
  panelOfNode = new NodePanel(dockOfNode);
  dockOfNode->setWidget(panelOfNode);
  dockOfNode->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                          QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::RightDockWidgetArea, dockOfNode);
  // A jump to a neighbour is not a search, so the find field forgets its last hit before the node
  // is found, without a click.
  connect(panelOfNode, &NodePanel::neighbourActivated, this, [this](zvr::node n) {
    findField->forgetLastFound();
    findNode(n, false);
  });
  for (QAction* menu : menuBar()->actions())
    if (menu->menu() && menu->text() == tr("&View")) menu->menu()->addAction(dockOfNode->toggleViewAction());
}

// Sets the default dock width on the first show when no saved layout was restored. The flag is
// then set, so that hiding and showing the window again does not undo a width the user has chosen.
void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!layoutRestored) {
    layoutRestored = true;
    resizeDocks({dockOfNode}, {DOCK_WIDTH}, Qt::Horizontal);
  }
}

// Saves while the tabs are still open: the panels in openPanels are asked for their state, and the
// destructor deletes them later.
void MainWindow::closeEvent(QCloseEvent* event) {
  saveLayout();
  QMainWindow::closeEvent(event);
}

// Stores the window's geometry, its dock state and one state per open panel. openView keeps one
// tab per kind of view, so two panels do not compete for one key.
void MainWindow::saveLayout() {
  if (!interactive) return;
  QSettings settings;
  settings.setValue(GEOMETRY_KEY, saveGeometry());
  settings.setValue(STATE_KEY, saveState());
  for (ViewPanel* panel : openPanels)
    settings.setValue(viewStateKey(panel->view()->name()), panel->saveState());
}

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  QAction* open = file->addAction(tr("&Open..."), this, &MainWindow::chooseFile);
  open->setShortcut(QKeySequence::Open);
  // The submenu must exist before rebuildRecentMenu, which clears and fills it.
  recentMenu = file->addMenu(tr("Open &Recent"));
  rebuildRecentMenu();
  QAction* saveAs = file->addAction(tr("Save &As..."), this, &MainWindow::chooseSaveFile);
  saveAs->setShortcut(QKeySequence::SaveAs);
  file->addSeparator();
  file->addAction(tr("&Export image..."), this, &MainWindow::chooseExport)->setObjectName("exportImage");
  file->addSeparator();
  QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  // The entries are made once, from the kinds registered when the window is built; a kind
  // registered afterwards gets no entry here. Each action holds its own copy of the name, since
  // the loop's reference is gone by the time it is triggered.
  for (const std::string& name : zvr::ViewRegistry::instance()->viewNames()) {
    view->addAction(QString::fromStdString(name), this, [this, name] {
      if (!currentGraph) {
        showStatus(tr("Open a graph first"), 4000);
        return;
      }
      openView(name);
    });
  }
  view->addSeparator();
  QAction* edgeLabels = view->addAction(tr("&Edge labels")); // off by default: they crowd large graphs
  edgeLabels->setObjectName("edgeLabels");
  edgeLabels->setCheckable(true);
  // This reaches the panels open now; openView reads the check mark for those opened later.
  connect(edgeLabels, &QAction::toggled, this, [this](bool on) { for (ViewPanel* p : openPanels) p->showEdgeLabels(on); });
  view->addAction(tr("&Close view"), this, &MainWindow::closeCurrentView);

  // The menu gets a function instead of a graph pointer, because setGraph deletes the graph and
  // puts another in its place.
  menuBar()->addMenu(new LayoutMenu([this] { return currentGraph.get(); }, [this](const QString& engine) { relayout(engine); }, this));
}

// Works on the shown graph in place, so no view is closed or reopened. In render mode the null
// parent means no progress dialog.
void MainWindow::relayout(const QString& engine) {
  if (!currentGraph) {
    showStatus(tr("Open a graph first"), 4000);
    return;
  }
  const LayoutOutcome outcome = layOutForViewer(currentGraph.get(), engine, currentDirected, interactive ? this : nullptr);
  if (outcome.status == LayoutOutcome::DONE) {
    // The views and their interactors follow the layout property; the cameras frame the new
    // drawing.
    for (ViewPanel* panel : openPanels)
      panel->view()->centerView();
    showStatus(tr("%1: laid out with %2").arg(currentTitle, outcome.engine), 8000);
  } else if (outcome.status == LayoutOutcome::CANCELLED) {
    showLastingNote(tr("Layout with %1 cancelled: the nodes keep their positions").arg(outcome.engine));
  } else {
    showStatus(tr("Cannot lay out with %1: %2").arg(outcome.engine, outcome.error), 8000);
    if (interactive) QMessageBox::warning(this, tr("Cannot lay out the graph"), outcome.error);
  }
}

void MainWindow::chooseFile() {
  const QString path = QFileDialog::getOpenFileName(
      this, tr("Open graph"), QString(),
      QString::fromStdString(zvr::graphFileDialogFilter(false)));
  if (!path.isEmpty()) openFile(path);
}

void MainWindow::chooseSaveFile() {
  if (!currentGraph) {
    showStatus(tr("Open a graph first"), 4000);
    return;
  }
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Save graph as"), QString(),
      QString::fromStdString(zvr::graphFileDialogFilter(true)));
  if (!path.isEmpty()) saveFile(path);
}

// Having no graph and failing to write share one failure path: the first only sets the reason and
// falls through to the message below. The direction read from the file is passed on, so an
// undirected graph is written as undirected.
bool MainWindow::saveFile(const QString& path, QString* error) {
  std::string reason;
  zvr::GraphWriteOptions write;
  write.directed = currentDirected;
  if (!currentGraph) reason = "no graph is shown";
  else if (zvr::exportGraph(currentGraph.get(), QFile::encodeName(path).toStdString(), reason, zvr::GraphFormat::UNKNOWN, write)) {
    showStatus(tr("Saved %1").arg(QFileInfo(path).fileName()), 8000);
    return true;
  }
  const QString message = QString::fromStdString(reason);
  if (error) *error = message;
  showStatus(tr("Could not save %1").arg(QFileInfo(path).fileName()), 8000);
  if (interactive) QMessageBox::critical(this, tr("Cannot save graph"), message);
  return false;
}

// The absolute path is what the recent-file list remembers, so an entry still works when the
// viewer is next started from another directory.
bool MainWindow::openFile(const QString& path, QString* error) {
  return openNativeFile(QFile::encodeName(path).toStdString(), QFileInfo(path).fileName(),
                        QFileInfo(path).absoluteFilePath(), error);
}

// The empty remembered path keeps this file out of the recent list, as the callee only remembers a
// path that is not empty.
bool MainWindow::openNativeFile(const std::string& nativePath, QString* error) {
  const QString title = QFileInfo(QFile::decodeName(QByteArray::fromStdString(nativePath))).fileName();
  return openNativeFile(nativePath, title, QString(), error);
}

// Only the reading and the quick placement happen on the worker; views, labels and settings are
// touched after readInBackground returns. Until showAndLayOut or showResult calls setGraph, the
// old graph stays in place, so a cancelled or failed read changes nothing but the status bar.
bool MainWindow::openNativeFile(const std::string& nativePath, const QString& title, const QString& rememberedPath,
                                QString* error) {
  showStatus(tr("Reading %1...").arg(title));
  const QString engine = options.layoutEngine;
  // An empty name asks for an automatic choice and counts as known. With an unknown engine the
  // worker skips the placement, because showAndLayOut will refuse a graph that needs a layout.
  const bool engineKnown = engine.isEmpty() || zvr::findLayoutEngine(engine.toStdString()) != nullptr;
  auto placed = std::make_shared<bool>(false); // written by the worker before the read ends
  // The closure captures by value, and placed is shared, so nothing it uses depends on this
  // function's local variables.
  BackgroundReadResult read = readInBackground(
      [nativePath, engineKnown, placed](std::string& reason, zvr::GraphFileInfo& info) {
        zvr::Graph* graph = zvr::importGraphFile(nativePath, reason, &info);
        // The reason may quote the file name in its native bytes; it is turned into UTF-8 here, as
        // a std::string that is later shown as text.
        if (!graph) reason = QFile::decodeName(QByteArray::fromStdString(reason)).toStdString();
        // The quick placement of a graph without positions here too, while nothing shows it: it
        // is linear in the nodes.
        if (graph && engineKnown && graph->numberOfNodes() > 0 && !zvr::hasPositions(graph))
          *placed = zvr::placeOnGrid(graph);
        return graph;
      },
      title, interactive ? this : nullptr);
  if (read.cancelled) {
    releaseFreedMemory();
    if (error) *error = tr("reading %1 was cancelled").arg(title);
    showStatus(tr("Reading %1 cancelled: the graph shown stays").arg(title), 8000);
    return false;
  }
  if (!read.graph) {
    releaseFreedMemory(); // what a refused file read is all free
    // A result without a graph takes showResult's failure branch, which reports the error and
    // leaves the shown graph alone.
    GraphFileResult failed;
    failed.error = read.error;
    return showResult(std::move(failed), title, rememberedPath, error);
  }
  return showAndLayOut(std::move(read.graph), read.info, title, rememberedPath, error, *placed);
}

// Decides whether a layout is needed, shows the graph, then lays it out. Returns true for a
// cancelled layout, since the file did open, but false for a failed one even though the new graph
// is by then on screen.
bool MainWindow::showAndLayOut(std::unique_ptr<zvr::Graph> graph, const zvr::GraphFileInfo& info, const QString& title,
                               const QString& rememberedPath, QString* error, bool placedOnGrid) {
  // The flag is needed besides hasPositions: a graph the worker has put on the grid has
  // coordinates but still wants a real layout. A graph without nodes needs none.
  const bool needsLayout = placedOnGrid || (!zvr::hasPositions(graph.get()) && graph->numberOfNodes() > 0);
  const QString engine = options.layoutEngine;
  // Checked before setGraph, so a wrong engine name keeps the old graph shown. A file that brings
  // its own positions opens whatever engine is named.
  if (needsLayout && !engine.isEmpty() && !zvr::findLayoutEngine(engine.toStdString())) {
    GraphFileResult failed;
    failed.error = tr("cannot lay out the graph with %1: %2")
                       .arg(engine, QString::fromStdString(zvr::unknownLayoutEngineMessage(engine.toStdString())));
    return showResult(std::move(failed), title, rememberedPath, error);
  }
  // Shown at once on the quick placement, which it keeps when the layout is cancelled.
  if (needsLayout && !placedOnGrid) zvr::placeOnGrid(graph.get());
  // Counted here because the graph is moved away a few lines below.
  const unsigned int nodes = graph->numberOfNodes();
  const unsigned int edges = graph->numberOfEdges();
  currentDirected = info.directed;
  panelOfNode->setDirected(currentDirected);
  setGraph(std::move(graph), title);
  if (interactive && !rememberedPath.isEmpty()) rememberRecent(rememberedPath);
  QString status = tr("%1: %2 nodes, %3 edges").arg(title).arg(nodes).arg(edges);
  if (!needsLayout) {
    releaseFreedMemory();
    showStatus(status, 8000);
    return true;
  }
  // No timeout, so the counts stay readable while the layout runs.
  showStatus(status);
  // The layout gets currentGraph, which the views opened by setGraph already show; they follow the
  // new positions, and the cameras are centred again when it is done.
  const LayoutOutcome outcome = layOutForViewer(currentGraph.get(), engine, currentDirected, interactive ? this : nullptr);
  if (outcome.status == LayoutOutcome::DONE) {
    for (ViewPanel* panel : openPanels)
      panel->view()->centerView();
    showStatus(status + tr(", laid out with %1").arg(outcome.engine), 8000);
    return true;
  }
  if (outcome.status == LayoutOutcome::CANCELLED) {
    showLastingNote(status + ", " + tr("layout with %1 cancelled: nodes on a grid (Layout menu to lay out again)").arg(outcome.engine));
    return true;
  }
  // The graph stays shown on the grid; the message says why it is not laid out.
  const QString why = tr("cannot lay out the graph with %1: %2").arg(outcome.engine, outcome.error);
  if (error) *error = why;
  showLastingNote(status + ", " + why);
  if (interactive) QMessageBox::warning(this, tr("Cannot lay out the graph"), why);
  return false;
}

bool MainWindow::openSample(QString* error) {
  const QByteArray text = bundledSampleGraph();
  if (text.isEmpty()) {
    GraphFileResult missing;
    missing.error = tr("this build has no bundled sample graph");
    return showResult(std::move(missing), SAMPLE_GRAPH_NAME, QString(), error);
  }
  // The text is read and given its layout before showResult sees it, which runs no layout itself.
  return showResult(readGraphText(text, SAMPLE_GRAPH_NAME, options.layoutEngine, interactive ? this : nullptr),
              SAMPLE_GRAPH_NAME, QString(), error);
}

// Takes a finished result, good or bad. Without a graph it reports the error and returns before
// touching the window's state, so the old graph, title and direction stay.
bool MainWindow::showResult(GraphFileResult result, const QString& title, const QString& rememberedPath, QString* error) {
  if (!result.graph) {
    showStatus(tr("Could not open %1").arg(title), 8000);
    if (error) *error = result.error;
    if (interactive) QMessageBox::critical(this, tr("Cannot open graph"), result.error);
    return false;
  }
  const unsigned int nodes = result.graph->numberOfNodes();
  const unsigned int edges = result.graph->numberOfEdges();
  currentDirected = result.info.directed;
  panelOfNode->setDirected(currentDirected);
  setGraph(std::move(result.graph), title);
  QString status = tr("%1: %2 nodes, %3 edges").arg(title).arg(nodes).arg(edges);
  if (!result.layoutEngine.isEmpty()) status += tr(", laid out with %1").arg(result.layoutEngine);
  if (!result.layoutNote.isEmpty()) showLastingNote(status + ", " + result.layoutNote);
  else showStatus(status, 8000);
  if (interactive && !rememberedPath.isEmpty()) rememberRecent(rememberedPath);
  return true;
}

// Replaces the graph and reopens the same kinds of view on it. `graph` must not be null, as its
// counts are read at once. The first graph finds no open tabs and gets the view named in the
// options, or else the first registered one.
void MainWindow::setGraph(std::unique_ptr<zvr::Graph> graph, const QString& title) {
  std::vector<std::string> kinds;
  for (ViewPanel* panel : openPanels)
    kinds.push_back(panel->view()->name());
  if (kinds.empty())
    kinds.push_back(options.viewName.isEmpty() ? std::string(zvr::ViewRegistry::instance()->viewNames().front())
                                               : options.viewName.toStdString());
  // Each openView below makes its tab current, so the old choice is kept: with three tabs and the
  // second current, this is 1, the reopening ends on index 2, and the last line goes back to 1.
  // With no tabs, currentIndex is -1 and becomes 0.
  const int current = std::max(0, tabs->currentIndex());
  // A pending hover update, the panel's node and the hover label all refer to the old graph, so
  // they are cleared while it still exists.
  hover->cancelPending();
  panelOfNode->showNode(nullptr, zvr::node());
  hoverLabel->clear();
  // Must come before the assignment below, which deletes the old graph that the views and their
  // interactors point into.
  closeAllViews();
  currentGraph = std::move(graph);
  startIndexing();
  currentTitle = title;
  setWindowTitle(tr("%1 - Zavora viewer").arg(title));
  graphLabel->setText(tr("%1 nodes, %2 edges").arg(currentGraph->numberOfNodes()).arg(currentGraph->numberOfEdges()));
  for (const std::string& kind : kinds)
    openView(kind);
  // A kind that could not be opened leaves fewer tabs, and then the old index may no longer exist.
  if (current < tabs->count()) tabs->setCurrentIndex(current);
}

// Gives at most one tab per kind. A name the registry cannot create returns null before anything
// is changed.
ViewPanel* MainWindow::openView(const std::string& name) {
  for (ViewPanel* panel : openPanels) {
    if (panel->view()->name() == name) {
      tabs->setCurrentWidget(panel);
      return panel;
    }
  }
  zvr::View* view = zvr::ViewRegistry::instance()->createView(name);
  if (!view) return nullptr;
  // The graph first, so that the interactors the panel installs see it from their first event.
  view->setGraph(currentGraph.get());
  // The viewer only reads the graph: its first hover need not wait for the node index.
  if (auto* glView = dynamic_cast<zvr::GlMainView*>(view)) glView->getGlMainWidget()->preparePicking();
  auto* panel = new ViewPanel(view);
  if (auto* edgeLabels = findChild<QAction*>("edgeLabels")) panel->showEdgeLabels(edgeLabels->isChecked());
  connect(panel, &ViewPanel::message, this, [this](const QString& text) { showStatus(text, 4000); });
  // Reads what closeCurrentView or saveLayout stored for this kind.
  if (interactive) panel->restoreState(QSettings().value(viewStateKey(name)).toByteArray());
  hover->watch(view);
  openPanels.push_back(panel);
  tabs->addTab(panel, QString::fromStdString(name));
  tabs->setCurrentWidget(panel);
  return panel;
}

ViewPanel* MainWindow::currentPanel() const { return qobject_cast<ViewPanel*>(tabs->currentWidget()); }

// The panel leaves openPanels, the hover tracker and the tabs before it is deleted, so none of
// them keeps a dangling pointer. removeTab does not delete the page, hence the explicit delete.
void MainWindow::closeCurrentView() {
  ViewPanel* panel = currentPanel();
  if (!panel) return;
  if (interactive) QSettings().setValue(viewStateKey(panel->view()->name()), panel->saveState());
  openPanels.erase(std::remove(openPanels.begin(), openPanels.end(), panel), openPanels.end());
  hover->unwatch(panel->view());
  tabs->removeTab(tabs->indexOf(panel));
  delete panel;
}

void MainWindow::closeAllViews() {
  hover->unwatchAll();
  std::vector<ViewPanel*> panels;
  // The list is emptied first, so code that runs while tabs are removed, such as a slot for a tab
  // change, finds no half-deleted panel in openPanels.
  panels.swap(openPanels);
  for (ViewPanel* panel : panels) {
    tabs->removeTab(tabs->indexOf(panel));
    delete panel;
  }
}

// With 3 plug-ins registered and 1 file refused the label reads "3 plug-in(s), 1 skipped", and the
// tool tip has one line for each of the four. The passing message appears only when something was
// skipped.
void MainWindow::reportPlugins(const zvr::PluginLoader::Result& result) {
  const QString summary = zvr::PluginLoader::summary(result);
  pluginLabel->setText(tr("%1 plug-in(s)").arg(result.registeredPlugins.size()) +
                       (result.failures.empty() ? QString() : tr(", %1 skipped").arg(result.failures.size())));
  QStringList details;
  for (const QString& name : result.registeredPlugins)
    details << tr("loaded: %1").arg(name);
  for (const zvr::PluginLoader::Failure& failure : result.failures)
    details << tr("skipped %1: %2").arg(failure.file, failure.message);
  pluginLabel->setToolTip(details.join("\n"));
  if (!result.failures.empty()) showStatus(summary, 15000);
}

void MainWindow::showStatus(const QString& text, int timeoutMs) { statusBar()->showMessage(text, timeoutMs); }

// The text is also kept, so that indexReady can tell whether the note is still on display.
void MainWindow::showLastingNote(const QString& text) {
  lastingNote = text;
  statusBar()->showMessage(text); // no timeout: it stays until the next message
}

// Rebuilt from the settings each time. In render mode the list is empty, which leaves the submenu
// disabled.
void MainWindow::rebuildRecentMenu() {
  recentMenu->clear();
  const QStringList files = interactive ? QSettings().value(RECENT_KEY).toStringList() : QStringList();
  for (const QString& path : files)
    recentMenu->addAction(QFileInfo(path).fileName(), this, [this, path] { openFile(path); })->setToolTip(path);
  recentMenu->setEnabled(!files.isEmpty());
}

void MainWindow::rememberRecent(const QString& path) {
  QSettings settings;
  QStringList files = settings.value(RECENT_KEY).toStringList();
  // Removing before prepending moves a known path to the front instead of listing it twice. With 8
  // entries, reopening the fifth keeps 8, while a new path makes 9 and the oldest is dropped.
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > MAX_RECENT)
    files.removeLast();
  settings.setValue(RECENT_KEY, files);
  rebuildRecentMenu();
}

// The find field loses its index first, so it cannot offer nodes of the previous graph while the
// new index is built. Call this after currentGraph is set.
void MainWindow::startIndexing() {
  findField->setIndex(nullptr);
  indexer->index(currentGraph.get());
}

void MainWindow::indexReady(std::shared_ptr<const zvr::NodeSearchIndex> index, bool inBackground) {
  // lastingNote is not reset when another message replaces it, so the comparison with the current
  // message is what shows whether the note is still visible.
  findField->setIndex(index);
  // A note that waits for the user (a cancelled layout) is not covered by this one.
  if (inBackground && (lastingNote.isEmpty() || statusBar()->currentMessage() != lastingNote))
    showStatus(tr("%1 names and labels indexed for finding").arg(index->size()), 4000);
}

// Null both when no tab is open and when the current view is not a GL view; callers must check.
zvr::GlMainWidget* MainWindow::currentGlWidget() const {
  ViewPanel* panel = currentPanel();
  auto* view = panel ? dynamic_cast<zvr::GlMainView*>(panel->view()) : nullptr;
  return view ? view->getGlMainWidget() : nullptr;
}

bool MainWindow::findNodeNamed(const QString& name, bool click, QString* error) {
  return finder->findNodeNamed(name, click, error);
}

void MainWindow::findOnceShown(const QString& name) { finder->findOnceShown(name); }

bool MainWindow::findNode(zvr::node n, bool click, QString* error) { return finder->findNode(n, click, error); }

void MainWindow::flushHover() { hover->flush(); }

// A report from a widget that shows another graph is dropped, because its node would mean nothing
// in currentGraph. When the pointer leaves a node the label is cleared, but the panel keeps the
// last node so it can still be read.
void MainWindow::showHovered(zvr::GlMainWidget* widget, zvr::node n) {
  if (!currentGraph || widget->getGraph() != currentGraph.get()) return;
  if (!n.isValid()) {
    hoverLabel->clear();
    return;
  }
  hoverLabel->setText(NodeFinder::describe(currentGraph.get(), n));
  if (dockOfNode->isVisible()) panelOfNode->showNode(currentGraph.get(), n);
}

// Without a valid size, or at the size the widget already has, it renders directly. Otherwise the
// widget is resized for the picture and then released.
QImage MainWindow::viewImage(const QSize& size) {
  zvr::GlMainWidget* widget = currentGlWidget();
  if (!widget) return QImage();
  if (!size.isValid() || size == widget->size()) return widget->renderToImage();
  // Read before setFixedSize, which overwrites both limits; putting them back afterwards lets the
  // window's layout size the widget freely again.
  const QSize minimum = widget->minimumSize(), maximum = widget->maximumSize();
  widget->setFixedSize(size);
  waitUntilShown(widget, size, RESIZE_WAIT_MS); // the toolkit lays the window out again first
  const QImage image = widget->renderToImage();
  widget->setMinimumSize(minimum);
  widget->setMaximumSize(maximum);
  return image;
}

// The conditions form a chain in which saving is the last test, so a file is written only when
// there is a name and a picture, and an empty `why` means success. The format is PNG whatever the
// file name ends in.
bool MainWindow::exportImage(const QString& path, const QSize& size, QString* error) {
  const QImage image = viewImage(size);
  QString why;
  if (path.isEmpty())
    why = tr("the picture needs a file name");
  else if (image.isNull())
    why = tr("the current view draws no picture");
  else if (!image.save(path, "PNG"))
    why = tr("cannot write %1").arg(path);
  if (why.isEmpty()) {
    showStatus(tr("Saved %1 (%2x%3)").arg(path).arg(image.width()).arg(image.height()), 6000);
    return true;
  }
  if (error) *error = why;
  return false;
}

void MainWindow::chooseExport() {
  zvr::GlMainWidget* widget = currentGlWidget();
  if (!widget) {
    showStatus(tr("This view draws no picture"), 4000);
    return;
  }
  QString path = QFileDialog::getSaveFileName(this, tr("Export image"), QString(), tr("PNG images (*.png)"));
  if (path.isEmpty()) return;
  // "plot" becomes "plot.png", while "plot.PNG" is left as it is.
  if (!path.endsWith(".png", Qt::CaseInsensitive)) path += ".png";
  bool ok = false;
  // The proposed size is the widget's own, which viewImage renders without resizing.
  const QString text = QInputDialog::getText(this, tr("Export image"), tr("Size in pixels (width x height):"),
                                             QLineEdit::Normal,
                                             QStringLiteral("%1x%2").arg(widget->width()).arg(widget->height()), &ok);
  if (!ok) return;
  // At most five digits a side, so toInt cannot overflow. " 1920 X 1080 " gives 1920 by 1080;
  // "1920" does not match and gives an invalid QSize; "9000x100" matches but is refused by the
  // 8192 limit below.
  static const QRegularExpression pattern("^\\s*([0-9]{2,5})\\s*[xX]\\s*([0-9]{2,5})\\s*$");
  const QRegularExpressionMatch match = pattern.match(text);
  const QSize size = match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
  if (!size.isValid() || size.width() > 8192 || size.height() > 8192) {
    QMessageBox::warning(this, tr("Export image"), tr("'%1' is not a size from 10x10 to 8192x8192").arg(text));
    return;
  }
  QString error;
  if (!exportImage(path, size, &error)) QMessageBox::critical(this, tr("Export image"), error);
}

} // namespace zavora
