// The GL widget: the scene's "graph" composite, drawing, the overlay order, picking and the
// node locators.
#include "GuiTestSupport.h"

#include "host/gui/InteractorComponent.h"
#include "host/gui/InteractorComposite.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/SelectedEntity.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QSignalSpy>
#include <QWindow>

namespace zvr::test {
namespace {

using GlMainWidgetTest = GlWidgetFixture;

TEST_F(GlMainWidgetTest, SetGraphRegistersTheCompositeAsGraphInMainAndReplacesIt) {
  EXPECT_EQ(widget->getGraph(), nullptr);
  widget->setGraph(graph.graph.get());
  GlGraphComposite* composite = widget->getScene()->getGlGraphComposite();
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite->getGraph(), graph.graph.get());
  EXPECT_EQ(widget->getScene()->getLayer("Main")->findGlEntity("graph"), composite);

  TestGraph other({{Coord(0, 0, 0), Color(0, 0, 0)}});
  widget->setGraph(other.graph.get());
  ASSERT_NE(widget->getScene()->getGlGraphComposite(), nullptr);
  EXPECT_EQ(widget->getScene()->getGlGraphComposite()->getGraph(), other.graph.get());
  EXPECT_EQ(widget->getGraph(), other.graph.get());

  widget->setGraph(nullptr);
  EXPECT_EQ(widget->getScene()->getGlGraphComposite(), nullptr);
  EXPECT_EQ(widget->getGraphComposite(), nullptr);
}

// A graph's bgcolor is the scene's background while it is shown; the background set before
// (by the caller) comes back with a graph that has none, and is left alone by one that has none.
TEST_F(GlMainWidgetTest, TheGraphsBgcolorIsTheBackgroundWhileItIsShown) {
  const Color callers(20, 30, 40, 255);
  widget->getScene()->setBackgroundColor(callers);
  widget->setGraph(graph.graph.get());
  EXPECT_EQ(widget->getScene()->getBackgroundColor(), callers) << "a graph without bgcolor";

  struct Step {
    const char* bgcolor; // "" for none
    Color expected;
  };
  const std::vector<Step> steps = {
      {"black", Color(0, 0, 0, 255)},
      {"#ff000080", Color(255, 127, 127, 255)}, // translucent: as over white
      {"", callers},
      {"transparent", callers},
      {"no such colour", callers},
      {"navy", Color(0, 0, 128, 255)},
      {"", callers},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bgcolor);
    TestGraph other({{Coord(0, 0, 0), Color(0, 0, 0)}});
    if (*step.bgcolor) other.graph->setAttribute("bgcolor", step.bgcolor);
    widget->setGraph(other.graph.get());
    EXPECT_EQ(widget->getScene()->getBackgroundColor(), step.expected);
  }
  widget->setGraph(nullptr);
}

TEST_F(GlMainWidgetTest, MouseTrackingIsOffAndTheFormatHasStencilDepthAlpha) {
  EXPECT_FALSE(widget->hasMouseTracking());
  EXPECT_TRUE(widget->format().stencil());
  EXPECT_TRUE(widget->format().depth());
  EXPECT_TRUE(widget->format().alpha());
  EXPECT_TRUE(widget->format().doubleBuffer());
}

TEST_F(GlMainWidgetTest, FramedGraphIsInsideTheWidget) {
  showGraph();
  for (int i = 0; i < 3; ++i) {
    const QPoint p = screenOf(i);
    EXPECT_TRUE(QRect(0, 0, WIDTH, HEIGHT).contains(p)) << "node " << i << " at " << p.x() << "," << p.y();
  }
  // The triangle's corners keep their arrangement on screen: y goes down.
  EXPECT_LT(screenOf(0).x(), screenOf(1).x());
  EXPECT_GT(screenOf(0).y(), screenOf(2).y());
}

