#pragma once

#include "host/core/LayoutEngine.h"

namespace zvr {

/// "grid": the quick placement (NodeSpacing.h's grid), for the whole graph in node order.
/// Linear.
class GridEngine : public LayoutEngine {
public:
  std::string name() const override;
  LayoutLibrary library() const override;
  LayoutFeatures features() const override;
  LayoutCost cost() const override;
  bool layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
              std::string& error) const override;
  bool layOutWholeGraph() const override { return true; }
};

} // namespace zvr
