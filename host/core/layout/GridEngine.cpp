/*
 * Places each node from its index and the node count alone, without reading the edges, and passes
 * the input's sizes through unchanged.
 */
#include "host/core/layout/GridEngine.h"

#include "host/core/LayoutControl.h"
#include "host/core/NodeSpacing.h"

namespace zvr {

std::string GridEngine::name() const { return "grid"; }
LayoutLibrary GridEngine::library() const { return LayoutLibrary::BUILT_IN; }
LayoutFeatures GridEngine::features() const { return LayoutFeatures(); }

LayoutCost GridEngine::cost() const {
  LayoutCost cost;
  cost.growth = LayoutCost::LINEAR;
  return cost;
}

bool GridEngine::layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
                        std::string& error) const {
  // Checked once, before the result is touched: a cancel that arrives during the loop goes
  // unnoticed, and a null control means the call cannot be cancelled.
  if (control != nullptr && control->cancelled()) {
    error = "cancelled";
    return false;
  }
  result.positions.resize(input.numberOfNodes);
  for (std::size_t i = 0; i < input.numberOfNodes; ++i)
    result.positions[i] = gridPosition(i, input.numberOfNodes);
  result.sizes = input.sizes;
  return true;
}

} // namespace zvr
