#pragma once

#include "host/gui/View.h"

namespace zvr {

class GlMainWidget;

/// A view drawn by a GlMainWidget: the base of the node-link diagram view and of the other GL
/// views. The widget is created with the view and deleted with it.
///
/// setGraph() puts the graph itself into the widget's scene; a view that shows something
/// derived from the graph (a histogram, a scatter plot) overrides it and calls
/// getGlMainWidget()->setGraph() with the graph it builds, so that the scene's "graph"
/// composite is what the user sees and picks.
class GlMainView : public View {
  Q_OBJECT
public:
  GlMainView();
  ~GlMainView() override;

  /// The view's GL widget; never null.
  GlMainWidget* getGlMainWidget() const { return glWidget; }

  QWidget* widget() override;
  /// Shows `graph` in the widget (GlMainWidget::setGraph) and frames it.
  void setGraph(Graph* graph) override;
  void draw() override;
  void centerView() override;

private:
  GlMainWidget* glWidget;
};

} // namespace zvr
