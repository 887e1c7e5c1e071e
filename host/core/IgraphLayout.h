#pragma once

#include "host/core/Coord.h"

#include <string>
#include <utility>
#include <vector>

namespace zvr {

class LayoutControl;

/// The force-directed layouts of igraph offered here, by their names in the layout registry:
/// "fr" (Fruchterman-Reingold; a grid of cells bounds the repulsion from 500 nodes on), "kk"
/// (Kamada-Kawai; quadratic in the nodes per iteration, for small graphs) and "drl" (DrL, made
/// for large graphs). igraph's LGL is left out: it strews small graphs over a huge area and
/// crashes when interrupted.
const std::vector<std::string>& igraphLayoutEngines();

/// Lays out the undirected graph of `numberOfNodes` nodes (0 .. numberOfNodes - 1) and `edges`
/// (pairs of node indices) with the igraph engine `engine`, writing one position per node into
/// `positions` (z is 0; units are the engine's own). Reports progress into `control` where the
/// engine does and stops when `control` is cancelled (`control` may be null).
///
/// Returns false, with the reason in `error` ("cancelled" after a cancel), when the engine is
/// unknown, igraph fails or the layout was cancelled. igraph's progress and interruption hooks
/// are process-wide: concurrent calls run one after the other. Cost: per iteration about
/// nodes + edges for "fr" with its grid and for "drl", nodes squared for "kk" and small "fr".
bool computeIgraphLayout(unsigned int numberOfNodes, const std::vector<std::pair<unsigned int, unsigned int>>& edges,
                         const std::string& engine, LayoutControl* control, std::vector<Coord>& positions,
                         std::string& error);

} // namespace zvr
