#include "app/ViewPanel.h"

#include "host/core/Graph.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/Interactor.h"
#include "host/gui/View.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlScene.h"

#include <QAction>
#include <QCoreApplication>
#include <QActionGroup>
#include <QDockWidget>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QToolBar>

#include <algorithm>

namespace zavora {

ViewPanel::ViewPanel(zvr::View* view, QWidget* parent)
    : QMainWindow(parent), ownedView(view), bar(new QToolBar(tr("Interactors"), this)),
      actionGroup(new QActionGroup(this)), dock(new QDockWidget(tr("Interactor settings"), this)),
      panelStack(new QStackedWidget(dock)), noPanelLabel(new QLabel(tr("This tool has no settings."), panelStack)) {
  setWindowFlags(Qt::Widget);
  setObjectName(QString::fromStdString(view->name()));
  setCentralWidget(view->widget());

  bar->setObjectName("interactorBar");
  bar->setMovable(false);
  bar->setIconSize(QSize(24, 24));
  addToolBar(Qt::LeftToolBarArea, bar);
  actionGroup->setExclusive(true);

  noPanelLabel->setAlignment(Qt::AlignCenter);
  noPanelLabel->setWordWrap(true);
  panelStack->addWidget(noPanelLabel);
  dock->setObjectName("configurationDock");
  // In a scroll area, so that a settings panel with a wide layout does not widen the dock: it
  // starts narrow and the user resizes it.
  auto* scroll = new QScrollArea(dock);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(panelStack);
  scroll->setMinimumWidth(120);
  dock->setWidget(scroll);
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::RightDockWidgetArea, dock);

  drawLabelsToScale();
  connect(ownedView, &zvr::View::graphSet, this, [this] { drawLabelsToScale(); });
  ownedView->loadInteractors();
  buildInteractorBar();
  if (!ownedView->interactors().empty()) activate(ownedView->interactors().front());
}

ViewPanel::~ViewPanel() {
  // The interactors own the actions and panels shown here; the view deletes them, and what it
  // deletes leaves the bar and the stack by itself.
  delete ownedView;
  ownedView = nullptr;
}

void ViewPanel::drawLabelsToScale() {
  auto* glView = dynamic_cast<zvr::GlMainView*>(ownedView);
  zvr::GlGraphComposite* composite = glView ? glView->getGlMainWidget()->getScene()->getGlGraphComposite() : nullptr;
  if (!composite) return;
  zvr::GlGraphRenderingParameters parameters = composite->getRenderingParameters();
  parameters.setLabelsFixedSize(false);
  parameters.setLabelFontUnit(float(1.0 / POINTS_PER_INCH));
  parameters.setViewEdgeLabel(edgeLabels);
  composite->setRenderingParameters(parameters);
}

void ViewPanel::showEdgeLabels(bool on) {
  edgeLabels = on;
  drawLabelsToScale();
  ownedView->draw();
}

// A separator goes between neighbours of different groups, so groups A, A, B give one. Interactors
// without an action are skipped and do not affect the grouping.
void ViewPanel::buildInteractorBar() {
  std::string lastGroup;
  bool first = true;
  for (zvr::Interactor* interactor : ownedView->interactors()) {
    QAction* action = interactor->action();
    if (!action) continue;
    if (!first && interactor->group() != lastGroup) bar->addSeparator();
    first = false;
    lastGroup = interactor->group();
    action->setCheckable(true);
    if (action->toolTip().isEmpty() || action->toolTip() == action->text())
      action->setToolTip(action->text());
    actionGroup->addAction(action);
    bar->addAction(action);
    // triggered() is not emitted by setChecked(), so activate() can check the action without being
    // called again.
    connect(action, &QAction::triggered, this, [this, interactor] { activate(interactor); });
  }
}

int ViewPanel::startingDockWidth() const {
  QWidget* panel = panelStack->currentWidget();
  if (!panel) return DOCK_WIDTH;
  // What the panel's layout needs, and the right edge of every control placed inside it by hand
  // (a group box without a layout): the widest of them decides, so that no control starts cut.
  int needed = panel->minimumSizeHint().width();
  for (QWidget* child : panel->findChildren<QWidget*>()) {
    if (!child->parentWidget() || child->parentWidget()->layout()) continue;
    const QWidget* parent = child->parentWidget();
    const int margin = parent->style()->pixelMetric(QStyle::PM_LayoutRightMargin);
    needed = std::max(needed, child->mapTo(panel, QPoint(child->geometry().width(), 0)).x() + margin);
  }
  // The dock's frame and the room of a vertical scroll bar.
  auto* scroll = qobject_cast<QScrollArea*>(dock->widget());
  const int chrome = (scroll ? 2 * scroll->frameWidth() + scroll->verticalScrollBar()->sizeHint().width() : 0) +
                     2 * dock->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth);
  return std::max(DOCK_WIDTH, needed + chrome);
}

void ViewPanel::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Once laid out; a width the window restored since is kept.
  if (!dockSized) {
    dockSized = true;
    if (!stateRestored) fitDockToPanel();
  }
}

void ViewPanel::fitDockToPanel() {
  const int width = startingDockWidth();
  if (dock->width() >= width && dockFitted) return; // wide enough already
  dockFitted = true;
  resizeDocks({dock}, {width}, Qt::Horizontal);
  // Laid out now, not at the next turn of the event loop: the view's size (and so where each
  // node is on screen) must be the new one for whatever comes next (a scripted pointer event).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool ViewPanel::restoreState(const QByteArray& state) {
  // The call stands left of || so that it runs even after an earlier success. The base method is
  // not virtual: a call through a QMainWindow pointer would bypass the flag that showEvent()
  // reads.
  stateRestored = QMainWindow::restoreState(state) || stateRestored;
  return stateRestored;
}

bool ViewPanel::activateInteractor(const std::string& name) {
  for (zvr::Interactor* interactor : ownedView->interactors()) {
    const QAction* action = interactor->action();
    if (interactor->name() == name || (action && action->text().toStdString() == name)) {
      activate(interactor);
      return true;
    }
  }
  return false;
}

void ViewPanel::activate(zvr::Interactor* interactor) {
  ownedView->setActiveInteractor(interactor);
  if (interactor && interactor->action()) interactor->action()->setChecked(true);
  showPanelOf(interactor);
  if (interactor && interactor->action())
    emit message(tr("Tool: %1").arg(interactor->action()->text()));
}

void ViewPanel::showPanelOf(zvr::Interactor* interactor) {
  QWidget* panel = interactor ? interactor->configurationWidget() : nullptr;
  if (!panel) {
    panelStack->setCurrentWidget(noPanelLabel);
    return;
  }
  if (panelStack->indexOf(panel) < 0) panelStack->addWidget(panel);
  panelStack->setCurrentWidget(panel);
  // A tool chosen once the panel shows: the dock widens to show its controls whole (unless the
  // window restored a width).
  if (dockSized && !stateRestored) fitDockToPanel();
}

} // namespace zavora
