#pragma once

#include "host/core/LayoutEngine.h"

namespace zvr {

/// "drl": igraph's DrL with its default schedule, made for large graphs; reports its stages
/// as progress. Cost: about nodes + edges per iteration over a fixed number of iterations.
class DrlEngine : public LayoutEngine {
public:
  std::string name() const override;
  LayoutLibrary library() const override;
  LayoutFeatures features() const override;
  LayoutCost cost() const override;
  bool layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
              std::string& error) const override;
};

} // namespace zvr
