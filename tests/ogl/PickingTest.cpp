#include "host/ogl/GlCircle.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/core/GlyphShapes.h"
#include "host/ogl/internal/EdgeRoutes.h"
#include "host/ogl/internal/ElementGeometry.h"
#include "host/ogl/internal/GraphPicker.h"

#include "OglTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>

namespace zvr {
namespace {

// A 400 x 300 scene at zoom 1 centred on the origin: scene (x, y) is pixel (200 + x, 150 - y).
class Picking : public ::testing::Test {
protected:
  void SetUp() override {
    scene.setViewport(0, 0, 400, 300);
    composite = std::make_unique<GlGraphComposite>(g.graph.get());
    scene.setGlGraphComposite(composite.get());
  }
  Coord pixelOf(const Coord& p) { return scene.getLayer("Main")->getCamera().worldTo2DScreen(p); }
  std::vector<SelectedEntity> pickSquare(const Coord& scenePoint, RenderingEntitiesFlag flags = RenderingAll) {
    const Coord p = pixelOf(scenePoint);
    std::vector<SelectedEntity> result;
    scene.selectEntities(flags, int(std::lround(p[0])) - 1, int(std::lround(p[1])) - 1, 3, 3, nullptr, result);
    return result;
  }
  std::vector<SelectedEntity> pickPixel(const Coord& scenePoint, RenderingEntitiesFlag flags = RenderingAll) {
    const Coord p = pixelOf(scenePoint);
    std::vector<SelectedEntity> result;
    scene.selectEntities(flags, int(std::floor(p[0])), int(std::floor(p[1])), 1, 1, nullptr, result);
    return result;
  }

  test::DrawnGraph g;
  GlScene scene;
  std::unique_ptr<GlGraphComposite> composite;
};

TEST_F(Picking, FindsTheNodeUnderAPixelAndUnderASquare) {
  const node n = g.addNode(50, 20, 20, 20);
  g.addNode(-100, -100);
  for (bool square : {false, true}) {
    const RenderingEntitiesFlag flags = RenderingEntitiesFlag(RenderingNodes | RenderingWithoutRemove);
    const auto hits = square ? pickSquare(Coord(55, 25), flags) : pickPixel(Coord(55, 25), flags);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].getEntityType(), NODE_SELECTED);
    EXPECT_EQ(hits[0].getComplexEntityId(), n.id);
    EXPECT_EQ(hits[0].getComplexEntityGraph(), g.graph.get());
  }
}

TEST_F(Picking, FindsNothingInEmptySpace) {
  const node a = g.addNode(0, 0), b = g.addNode(100, 0);
  g.graph->addEdge(a, b);
  EXPECT_TRUE(pickSquare(Coord(50, 60)).empty());
  EXPECT_TRUE(pickSquare(Coord(-150, 100)).empty());
  std::vector<SelectedEntity> result;
  EXPECT_FALSE(scene.selectEntities(RenderingAll, 5, 5, 3, 3, nullptr, result));
}

TEST_F(Picking, PrefersTheNearerOfTwoOverlappingNodes) {
  const node left = g.addNode(0, 0, 40, 40), right = g.addNode(16, 0, 40, 40);
  for (const auto& point : {std::make_pair(Coord(4, 0), left), std::make_pair(Coord(12, 0), right)}) {
    const auto hits = pickSquare(point.first, RenderingNodes);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].getComplexEntityId(), point.second.id);
  }
}

TEST_F(Picking, TestsTheShapeNotItsBox) {
  // Near a corner of the box: inside a square, outside a circle, a diamond and a triangle.
  struct Case {
    int shape;
    bool hit;
  };
  for (const Case c : {Case{NodeShape::SQUARE, true}, Case{NodeShape::CIRCLE, false}, Case{NodeShape::DIAMOND, false},
                       Case{NodeShape::TRIANGLE, false}}) {
    g.graph->clear();
    const node n = g.addNode(0, 0, 40, 40);
    g.shape->setNodeValue(n, c.shape);
    EXPECT_EQ(!pickPixel(Coord(18.5f, 18.5f), RenderingNodes).empty(), c.hit) << "shape " << c.shape;
    EXPECT_FALSE(pickPixel(Coord(0.5f, 0.5f), RenderingNodes).empty()) << "shape " << c.shape;
  }
}

TEST_F(Picking, FollowsRotation) {
  const node n = g.addNode(0, 0, 80, 10);
  g.graph->getLocalProperty<DoubleProperty>(propertyNames::ROTATION)->setNodeValue(n, 90.0);
  GlGraphComposite rotated(g.graph.get());
  scene.setGlGraphComposite(&rotated);
  EXPECT_FALSE(pickPixel(Coord(0.5f, 30.5f), RenderingNodes).empty());
  EXPECT_TRUE(pickPixel(Coord(30.5f, 0.5f), RenderingNodes).empty());
}

TEST_F(Picking, FindsAnEdgeNearItsPolylineThroughTheBends) {
  const node a = g.addNode(-150, -100), b = g.addNode(150, -100);
  const edge e = g.graph->addEdge(a, b);
  g.layout->setEdgeValue(e, {Coord(-150, 100), Coord(150, 100)});
  auto edgeHit = [&](const Coord& p) {
    const auto hits = pickSquare(p, RenderingEdges);
    return hits.size() == 1 && hits[0].getEntityType() == EDGE_SELECTED && hits[0].getComplexEntityId() == e.id;
  };
  EXPECT_TRUE(edgeHit(Coord(0, 100)));    // on the middle segment
  EXPECT_TRUE(edgeHit(Coord(0, 102.5f))); // within the tolerance
  EXPECT_TRUE(edgeHit(Coord(-150, 0)));   // on the first segment
  EXPECT_FALSE(edgeHit(Coord(0, 110)));
  EXPECT_FALSE(edgeHit(Coord(0, -100))); // where a straight edge would be
}

TEST_F(Picking, SelfLoopsAndParallelEdgesArePickedWhereTheyAreDrawn) {
  const node a = g.addNode(-100, 0, 60, 60), b = g.addNode(100, 0, 60, 60), c = g.addNode(0, 100, 20, 20);
  const edge loop = g.graph->addEdge(c, c);
  const edge first = g.graph->addEdge(a, b), second = g.graph->addEdge(b, a);
  auto drawnMiddle = [&](edge e) {
    EdgeRoutes routes;
    routes.begin(g.graph.get());
    std::vector<Coord> line;
    routes.route(*composite->getInputData(), *g.graph, e, false, line);
    return line[line.size() / 2];
  };
  auto edgesAt = [&](const Coord& p) {
    std::set<unsigned int> ids;
    for (const SelectedEntity& hit : pickSquare(p, RenderingEdges)) ids.insert(hit.getComplexEntityId());
    return ids;
  };
  for (unsigned int limit : {0u, GraphPicker::defaultDirectScanLimit}) { // indexed, then scanned
    composite->setPickingDirectScanLimit(limit);
    const Coord loopFar = drawnMiddle(loop);
    EXPECT_GT(loopFar.dist(Coord(0, 100, 0)), 15.f) << "the loop stands out of its node";
    EXPECT_EQ(edgesAt(loopFar), std::set<unsigned int>{loop.id});
    EXPECT_EQ(edgesAt(drawnMiddle(first)), std::set<unsigned int>{first.id});
    EXPECT_EQ(edgesAt(drawnMiddle(second)), std::set<unsigned int>{second.id});
    EXPECT_TRUE(edgesAt(Coord(0, 0, 0)).empty()) << "nothing is drawn along the chord of two fanned edges";
  }
  // With a third edge between them, the fan of three (ranked by id) has its middle one straight
  // and the first further out, in the index as drawn.
  composite->setPickingDirectScanLimit(0);
  const Coord before = drawnMiddle(first);
  g.graph->addEdge(a, b);
  EXPECT_EQ(edgesAt(Coord(0, 0, 0)), std::set<unsigned int>{second.id});
  const Coord after = drawnMiddle(first);
  EXPECT_GT(after.dist(before), 1.f);
  EXPECT_EQ(edgesAt(after), std::set<unsigned int>{first.id});
}

