#pragma once

#include "host/core/LayoutEngine.h"

namespace zvr {

/// "kk": igraph's Kamada-Kawai, from the multilevel layout's positions (a circle folds larger
/// graphs), with the iterations and constants igraph's documentation gives: at least ten times
/// the nodes in iterations (here 50), the attraction constant the number of nodes. Two nodes
/// are placed one edge apart directly (the method's step is undefined there). Cost: nodes
/// squared in time and memory for the distance matrix, then nodes per iteration.
class KamadaKawaiEngine : public LayoutEngine {
public:
  std::string name() const override;
  LayoutLibrary library() const override;
  LayoutFeatures features() const override;
  LayoutCost cost() const override;
  bool layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
              std::string& error) const override;
};

} // namespace zvr
