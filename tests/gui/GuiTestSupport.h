#pragma once

// Small fixtures shared by the GUI tests: a graph with drawing properties, and a shown GL widget.
#include "host/core/ColorProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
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

/// A root graph whose nodes carry a position, a colour and a size under the drawing-role names.
struct TestGraph {
  std::unique_ptr<Graph> graph{newGraph()};
  std::vector<node> nodes;
  std::vector<edge> edges;

  TestGraph(const std::vector<NodeLook>& looks, const std::vector<std::pair<int, int>>& links = {}) {
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    for (const NodeLook& look : looks) {
      const node n = graph->addNode();
      layout->setNodeValue(n, look.position);
      colors->setNodeValue(n, look.color);
      sizes->setNodeValue(n, Size(look.size, look.size, look.size));
      nodes.push_back(n);
    }
    for (const auto& link : links)
      edges.push_back(graph->addEdge(nodes[link.first], nodes[link.second]));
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
