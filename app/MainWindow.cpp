#include "app/MainWindow.h"

#include "app/FindBar.h"
#include "app/GraphFile.h"
#include "app/NodePanel.h"
#include "app/RenderScript.h"
#include "app/ViewPanel.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSearchIndex.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/QtGlSceneZoomAndPanAnimator.h"
#include "host/core/GraphExport.h"
#include "host/core/formats/GraphFormatRegistry.h"
#include "host/gui/View.h"
#include "host/gui/ViewRegistry.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/SelectedEntity.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

namespace zavora {

namespace {
const char* const RECENT_KEY = "recentFiles";
const int MAX_RECENT = 8;
const char* const GEOMETRY_KEY = "window/geometry";
const char* const STATE_KEY = "window/state";
const char* const VIEW_STATE_KEY = "window/viewState/%1";
// Docks start this wide, so that the view keeps most of the window.
const int DOCK_WIDTH = 220;

QString viewStateKey(const std::string& viewName) {
  return QString(VIEW_STATE_KEY).arg(QString::fromStdString(viewName).remove(' '));
}
} // namespace

MainWindow::MainWindow(const ViewerOptions& options, bool interactive, QWidget* parent)
    : QMainWindow(parent), options(options), interactive(interactive), tabs(new QTabWidget(this)),
      graphLabel(new QLabel(this)), pluginLabel(new QLabel(this)), hoverLabel(new QLabel(this)),
      hoverTimer(new QTimer(this)) {
  setWindowTitle(tr("Zavora viewer"));
  tabs->setDocumentMode(true);
  tabs->setTabsClosable(true);
  setCentralWidget(tabs);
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
  hoverTimer->setSingleShot(true);
  hoverTimer->setInterval(HOVER_INTERVAL_MS);
  connect(hoverTimer, &QTimer::timeout, this, &MainWindow::updateHovered);
  // On the application: the interactors' own filters, installed on the views later, take the
  // moves they handle and would hide them from a filter on the view.
  qApp->installEventFilter(this);
  resize(1280, 800);
  if (interactive) {
    QSettings settings;
    layoutRestored = restoreGeometry(settings.value(GEOMETRY_KEY).toByteArray());
    layoutRestored = restoreState(settings.value(STATE_KEY).toByteArray()) && layoutRestored;
  }
}

MainWindow::~MainWindow() {
  if (indexThread) indexThread->wait(); // it holds the index, not the graph
  // Views before the graph they show, and before the window's own widgets.
  closeAllViews();
  currentGraph.reset();
}

void MainWindow::buildFindBar() {
  findToolBar = addToolBar(tr("Find"));
  findToolBar->setObjectName("findToolBar");
  findToolBar->setMovable(false);
  findField = new FindBar(findToolBar);
  findToolBar->addWidget(findField);
  QAction* find = new QAction(tr("&Find node..."), this);
  find->setShortcut(QKeySequence::Find);
  find->setShortcutContext(Qt::WindowShortcut);
  connect(find, &QAction::triggered, this, [this] {
    findField->setFocus(Qt::ShortcutFocusReason);
    findField->selectAll();
  });
  addAction(find);
  for (QAction* menu : menuBar()->actions())
    if (menu->menu() && menu->text() == tr("&View")) menu->menu()->insertAction(menu->menu()->actions().value(0), find);
  connect(findField, &FindBar::nodeChosen, this, [this](zvr::node n, bool again) { findNode(n, again); });
}

void MainWindow::buildNodeDock() {
  dockOfNode = new QDockWidget(tr("Node"), this);
  dockOfNode->setObjectName("nodeDock");
  panelOfNode = new NodePanel(dockOfNode);
  dockOfNode->setWidget(panelOfNode);
  dockOfNode->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                          QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::RightDockWidgetArea, dockOfNode);
  connect(panelOfNode, &NodePanel::neighbourActivated, this, [this](zvr::node n) {
    findField->forgetLastFound();
    findNode(n, false);
  });
  for (QAction* menu : menuBar()->actions())
    if (menu->menu() && menu->text() == tr("&View")) menu->menu()->addAction(dockOfNode->toggleViewAction());
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!layoutRestored) {
    layoutRestored = true;
    resizeDocks({dockOfNode}, {DOCK_WIDTH}, Qt::Horizontal);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  saveLayout();
  QMainWindow::closeEvent(event);
}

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
  connect(edgeLabels, &QAction::toggled, this, [this](bool on) { for (ViewPanel* p : openPanels) p->showEdgeLabels(on); });
  view->addAction(tr("&Close view"), this, &MainWindow::closeCurrentView);

  QMenu* layout = menuBar()->addMenu(tr("&Layout"));
  layout->addAction(tr("&Automatic"), this, [this] { relayout(QString()); });
  layout->addSeparator();
  for (const QString& engine : layoutEngines())
    layout->addAction(engine, this, [this, engine] { relayout(engine); });
}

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

