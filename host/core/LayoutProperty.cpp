/*
 * Answers the extremes of the node positions by walking the graph's nodes anew on each query:
 * getMin, getMax and getBoundingBox first run computeMinMax, then read what it stored under the
 * graph's id.
 */
#include "host/core/LayoutProperty.h"

#include "host/core/Graph.h"

#include <algorithm>

namespace zvr {

const char* const LayoutProperty::propertyTypename = "layout";

LayoutProperty::LayoutProperty(Graph* graph, const std::string& name, bool)
    : MinMaxProperty<PointType, LineType>(graph, name) {}

// The first node sets both corners, so the origin does not slip in: a single node at (5, 5, 5)
// gives that point twice. Edge bends are not counted.
void LayoutProperty::computeMinMax(Graph* sg) {
  Coord minimum, maximum;
  bool first = true;
  for (node n : iterate(sg->getNodes())) {
    const Coord& p = getNodeValue(n);
    if (first) {
      minimum = maximum = p;
      first = false;
      continue;
    }
    for (unsigned int i = 0; i < 3; ++i) {
      minimum[i] = std::min(minimum[i], p[i]);
      maximum[i] = std::max(maximum[i], p[i]);
    }
  }
  minNode[sg->getId()] = minimum;
  maxNode[sg->getId()] = maximum;
  // Stays false for a graph without nodes, which is how getBoundingBox tells it from one whose
  // nodes all lie at the origin.
  nodeValueUptodate[sg->getId()] = !first;
  _nodeMin = minimum;
  _nodeMax = maximum;
}

Coord LayoutProperty::getMin(Graph* sg) {
  if (sg == nullptr) sg = graph;
  if (sg == nullptr) return Coord();
  computeMinMax(sg);
  return minNode[sg->getId()];
}

Coord LayoutProperty::getMax(Graph* sg) {
  if (sg == nullptr) sg = graph;
  if (sg == nullptr) return Coord();
  computeMinMax(sg);
  return maxNode[sg->getId()];
}

BoundingBox LayoutProperty::getBoundingBox(Graph* sg) {
  if (sg == nullptr) sg = graph;
  if (sg == nullptr) return BoundingBox();
  computeMinMax(sg);
  if (!nodeValueUptodate[sg->getId()]) return BoundingBox();
  return BoundingBox(minNode[sg->getId()], maxNode[sg->getId()]);
}

// Carries over the two default values, not the values of single nodes or edges.
PropertyInterface* LayoutProperty::clonePrototype(Graph* graph, const std::string& name) {
  auto* prop = new LayoutProperty(graph, name);
  prop->setAllNodeValue(getNodeDefaultValue());
  prop->setAllEdgeValue(getEdgeDefaultValue());
  return prop;
}

} // namespace zvr
