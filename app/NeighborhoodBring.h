#pragma once

#include <QJsonObject>

class NodeNeighborhoodView;

namespace zvr {
class Graph;
}

namespace zavora {

/// Where the highlighter brings the neighbours of `view`'s centre, computed by the highlighter's
/// own circle-layout code on the graph's layout and sizes (its drawing-role properties):
/// {"positions": {"ID": [x, y, z], ...}, "bends": {"EDGE": [[x, y, z], ...], ...},
///  "radius": {"original": R, "circle": R},
///  "boxes": {"original": [[x, y, z], [x, y, z]], "circle": [[x, y, z], [x, y, z]]}}.
/// Positions and bends cover every node and edge of the view. Linear in the view's size, plus the
/// placement's search.
QJsonObject bringToJson(zvr::Graph* graph, NodeNeighborhoodView& view);

} // namespace zavora
