/*
 * Runs the built-in multilevel layout on the node count and edges, then turns the drawing to the
 * rank direction and scales it to the node sizes.
 */
#include "host/core/layout/MultilevelEngine.h"

#include "host/core/MultilevelLayout.h"

namespace zvr {

std::string MultilevelEngine::name() const { return "multilevel"; }
LayoutLibrary MultilevelEngine::library() const { return LayoutLibrary::BUILT_IN; }
LayoutFeatures MultilevelEngine::features() const {
  LayoutFeatures f;
  f.rankDirection = true; // the drawing is turned (orientAlongRankDirection)
  return f;
}

LayoutCost MultilevelEngine::cost() const {
  LayoutCost cost;
  cost.growth = LayoutCost::N_LOG_N;
  return cost;
}

bool MultilevelEngine::layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
                              std::string& error) const {
  if (!computeMultilevelLayout(input.numberOfNodes, input.edges, control, result.positions, error)) return false;
  // The sizes must be in the result before scaleToNodeSizes takes them; a failed layout returns
  // above without setting them.
  result.sizes = input.sizes;
  orientAlongRankDirection(input, result.positions);
  scaleToNodeSizes(result.positions, result.sizes);
  return true;
}

} // namespace zvr
