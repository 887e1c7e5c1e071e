// The layout morphing between two layouts and the mouse discard filter's table.
#include "interactors/NeighborhoodHighlighterInteractor/GraphLayoutMorphing.h"
#include "interactors/NeighborhoodHighlighterInteractor/MouseEventDiscardFilter.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"

#include <gtest/gtest.h>

#include <QEvent>

#include <memory>

using namespace zvr;

namespace {

// All three layouts belong to the same graph, which is declared first so that it outlives them.
// Google Test makes a new fixture for every test, so a test may change src or dest freely.
struct MorphingFixture : ::testing::Test {
  std::unique_ptr<Graph> graph{newGraph()};
  LayoutProperty src{graph.get()}, dest{graph.get()}, view{graph.get()};
  node a, b;
  edge bent, straight, lost;

  void SetUp() override {
    a = graph->addNode();
    b = graph->addNode();
    bent = graph->addEdge(a, b);
    straight = graph->addEdge(b, a);
    lost = graph->addEdge(a, a);
    src.setNodeValue(a, Coord(0, 0, 0));
    dest.setNodeValue(a, Coord(10, -4, 2));
    // 0.1, 0.7 and -0.3 have no exact float form and 1e6 dwarfs 0.7, so b brings out rounding that
    // a's whole numbers would hide.
    src.setNodeValue(b, Coord(0.1f, 0.7f, -3));
    dest.setNodeValue(b, Coord(-0.3f, 1e6f, 5));
    src.setEdgeValue(bent, {Coord(1, 1, 0), Coord(2, 2, 0)});
    dest.setEdgeValue(bent, {Coord(3, -1, 0), Coord(0.3f, 0.6f, 0.9f)});
    src.setEdgeValue(lost, {Coord(5, 5, 5)}); // destination has none
  }

  // No animator is involved: the tests call animationStep() themselves, and step over steps is the
  // fraction of the way. The two layouts may be the same one.
  std::unique_ptr<GraphLayoutMorphing> morphing(LayoutProperty* from, LayoutProperty* to, int steps) {
    auto m = std::make_unique<GraphLayoutMorphing>(graph.get(), from, to, &view);
    m->setNbAnimationSteps(steps);
    return m;
  }
};

} // namespace

TEST_F(MorphingFixture, StepZeroIsTheSourceExactly) {
  // Step 0 allows no rounding, hence the exact comparisons. The edge lost is left out, because its
  // source bend is not shown even here.
  morphing(&src, &dest, 40)->animationStep(0);
  EXPECT_EQ(view.getNodeValue(a), src.getNodeValue(a));
  EXPECT_EQ(view.getNodeValue(b), src.getNodeValue(b));
  EXPECT_EQ(view.getEdgeValue(bent), src.getEdgeValue(bent));
}

TEST_F(MorphingFixture, LastStepIsTheDestination) {
  // Adding the difference back to the source can miss the destination by a rounding error, so the
  // values need only agree to within EXPECT_FLOAT_EQ's few units in the last place.
  morphing(&src, &dest, 37)->animationStep(37);
  for (node n : {a, b})
    for (unsigned int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(view.getNodeValue(n)[i], dest.getNodeValue(n)[i]);
  ASSERT_EQ(view.getEdgeValue(bent).size(), 2u);
  for (unsigned int k = 0; k < 2; ++k)
    for (unsigned int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(view.getEdgeValue(bent)[k][i], dest.getEdgeValue(bent)[k][i]);
}

TEST_F(MorphingFixture, HalfwayGivesTheMidpoints) {
  // The fraction is 5 / 10 = 0.5: a, going from (0, 0, 0) to (10, -4, 2), is at (5, -2, 1), and
  // the first bend, from (1, 1, 0) to (3, -1, 0), is at (2, 0, 0).
  morphing(&src, &dest, 10)->animationStep(5);
  EXPECT_EQ(view.getNodeValue(a), Coord(5, -2, 1));
  EXPECT_EQ(view.getEdgeValue(bent)[0], Coord(2, 0, 0));
  const Coord mid = src.getNodeValue(b) + (dest.getNodeValue(b) - src.getNodeValue(b)) * 0.5f;
  EXPECT_EQ(view.getNodeValue(b), mid);
}

// The destination decides the number of bends: lost has one in the source and none in the
// destination, and shows none from step 0 on.
TEST_F(MorphingFixture, EmptyDestinationBendsStayEmptyAtEveryStep) {
  auto m = morphing(&src, &dest, 4);
  for (int step = 0; step <= 4; ++step) {
    m->animationStep(step);
    EXPECT_TRUE(view.getEdgeValue(lost).empty()) << step;
    EXPECT_TRUE(view.getEdgeValue(straight).empty()) << step;
  }
}

TEST_F(MorphingFixture, EqualLayoutsGiveTheSameValuesAtEveryStep) {
  auto m = morphing(&src, &src, 7);
  for (int step = 0; step <= 7; ++step) {
    m->animationStep(step);
    EXPECT_EQ(view.getNodeValue(b), src.getNodeValue(b)) << step;
    EXPECT_EQ(view.getEdgeValue(bent), src.getEdgeValue(bent)) << step;
  }
}

TEST_F(MorphingFixture, OnlyTheViewLayoutIsWritten) {
  morphing(&src, &dest, 3)->animationStep(2);
  EXPECT_EQ(src.getNodeValue(a), Coord(0, 0, 0));
  EXPECT_EQ(dest.getNodeValue(a), Coord(10, -4, 2));
  EXPECT_EQ(src.getEdgeValue(lost).size(), 1u);
}

// A bend missing in the source is taken to start at its destination, so halfway it is already at
// (4, 4, 4) and not at (2, 2, 2).
TEST_F(MorphingFixture, ShorterSourceBendListStartsFromTheDestination) {
  src.setEdgeValue(straight, {});
  dest.setEdgeValue(straight, {Coord(4, 4, 4)});
  morphing(&src, &dest, 2)->animationStep(1);
  EXPECT_EQ(view.getEdgeValue(straight), std::vector<Coord>({Coord(4, 4, 4)}));
}

TEST(MouseEventDiscardFilter, SwallowsMouseButtonsAndMovesOnly) {
  struct Row {
    QEvent::Type type;
    bool swallowed;
  };
  const std::vector<Row> rows = {
      {QEvent::MouseMove, true},         {QEvent::MouseButtonPress, true}, {QEvent::MouseButtonRelease, true},
      {QEvent::MouseButtonDblClick, true}, {QEvent::Wheel, false},         {QEvent::KeyPress, false},
      {QEvent::Paint, false},            {QEvent::Timer, false},           {QEvent::Enter, false},
      {QEvent::HoverMove, false},
  };
  // Bare events and a null watched object carry nothing but the type, so the type alone has to
  // decide the result.
  MouseEventDiscardFilter filter;
  for (const Row& r : rows) {
    QEvent e(r.type);
    EXPECT_EQ(filter.eventFilter(nullptr, &e), r.swallowed) << r.type;
  }
}
