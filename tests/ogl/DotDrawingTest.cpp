// Small DOT files drawn as Graphviz means their attributes: a real GL context (under Xvfb in
// CI), the file read by the DOT reader, pixels read back at the places the camera computes.
#include "host/core/DotImport.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/core/GlyphShapes.h"

#include "OglTestSupport.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace zvr {
namespace {

// A 300 x 300 canvas at one pixel per DOT point (72 per scene inch), centred on the origin.
class DotDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(canvas.isReady()) << "no GL context with a stencil framebuffer";
    scene.setViewport(0, 0, canvas.width, canvas.height);
    camera().setCenter(Coord(0.f, 0.f));
    camera().setZoomFactor(72.0);
  }
  Camera& camera() { return scene.getLayer("Main")->getCamera(); }

  std::unique_ptr<Graph> read(const std::string& dot) {
    std::string error;
    std::unique_ptr<Graph> g(importDotString(dot, error, nullptr, "case.dot"));
    EXPECT_TRUE(g) << error;
    return g;
  }
  QImage draw(Graph* graph, const std::function<void(GlGraphRenderingParameters&)>& tune = {}) {
    composite = std::make_unique<GlGraphComposite>(graph);
    if (tune) {
      GlGraphRenderingParameters p = composite->getRenderingParameters();
      tune(p);
      composite->setRenderingParameters(p);
    }
    scene.setGlGraphComposite(composite.get());
    scene.draw();
    glFinish();
    QImage image = canvas.read();
    scene.setGlGraphComposite(nullptr);
    stats = composite->getLastDrawStatistics();
    composite.reset(); // before the graph goes
    if (const char* dump = std::getenv("DOT_DRAWING_DUMP")) image.save(QString(dump) + "/" + QString(::testing::UnitTest::GetInstance()->current_test_info()->name()).replace("/", "_") + ".png");
    return image;
  }
  // The pixel (column, row) showing the DOT point (x, y).
  QPoint at(double x, double y) {
    const Coord s = camera().worldTo2DScreen(Coord(float(x / 72.0), float(y / 72.0), 0.f));
    return QPoint(int(std::floor(s[0])), int(std::floor(s[1])));
  }
  // Pixels near (r, g, b) in the square of half side `half` around the DOT point (x, y).
  int near(const QImage& image, double x, double y, int half, int r, int g, int b, int tolerance = 60) {
    const QPoint p = at(x, y);
    return test::countNear(image, p.x() - half, p.y() - half, p.x() + half, p.y() + half, r, g, b, tolerance);
  }
  bool white(const QImage& image, double x, double y) {
    const QPoint p = at(x, y);
    return test::pixelNear(image, p.x(), p.y(), 255, 255, 255, 12);
  }

  // Pixels in the square of half side `half` around the DOT point (x, y) tinted towards
  // (r, g, b): clearly off white, and off it only in the channels where (r, g, b) is (lines are
  // smoothed, so a thin one is a paler shade of its colour).
  int tinted(const QImage& image, double x, double y, int half, int r, int g, int b) {
    const QPoint p = at(x, y);
    int count = 0;
    for (int row = p.y() - half; row <= p.y() + half; ++row)
      for (int col = p.x() - half; col <= p.x() + half; ++col) {
        if (col < 0 || row < 0 || col >= image.width() || row >= image.height()) continue;
        const QRgb q = image.pixel(col, row);
        const int got[3] = {qRed(q), qGreen(q), qBlue(q)}, want[3] = {r, g, b};
        bool ok = (255 - got[0]) + (255 - got[1]) + (255 - got[2]) > 90;
        for (int k = 0; k < 3 && ok; ++k) ok = want[k] >= 200 ? got[k] >= 170 : got[k] <= 215;
        count += ok;
      }
    return count;
  }

  test::GlCanvas canvas{300, 300};
  GlScene scene;
  std::unique_ptr<GlGraphComposite> composite;
  GraphDrawStatistics stats;
};

// One node: 2 x 2 inches (144 points) at the origin.
struct NodeCase {
  const char* name;
  const char* attributes;
  QRgb centre;  // the colour at the node's centre
  int ringRed, ringGreen, ringBlue; // the outline's colour, at 72 points from the centre
  bool outlined;
};

