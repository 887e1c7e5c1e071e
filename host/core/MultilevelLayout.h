#pragma once

#include "host/core/Coord.h"

#include <string>
#include <utility>
#include <vector>

namespace zvr {

class LayoutControl;

/// A multilevel spring-electrical layout for large graphs (the "multilevel" engine): the graph
/// is coarsened by matching and merging neighbours until a few dozen nodes remain, the
/// coarsest graph is laid out with exact forces, and each finer level starts from the coarser
/// one's positions and is refined with springs along the edges and repulsion between all nodes
/// (through a Barnes-Hut quadtree from 1000 nodes on). Edge lengths come out near 1.
///
/// Same contract as computeIgraphLayout: `edges` are pairs of indices below `numberOfNodes`;
/// progress goes to `control` and a cancel stops within one iteration; false with the reason
/// in `error` ("cancelled" after a cancel). Deterministic. Cost: about 80 iterations of
/// n log n + edges over all levels, and a sort of the edges per level.
bool computeMultilevelLayout(unsigned int numberOfNodes,
                             const std::vector<std::pair<unsigned int, unsigned int>>& edges,
                             LayoutControl* control, std::vector<Coord>& positions, std::string& error);

} // namespace zvr
