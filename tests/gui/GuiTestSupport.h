#pragma once

// Small fixtures shared by the GUI tests: a graph with drawing properties, and a shown GL widget.
#include "tests/support/StyledGraph.h"

#include "host/gui/GlMainWidget.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace zvr::test {

struct NodeLook {
  Coord position;
  Color color;
  float size = 1.f;
};

/// The GUI tests' graph: nodes given as looks, edges as pairs of node indices.
struct TestGraph : StyledGraph {
  TestGraph(const std::vector<NodeLook>& looks, const std::vector<std::pair<int, int>>& links = {}) {
    for (const NodeLook& look : looks) addNode(look.position, look.color, look.size);
    for (const auto& link : links) addEdge(link.first, link.second);
  }
};

/// Three nodes of distinct, saturated colours at the corners of a right triangle, two edges.
inline TestGraph triangleGraph() {
  return TestGraph({{Coord(0, 0, 0), Color(200, 30, 30), 2.f},
                    {Coord(20, 0, 0), Color(30, 160, 40), 2.f},
                    {Coord(0, 14, 0), Color(40, 60, 210), 2.f}},
                   {{0, 1}, {0, 2}});
}

/// A shown GlMainWidget of a fixed size, and a graph that outlives it.
class GlWidgetFixture : public ::testing::Test {
protected:
  void SetUp() override {
    widget = std::make_unique<GlMainWidget>();
    widget->resize(WIDTH, HEIGHT);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
  }
  void TearDown() override { widget.reset(); }

  /// Shows the fixture's graph in the widget, framed.
  void showGraph() {
    widget->setGraph(graph.graph.get());
    widget->centerScene();
  }
  QPoint screenOf(int nodeIndex) {
    QPointF p;
    EXPECT_TRUE(widget->nodeLayoutScreenPosition(graph.nodes[nodeIndex], p));
    return p.toPoint();
  }
  Camera& camera() { return widget->getScene()->getLayer("Main")->getCamera(); }

  static constexpr int WIDTH = 400;
  static constexpr int HEIGHT = 300;
  TestGraph graph = triangleGraph(); // declared first: destroyed after the widget
  std::unique_ptr<GlMainWidget> widget;
};

inline bool sameColor(QRgb pixel, const Color& c, int tolerance = 3) {
  return std::abs(qRed(pixel) - c[0]) <= tolerance && std::abs(qGreen(pixel) - c[1]) <= tolerance &&
         std::abs(qBlue(pixel) - c[2]) <= tolerance;
}

} // namespace zvr::test
