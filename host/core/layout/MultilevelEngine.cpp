#include "host/core/layout/MultilevelEngine.h"

#include "host/core/MultilevelLayout.h"

namespace zvr {

std::string MultilevelEngine::name() const { return "multilevel"; }
LayoutLibrary MultilevelEngine::library() const { return LayoutLibrary::BUILT_IN; }
LayoutFeatures MultilevelEngine::features() const { return LayoutFeatures(); }

LayoutCost MultilevelEngine::cost() const {
  LayoutCost cost;
  cost.growth = LayoutCost::N_LOG_N;
  return cost;
}

bool MultilevelEngine::layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
                              std::string& error) const {
  if (!computeMultilevelLayout(input.numberOfNodes, input.edges, control, result.positions, error)) return false;
  result.sizes = input.sizes;
  scaleToNodeSizes(result.positions, result.sizes);
  return true;
}

} // namespace zvr
