#include "app/MainWindow.h"

#include "app/GraphFile.h"
#include "app/ViewPanel.h"
#include "host/core/Graph.h"
#include "host/gui/View.h"
#include "host/gui/ViewRegistry.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>

namespace zavora {

namespace {
const char* const RECENT_KEY = "recentFiles";
const int MAX_RECENT = 8;
} // namespace

MainWindow::MainWindow(const ViewerOptions& options, bool interactive, QWidget* parent)
    : QMainWindow(parent), options(options), interactive(interactive), tabs(new QTabWidget(this)),
      graphLabel(new QLabel(this)), pluginLabel(new QLabel(this)) {
  setWindowTitle(tr("Zavora viewer"));
  tabs->setDocumentMode(true);
  tabs->setTabsClosable(true);
  setCentralWidget(tabs);
  connect(tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
    tabs->setCurrentIndex(index);
    closeCurrentView();
  });
  statusBar()->addPermanentWidget(graphLabel);
  statusBar()->addPermanentWidget(pluginLabel);
  buildMenus();
  resize(1100, 760);
}

MainWindow::~MainWindow() {
  // Views before the graph they show, and before the window's own widgets.
  closeAllViews();
  currentGraph.reset();
}

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  QAction* open = file->addAction(tr("&Open..."), this, &MainWindow::chooseFile);
  open->setShortcut(QKeySequence::Open);
  recentMenu = file->addMenu(tr("Open &Recent"));
  rebuildRecentMenu();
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
    showStatus(tr("Layout with %1 cancelled: the nodes keep their positions").arg(outcome.engine), 8000);
  } else {
    showStatus(tr("Cannot lay out with %1: %2").arg(outcome.engine, outcome.error), 8000);
    if (interactive) QMessageBox::warning(this, tr("Cannot lay out the graph"), outcome.error);
  }
}

void MainWindow::chooseFile() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Open graph"), QString(),
                                                    tr("Graphviz DOT files (*.dot *.gv);;All files (*)"));
  if (!path.isEmpty()) openFile(path);
}

bool MainWindow::openFile(const QString& path, QString* error) {
  showStatus(tr("Reading %1...").arg(path));
  return showResult(readGraphFile(path, options.layoutEngine, interactive ? this : nullptr), QFileInfo(path).fileName(),
              QFileInfo(path).absoluteFilePath(), error);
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
  currentDirected = result.directed;
  setGraph(std::move(result.graph), title);
  QString status = tr("%1: %2 nodes, %3 edges").arg(title).arg(nodes).arg(edges);
  if (!result.layoutEngine.isEmpty()) status += tr(", laid out with %1").arg(result.layoutEngine);
  if (!result.layoutNote.isEmpty()) status += ", " + result.layoutNote;
  showStatus(status, 8000);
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
  closeAllViews();
  currentGraph = std::move(graph);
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
  auto* panel = new ViewPanel(view);
  connect(panel, &ViewPanel::message, this, [this](const QString& text) { showStatus(text, 4000); });
  openPanels.push_back(panel);
  tabs->addTab(panel, QString::fromStdString(name));
  tabs->setCurrentWidget(panel);
  return panel;
}

ViewPanel* MainWindow::currentPanel() const { return qobject_cast<ViewPanel*>(tabs->currentWidget()); }

void MainWindow::closeCurrentView() {
  ViewPanel* panel = currentPanel();
  if (!panel) return;
  openPanels.erase(std::remove(openPanels.begin(), openPanels.end(), panel), openPanels.end());
  tabs->removeTab(tabs->indexOf(panel));
  delete panel;
}

void MainWindow::closeAllViews() {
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

} // namespace zavora
