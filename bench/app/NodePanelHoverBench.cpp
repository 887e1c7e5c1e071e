// A hover in the viewer's window with the node panel shown against the same hover with the panel
// hidden: a mouse move sent to the GL view (alternating between two hubs of 3,000 neighbours
// each, on a 40,000-node grid), through the window's hover tracking and the active interactor
// (the highlighter when its plug-in is built, else the navigator), and the events it leaves
// pending. The panel, when shown, fills its rows (1,000 per direction at most) at most once per
// frame interval (made as they scroll into view); the baseline does all the rest of the same work.
// Needs a display: run it under scripts/with-display.sh.
#include "app/MainWindow.h"
#include "app/NodePanel.h"
#include "app/ViewPanel.h"
#include "bench/support/PairedBenchmarks.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/NavigationInteractor.h"
#include "host/gui/PluginLoader.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include <QApplication>
#include <QDockWidget>
#include <QAbstractItemModel>
#include <QListView>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr unsigned int SIDE = 200;
constexpr int HUB_DEGREE = 3000;

struct Fixture {
  zavora::MainWindow window{zavora::ViewerOptions{}, false};
  zvr::GlMainWidget* widget = nullptr;
  zvr::node hubs[2];
  QPoint places[2];
  bool highlighter = false;

  Fixture() {
    std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
    std::vector<zvr::node> nodes;
    graph->addNodes(SIDE * SIDE, &nodes);
    auto* layout = graph->getLocalProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
    auto* names = graph->getLocalProperty<zvr::StringProperty>("name");
    graph->getLocalProperty<zvr::SizeProperty>(zvr::propertyNames::SIZE)->setAllNodeValue(zvr::Size(1, 1, 1));
    auto* kinds = graph->getLocalProperty<zvr::StringProperty>("kind");
    for (unsigned int i = 0; i < nodes.size(); ++i) {
      layout->setNodeValue(nodes[i], zvr::Coord(float(i % SIDE) * 2.f, float(i / SIDE) * 2.f, 0));
      names->setNodeValue(nodes[i], "n" + std::to_string(i));
      kinds->setNodeValue(nodes[i], i % 2 ? "odd" : "even");
    }
    std::mt19937 rng(3);
    std::vector<std::pair<zvr::node, zvr::node>> ends;
    for (unsigned int i = 1; i < nodes.size(); ++i)
      ends.emplace_back(nodes[i], nodes[rng() % i]);
    hubs[0] = nodes[SIDE * (SIDE / 2) + SIDE / 2];
    hubs[1] = nodes[SIDE * (SIDE / 2) + SIDE / 2 + 4];
    for (zvr::node hub : hubs)
      for (int k = 0; k < HUB_DEGREE; ++k) {
        ends.emplace_back(hub, nodes[rng() % nodes.size()]);
        ends.emplace_back(nodes[rng() % nodes.size()], hub);
      }
    graph->addEdges(ends);
    window.setGraph(std::move(graph), "grid");
    widget = window.currentGlWidget();
    widget->setFixedSize(800, 600);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "bench_node_panel_hover: the window was not exposed\n");
    highlighter = window.currentPanel()->activateInteractor("NeighborhoodHighlighterInteractor");
    if (!highlighter) window.currentPanel()->activateInteractor(zvr::NavigationInteractor::NAME);
    const zvr::Coord c = layout->getNodeValue(hubs[0]);
    widget->getScene()->getLayer("Main")->getCamera().frame(zvr::BoundingBox(c - zvr::Coord(20, 20, 0),
                                                                              c + zvr::Coord(20, 20, 0)));
    for (int i = 0; i < 2; ++i) {
      QPointF p;
      widget->nodeLayoutScreenPosition(hubs[i], p);
      places[i] = p.toPoint();
    }
  }

  void hover(int i) {
    QMouseEvent move(QEvent::MouseMove, places[i], Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QCoreApplication::processEvents();
  }
};

Fixture* fixture = nullptr;

void hoverWithPanel(benchmark::State& state, bool shown) {
  Fixture& f = *fixture;
  f.window.nodeDock()->setVisible(shown);
  QCoreApplication::processEvents();
  int i = 0;
  for (auto _ : state)
    f.hover(i++ % 2);
  QTest::qWait(2 * zavora::MainWindow::HOVER_INTERVAL_MS); // the last pending update, outside the timing
  QCoreApplication::processEvents();
  const bool filled = f.window.nodePanel()->outList()->model()->rowCount() == zavora::NodePanel::NEIGHBOUR_LIMIT + 1;
  if (shown && !filled) state.SkipWithError("the shown panel did not list the hub's neighbours");
}

void BM_Hover_NodePanelShown(benchmark::State& state) { hoverWithPanel(state, true); }
void BM_Hover_NodePanelHidden(benchmark::State& state) { hoverWithPanel(state, false); }

} // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  QApplication application(argc, argv);
  zvr::registerHostInteractors();
  zvr::PluginLoader::loadDirectory(ZAVORA_PLUGIN_FOLDER);
  fixture = new Fixture;
  std::printf("interactor: %s\n", fixture->highlighter ? "the highlighter" : "the navigator");
  const int status = zvr::bench::runPairedBenchmarks(
      argc, argv,
      {{"hover with the node panel shown vs hidden", "BM_Hover_NodePanelShown", BM_Hover_NodePanelShown,
        "BM_Hover_NodePanelHidden", BM_Hover_NodePanelHidden, 1.1,
        // Measured with showNode() made to return at once: the same ratio, within noise.
        "what is left is the window drawing the shown dock, not the panel filling its rows"}});
  delete fixture;
  return status;
}
