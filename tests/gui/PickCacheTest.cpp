// The scene's remembered pick: a second question about the same point of the same drawing is
// answered without looking again, and any change of what is drawn makes it look again and give
// the answer of the new drawing.
#include "GuiTestSupport.h"

#include "host/core/ColorProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/SelectedEntity.h"

#include <functional>

namespace zvr::test {
namespace {

class PickCache : public GlWidgetFixture {
public:
  // For the table's changes.
  using GlWidgetFixture::camera;
  using GlWidgetFixture::screenOf;

protected:
  unsigned long picks() const { return widget->getScene()->getPickCount(); }
  /// The node nearest to (x, y) in the 3x3 square, looked for in every node of the graph shown.
  node bruteForceNode(int x, int y) {
    GlGraphComposite* composite = widget->getGraphComposite();
    std::vector<GraphPickHit> hits;
    composite->pickBruteForce(camera(), x - 1, y - 1, 3, 3, true, false, hits);
    // The hits come in drawing order: of two alike, the later (drawn on top) wins.
    const GraphPickHit* best = nullptr;
    for (const GraphPickHit& h : hits)
      if (!best || h.distance < best->distance ||
          (h.distance == best->distance && h.centerDistance <= best->centerDistance))
        best = &h;
    return best ? node(best->entity.getComplexEntityId()) : node();
  }
  /// What the highlighter asks on a pointer move: the nodes in every layer.
  void pickAsTheHighlighter(const QPoint& p) {
    std::vector<SelectedEntity> found;
    widget->getScene()->selectEntities(RenderingEntitiesFlag(RenderingNodes | RenderingWithoutRemove), p.x() - 1,
                                       p.y() - 1, 3, 3, nullptr, found);
  }
  TestGraph other = TestGraph({{Coord(20, 0, 0), Color(0, 0, 0), 2.f}});
};

struct ChangeCase {
  const char* name;
  std::function<void(PickCache&, GlMainWidget*, TestGraph&, TestGraph&, QPoint&)> change;
  bool looksAgain;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class PickCacheChange : public PickCache, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PickCacheChange, ASecondPickLooksAgainOnlyWhenTheDrawingOrThePointChanged) {
  showGraph();
  QPoint point = screenOf(1);
  node first;
  ASSERT_TRUE(widget->pickNode(point.x(), point.y(), first));
  ASSERT_EQ(first, graph.nodes[1]);
  const unsigned long before = picks();

  GetParam().change(*this, widget.get(), graph, other, point);
  node second;
  const bool found = widget->pickNode(point.x(), point.y(), second);
  if (GetParam().looksAgain) {
    EXPECT_GT(picks(), before);
  } else {
    EXPECT_EQ(picks(), before);
  }
  // Whatever was remembered, the answer is the drawing's now.
  const node truth = bruteForceNode(point.x(), point.y());
  EXPECT_EQ(found, truth.isValid());
  if (found) {
    EXPECT_EQ(second, truth);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PickCacheChange,
    ::testing::Values(
        ChangeCase{"Nothing", [](PickCache&, GlMainWidget*, TestGraph&, TestGraph&, QPoint&) {}, false},
        ChangeCase{"AnotherPoint", [](PickCache& f, GlMainWidget*, TestGraph&, TestGraph&, QPoint& p) { p = f.screenOf(2); },
                   true},
        ChangeCase{"CameraPanned",
                   [](PickCache& f, GlMainWidget*, TestGraph&, TestGraph&, QPoint&) {
                     f.camera().setCenter(f.camera().getCenter() + Coord(20, 0, 0));
                   },
                   true},
        ChangeCase{"CameraZoomed",
                   [](PickCache& f, GlMainWidget*, TestGraph&, TestGraph&, QPoint&) {
                     f.camera().setZoomFactor(f.camera().getZoomFactor() * 4);
                   },
                   true},
        ChangeCase{"WidgetResized",
                   [](PickCache&, GlMainWidget* w, TestGraph&, TestGraph&, QPoint&) {
                     w->resize(200, 150);
                     QTest::qWait(50);
                   },
                   true},
        ChangeCase{"NodeMovedAway",
                   [](PickCache&, GlMainWidget*, TestGraph& g, TestGraph&, QPoint&) {
                     g.graph->getProperty<LayoutProperty>(propertyNames::LAYOUT)->setNodeValue(g.nodes[1],
                                                                                               Coord(10, 7, 0));
                   },
                   true},
        ChangeCase{"NodeDeleted", [](PickCache&, GlMainWidget*, TestGraph& g, TestGraph&, QPoint&) { g.graph->delNode(g.nodes[1]); },
                   true},
        ChangeCase{"NodeAddedOverIt",
                   [](PickCache&, GlMainWidget*, TestGraph& g, TestGraph&, QPoint&) {
                     g.addNode(Coord(20, 0, 0), Color(0, 0, 0), 8.f);
                   },
                   true},
        ChangeCase{"NodeRecoloured",
                   [](PickCache&, GlMainWidget*, TestGraph& g, TestGraph&, QPoint&) {
                     g.graph->getProperty<ColorProperty>(propertyNames::COLOR)->setNodeValue(g.nodes[0],
                                                                                            Color(1, 2, 3));
                   },
                   true}, // any change of the drawing, even one the pick does not see
        ChangeCase{"GraphReplaced",
                   [](PickCache&, GlMainWidget* w, TestGraph&, TestGraph& o, QPoint&) { w->setGraph(o.graph.get()); },
                   true}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// A pointer move as the viewer handles it: the highlighter's pick of the nodes in every layer,
// then the status bar's pickNode at the same point, which the first one answers.
TEST_F(PickCache, TheHoversSecondPickIsTheFirstOnesAnswer) {
  showGraph();
  struct Place {
    const char* name;
    QPoint point;
    bool onNode;
  };
  const std::vector<Place> places = {{"node", screenOf(1), true},
                                     {"edge", (screenOf(0) + screenOf(1)) / 2, false},
                                     {"empty", QPoint(WIDTH - 3, 3), false}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    const unsigned long before = picks();
    pickAsTheHighlighter(place.point);
    node n;
    EXPECT_EQ(widget->pickNode(place.point.x(), place.point.y(), n), place.onNode);
    EXPECT_EQ(picks(), before + 1);
    if (place.onNode) {
      EXPECT_EQ(n, graph.nodes[1]);
    }
  }
  // The edges, which neither asked for, are looked up once for the question that wants them.
  const QPoint middle = (screenOf(0) + screenOf(1)) / 2;
  pickAsTheHighlighter(middle);
  const unsigned long before = picks();
  SelectedEntity hit;
  ASSERT_TRUE(widget->pickNodesEdges(middle.x(), middle.y(), hit));
  EXPECT_EQ(hit.getEntityType(), EDGE_SELECTED);
  EXPECT_EQ(hit.getComplexEntityId(), graph.edges[0].id);
  EXPECT_EQ(picks(), before + 1);
  ASSERT_TRUE(widget->pickNodesEdges(middle.x(), middle.y(), hit));
  EXPECT_EQ(picks(), before + 1);
}

} // namespace
} // namespace zvr::test
