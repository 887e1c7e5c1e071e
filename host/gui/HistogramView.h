#pragma once

#include "host/gui/PlotView.h"

#include <unordered_map>

class QComboBox;
class QSpinBox;

namespace zvr {

/// "Histogram view": every node of the graph is a small square mark stacked in the bin of its
/// value of a chosen numeric node property.
///
/// Bins: `binCount()` equal intervals from the smallest to the largest finite value (a single
/// value gets a unit interval around it); the largest value falls in the last bin. Nodes whose
/// value is not a finite number are stacked in an extra column "n/a" right of the bins. Marks
/// do not overlap: a bin column is several marks wide when needed, so that the tallest column
/// is not much higher than the histogram is wide; within a column nodes keep the graph's order,
/// filled row by row from the bottom.
///
/// The control bar chooses the property (default: the first candidate) and the number of bins
/// (default 10, from 1 to MAX_BIN_COUNT).
class HistogramView : public PlotView {
  Q_OBJECT
public:
  static constexpr const char* NAME = "Histogram view";
  static constexpr int DEFAULT_BIN_COUNT = 10;
  static constexpr int MAX_BIN_COUNT = 100;
  /// Bin number of the nodes whose value is not a finite number.
  static constexpr int NOT_A_NUMBER_BIN = -2;
  /// Bin number of a node that is not plotted.
  static constexpr int NO_BIN = -1;

  HistogramView();
  ~HistogramView() override;

  /// "Histogram view".
  std::string name() const override;

  /// The property plotted now, or "" when there is none.
  std::string propertyName() const { return chosenProperty; }
  /// Plots the candidate `name` and reframes; false, and nothing changes, for a name that is
  /// not a candidate of the graph.
  bool setPropertyName(const std::string& name);
  int binCount() const { return bins; }
  /// Sets the number of bins (kept within 1 to MAX_BIN_COUNT), replots and reframes.
  void setBinCount(int count);

  /// The bin of `n` in the plot shown: 0 to binCount() - 1, NOT_A_NUMBER_BIN, or NO_BIN when
  /// `n` is not plotted. Constant time.
  int binOf(node n) const;
  /// The number of nodes in each bin, in bin order.
  const std::vector<unsigned int>& binSizes() const { return counts; }
  /// The lower bound of bin `bin` (0 to binCount(); binCount() gives the upper bound of the
  /// last bin): bin b holds the values from its bound up to the next one, the last one closed.
  double binLowerBound(int bin) const { return valueAt(double(bin) / bins, lowest, highest); }

protected:
  void updateChoices(const std::vector<std::string>& candidates) override;
  std::vector<std::string> plottedProperties() const override;
  BoundingBox computePlot(Graph* graph, LayoutProperty* layout, SizeProperty* sizes, GlPlotAxes* axes) override;

private:
  QComboBox* propertyBox;
  QSpinBox* binsBox;
  std::vector<std::string> listedCandidates;
  std::string chosenProperty;
  int bins = DEFAULT_BIN_COUNT;
  std::unordered_map<unsigned int, int> nodeBins;
  std::vector<unsigned int> counts;
  // The binned range.
  double lowest = 0.0;
  double highest = 1.0;
};

} // namespace zvr
