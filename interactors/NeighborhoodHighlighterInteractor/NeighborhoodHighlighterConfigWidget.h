#pragma once

#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"
#include "ui_NeighborhoodHighlighterConfigWidget.h"

#include <QWidget>

#include <string>

/// The highlighter's settings panel: direction, reachable-subgraph mode, edge display, the
/// property and count of nodes to bring, and the bring-and-go animation. The form's members are
/// public: the highlighter reads `displayEdgesCB` and listens to `applyButton` directly. The
/// panel connects nothing itself and keeps no state beyond its child widgets.
class NeighborhoodHighlighterConfigWidget : public QWidget, public Ui::NeighborhoodHighlighterConfigWidgetData {
public:
  explicit NeighborhoodHighlighterConfigWidget(QWidget* parent = nullptr);
  ~NeighborhoodHighlighterConfigWidget() override;

  /// OUT_NEIGHBORS when "output edges" is checked, else IN_NEIGHBORS when "input edges" is,
  /// else IN_OUT_NEIGHBORS.
  NodeNeighborhoodView::NeighborNodesType getNeighborsType() const;
  bool computeReachableSubGraph() const;
  /// Shows `distance` in decimal in the read-only distance field.
  void setCurrentMaxDistanceForReachableNodes(unsigned int distance);
  /// True for animation 1, false for animation 2.
  bool bringAndGoAnimation1() const;
  int numberOfNodesToBring() const;
  /// The current entry of the property list; empty when the list is.
  std::string propertyToUse() const;
  /// Sets the count of nodes to bring, kept within the spin box's range (0 to 99).
  void setNumberOfNodes(int nodesNb);
  /// Appends `propertyName` to the property list (also when already listed) and makes the first
  /// entry of exactly that text (case-sensitive) the current one. Linear in the list's length.
  void setPropertyToUse(std::string propertyName);
};