TEST_F(GlMainWidgetTest, ResizeKeepsTheGraphFramedUntilTheCameraIsMoved) {
  // A shown window's resize reaches the GL view once the X server has answered, which on a busy
  // test display takes an unknown time: wait for the view's viewport itself.
  auto waitForViewport = [this](int width, int height) {
    return QTest::qWaitFor(
        [&] {
          const Viewport& v = widget->getScene()->getViewport();
          return v.width == width && v.height == height;
        },
        10000);
  };
  showGraph();
  const double zoom = camera().getZoomFactor();
  widget->resize(WIDTH / 2, HEIGHT / 2);
  ASSERT_TRUE(waitForViewport(WIDTH / 2, HEIGHT / 2));
  ASSERT_EQ(widget->size(), QSize(WIDTH / 2, HEIGHT / 2));
  EXPECT_NEAR(camera().getZoomFactor(), zoom / 2, zoom * 0.01); // framed again for the new size
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(widget->rect().contains(screenOf(i))) << "node " << i;

  // Once the user has moved the camera, a resize leaves it where it is.
  camera().translate(10, 0);
  const Coord center = camera().getCenter();
  const double movedZoom = camera().getZoomFactor();
  widget->resize(WIDTH, HEIGHT);
  ASSERT_TRUE(waitForViewport(WIDTH, HEIGHT));
  EXPECT_EQ(camera().getCenter(), center);
  EXPECT_EQ(camera().getZoomFactor(), movedZoom);
}

TEST_F(GlMainWidgetTest, FrameShowsEachNodeInItsColourOnTheBackground) {
  showGraph();
  const QImage image = widget->renderToImage();
  ASSERT_EQ(image.size(), QSize(WIDTH, HEIGHT));
  const Color colors[] = {Color(200, 30, 30), Color(30, 160, 40), Color(40, 60, 210)};
  for (int i = 0; i < 3; ++i) {
    const QPoint p = screenOf(i);
    EXPECT_TRUE(sameColor(image.pixel(p), colors[i]))
        << "node " << i << " pixel " << std::hex << image.pixel(p);
  }
  EXPECT_TRUE(sameColor(image.pixel(WIDTH - 3, 2), Color(255, 255, 255)));
}

TEST_F(GlMainWidgetTest, RedrawPaintsAFrameAtOnceOnlyWhenShown) {
  showGraph();
  QSignalSpy frames(widget.get(), &GlMainWidget::frameDrawn);
  widget->redraw();
  EXPECT_EQ(frames.count(), 1);
  widget->hide();
  widget->redraw();
  EXPECT_EQ(frames.count(), 1);
}

/// Paints the bottom-left 10 by 10 pixels red, whatever the matrices.
class CornerPainter : public GLInteractorComponent {
public:
  bool draw(GlMainWidget*) override {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return true;
  }
};

