// Drawing tests: a real GL context (under Xvfb in CI), pixels read back and checked at the
// positions the camera computes.
#include "host/ogl/GlCircle.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/LegibleColor.h"
#include "host/core/GlyphShapes.h"

#include "OglTestSupport.h"

#include <QTemporaryDir>

#include <GL/gl.h>

#include <gtest/gtest.h>

namespace zvr {
namespace {

// Checks below spell these out as channel values: red nodes as 255, 0, 0 and green edges as 0,
// 160, 0. A change to a constant here needs the same change in those literals.
const Color red(255, 0, 0), blue(0, 0, 255), green(0, 160, 0), black(0, 0, 0), pale(200, 220, 255);

// A 200 x 200 canvas; the camera is centred on (0.5, 0.5) at zoom 1 so that scene point (x, y)
// is the centre of pixel (99 + x, 100 - y).
class Drawing : public ::testing::Test {
protected:
  // Runs before each test body. A failed ASSERT here is fatal, so GoogleTest skips the body and
  // the property pointers are not used while still null. The node and edge defaults set at the end
  // apply to elements that tests add later; a test then overrides single values.
  void SetUp() override {
    // Comes first because the viewport, camera and drawing calls below depend on a working
    // context.
    ASSERT_TRUE(canvas.isReady()) << "no GL context with a stencil framebuffer";
    scene.setViewport(0, 0, canvas.width, canvas.height);
    scene.getLayer("Main")->getCamera().setCenter(Coord(0.5f, 0.5f));
    border = g.graph->getLocalProperty<ColorProperty>(propertyNames::BORDER_COLOR);
    borderWidth = g.graph->getLocalProperty<DoubleProperty>(propertyNames::BORDER_WIDTH);
    label = g.graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
    labelColor = g.graph->getLocalProperty<ColorProperty>(propertyNames::LABEL_COLOR);
    labelPosition = g.graph->getLocalProperty<IntegerProperty>(propertyNames::LABEL_POSITION);
    fontSize = g.graph->getLocalProperty<IntegerProperty>(propertyNames::FONT_SIZE);
    selected = g.graph->getLocalProperty<BooleanProperty>(propertyNames::SELECTED);
    tgtAnchorSize = g.graph->getLocalProperty<SizeProperty>(propertyNames::TGT_ANCHOR_SIZE);
    g.color->setAllNodeValue(red);
    g.color->setAllEdgeValue(green);
    border->setAllNodeValue(blue);
    // Borders start at width 0, so a test that compares fill colours near a node's rim sees no
    // blue unless it asks for a border itself.
    borderWidth->setAllNodeValue(0.0);
    labelColor->setAllNodeValue(black);
    fontSize->setAllNodeValue(16);
  }

  // Pixel (column, row) showing the scene point.
  int px(float x) { return 99 + int(std::lround(x)); }
  // Image rows grow downwards while scene y grows upwards, hence the subtraction: y = -20 gives
  // row 120 and y = 20 gives row 80. When a box is passed as two corners, the larger y therefore
  // comes first, as in py(2) to py(-2), rows 98 to 102.
  int py(float y) { return 100 - int(std::lround(y)); }

  // Draws one frame of the given composite and returns its pixels. glFinish makes the queued GL
  // work complete before the read. The composite is detached afterwards because callers usually
  // pass a local object, which would otherwise leave the scene pointing at a destroyed one. Its
  // statistics can still be read after the call.
  QImage draw(GlGraphComposite& composite) {
    scene.setGlGraphComposite(&composite);
    scene.draw();
    glFinish();
    QImage image = canvas.read();
    scene.setGlGraphComposite(nullptr);
    return image;
  }
  // Draws the fixture's graph with the default rendering parameters, through a new composite that
  // lasts for this call. Tests that change parameters or read draw statistics build their own
  // composite and use the other overload.
  QImage draw() {
    GlGraphComposite composite(g.graph.get());
    return draw(composite);
  }
  GlGraphRenderingParameters& params(GlGraphComposite& c) {
    storedParameters = c.getRenderingParameters();
    return storedParameters;
  }

