#pragma once

// Header only: the test programs that include it link the core library themselves.
#include "host/core/ColorProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"

#include <memory>
#include <vector>

namespace zvr::test {

/// A root graph whose nodes carry a position, a colour and a size under the drawing-role names;
/// nodes and edges are kept in the order they were added, so that tests name them by index.
struct StyledGraph {
  std::unique_ptr<Graph> graph{newGraph()};
  std::vector<node> nodes;
  std::vector<edge> edges;
  LayoutProperty* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
  ColorProperty* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  SizeProperty* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);

  /// Adds a node at `position`, of `color`, `size` wide, high and deep.
  node addNode(const Coord& position, const Color& color, float size) {
    const node n = graph->addNode();
    layout->setNodeValue(n, position);
    colors->setNodeValue(n, color);
    sizes->setNodeValue(n, Size(size, size, size));
    nodes.push_back(n);
    return n;
  }
  /// Adds an edge between the nodes added `source`-th and `target`-th (from 0).
  edge addEdge(int source, int target) {
    const edge e = graph->addEdge(nodes[source], nodes[target]);
    edges.push_back(e);
    return e;
  }
};

} // namespace zvr::test
