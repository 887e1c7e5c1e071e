#pragma once

#include "host/core/Coord.h"
#include "host/core/Node.h"

#include <vector>

namespace zvr {

class Graph;
class LayoutProperty;

/// Where edge labels are drawn: at the place Graphviz gave each (the DOT reader keeps a file's
/// "lp" in propertyNames::EDGE_LABEL_POSITION), else at the middle of the edge as drawn. A place
/// that no longer lies by its edge (the graph was laid out again since) is not taken.
class EdgeLabels {
public:
  /// How far from its edge, in scene units (inches), a label's place may lie and still be taken:
  /// Graphviz sets a label beside its edge, half the label's width away at most.
  static constexpr float MAX_DISTANCE = 1.5f;

  /// The graph's EDGE_LABEL_POSITION, when it has one of that type, else null: read by the
  /// drawing, so watched with it.
  static LayoutProperty* placesOf(Graph* graph);

  /// The centre of `e`'s label: its place in `places` (null: none) when it has one within
  /// MAX_DISTANCE of the drawn `polyline`, else `middle`. Linear in the polyline's length.
  static Coord centre(const LayoutProperty* places, edge e, const std::vector<Coord>& polyline, const Coord& middle);
};

} // namespace zvr
