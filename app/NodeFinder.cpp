#include "app/NodeFinder.h"

#include "app/GraphFile.h"
#include "app/HoverTracker.h"
#include "app/MainWindow.h"
#include "app/NodePanel.h"
#include "app/RenderScript.h"
#include "app/ViewPanel.h"
#include "app/WindowWaits.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/QtGlSceneZoomAndPanAnimator.h"
#include "host/gui/View.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace zavora {

namespace {
// How long a find at start-up waits for the window to be shown, then for its docks to settle.
const int SHOW_WAIT_MS = 3000;
const int DOCK_SETTLE_MS = 200;
} // namespace

NodeFinder::NodeFinder(MainWindow& window, NodePanel* panel, HoverTracker* hover, QLabel* statusLabel)
    : QObject(&window), window(window), panel(panel), hover(hover), statusLabel(statusLabel) {}

QString NodeFinder::describe(zvr::Graph* graph, zvr::node n) {
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  const QString name = names ? QString::fromStdString(names->getNodeValue(n)) : QStringLiteral("#%1").arg(n.id);
  return tr("%1: in-degree %2, out-degree %3").arg(name).arg(graph->indeg(n)).arg(graph->outdeg(n));
}

bool NodeFinder::findNodeNamed(const QString& name, bool click, QString* error) {
  const zvr::node n = nodeNamed(window.graph(), name.toStdString());
  if (!n.isValid()) {
    if (error) *error = tr("no node named '%1'").arg(name);
    return false;
  }
  return findNode(n, click, error);
}

void NodeFinder::findOnceShown(const QString& name) {
  whenShown(&window, QSize(), SHOW_WAIT_MS, [this, name](bool) {
    // The docks take their sizes in the first frames; the flight starts from the final framing.
    QTimer::singleShot(DOCK_SETTLE_MS, this, [this, name] {
      if (ViewPanel* current = window.currentPanel()) current->view()->centerView();
      QString error;
      const bool found = findNodeNamed(name, false, &error);
      emit foundOnceShown(found, error);
    });
  });
}

bool NodeFinder::findNode(zvr::node n, bool click, QString* error) {
  ViewPanel* current = window.currentPanel();
  zvr::Graph* graph = window.graph();
  QString why;
  if (!current || !graph || !n.isValid() || !graph->isElement(n)) {
    why = tr("no such node in the graph shown");
  } else {
    // Pending view updates first (a plot's refresh frames it again): the flight starts from them.
    QCoreApplication::processEvents();
    hover->cancelPending(); // a pending hover update would show another node during the flight
    panel->showNode(graph, n);
    zvr::GlMainWidget* widget = window.currentGlWidget();
    // The layout and sizes the view draws with: the graph's, or a plot's own.
    zvr::GlGraphComposite* composite = widget ? widget->getGraphComposite() : nullptr;
    zvr::LayoutProperty* layout = composite ? composite->getInputData()->getElementLayout() : nullptr;
    zvr::SizeProperty* sizes = composite ? composite->getInputData()->getElementSize() : nullptr;
    // The flight frames the node with some room around it.
    if (!click && widget && widget->isVisible() && widget->getGraph() == graph && layout) {
      const zvr::Coord p = layout->getNodeValue(n);
      const zvr::Size s = sizes ? sizes->getNodeValue(n) : zvr::Size(1, 1, 1);
      const float room = 4 * std::max({s.getW(), s.getH(), 1e-3f});
      zvr::QtGlSceneZoomAndPanAnimator flight(widget, zvr::BoundingBox(p - zvr::Coord(room, room, 0),
                                                                      p + zvr::Coord(room, room, 0)));
      flight.setKeepToDuration(true); // a large graph's slow frames must not stretch the flight
      flight.animateZoomAndPan();
    }
    RenderScriptRunner runner(current);
    QPoint aim;
    auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
    const std::string name = names ? names->getNodeValue(n) : std::string();
    if (runner.locate(n, name, aim, why)) {
      if (click)
        runner.click(aim);
      else
        runner.move(aim);
      // The node found stays in the panel; the aim point is on it anyway.
      hover->cancelPending();
      panel->showNode(graph, n);
      statusLabel->setText(describe(graph, n));
      window.showStatus((click ? tr("Clicked %1") : tr("Found %1")).arg(describe(graph, n)), 6000);
      return true;
    }
  }
  window.showStatus(tr("Cannot find the node: %1").arg(why), 6000);
  if (error) *error = why;
  return false;
}

} // namespace zavora
