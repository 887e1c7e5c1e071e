#pragma once

#include "host/core/Coord.h"

#include <string>
#include <utility>
#include <vector>

namespace zvr {

class LayoutControl;

/// The multilevel layout for large graphs (the "multilevel" engine): each connected component is
/// coarsened by matching neighbours until at most 1000 nodes remain; the coarsest graph is drawn
/// by sparse stress majorization (pivots chosen far apart, a start by classical scaling of the
/// distances to them, so rings and grids come out without twists, then stress rounds against
/// the neighbours and the pivots and a short spring-electrical polish); each finer level starts
/// from the coarser one's places and is polished by springs along the edges and repulsion
/// between nodes a few edge lengths apart (through a Barnes-Hut quadtree above 1000 nodes).
/// Nodes without edges take no part and, like every component, are set in rows beside the
/// drawing (the single nodes last, as a compact grid). Edges come out about 1 long; components
/// are one edge length apart. See MultilevelLayout.cpp for the constants and why.
///
/// The contract of the layout engines' inputs (LayoutInput): `edges` are pairs of indices below `numberOfNodes`
/// (loops and duplicates ignored); progress goes to `control` and a cancel stops within one
/// round; false with the reason in `error` ("cancelled" after a cancel). Deterministic. Cost
/// per component of n nodes and m edges: the coarsening (a sort of the edges per level), the
/// coarsest level's 30 breadth-first searches and stress rounds (a fixed cost of about a tenth
/// of a second), and 20 polish rounds of about n log n + m per level, some 40 at the finest size
/// in all; memory linear.
bool computeMultilevelLayout(unsigned int numberOfNodes,
                             const std::vector<std::pair<unsigned int, unsigned int>>& edges,
                             LayoutControl* control, std::vector<Coord>& positions, std::string& error);

} // namespace zvr