class Tool : public GLInteractorComposite {
public:
  Tool() : GLInteractorComposite(QIcon(), "tool") {}
  bool isCompatible(const std::string&) const override { return true; }
  std::string name() const override { return "Tool"; }
  std::string author() const override { return "tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "test"; }
  std::string release() const override { return "1.0"; }
};

TEST_F(GlMainWidgetTest, InteractorOverlayIsDrawnOverTheScene) {
  showGraph();
  Tool tool;
  tool.push_back(new CornerPainter());
  tool.install(widget.get());
  QImage image = widget->renderToImage();
  EXPECT_TRUE(sameColor(image.pixel(2, HEIGHT - 3), Color(255, 0, 0)));
  tool.uninstall();
  image = widget->renderToImage();
  EXPECT_TRUE(sameColor(image.pixel(2, HEIGHT - 3), Color(255, 255, 255)));
}

// makeCurrent skips the switch when its context is current already: it must still switch
// back from another widget's context, and draw into its own window afterwards.
TEST_F(GlMainWidgetTest, MakeCurrentSwitchesBackFromAnotherWidgetsContext) {
  showGraph();
  GlMainWidget other;
  other.resize(64, 64);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  auto isCurrent = [](GlMainWidget& w) { return QOpenGLContext::currentContext() == w.context()->contextHandle(); };

  widget->makeCurrent();
  ASSERT_TRUE(isCurrent(*widget));
  widget->makeCurrent(); // already current: stays so
  EXPECT_TRUE(isCurrent(*widget));
  other.makeCurrent();
  EXPECT_TRUE(isCurrent(other));
  widget->makeCurrent();
  EXPECT_TRUE(isCurrent(*widget));
  EXPECT_EQ(QOpenGLContext::currentContext()->surface(), widget->windowHandle());

  // Another widget's frame in between: the next frame of this one is still its own picture.
  other.renderToImage();
  widget->makeCurrent();
  const QImage image = widget->renderToImage();
  ASSERT_EQ(image.size(), QSize(WIDTH, HEIGHT));
  EXPECT_TRUE(sameColor(image.pixel(screenOf(1)), Color(30, 160, 40)));
}

TEST_F(GlMainWidgetTest, PickFindsNodesAndEdgesOfTheGraphEntity) {
  showGraph();
  SelectedEntity hit;
  ASSERT_TRUE(widget->pickNodesEdges(screenOf(1).x(), screenOf(1).y(), hit));
  EXPECT_EQ(hit.getEntityType(), NODE_SELECTED);
  EXPECT_EQ(hit.getComplexEntityId(), graph.nodes[1].id);

  const QPoint middle = (screenOf(0) + screenOf(1)) / 2;
  SelectedEntity edgeHit;
  ASSERT_TRUE(widget->pickNodesEdges(middle.x(), middle.y(), edgeHit));
  EXPECT_EQ(edgeHit.getEntityType(), EDGE_SELECTED);
  EXPECT_EQ(edgeHit.getComplexEntityId(), graph.edges[0].id);

  // Empty space: false, the entity is left as it was.
  SelectedEntity untouched;
  EXPECT_FALSE(widget->pickNodesEdges(WIDTH - 3, 3, untouched));
  EXPECT_EQ(untouched.getEntityType(), UNKNOW_SELECTED);
  EXPECT_EQ(untouched.getComplexEntityId(), UINT_MAX);
}

// The widget's pick looks at nodes first and at edges only when no node is under the point: it
// must answer what the scene's ordered list of nodes and edges has first, everywhere (on nodes,
// on edges, where both overlap, in empty space).
TEST_F(GlMainWidgetTest, PickAnswersTheFirstNodeOrEdgeOfTheOrderedList) {
  TestGraph star({{Coord(0, 0, 0), Color(200, 30, 30), 6.f},
                  {Coord(20, 0, 0), Color(30, 160, 40), 2.f},
                  {Coord(0, 14, 0), Color(40, 60, 210), 2.f},
                  {Coord(-16, -10, 0), Color(40, 60, 210), 3.f},
                  {Coord(1.5f, 1.f, 0), Color(90, 90, 90), 2.f}}, // over the hub's edge
                 {{0, 1}, {0, 2}, {0, 3}, {3, 1}, {4, 2}});
  widget->setGraph(star.graph.get());
  widget->centerScene();
  GlLayer* main = widget->getScene()->getLayer("Main");
  int onNodes = 0, onEdges = 0, onNothing = 0;
  for (int x = 0; x < WIDTH; x += 7)
    for (int y = 0; y < HEIGHT; y += 5) {
      std::vector<SelectedEntity> ordered;
      widget->getScene()->selectEntities(RenderingEntitiesFlag(RenderingNodes | RenderingEdges), x - 1, y - 1, 3, 3,
                                         main, ordered);
      SelectedEntity hit;
      const bool found = widget->pickNodesEdges(x, y, hit);
      ASSERT_EQ(found, !ordered.empty()) << x << "," << y;
      if (!found) {
        ++onNothing;
        continue;
      }
      EXPECT_EQ(hit.getEntityType(), ordered[0].getEntityType()) << x << "," << y;
      EXPECT_EQ(hit.getComplexEntityId(), ordered[0].getComplexEntityId()) << x << "," << y;
      ++(hit.getEntityType() == NODE_SELECTED ? onNodes : onEdges);
    }
  // The grid met every kind of answer.
  EXPECT_GT(onNodes, 0);
  EXPECT_GT(onEdges, 0);
  EXPECT_GT(onNothing, 0);
}

TEST_F(GlMainWidgetTest, PickUsesWhateverIsRegisteredAsGraphNow) {
  showGraph();
  // A second graph with one node where node 1 of the first one is: swapped in as "graph", it
  // is what the pick answers, as an overlay that picks its own nodes relies on.
  LayoutProperty* layout = graph.graph->getProperty<LayoutProperty>(propertyNames::LAYOUT);
  TestGraph overlay({{layout->getNodeValue(graph.nodes[1]), Color(0, 0, 0), 2.f}});
  GlGraphComposite overlayComposite(overlay.graph.get());
  GlLayer* main = widget->getScene()->getLayer("Main");
  GlSimpleEntity* original = main->findGlEntity("graph");
  main->deleteGlEntity("graph");
  main->addGlEntity(&overlayComposite, "graph");

  SelectedEntity hit;
  const bool found = widget->pickNodesEdges(screenOf(1).x(), screenOf(1).y(), hit);

  main->deleteGlEntity("graph");
  main->addGlEntity(original, "graph");
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.getComplexEntityGraph(), overlay.graph.get());
  EXPECT_EQ(hit.getComplexEntityId(), overlay.nodes[0].id);
  EXPECT_EQ(widget->getScene()->getGlGraphComposite()->getGraph(), graph.graph.get());
}

