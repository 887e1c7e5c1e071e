#pragma once

#include "host/core/LayoutEngine.h"

namespace zvr {

/// The layouts of Graphviz ("dot", "neato", "sfdp", ...), one engine per Graphviz layout name.
/// Each runs in a worker process of our own (zavora-layout-worker, installed next to the
/// viewer), fed DOT text on its standard input (with the rank direction, the same-rank groups
/// and the point nodes of LayoutInput) and answering positions, sizes and, for "dot",
/// edge bends on its standard output: a cancel kills it, and nothing of Graphviz's global state
/// or its lock is held in the calling process meanwhile. Graphviz measures the labels itself
/// (nodes come back sized). All the connected components of a layout go to one process.
class GraphvizEngine : public LayoutEngine {
public:
  explicit GraphvizEngine(std::string graphvizName);

  std::string name() const override { return engineName; }
  LayoutLibrary library() const override { return LayoutLibrary::GRAPHVIZ; }
  LayoutFeatures features() const override;
  LayoutCost cost() const override;
  bool layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
              std::string& error) const override;
  bool layOutEach(const std::vector<LayoutInput>& inputs, LayoutControl* control, std::vector<LayoutResult>& results,
                  std::string& error) const override;

  /// The worker's file name, looked for next to the running executable, then in the viewer's
  /// folder beside the core library ("zavora/" under the library's folder).
  static const char* workerName() { return "zavora-layout-worker"; }

private:
  std::string engineName;
};

} // namespace zvr