TEST_F(Picking, NodesComeBeforeTheEdgesTheyCover) {
  const node a = g.addNode(0, 0, 30, 30), b = g.addNode(100, 0);
  const edge e = g.graph->addEdge(a, b);
  const auto hits = pickSquare(Coord(5, 0), RenderingEntitiesFlag(RenderingNodes | RenderingEdges));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].getComplexEntityId(), a.id);
  EXPECT_EQ(hits[1].getEntityType(), EDGE_SELECTED);
  EXPECT_EQ(hits[1].getComplexEntityId(), e.id);
}

TEST_F(Picking, FlagsChooseTheKinds) {
  const node a = g.addNode(0, 0, 30, 30), b = g.addNode(100, 0);
  g.graph->addEdge(a, b);
  GlCircle disc(Coord(0, 0), 50.f, Color(0, 0, 0, 200), Color(255, 255, 255, 200), true, true, 0.f, 60);
  scene.addLayer("overlay")->addGlEntity(&disc, "disc");
  struct Case {
    RenderingEntitiesFlag flags;
    std::vector<SelectedEntityType> kinds;
  };
  for (const Case& c : {Case{RenderingNodes, {NODE_SELECTED}}, Case{RenderingEdges, {EDGE_SELECTED}},
                        Case{RenderingSimpleEntities, {SIMPLE_ENTITY_SELECTED}},
                        Case{RenderingAll, {NODE_SELECTED, EDGE_SELECTED, SIMPLE_ENTITY_SELECTED}}}) {
    const auto hits = pickSquare(Coord(10, 0), c.flags);
    std::vector<SelectedEntityType> kinds;
    for (const auto& h : hits) kinds.push_back(h.getEntityType());
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, c.kinds) << "flags " << c.flags;
  }
  const auto hits = pickSquare(Coord(10, 0), RenderingSimpleEntities);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].getSimpleEntity(), &disc);
}

// The nearest accepted entity is the first accepted one of the ordered list, whatever the filter
// (the GL widget's pick takes it so, without ordering every hit of a hub).
TEST_F(Picking, TheNearestEntityIsTheFirstOfTheOrderedListThatIsAccepted) {
  const node hub = g.addNode(0, 0, 30, 30);
  for (int i = 0; i < 12; ++i) {
    const node leaf = g.addNode(100.f * std::cos(0.5f * i), 100.f * std::sin(0.5f * i), 4.f + float(i % 3), 4.f);
    g.graph->addEdge(hub, leaf);
  }
  g.addNode(4, 3, 8, 8); // over the hub
  GlCircle disc(Coord(0, 0), 50.f, Color(0, 0, 0, 200), Color(255, 255, 255, 200), true, true, 0.f, 60);
  scene.addLayer("overlay")->addGlEntity(&disc, "disc");
  struct Case {
    const char* name;
    std::function<bool(const SelectedEntity&)> accept;
  };
  const Case cases[] = {
      {"anything", [](const SelectedEntity&) { return true; }},
      {"edges", [](const SelectedEntity& e) { return e.getEntityType() == EDGE_SELECTED; }},
      {"nodes other than the hub",
       [hub](const SelectedEntity& e) { return e.getEntityType() == NODE_SELECTED && e.getComplexEntityId() != hub.id; }},
      {"nothing", [](const SelectedEntity&) { return false; }},
  };
  for (const Case& c : cases)
    for (const Coord& at : {Coord(0, 0), Coord(5, 2), Coord(40, 20), Coord(-60, 5), Coord(300, 300)}) {
      const Coord p = pixelOf(at);
      const int x = int(std::lround(p[0])) - 1, y = int(std::lround(p[1])) - 1;
      std::vector<SelectedEntity> ordered;
      scene.selectEntities(RenderingAll, x, y, 3, 3, nullptr, ordered);
      const auto first = std::find_if(ordered.begin(), ordered.end(), c.accept);
      SelectedEntity nearest;
      const bool found = scene.selectNearestEntity(RenderingAll, x, y, 3, 3, nullptr, c.accept, nearest);
      ASSERT_EQ(found, first != ordered.end()) << c.name << " at " << at[0] << "," << at[1];
      if (!found) {
        EXPECT_EQ(nearest.getEntityType(), UNKNOW_SELECTED) << "left as it was";
        continue;
      }
      EXPECT_EQ(nearest.getEntityType(), first->getEntityType()) << c.name << " at " << at[0] << "," << at[1];
      EXPECT_EQ(nearest.getComplexEntityId(), first->getComplexEntityId()) << c.name;
      EXPECT_EQ(nearest.getSimpleEntity(), first->getSimpleEntity()) << c.name;
    }
}

TEST_F(Picking, OnlyTheGivenLayerWhenOneIsGiven) {
  g.addNode(0, 0, 30, 30);
  GlCircle disc(Coord(0, 0), 50.f, Color(0, 0, 0), Color(0, 0, 0));
  GlLayer* overlay = scene.addLayer("overlay");
  overlay->addGlEntity(&disc, "disc");
  std::vector<SelectedEntity> hits;
  scene.selectEntities(RenderingAll, 199, 149, 3, 3, overlay, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].getSimpleEntity(), &disc);
}

TEST_F(Picking, GoesThroughEachLayersCamera) {
  const node n = g.addNode(0, 0, 10, 10);
  Camera& camera = scene.getLayer("Main")->getCamera();
  camera.setCenter(Coord(1000, 1000));
  EXPECT_TRUE(pickSquare(Coord(0, 0), RenderingNodes).size() == 1); // pickSquare maps through the camera
  std::vector<SelectedEntity> hits;
  scene.selectEntities(RenderingNodes, 199, 149, 3, 3, nullptr, hits);
  EXPECT_TRUE(hits.empty()); // the view's middle now shows (1000, 1000)
  camera.setCenter(Coord(0, 0));
  camera.setZoomFactor(4.0);
  scene.selectEntities(RenderingNodes, 200 + 18, 149, 3, 3, nullptr, hits); // scene x = 4.5..5.25
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].getComplexEntityId(), n.id);
}

TEST_F(Picking, HiddenKindsAreNotPicked) {
  const node a = g.addNode(0, 0, 30, 30), b = g.addNode(100, 0);
  g.graph->addEdge(a, b);
  GlGraphRenderingParameters p = composite->getRenderingParameters();
  p.setDisplayEdges(false);
  composite->setRenderingParameters(p);
  EXPECT_TRUE(pickSquare(Coord(50, 0), RenderingEdges).empty());
  composite->setVisible(false);
  EXPECT_TRUE(pickSquare(Coord(0, 0), RenderingNodes).empty());
}

