#pragma once

#include "host/core/LayoutEngine.h"

namespace zvr {

/// "multilevel": the built-in multilevel spring-electrical layout (MultilevelLayout.h). Cost:
/// about n log n + edges per iteration.
class MultilevelEngine : public LayoutEngine {
public:
  std::string name() const override;
  LayoutLibrary library() const override;
  LayoutFeatures features() const override;
  LayoutCost cost() const override;
  bool layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
              std::string& error) const override;
};

} // namespace zvr
