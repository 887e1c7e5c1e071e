#pragma once

// Fixtures shared by the highlighter's GL tests: a graph with drawing properties shown in a real
// node-link view, a composite interactor holding the highlighter, synthetic input, and read
// access to the highlighter's state.
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighter.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/core/ColorProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/InteractorComposite.h"
#include "host/gui/NodeLinkDiagramView.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/LegibleColor.h"
#include "tests/support/StyledGraph.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zvr {

/// Reads and drives the highlighter's private state, for the tests only.
struct NeighborhoodHighlighterTestAccess {
  NeighborhoodHighlighter* h;

  node centre() const { return h->neighborhoodGraphCentralNode; }
  node target() const { return h->selectedNeighborNode; }
  node selected() const { return h->selectedNode; }
  bool locked() const { return h->centralNodeLocked; }
  bool brought() const { return h->circleLayoutSet; }
  unsigned int dist() const { return h->neighborhoodDist; }
  unsigned char alpha() const { return h->circleAlphaValue; }
  Coord circleCenter() const { return h->circleCenter; }
  Graph* originalGraph() const { return h->originalGraph; }
  GlGraphComposite* originalComposite() const { return h->originalGlGraphComposite; }
  GlMainWidget* glWidget() const { return h->glWidget; }
  NeighborhoodHighlighterConfigWidget* panel() const { return h->configWidget; }
  NodeNeighborhoodView* view() const { return h->neighborhoodGraph; }
  GlGraphComposite* composite() const { return h->glNeighborhoodGraph; }
  Camera* camera() const { return h->glNeighborhoodCamera; }
  LayoutProperty* layout() const { return h->neighborhoodGraphLayout; }
  LayoutProperty* circleLayout() const { return h->neighborhoodGraphCircleLayout; }
  LayoutProperty* originalLayout() const { return h->neighborhoodGraphOriginalLayout; }
  ColorProperty* colors() const { return h->neighborhoodGraphColors; }
  ColorProperty* backupColors() const { return h->neighborhoodGraphBackupColors; }
  const BoundingBox& circleBB() const { return h->neighborhoodGraphCircleLayoutBB; }
  const BoundingBox& originalBB() const { return h->neighborhoodGraphOriginalLayoutBB; }
  bool animationRunning() const { return h->animationRunning; }

  /// All eight neighbourhood objects but the camera (made by the first draw).
  bool hasObjects() const {
    return view() && composite() && layout() && circleLayout() && originalLayout() && colors() && backupColors();
  }
  bool hasNoObjects() const {
    return !view() && !composite() && !camera() && !layout() && !circleLayout() && !originalLayout() && !colors() &&
           !backupColors();
  }

  void build(node n) { h->buildNeighborhoodGraph(n, h->originalGraph); }
  void build(node n, Graph* g) { h->buildNeighborhoodGraph(n, g); }
  void cleanup() { h->cleanupNeighborhoodGraph(); }
  void computeCircle() {
    h->computeNeighborhoodGraphCircleLayout();
    h->computeNeighborhoodGraphBoundingBoxes();
  }
  float radius(LayoutProperty* layout) { return h->computeNeighborhoodGraphRadius(layout); }
  void fade(unsigned char from, unsigned int to, int frames) { h->morphCircleAlpha(from, to, frames); }
  void setFade(unsigned char from, unsigned char to, int frames) {
    h->startAlpha = from;
    h->endAlpha = to;
    h->nbAnimSteps = frames;
  }
  void zoomAndPan(const BoundingBox& box, AdditionalGlSceneAnimation* animation) { h->performZoomAndPan(box, animation); }
  node pickOriginal(int x, int y) { return h->selectNodeInOriginalGraph(h->glWidget, x, y); }
  bool pickOverlay(int x, int y, SelectedEntity& entity) { return h->selectInAugmentedDisplayGraph(x, y, entity); }
  void setLocked(bool v) { h->centralNodeLocked = v; }
  void setBrought(bool v) { h->circleLayoutSet = v; }
  void setDist(unsigned int d) { h->neighborhoodDist = d; }
  void setTarget(node n) { h->selectedNeighborNode = n; }
  void setCentre(node n) { h->neighborhoodGraphCentralNode = n; }
};

namespace test {

struct NodeRow {
  Coord position;
  Color color;
  float size = 2.f;
};

struct EdgeRow {
  int source, target;
  std::vector<Coord> bends = {};
};

/// A root graph whose nodes carry a position, a colour and a size under the drawing-role names.
struct TestGraph : zvr::test::StyledGraph {
  TestGraph(const std::vector<NodeRow>& rows, const std::vector<EdgeRow>& links = {},
            const Color& edgeColor = Color(120, 120, 120)) {
    colors->setAllEdgeValue(edgeColor);
    for (const NodeRow& row : rows) addNode(row.position, row.color, row.size);
    for (const EdgeRow& link : links) layout->setEdgeValue(addEdge(link.source, link.target), link.bends);
  }
};

/// The centre C at the origin with neighbours A (east, C->A), B (north, C->B), D (west, D->C);
/// E east of A (A->E, distance 2 from C); F alone in the north-east corner.
enum StarNode { C = 0, A = 1, B = 2, D = 3, E = 4, F = 5 };
inline TestGraph starGraph() {
  return TestGraph({{Coord(0, 0, 0), Color(200, 30, 30)},
                    {Coord(10, 0, 0), Color(30, 160, 40)},
                    {Coord(0, 10, 0), Color(40, 60, 210)},
                    {Coord(-10, 0, 0), Color(220, 160, 20)},
                    {Coord(20, 0, 0), Color(160, 40, 200)},
                    {Coord(25, 25, 0), Color(20, 180, 180)}},
                   {{C, A, {Coord(5, 1, 0)}}, {C, B}, {D, C}, {A, E}});
}

/// A composite holding only the highlighter, so that events reach it directly.
class HighlighterComposite : public GLInteractorComposite {
public:
  HighlighterComposite() : GLInteractorComposite(QIcon(), "highlighter") {}
  bool isCompatible(const std::string&) const override { return true; }
  std::string name() const override { return "HighlighterTestComposite"; }
  std::string author() const override { return "tests"; }
  std::string date() const override { return ""; }
  std::string info() const override { return ""; }
  std::string release() const override { return "1.0"; }
};

/// A node-link view of the star graph, shown, with the highlighter installed on its GL widget and
/// a settings panel. Events go either straight to eventFilter() (filter()) or through the widget
/// (send()).
class HighlighterFixture : public ::testing::Test {
public:
  static constexpr int WIDTH = 400;
  static constexpr int HEIGHT = 400;

