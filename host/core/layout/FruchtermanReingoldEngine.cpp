#include "host/core/layout/FruchtermanReingoldEngine.h"

#include "host/core/internal/IgraphSession.h"

#include <cmath>

namespace zvr {

namespace {
const igraph_integer_t ITERATIONS = 500;
// The grid pays off from about 500 nodes (half the time at 1000 nodes), earlier than igraph's
// own automatic choice.
const unsigned int GRID_FROM = 500;
} // namespace

std::string FruchtermanReingoldEngine::name() const { return "fr"; }
LayoutLibrary FruchtermanReingoldEngine::library() const { return LayoutLibrary::IGRAPH; }
LayoutFeatures FruchtermanReingoldEngine::features() const {
  LayoutFeatures f;
  f.weights = true; // igraph's call takes edge weights; the registry passes none yet
  f.rankDirection = true; // the drawing is turned (orientAlongRankDirection)
  return f;
}

LayoutCost FruchtermanReingoldEngine::cost() const {
  LayoutCost cost;
  cost.growth = LayoutCost::LINEAR; // per iteration, with the grid
  // 7 to 13 s at 50,000 nodes with its multilevel start (layout_engine_table, loaded machine).
  cost.maxNodes = 20000;
  return cost;
}

bool FruchtermanReingoldEngine::layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
                                       std::string& error) const {
  const unsigned int n = input.numberOfNodes;
  // Fruchterman-Reingold from a random start (igraph's own) folds grids from 20 x 20 nodes on;
  // from the multilevel layout, in igraph's frame (a square of side sqrt(n)), it only evens it.
  std::vector<Coord> start;
  if (!multilevelStart(input, control, std::sqrt(double(n)), start, error)) return false;
  const auto call = [&](const igraph_t* g, igraph_matrix_t* res) {
    for (unsigned int i = 0; i < n; ++i) {
      MATRIX(*res, i, 0) = start[i][0];
      MATRIX(*res, i, 1) = start[i][1];
    }
    return igraph_layout_fruchterman_reingold(g, res, true, ITERATIONS, std::sqrt(double(n)) / 10,
                                              n >= GRID_FROM ? IGRAPH_LAYOUT_GRID : IGRAPH_LAYOUT_NOGRID, nullptr,
                                              nullptr, nullptr, nullptr, nullptr);
  };
  if (!internal::runIgraphLayout(input, control, name(), call, result.positions, error)) return false;
  result.sizes = input.sizes;
  orientAlongRankDirection(input, result.positions);
  scaleToNodeSizes(result.positions, result.sizes);
  return true;
}

} // namespace zvr
