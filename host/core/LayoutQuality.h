#pragma once

#include "host/core/Coord.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace zvr {

/// How well a drawing shows its graph, for comparing layout engines on the same graph. The
/// graph is the nodes 0 .. n-1 (n = positions.size()) joined by `edges` (node indices; loops,
/// duplicates and out-of-range ends are ignored), taken as undirected.
namespace layoutQuality {

/// The normalised stress after optimal scaling on a fixed sample of node pairs: `sources` nodes
/// picked with `seed`, and for each `pairsPerSource` other nodes of its component, their graph
/// distance d by breadth-first search; the drawing is scaled by the factor s that minimises
/// sum (s |xi - xj| - d)^2 / d^2, and the result is that sum over the number of pairs: 0 for a
/// drawing whose distances are the graph's, about 1 for one with no relation to them. Pairs in
/// different components do not count; 0 without any pair. O(sources x (n + edges)).
double normalisedStress(const std::vector<Coord>& positions, const std::vector<std::pair<unsigned int, unsigned int>>& edges,
                        unsigned int sources = 30, unsigned int pairsPerSource = 100, unsigned int seed = 7);

/// The number of pairs of edges without a common end whose straight segments cross (touching
/// counts, collinear overlap does too). A sweep over x with the segments' boxes: O(m log m + the
/// pairs whose boxes overlap), quadratic at worst (a dense random drawing).
std::size_t edgeCrossings(const std::vector<Coord>& positions, const std::vector<std::pair<unsigned int, unsigned int>>& edges);

/// Neighbourhood preservation: for each node of degree k >= 1, the Jaccard similarity of its k
/// neighbours and the k nodes nearest to it in the drawing, averaged; 1 when every node's
/// nearest nodes are its neighbours. At most `sampledNodes` nodes (picked with `seed`) are asked
/// when there are more. O(sampled x n).
double neighbourhoodPreservation(const std::vector<Coord>& positions,
                                 const std::vector<std::pair<unsigned int, unsigned int>>& edges,
                                 unsigned int sampledNodes = 1000, unsigned int seed = 7);

} // namespace layoutQuality

} // namespace zvr