TEST_F(Picking, ADecoratorViewOnlyPicksItsElements) {
  const node a = g.addNode(0, 0), b = g.addNode(50, 0), c = g.addNode(100, 0);
  g.graph->addEdge(a, b);
  const edge bc = g.graph->addEdge(b, c);
  test::FilteredView view(g.graph.get(), {b.id, c.id});
  GlGraphComposite overlay(&view);
  scene.setGlGraphComposite(&overlay);
  EXPECT_TRUE(pickSquare(Coord(0, 0), RenderingNodes).empty());
  EXPECT_TRUE(pickSquare(Coord(25, 0), RenderingEdges).empty());
  const auto hits = pickSquare(Coord(75, 0), RenderingEdges);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].getComplexEntityId(), bc.id);
  EXPECT_EQ(hits[0].getComplexEntityGraph(), &view);
}

TEST_F(Picking, TheIndexFollowsMovesResizesAndStructureChanges) {
  const node a = g.addNode(0, 0), b = g.addNode(100, 0);
  const edge e = g.graph->addEdge(a, b);
  ASSERT_EQ(pickSquare(Coord(0, 0), RenderingNodes).size(), 1u); // builds the index

  g.layout->setNodeValue(a, Coord(-100, 100, 0));
  EXPECT_TRUE(pickSquare(Coord(0, 0), RenderingNodes).empty());
  EXPECT_EQ(pickSquare(Coord(-100, 100), RenderingNodes).size(), 1u);
  // The edge moved with its end.
  EXPECT_TRUE(pickSquare(Coord(50, 0), RenderingEdges).empty());
  EXPECT_EQ(pickSquare(Coord(0, 50), RenderingEdges).size(), 1u);

  g.size->setNodeValue(b, Size(120, 120, 1));
  EXPECT_EQ(pickSquare(Coord(140, 40), RenderingNodes).size(), 1u);

  g.layout->setEdgeValue(e, {Coord(-100, -100)});
  EXPECT_EQ(pickSquare(Coord(-100, 0), RenderingEdges).size(), 1u);

  const node c = g.addNode(-50, -50);
  EXPECT_EQ(pickSquare(Coord(-50, -50), RenderingNodes).size(), 1u);
  g.graph->delNode(c);
  EXPECT_TRUE(pickSquare(Coord(-50, -50), RenderingNodes).empty());

  g.layout->setAllNodeValue(Coord(120, -120, 0));
  EXPECT_EQ(pickSquare(Coord(120, -120), RenderingNodes).size(), 2u);

  // A new layout property for the role: the index follows it.
  LayoutProperty other(g.graph.get(), "");
  other.setNodeValue(a, Coord(10, 10, 0));
  composite->getInputData()->setElementLayout(&other);
  const auto hits = pickSquare(Coord(10, 10), RenderingNodes);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].getComplexEntityId(), a.id);
  composite->getInputData()->setElementLayout(g.layout);
}

TEST_F(Picking, SurvivesTheDeletionOfItsLayout) {
  const node a = g.addNode(0, 0);
  ASSERT_EQ(pickSquare(Coord(0, 0), RenderingNodes).size(), 1u);
  auto* layout = new LayoutProperty(g.graph.get(), "");
  layout->setNodeValue(a, Coord(50, 50, 0));
  composite->getInputData()->setElementLayout(layout);
  EXPECT_EQ(pickSquare(Coord(50, 50), RenderingNodes).size(), 1u);
  delete layout; // the input data falls back to a default layout (every node at the origin)
  EXPECT_EQ(pickSquare(Coord(0, 0), RenderingNodes).size(), 1u);
}

// The scan rejects nodes and edges far from the pick box before their exact test: its answers
// must be exactly those of the exact tests of every element (ElementGeometry), on nodes rotated,
// flat, mirrored (negative sizes) or of every shape, and on edges as drawn (with and without
// bends, self-loops, parallel edges fanned apart).
TEST(PickingIndex, TheScanAnswersAsTheExactTestsOfEveryElement) {
  std::mt19937 random(777);
  std::uniform_real_distribution<float> position(-150.f, 150.f), extent(-30.f, 30.f), angle(0.f, 360.f);
  std::uniform_int_distribution<int> shape(0, 16), pixel(0, 399), side(1, 12), count(1, 80);
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  for (int round = 0; round < 60; ++round) {
    test::DrawnGraph g;
    auto* rotation = g.graph->getLocalProperty<DoubleProperty>(propertyNames::ROTATION);
    std::vector<node> nodes;
    for (int i = count(random); i > 0; --i) {
      const float w = round % 4 == 0 ? 0.f : extent(random); // some flat nodes
      nodes.push_back(g.addNode(position(random), position(random), w, extent(random)));
      g.shape->setNodeValue(nodes.back(), shape(random));
      if (random() % 2) rotation->setNodeValue(nodes.back(), angle(random));
    }
    for (int i = count(random); i > 0; --i) {
      const edge e = g.graph->addEdge(nodes[random() % nodes.size()], nodes[random() % nodes.size()]);
      if (random() % 3 == 0) g.layout->setEdgeValue(e, {Coord(position(random), position(random))});
    }
    GlGraphComposite composite(g.graph.get());
    const GlGraphInputData& data = *composite.getInputData();
    Camera camera(&scene);
    camera.setZoomFactor(0.5 + (round % 4));
    for (int pick = 0; pick < 20; ++pick) {
      const int x = pixel(random), y = pixel(random), w = side(random), h = side(random);
      std::vector<GraphPickHit> hits;
      composite.pickBruteForce(camera, x, y, w, h, true, true, hits);
      std::set<std::pair<int, unsigned int>> found, expected;
      for (const GraphPickHit& hit : hits) found.emplace(hit.entity.getEntityType(), hit.entity.getComplexEntityId());
      const BoundingBox box = camera.screenRectToWorld(x, y, w, h);
      for (node n : nodes)
        if (shapeIntersectsBox(nodeGeometry(data, n), box)) expected.emplace(NODE_SELECTED, n.id);
      const float tolerance = float((2.f + 0.5f) / camera.getZoomFactor()); // 2 pixels and half the edge
      const BoundingBox wide(Coord(box[0][0] - tolerance, box[0][1] - tolerance, -1.f),
                             Coord(box[1][0] + tolerance, box[1][1] + tolerance, 1.f));
      std::vector<Coord> line;
      EdgeRoutes routes; // as drawn: self-loops and parallel edges among the random ones are curves
      routes.begin(g.graph.get());
      for (edge e : iterate(g.graph->getEdges())) {
        routes.route(data, *g.graph, e, routes.splined(e), line);
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
          if (segmentIntersectsBox(line[i], line[i + 1], wide)) {
            expected.emplace(EDGE_SELECTED, e.id);
            break;
          }
      }
      ASSERT_EQ(found, expected) << "round " << round << " pick " << pick;
    }
  }
}