bool MainWindow::openFile(const QString& path, QString* error) {
  showStatus(tr("Reading %1...").arg(path));
  return showResult(readGraphFile(path, options.layoutEngine, interactive ? this : nullptr), QFileInfo(path).fileName(),
              QFileInfo(path).absoluteFilePath(), error);
}

bool MainWindow::openNativeFile(const std::string& nativePath, QString* error) {
  const QString title = QFileInfo(QFile::decodeName(QByteArray::fromStdString(nativePath))).fileName();
  showStatus(tr("Reading %1...").arg(title));
  return showResult(readGraphFile(nativePath, options.layoutEngine, interactive ? this : nullptr), title, QString(),
                    error);
}

bool MainWindow::openSample(QString* error) {
  const QByteArray text = bundledSampleGraph();
  if (text.isEmpty()) {
    GraphFileResult missing;
    missing.error = tr("this build has no bundled sample graph");
    return showResult(std::move(missing), SAMPLE_GRAPH_NAME, QString(), error);
  }
  return showResult(readGraphText(text, SAMPLE_GRAPH_NAME, options.layoutEngine, interactive ? this : nullptr),
              SAMPLE_GRAPH_NAME, QString(), error);
}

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

void MainWindow::setGraph(std::unique_ptr<zvr::Graph> graph, const QString& title) {
  std::vector<std::string> kinds;
  for (ViewPanel* panel : openPanels)
    kinds.push_back(panel->view()->name());
  if (kinds.empty())
    kinds.push_back(options.viewName.isEmpty() ? std::string(zvr::ViewRegistry::instance()->viewNames().front())
                                               : options.viewName.toStdString());
  const int current = std::max(0, tabs->currentIndex());
  hoverTimer->stop();
  panelOfNode->showNode(nullptr, zvr::node());
  hoverLabel->clear();
  closeAllViews();
  currentGraph = std::move(graph);
  startIndexing();
  currentTitle = title;
  setWindowTitle(tr("%1 - Zavora viewer").arg(title));
  graphLabel->setText(tr("%1 nodes, %2 edges").arg(currentGraph->numberOfNodes()).arg(currentGraph->numberOfEdges()));
  for (const std::string& kind : kinds)
    openView(kind);
  if (current < tabs->count()) tabs->setCurrentIndex(current);
}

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
  if (interactive) panel->restoreState(QSettings().value(viewStateKey(name)).toByteArray());
  if (auto* target = qobject_cast<QWidget*>(view->interactorTarget())) hoverTargets.push_back(target);
  openPanels.push_back(panel);
  tabs->addTab(panel, QString::fromStdString(name));
  tabs->setCurrentWidget(panel);
  return panel;
}

ViewPanel* MainWindow::currentPanel() const { return qobject_cast<ViewPanel*>(tabs->currentWidget()); }

void MainWindow::closeCurrentView() {
  ViewPanel* panel = currentPanel();
  if (!panel) return;
  if (interactive) QSettings().setValue(viewStateKey(panel->view()->name()), panel->saveState());
  openPanels.erase(std::remove(openPanels.begin(), openPanels.end(), panel), openPanels.end());
  hoverTargets.erase(std::remove(hoverTargets.begin(), hoverTargets.end(), panel->view()->interactorTarget()),
                     hoverTargets.end());
  tabs->removeTab(tabs->indexOf(panel));
  delete panel;
}

