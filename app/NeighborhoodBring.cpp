/*
 * Computes the circle arrangement of one node's neighbourhood and returns it as JSON beside
 * measurements of the original drawing. Positions and sizes come from the graph's own properties,
 * or from local defaults, and are copied into layouts built on the view. The circle layout is
 * computed from those copies, then boxes and radii are taken for both arrangements, so the circle
 * must be filled before anything measures or writes it.
 */
#include "app/NeighborhoodBring.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "interactors/NeighborhoodHighlighterInteractor/CircleLayout.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include <QJsonArray>

namespace zavora {

namespace {

QJsonArray coordToJson(const zvr::Coord& c) { return QJsonArray{double(c[0]), double(c[1]), double(c[2])}; }

// Nested as corner 0, then corner 1: [[0,0,0],[4,2,0]] for a box from the origin to (4,2,0).
QJsonArray boxToJson(const zvr::BoundingBox& box) { return QJsonArray{coordToJson(box[0]), coordToJson(box[1])}; }

} // namespace

QJsonObject bringToJson(zvr::Graph* graph, NodeNeighborhoodView& view) {
  // The graph's drawing roles, as the shown graph's composite would take them (defaults when
  // the file gave none).
  zvr::LayoutProperty fallbackLayout(graph);
  zvr::SizeProperty fallbackSizes(graph);
  fallbackSizes.setAllNodeValue(zvr::Size(1, 1, 1));
  // The cast gives null for a property of another type as well as for a null pointer; either way
  // the local fallback is used.
  auto* shownLayout = dynamic_cast<zvr::LayoutProperty*>(graph->getProperty(zvr::propertyNames::LAYOUT));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(graph->getProperty(zvr::propertyNames::SIZE));
  if (!shownLayout) shownLayout = &fallbackLayout;
  if (!sizes) sizes = &fallbackSizes;

  // The neighbourhood's own layouts, filled as the highlighter fills them.
  zvr::LayoutProperty original(&view, "", true), working(&view, "", true), circle(&view, "", true);
  for (zvr::node n : zvr::iterate(view.getNodes())) original.setNodeValue(n, shownLayout->getNodeValue(n));
  for (zvr::edge e : zvr::iterate(view.getEdges())) original.setEdgeValue(e, shownLayout->getEdgeValue(e));
  // A separate copy, because the layout step gets a mutable pointer to it while `original` is
  // still needed for the boxes and radius.
  working = original;
  const zvr::node centre = view.getCentralNode();
  const zvr::Coord circleCenter = working.getNodeValue(centre);

  zvr::computeCircleLayout(&view, centre, &working, sizes, circleCenter, &circle);
  zvr::BoundingBox originalBB, circleBB;
  zvr::computeNeighborhoodBoxes(&view, centre, &original, &circle, sizes, originalBB, circleBB);

  QJsonObject positions, bends;
  for (zvr::node n : zvr::iterate(view.getNodes())) positions[QString::number(n.id)] = coordToJson(circle.getNodeValue(n));
  for (zvr::edge e : zvr::iterate(view.getEdges())) {
    // An edge without bends still gets its key, with an empty array.
    QJsonArray points;
    for (const zvr::Coord& c : circle.getEdgeValue(e)) points.append(coordToJson(c));
    bends[QString::number(e.id)] = points;
  }
  QJsonObject radius;
  // Both radii use the same centre and sizes, so they differ only through the layout.
  radius["original"] = double(zvr::computeNeighborhoodRadius(&view, centre, &original, sizes));
  radius["circle"] = double(zvr::computeNeighborhoodRadius(&view, centre, &circle, sizes));
  QJsonObject boxes;
  boxes["original"] = boxToJson(originalBB);
  boxes["circle"] = boxToJson(circleBB);

  QJsonObject bring;
  bring["positions"] = positions;
  bring["bends"] = bends;
  bring["radius"] = radius;
  bring["boxes"] = boxes;
  return bring;
}

} // namespace zavora
