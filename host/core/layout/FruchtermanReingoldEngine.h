#pragma once

#include "host/core/LayoutEngine.h"

namespace zvr {

/// "fr": igraph's Fruchterman-Reingold, in one call with its own cooling (500 iterations from
/// a temperature of sqrt(nodes) / 10), from the multilevel layout's positions (from igraph's
/// random start it folds grids of 20 x 20 nodes), a grid of cells bounding the repulsion from
/// 500 nodes on. igraph reports no progress for the call: the bar is busy after the start's
/// quarter. Cost: the multilevel layout, then per iteration nodes squared without the grid,
/// about nodes + edges with it.
class FruchtermanReingoldEngine : public LayoutEngine {
public:
  std::string name() const override;
  LayoutLibrary library() const override;
  LayoutFeatures features() const override;
  LayoutCost cost() const override;
  bool layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
              std::string& error) const override;
};

} // namespace zvr