void MainWindow::closeAllViews() {
  hoverWidget = nullptr;
  hoverTargets.clear();
  std::vector<ViewPanel*> panels;
  panels.swap(openPanels);
  for (ViewPanel* panel : panels) {
    tabs->removeTab(tabs->indexOf(panel));
    delete panel;
  }
}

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

void MainWindow::showLastingNote(const QString& text) {
  lastingNote = text;
  statusBar()->showMessage(text); // no timeout: it stays until the next message
}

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
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > MAX_RECENT)
    files.removeLast();
  settings.setValue(RECENT_KEY, files);
  rebuildRecentMenu();
}

void MainWindow::startIndexing() {
  const unsigned int generation = ++indexGeneration;
  index.reset();
  findField->setIndex(nullptr);
  auto built = std::make_shared<zvr::NodeSearchIndex>();
  built->collect(currentGraph.get()); // reads the graph: here, where nothing else changes it
  if (currentGraph->numberOfNodes() < SYNCHRONOUS_INDEX_LIMIT) {
    built->sort();
    index = built;
    findField->setIndex(index);
    return;
  }
  // The sort needs no graph; it runs on a worker, and a result for a graph replaced since is dropped.
  QThread* thread = QThread::create([built] { built->sort(); });
  if (indexThread) indexThread->wait();
  indexThread = thread;
  connect(thread, &QThread::finished, this, [this, thread, built, generation] {
    if (indexThread == thread) indexThread = nullptr;
    thread->deleteLater();
    if (generation != indexGeneration) return;
    index = built;
    findField->setIndex(index);
    // A note that waits for the user (a cancelled layout) is not covered by this one.
    if (lastingNote.isEmpty() || statusBar()->currentMessage() != lastingNote)
      showStatus(tr("%1 names and labels indexed for finding").arg(built->size()), 4000);
  });
  thread->start(QThread::LowPriority);
}

zvr::GlMainWidget* MainWindow::currentGlWidget() const {
  ViewPanel* panel = currentPanel();
  auto* view = panel ? dynamic_cast<zvr::GlMainView*>(panel->view()) : nullptr;
  return view ? view->getGlMainWidget() : nullptr;
}

QString MainWindow::describe(zvr::node n) const {
  auto* names = dynamic_cast<zvr::StringProperty*>(currentGraph->getProperty("name"));
  const QString name = names ? QString::fromStdString(names->getNodeValue(n)) : QStringLiteral("#%1").arg(n.id);
  return tr("%1: in-degree %2, out-degree %3").arg(name).arg(currentGraph->indeg(n)).arg(currentGraph->outdeg(n));
}

bool MainWindow::findNodeNamed(const QString& name, bool click, QString* error) {
  const zvr::node n = nodeNamed(currentGraph.get(), name.toStdString());
  if (!n.isValid()) {
    if (error) *error = tr("no node named '%1'").arg(name);
    return false;
  }
  return findNode(n, click, error);
}

