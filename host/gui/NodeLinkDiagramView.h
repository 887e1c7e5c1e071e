#pragma once

#include "host/gui/GlMainView.h"

namespace zvr {

/// The node-link diagram: the graph drawn at its layout positions.
class NodeLinkDiagramView : public GlMainView {
  Q_OBJECT
public:
  static constexpr const char* NAME = "Node Link Diagram view";

  NodeLinkDiagramView();
  ~NodeLinkDiagramView() override;

  /// "Node Link Diagram view".
  std::string name() const override;
};

} // namespace zvr