TEST_F(GlMainWidgetTest, NodeScreenPositionAsksTheLocatorsOfTheDrawingInteractorOnly) {
  showGraph();
  const node n = graph.nodes[0];
  QPointF layoutPosition;
  ASSERT_TRUE(widget->nodeLayoutScreenPosition(n, layoutPosition));

  Tool tool;
  auto* component = new GLInteractorComponent();
  tool.push_back(component);
  widget->setNodeLocator(component, [n](node asked, QPointF& p) {
    if (asked != n) return false;
    p = QPointF(7, 9);
    return true;
  });

  QPointF p;
  ASSERT_TRUE(widget->nodeScreenPosition(n, p)); // not installed: the layout answers
  EXPECT_EQ(p, layoutPosition);

  tool.install(widget.get());
  ASSERT_TRUE(widget->nodeScreenPosition(n, p));
  EXPECT_EQ(p, QPointF(7, 9));
  ASSERT_TRUE(widget->nodeScreenPosition(graph.nodes[1], p)); // the locator declines: layout
  QPointF layout1;
  widget->nodeLayoutScreenPosition(graph.nodes[1], layout1);
  EXPECT_EQ(p, layout1);

  widget->removeNodeLocator(component);
  ASSERT_TRUE(widget->nodeScreenPosition(n, p));
  EXPECT_EQ(p, layoutPosition);

  EXPECT_FALSE(widget->nodeScreenPosition(node(12345), p)); // not in the graph
}

TEST_F(GlMainWidgetTest, LocatorIsForgottenWhenItsOwnerIsDestroyed) {
  showGraph();
  auto* first = new Tool();
  auto* component = new GLInteractorComponent();
  first->push_back(component);
  first->install(widget.get());
  widget->setNodeLocator(component, [](node, QPointF& p) {
    p = QPointF(1, 1);
    return true;
  });
  delete first; // deletes the component

  // A new component often takes the freed address: it must not inherit the old locator.
  Tool second;
  second.push_back(new GLInteractorComponent());
  second.install(widget.get());
  QPointF p;
  ASSERT_TRUE(widget->nodeScreenPosition(graph.nodes[0], p));
  EXPECT_NE(p, QPointF(1, 1));
}