// The index against a scan of every element, on many small random graphs.
TEST(PickingIndex, AgreesWithABruteForceScan) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> position(-200.f, 200.f), extent(0.5f, 40.f), angle(0.f, 360.f);
  std::uniform_int_distribution<int> shape(0, 5), pixel(0, 399), side(1, 9), count(1, 60);
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  for (int round = 0; round < 150; ++round) {
    test::DrawnGraph g;
    auto* rotation = g.graph->getLocalProperty<DoubleProperty>(propertyNames::ROTATION);
    std::vector<node> nodes;
    for (int i = count(random); i > 0; --i) {
      nodes.push_back(g.addNode(position(random), position(random), extent(random), extent(random)));
      g.shape->setNodeValue(nodes.back(), shape(random));
      rotation->setNodeValue(nodes.back(), angle(random));
    }
    for (int i = count(random); i > 0; --i) {
      const edge e = g.graph->addEdge(nodes[random() % nodes.size()], nodes[random() % nodes.size()]);
      if (random() % 2) g.layout->setEdgeValue(e, {Coord(position(random), position(random))});
    }
    if (round % 3 == 0) g.graph->delNode(nodes[0]); // holes in the ids
    GlGraphComposite composite(g.graph.get());
    // Odd rounds through the indexes, even ones through the direct scan of a small composite.
    composite.setPickingDirectScanLimit(round % 2 ? 0 : GraphPicker::defaultDirectScanLimit);
    Camera camera(&scene);
    camera.setZoomFactor(0.5 + (round % 5));
    camera.setCenter(Coord(position(random) / 4, position(random) / 4));
    for (int pick = 0; pick < 20; ++pick) {
      if (pick == 10) // move some nodes after the index exists
        for (std::size_t i = 1; i < nodes.size(); i += 3) g.layout->setNodeValue(nodes[i], Coord(position(random), position(random), 0));
      if (pick == 13 || pick == 16) { // edges join and leave fans: the others of each fan move apart
        const edge some = g.graph->getOneEdge();
        if (some.isValid()) {
          const auto ends = g.graph->ends(some);
          g.graph->addEdge(ends.second, ends.first);
          if (pick == 16) g.graph->delEdge(some);
        }
      }
      const int x = pixel(random), y = pixel(random), w = side(random), h = side(random);
      std::vector<GraphPickHit> fast, slow;
      composite.pick(camera, x, y, w, h, true, true, fast);
      composite.pickBruteForce(camera, x, y, w, h, true, true, slow);
      auto ids = [](const std::vector<GraphPickHit>& hits) {
        std::vector<std::pair<int, unsigned int>> v;
        for (const auto& h : hits) v.emplace_back(h.entity.getEntityType(), h.entity.getComplexEntityId());
        std::sort(v.begin(), v.end());
        return v;
      };
      ASSERT_EQ(ids(fast), ids(slow)) << "round " << round << " pick " << pick;
    }
    EXPECT_EQ(composite.getPickingIndexBuildCount() == 0, round % 2 == 0) << "round " << round;
  }
}

} // namespace
} // namespace zvr

namespace zvr {
namespace {

// The composite makes its picker at the first pick: a graph destroyed before that must be
// forgotten as well as one destroyed after it.
TEST(GlGraphCompositeLifetime, AGraphDestroyedFirstLeavesAnInertComposite) {
  for (bool pickedBefore : {true, false}) {
    auto* g = new test::DrawnGraph();
    g->addNode(0, 0);
    GlScene scene;
    scene.setViewport(0, 0, 100, 100);
    GlGraphComposite composite(g->graph.get());
    scene.setGlGraphComposite(&composite);
    std::vector<SelectedEntity> hits;
    if (pickedBefore) { ASSERT_TRUE(scene.selectEntities(RenderingNodes, 49, 49, 3, 3, nullptr, hits)); }
    delete g;
    EXPECT_EQ(composite.getGraph(), nullptr) << "picked before: " << pickedBefore;
    hits.clear();
    EXPECT_FALSE(scene.selectEntities(RenderingAll, 49, 49, 3, 3, nullptr, hits)) << "picked before: " << pickedBefore;
    EXPECT_FALSE(composite.getBoundingBox().isValid());
    composite.buildNodePickingIndexInBackground(); // nothing to build
    EXPECT_EQ(composite.getNodeIndexBuildCount(), 0u);
  }
}

} // namespace
} // namespace zvr

namespace zvr {
namespace {

TEST(PickingIndex, DegenerateValuesAreHandled) {
  test::DrawnGraph g;
  const node nan = g.addNode(std::nanf(""), 0.f);
  const node huge = g.addNode(1e30f, -1e30f, 1e30f, 1e30f);
  const node flat = g.addNode(0.f, 0.f, 0.f, 0.f);
  const node normal = g.addNode(50.f, 50.f);
  g.graph->addEdge(nan, normal);
  g.graph->addEdge(huge, flat);
  GlScene scene;
  scene.setViewport(0, 0, 400, 300);
  GlGraphComposite composite(g.graph.get());
  scene.setGlGraphComposite(&composite);
  for (const Coord& at : {Coord(50, 50), Coord(0, 0), Coord(-120, 80)}) {
    const Coord p = scene.getLayer("Main")->getCamera().worldTo2DScreen(at);
    std::vector<SelectedEntity> hits;
    scene.selectEntities(RenderingAll, int(p[0]) - 1, int(p[1]) - 1, 3, 3, nullptr, hits);
    for (const SelectedEntity& h : hits)
      if (h.getEntityType() == NODE_SELECTED) {
        EXPECT_NE(h.getComplexEntityId(), nan.id);
      }
  }
  std::vector<GraphPickHit> fast, slow;
  const Camera& camera = scene.getLayer("Main")->getCamera();
  composite.pick(camera, 0, 0, 400, 300, true, true, fast);
  composite.pickBruteForce(camera, 0, 0, 400, 300, true, true, slow);
  EXPECT_EQ(fast.size(), slow.size());
  (void)huge;
  (void)flat;
}

} // namespace
} // namespace zvr

