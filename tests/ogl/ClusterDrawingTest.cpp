// Clusters and the graph's label drawn as Graphviz places them: small DOT files with positions
// read by the DOT reader, drawn in a real GL context (under Xvfb in CI), pixels read back at
// the DOT points the camera maps them to.
#include "host/core/DotImport.h"
#include "host/core/GraphDecorator.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include "OglTestSupport.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zvr {
namespace {

// What a probe looks for in the square of half side `half` (pixels) around the DOT point
// (x, y): pixels near (r, g, b), or none of them.
struct Probe {
  double x, y;
  int half;
  int r, g, b;
  bool present = true;
  int tolerance = 40;
};
Probe absent(Probe p) {
  p.present = false;
  return p;
}
// Lines are smoothed: a thin one is a paler shade of its colour.
Probe line(Probe p) {
  p.tolerance = 140;
  return p;
}

struct ClusterCase {
  const char* name;
  const char* dot;
  std::vector<Probe> probes;
};

// Boxes nodes of 36 points at the given places, no labels of their own: clusters are the box
// of their nodes grown by 8 points (and the room of their label).
#define NODES "node [shape=box, width=0.5, height=0.5, label=\"\", style=filled, fillcolor=white, color=white];"

const Probe WHITE_AT_ORIGIN{0, 0, 2, 255, 255, 255};

class ClusterDrawing : public ::testing::TestWithParam<ClusterCase> {
protected:
  // 300 x 300 pixels at one pixel per DOT point (72 per scene inch), centred on the origin.
  void SetUp() override {
    ASSERT_TRUE(canvas.isReady()) << "no GL context with a stencil framebuffer";
    scene.setViewport(0, 0, canvas.width, canvas.height);
    scene.getLayer("Main")->getCamera().setCenter(Coord(0.f, 0.f));
    scene.getLayer("Main")->getCamera().setZoomFactor(72.0);
  }
  QImage draw(Graph* graph) {
    GlGraphComposite composite(graph);
    scene.setGlGraphComposite(&composite);
    scene.draw();
    glFinish();
    QImage image = canvas.read();
    scene.setGlGraphComposite(nullptr);
    return image;
  }
  int count(const QImage& image, const Probe& p) {
    const Coord s = scene.getLayer("Main")->getCamera().worldTo2DScreen(Coord(float(p.x / 72.0), float(p.y / 72.0), 0.f));
    const int cx = int(std::floor(s[0])), cy = int(std::floor(s[1]));
    return test::countNear(image, cx - p.half, cy - p.half, cx + p.half, cy + p.half, p.r, p.g, p.b, p.tolerance);
  }
  test::GlCanvas canvas{300, 300};
  GlScene scene;
};

TEST_P(ClusterDrawing, boxesAndLabelsWhereGraphvizPutsThem) {
  std::string error;
  std::unique_ptr<Graph> g(importDotString(GetParam().dot, error, nullptr, "case.dot"));
  ASSERT_TRUE(g) << error;
  const QImage image = draw(g.get());
  for (const Probe& p : GetParam().probes) {
    const int n = count(image, p);
    if (p.present)
      EXPECT_GT(n, 0) << "no pixel near (" << p.r << "," << p.g << "," << p.b << ") at (" << p.x << "," << p.y << ")";
    else
      EXPECT_EQ(n, 0) << "(" << p.r << "," << p.g << "," << p.b << ") at (" << p.x << "," << p.y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClusterDrawing,
    ::testing::Values(
        // The fault: white nodes vanished into a page with no cluster fill under them.
        ClusterCase{"filledClusterUnderWhiteNodes",
                    "digraph { subgraph cluster_a { style=filled; color=lightgrey; " NODES
                    " a [pos=\"-40,0\"]; b [pos=\"40,0\"]; } }",
                    {{-40, 0, 2, 255, 255, 255}, {0, 0, 2, 211, 211, 211}, {0, 20, 2, 211, 211, 211},
                     {-62, 0, 2, 211, 211, 211}, absent({0, 40, 4, 211, 211, 211}), absent({-75, 0, 4, 211, 211, 211})}},
        // A nested cluster lies over the one around it, which grows around it.
        ClusterCase{"nestedOnTopOfItsParent",
                    "digraph { " NODES " subgraph cluster_outer { style=filled; fillcolor=yellow; d [pos=\"-60,0\"]; "
                    "subgraph cluster_inner { style=filled; fillcolor=blue; c [pos=\"40,0\"]; } } }",
                    {{40, 0, 2, 255, 255, 255}, {62, 0, 1, 0, 0, 255}, {0, 0, 2, 255, 255, 0}, {0, 30, 2, 255, 255, 0},
                     {-60, 0, 2, 255, 255, 255}, absent({0, 0, 3, 0, 0, 255}), absent({85, 0, 3, 255, 255, 0})}},
        ClusterCase{"outlinedNotFilled",
                    "digraph { subgraph cluster_x { color=red; " NODES " a [pos=\"0,0\"]; } }",
                    {line({0, 26, 1, 255, 0, 0}), line({-26, 0, 1, 255, 0, 0}), {0, 21, 1, 255, 255, 255},
                     absent({0, 21, 1, 255, 0, 0})}},
        ClusterCase{"fillcolorOverColorWhichOutlines",
                    "digraph { subgraph cluster_x { style=filled; fillcolor=\"#00ff00\"; color=red; " NODES
                    " a [pos=\"0,0\"]; } }",
                    {{0, 22, 1, 0, 255, 0}, line({0, 26, 1, 255, 0, 0})}},
        ClusterCase{"noOutlineWithPeripheriesZero",
                    "digraph { subgraph cluster_x { style=filled; fillcolor=\"#00ff00\"; color=red; peripheries=0; " NODES
                    " a [pos=\"0,0\"]; } }",
                    {{0, 22, 1, 0, 255, 0}, absent(line({0, 26, 2, 255, 0, 0}))}},
        ClusterCase{"widePen",
                    "digraph { subgraph cluster_x { color=red; penwidth=5; " NODES " a [pos=\"0,0\"]; } }",
                    {{0, 28, 0, 255, 0, 0}, {0, 25, 0, 255, 0, 0}}},
        // The corner of a rounded box is left open; its sides are where a square box's are.
        ClusterCase{"roundedCorners",
                    "digraph { subgraph cluster_x { style=\"filled,rounded\"; fillcolor=\"#00ff00\"; " NODES
                    " a [pos=\"0,0\"]; } }",
                    {{0, 24, 1, 0, 255, 0}, {24, 0, 1, 0, 255, 0}, absent({25, 25, 0, 0, 255, 0})}},
        ClusterCase{"squareCorners",
                    "digraph { subgraph cluster_x { style=filled; fillcolor=\"#00ff00\"; " NODES " a [pos=\"0,0\"]; } }",
                    {{24, 24, 0, 0, 255, 0}}},
        ClusterCase{"filledWithColorWithoutFillcolor",
                    "digraph { subgraph cluster_x { style=filled; color=\"#ff0000\"; " NODES " a [pos=\"0,0\"]; } }",
                    {{0, 22, 1, 255, 0, 0}, WHITE_AT_ORIGIN}},
        ClusterCase{"unfilledTakesItsBgcolor",
                    "digraph { subgraph cluster_x { bgcolor=\"#ffc0cb\"; " NODES " a [pos=\"0,0\"]; } }",
                    {{0, 22, 1, 255, 192, 203}}},
        ClusterCase{"invisibleDrawsNothing",
                    "digraph { subgraph cluster_x { style=\"filled,invis\"; fillcolor=\"#00ff00\"; " NODES
                    " a [pos=\"0,0\"]; } }",
                    {absent({0, 22, 4, 0, 255, 0}), absent(line({0, 26, 2, 0, 0, 0}))}},
        // A layout's "bb" holds every node: it is the box. One that no longer does is replaced.
        ClusterCase{"givenBoxKept",
                    "digraph { subgraph cluster_x { style=filled; fillcolor=\"#00ff00\"; bb=\"-100,-100,100,100\"; " NODES
                    " a [pos=\"0,0\"]; } }",
                    {{90, 90, 2, 0, 255, 0}, {-90, -90, 2, 0, 255, 0}}},
        ClusterCase{"staleBoxReplaced",
                    "digraph { subgraph cluster_x { style=filled; fillcolor=\"#00ff00\"; bb=\"200,200,300,300\"; " NODES
                    " a [pos=\"0,0\"]; } }",
                    {{0, 22, 1, 0, 255, 0}, absent({90, 90, 4, 0, 255, 0})}},
        // "cluster=true" makes a cluster of a subgraph of any name; an ordinary subgraph draws nothing.
        ClusterCase{"clusterAttribute",
                    "digraph { subgraph group { cluster=true; style=filled; fillcolor=\"#00ff00\"; " NODES
                    " a [pos=\"0,0\"]; } }",
                    {{0, 22, 1, 0, 255, 0}}},
        ClusterCase{"plainSubgraphDrawsNoBox",
                    "digraph { subgraph group { style=filled; fillcolor=\"#00ff00\"; " NODES " a [pos=\"0,0\"]; } }",
                    {absent({0, 22, 4, 0, 255, 0})}},
        // Labels: a cluster's inside its box at the top (labelloc=b: the bottom), the graph's
        // below the drawing (labelloc=t: above), centred or to one side (labeljust).
        ClusterCase{"clusterLabelAtTheTop",
                    "digraph { subgraph cluster_x { label=\"WWWW\"; fontsize=20; " NODES " a [pos=\"0,0\"]; } }",
                    {{0, 42, 12, 0, 0, 0}, absent({0, -42, 12, 0, 0, 0})}},
        ClusterCase{"clusterLabelAtTheBottom",
                    "digraph { subgraph cluster_x { label=\"WWWW\"; labelloc=b; fontsize=20; " NODES
                    " a [pos=\"0,0\"]; } }",
                    {{0, -42, 12, 0, 0, 0}, absent({0, 42, 12, 0, 0, 0})}},
        ClusterCase{"graphLabelBelow",
                    "digraph { label=\"WWWW\"; fontsize=20; " NODES " a [pos=\"0,0\"]; }",
                    {{0, -34, 10, 0, 0, 0}, absent({0, 34, 10, 0, 0, 0})}},
        ClusterCase{"graphLabelAboveOnTheLeft",
                    "digraph { label=\"WWWW\"; labelloc=t; labeljust=l; fontsize=20; " NODES " a [pos=\"0,0\"]; }",
                    {{40, 34, 8, 0, 0, 0}, absent({-40, 34, 8, 0, 0, 0}), absent({0, -34, 10, 0, 0, 0})}},
        ClusterCase{"graphLabelOnTheRight",
                    "digraph { label=\"WWWW\"; labeljust=r; fontsize=20; " NODES " a [pos=\"0,0\"]; }",
                    {{-40, -34, 8, 0, 0, 0}, absent({40, -34, 8, 0, 0, 0})}}),
    [](const auto& info) { return std::string(info.param.name); });

// A view of part of a graph (a decorator, as the neighbourhood is) frames no cluster of it.
TEST_F(ClusterDrawing, aViewOfTheGraphDrawsNoCluster) {
  std::string error;
  std::unique_ptr<Graph> g(importDotString(
      "digraph { subgraph cluster_x { style=filled; fillcolor=\"#00ff00\"; label=\"WWWW\"; " NODES
      " a [pos=\"0,0\"]; } }",
      error, nullptr, "case.dot"));
  ASSERT_TRUE(g) << error;
  GraphDecorator view(g.get());
  const QImage whole = draw(g.get());
  const QImage part = draw(&view);
  const Probe fill{0, 22, 1, 0, 255, 0};
  EXPECT_GT(count(whole, fill), 0);
  EXPECT_EQ(count(part, fill), 0);
  EXPECT_GT(count(part, WHITE_AT_ORIGIN), 0);
}

} // namespace
} // namespace zvr
