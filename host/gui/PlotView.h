#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Node.h"
#include "host/core/Observable.h"
#include "host/gui/GlMainView.h"

#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace zvr {

class GlPlotAxes;
class LayoutProperty;
class PropertyInterface;
class SizeProperty;

/// Common part of the views that place the graph's nodes by the values of numeric node
/// properties (HistogramView, ScatterPlot2DView).
///
/// The scene's "graph" composite draws the view's graph itself, with a layout and a size
/// property of the view's own (unregistered, owned by the view; the graph's own layout is left
/// alone) and without edges or node labels, so that picking and interactors work as in the
/// node-link diagram: a node picked here is the graph's node. Axes and tick labels are a
/// GlPlotAxes registered as "axes" in the layer "Main"; they are never picked.
///
/// Candidates: the graph's properties of type "double" or "int", in the graph's order, except
/// the drawing-role properties ("zavora." names). Default choices prefer candidates whose values
/// vary. A graph without any shows the message
/// NO_PROPERTY_MESSAGE in the control bar and in the scene, and no graph.
///
/// The view follows the graph: an added or removed node or property, or a changed value of a
/// plotted property, recomputes the plot once control returns to the event loop (or at the
/// next refresh()).
///
/// widget() is a panel holding a control bar (the subclass's choices) above the GL widget;
/// interactors are installed on the GL widget.
class PlotView : public GlMainView, public Observer {
  Q_OBJECT
public:
  static constexpr const char* NO_PROPERTY_MESSAGE = "No numeric node property to show";

  PlotView();
  ~PlotView() override;

  /// The control bar above the GL widget.
  QWidget* widget() override;
  /// The GL widget.
  QObject* interactorTarget() override;
  /// Shows `graph` (not owned; null shows nothing), plotted with the default choices kept
  /// where the new graph has the same property names, and frames the plot.
  void setGraph(Graph* graph) override;
  /// Frames the plot with its axes; the framing is kept through resizes of the GL widget until
  /// the camera is moved.
  void centerView() override;

  /// The candidate properties of the graph (see the class comment); empty without a graph.
  /// Linear in the number of properties.
  std::vector<std::string> numericPropertyNames() const;
  /// The message shown instead of a plot, or an empty string.
  QString message() const { return currentMessage; }

  /// Recomputes the plot now: candidates, choices, layout, sizes, axes; then repaints.
  /// Linear in the number of nodes (plus the subclass's sorting, if any).
  void refresh();

  /// The view's layout of the graph's nodes (read by tests and interactors as any layout).
  LayoutProperty* plotLayout() const { return layout; }
  SizeProperty* plotSizes() const { return sizes; }
  GlPlotAxes* axes() const { return axesEntity.get(); }
  /// The scene box of the plot and its axes, as framed by centerView().
  BoundingBox plotBoundingBox() const { return plotBox; }
  /// The panel of choices (combo boxes, spin boxes) shown above the GL widget.
  QWidget* controlBar() const { return bar; }

  void treatEvent(const Event& event) override;

  /// The numeric value of `n` in `property` (a double or int property); false for another
  /// type or a null property.
  static bool numericValue(PropertyInterface* property, node n, double& value);

  /// Where `value` lies from `min` (0) to `max` (1), without overflow for any finite values;
  /// 0.5 when the range is empty.
  static double fractionOf(double value, double min, double max);
  /// The value at `fraction` of the way from `min` to `max`, without overflow.
  static double valueAt(double fraction, double min, double max);
  /// About `count` evenly spaced round values (1, 2 or 5 times a power of ten apart) from
  /// `min` to `max`, both included when round; just `min` when the range is empty, just the
  /// two ends when it is too wide or too narrow for round steps.
  static std::vector<double> niceTicks(double min, double max, int count);

protected:
  /// Fills the subclass's choices from `candidates`, keeping each current choice that is still
  /// a candidate and otherwise choosing a default. Called by refresh() with a non-empty list.
  virtual void updateChoices(const std::vector<std::string>& candidates) = 0;
  /// The names of the properties plotted now (observed for value changes).
  virtual std::vector<std::string> plottedProperties() const = 0;
  /// Writes every node's position and size into `layout` and `sizes`, fills `axes` (cleared
  /// before the call) and returns the box to frame. The graph is set and has candidates.
  virtual BoundingBox computePlot(Graph* graph, LayoutProperty* layout, SizeProperty* sizes, GlPlotAxes* axes) = 0;

  /// `candidates` reordered for default choices: those whose values differ between nodes
  /// first, the computed degrees ("degree", "indegree", "outdegree") last among them, each group
  /// in its original order (a constant property makes a poor default plot).
  /// Linear in the numbers of nodes and candidates.
  std::vector<std::string> defaultOrder(const std::vector<std::string>& candidates) const;
  /// Adds `control` to the control bar, after those added before (the bar takes it).
  void addControl(QWidget* control);
  /// Recomputes at the next return to the event loop; several calls make one refresh.
  void scheduleRefresh();

  /// Reframes on resizes of the GL widget until the user moves the camera.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void observe(Graph* graph);
  void stopObserving();
  void showPlotGraph(bool show);
  // New layout and size properties for `graph` (none when null); the old ones are kept alive
  // until the GL widget goes, since a composite or an overlay may still draw with them.
  void replaceProperties(Graph* graph);
  // Sets the scene's viewport to width x height and frames plotBox with room for the labels.
  void frame(int width, int height);

  QWidget* panel;
  QWidget* bar;
  QHBoxLayout* barLayout;
  QLabel* messageLabel;
  Graph* observedGraph = nullptr;
  std::vector<PropertyInterface*> observedProperties;
  QObject* propertyKeeper; // child of the GL widget; owns every layout and size made here
  LayoutProperty* layout = nullptr;
  SizeProperty* sizes = nullptr;
  std::unique_ptr<GlPlotAxes> axesEntity;
  BoundingBox plotBox;
  QString currentMessage;
  QTimer refreshTimer;
  bool refreshing = false;
  // The camera as the last framing left it.
  Coord framedCenter;
  double framedZoom = 0.0;
};

} // namespace zvr
