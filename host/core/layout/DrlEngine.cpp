/*
 * Runs igraph's DrL in two dimensions through the shared igraph runner, then turns the positions
 * to the rank direction and scales them to the node sizes.
 */
#include "host/core/layout/DrlEngine.h"

#include "host/core/internal/IgraphSession.h"

namespace zvr {

std::string DrlEngine::name() const { return "drl"; }
LayoutLibrary DrlEngine::library() const { return LayoutLibrary::IGRAPH; }
LayoutFeatures DrlEngine::features() const {
  LayoutFeatures f;
  f.weights = true; // igraph's call takes edge weights; the registry passes none yet
  f.rankDirection = true; // the drawing is turned (orientAlongRankDirection)
  return f;
}

LayoutCost DrlEngine::cost() const {
  LayoutCost cost;
  cost.growth = LayoutCost::LINEAR;
  cost.maxNodes = 200000;
  return cost;
}

bool DrlEngine::layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
                       std::string& error) const {
  const auto call = [](const igraph_t* g, igraph_matrix_t* res) {
    igraph_layout_drl_options_t options;
    igraph_error_t status = igraph_layout_drl_options_init(&options, IGRAPH_LAYOUT_DRL_DEFAULT);
    if (status != IGRAPH_SUCCESS) return status;
    // The false makes igraph choose its own start instead of reading `res` as one; the null
    // pointer means unweighted edges.
    return igraph_layout_drl(g, res, false, &options, nullptr);
  };
  if (!internal::runIgraphLayout(input, control, name(), call, result.positions, error)) return false;
  // Set before the scaling below, which takes these sizes. A failed run returns earlier and leaves
  // them as they were.
  result.sizes = input.sizes;
  orientAlongRankDirection(input, result.positions);
  scaleToNodeSizes(result.positions, result.sizes);
  return true;
}

} // namespace zvr
