#pragma once

#include "host/gui/PlotView.h"

class QComboBox;

namespace zvr {

/// "Scatter Plot 2D view": every node of the graph is a round mark at (x, y), its values of two
/// chosen numeric node properties, scaled so that the finite values fill a square of side
/// PLOT_SIDE (a property with a single value puts every node at the middle of its axis).
///
/// A node whose value is not a finite number sits in a gutter outside the axis, marked "n/a".
/// Axes with a few round tick values run along the bottom and the left of the square. Marks are
/// smaller for bigger graphs (about half the spacing of a regular grid of the same nodes), so
/// that distinct values rarely overlap; equal values do, as in any scatter plot.
///
/// The control bar chooses the two properties (defaults: the first and the second candidate,
/// or the first twice when there is only one).
class ScatterPlot2DView : public PlotView {
  Q_OBJECT
public:
  static constexpr const char* NAME = "Scatter Plot 2D view";
  static constexpr float PLOT_SIDE = 100.f;

  ScatterPlot2DView();
  ~ScatterPlot2DView() override;

  /// "Scatter Plot 2D view".
  std::string name() const override;

  std::string xPropertyName() const { return xProperty; }
  std::string yPropertyName() const { return yProperty; }
  /// Plots the candidate `name` along x (or y) and reframes; false, and nothing changes, for a
  /// name that is not a candidate of the graph.
  bool setXPropertyName(const std::string& name);
  bool setYPropertyName(const std::string& name);

  /// The scene position of a finite `value` on the x (or y) axis of the plot shown.
  float xPosition(double value) const;
  float yPosition(double value) const;
  /// The side of a mark in the plot shown.
  float markSize() const { return mark; }
  /// Scene coordinate of the "n/a" gutter on either axis.
  float gutterPosition() const;

protected:
  void updateChoices(const std::vector<std::string>& candidates) override;
  std::vector<std::string> plottedProperties() const override;
  BoundingBox computePlot(Graph* graph, LayoutProperty* layout, SizeProperty* sizes, GlPlotAxes* axes) override;

private:
  bool choose(std::string& choice, const std::string& name);

  QComboBox* xBox;
  QComboBox* yBox;
  std::vector<std::string> listedCandidates;
  std::string xProperty;
  std::string yProperty;
  // Finite ranges of the plot shown (see fractionOf).
  double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
  float mark = 1.f;
};

} // namespace zvr
