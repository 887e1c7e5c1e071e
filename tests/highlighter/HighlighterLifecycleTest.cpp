// The highlighter without the mouse: its meta-object, construction and copy, the Apply button,
// view changes, building and releasing the neighbourhood, and what the overlay looks like on
// screen (read back from the real GL widget).
#include "HighlighterTestSupport.h"

#include "host/core/BooleanProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/IntegerProperty.h"
#include "host/core/StringProperty.h"
#include "host/gui/View.h"
#include "host/core/GlyphShapes.h"
#include "host/ogl/GlGraphInputData.h"

#include <QElapsedTimer>
#include <QMetaMethod>

namespace zvr::test {
namespace {

// Pins the names Qt looks up at run time. A slot that is renamed, added, reordered or made
// non-public changes the meta-object and fails here.
TEST(NeighborhoodHighlighterMetaObject, ClassNameSlotsAndNothingElse) {
  const QMetaObject& mo = NeighborhoodHighlighter::staticMetaObject;
  EXPECT_STREQ(mo.className(), "zvr::NeighborhoodHighlighter");
  EXPECT_EQ(mo.superClass(), &GLInteractorComponent::staticMetaObject);
  // methodOffset() skips the inherited methods, so the difference counts just those this class
  // declares itself. The ASSERT matters because the next two lines index them.
  ASSERT_EQ(mo.methodCount() - mo.methodOffset(), 2);
  const QMetaMethod first = mo.method(mo.methodOffset());
  const QMetaMethod second = mo.method(mo.methodOffset() + 1);
  EXPECT_EQ(first.methodSignature(), "updateNeighborhoodGraph()");
  EXPECT_EQ(second.methodSignature(), "morphCircleAlphaAnimStep(int)");
  for (const QMetaMethod& m : {first, second}) {
    EXPECT_EQ(m.methodType(), QMetaMethod::Slot);
    EXPECT_EQ(m.access(), QMetaMethod::Public);
  }
  EXPECT_EQ(second.parameterNames(), QList<QByteArray>({"animStep"}));
  // A count equal to its offset means the class adds none of its own. The same holds for the
  // enumerators and class infos below.
  EXPECT_EQ(mo.propertyCount(), mo.propertyOffset());
  EXPECT_EQ(mo.enumeratorCount(), mo.enumeratorOffset());
  EXPECT_EQ(mo.classInfoCount(), mo.classInfoOffset());

  NeighborhoodHighlighter h;
  EXPECT_EQ(h.qt_metacast("zvr::NeighborhoodHighlighter"), &h);
  // A cast to a base class name is answered further up the inheritance chain. An unknown name runs
  // off the end of that chain and gives null.
  EXPECT_NE(h.qt_metacast("zvr::GLInteractorComponent"), nullptr);
  EXPECT_EQ(h.qt_metacast("NoSuchClass"), nullptr);
}

// The state a new component starts from: distance 1, alpha 200, invalid nodes and null pointers.
// Every entry point tried here has to cope with it, with neither a view nor a panel set.
TEST(NeighborhoodHighlighterAlone, FreshComponentDrawsNothingAndIgnoresApply) {
  NeighborhoodHighlighter h;
  NeighborhoodHighlighterTestAccess access{&h};
  EXPECT_TRUE(access.hasNoObjects());
  EXPECT_FALSE(access.centre().isValid());
  EXPECT_FALSE(access.target().isValid());
  EXPECT_FALSE(access.selected().isValid());
  EXPECT_FALSE(access.locked());
  EXPECT_FALSE(access.brought());
  EXPECT_EQ(access.dist(), 1u);
  EXPECT_EQ(access.alpha(), 200);
  EXPECT_EQ(access.circleCenter(), Coord(0, 0, 0));
  EXPECT_EQ(access.originalGraph(), nullptr);
  EXPECT_EQ(access.glWidget(), nullptr);
  EXPECT_EQ(access.panel(), nullptr);
  EXPECT_FALSE(access.circleBB().isValid());
  // With no neighbourhood, draw() has to succeed without using the widget, which is null here. The
  // null camera on the next line shows that it did not get as far as setting one up.
  EXPECT_TRUE(h.draw(nullptr));
  EXPECT_EQ(access.camera(), nullptr);
  h.updateNeighborhoodGraph(); // nothing to rebuild, no widget to redraw
  EXPECT_TRUE(access.hasNoObjects());
  QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_FALSE(h.eventFilter(nullptr, &move)); // no view yet: inert
}

// Frame counts of zero or below skip the animation and set the end alpha directly, so 200 to 40
// over 0 frames gives 40 and 40 to 90 over -3 frames gives 90.
TEST(NeighborhoodHighlighterAlone, ZeroFrameFadeEndsAtOnceAtTheEndAlpha) {
  NeighborhoodHighlighter h;
  NeighborhoodHighlighterTestAccess access{&h};
  QElapsedTimer timer;
  timer.start();
  access.fade(200, 40, 0);
  EXPECT_EQ(access.alpha(), 40);
  access.fade(40, 90, -3);
  EXPECT_EQ(access.alpha(), 90);
  // Both fades together must take less time than one 40-frame fade, which the pixel test further
  // down expects to last at least 450 ms.
  EXPECT_LT(timer.elapsed(), 400);
  h.morphCircleAlphaAnimStep(7); // a frame of a zero-frame fade: the end alpha, no division
  EXPECT_EQ(access.alpha(), 90);
}

// The alpha of a frame is from + (to - from) * frame / frames, cut to an integer. The step is
// called directly, so no timer is involved.
TEST(NeighborhoodHighlighterAlone, FadeFramesTruncate) {
  NeighborhoodHighlighter h;
  NeighborhoodHighlighterTestAccess access{&h};
  struct Row {
    unsigned char from, to;
    int frames, frame;
    unsigned char expected;
  };
  // From 0 to 255, frame 1 of 40 is 6.375 and gives 6. From 255 to 0 it is 248.625 and gives 248,
  // which shows that the final value is cut, not the step: 255 - 6 would be 249. Frame 80 of 0 to
  // 200 would be 400 and is held at 255.
  const std::vector<Row> rows = {
      {200, 0, 40, 20, 100}, {200, 0, 40, 40, 0},   {200, 0, 40, 0, 200}, {0, 255, 40, 1, 6},
      {255, 0, 40, 1, 248},  {0, 200, 40, 39, 195}, {0, 200, 40, 40, 200},
      {0, 200, 40, 80, 255}, // beyond the range: clamped, never wrapped
  };
  for (const Row& r : rows) {
    // Sets the ends and length of a fade without running it, so each row can ask for one single
    // frame.
    access.setFade(r.from, r.to, r.frames);
    h.morphCircleAlphaAnimStep(r.frame);
    // The casts to int make a failure print numbers. An unsigned char would be streamed as a
    // character.
    EXPECT_EQ(int(access.alpha()), int(r.expected)) << int(r.from) << "->" << int(r.to) << " frame " << r.frame;
  }
}

// A clone starts like a new component apart from its panel, and it is connected to that panel's
// Apply button as well. The original's objects must not be shared, or two components would release
// them.
TEST(NeighborhoodHighlighterAlone, CopySharesOnlyThePanel) {
  NeighborhoodHighlighterConfigWidget panel(nullptr);
  NeighborhoodHighlighter original;
  original.setConfigWidget(&panel);
  // clone() hands over a raw pointer that the caller has to delete, hence the unique_ptr.
  std::unique_ptr<InteractorComponent> copy(original.clone());
  auto* h = qobject_cast<NeighborhoodHighlighter*>(copy.get());
  ASSERT_NE(h, nullptr);
  NeighborhoodHighlighterTestAccess access{h};
  EXPECT_EQ(access.panel(), &panel);
  EXPECT_TRUE(access.hasNoObjects());
  EXPECT_EQ(access.dist(), 1u);
  EXPECT_EQ(access.alpha(), 200);
  EXPECT_EQ(access.glWidget(), nullptr);
  panel.applyButton->click(); // the copy has no central node: nothing happens
  EXPECT_TRUE(access.hasNoObjects());
}

TEST(NeighborhoodHighlighterAlone, PanelDeletedBeforeANewOneIsGiven) {
  NeighborhoodHighlighter h;
  auto panel = std::make_unique<NeighborhoodHighlighterConfigWidget>(nullptr);
  h.setConfigWidget(panel.get());
  // Destroying the panel makes Qt drop its connections, while the highlighter has not been told.
  // The next setConfigWidget() must therefore not reach through the old pointer.
  panel.reset();
  NeighborhoodHighlighterConfigWidget other(nullptr);
  h.setConfigWidget(&other); // drops a connection that is already gone
  other.applyButton->click();
  EXPECT_EQ(NeighborhoodHighlighterTestAccess{&h}.panel(), &other);
}

using Lifecycle = HighlighterFixture;

// Calls build() directly and checks each object it makes against the graph on screen: two working
// properties with their backups, an empty circle layout, and a composite that mixes own and shared
// properties.
TEST_F(Lifecycle, BuildCreatesTheObjectsWithTheShownValues) {
  ASSERT_TRUE(move(emptyPoint())); // an event reads the shown graph
  EXPECT_EQ(access.originalGraph(), graph.graph.get());
  // build() needs the shown graph to be known already, which is why a mouse move over an empty
  // point comes first.
  access.build(nodeOf(C));
  ASSERT_TRUE(access.hasObjects());
  EXPECT_EQ(access.centre(), nodeOf(C));
  EXPECT_EQ(access.camera(), nullptr); // made by the first draw
  EXPECT_EQ(access.circleCenter(), Coord(0, 0, 0));
  // All edges, distance 1: C, A, B, D and the edges among them.
  std::vector<node> nodes;
  for (node n : iterate(access.view()->getNodes())) nodes.push_back(n);
  EXPECT_EQ(nodes.size(), 4u);
  for (node n : nodes) {
    EXPECT_EQ(access.layout()->getNodeValue(n), graph.layout->getNodeValue(n));
    EXPECT_EQ(access.originalLayout()->getNodeValue(n), graph.layout->getNodeValue(n));
    EXPECT_EQ(access.colors()->getNodeValue(n), graph.colors->getNodeValue(n));
    EXPECT_EQ(access.backupColors()->getNodeValue(n), graph.colors->getNodeValue(n));
  }
  // Edge bends are copied along with the node positions, so the curve of C->A survives in the
  // working layout.
  EXPECT_EQ(access.layout()->getEdgeValue(graph.edges[0]), std::vector<Coord>({Coord(5, 1, 0)}));
  EXPECT_EQ(access.colors()->getEdgeValue(graph.edges[0]), Color(120, 120, 120));
  // The circle layout exists after a build but holds no positions yet. computeCircle() fills it
  // in.
  int nonDefault = 0;
  for (node n : iterate(access.circleLayout()->getNonDefaultValuatedNodes())) (void)n, ++nonDefault;
  EXPECT_EQ(nonDefault, 0);
  // Unnamed and unregistered.
  EXPECT_EQ(access.layout()->getName(), "");
  EXPECT_EQ(access.colors()->getName(), "");
  // The own colour property defaults to opaque black.
  EXPECT_EQ(access.colors()->getNodeDefaultValue(), Color(0, 0, 0, 255));

  // The composite draws the neighbourhood with its own layout and colours and the shown
  // graph's other properties, shared.
  GlGraphInputData* data = access.composite()->getInputData();
  GlGraphInputData* shown = widget->getScene()->getGlGraphComposite()->getInputData();
  EXPECT_EQ(access.composite()->getGraph(), access.view());
  // These are pointer comparisons. Layout and colours must be the highlighter's own objects,
  // because it changes them without touching the graph on screen.
  EXPECT_EQ(data->getElementLayout(), access.layout());
  EXPECT_EQ(data->getElementColor(), access.colors());
  // From here on the pointers must equal those of the shown graph. A copy with equal values would
  // fail, and it would also miss later changes to the graph.
  EXPECT_EQ(data->getElementBorderColor(), shown->getElementBorderColor());
  EXPECT_EQ(data->getElementBorderWidth(), shown->getElementBorderWidth());
  EXPECT_EQ(data->getElementLabel(), shown->getElementLabel());
  EXPECT_EQ(data->getElementLabelColor(), shown->getElementLabelColor());
  EXPECT_EQ(data->getElementLabelPosition(), shown->getElementLabelPosition());
  EXPECT_EQ(data->getElementRotation(), shown->getElementRotation());
  EXPECT_EQ(data->getElementSelected(), shown->getElementSelected());
  EXPECT_EQ(data->getElementShape(), shown->getElementShape());
  EXPECT_EQ(data->getElementSize(), shown->getElementSize());
  EXPECT_EQ(data->getElementTexture(), shown->getElementTexture());
  EXPECT_EQ(data->getElementFont(), shown->getElementFont());
  EXPECT_EQ(data->getElementFontSize(), shown->getElementFontSize());
  EXPECT_EQ(data->getElementSrcAnchorShape(), shown->getElementSrcAnchorShape());
  EXPECT_EQ(data->getElementSrcAnchorSize(), shown->getElementSrcAnchorSize());
  EXPECT_EQ(data->getElementTgtAnchorShape(), shown->getElementTgtAnchorShape());
  EXPECT_EQ(data->getElementTgtAnchorSize(), shown->getElementTgtAnchorSize());
}

// A build always releases the previous neighbourhood first. Given an invalid node it stops there,
// so build(node()) amounts to a release that also clears the central node.
TEST_F(Lifecycle, BuildingAgainRenewsAndTheInvalidNodeOnlyReleases) {
  ASSERT_TRUE(move(screenOf(C)));
  ASSERT_TRUE(access.hasObjects());
  // The camera is made by the first draw, so without this redraw there would be none whose release
  // could be checked.
  widget->redraw();
  ASSERT_NE(access.camera(), nullptr);
  // Spoils the working copies on purpose. The second build must bring back the graph's values,
  // here (10, 0, 0) for A, and not carry over the old ones.
  access.layout()->setNodeValue(nodeOf(A), Coord(99, 99, 0));
  access.colors()->setNodeValue(nodeOf(A), Color(1, 2, 3));
  access.build(nodeOf(C));
  ASSERT_TRUE(access.hasObjects());
  EXPECT_EQ(access.camera(), nullptr); // released with the old neighbourhood
  EXPECT_EQ(access.layout()->getNodeValue(nodeOf(A)), Coord(10, 0, 0));
  EXPECT_EQ(access.colors()->getNodeValue(nodeOf(A)), graph.colors->getNodeValue(nodeOf(A)));

  const Coord centerBefore = access.circleCenter();
  access.build(node());
  EXPECT_TRUE(access.hasNoObjects());
  EXPECT_FALSE(access.centre().isValid());
  // A release leaves the circle centre where it was, while the nodes and objects are reset.
  EXPECT_EQ(access.circleCenter(), centerBefore);
  access.cleanup();
  access.cleanup(); // twice: harmless
  EXPECT_TRUE(access.hasNoObjects());
}

// Sizes are shared with the shown graph, so a change shows at once. The layout was copied when the
// neighbourhood was built, so A stays at (10, 0, 0) until the next build.
TEST_F(Lifecycle, LaterChangesOfSharedPropertiesShowButMovesDoNot) {
  ASSERT_TRUE(move(screenOf(C)));
  graph.sizes->setNodeValue(nodeOf(A), Size(5, 5, 5));
  graph.layout->setNodeValue(nodeOf(A), Coord(12, 3, 0));
  EXPECT_EQ(access.composite()->getInputData()->getElementSize()->getNodeValue(nodeOf(A)), Size(5, 5, 5));
  EXPECT_EQ(access.layout()->getNodeValue(nodeOf(A)), Coord(10, 0, 0));
}

TEST_F(Lifecycle, ApplyRebuildsWithThePanelsNewSettings) {
  ASSERT_TRUE(move(screenOf(C)));
  ASSERT_EQ(access.view()->nodes().size(), 4u);
  panel->outputEdgesRB->setChecked(true);
  // Counted after the radio button is set, so the one frame expected below belongs to the click on
  // Apply.
  const int before = frames->count();
  panel->applyButton->click();
  EXPECT_EQ(framesSince(before), 1);
  ASSERT_TRUE(access.hasObjects());
  // D has an edge to C but none from it, so with outgoing edges the four nodes shrink to three.
  EXPECT_EQ(access.view()->getNeighborsType(), NodeNeighborhoodView::OUT_NEIGHBORS);
  EXPECT_EQ(access.view()->nodes().size(), 3u); // C, A, B: D only points at C
  EXPECT_FALSE(access.view()->isElement(nodeOf(D)));
}

// Counts frames to tell how many connections are live: one click on the current panel must give
// exactly one redraw, whatever setConfigWidget() and clone() did before.
TEST_F(Lifecycle, ApplyIsConnectedOnceToTheCurrentPanelOnly) {
  ASSERT_TRUE(move(screenOf(C)));
  int before = frames->count();
  panel->applyButton->click();
  EXPECT_EQ(framesSince(before), 1); // one rebuild, one redraw
  // Giving the same panel again must not leave a second connection next to the first, or one click
  // would rebuild twice.
  highlighter->setConfigWidget(panel.get()); // the same panel again
  before = frames->count();
  panel->applyButton->click();
  EXPECT_EQ(framesSince(before), 1);

  std::unique_ptr<InteractorComponent> copy(highlighter->clone());
  before = frames->count();
  panel->applyButton->click(); // reaches the copy too, which has nothing to rebuild
  EXPECT_EQ(framesSince(before), 1);
  EXPECT_TRUE(NeighborhoodHighlighterTestAccess{qobject_cast<NeighborhoodHighlighter*>(copy.get())}.hasNoObjects());
  // The copy listens to the same button, so it goes before the panels are swapped and the counts
  // below concern the original alone.
  copy.reset();

  NeighborhoodHighlighterConfigWidget other(nullptr);
  highlighter->setConfigWidget(&other);
  before = frames->count();
  panel->applyButton->click();
  // The old panel must be disconnected. The counter is not restarted after this, so the 1 expected
  // below is the total of both clicks.
  EXPECT_EQ(framesSince(before), 0);
  other.applyButton->click();
  EXPECT_EQ(framesSince(before), 1);
  // `other` is local to this test and the highlighter outlives it, so the fixture's panel is put
  // back before `other` is destroyed.
  highlighter->setConfigWidget(panel.get());
}

// Without a central node the update returns before it asks for a redraw, so Apply costs no frame
// on a graph nobody has pointed at.
TEST_F(Lifecycle, ApplyWithoutCentralNodeRequestsNoRedraw) {
  const int before = frames->count();
  panel->applyButton->click();
  EXPECT_EQ(framesSince(before), 0);
  EXPECT_TRUE(access.hasNoObjects());
}

TEST_F(Lifecycle, FirstEventTurnsTrackingOnAndOffersTheDoubleProperties) {
  auto* degree = graph.graph->getLocalProperty<DoubleProperty>("degree");
  graph.graph->getLocalProperty<IntegerProperty>("rank");
  graph.graph->getLocalProperty<StringProperty>("name");
  graph.graph->getLocalProperty<DoubleProperty>("weight");
  (void)degree;
  // Start again as after a view change, with a fresh panel.
  NeighborhoodHighlighterConfigWidget fresh(nullptr);
  highlighter->setConfigWidget(&fresh);
  // A view change makes the highlighter forget its graph, so the next event runs the one-time
  // setup again, this time on the fresh panel.
  highlighter->viewChanged(view.get());
  // Switched off by hand, so that finding it on afterwards proves the event filter did it.
  widget->setMouseTracking(false);
  QEvent paint(QEvent::Paint); // any event will do
  // The setup must not swallow the event that triggers it: false lets the widget go on and handle
  // the paint.
  EXPECT_FALSE(filter(paint));
  EXPECT_TRUE(widget->hasMouseTracking());
  QStringList offered;
  for (int i = 0; i < fresh.propertyName->count(); ++i) offered << fresh.propertyName->itemText(i);
  // In the order of the graph's walk; every "double", nothing else.
  QStringList expected;
  // The expected list is built by the same walk over the properties, so the order is compared too.
  // Properties the graph already had are covered without being named here.
  for (const std::string& name : iterate(graph.graph->getProperties()))
    if (graph.graph->getProperty(name)->getTypename() == "double") expected << QString::fromStdString(name);
  EXPECT_EQ(offered, expected);
  // Guards the comparison above, which would also pass if both lists were empty.
  EXPECT_TRUE(offered.contains("degree"));
  EXPECT_TRUE(offered.contains("weight"));
  EXPECT_FALSE(offered.contains("rank"));
  // Not again on later events.
  EXPECT_FALSE(filter(paint));
  // The setup must not repeat on each event, as that would add every name to the list again.
  EXPECT_EQ(fresh.propertyName->count(), expected.size());
  highlighter->setConfigWidget(panel.get());
}

// A view whose widget is a plain QWidget, so the highlighter finds no GL widget in it.
class NotAGlView : public View {
public:
  std::string name() const override { return "Other view"; }
  QWidget* widget() override { return &plain; }
  QWidget plain;
};

// A view change drops the graph and widget pointers but keeps the neighbourhood. Until a GL view
// returns, events are passed on and drawing does nothing.
TEST_F(Lifecycle, ViewChangeKeepsTheNeighbourhoodAndAnotherKindOfViewLeavesItInert) {
  ASSERT_TRUE(move(screenOf(C)));
  ASSERT_TRUE(access.hasObjects());
  highlighter->viewChanged(view.get());
  EXPECT_EQ(access.originalGraph(), nullptr);
  EXPECT_EQ(access.glWidget(), widget);
  EXPECT_TRUE(access.hasObjects());

  NotAGlView other;
  // A foreign view and no view at all must behave alike. The casts give both entries the type
  // View*, which the braced list needs.
  for (View* v : {static_cast<View*>(&other), static_cast<View*>(nullptr)}) {
    highlighter->viewChanged(v);
    EXPECT_EQ(access.glWidget(), nullptr);
    EXPECT_FALSE(move(screenOf(A)));
    EXPECT_FALSE(press(screenOf(A)));
    EXPECT_FALSE(wheel(screenOf(A), 120));
    EXPECT_TRUE(highlighter->draw(widget));
    // Nothing to compare here: the call has to return although a central node is set and there is
    // no widget to redraw.
    highlighter->updateNeighborhoodGraph();
  }
  // Back in the GL view: the same graph is shown, the neighbourhood is still there.
  highlighter->viewChanged(view.get());
  // This event reads the graph again. It is the same graph as before, so the neighbourhood is
  // kept.
  EXPECT_TRUE(move(screenOf(C)));
  EXPECT_TRUE(access.hasObjects());
  EXPECT_EQ(access.centre(), nodeOf(C));
}

TEST_F(Lifecycle, DestroyingReleasesEverything) {
  ASSERT_TRUE(move(screenOf(C)));
  // Makes the camera exist, so that its release is covered along with the other objects.
  widget->redraw();
  ASSERT_NE(access.camera(), nullptr);
  // The sanitizer build reports anything not released here.
  view.reset();
  highlighter = nullptr;
}

// ---- pixels --------------------------------------------------------------------------------

class Overlay : public HighlighterFixture {
protected:
  static Color colorOf(QRgb p) { return Color(qRed(p), qGreen(p), qBlue(p)); }
  // Takes a point in scene coordinates and maps it to a widget pixel, which is also the pixel of
  // the rendered image.
  QRgb pixelAt(const QImage& image, const Coord& scenePoint) const {
    const QPoint p = screenOfScene(scenePoint);
    return image.pixel(p);
  }
  // The reddest pixel around a point: a thin line may fall between pixel centres.
  int maxRedAround(const QImage& image, const QPoint& p) const {
    // Searches a square of 5 by 5 pixels. The point must lie at least two pixels inside the image.
    int best = 0;
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy) best = std::max(best, qRed(image.pixel(p.x() + dx, p.y() + dy)));
    return best;
  }
};

// The disc is black with alpha 200, so white under it becomes 255 - 200 = 55. The sample (-6, -6)
// is about 8.5 from C and thus inside radius 12, while (-17, -17) is about 24 away.
TEST_F(Overlay, DiscDimsTheSceneUnderItAndLeavesTheRestAlone) {
  const QImage before = widget->renderToImage();
  ASSERT_TRUE(move(screenOf(C)));
  const QImage after = widget->renderToImage();
  // Radius 12 around C (10 + width 2): inside, away from every node and edge.
  const Coord inside(-6, -6, 0), outside(-17, -17, 0);
  EXPECT_TRUE(sameColor(pixelAt(before, inside), Color(255, 255, 255)));
  EXPECT_TRUE(sameColor(pixelAt(after, inside), Color(55, 55, 55), 4)) << std::hex << pixelAt(after, inside);
  EXPECT_TRUE(sameColor(pixelAt(after, outside), Color(255, 255, 255))) << std::hex << pixelAt(after, outside);
  // F is outside the disc: untouched.
  EXPECT_EQ(pixelAt(after, graph.layout->getNodeValue(nodeOf(F))), pixelAt(before, graph.layout->getNodeValue(nodeOf(F))));
}

// The neighbourhood is drawn over the disc, so its nodes must not come out dimmed like the scene
// below.
TEST_F(Overlay, NeighbourhoodNodesShowInTheirColoursOnTheDisc) {
  ASSERT_TRUE(move(screenOf(C)));
  const QImage image = widget->renderToImage();
  for (int i : {C, A, B, D}) {
    const QRgb pixel = image.pixel(screenOf(i));
    EXPECT_TRUE(sameColor(pixel, onDisc(graph.colors->getNodeValue(nodeOf(i))), 6))
        << "node " << i << " " << std::hex << pixel;
  }
}

// The neighbourhood's edges on the disc, black (the usual default, which the disc would swallow)
// and white (which reads already and must stay exactly as it is).
struct EdgeContrastCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  Color edge;
  // True when the edge must come out in exactly the given colour, with no lightening.
  bool unchanged;
};