class DotNodes : public DotDrawing, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(DotNodes, fillAndOutlineAsTheFileSays) {
  auto g = read(std::string("digraph { a [pos=\"0,0\", shape=circle, width=2, label=\" \", ") + GetParam().attributes + "] }");
  ASSERT_TRUE(g);
  const QImage image = draw(g.get());
  const QPoint c = at(0, 0);
  const QRgb expected = GetParam().centre;
  EXPECT_TRUE(test::pixelNear(image, c.x(), c.y(), qRed(expected), qGreen(expected), qBlue(expected), 12));
  int ring = 0;
  for (int k = 0; k < 4; ++k) {
    const double ox = (k == 0 ? 72 : k == 1 ? -72 : 0), oy = (k == 2 ? 72 : k == 3 ? -72 : 0);
    ring += tinted(image, ox, oy, 2, GetParam().ringRed, GetParam().ringGreen, GetParam().ringBlue) > 0;
  }
  EXPECT_EQ(ring, GetParam().outlined ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DotNodes,
    ::testing::Values(
        // The faults: "color" painted the whole node.
        NodeCase{"colorIsOnlyTheOutline", "color=black", qRgb(255, 255, 255), 0, 0, 0, true},
        NodeCase{"colouredOutline", "color=blue", qRgb(255, 255, 255), 0, 0, 255, true},
        NodeCase{"fillcolorNeedsFilled", "fillcolor=red", qRgb(255, 255, 255), 0, 0, 0, true},
        NodeCase{"filledWithFillcolor", "style=filled, fillcolor=red, color=blue", qRgb(255, 0, 0), 0, 0, 255, true},
        NodeCase{"filledWithColor", "style=filled, color=\"#008000\"", qRgb(0, 128, 0), 0, 128, 0, true},
        NodeCase{"invisible", "style=\"filled,invis\", fillcolor=red", qRgb(255, 255, 255), 0, 0, 0, false},
        NodeCase{"noOutlineWithPenZero", "style=filled, fillcolor=red, penwidth=0", qRgb(255, 0, 0), 0, 0, 0, false},
        NodeCase{"plaintextDrawsNoShape", "shape=plaintext, style=filled, fillcolor=red", qRgb(255, 255, 255), 0, 0, 0,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two nodes on the x axis, 200 points apart, and an edge between: where are heads drawn?
struct HeadCase {
  const char* name;
  const char* graph; // "graph" or "digraph"
  const char* edgeAttributes;
  bool atTail, atHead;
};

class DotHeads : public DotDrawing, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(DotHeads, whereTheDirectionAsks) {
  const std::string dot = std::string(GetParam().graph) +
                          " { node [shape=circle, width=0.5, label=\" \"]; a [pos=\"-100,0\"]; b [pos=\"100,0\"]; a " +
                          (std::string(GetParam().graph) == "graph" ? "--" : "->") + " b [color=red, " +
                          GetParam().edgeAttributes + "] }";
  auto g = read(dot);
  ASSERT_TRUE(g);
  const QImage image = draw(g.get());
  // The circles' outlines are at x = -82 and 82; a head spans 10 points back from there and is
  // 7 wide at its base: red pixels 3 points off the axis, where the line alone has none.
  auto head = [&](double baseX) { return tinted(image, baseX, 3, 1, 255, 0, 0) + tinted(image, baseX, -3, 1, 255, 0, 0); };
  EXPECT_EQ(head(-74) > 0, GetParam().atTail) << "tail";
  EXPECT_EQ(head(74) > 0, GetParam().atHead) << "head";
  // The line itself is there in every case.
  if (std::string(GetParam().edgeAttributes).find("invis") == std::string::npos)
    EXPECT_GT(tinted(image, 0, 0, 1, 255, 0, 0), 0);
  else
    EXPECT_EQ(tinted(image, 0, 0, 1, 255, 0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, DotHeads,
                         ::testing::Values(HeadCase{"directed", "digraph", "", false, true},
                                           HeadCase{"undirectedHasNone", "graph", "", false, false},
                                           HeadCase{"undirectedAskingForOne", "graph", "dir=forward", false, true},
                                           HeadCase{"dirNone", "digraph", "dir=none", false, false},
                                           HeadCase{"dirBack", "digraph", "dir=back", true, false},
                                           HeadCase{"dirBoth", "digraph", "dir=both", true, true},
                                           HeadCase{"arrowheadNone", "digraph", "arrowhead=none", false, false},
                                           HeadCase{"invisibleEdge", "digraph", "style=invis", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DotDrawing, aHeadEndsOnAnEllipsesOutline) {
  // An ellipse of 144 x 72 points at the origin, the edge coming in at 45 degrees: the outline
  // along that ray is 45.5 points from the centre (a circle would give 72, the box 50.9).
  auto g = read("digraph { a [pos=\"-150,150\", shape=point]; b [pos=\"0,0\", width=2, height=1, color=blue, "
                "label=\" \"]; a -> b [color=red, arrowsize=2] }");
  ASSERT_TRUE(g);
  const QImage image = draw(g.get());
  const double d = 1 / std::sqrt(2.0);
  auto redAt = [&](double t) { return tinted(image, -t * d, t * d, 0, 255, 0, 0) > 0; };
  // Red from far out down to about the outline, none past it inside the node.
  EXPECT_TRUE(redAt(60));
  EXPECT_TRUE(redAt(48.5));
  EXPECT_FALSE(redAt(43));
  // The head is 20 points long and 14 wide: 12 points back from the tip it is about 8 wide.
  const double back = 45.5 + 12;
  EXPECT_GT(tinted(image, -back * d + 2.5 * d, back * d + 2.5 * d, 0, 255, 0, 0), 0);
  EXPECT_GT(tinted(image, -back * d - 2.5 * d, back * d - 2.5 * d, 0, 255, 0, 0), 0);
}

TEST_F(DotDrawing, aShortEdgeKeepsItsHead) {
  // The nodes' outlines are 12 points apart: the head shrinks to fit instead of vanishing
  // (the fault: no head on edges shorter than twice it).
  auto red = [&](const char* head) {
    auto g = read(std::string("digraph { node [shape=circle, width=1, label=\" \"]; a [pos=\"-42,0\"]; "
                              "b [pos=\"42,0\"]; a -> b [color=red, arrowhead=") + head + "] }");
    return tinted(draw(g.get()), 2, 0, 3, 255, 0, 0);
  };
  EXPECT_GT(red("normal"), red("none") + 3);
}

// A horizontal edge from x = -100 to 100 between two points: its pen and style.
struct LineCase {
  const char* name;
  const char* edgeAttributes;
  int thickness; // rows tinted red at x = 0 (at least)
  bool gaps;     // untinted columns along the line
};

class DotLines : public DotDrawing, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DotLines, penAndStyle) {
  auto g = read(std::string("digraph { node [shape=point, width=0.01]; a [pos=\"-100,0\"]; b [pos=\"100,0\"]; "
                            "a -> b [arrowhead=none, color=red, ") +
                GetParam().edgeAttributes + "] }");
  ASSERT_TRUE(g);
  const QImage image = draw(g.get());
  int rows = 0;
  for (int y = -8; y <= 8; ++y) rows += tinted(image, 0, y, 0, 255, 0, 0) > 0;
  EXPECT_GE(rows, GetParam().thickness);
  int empty = 0;
  for (int x = -80; x <= 80; ++x) {
    int column = 0;
    for (int y = -2; y <= 2; ++y) column += tinted(image, x, y, 0, 255, 0, 0);
    empty += column == 0;
  }
  EXPECT_EQ(empty > 5, GetParam().gaps) << empty << " columns without the line";
}

INSTANTIATE_TEST_SUITE_P(Table, DotLines,
                         ::testing::Values(LineCase{"solid", "", 1, false}, LineCase{"dashed", "style=dashed", 1, true},
                                           LineCase{"dotted", "style=dotted", 1, true},
                                           LineCase{"penwidth", "penwidth=5", 4, false},
                                           LineCase{"bold", "style=bold", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DotDrawing, aSplineIsDrawnAlongItsCurve) {
  // One cubic piece from (-100, 0) to (100, 0) pulled up by control points at y = 100: the
  // curve's middle is at y = 75, the control polygon's at y = 100.
  auto g = read("digraph { node [shape=point, width=0.01]; a [pos=\"-100,0\"]; b [pos=\"100,0\"]; "
                "a -> b [arrowhead=none, color=red, pos=\"-100,0 -100,100 100,100 100,0\"] }");
  ASSERT_TRUE(g);
  const QImage image = draw(g.get());
  EXPECT_GT(tinted(image, 0, 75, 1, 255, 0, 0), 0);
  EXPECT_EQ(tinted(image, 0, 100, 1, 255, 0, 0), 0);
}

// Black or white text, whichever reads on the fill, unless the file names the colour.
struct ContrastCase {
  const char* name;
  const char* attributes;
  int r, g, b; // the text's colour
};

class DotLabelContrast : public DotDrawing, public ::testing::WithParamInterface<ContrastCase> {};

TEST_P(DotLabelContrast, textReadsOnItsFill) {
  auto g = read(std::string("digraph { a [pos=\"0,0\", shape=box, width=2, height=1, fontsize=24, label=\"WWWW\", "
                            "style=filled, ") +
                GetParam().attributes + "] }");
  ASSERT_TRUE(g);
  const QImage image = draw(g.get());
  EXPECT_GT(near(image, 0, 0, 30, GetParam().r, GetParam().g, GetParam().b, 50), 40);
}

INSTANTIATE_TEST_SUITE_P(Table, DotLabelContrast,
                         ::testing::Values(ContrastCase{"whiteOnNavy", "fillcolor=navy", 255, 255, 255},
                                           ContrastCase{"blackOnYellow", "fillcolor=yellow", 0, 0, 0},
                                           ContrastCase{"whiteOnBlack", "color=black", 255, 255, 255},
                                           ContrastCase{"theFilesColourWins", "fillcolor=navy, fontcolor=yellow", 255,
                                                        255, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DotDrawing, labelsOfADenseLayoutNeverOverlap) {
  // 15 x 15 nodes 20 points apart with labels wider than that: many collide.
  std::string dot = "graph { node [shape=box, width=0.25, height=0.25, fontsize=14]; ";
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 15; ++j)
      dot += "n" + std::to_string(i * 15 + j) + " [pos=\"" + std::to_string(-140 + 20 * i) + "," +
             std::to_string(-140 + 20 * j) + "\", label=\"node" + std::to_string(i * 15 + j) + "\"]; ";
  dot += "n0 -- n1; n0 -- n2; n0 -- n16 }";
  auto g = read(dot);
  ASSERT_TRUE(g);
  draw(g.get());
  const std::vector<float>& r = stats.labelRectangles;
  const std::size_t drawn = r.size() / 4;
  EXPECT_GT(drawn, 20u);
  EXPECT_LT(drawn, 225u); // some were left out
  for (std::size_t i = 0; i < drawn; ++i)
    for (std::size_t j = i + 1; j < drawn; ++j) {
      const float* a = &r[4 * i];
      const float* b = &r[4 * j];
      EXPECT_FALSE(a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3])
          << "labels " << i << " and " << j << " overlap";
    }
  // The node with the highest degree keeps its label: it comes first among equals.
  const QPoint hub = at(-140, -140);
  bool hubLabelled = false;
  for (std::size_t i = 0; i < drawn; ++i) {
    const float* a = &r[4 * i];
    const float y = float(canvas.height) - float(hub.y()); // the boxes count y up
    hubLabelled = hubLabelled || (a[0] <= hub.x() && hub.x() <= a[2] && a[1] <= y && y <= a[3]);
  }
  EXPECT_TRUE(hubLabelled);
  // Zoomed in, the same labels no longer collide: all of those in view are drawn.
  camera().setZoomFactor(72.0 * 4);
  camera().setCenter(Coord(-130.f / 72, -130.f / 72));
  draw(g.get());
  const std::size_t zoomed = stats.labelRectangles.size() / 4;
  EXPECT_GE(zoomed, 9u);
}

TEST_F(DotDrawing, aViewOfTheGraphDrawsItsStylesAndPens) {
  // As the neighbourhood overlay does: a composite over a view of the graph, whose style and
  // pen properties belong to the graph viewed.
  auto g = read("digraph { node [shape=box, style=filled, fillcolor=red, label=\" \"]; a [pos=\"-72,0\", style=invis]; "
                "b [pos=\"72,0\"]; c [pos=\"72,-100\"]; b -> c [arrowhead=none, color=blue, penwidth=6] }");
  ASSERT_TRUE(g);
  test::FilteredView view(g.get(), {0, 1, 2});
  const QImage image = draw(&view);
  EXPECT_TRUE(white(image, -72, 0));
  const QPoint b = at(72, 0);
  EXPECT_TRUE(test::pixelNear(image, b.x(), b.y(), 255, 0, 0, 12));
  int rows = 0;
  for (int x = 64; x <= 80; ++x) rows += tinted(image, x, -50, 0, 0, 0, 255) > 0;
  EXPECT_GE(rows, 5);
}

// The geometry is kept between frames: each change of what is drawn shows in the next frame.
struct ChangeCase {
  const char* name;
  std::function<void(Graph*)> change;
  double x, y; // the DOT point that changes colour
  int r, g, b; // the colour shown there after the change
};

class DotKeptGeometry : public DotDrawing, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(DotKeptGeometry, aChangeShowsInTheNextFrame) {
  auto g = read("digraph { a [pos=\"0,0\", shape=box, width=1, height=1, style=filled, fillcolor=red, label=\" \"] }");
  ASSERT_TRUE(g);
  GlGraphComposite kept(g.get());
  scene.setGlGraphComposite(&kept);
  scene.draw();
  scene.draw(); // the kept geometry
  GetParam().change(g.get());
  scene.draw();
  glFinish();
  const QImage image = canvas.read();
  scene.setGlGraphComposite(nullptr);
  const QPoint p = at(GetParam().x, GetParam().y);
  EXPECT_TRUE(test::pixelNear(image, p.x(), p.y(), GetParam().r, GetParam().g, GetParam().b, 12));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DotKeptGeometry,
    ::testing::Values(
        ChangeCase{"colour", [](Graph* g) { g->getProperty<ColorProperty>(propertyNames::COLOR)->setNodeValue(node(0), Color(0, 0, 255)); },
                   0, 0, 0, 0, 255},
        ChangeCase{"allColours",
                   [](Graph* g) { g->getProperty<ColorProperty>(propertyNames::COLOR)->setAllNodeValue(Color(0, 0, 255)); },
                   0, 0, 0, 0, 255},
        ChangeCase{"position",
                   [](Graph* g) { g->getProperty<LayoutProperty>(propertyNames::LAYOUT)->setNodeValue(node(0), Coord(1.f, 0.f, 0.f)); },
                   0, 0, 255, 255, 255},
        ChangeCase{"size",
                   [](Graph* g) { g->getProperty<SizeProperty>(propertyNames::SIZE)->setNodeValue(node(0), Size(3.f, 3.f, 1.f)); },
                   90, 90, 255, 0, 0},
        ChangeCase{"style",
                   [](Graph* g) { g->getProperty<IntegerProperty>(propertyNames::STYLE)->setNodeValue(node(0), ElementStyle::INVISIBLE); },
                   0, 0, 255, 255, 255},
        ChangeCase{"nodeAdded",
                   [](Graph* g) {
                     const node n = g->addNode();
                     g->getProperty<LayoutProperty>(propertyNames::LAYOUT)->setNodeValue(n, Coord(-1.5f, -1.5f, 0.f));
                     g->getProperty<ColorProperty>(propertyNames::COLOR)->setNodeValue(n, Color(0, 160, 0));
                     g->getProperty<IntegerProperty>(propertyNames::STYLE)->setNodeValue(n, 0);
                   },
                   -108, -108, 0, 160, 0},
        ChangeCase{"nodeDeleted", [](Graph* g) { g->delNode(node(0)); }, 0, 0, 255, 255, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DotDrawing, aNewCameraOrParametersPrepareAgain) {
  auto g = read("digraph { a [pos=\"0,0\", shape=box, width=1, height=1, style=filled, fillcolor=red, label=\" \"] }");
  ASSERT_TRUE(g);
  GlGraphComposite kept(g.get());
  scene.setGlGraphComposite(&kept);
  scene.draw();
  camera().setCenter(Coord(1.f, 0.f)); // the node now 72 points left of the centre
  scene.draw();
  glFinish();
  QImage image = canvas.read();
  const QPoint p = at(0, 0); // the node's place in the new view
  EXPECT_TRUE(test::pixelNear(image, p.x(), p.y(), 255, 0, 0, 12)); // at the node, wherever the camera is
  GlGraphRenderingParameters parameters = kept.getRenderingParameters();
  parameters.setDisplayNodes(false);
  kept.setRenderingParameters(parameters);
  scene.draw();
  glFinish();
  image = canvas.read();
  EXPECT_TRUE(test::pixelNear(image, p.x(), p.y(), 255, 255, 255, 12));
  scene.setGlGraphComposite(nullptr);
}

} // namespace
} // namespace zvr
