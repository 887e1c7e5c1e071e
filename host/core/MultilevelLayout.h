#pragma once

#include "host/core/Coord.h"

#include <string>
#include <utility>
#include <vector>

namespace zvr {

class LayoutControl;

/// The layout of the "multilevel" engine, for large graphs: each connected component is drawn
/// on its own by sparse stress majorization (pivots chosen far apart, a start by classical
/// scaling of the distances to them, so rings and grids come out without twists; stress rounds
/// against the neighbours and the pivots), then polished by a few dozen rounds of springs along
/// the edges and repulsion between nodes a few edge lengths apart (through a Barnes-Hut quadtree
/// from 1000 nodes on). Nodes without edges take no part and, like every component, are set in
/// rows beside the drawing (the single nodes last, as a compact grid). Edges come out about 1
/// long; components are one edge length apart. See MultilevelLayout.cpp for the constants.
///
/// Same contract as computeIgraphLayout: `edges` are pairs of indices below `numberOfNodes`
/// (loops and duplicates ignored); progress goes to `control` and a cancel stops within one
/// round; false with the reason in `error` ("cancelled" after a cancel). Deterministic. Cost
/// per component of n nodes and m edges: k = 30 breadth-first searches (k (n + m)), 30 stress
/// rounds of k n + m, and 40 polish rounds of about n log n + m (100 rounds below 1000 nodes);
/// memory 2 k n numbers (k falls to keep that under 4 * 10^7 on huge components).
bool computeMultilevelLayout(unsigned int numberOfNodes,
                             const std::vector<std::pair<unsigned int, unsigned int>>& edges,
                             LayoutControl* control, std::vector<Coord>& positions, std::string& error);

} // namespace zvr