namespace zvr {
namespace {

// A composite over a few elements of a large graph (the highlighter's overlay): the index holds
// entries for the elements shown, not for every id up to the largest, and answers as a scan of
// them does, also after the shown nodes move.
TEST(PickingIndex, AViewOfFewElementsWithLargeIdsKeepsASmallIndex) {
  constexpr unsigned int nodeCount = 100000;
  test::DrawnGraph g;
  g.graph->addNodes(nodeCount);
  std::vector<node> nodes;
  for (node n : iterate(g.graph->getNodes())) nodes.push_back(n);
  std::mt19937 random(99);
  std::vector<std::pair<node, node>> ends;
  for (unsigned int i = 1; i < nodeCount; ++i) ends.emplace_back(nodes[i], nodes[random() % i]);
  g.graph->addEdges(ends);
  std::uniform_real_distribution<float> position(-150.f, 150.f);
  for (node n : nodes) g.layout->setNodeValue(n, Coord(position(random), position(random), 0));
  g.size->setAllNodeValue(Size(8, 8, 1));

  struct Case {
    const char* name;
    std::set<unsigned int> shown;
  };
  std::set<unsigned int> highIds, spread, hub;
  for (unsigned int i = 0; i < 60; ++i) highIds.insert(nodeCount - 1 - 7 * i);
  for (unsigned int i = 0; i < 60; ++i) spread.insert(unsigned(random() % nodeCount));
  hub.insert(0);
  for (edge e : iterate(g.graph->getInOutEdges(nodes[0]))) hub.insert(g.graph->opposite(e, nodes[0]).id);
  const Case cases[] = {{"high ids", highIds}, {"spread ids", spread}, {"the first node and its neighbours", hub}};

  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  for (const Case& c : cases) {
    for (unsigned int limit : {0u, GraphPicker::defaultDirectScanLimit}) {
      SCOPED_TRACE(limit ? "direct scan" : "indexed");
      test::FilteredView view(g.graph.get(), c.shown);
      GlGraphComposite composite(&view);
      composite.setPickingDirectScanLimit(limit);
      composite.getInputData()->setElementLayout(g.layout);
      composite.getInputData()->setElementSize(g.size);
      composite.buildPickingIndex();
      const std::size_t elements = view.numberOfNodes() + view.numberOfEdges();
      EXPECT_LE(composite.getPickingIndexCapacity(), 16 * elements + 8192) << c.name << ": " << elements << " elements";

      Camera camera(&scene);
      camera.setZoomFactor(1.5);
      for (int pick = 0; pick < 40; ++pick) {
        if (pick == 20) // move some shown nodes (and their edges) after the index exists
          for (unsigned int id : c.shown)
            if (id % 3 == 0) g.layout->setNodeValue(node(id), Coord(position(random), position(random), 0));
        const int x = int(random() % 400), y = int(random() % 400), w = 1 + int(random() % 30), h = 1 + int(random() % 30);
        std::vector<GraphPickHit> fast, slow;
        composite.pick(camera, x, y, w, h, true, true, fast);
        composite.pickBruteForce(camera, x, y, w, h, true, true, slow);
        auto ids = [](const std::vector<GraphPickHit>& hits) {
          std::vector<std::pair<int, unsigned int>> v;
          for (const auto& hit : hits) v.emplace_back(hit.entity.getEntityType(), hit.entity.getComplexEntityId());
          std::sort(v.begin(), v.end());
          return v;
        };
        ASSERT_EQ(ids(fast), ids(slow)) << c.name << ", pick " << pick;
      }
    }
  }
}

// A decorator that lists a few elements but reports its underlying graph's counts, as the
// neighbourhood view does: picking again must not rebuild the index each time, and a change of the
// underlying graph's structure still does.
TEST(PickingIndex, AViewReportingItsUnderlyingCountsIsIndexedOnce) {
  test::DrawnGraph g;
  for (int i = 0; i < 200; ++i) g.addNode(float(i % 20) * 12.f, float(i / 20) * 12.f);
  for (int i = 1; i < 200; ++i) g.graph->addEdge(node(unsigned(i)), node(unsigned(i / 2)));
  struct ForwardingCounts : test::FilteredView {
    using test::FilteredView::FilteredView;
    unsigned int numberOfNodes() const override { return graph_component->numberOfNodes(); }
    unsigned int numberOfEdges() const override { return graph_component->numberOfEdges(); }
  } view(g.graph.get(), {0, 1, 2, 3, 20, 21});
  GlGraphComposite composite(&view);
  composite.setPickingDirectScanLimit(0); // indexed, however few
  composite.getInputData()->setElementLayout(g.layout);
  composite.getInputData()->setElementSize(g.size);
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  Camera camera(&scene);
  std::vector<GraphPickHit> hits;
  for (int pick = 0; pick < 5; ++pick) composite.pick(camera, 10 * pick, 10, 20, 20, true, true, hits);
  EXPECT_EQ(composite.getNodeIndexBuildCount(), 1u);
  EXPECT_EQ(composite.getEdgeIndexBuildCount(), 1u);
  g.graph->addNode();
  composite.pick(camera, 0, 0, 20, 20, true, true, hits);
  EXPECT_EQ(composite.getNodeIndexBuildCount(), 2u);
  EXPECT_EQ(composite.getEdgeIndexBuildCount(), 2u);
}

// What each kind of pick builds: a pick of nodes only (a hover) never builds the edge index; a
// composite listing fewer elements than the direct-scan limit builds none, even a view that
// reports its large underlying graph's counts (the highlighter's overlay after a wheel step); one
// of up to 16 times the limit scans its first picks and builds at a later one; a larger one
// builds at its first pick.
TEST(PickingIndex, EachPickBuildsOnlyTheIndexItNeeds) {
  test::DrawnGraph g;
  for (int i = 0; i < 3000; ++i) g.addNode(float(i % 60) * 12.f, float(i / 60) * 12.f);
  for (int i = 1; i < 3000; ++i) g.graph->addEdge(node(unsigned(i)), node(unsigned(i / 2)));
  struct ForwardingCounts : test::FilteredView {
    using test::FilteredView::FilteredView;
    unsigned int numberOfNodes() const override { return graph_component->numberOfNodes(); }
    unsigned int numberOfEdges() const override { return graph_component->numberOfEdges(); }
  } fewOfMany(g.graph.get(), {0, 1, 2, 3, 60, 61});
  constexpr unsigned int scanned = GraphPicker::directScansBeforeIndexing;
  struct Case {
    const char* name;
    Graph* shown;
    unsigned int limit; // 5999 elements: above the default, and above 16 times 100
    bool nodes, edges;
    unsigned int buildsWhileScanning; // after the first `scanned` picks, node and edge builds together
    unsigned int nodeBuilds, edgeBuilds; // after all of them
  };
  const Case cases[] = {
      {"nodes of a moderate graph", g.graph.get(), GraphPicker::defaultDirectScanLimit, true, false, 0, 1, 0},
      {"edges of a moderate graph", g.graph.get(), GraphPicker::defaultDirectScanLimit, false, true, 0, 0, 1},
      {"both of a moderate graph", g.graph.get(), GraphPicker::defaultDirectScanLimit, true, true, 0, 1, 1},
      {"nodes of a large graph", g.graph.get(), 100, true, false, 1, 1, 0},
      {"both of a large graph", g.graph.get(), 100, true, true, 2, 1, 1},
      {"both of a few elements of a large graph", &fewOfMany, GraphPicker::defaultDirectScanLimit, true, true, 0, 0, 0},
  };
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  Camera camera(&scene);
  camera.setZoomFactor(0.5);
  for (const Case& c : cases) {
    GlGraphComposite composite(c.shown);
    composite.setPickingDirectScanLimit(c.limit);
    composite.getInputData()->setElementLayout(g.layout);
    composite.getInputData()->setElementSize(g.size);
    for (unsigned int pick = 0; pick < scanned + 10; ++pick) {
      if (pick == scanned) { EXPECT_EQ(composite.getPickingIndexBuildCount(), c.buildsWhileScanning) << c.name; }
      const int x = int(40 * pick % 400), y = int(37 * pick % 400);
      std::vector<GraphPickHit> fast, slow;
      composite.pick(camera, x, y, 9, 9, c.nodes, c.edges, fast);
      composite.pickBruteForce(camera, x, y, 9, 9, c.nodes, c.edges, slow);
      EXPECT_EQ(fast.size(), slow.size()) << c.name << ", pick " << pick;
    }
    EXPECT_EQ(composite.getNodeIndexBuildCount(), c.nodeBuilds) << c.name;
    EXPECT_EQ(composite.getEdgeIndexBuildCount(), c.edgeBuilds) << c.name;
  }
}

// The node index built ahead on a worker thread: the first pick takes it (no second build) and
// answers as a scan does, also when a node moved or all sizes changed while it was being built.
TEST(PickingIndex, ANodeIndexBuiltAheadAnswersAsAScanDoes) {
  struct Case {
    const char* name;
    void (*meanwhile)(test::DrawnGraph&);
    unsigned int nodeBuilds; // after the picks
  };
  const Case cases[] = {
      {"nothing changes", [](test::DrawnGraph&) {}, 1},
      {"a node moves", [](test::DrawnGraph& g) { g.layout->setNodeValue(node(5), Coord(-390, 385, 0)); }, 1},
      {"every size changes", [](test::DrawnGraph& g) { g.size->setAllNodeValue(Size(30, 30, 1)); }, 2},
  };
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  Camera camera(&scene);
  camera.setZoomFactor(0.5);
  for (const Case& c : cases) {
    test::DrawnGraph g;
    for (int i = 0; i < 6000; ++i) g.addNode(float(i % 80) * 9.f - 360.f, float(i / 80) * 9.f - 340.f);
    GlGraphComposite composite(g.graph.get());
    composite.buildNodePickingIndexInBackground();
    c.meanwhile(g);
    std::mt19937 random(3);
    for (int pick = 0; pick < 30; ++pick) {
      const int x = int(random() % 400), y = int(random() % 400);
      std::vector<GraphPickHit> fast, slow;
      composite.pick(camera, x, y, 5, 5, true, false, fast);
      composite.pickBruteForce(camera, x, y, 5, 5, true, false, slow);
      auto ids = [](const std::vector<GraphPickHit>& hits) {
        std::vector<unsigned int> v;
        for (const auto& hit : hits) v.push_back(hit.entity.getComplexEntityId());
        std::sort(v.begin(), v.end());
        return v;
      };
      ASSERT_EQ(ids(fast), ids(slow)) << c.name << ", pick " << pick;
    }
    std::vector<GraphPickHit> moved;
    const Coord corner = camera.worldTo2DScreen(Coord(-390, 385, 0)); // free space but for the moved node
    composite.pick(camera, int(corner[0]) - 1, int(corner[1]) - 1, 3, 3, true, false, moved);
    EXPECT_EQ(!moved.empty(), std::string(c.name) == "a node moves") << c.name;
    EXPECT_EQ(composite.getNodeIndexBuildCount(), c.nodeBuilds) << c.name;
    EXPECT_EQ(composite.getEdgeIndexBuildCount(), 0u) << c.name;
  }
}

// The same graph drawn whole: ids are dense and the index stays proportional as well.
TEST(PickingIndex, AWholeGraphKeepsAnIndexProportionalToItsSize) {
  test::DrawnGraph g;
  for (int i = 0; i < 3000; ++i) g.addNode(float(i % 60) * 12.f, float(i / 60) * 12.f);
  for (int i = 1; i < 3000; ++i) g.graph->addEdge(node(unsigned(i)), node(unsigned(i / 2)));
  for (int i = 0; i < 3000; i += 2) g.graph->delNode(node(unsigned(i))); // holes in the ids
  GlGraphComposite composite(g.graph.get());
  composite.buildPickingIndex();
  const std::size_t elements = g.graph->numberOfNodes() + g.graph->numberOfEdges();
  EXPECT_LE(composite.getPickingIndexCapacity(), 16 * elements + 8192);
}

} // namespace
} // namespace zvr