  void SetUp() override {
    view = std::make_unique<NodeLinkDiagramView>();
    widget = view->getGlMainWidget();
    widget->resize(WIDTH, HEIGHT);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    view->setGraph(graph.graph.get());
    frameGraph();
    panel = std::make_unique<NeighborhoodHighlighterConfigWidget>(nullptr);
    composite = new HighlighterComposite();
    highlighter = new NeighborhoodHighlighter();
    highlighter->setConfigWidget(panel.get());
    composite->push_back(highlighter);
    view->addInteractor(composite);
    // Installed as the view would, without the cursor change (the toolkit loads the X cursor
    // library for it, whose allocations the sanitizer cannot attribute once it is unloaded).
    composite->setView(view.get());
    composite->install(widget);
    access.h = highlighter;
    frames = std::make_unique<QSignalSpy>(widget, &GlMainWidget::frameDrawn);
  }

  void TearDown() override {
    frames.reset();
    view.reset(); // deletes the interactor and its highlighter
  }

  /// Frames the scene from (-20, -20) to (30, 30): 8 pixels per unit on a 400 pixel widget.
  void frameGraph() {
    widget->getScene()->getLayer("Main")->getCamera().frame(BoundingBox(Coord(-20, -20, 0), Coord(30, 30, 0)));
    widget->redraw();
  }

  QPoint screenOfScene(const Coord& c) const { return widget->sceneToScreen(c).toPoint(); }
  QPoint screenOf(int index) const { return screenOfScene(graph.layout->getNodeValue(graph.nodes[index])); }
  /// Where the user sees the node now (the overlay's position when it moved it).
  QPoint seenAt(int index) const {
    QPointF p;
    EXPECT_TRUE(widget->nodeScreenPosition(graph.nodes[index], p));
    return p.toPoint();
  }
  /// A point of the widget with no node or edge under it.
  QPoint emptyPoint() const { return screenOfScene(Coord(-15, 15, 0)); }
  node nodeOf(int index) const { return graph.nodes[index]; }

  bool filter(QEvent& e) { return highlighter->eventFilter(widget, &e); }
  bool move(const QPoint& p, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, p, Qt::NoButton, buttons, Qt::NoModifier);
    return filter(e);
  }
  bool press(const QPoint& p, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseButtonPress, p, button, held, Qt::NoModifier);
    return filter(e);
  }
  bool release(const QPoint& p) {
    QMouseEvent e(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return filter(e);
  }
  bool doubleClick(const QPoint& p) {
    QMouseEvent e(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    return filter(e);
  }
  bool wheel(const QPoint& p, int delta) {
    QWheelEvent e(QPointF(p), QPointF(widget->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    return filter(e);
  }
  /// Hover then click `index` where it is seen: the usual way to lock it.
  void hoverAndLock(int index) {
    ASSERT_TRUE(move(seenAt(index)));
    ASSERT_EQ(access.centre(), nodeOf(index));
    ASSERT_TRUE(press(seenAt(index)));
    ASSERT_TRUE(access.locked());
  }
  int framesSince(int before) const { return frames->count() - before; }

  TestGraph graph = starGraph(); // declared first: destroyed after the view
  std::unique_ptr<NodeLinkDiagramView> view;
  GlMainWidget* widget = nullptr;
  std::unique_ptr<NeighborhoodHighlighterConfigWidget> panel;
  HighlighterComposite* composite = nullptr;
  NeighborhoodHighlighter* highlighter = nullptr;
  NeighborhoodHighlighterTestAccess access{nullptr};
  std::unique_ptr<QSignalSpy> frames;
};

inline int channelDistance(QRgb pixel, const Color& c) {
  return std::max({std::abs(qRed(pixel) - c[0]), std::abs(qGreen(pixel) - c[1]), std::abs(qBlue(pixel) - c[2])});
}
inline bool sameColor(QRgb pixel, const Color& c, int tolerance = 3) { return channelDistance(pixel, c) <= tolerance; }

/// The disc (alpha 200) over the white background.
inline Color disc() { return compositeOver(Color(0, 0, 0, 200), Color(255, 255, 255)); }
/// A neighbourhood colour as the overlay draws it on the disc: made legible there.
inline Color onDisc(const Color& c) { return legibleColor(c, disc(), 3.0); }

} // namespace test
} // namespace zvr
