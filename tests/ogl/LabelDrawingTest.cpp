// DOT labels beyond plain text, drawn: record fields and their separators, edge labels. A real
// GL context (under Xvfb in CI), pixels read back where the camera puts the DOT points.
#include "host/core/DotImport.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include "OglTestSupport.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace zvr {
namespace {

// A 300 x 300 canvas at one pixel per DOT point, centred on the origin.
class LabelDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(canvas.isReady()) << "no GL context with a stencil framebuffer";
    scene.setViewport(0, 0, canvas.width, canvas.height);
    scene.getLayer("Main")->getCamera().setCenter(Coord(0.f, 0.f));
    scene.getLayer("Main")->getCamera().setZoomFactor(72.0);
  }
  std::unique_ptr<Graph> read(const std::string& dot) {
    std::string error;
    std::unique_ptr<Graph> g(importDotString(dot, error, nullptr, "case.dot"));
    EXPECT_TRUE(g) << error;
    return g;
  }
  QImage draw(Graph* graph, const std::function<void(GlGraphRenderingParameters&)>& tune = {}) {
    auto composite = std::make_unique<GlGraphComposite>(graph);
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
    return image;
  }
  // Dark pixels (ink or lines) in the square of half side `half` around the DOT point (x, y).
  int dark(const QImage& image, double x, double y, int half) {
    const Coord s = scene.getLayer("Main")->getCamera().worldTo2DScreen(Coord(float(x / 72.0), float(y / 72.0), 0.f));
    const int cx = int(std::floor(s[0])), cy = int(std::floor(s[1]));
    int count = 0;
    for (int row = cy - half; row <= cy + half; ++row)
      for (int col = cx - half; col <= cx + half; ++col) {
        if (col < 0 || row < 0 || col >= image.width() || row >= image.height()) continue;
        count += qGray(image.pixel(col, row)) < 160;
      }
    return count;
  }

  test::GlCanvas canvas{300, 300};
  GlScene scene;
};

// A record of three one-letter fields, 216 by 108 points at the origin: the fields share the
// room evenly, so the separators lie a third of the way across (or down, when the graph runs
// left to right).
struct RecordCase {
  const char* name;
  const char* graph;
  bool columns; // separators at x = -36 and 36
  bool rows;    // separators at y = -18 and 18
};