namespace zvr {
namespace {

// A decorator showing some nodes of its graph and reporting the graph's counts (as the
// neighbourhood view does), which counts the listings of its nodes and edges made on the thread
// that created it (a node index built ahead lists on a worker thread).
class CountingView : public test::FilteredView {
public:
  using test::FilteredView::FilteredView;
  unsigned int numberOfNodes() const override { return graph_component->numberOfNodes(); }
  unsigned int numberOfEdges() const override { return graph_component->numberOfEdges(); }
  Iterator<node>* getNodes() const override {
    if (std::this_thread::get_id() == owner) ++nodeListings;
    return test::FilteredView::getNodes();
  }
  Iterator<edge>* getEdges() const override {
    if (std::this_thread::get_id() == owner) ++edgeListings;
    return test::FilteredView::getEdges();
  }
  mutable unsigned int nodeListings = 0, edgeListings = 0;

private:
  const std::thread::id owner = std::this_thread::get_id();
};

// How often a pick of nodes lists the graph: a scan lists the nodes once (the listing that
// counts the elements serves the scan), and after a node index built ahead (which counted the
// elements on its worker thread) the first pick lists nothing but what it scans.
TEST(PickingIndex, APickListsTheGraphOnlyAsOftenAsItMust) {
  test::DrawnGraph g;
  for (int i = 0; i < 3000; ++i) g.addNode(float(i % 60) * 12.f, float(i / 60) * 12.f);
  for (int i = 1; i < 3000; ++i) g.graph->addEdge(node(unsigned(i)), node(unsigned(i / 2)));
  std::set<unsigned int> few = {0, 1, 2, 3, 60, 61}, all;
  for (unsigned int i = 0; i < 3000; ++i) all.insert(i);
  struct Listings {
    unsigned int nodes, edges;
    bool operator==(const Listings& o) const { return nodes == o.nodes && edges == o.edges; }
  };
  struct Case {
    const char* name;
    const std::set<unsigned int>* shown;
    unsigned int limit;
    bool builtAhead;
    Listings first, second; // on the test's thread, by the first and by the second pick
  };
  const Case cases[] = {
      // Counted (nodes and edges) by the first pick, whose scan reuses the nodes listed.
      {"a few nodes, scanned", &few, GraphPicker::defaultDirectScanLimit, false, {1, 1}, {1, 0}},
      {"a few nodes, scanned after a build ahead", &few, GraphPicker::defaultDirectScanLimit, true, {1, 0}, {1, 0}},
      // Above 16 times the limit: listed up to that ceiling and scanned (a listing of its own) by
      // the first pick, which builds no index; indexed by the second (another listing).
      {"every node, scanned once then indexed", &all, 100, false, {2, 0}, {1, 0}},
      {"every node, indexed ahead", &all, 100, true, {0, 0}, {0, 0}},
  };
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  Camera camera(&scene);
  camera.setZoomFactor(0.5);
  for (const Case& c : cases) {
    CountingView view(g.graph.get(), *c.shown);
    GlGraphComposite composite(&view);
    composite.setPickingDirectScanLimit(c.limit);
    composite.getInputData()->setElementLayout(g.layout);
    composite.getInputData()->setElementSize(g.size);
    if (c.builtAhead) composite.buildNodePickingIndexInBackground();
    Listings seen[2];
    for (int pick = 0; pick < 2; ++pick) {
      view.nodeListings = view.edgeListings = 0;
      std::vector<GraphPickHit> fast, slow;
      const Coord at = camera.worldTo2DScreen(g.layout->getNodeValue(node(61)));
      composite.pick(camera, int(at[0]) - 1, int(at[1]) - 1, 3, 3, true, false, fast);
      seen[pick] = {view.nodeListings, view.edgeListings};
      composite.pickBruteForce(camera, int(at[0]) - 1, int(at[1]) - 1, 3, 3, true, false, slow);
      ASSERT_EQ(fast.size(), slow.size()) << c.name << ", pick " << pick;
      ASSERT_FALSE(fast.empty()) << c.name;
    }
    EXPECT_TRUE(seen[0] == c.first) << c.name << ": first pick listed nodes " << seen[0].nodes << " times, edges "
                                    << seen[0].edges;
    EXPECT_TRUE(seen[1] == c.second) << c.name << ": second pick listed nodes " << seen[1].nodes << " times, edges "
                                     << seen[1].edges;
    EXPECT_EQ(composite.getEdgeIndexBuildCount(), 0u) << c.name;
  }
}

// The scan reads each node's position and size a few nodes ahead of its test, or, for sparse
// positions and one size for all, finds the nodes within reach from the stored positions: its
// hits must be the exact tests' in the graph's order (the order breaks ties between equal hits),
// whatever the representation of the values read (dense, sparse over scattered ids, partly at
// the default, holding elements not shown, or the defaults alone).
TEST(PickingIndex, TheScanHitsAreTheExactTestsInTheGraphsOrder) {
  constexpr unsigned int nodeCount = 50000;
  test::DrawnGraph g;
  g.graph->addNodes(nodeCount);
  std::mt19937 random(5);
  std::set<unsigned int> shown;
  while (shown.size() < 300) shown.insert(unsigned(random() % nodeCount));
  std::uniform_real_distribution<float> position(-40.f, 40.f), extent(2.f, 30.f);
  // Sparse: the shown nodes' positions; half of them (the others at the origin); theirs and
  // those of 200 nodes not shown.
  LayoutProperty scattered(g.graph.get(), ""), half(g.graph.get(), ""), more(g.graph.get(), ""), none(g.graph.get(), "");
  SizeProperty sparseSizes(g.graph.get(), ""), defaultSizes(g.graph.get(), "");
  defaultSizes.setAllNodeValue(Size(12, 12, 1));
  unsigned int others = 0;
  for (unsigned int id = 0; id < nodeCount; ++id) {
    const Coord p(position(random), position(random), 0.f);
    g.layout->setNodeValue(node(id), p); // dense
    g.size->setNodeValue(node(id), Size(extent(random), extent(random), 1.f));
    if (shown.count(id)) {
      scattered.setNodeValue(node(id), p); // a few values over many ids: sparse
      if (id % 2) half.setNodeValue(node(id), p);
      more.setNodeValue(node(id), p);
      sparseSizes.setNodeValue(node(id), Size(extent(random), extent(random), 1.f));
    } else if (id % 97 == 0 && others < 200) {
      more.setNodeValue(node(id), p);
      ++others;
    }
  }
  struct Case {
    const char* name;
    LayoutProperty* layout;
    SizeProperty* size;
  };
  const Case cases[] = {
      {"dense positions and sizes", g.layout, g.size},
      {"sparse positions, dense sizes", &scattered, g.size},
      {"sparse positions and sizes", &scattered, &sparseSizes},
      {"sparse positions, sizes as a whole", &scattered, &defaultSizes},
      {"half the positions sparse, the rest at the origin, sizes as a whole", &half, &defaultSizes},
      {"sparse positions of nodes shown and not, sizes as a whole", &more, &defaultSizes},
      {"every node at the origin, default sizes", &none, &defaultSizes},
  };
  // Listed in an order of its own (not that of the ids), as the neighbourhood view lists its rings.
  struct ShuffledView : test::FilteredView {
    ShuffledView(Graph* g, const std::set<unsigned int>& shown, std::mt19937& random)
        : test::FilteredView(g, shown), order(shown.begin(), shown.end()) {
      std::shuffle(order.begin(), order.end(), random);
    }
    Iterator<node>* getNodes() const override { return new CopyIterator<node, std::vector<node>>(order); }
    std::vector<node> order;
  } view(g.graph.get(), shown, random);
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  Camera camera(&scene);
  camera.setZoomFactor(2.0);
  for (const Case& c : cases) {
    GlGraphComposite composite(&view);
    composite.getInputData()->setElementLayout(c.layout);
    composite.getInputData()->setElementSize(c.size);
    const GlGraphInputData& data = *composite.getInputData();
    for (int pick = 0; pick < 30; ++pick) {
      const int x = int(random() % 400), y = int(random() % 400), w = 1 + int(random() % 40), h = 1 + int(random() % 40);
      std::vector<GraphPickHit> hits;
      composite.pick(camera, x, y, w, h, true, false, hits);
      std::vector<unsigned int> found, expected;
      for (const GraphPickHit& hit : hits) found.push_back(hit.entity.getComplexEntityId());
      const BoundingBox box = camera.screenRectToWorld(x, y, w, h);
      for (node n : iterate(view.getNodes()))
        if (shapeIntersectsBox(nodeGeometry(data, n), box)) expected.push_back(n.id);
      ASSERT_EQ(found, expected) << c.name << ", pick " << pick;
    }
    EXPECT_EQ(composite.getPickingIndexBuildCount(), 0u) << c.name << ": a few hundred nodes are scanned";
  }
}

} // namespace
} // namespace zvr