bool MainWindow::findOnceShown(const QString& name, QString* error) {
  QElapsedTimer clock;
  clock.start();
  while ((!windowHandle() || !windowHandle()->isExposed()) && clock.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The docks take their sizes in the first frames; the flight starts from the final framing.
  clock.restart();
  while (clock.elapsed() < 200)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (ViewPanel* panel = currentPanel()) panel->view()->centerView();
  return findNodeNamed(name, false, error);
}

bool MainWindow::findNode(zvr::node n, bool click, QString* error) {
  ViewPanel* panel = currentPanel();
  QString why;
  if (!panel || !currentGraph || !n.isValid() || !currentGraph->isElement(n)) {
    why = tr("no such node in the graph shown");
  } else {
    // Pending view updates first (a plot's refresh frames it again): the flight starts from them.
    QCoreApplication::processEvents();
    hoverTimer->stop(); // a pending hover update would show another node during the flight
    panelOfNode->showNode(currentGraph.get(), n);
    zvr::GlMainWidget* widget = currentGlWidget();
    // The layout and sizes the view draws with: the graph's, or a plot's own.
    zvr::GlGraphComposite* composite = widget ? widget->getGraphComposite() : nullptr;
    zvr::LayoutProperty* layout = composite ? composite->getInputData()->getElementLayout() : nullptr;
    zvr::SizeProperty* sizes = composite ? composite->getInputData()->getElementSize() : nullptr;
    // The flight frames the node with some room around it.
    if (!click && widget && widget->isVisible() && widget->getGraph() == currentGraph.get() && layout) {
      const zvr::Coord p = layout->getNodeValue(n);
      const zvr::Size s = sizes ? sizes->getNodeValue(n) : zvr::Size(1, 1, 1);
      const float room = 4 * std::max({s.getW(), s.getH(), 1e-3f});
      zvr::QtGlSceneZoomAndPanAnimator flight(widget, zvr::BoundingBox(p - zvr::Coord(room, room, 0),
                                                                      p + zvr::Coord(room, room, 0)));
      flight.setKeepToDuration(true); // a large graph's slow frames must not stretch the flight
      flight.animateZoomAndPan();
    }
    RenderScriptRunner runner(panel);
    QPoint aim;
    auto* names = dynamic_cast<zvr::StringProperty*>(currentGraph->getProperty("name"));
    const std::string name = names ? names->getNodeValue(n) : std::string();
    if (runner.locate(n, name, aim, why)) {
      if (click)
        runner.click(aim);
      else
        runner.move(aim);
      // The node found stays in the panel; the aim point is on it anyway.
      hoverTimer->stop();
      panelOfNode->showNode(currentGraph.get(), n);
      hoverLabel->setText(describe(n));
      showStatus((click ? tr("Clicked %1") : tr("Found %1")).arg(describe(n)), 6000);
      return true;
    }
  }
  showStatus(tr("Cannot find the node: %1").arg(why), 6000);
  if (error) *error = why;
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove &&
      std::find(hoverTargets.begin(), hoverTargets.end(), watched) != hoverTargets.end()) {
    hoverWidget = qobject_cast<QWidget*>(watched);
    hoverPosition = static_cast<QMouseEvent*>(event)->pos();
    if (!hoverTimer->isActive()) hoverTimer->start();
  }
  return false; // the interactors get every event
}

void MainWindow::flushHover() {
  if (!hoverTimer->isActive()) return;
  hoverTimer->stop();
  updateHovered();
}

void MainWindow::updateHovered() {
  auto* widget = qobject_cast<zvr::GlMainWidget*>(hoverWidget.data());
  if (!widget || !currentGraph || widget->getGraph() != currentGraph.get()) return;
  zvr::SelectedEntity hit;
  if (!widget->pickNodesEdges(hoverPosition.x(), hoverPosition.y(), hit) || hit.getEntityType() != zvr::NODE_SELECTED) {
    hoverLabel->clear();
    return;
  }
  const zvr::node n(hit.getComplexEntityId());
  hoverLabel->setText(describe(n));
  if (dockOfNode->isVisible()) panelOfNode->showNode(currentGraph.get(), n);
}

QImage MainWindow::viewImage(const QSize& size) {
  zvr::GlMainWidget* widget = currentGlWidget();
  if (!widget) return QImage();
  if (!size.isValid() || size == widget->size()) return widget->renderToImage();
  const QSize minimum = widget->minimumSize(), maximum = widget->maximumSize();
  widget->setFixedSize(size);
  QElapsedTimer clock;
  clock.start();
  while (widget->size() != size && clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const QImage image = widget->renderToImage();
  widget->setMinimumSize(minimum);
  widget->setMaximumSize(maximum);
  return image;
}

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
  if (!path.endsWith(".png", Qt::CaseInsensitive)) path += ".png";
  bool ok = false;
  const QString text = QInputDialog::getText(this, tr("Export image"), tr("Size in pixels (width x height):"),
                                             QLineEdit::Normal,
                                             QStringLiteral("%1x%2").arg(widget->width()).arg(widget->height()), &ok);
  if (!ok) return;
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