class RecordFields : public LabelDrawing, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordFields, separatorsAndTextWhereTheFieldsAre) {
  auto g = read(GetParam().graph);
  ASSERT_TRUE(g);
  const QImage image = draw(g.get());
  // Off the texts (which sit at the fields' centres) and the outline.
  EXPECT_EQ(dark(image, -36, 30, 1) > 0 && dark(image, 36, 30, 1) > 0, GetParam().columns);
  EXPECT_EQ(dark(image, 80, 18, 1) > 0 && dark(image, 80, -18, 1) > 0, GetParam().rows);
  // Where no separator is.
  EXPECT_EQ(dark(image, -60, 30, 1), 0);
  EXPECT_EQ(dark(image, 80, 30, 1), 0);
  // Each field's letter at its field's centre.
  if (GetParam().columns) {
    for (double x : {-72.0, 0.0, 72.0}) EXPECT_GT(dark(image, x, 0, 6), 0) << x;
  } else if (GetParam().rows) {
    for (double y : {-36.0, 0.0, 36.0}) EXPECT_GT(dark(image, 0, y, 6), 0) << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordFields,
    ::testing::Values(
        RecordCase{"fieldsSideBySide", "digraph { a [shape=record, pos=\"0,0\", width=3, height=1.5, label=\"a|b|c\"] }",
                   true, false},
        RecordCase{"stackedByTheGraphsDirection",
                   "digraph { rankdir=LR; a [shape=record, pos=\"0,0\", width=3, height=1.5, label=\"a|b|c\"] }", false,
                   true},
        RecordCase{"bracesStack", "digraph { a [shape=Mrecord, pos=\"0,0\", width=3, height=1.5, label=\"{a|b|c}\"] }",
                   false, true},
        // An HTML-like table on a node of no outline: its cells are fields, its border drawn.
        RecordCase{"htmlTableCells",
                   "digraph { a [shape=plaintext, pos=\"0,0\", width=3, height=1.5, "
                   "label=<<TABLE><TR><TD>a</TD><TD><B>b</B></TD><TD>c</TD></TR></TABLE>>] }",
                   true, false},
        // The fault: a record drawn as a box with its label as one text.
        RecordCase{"aBoxHasNoFields", "digraph { a [shape=box, pos=\"0,0\", width=3, height=1.5, label=\"a|b|c\"] }",
                   false, false},
        RecordCase{"aMalformedRecordIsABox",
                   "digraph { a [shape=record, pos=\"0,0\", width=3, height=1.5, label=\"{a|b|c\"] }", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A record as Graphviz wrote it out: its "rects" place the fields by Graphviz's measure of their
// texts, here not evenly; boxes that no longer fit the node (it was resized) are left.
struct PlacedCase {
  const char* name;
  const char* rects;
  double firstSeparator, secondSeparator;
};

class PlacedRecordFields : public LabelDrawing, public ::testing::WithParamInterface<PlacedCase> {};

TEST_P(PlacedRecordFields, whereGraphvizPutThem) {
  auto g = read(std::string("digraph { a [shape=record, pos=\"0,0\", width=3, height=1.5, label=\"a|b|c\", rects=\"") +
                GetParam().rects + "\"] }");
  ASSERT_TRUE(g);
  const QImage image = draw(g.get());
  for (double x : {GetParam().firstSeparator, GetParam().secondSeparator}) EXPECT_GT(dark(image, x, 30, 1), 0) << x;
  for (double x : {-84.0, -48.0, 0.0, 48.0, 84.0})
    if (std::abs(x - GetParam().firstSeparator) > 4 && std::abs(x - GetParam().secondSeparator) > 4) {
      EXPECT_EQ(dark(image, x, 30, 1), 0) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlacedRecordFields,
    ::testing::Values(PlacedCase{"placed", "-108,-54,-60,54 -60,-54,20,54 20,-54,108,54", -60.0, 20.0},
                      PlacedCase{"tooLargeForTheNode", "-300,-54,-60,54 -60,-54,20,54 20,-54,300,54", -36.0, 36.0},
                      PlacedCase{"notOnePerField", "-108,-54,-60,54 -60,-54,108,54", -36.0, 36.0}),
    [](const auto& info) { return std::string(info.param.name); });

// An edge from (-100, 0) to (100, 0) with a label: where is it drawn, with edge labels on or off?
struct EdgeLabelCase {
  const char* name;
  const char* edgeAttributes;
  bool on;
  bool atPlace;  // the label near (0, 50)
  bool atMiddle; // the label at the edge's middle
};

class EdgeLabelPlaces : public LabelDrawing, public ::testing::WithParamInterface<EdgeLabelCase> {};

TEST_P(EdgeLabelPlaces, atGraphvizsPlaceElseTheMiddle) {
  auto g = read(std::string("digraph { node [shape=circle, width=0.3, label=\"\"]; a [pos=\"-100,0\"]; "
                            "b [pos=\"100,0\"]; a -> b [label=\"WWW\", ") +
                GetParam().edgeAttributes + "] }");
  ASSERT_TRUE(g);
  const QImage image = draw(g.get(), [&](GlGraphRenderingParameters& p) {
    p.setViewEdgeLabel(GetParam().on);
    p.setLabelsFixedSize(false);
    p.setLabelFontUnit(float(1.0 / 72.0));
  });
  EXPECT_EQ(dark(image, 0, 50, 8) > 0, GetParam().atPlace);
  // Off the line itself: just above and below it.
  EXPECT_EQ(dark(image, 0, 4, 1) + dark(image, 0, -4, 1) > 0, GetParam().atMiddle);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EdgeLabelPlaces,
    ::testing::Values(EdgeLabelCase{"offByDefault", "lp=\"0,50\"", false, false, false},
                      EdgeLabelCase{"atItsPlace", "lp=\"0,50\"", true, true, false},
                      EdgeLabelCase{"middleWithoutAPlace", "fontsize=14", true, false, true},
                      // A place far from the edge: the graph was laid out again since.
                      EdgeLabelCase{"aStalePlaceIsLeft", "lp=\"0,140\"", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Edge labels give way to node labels and to one another, as node labels do.
TEST_F(LabelDrawing, edgeLabelsNeverOverlap) {
  auto g = read("digraph { node [shape=circle, width=0.3, label=\"\"]; a [pos=\"-100,0\"]; b [pos=\"100,0\"];"
                " a -> b [label=\"first label\", lp=\"0,20\"]; a -> b [label=\"second label\", lp=\"5,24\"];"
                " a -> b [label=\"apart\", lp=\"0,-40\"] }");
  ASSERT_TRUE(g);
  GlGraphComposite composite(g.get());
  GlGraphRenderingParameters p = composite.getRenderingParameters();
  p.setViewEdgeLabel(true);
  p.setLabelsFixedSize(false);
  p.setLabelFontUnit(float(1.0 / 72.0));
  composite.setRenderingParameters(p);
  scene.setGlGraphComposite(&composite);
  scene.draw();
  glFinish();
  scene.setGlGraphComposite(nullptr);
  const GraphDrawStatistics stats = composite.getLastDrawStatistics();
  EXPECT_EQ(stats.labelsDrawn, 2u);
  const std::vector<float>& r = stats.labelRectangles;
  for (std::size_t i = 0; i + 4 <= r.size(); i += 4)
    for (std::size_t k = i + 4; k + 4 <= r.size(); k += 4)
      EXPECT_FALSE(r[i] < r[k + 2] && r[k] < r[i + 2] && r[i + 1] < r[k + 3] && r[k + 1] < r[i + 3]);
}

} // namespace
} // namespace zvr
