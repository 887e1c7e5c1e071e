#include "host/core/layout/KamadaKawaiEngine.h"

#include "host/core/internal/IgraphSession.h"

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {
// igraph's documentation: at least ten times the nodes in iterations; 50 as R's interface
// takes. Each iteration moves one node, so fewer leave most of a large graph where it started.
const igraph_integer_t ITERATIONS_PER_NODE = 50;
} // namespace

std::string KamadaKawaiEngine::name() const { return "kk"; }
LayoutLibrary KamadaKawaiEngine::library() const { return LayoutLibrary::IGRAPH; }
LayoutFeatures KamadaKawaiEngine::features() const {
  LayoutFeatures f;
  f.weights = true; // igraph's call takes edge weights; the registry passes none yet
  f.rankDirection = true; // the drawing is turned (orientAlongRankDirection)
  return f;
}

LayoutCost KamadaKawaiEngine::cost() const {
  LayoutCost cost;
  cost.growth = LayoutCost::QUADRATIC;
  // Three matrices of nodes squared doubles and 50 n squared steps: 26 s at 5000 nodes
  // (layout_engine_table), so about 4 s at 2000. Beyond 100 nodes the automatic choice prefers
  // the multilevel layout anyway (chooseLayoutEngine).
  cost.maxNodes = 2000;
  return cost;
}

bool KamadaKawaiEngine::layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
                               std::string& error) const {
  const unsigned int n = input.numberOfNodes;
  result.sizes = input.sizes;
  if (n <= 2) {
    // One edge (or none): its ideal length, which the method's Newton step cannot reach from a
    // symmetric start (its second derivative vanishes across the edge). On a diagonal, as
    // the spacing step measures the gaps of points spread in both directions best.
    result.positions.assign(n, Coord(0.f, 0.f, 0.f));
    if (n == 2) result.positions[1] = Coord(float(M_SQRT1_2), float(M_SQRT1_2), 0.f);
    orientAlongRankDirection(input, result.positions);
    scaleToNodeSizes(result.positions, result.sizes);
    return true;
  }
  // The start: the multilevel layout, which unfolds the graph (a circle, igraph's own start,
  // leaves larger graphs crossed over themselves), in Kamada-Kawai's frame, a square of side
  // sqrt(n).
  std::vector<Coord> start;
  if (!multilevelStart(input, control, std::sqrt(double(n)), start, error)) return false;
  const auto call = [&](const igraph_t* g, igraph_matrix_t* res) {
    for (unsigned int i = 0; i < n; ++i) {
      MATRIX(*res, i, 0) = start[i][0];
      MATRIX(*res, i, 1) = start[i][1];
    }
    return igraph_layout_kamada_kawai(g, res, true, ITERATIONS_PER_NODE * n, 0.0, double(n), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  };
  if (!internal::runIgraphLayout(input, control, name(), call, result.positions, error)) return false;
  orientAlongRankDirection(input, result.positions);
  scaleToNodeSizes(result.positions, result.sizes);
  return true;
}

} // namespace zvr