// A large graph's frame, when the toolkit asks for it, is drawn in slices over several turns of
// the event loop into the kept picture: the finished picture is the frame drawn at once,
// translucent overlapping nodes and edges included (the order of the draws is kept); a change of
// the graph in the middle starts the frame anew, and a frame asked for at once meanwhile is whole.
class SlicedDrawing : public GlWidgetFixture {
protected:
  void SetUp() override {
    GlWidgetFixture::SetUp();
    std::vector<NodeLook> looks;
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < SIDE * SIDE; ++i) {
      looks.push_back({Coord(float(i % SIDE), float(i / SIDE), 0.f),
                       Color((i * 37) % 256, (i * 91) % 256, (i * 53) % 256, 150), 1.6f});
      if (i % SIDE > 0) links.emplace_back(i - 1, i);
      if (i >= SIDE) links.emplace_back(i - SIDE, i);
    }
    big = std::make_unique<TestGraph>(looks, links);
    widget->setSlicing(100, 600);
    widget->setGraph(big->graph.get());
  }
  /// Turns the event loop until the frame asked for is whole; the number of frames painted.
  int paintUntilWhole() {
    bool whole = false;
    int frames = 0;
    QMetaObject::Connection c = QObject::connect(widget.get(), &GlMainWidget::frameDrawn, [&] {
      ++frames;
      whole = !widget->isDrawingInSlices();
    });
    for (int turn = 0; turn < 5000 && !whole; ++turn)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(c);
    EXPECT_TRUE(whole);
    return frames;
  }
  QImage wholeFrame() {
    widget->setSceneCaching(false);
    const QImage image = widget->renderToImage();
    widget->setSceneCaching(true);
    return image;
  }
  static constexpr int SIDE = 30;
  std::unique_ptr<TestGraph> big;
};

TEST_F(SlicedDrawing, TheFinishedPictureIsTheFrameDrawnAtOnce) {
  struct Case {
    const char* name;
    double prepareMs; // 0: the geometry too is prepared over several turns
  };
  for (const Case& c : {Case{"drawn in slices", 30.0}, Case{"prepared and drawn in slices", 0.0}}) {
    SCOPED_TRACE(c.name);
    widget->setSlicing(100, 600, c.prepareMs);
    widget->setSceneCaching(false); // nothing kept from the case before
    widget->setSceneCaching(true);
    widget->centerScene();
    EXPECT_GT(paintUntilWhole(), 3);
    const QImage sliced = widget->renderToImage(); // the kept picture: the slices' work
    const QImage whole = wholeFrame();
    EXPECT_NE(whole.pixel(WIDTH / 2, HEIGHT / 2), qRgb(255, 255, 255)) << "the graph is drawn";
    EXPECT_TRUE(sliced == whole);
    // A new preparation for the next case: the graph changes.
    big->colors->setNodeValue(big->nodes[0], Color(1, 2, 3, 255));
  }
}

TEST_F(SlicedDrawing, AChangeMidwayStartsAnewAndAFrameAskedAtOnceIsWhole) {
  widget->centerScene();
  QCoreApplication::processEvents(); // the first slice
  ASSERT_TRUE(widget->isDrawingInSlices());
  for (int i = 0; i < SIDE * SIDE; i += 7) big->colors->setNodeValue(big->nodes[i], Color(0, 0, 0, 255));
  widget->update();
  paintUntilWhole();
  EXPECT_TRUE(widget->renderToImage() == wholeFrame()) << "the changed graph";

  for (int i = 3; i < SIDE * SIDE; i += 5) big->colors->setNodeValue(big->nodes[i], Color(250, 0, 0, 255));
  widget->update();
  QCoreApplication::processEvents();
  ASSERT_TRUE(widget->isDrawingInSlices());
  const QImage asked = widget->renderToImage();
  EXPECT_FALSE(widget->isDrawingInSlices());
  EXPECT_TRUE(asked == wholeFrame()) << "a frame asked for at once";
}

} // namespace
} // namespace zvr::test