namespace zvr {
namespace {

// A decorator keeping its own lists of the nodes it shows and of the edges between them, and
// reporting its underlying graph's counts, as the neighbourhood view does; it offers the lists as
// arrays or not. Its lists change through show/hide without any event (as a view refilled in
// place). Counts the listings made through its iterators.
class ListedView : public GraphDecorator {
public:
  ListedView(Graph* g, const std::vector<node>& shown, bool offersArrays) : GraphDecorator(g), arrays(offersArrays) {
    for (node n : shown) show(n);
  }
  void show(node n) {
    nodes.push_back(n);
    ids.insert(n.id);
    for (edge e : iterate(graph_component->getInOutEdges(n)))
      if (isElement(graph_component->opposite(e, n)) && std::find(edges.begin(), edges.end(), e) == edges.end())
        edges.push_back(e);
  }
  void hide(node n) {
    nodes.erase(std::find(nodes.begin(), nodes.end(), n));
    ids.erase(n.id);
    edges.erase(std::remove_if(edges.begin(), edges.end(), [&](edge e) { return !isElement(e); }), edges.end());
  }
  bool isElement(const node n) const override { return ids.count(n.id) != 0; }
  bool isElement(const edge e) const override {
    return graph_component->isElement(e) && isElement(source(e)) && isElement(target(e));
  }
  unsigned int numberOfNodes() const override { return graph_component->numberOfNodes(); }
  unsigned int numberOfEdges() const override { return graph_component->numberOfEdges(); }
  Iterator<node>* getNodes() const override {
    ++listings;
    return new CopyIterator<node, std::vector<node>>(nodes);
  }
  Iterator<edge>* getEdges() const override {
    ++listings;
    return new CopyIterator<edge, std::vector<edge>>(edges);
  }
  bool nodeArray(const node*& begin, const node*& end) const override {
    if (!arrays) return false;
    begin = nodes.data();
    end = begin + nodes.size();
    return true;
  }
  bool edgeArray(const edge*& begin, const edge*& end) const override {
    if (!arrays) return false;
    begin = edges.data();
    end = begin + edges.size();
    return true;
  }
  mutable std::atomic<unsigned int> listings{0};

private:
  bool arrays;
  std::vector<node> nodes;
  std::vector<edge> edges;
  std::unordered_set<unsigned int> ids;
};

// A 60 x 50 grid of nodes joined as a binary tree, and 1500 of them in a scattered order.
struct ArrayFixture {
  test::DrawnGraph g;
  std::vector<node> shown;
  ArrayFixture() {
    for (int i = 0; i < 3000; ++i) g.addNode(float(i % 60) * 12.f - 360.f, float(i / 60) * 12.f - 300.f);
    for (int i = 1; i < 3000; ++i) g.graph->addEdge(node(unsigned(i)), node(unsigned(i / 2)));
    for (unsigned int i = 0; i < 3000; i += 2) shown.push_back(node(i));
    std::mt19937 random(7);
    std::shuffle(shown.begin(), shown.end(), random);
  }
  // A sub-graph of the shown nodes and the edges between them, in the shuffled order.
  Graph* subGraph() {
    Graph* sub = g.graph->addSubGraph(nullptr, "part");
    for (node n : shown) sub->addNode(n);
    for (edge e : iterate(g.graph->getEdges()))
      if (sub->isElement(g.graph->source(e)) && sub->isElement(g.graph->target(e))) sub->addEdge(e);
    return sub;
  }
};

struct PickRecord {
  std::vector<std::tuple<unsigned int, int, float, float>> hits; // id, kind, distances, in order
  std::vector<unsigned int> builds; // node and edge index builds together, after each pick
  unsigned int nodeBuilds, edgeBuilds;
};

// `counted`, when given, counts the listings of the picks alone.
PickRecord pickAround(Graph* shown, ArrayFixture& f, unsigned int limit, ListedView* counted = nullptr) {
  GlGraphComposite composite(shown);
  composite.setPickingDirectScanLimit(limit);
  composite.getInputData()->setElementLayout(f.g.layout);
  composite.getInputData()->setElementSize(f.g.size);
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  Camera camera(&scene);
  camera.setZoomFactor(0.5);
  PickRecord record;
  if (counted) counted->listings = 0;
  std::mt19937 random(11);
  // More picks than are scanned before indexing, nodes alone and both kinds.
  for (unsigned int pick = 0; pick < GraphPicker::directScansBeforeIndexing + 8; ++pick) {
    std::vector<GraphPickHit> hits;
    const int x = int(random() % 400), y = int(random() % 400), side = 1 + int(random() % 30);
    composite.pick(camera, x, y, side, side, true, pick % 3 != 0, hits);
    for (const GraphPickHit& h : hits)
      record.hits.emplace_back(h.entity.getComplexEntityId(), int(h.entity.getEntityType()), h.distance, h.centerDistance);
    record.builds.push_back(composite.getPickingIndexBuildCount());
  }
  record.nodeBuilds = composite.getNodeIndexBuildCount();
  record.edgeBuilds = composite.getEdgeIndexBuildCount();
  return record;
}

// A graph handing out its elements as arrays (a sub-graph; a view reporting its underlying
// graph's counts) is picked exactly as the same elements listed through the iterators: the same
// hits in the same order, the same index builds, under every policy; the view is never listed.
TEST(PickingArrays, AGraphOfferingArraysIsPickedAsOneListingItsElements) {
  struct Case {
    const char* name;
    unsigned int limit; // 1500 nodes and about 750 edges; the view reports 5999 elements
  };
  const Case cases[] = {
      {"scanned", GraphPicker::defaultDirectScanLimit},
      {"scanned first, then indexed", 1000},
      {"indexed at the first pick", 100},
  };
  for (const Case& c : cases) {
    ArrayFixture f;
    Graph* sub = f.subGraph();
    GraphDecorator listedSub(sub); // forwards no arrays: the sub-graph's elements listed
    const PickRecord fromSub = pickAround(sub, f, c.limit), fromList = pickAround(&listedSub, f, c.limit);
    EXPECT_FALSE(fromSub.hits.empty()) << c.name;
    EXPECT_EQ(fromSub.hits, fromList.hits) << c.name << ", a sub-graph";
    EXPECT_EQ(fromSub.builds, fromList.builds) << c.name << ", a sub-graph";
    EXPECT_EQ(fromSub.nodeBuilds, fromList.nodeBuilds) << c.name << ", a sub-graph";
    EXPECT_EQ(fromSub.edgeBuilds, fromList.edgeBuilds) << c.name << ", a sub-graph";

    ListedView withArrays(f.g.graph.get(), f.shown, true), without(f.g.graph.get(), f.shown, false);
    const PickRecord fromArrays = pickAround(&withArrays, f, c.limit, &withArrays),
                     listed = pickAround(&without, f, c.limit, &without);
    EXPECT_EQ(fromArrays.hits, listed.hits) << c.name << ", a view";
    EXPECT_EQ(fromArrays.builds, listed.builds) << c.name << ", a view";
    EXPECT_EQ(fromArrays.nodeBuilds, listed.nodeBuilds) << c.name << ", a view";
    EXPECT_EQ(fromArrays.edgeBuilds, listed.edgeBuilds) << c.name << ", a view";
    EXPECT_EQ(withArrays.listings.load(), 0u) << c.name;
    EXPECT_GT(without.listings.load(), 0u) << c.name;
    // The sub-graph holds the same elements as the view, in the same order.
    EXPECT_EQ(fromSub.hits.size(), fromArrays.hits.size()) << c.name;
  }
}

// The arrays are valid only until the graph's elements change: a pick after a change (many nodes
// added, moving the arrays; one hit node removed) answers from the graph's elements then.
TEST(PickingArrays, APickAfterAChangeOfTheGraphReadsItsElementsAnew) {
  struct Case {
    const char* name;
    bool view; // else a sub-graph (which tells its changes by events)
    unsigned int limit;
  };
  const Case cases[] = {
      {"a sub-graph, scanned", false, GraphPicker::defaultDirectScanLimit},
      {"a sub-graph, indexed", false, 100},
      {"a view changed without an event, scanned", true, GraphPicker::defaultDirectScanLimit},
  };
  GlScene scene;
  scene.setViewport(0, 0, 400, 400);
  Camera camera(&scene);
  camera.setZoomFactor(0.5);
  for (const Case& c : cases) {
    ArrayFixture f;
    std::unique_ptr<ListedView> view;
    Graph* shown = c.view ? (view = std::make_unique<ListedView>(f.g.graph.get(), f.shown, true)).get() : f.subGraph();
    GlGraphComposite composite(shown);
    composite.setPickingDirectScanLimit(c.limit);
    composite.getInputData()->setElementLayout(f.g.layout);
    composite.getInputData()->setElementSize(f.g.size);
    auto pickAt = [&](const Coord& at) {
      const Coord p = camera.worldTo2DScreen(at);
      std::vector<GraphPickHit> hits;
      composite.pick(camera, int(p[0]) - 1, int(p[1]) - 1, 3, 3, true, false, hits);
      std::vector<unsigned int> ids;
      for (const GraphPickHit& h : hits) ids.push_back(h.entity.getComplexEntityId());
      return ids;
    };
    const node removed = f.shown.front();
    const Coord away(-380.f, 360.f, 0.f), kept = f.g.layout->getNodeValue(removed);
    ASSERT_EQ(pickAt(kept), std::vector<unsigned int>{removed.id}) << c.name;
    ASSERT_TRUE(pickAt(away).empty()) << c.name;
    std::vector<node> added;
    for (int i = 0; i < 600; ++i) added.push_back(f.g.addNode(700.f + float(i) * 12.f, 700.f));
    f.g.layout->setNodeValue(added.back(), away);
    for (node n : added) c.view ? view->show(n) : shown->addNode(n);
    c.view ? view->hide(removed) : shown->delNode(removed);
    EXPECT_EQ(pickAt(away), std::vector<unsigned int>{added.back().id}) << c.name;
    EXPECT_TRUE(pickAt(kept).empty()) << c.name;
  }
}

} // namespace
} // namespace zvr