  // Declared first on purpose: members are destroyed in reverse order, so the canvas exists before
  // the graph and the scene are built and is still there while they are torn down.
  test::GlCanvas canvas{200, 200};
  test::DrawnGraph g;
  GlScene scene;
  // These pointers stay null until SetUp fetches them from g.graph. The fixture does not delete
  // them.
  ColorProperty* border = nullptr;
  DoubleProperty* borderWidth = nullptr;
  StringProperty* label = nullptr;
  ColorProperty* labelColor = nullptr;
  IntegerProperty* labelPosition = nullptr;
  IntegerProperty* fontSize = nullptr;
  BooleanProperty* selected = nullptr;
  SizeProperty* tgtAnchorSize = nullptr;
  GlGraphRenderingParameters storedParameters;
};

TEST_F(Drawing, ANodeShowsItsColourAtItsPositionAndItsBorderAroundIt) {
  const node n = g.addNode(30, -20, 40, 40);
  borderWidth->setNodeValue(n, 2.0);
  const QImage image = draw();
  EXPECT_TRUE(test::pixelNear(image, px(30), py(-20), 255, 0, 0, 2));
  // The offset (-12, 8) is about 14.4 from the centre, well inside the radius of 20, so this
  // checks the fill away from the middle.
  EXPECT_TRUE(test::pixelNear(image, px(30 - 12), py(-20 + 8), 255, 0, 0, 2));
  // The border: bluish pixels on the circle of radius 20, none well inside or outside.
  int onRing = 0;
  // Walks the circle in 36 steps of 10 degrees. At each angle it tries radii 18.5 to 21.5 in half
  // units and stops at the first bluish pixel, so rounding to whole pixels cannot hide a 2-unit
  // border.
  for (int a = 0; a < 36; ++a) {
    const double t = a * M_PI / 18;
    bool found = false;
    for (double r = 18.5; r <= 21.5 && !found; r += 0.5) {
      const QRgb p = image.pixel(px(float(30 + r * std::cos(t))), py(float(-20 + r * std::sin(t))));
      // Accepts blue blended with a neighbour but neither neighbour alone: the red fill has no
      // blue, and the white background has too much red.
      found = qBlue(p) > 150 && qRed(p) < 150 && qGreen(p) < 100;
    }
    onRing += found ? 1 : 0;
  }
  // Two of the 36 angles may miss, which leaves room for rasterisation differences.
  EXPECT_GE(onRing, 34);
  // 25 from the centre is beyond the radius of 20 plus the whole border width, so the background
  // must show.
  EXPECT_TRUE(test::pixelNear(image, px(30 + 25), py(-20), 255, 255, 255, 2));
  EXPECT_TRUE(test::pixelNear(image, px(30), py(-20 - 25), 255, 255, 255, 2));
}

// One row of the table. The two sample points tell the shapes apart: (17, 17) is 24 from the
// centre, outside a circle of radius 20, while (0, 18) is inside that circle. The hexagon leaves
// both white, so its top must lie below 18.
struct ShapeCase {
  const char* name;
  int shape;
  bool cornerFilled; // the pixel at (17, 17) of a 40 x 40 node centred at the origin
  bool topFilled;    // the pixel at (0, 18)
};

class DrawingShapes : public Drawing, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(DrawingShapes, FillTheirShapeOnly) {
  const node n = g.addNode(0, 0, 40, 40);
  g.shape->setNodeValue(n, GetParam().shape);
  const QImage image = draw();
  EXPECT_TRUE(test::pixelNear(image, px(0), py(0), 255, 0, 0, 2));
  const int white = 255;
  // Red and white share a red channel of 255, so only green and blue depend on the case: 0 where
  // the shape covers the pixel, 255 where the background shows.
  EXPECT_TRUE(test::pixelNear(image, px(17), py(17), 255, GetParam().cornerFilled ? 0 : white,
                              GetParam().cornerFilled ? 0 : white, 2));
  EXPECT_TRUE(test::pixelNear(image, px(0), py(18), 255, GetParam().topFilled ? 0 : white,
                              GetParam().topFilled ? 0 : white, 2));
}

// The last argument turns the case's name into the test's suffix. GoogleTest needs these names to
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, DrawingShapes,
                         ::testing::Values(ShapeCase{"square", NodeShape::SQUARE, true, true},
                                           ShapeCase{"circle", NodeShape::CIRCLE, false, true},
                                           ShapeCase{"diamond", NodeShape::DIAMOND, false, true},
                                           ShapeCase{"triangle", NodeShape::TRIANGLE, false, true},
                                           ShapeCase{"hexagon", NodeShape::HEXAGON, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, ASmallNodeStillShows) {
  g.addNode(10, 10, 1, 1);
  const QImage image = draw();
  // Searches a 3 x 3 block with a wide tolerance, because a 1 x 1 node may land on a neighbouring
  // pixel or be blended with the background. One reddish pixel is enough.
  EXPECT_GT(test::countNear(image, px(10) - 1, py(10) - 1, px(10) + 1, py(10) + 1, 255, 0, 0, 60), 0);
}

TEST_F(Drawing, DegenerateNodesLeaveTheOthersAlone) {
  // Three kinds of bad geometry share the graph with one ordinary node: a NaN position, a zero
  // size, and below them a huge position and size. Two edges join bad nodes to the ordinary one,
  // so edge drawing meets these values too.
  const node nan = g.addNode(std::nanf(""), 0.f), flat = g.addNode(-50, 0, 0, 0);
  const node normal = g.addNode(50, 50, 20, 20);
  g.graph->addEdge(nan, normal);
  g.graph->addEdge(flat, normal);
  g.addNode(1e30f, 1e30f, 1e30f, 1e30f);
  const QImage image = draw();
  // Checks the ordinary node alone. What the degenerate ones look like is left open.
  EXPECT_TRUE(test::pixelNear(image, px(50), py(50), 255, 0, 0, 2));
}

TEST_F(Drawing, ATextureShowsOnTheNodeUpright) {
  // The node stores just a path, so the folder must outlive the draw: QTemporaryDir removes its
  // contents when it is destroyed.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QImage picture(16, 16, QImage::Format_RGB32);
  // Row 0 of a QImage is the top one, so after the loop rows 0 to 7 are green and rows 8 to 15
  // blue. Two different halves are what make a flipped texture detectable.
  picture.fill(QColor(0, 200, 0));
  for (int y = 8; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture.setPixel(x, y, qRgb(0, 0, 200)); // bottom half blue
  const QString file = folder.filePath("icon.png");
  ASSERT_TRUE(picture.save(file));
  auto* textures = g.graph->getLocalProperty<StringProperty>(propertyNames::TEXTURE);
  const node a = g.addNode(-40, 0, 40, 40), b = g.addNode(40, 0, 40, 40);
  g.shape->setAllNodeValue(NodeShape::SQUARE);
  // Must come before node b's own colour is set below, since setting the value of all nodes would
  // replace it.
  g.color->setAllNodeValue(Color(255, 255, 255));
  textures->setNodeValue(a, file.toStdString());
  textures->setNodeValue(b, "no such image.png");
  g.color->setNodeValue(b, red);
  const QImage image = draw();
  // y = 10 is row 90, above the node's centre, so it must show the picture's green top half. The
  // next check, at row 110, must find the blue bottom half.
  EXPECT_TRUE(test::pixelNear(image, px(-40), py(10), 0, 200, 0, 4));
  EXPECT_TRUE(test::pixelNear(image, px(-40), py(-10), 0, 0, 200, 4));
  EXPECT_TRUE(test::pixelNear(image, px(40), py(0), 255, 0, 0, 2)); // unreadable: its colour
}

TEST_F(Drawing, RotationTurnsTheShape) {
  const node n = g.addNode(0, 0, 80, 10);
  g.shape->setNodeValue(n, NodeShape::SQUARE);
  g.graph->getLocalProperty<DoubleProperty>(propertyNames::ROTATION)->setNodeValue(n, 90.0);
  const QImage image = draw();
  // Unrotated, the 80 x 10 bar would cover (30, 0) and miss (0, 30). After a quarter turn it
  // reaches 40 up and down but only 5 sideways, so the two checks swap, and a rotation that was
  // ignored would fail both.
  EXPECT_TRUE(test::pixelNear(image, px(0), py(30), 255, 0, 0, 2));
  EXPECT_TRUE(test::pixelNear(image, px(30), py(0), 255, 255, 255, 2));
}

TEST_F(Drawing, AnEdgePassesThroughItsBendsUnderItsNodes) {
  const node a = g.addNode(-80, -80, 10, 10), b = g.addNode(80, -80, 10, 10);
  const edge e = g.graph->addEdge(a, b);
  // The layout value of an edge holds its bends without the end points. The route goes up the left
  // side from (-80, -80), across the top at y = 80 and down the right side to (80, -80).
  g.layout->setEdgeValue(e, {Coord(-80, 80), Coord(80, 80)});
  GlGraphComposite composite(g.graph.get());
  GlGraphRenderingParameters p = composite.getRenderingParameters();
  p.setEdgeWidth(3);
  p.setEdgeArrows(false);
  composite.setRenderingParameters(p);
  const QImage image = draw(composite);
  for (float x : {-60.f, 0.f, 60.f}) EXPECT_TRUE(test::pixelNear(image, px(x), py(80), 0, 160, 0, 30)) << x;
  for (float y : {-40.f, 0.f, 40.f}) {
    EXPECT_TRUE(test::pixelNear(image, px(-80), py(y), 0, 160, 0, 30)) << y;
    EXPECT_TRUE(test::pixelNear(image, px(80), py(y), 0, 160, 0, 30)) << y;
  }
  // Not the straight line between the ends, and the nodes on top of the edge.
  EXPECT_TRUE(test::pixelNear(image, px(0), py(-80), 255, 255, 255, 2));
  // The edge starts at this node's centre, so red here shows that the node was drawn over it.
  EXPECT_TRUE(test::pixelNear(image, px(-80), py(-80), 255, 0, 0, 2));
}

TEST_F(Drawing, ADirectedEdgeGetsAnArrowAtItsTarget) {
  const node a = g.addNode(-60, 0, 20, 20), b = g.addNode(60, 0, 20, 20);
  g.graph->addEdge(a, b);
  // Length 12 and width 10. The target's border is at 60 - 10 = 50, so the head starts at 38; at x
  // = 45, 5 before the tip, it is 10 * 5 / 12, about 4 units wide.
  tgtAnchorSize->setAllEdgeValue(Size(12, 10, 0));
  for (bool arrows : {true, false}) {
    GlGraphComposite composite(g.graph.get());
    GlGraphRenderingParameters p = composite.getRenderingParameters();
    p.setEdgeArrows(arrows);
    composite.setRenderingParameters(p);
    const QImage image = draw(composite);
    // The head spans x in [38, 50] at the target's border; at x = 45 it is 4 units wide.
    const int headPixels = test::countNear(image, px(44), py(2), px(46), py(-2), 0, 160, 0, 60);
    // The box is 3 columns by 5 rows. A head about 4 wide gives at least 3 rows in each column,
    // hence 9, while a line one pixel thick gives at most 3.
    if (arrows)
      EXPECT_GE(headPixels, 9);
    else
      EXPECT_LE(headPixels, 3); // the line alone
    // No head at the source.
    EXPECT_LE(test::countNear(image, px(-46), py(2), px(-44), py(-2), 0, 160, 0, 60), 3);
  }
}

struct HeadCase {
  const char* name;
  int shape;
  bool open; // outline only: the background shows inside
};

class DrawingHeads : public Drawing, public ::testing::WithParamInterface<HeadCase> {};

// Draws an enlarged 24 x 20 head for each shape and samples its middle. The edge's own axis, y =
// 0, runs through that sample, so an open head passes only if the line stops short of its inside.
TEST_P(DrawingHeads, OpenHeadsAreOutlinesAndTheOthersFilled) {
  const node a = g.addNode(-60, 0, 20, 20), b = g.addNode(60, 0, 20, 20);
  const edge e = g.graph->addEdge(a, b);
  tgtAnchorSize->setAllEdgeValue(Size(24, 20, 0));
  g.graph->getLocalProperty<IntegerProperty>(propertyNames::TGT_ANCHOR_SHAPE)->setEdgeValue(e, GetParam().shape);
  const QImage image = draw();
  // The head spans x in [26, 50] before the target's border; its middle is at x = 38.
  const int inside = test::countNear(image, px(37), py(1), px(39), py(-1), 0, 160, 0, 60);
  // The box around the whole head. For an open shape it must contain green, or an empty middle
  // could also mean that no head was drawn.
  const int head = test::countNear(image, px(26), py(10), px(50), py(-10), 0, 160, 0, 60);
  if (GetParam().open) {
    EXPECT_EQ(inside, 0) << "nothing drawn inside an open head";
    EXPECT_GT(head, 15) << "its outline";
  } else {
    // countNear includes both corners, so columns 37 to 39 by rows 1 to -1 are 3 x 3 = 9 pixels,
    // and a filled head must cover them all.
    EXPECT_EQ(inside, 9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DrawingHeads,
    ::testing::Values(HeadCase{"normal", EdgeExtremityShape::ARROW, false},
                      HeadCase{"empty", EdgeExtremityShape::EMPTY_ARROW, true},
                      HeadCase{"dot", EdgeExtremityShape::DOT, false},
                      HeadCase{"odot", EdgeExtremityShape::EMPTY_DOT, true},
                      HeadCase{"box", EdgeExtremityShape::BOX, false},
                      HeadCase{"obox", EdgeExtremityShape::EMPTY_BOX, true},
                      HeadCase{"diamond", EdgeExtremityShape::DIAMOND, false},
                      HeadCase{"odiamond", EdgeExtremityShape::EMPTY_DIAMOND, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, SelectedElementsAreMarked) {
  const node n = g.addNode(0, 0, 30, 30), far = g.addNode(0, -90, 10, 10);
  const edge e = g.graph->addEdge(n, far);
  // Taken before anything is selected, as the reference: the selection colour must be absent here
  // for its appearance in the second image to mean something.
  const QImage plain = draw();
  selected->setNodeValue(n, true);
  selected->setEdgeValue(e, true);
  const QImage marked = draw();
  // Read from default parameters because draw() also uses the defaults, so the test keeps working
  // if the default selection colour changes.
  const Color s = GlGraphRenderingParameters().getSelectionColor();
  // The node: a ring in the selection colour.
  EXPECT_EQ(test::countNear(plain, 70, 70, 130, 130, s[0], s[1], s[2], 30), 0);
  // The box covers y from 30 down to -30. Besides the node, which reaches 15, it takes in the
  // first stretch of the edge below it, so this count includes both.
  EXPECT_GT(test::countNear(marked, 70, 70, 130, 130, s[0], s[1], s[2], 30), 40);
  // The edge: drawn in the selection colour instead of its own.
  EXPECT_TRUE(test::pixelNear(plain, px(0), py(-50), 0, 160, 0, 40));
  // y = -50 lies between the two nodes' borders at -15 and -85, where only the edge can be.
  EXPECT_TRUE(test::pixelNear(marked, px(0), py(-50), s[0], s[1], s[2], 40));
}

TEST_F(Drawing, EdgeLabelsShowAtTheMiddleOfTheirPolylineWhenAskedFor) {
  const node a = g.addNode(-90, -60, 6, 6), b = g.addNode(90, -60, 6, 6);
  const edge e = g.graph->addEdge(a, b);
  // The legs are 100, 180 and 100 long, 380 in total. Half of that, 190, is 90 along the top leg,
  // so the label belongs at (0, 40). The midpoint of the straight line between the nodes would be
  // (0, -60), outside the box searched below.
  g.layout->setEdgeValue(e, {Coord(-90, 40), Coord(90, 40)});
  label->setEdgeValue(e, "Wxy");
  // SetUp gives label colour and font size to nodes only, so edges need their own.
  labelColor->setAllEdgeValue(black);
  fontSize->setAllEdgeValue(16);
  for (bool shown : {false, true}) {
    GlGraphComposite composite(g.graph.get());
    GlGraphRenderingParameters p = composite.getRenderingParameters();
    p.setViewEdgeLabel(shown);
    composite.setRenderingParameters(p);
    const QImage image = draw(composite);
    // The box is centred on (0, 40). The green edge crosses it but is 160 away from black in one
    // channel, beyond the tolerance of 90, so it is not counted as text.
    const int around = test::countNear(image, px(-30), py(55), px(30), py(25), 0, 0, 0, 90);
    if (shown)
      EXPECT_GT(around, 25);
    else
      EXPECT_EQ(around, 0);
  }
}

// The node covers about columns 84 to 114 and rows 85 to 115. Each expected rectangle lies over it
// or against one side: "top" spans rows 55 to 84, "left" columns 25 to 84.
struct LabelCase {
  const char* name;
  int position;
  QRect expected; // pixels where the text goes; the node is 30 x 30 at the centre
};

class DrawingLabels : public Drawing, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(DrawingLabels, ALabelIsDrawnInItsColourAndPosition) {
  const node n = g.addNode(0, 0, 30, 30);
  g.color->setNodeValue(n, pale);
  label->setNodeValue(n, "Wxy");
  labelPosition->setNodeValue(n, GetParam().position);
  const QImage image = draw();
  // QRect's right() and bottom() are left + width - 1 and top + height - 1, which suits
  // countNear's inclusive corners: QRect(70, 85, 60, 30) counts columns 70 to 129 and rows 85 to
  // 114.
  auto dark = [&](const QRect& r) { return test::countNear(image, r.left(), r.top(), r.right(), r.bottom(), 0, 0, 0, 90); };
  const QRect& where = GetParam().expected;
  // Proves that there is text in the expected place. Without it the equality below would also hold
  // for an image with no label at all.
  EXPECT_GT(dark(where), 25);
  // Nothing dark elsewhere: the whole image holds only the label's dark pixels.
  EXPECT_EQ(dark(QRect(0, 0, 200, 200)), dark(where));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawingLabels,
    ::testing::Values(LabelCase{"center", LabelPosition::CENTER, QRect(70, 85, 60, 30)},
                      LabelCase{"top", LabelPosition::TOP, QRect(70, 55, 60, 30)},
                      LabelCase{"bottom", LabelPosition::BOTTOM, QRect(70, 115, 60, 30)},
                      LabelCase{"left", LabelPosition::LEFT, QRect(25, 85, 60, 30)},
                      LabelCase{"right", LabelPosition::RIGHT, QRect(115, 85, 60, 30)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, LabelsOfNodesTooSmallToReadAreSkipped) {
  const node n = g.addNode(0, 0, 3, 3);
  label->setNodeValue(n, "Wxy");
  const QImage image = draw();
  // Searches the whole image, since a label wrongly drawn for a 3 x 3 node would be larger than
  // the node and spread beyond it.
  EXPECT_EQ(test::countNear(image, 0, 0, 199, 199, 0, 0, 0, 90), 0);
}

// Labels drawn to the drawing's scale: font sizes in scene units (half a unit per point here).
class ScaledLabels : public Drawing {
protected:
  // What one draw leaves behind, copied out because the composite is gone once drawAt returns.
  // Each label drawn contributes four numbers to rectangles: left, bottom, right, top. A size of 4
  // therefore means exactly one label.
  struct Frame {
    QImage image;
    std::vector<float> rectangles; // pixels from the visible box's lower left corner
    BoundingBox visible;
  };
  // Draws the fixture's graph at the given zoom, with labels sized in scene units. Parameters and
  // zoom are set before the draw; statistics are read after it. The zoom stays on the fixture's
  // camera, and each call sets it anew.
  Frame drawAt(float zoom) {
    GlGraphComposite composite(g.graph.get());
    GlGraphRenderingParameters p = composite.getRenderingParameters();
    p.setLabelsFixedSize(false);
    p.setLabelFontUnit(0.5f);
    composite.setRenderingParameters(p);
    scene.getLayer("Main")->getCamera().setZoomFactor(zoom);
    Frame f;
    f.image = draw(composite);
    f.rectangles = composite.getLastDrawStatistics().labelRectangles;
    f.visible = scene.getLayer("Main")->getCamera().getVisibleBox();
    return f;
  }
};

TEST_F(ScaledLabels, KeepTheirSizeAgainstTheirNodeWhenZooming) {
  const node n = g.addNode(0, 0, 40, 40);
  g.color->setNodeValue(n, pale);
  label->setNodeValue(n, "Wx");
  double unitsHigh = 0.0;
  for (float zoom : {1.f, 2.f, 4.f}) {
    const Frame f = drawAt(zoom);
    ASSERT_EQ(f.rectangles.size(), 4u) << zoom;
    // Dividing by the zoom turns pixels back into scene units. At 16 points and half a unit each
    // the text is 8 units, or 9.6 with a line spacing of 1.2, so at zoom 4 the box should be about
    // 38 pixels high.
    const double high = (f.rectangles[3] - f.rectangles[1]) / zoom; // scene units
    // The first zoom's height becomes the reference. Later ones may differ from it by 15 percent,
    // as a label box need not scale perfectly evenly.
    if (unitsHigh == 0.0) unitsHigh = high;
    EXPECT_NEAR(high, unitsHigh, 0.15 * unitsHigh) << "zoom " << zoom;
    EXPECT_NEAR(high, 8.0 * 1.2, 3.0) << "16 points at half a unit each, plus the line's spacing";
  }
}

struct FitCase {
  const char* name;
  int shape;
};

class ScaledLabelsFit : public ScaledLabels, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ScaledLabelsFit, ALongLabelShrinksInsideItsShape) {
  const node n = g.addNode(0, 0, 80, 40);
  g.shape->setNodeValue(n, GetParam().shape);
  g.color->setNodeValue(n, pale);
  label->setNodeValue(n, "WWWWWWWWWWWWWWWW"); // about 115 units wide at full size
  const float zoom = 2.f;
  const Frame f = drawAt(zoom);
  ASSERT_EQ(f.rectangles.size(), 4u);
  // The node's half extents and centre in the same pixels as the label's box.
  const double a = 40 * zoom, b = 20 * zoom;
  // Label boxes are measured from the visible box's lower left corner, so the node's centre at the
  // origin is moved into the same frame. At zoom 2 the 200-pixel canvas shows 100 units, which
  // puts cx near 99.
  const double cx = (0 - f.visible[0][0]) * zoom, cy = (0 - f.visible[0][1]) * zoom;
  // u and v are the label's farthest reach from the centre as fractions of the node's half width
  // and half height, so (u, v) stands for the box corner that sticks out most. If that corner is
  // inside the shape, the whole box is.
  const double u = std::max(std::abs(f.rectangles[0] - cx), std::abs(f.rectangles[2] - cx)) / a;
  const double v = std::max(std::abs(f.rectangles[1] - cy), std::abs(f.rectangles[3] - cy)) / b;
  const double slack = 0.03;
  // Each branch is the shape's own inequality in normalised coordinates. With u = 0.75, v may
  // reach 1 in the box, about 0.66 in the ellipse and 0.25 in the diamond, before the slack.
  if (GetParam().shape == NodeShape::SQUARE) {
    EXPECT_LE(std::max(u, v), 1.0 + slack);
  } else if (GetParam().shape == NodeShape::DIAMOND) {
    EXPECT_LE(u + v, 1.0 + slack);
  } else {
    EXPECT_LE(u * u + v * v, 1.0 + slack);
  }
  // The lower bound: a label shrunk to almost nothing would satisfy the limits above, so it must
  // still reach more than halfway to the border in one direction.
  EXPECT_GT(std::max(u, v), 0.5) << "shrunk no more than it must";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScaledLabelsFit,
                         ::testing::Values(FitCase{"box", NodeShape::SQUARE}, FitCase{"ellipse", NodeShape::CIRCLE},
                                           FitCase{"diamond", NodeShape::DIAMOND}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScaledLabels, ALabelTooSmallToReadOnceFittedIsLeftOut) {
  const node fits = g.addNode(-50, 0, 30, 30), crowded = g.addNode(50, 0, 30, 30);
  label->setNodeValue(fits, "W");
  // Thirty letters in a node 30 units wide leave about one unit per letter at zoom 1, too little
  // to read, so this label must be dropped and not drawn tiny.
  label->setNodeValue(crowded, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  const Frame f = drawAt(1.f);
  ASSERT_EQ(f.rectangles.size(), 4u) << "only the short label";
  // At zoom 1 the nodes are centred near columns 49 and 149, so a right side below 100 can only
  // belong to the left node's label.
  EXPECT_LT(f.rectangles[2], 100.f) << "the one drawn is the left node's";
}

TEST_F(Drawing, OfTwoNodesAtOnePlaceTheLabelShownIsTheTopOnes) {
  // Same size and place: the later node is drawn over the earlier, and so is its label, whichever
  // of the two labels is the wider.
  for (bool wideOnTop : {false, true}) {
    // A fresh graph for each round, so the nodes of one round do not pile up under those of the
    // next. The fixture's own graph is not drawn here.
    test::DrawnGraph twins;
    const node under = twins.addNode(0, 0, 80, 40), top = twins.addNode(0, 0, 80, 40);
    auto* labels = twins.graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
    labels->setNodeValue(under, wideOnTop ? "W" : "WWWW");
    labels->setNodeValue(top, wideOnTop ? "WWWW" : "W");
    GlGraphComposite composite(twins.graph.get());
    draw(composite);
    // A reference into the first composite's statistics. It stays meaningful below because the
    // second draw goes through another composite.
    const std::vector<float>& r = composite.getLastDrawStatistics().labelRectangles;
    ASSERT_EQ(r.size(), 4u) << "one label of the two";
    GlGraphComposite alone(twins.graph.get());
    // With the lower node's label cleared, the second draw can show only the top node's label,
    // which gives the width to expect. Comparing the two draws avoids any assumption about font
    // metrics.
    labels->setNodeValue(under, "");
    draw(alone);
    const std::vector<float>& expected = alone.getLastDrawStatistics().labelRectangles;
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_FLOAT_EQ(r[2] - r[0], expected[2] - expected[0]) << "the top node's label, wide on top: " << wideOnTop;
  }
}

TEST_F(Drawing, ALabelOnAPlateHidesWhatLiesUnderIt) {
  // A small node's label below it, over a large red node drawn before.
  g.addNode(0, -30, 160, 60);
  const node labelled = g.addNode(0, 10, 10, 10);
  label->setNodeValue(labelled, "Wxy");
  // The small node spans y from 5 to 15, so a label below it falls mostly on the red node, whose
  // top is at y = 0.
  labelPosition->setNodeValue(labelled, LabelPosition::BOTTOM);
  const Color plate(0, 0, 80, 230);
  for (bool plates : {false, true}) {
    GlGraphComposite composite(g.graph.get());
    GlGraphRenderingParameters p = composite.getRenderingParameters();
    p.setLabelPlates(plates, plate);
    composite.setRenderingParameters(p);
    const QImage image = draw(composite);
    const std::vector<float>& r = composite.getLastDrawStatistics().labelRectangles;
    ASSERT_EQ(r.size(), 4u) << plates;
    // Rectangles are measured upwards from the bottom and image rows downwards from the top, so
    // the label's upper side r[3] gives the first row, y0, and r[1] the last.
    const int x0 = int(r[0]), x1 = int(r[2]), y0 = canvas.height - int(r[3]), y1 = canvas.height - int(r[1]);
    // This count hides the file's colour constant of the same name inside the loop, which is why
    // the next line spells the colour out.
    const int red = test::countNear(image, x0, y0, x1, y1, 255, 0, 0, 40);
    // The plate is not quite opaque, so a little red shines through: at alpha 230, ordinary
    // blending gives about 255 * 25 / 255 = 25 in red and 80 * 230 / 255 = 72 in blue.
    const Color seen = compositeOver(plate, Color(255, 0, 0));
    const int onPlate = test::countNear(image, x0, y0, x1, y1, seen[0], seen[1], seen[2], 12);
    const int area = (x1 - x0 + 1) * (y1 - y0 + 1);
    if (plates) {
      EXPECT_EQ(red, 0) << "the plate covers the label's box";
      // A third of the box is enough, because the letters and their blended edges cover part of
      // the plate. The same bound applies to the bare red in the other branch.
      EXPECT_GT(onPlate, area / 3);
    } else {
      EXPECT_GT(red, area / 3);
      EXPECT_EQ(onPlate, 0);
    }
  }
}

struct JustifyCase {
  const char* name;
  const char* justification;
  int side; // where the short first line lies: -1 left, 0 centre, 1 right
};

class LabelJustification : public Drawing, public ::testing::WithParamInterface<JustifyCase> {};

TEST_P(LabelJustification, EachLineLiesWhereItsEscapeSays) {
  const node n = g.addNode(0, 0, 160, 80);
  g.color->setNodeValue(n, pale);
  // The long second line sets the width of the block and leaves the single letter above it room to
  // lie left, centre or right.
  label->setNodeValue(n, "W\nWWWWWWW");
  g.graph->getLocalProperty<StringProperty>(propertyNames::LABEL_JUSTIFICATION)->setNodeValue(n, GetParam().justification);
  GlGraphComposite composite(g.graph.get());
  const QImage image = draw(composite);
  const std::vector<float>& r = composite.getLastDrawStatistics().labelRectangles;
  ASSERT_EQ(r.size(), 4u);
  // The upper line's dark columns, against the block's sides.
  const int top = canvas.height - int(r[3]), middle = canvas.height - int((r[1] + r[3]) / 2);
  // Starting values that any dark pixel replaces. If none is found, last stays -1 and the
  // assertion after the loop stops the test before the positions are compared.
  int first = canvas.width, last = -1;
  // Scans the upper half of the label's box only, so the long line below cannot widen the span.
  // The pale fill has a grey value of about 218, far above the limit of 100.
  for (int y = top; y < middle; ++y)
    for (int x = 0; x < canvas.width; ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  ASSERT_GE(last, 0);
  const double middleOfLine = (first + last) / 2.0, middleOfBlock = (r[0] + r[2]) / 2.0;
  // A left or right line is compared by its outer side, a centred one by its middle. The few
  // pixels of tolerance allow for the space around a glyph.
  switch (GetParam().side) {
  case -1: EXPECT_NEAR(first, r[0], 4.0); break;
  case 1: EXPECT_NEAR(last, r[2], 5.0); break;
  default: EXPECT_NEAR(middleOfLine, middleOfBlock, 3.0); break;
  }
}

INSTANTIATE_TEST_SUITE_P(Escapes, LabelJustification,
                         ::testing::Values(JustifyCase{"left", "ln", -1}, JustifyCase{"right", "rn", 1},
                                           JustifyCase{"centred", "nn", 0}, JustifyCase{"unsaid", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, WhiteTextLeavingADarkFillIsOutlined) {
  // A 20 x 20 navy node with a white label three times wider: beyond the node it lies on white.
  const node n = g.addNode(0, 0, 20, 20);
  g.color->setNodeValue(n, Color(0, 0, 128));
  label->setNodeValue(n, "WWWW");
  labelColor->setNodeValue(n, Color(255, 255, 255));
  const QImage image = draw();
  // Dark outline pixels left and right of the node, in the label's rows.
  const int outside = test::countNear(image, px(-40), py(6), px(-12), py(-6), 0, 0, 0, 90) +
                      test::countNear(image, px(12), py(6), px(40), py(-6), 0, 0, 0, 90);
  // The sampled boxes start 12 from the centre, past the node's border at 10. White letters on the
  // white background would leave nothing dark there, so these pixels can only come from an
  // outline.
  EXPECT_GT(outside, 10);
}

TEST_F(Drawing, WhiteTextOffAnyFillIsDrawnDark) {
  const node n = g.addNode(0, 0, 30, 30);
  // This shape gives the label no fill to lie on, so white text would vanish on the white
  // background. The test expects dark text instead, although the label colour asks for white.
  g.shape->setNodeValue(n, NodeShape::PLAIN);
  label->setNodeValue(n, "Wxy");
  labelColor->setNodeValue(n, Color(255, 255, 255));
  const QImage image = draw();
  EXPECT_GT(test::countNear(image, 60, 80, 140, 120, 0, 0, 0, 90), 25);
}

// Edges with no route of their own (positions only, as most layouts give): loops and edges
// joining the same two nodes still show, each apart.
TEST_F(Drawing, ASelfLoopWithoutBendsIsALoopBesideItsNode) {
  const node n = g.addNode(0, 0, 40, 30);
  g.graph->addEdge(n, n);
  const QImage plain = draw();
  const int beside = test::countNear(plain, px(21), py(20), px(60), py(-20), 0, 160, 0, 90);
  EXPECT_GT(beside, 20) << "the loop on the node's right";
  // The same box mirrored to the left must be empty, which pins the loop to one side.
  EXPECT_EQ(test::countNear(plain, px(-60), py(20), px(-21), py(-20), 0, 160, 0, 90), 0) << "and nowhere else";
  // A second loop lies outside the first.
  g.graph->addEdge(n, n);
  const QImage two = draw();
  // The box reaches further right, to x = 80, to hold a larger loop. A second loop drawn exactly
  // over the first would add no pixels, so the count must grow by more than 10.
  EXPECT_GT(test::countNear(two, px(21), py(20), px(80), py(-20), 0, 160, 0, 90), beside + 10);
}

// The two-way case matters because reversing an edge also swaps its own left and right. Curves
// offset to opposite sides, each measured along its own direction, would then land on the same
// side.
struct ParallelCase {
  const char* name;
  bool bothWays; // the second edge goes back
};

class DrawingParallelEdges : public Drawing, public ::testing::WithParamInterface<ParallelCase> {};

TEST_P(DrawingParallelEdges, TwoEdgesBetweenTheSameNodesAreDistinctCurves) {
  const node a = g.addNode(-70, 0, 20, 20), b = g.addNode(70, 0, 20, 20);
  g.graph->addEdge(a, b);
  GetParam().bothWays ? g.graph->addEdge(b, a) : g.graph->addEdge(a, b);
  GlGraphComposite composite(g.graph.get());
  GlGraphRenderingParameters p = composite.getRenderingParameters();
  p.setEdgeArrows(false);
  composite.setRenderingParameters(p);
  const QImage image = draw(composite);
  // Midway: one curve above the straight line, one below, none on it.
  const int above = test::countNear(image, px(0), py(8), px(0), py(2), 0, 160, 0, 100);
  const int below = test::countNear(image, px(0), py(-2), px(0), py(-8), 0, 160, 0, 100);
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
  EXPECT_TRUE(test::pixelNear(image, px(0), py(0), 255, 255, 255, 30));
  // A third edge takes the straight line.
  g.graph->addEdge(a, b);
  // With an odd number of edges one can run straight, so the middle pixel, white until now, must
  // change. The parameters are reused to keep arrows off here too.
  GlGraphComposite three(g.graph.get());
  three.setRenderingParameters(p);
  EXPECT_FALSE(test::pixelNear(draw(three), px(0), py(0), 255, 255, 255, 30));
}

INSTANTIATE_TEST_SUITE_P(Directions, DrawingParallelEdges,
                         ::testing::Values(ParallelCase{"sameWay", false}, ParallelCase{"bothWays", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, ACompositeOverADecoratorDrawsOnlyItsElements) {
  const node a = g.addNode(-50, 0, 20, 20), b = g.addNode(50, 0, 20, 20), c = g.addNode(0, 60, 20, 20);
  g.graph->addEdge(a, b);
  g.graph->addEdge(b, c);
  // The view keeps nodes b and c. Edge a-b loses an end and must disappear with a, while b-c has
  // both ends and stays.
  test::FilteredView view(g.graph.get(), {b.id, c.id});
  GlGraphComposite composite(&view);
  const QImage image = draw(composite);
  EXPECT_TRUE(test::pixelNear(image, px(-50), py(0), 255, 255, 255, 2));
  EXPECT_TRUE(test::pixelNear(image, px(0), py(0), 255, 255, 255, 2)); // edge a-b
  EXPECT_TRUE(test::pixelNear(image, px(50), py(0), 255, 0, 0, 2));
  EXPECT_TRUE(test::pixelNear(image, px(0), py(60), 255, 0, 0, 2));
  // (25, 30) is the midpoint of b-c. The line is slanted, so a 5 x 5 block is searched instead of
  // one exact pixel.
  EXPECT_GT(test::countNear(image, px(25) - 2, py(30) - 2, px(25) + 2, py(30) + 2, 0, 160, 0, 80), 0); // edge b-c
}

TEST_F(Drawing, ATranslucentCircleOverWhiteDimsToItsAlpha) {
  GlCircle circle(Coord(0, 0), 50.f, Color(0, 0, 0, 200), Color(255, 255, 255, 200), true, true, 0.f, 60);
  // Draws the empty scene first, which gives the circle a white background to dim.
  scene.draw();
  // As the overlay draws it: its own GL state (face culling on), no camera given.
  scene.getLayer("Main")->getCamera().initGl();
  // With culling on, a disc whose triangles face away from the viewer would not appear at all, so
  // this also checks their winding.
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  circle.draw(0.f, nullptr);
  glDisable(GL_CULL_FACE);
  glFinish();
  const QImage image = canvas.read();
  // White under black at alpha 200 leaves 255 * (255 - 200) / 255 = 55 in each channel. The point
  // (30, -30) is 42 from the centre, inside the radius of 50; (45, 45) is 64 away and stays white.
  EXPECT_TRUE(test::pixelNear(image, px(0), py(0), 55, 55, 55, 2));
  EXPECT_TRUE(test::pixelNear(image, px(30), py(-30), 55, 55, 55, 2));
  EXPECT_TRUE(test::pixelNear(image, px(45), py(45), 255, 255, 255, 2));
}

TEST_F(Drawing, ACircleAlsoDrawsOverTheSceneThroughItsLayer) {
  g.addNode(0, 0, 20, 20);
  GlCircle circle(Coord(0, 0), 50.f, Color(0, 0, 0, 200), Color(255, 255, 255, 200), true, true, 0.f, 60);
  scene.addLayer("overlay")->addGlEntity(&circle, "disc");
  const QImage image = draw();
  // Red dimmed: 255 * 55 / 255 for red, 0 for the others.
  EXPECT_TRUE(test::pixelNear(image, px(0), py(0), 55, 0, 0, 2));
  // x = 30 is outside the node, which reaches 10, but inside the disc, so here it is the white
  // background that is dimmed.
  EXPECT_TRUE(test::pixelNear(image, px(30), py(0), 55, 55, 55, 2));
}

// The first composite leaves 1 in the stencil. The second draws over it where its own value is
// lower or equal: 0 and 1 win, 2 and 0xFFFF lose.
struct StencilCase {
  const char* name;
  int secondStencil;
  bool secondWins;
};

class DrawingStencil : public Drawing, public ::testing::WithParamInterface<StencilCase> {};

TEST_P(DrawingStencil, LowerValuesWin) {
  // Two composites drawn one after the other into a stencil cleared to 0xFFFF: the first with
  // nodes stencil 1, the second with the case's value, overlapping at (10, 0).
  test::DrawnGraph other;
  const node first = g.addNode(0, 0, 40, 40);
  // Spans x from 0 to 40 against the first node's -20 to 20, so (10, 0) lies in both, (-10, 0) in
  // the first alone and (30, 0) in the second alone.
  const node second = other.addNode(20, 0, 40, 40);
  other.graph->getLocalProperty<ColorProperty>(propertyNames::COLOR)->setNodeValue(second, blue);
  g.color->setNodeValue(first, green);
  GlGraphComposite a(g.graph.get()), b(other.graph.get());
  GlGraphRenderingParameters pa = a.getRenderingParameters(), pb = b.getRenderingParameters();
  pa.setNodesStencil(1);
  pb.setNodesStencil(GetParam().secondStencil);
  a.setRenderingParameters(pa);
  b.setRenderingParameters(pb);
  // Prepares the frame, including the cleared stencil. The composites are then drawn by hand,
  // because the scene is given one graph composite at a time and another scene.draw() would start
  // a new frame.
  scene.draw();
  Camera& camera = scene.getLayer("Main")->getCamera();
  camera.initGl();
  a.draw(10.f, &camera);
  b.draw(10.f, &camera);
  glFinish();
  const QImage image = canvas.read();
  if (GetParam().secondWins)
    EXPECT_TRUE(test::pixelNear(image, px(10), py(0), 0, 0, 255, 2));
  else
    EXPECT_TRUE(test::pixelNear(image, px(10), py(0), 0, 160, 0, 2));
  // The two points outside the overlap show that both nodes were drawn, so the result at (10, 0)
  // comes from the stencil and not from a missing node.
  EXPECT_TRUE(test::pixelNear(image, px(-10), py(0), 0, 160, 0, 2));
  EXPECT_TRUE(test::pixelNear(image, px(30), py(0), 0, 0, 255, 2));
}

INSTANTIATE_TEST_SUITE_P(Table, DrawingStencil,
                         ::testing::Values(StencilCase{"higher_loses", 2, false}, StencilCase{"equal_draws", 1, true},
                                           StencilCase{"default_loses", 0xFFFF, false},
                                           StencilCase{"lower_draws", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, AZoomedInViewOfALargeGraphDrawsWhatItShows) {
  // 22,500 nodes on a grid of spacing 20: large enough for the drawer to cull through the
  // picking index when the view shows a small part.
  std::vector<node> nodes;
  // Row by row, so the node at column x and row y is nodes[y * 150 + x]. The edge below joins both
  // ends of row 75, from (0, 1500) to (2980, 1500).
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 150; ++x) nodes.push_back(g.addNode(20.f * x, 20.f * y, 8, 8));
  // A long edge across the view whose ends both lie far outside it.
  const edge across = g.graph->addEdge(nodes[75 * 150 + 0], nodes[75 * 150 + 149]);
  g.color->setEdgeValue(across, blue);
  Camera& camera = scene.getLayer("Main")->getCamera();
  camera.setCenter(Coord(1500.5f, 1510.5f)); // between grid rows: the edge's row 1500 shows
  GlGraphComposite composite(g.graph.get());
  draw(composite); // a first frame scans everything and learns the graph's extent
  const QImage image = draw(composite);
  // Grid nodes near the middle and towards two opposite corners of the view, which spans about
  // 1400 to 1600 in x and 1410 to 1610 in y. Culling that cut too much would lose the outer ones
  // first.
  for (const Coord& p : {Coord(1500, 1520), Coord(1420, 1440), Coord(1580, 1600)}) {
    const Coord s = camera.worldTo2DScreen(p);
    EXPECT_TRUE(test::pixelNear(image, int(s[0]), int(s[1]), 255, 0, 0, 2)) << p;
  }
  // Halfway between the nodes at x = 1500 and x = 1520, which reach only 4 units each, so the edge
  // is not covered here.
  const Coord onEdge = camera.worldTo2DScreen(Coord(1510, 1500));
  EXPECT_GT(test::countNear(image, int(onEdge[0]) - 1, int(onEdge[1]) - 1, int(onEdge[0]) + 1, int(onEdge[1]) + 1, 0, 0,
                            255, 90),
            0);
  // A node half in the view, at its left border.
  const Coord edgeNode = camera.worldTo2DScreen(Coord(1400, 1520));
  // Confirms that the node's centre sits on the left border before sampling column 1. Culling by
  // centre alone could drop such a node although half of it shows.
  EXPECT_NEAR(edgeNode[0], 0.f, 1.f);
  EXPECT_TRUE(test::pixelNear(image, 1, int(edgeNode[1]), 255, 0, 0, 2));
}

TEST_F(Drawing, TheCameraDecidesWhereTheGraphShows) {
  const node n = g.addNode(500, 500, 10, 10);
  (void)n;
  Camera& camera = scene.getLayer("Main")->getCamera();
  // From here on the mapping behind px and py no longer holds, so expected pixels come from
  // worldTo2DScreen.
  camera.frame(BoundingBox(Coord(400, 400), Coord(600, 600)));
  const QImage image = draw();
  const Coord p = camera.worldTo2DScreen(Coord(500, 500));
  EXPECT_TRUE(test::pixelNear(image, int(p[0]), int(p[1]), 255, 0, 0, 2));
  camera.zoom(2.0, Coord(20, 20));
  const QImage zoomed = draw();
  // Asked again after the zoom, because p describes the earlier view.
  const Coord q = camera.worldTo2DScreen(Coord(500, 500));
  EXPECT_TRUE(test::pixelNear(zoomed, int(q[0]), int(q[1]), 255, 0, 0, 2));
  // The node has moved, so its old place must be background. The second condition accepts a zoom
  // that leaves its column unchanged.
  EXPECT_TRUE(test::pixelNear(zoomed, int(p[0]) + 0, int(p[1]) + 0, 255, 255, 255, 2) || q[0] == p[0]);
}

} // namespace
} // namespace zvr