class OverlayEdgeContrast : public Overlay, public ::testing::WithParamInterface<EdgeContrastCase> {};

TEST_P(OverlayEdgeContrast, EdgesReadOnTheDisc) {
  // Set before the mouse moves, because the neighbourhood copies the colours when it is built.
  graph.colors->setAllEdgeValue(GetParam().edge);
  GlGraphRenderingParameters parameters = widget->getScene()->getGlGraphComposite()->getRenderingParameters();
  // A wide line without arrows or smoothing makes the sampled pixel pure edge colour. The exact
  // comparison below would fail on a blended one.
  parameters.setEdgeWidth(5);
  parameters.setEdgeArrows(false);
  parameters.setAntialiased(false);
  widget->getScene()->getGlGraphComposite()->setRenderingParameters(parameters);
  ASSERT_TRUE(move(screenOf(C)));
  const QImage image = widget->renderToImage();
  // The contrast is measured against the disc as drawn. The next line makes sure that this pixel
  // really is bare disc.
  const Color under = colorOf(pixelAt(image, Coord(-6, -6, 0))); // the disc away from everything
  EXPECT_TRUE(sameColor(pixelAt(image, Coord(-6, -6, 0)), disc(), 2));
  // Midway along C->B (no bend) and D->C.
  for (const Coord& onEdge : {Coord(0, 5, 0), Coord(-5, 0, 0)}) {
    const Color drawn = colorOf(pixelAt(image, onEdge));
    EXPECT_GE(contrastRatio(drawn, under), 2.95) << drawn << " on " << under;
    if (GetParam().unchanged) {
      EXPECT_EQ(drawn, GetParam().edge);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, OverlayEdgeContrast,
                         ::testing::Values(EdgeContrastCase{"black", Color(0, 0, 0), false},
                                           EdgeContrastCase{"white", Color(255, 255, 255), true},
                                           EdgeContrastCase{"darkBlue", Color(0, 0, 139), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Overlay, LabelsBesideTheirNodesReadOnTheDisc) {
  // Labels below their nodes: off their fills, over whatever the scene has there.
  StringProperty* labels = widget->getScene()->getGlGraphComposite()->getInputData()->getElementLabel();
  IntegerProperty* positions = widget->getScene()->getGlGraphComposite()->getInputData()->getElementLabelPosition();
  // The shown graph's label properties are shared with the overlay, so setting them here labels
  // the neighbourhood too.
  for (int i : {C, A, B, D}) {
    labels->setNodeValue(nodeOf(i), "WWWW");
    positions->setNodeValue(nodeOf(i), LabelPosition::BOTTOM);
  }
  ASSERT_TRUE(move(screenOf(C)));
  const QImage image = widget->renderToImage();
  // Below A: its label's plate, of the disc's colour, and ink that reads on it.
  const QPoint below = screenOfScene(Coord(10, -1.4f, 0));
  // Starts with the two limits swapped, so the first pixel read sets both. The scan goes downwards
  // from just below A, since y grows downwards in the image.
  int darkest = 255, lightest = 0;
  for (int dx = -12; dx <= 12; ++dx)
    for (int dy = 0; dy <= 14; ++dy) {
      const int grey = qGray(image.pixel(below.x() + dx, below.y() + dy));
      darkest = std::min(darkest, grey);
      lightest = std::max(lightest, grey);
    }
  // The disc over white has grey 55, so 60 leaves a little room.
  EXPECT_LE(darkest, 60);
  // Black ink is lightened to read on its plate (antialiased glyphs fall a little short of it).
  EXPECT_GE(contrastRatio(Color(lightest, lightest, lightest), Color(darkest, darkest, darkest)), 2.5)
      << darkest << " " << lightest;
}

// The red channel tells the edge apart only because the disc has dimmed the white around it to 55.
// Over bare white it would read 255 everywhere.
TEST_F(Overlay, EdgesGoWhenDisplayEdgesIsOff) {
  graph.colors->setAllEdgeValue(Color(255, 0, 0));
  GlGraphRenderingParameters parameters = widget->getScene()->getGlGraphComposite()->getRenderingParameters();
  parameters.setEdgeWidth(3);
  parameters.setEdgeArrows(false);
  widget->getScene()->getGlGraphComposite()->setRenderingParameters(parameters);
  ASSERT_TRUE(move(screenOf(C)));
  const QPoint onEdge = screenOfScene(Coord(0, 5, 0)); // C->B, no bend
  const QImage withEdges = widget->renderToImage();
  EXPECT_GT(maxRedAround(withEdges, onEdge), 200);
  // Takes effect on the next render, without a click on Apply.
  panel->displayEdgesCB->setChecked(false);
  const QImage withoutEdges = widget->renderToImage();
  EXPECT_LT(maxRedAround(withoutEdges, onEdge), 100); // only the dimmed edge of the scene below
  // Nodes are still drawn.
  EXPECT_TRUE(sameColor(withoutEdges.pixel(screenOf(B)), onDisc(graph.colors->getNodeValue(nodeOf(B))), 6));
}

TEST_F(Overlay, FadeShowsItsFramesAndEndsAtTheEndAlpha) {
  ASSERT_TRUE(move(screenOf(C)));
  std::vector<int> seen;
  QObject context;
  // The context object is declared after `seen` and so destroyed before it, which cuts the
  // connection before the lambda's references go stale.
  QObject::connect(widget, &GlMainWidget::frameDrawn, &context, [&] { seen.push_back(access.alpha()); });
  QElapsedTimer timer;
  timer.start();
  access.fade(200, 0, 40);
  EXPECT_GE(timer.elapsed(), 450); // returns only when the time line has stopped
  EXPECT_EQ(access.alpha(), 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 0);
  // Less or equal, because a frame may be drawn twice with the same alpha.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
  // Every value is a frame's truncated value: 200 - 5 * frame.
  for (int v : seen) EXPECT_EQ(v % 5, 0) << v;

  // With alpha 100 the inside reads 255 - 100 = 155 over white.
  access.setFade(200, 100, 40);
  highlighter->morphCircleAlphaAnimStep(40);
  const QImage image = widget->renderToImage();
  EXPECT_TRUE(sameColor(image.pixel(screenOfScene(Coord(-6, -6, 0))), Color(155, 155, 155), 4));
  access.fade(100, 200, 40);
  EXPECT_EQ(access.alpha(), 200);
}

// Checks the disc's radius against a layout worked out by hand: it is the distance to the farthest
// node plus that node's size.
TEST_F(Overlay, DiscFollowsTheWorkingLayout) {
  // The worked example: C at the origin of size 2, neighbours at 8 and 16 along x.
  TestGraph line({{Coord(0, 0, 0), Color(200, 0, 0), 2.f},
                  {Coord(8, 0, 0), Color(0, 200, 0), 1.f},
                  {Coord(16, 0, 0), Color(0, 0, 200), 1.f}},
                 {{0, 1, {Coord(4, 4, 0)}}, {1, 2, {Coord(10, 1, 0), Coord(12, 1, 0)}}});
  view->setGraph(line.graph.get());
  frameGraph();
  // Both settings are made before the move that builds. Outgoing edges up to distance 2 lead from
  // node 0 over node 1 to node 2, hence three nodes.
  panel->outputEdgesRB->setChecked(true);
  access.setDist(2);
  ASSERT_TRUE(move(screenOfScene(Coord(0, 0, 0))));
  ASSERT_EQ(access.centre(), line.nodes[0]);
  ASSERT_EQ(access.view()->nodes().size(), 3u);
  // The farthest node is at 16 and has size 1, which gives 17.
  EXPECT_FLOAT_EQ(access.radius(access.layout()), 17.f);
  access.computeCircle();
  EXPECT_EQ(access.circleLayout()->getNodeValue(line.nodes[1]), Coord(2, 0, 0));
  EXPECT_EQ(access.circleLayout()->getNodeValue(line.nodes[2]), Coord(4, 0, 0));
  // Both bends of this edge move to one point, but there are still two of them.
  EXPECT_EQ(access.circleLayout()->getEdgeValue(line.edges[1]), std::vector<Coord>(2, Coord(1, 0, 0)));
  // The circle layout reaches 4 + 1 = 5 and the original one 16 + 1 = 17, and the boxes are
  // squares around the centre with those half sides.
  EXPECT_EQ(access.circleBB()[0], Coord(-5, -5, 0));
  EXPECT_EQ(access.originalBB()[1], Coord(17, 17, 0));
  *access.layout() = *access.circleLayout();
  // With the circle layout copied into the working layout the radius falls from 17 to 5, so it is
  // taken from the layout passed in and not remembered from the build.
  EXPECT_FLOAT_EQ(access.radius(access.layout()), 5.f);
  view->setGraph(graph.graph.get()); // before `line` goes, and let the highlighter notice
  move(emptyPoint());
  // An event that finds a different graph in the view releases the neighbourhood, which still
  // belonged to `line`.
  EXPECT_TRUE(access.hasNoObjects());
}

} // namespace
} // namespace zvr::test
