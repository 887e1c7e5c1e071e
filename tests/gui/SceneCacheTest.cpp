// The GL widget keeps the scene's picture between frames: a frame that only changes the overlay
// (the highlighter's hover, lock, wheel and fade) copies it instead of drawing the scene, with the
// same pixels as a full redraw; whatever changes the scene's drawing draws it again.
#include "tests/highlighter/HighlighterTestSupport.h"

#include "host/core/GlyphShapes.h"
#include "host/core/Properties.h"
#include "host/ogl/GlCircle.h"
#include "host/ogl/GlGraphInputData.h"

#include <functional>

namespace zvr::test {
namespace {

/// The frame the widget shows now, and the same frame drawn with the scene drawn in full.
struct FramePair {
  QImage kept, full;
};

FramePair bothFrames(GlMainWidget* widget) {
  FramePair pair;
  pair.kept = widget->renderToImage();
  widget->setSceneCaching(false);
  pair.full = widget->renderToImage();
  widget->setSceneCaching(true);
  return pair;
}

/// A hover, a lock, a wheel step and the fade each draw only the overlay; every frame they show
/// is the one a full redraw gives.
using OverlayOnlyFrames = HighlighterFixture;

TEST_F(OverlayOnlyFrames, HighlighterStepsReuseTheSceneAndShowWhatAFullRedrawShows) {
  struct Step {
    const char* what;
    std::function<void(OverlayOnlyFrames&)> act;
  };
  const std::vector<Step> steps = {
      {"hover onto the centre", [](OverlayOnlyFrames& f) { ASSERT_TRUE(f.move(f.seenAt(C))); }},
      {"hover onto a neighbour", [](OverlayOnlyFrames& f) { f.move(f.seenAt(A)); }},
      {"hover back and lock", [](OverlayOnlyFrames& f) { f.hoverAndLock(C); }},
      {"wheel one ring out", [](OverlayOnlyFrames& f) { f.wheel(f.seenAt(C), 120); }},
      {"fade of the disc", [](OverlayOnlyFrames& f) { f.access.fade(0, 200, 4); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    widget->redraw(); // the scene's picture is kept from here on
    const unsigned long draws = widget->getSceneDrawCount();
    const int before = frames->count();
    step.act(*this);
    EXPECT_GT(framesSince(before), 0) << "the step drew no frame";
    EXPECT_EQ(widget->getSceneDrawCount(), draws) << "the scene was drawn again";
    const FramePair pair = bothFrames(widget);
    EXPECT_EQ(pair.kept, pair.full);
  }
  EXPECT_NE(access.composite(), nullptr); // an overlay was drawn over the kept scene
}

/// Each change of what the scene draws makes the next frame draw it again, and that frame is
/// the full redraw's.
struct SceneChange {
  const char* name;
  bool redraws; // whether the scene must be drawn again
  std::function<void(GlMainWidget*, TestGraph&)> change;
};

class SceneChanges : public HighlighterFixture, public ::testing::WithParamInterface<SceneChange> {};

TEST_P(SceneChanges, RedrawTheSceneExactlyWhenItsDrawingChanged) {
  ASSERT_TRUE(move(seenAt(C))); // an overlay over the scene, as the user sees it
  widget->redraw();
  const unsigned long draws = widget->getSceneDrawCount();
  GetParam().change(widget, graph);
  widget->redraw();
  EXPECT_EQ(widget->getSceneDrawCount() - draws, GetParam().redraws ? 1u : 0u);
  const FramePair pair = bothFrames(widget);
  EXPECT_EQ(pair.kept, pair.full);
}

void PrintTo(const SceneChange& c, std::ostream* os) { *os << c.name; }

Camera& mainCamera(GlMainWidget* w) { return w->getScene()->getLayer("Main")->getCamera(); }

const SceneChange sceneChanges[] = {
    {"Nothing", false, [](GlMainWidget*, TestGraph&) {}},
    {"PickOnly", false,
     [](GlMainWidget* w, TestGraph&) {
       SelectedEntity hit;
       w->pickNodesEdges(200, 200, hit);
     }},
    {"Pan", true, [](GlMainWidget* w, TestGraph&) { mainCamera(w).translate(15, -7); }},
    {"Zoom", true, [](GlMainWidget* w, TestGraph&) { mainCamera(w).zoom(1.3); }},
    {"NodeColour", true, [](GlMainWidget*, TestGraph& g) { g.colors->setNodeValue(g.nodes[F], Color(0, 0, 0)); }},
    {"AllEdgeColours", true, [](GlMainWidget*, TestGraph& g) { g.colors->setAllEdgeValue(Color(255, 0, 0)); }},
    {"NodeMoved", true, [](GlMainWidget*, TestGraph& g) { g.layout->setNodeValue(g.nodes[F], Coord(-12, 12, 0)); }},
    {"NodeSize", true, [](GlMainWidget*, TestGraph& g) { g.sizes->setNodeValue(g.nodes[F], Size(6, 6, 1)); }},
    {"NodeAdded", true, [](GlMainWidget*, TestGraph& g) { g.addNode(Coord(-12, -12, 0), Color(0, 0, 255), 3.f); }},
    {"EdgeRemoved", true, [](GlMainWidget*, TestGraph& g) { g.graph->delEdge(g.edges[1]); }},
    {"RenderingParameters", true,
     [](GlMainWidget* w, TestGraph&) {
       GlGraphComposite* c = w->getScene()->getGlGraphComposite();
       GlGraphRenderingParameters p = c->getRenderingParameters();
       p.setDisplayEdges(false);
       c->setRenderingParameters(p);
     }},
    {"ColourRoleRebound", true,
     [](GlMainWidget* w, TestGraph& g) {
       auto* other = g.graph->getLocalProperty<ColorProperty>("otherColours");
       other->setAllNodeValue(Color(250, 200, 0));
       w->getScene()->getGlGraphComposite()->getInputData()->setElementColor(other);
     }},
    {"Background", true, [](GlMainWidget* w, TestGraph&) { w->getScene()->setBackgroundColor(Color(20, 20, 20)); }},
    {"MainHidden", true, [](GlMainWidget* w, TestGraph&) { w->getScene()->getMainLayer()->setVisible(false); }},
    {"GraphCleared", true, [](GlMainWidget* w, TestGraph&) { w->setGraph(nullptr); }},
};

INSTANTIATE_TEST_SUITE_P(Widget, SceneChanges, ::testing::ValuesIn(sceneChanges),
                         [](const ::testing::TestParamInfo<SceneChange>& info) { return info.param.name; });

using SceneKeeping = HighlighterFixture;

TEST_F(SceneKeeping, AnEntityThatCannotTellItsVersionIsDrawnForEveryFrame) {
  // A plain disc in the scene: nothing says when it changes, so nothing may be kept.
  GlCircle disc(Coord(-12, 12, 0), 3.f, Color(0, 0, 0), Color(0, 0, 0), true, false);
  widget->getScene()->getLayer("Main")->addGlEntity(&disc, "disc");
  widget->redraw();
  const unsigned long draws = widget->getSceneDrawCount();
  widget->redraw();
  widget->redraw();
  EXPECT_EQ(widget->getSceneDrawCount() - draws, 2u);
  widget->getScene()->getLayer("Main")->deleteGlEntity(&disc);
}

// The edge styles and pen widths the drawing reads (graph properties, not roles): a value
// written to one draws the scene again, whether the property was there when the scene was
// first kept (the pen widths) or came after (the styles).
TEST_F(SceneKeeping, AStyleOrPenWidthValueDrawsTheSceneAgain) {
  auto* pens = graph.graph->getLocalProperty<DoubleProperty>(propertyNames::PEN_WIDTH);
  widget->redraw();
  auto* styles = graph.graph->getLocalProperty<IntegerProperty>(propertyNames::STYLE);
  widget->redraw();
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"pen width", [&] { pens->setEdgeValue(graph.edges[0], 6.0); }},
      {"style", [&] { styles->setEdgeValue(graph.edges[0], int(ElementStyle::DASHED)); }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    const unsigned long draws = widget->getSceneDrawCount();
    write();
    widget->redraw();
    EXPECT_EQ(widget->getSceneDrawCount() - draws, 1u);
    const FramePair pair = bothFrames(widget);
    EXPECT_EQ(pair.kept, pair.full);
  }
}

TEST_F(SceneKeeping, ACompositeMadeWhereADeletedOneLivedIsNotTakenForIt) {
  widget->redraw();
  // The same graph shown anew: the new composite may take the freed address and starts afresh.
  widget->setGraph(nullptr);
  widget->setGraph(graph.graph.get());
  widget->getScene()->getGlGraphComposite()->setRenderingParameters(GlGraphRenderingParameters());
  const unsigned long draws = widget->getSceneDrawCount();
  widget->redraw();
  EXPECT_EQ(widget->getSceneDrawCount() - draws, 1u);
}

TEST_F(SceneKeeping, CoarseFramesLeaveLabelsOutAndAreNotReusedForTheFullOne) {
  GlGraphComposite* composite = widget->getScene()->getGlGraphComposite();
  composite->getInputData()->getElementLabel()->setNodeValue(graph.nodes[F], "far");
  widget->redraw();
  ASSERT_GT(composite->getLastDrawStatistics().labelsDrawn, 0u);
  const unsigned long draws = widget->getSceneDrawCount();
  widget->setCoarseDrawing(true);
  widget->redraw();
  EXPECT_EQ(composite->getLastDrawStatistics().labelsDrawn, 0u);
  widget->setCoarseDrawing(false);
  widget->redraw();
  EXPECT_GT(composite->getLastDrawStatistics().labelsDrawn, 0u);
  EXPECT_EQ(widget->getSceneDrawCount() - draws, 2u);
  const FramePair pair = bothFrames(widget);
  EXPECT_EQ(pair.kept, pair.full);
}

} // namespace
} // namespace zvr::test
