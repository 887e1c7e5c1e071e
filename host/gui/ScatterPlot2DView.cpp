/*
 * Plots every node at a point given by two numeric properties, with axes, round ticks and a gutter
 * for values that are not finite. A pick in a combo box and the public setters both end in
 * choose(), which stores the name, refreshes and reframes. updateChoices() keeps the two names
 * among the graph's candidates and the boxes in step with them. computePlot() works out the value
 * ranges and the mark size first, because xPosition(), yPosition() and gutterPosition() read them
 * from the fields; these answer for the plot computed last.
 */
#include "host/gui/ScatterPlot2DView.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"
#include "host/gui/GlPlotAxes.h"
#include "host/gui/ViewRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zvr {

namespace {

const bool registered =
    ViewRegistry::instance()->registerView(ScatterPlot2DView::NAME, [] { return new ScatterPlot2DView(); });

// The finite range of `values`; a single value gets a unit range around it.
void finiteRange(const std::vector<double>& values, double& min, double& max) {
  // The inverted start values mark "nothing seen yet": min stays above max unless at least one
  // finite value turns up.
  min = std::numeric_limits<double>::infinity();
  max = -std::numeric_limits<double>::infinity();
  for (double value : values)
    if (std::isfinite(value)) {
      min = std::min(min, value);
      max = std::max(max, value);
    }
  // With no finite value the range becomes 0 to 0, which the next step widens to -0.5 to 0.5.
  if (min > max) min = max = 0.0;
  // A range of zero width cannot be scaled to the square. A lone value 7 gives 6.5 to 7.5, which
  // puts it at the middle.
  if (min == max) {
    min -= 0.5;
    max += 0.5;
  }
}

} // namespace

ScatterPlot2DView::ScatterPlot2DView() : xBox(new QComboBox()), yBox(new QComboBox()) {
  xBox->setObjectName("xPropertyBox");
  yBox->setObjectName("yPropertyBox");
  for (QComboBox* box : {xBox, yBox}) box->setMinimumContentsLength(12);
  addControl(new QLabel(tr("X:")));
  addControl(xBox);
  addControl(new QLabel(tr("Y:")));
  addControl(yBox);
  // A combo box without a current item reports an empty text, which names no property.
  connect(xBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) setXPropertyName(text.toStdString());
  });
  connect(yBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) setYPropertyName(text.toStdString());
  });
}

ScatterPlot2DView::~ScatterPlot2DView() = default;

std::string ScatterPlot2DView::name() const { return NAME; }

// `choice` refers to xProperty or yProperty itself, so one routine serves both axes. It is written
// only after the name has been found among the candidates, and before refresh(), so that the new
// plot uses it. Choosing the current name again succeeds without a refresh and leaves the camera
// where the user put it.
bool ScatterPlot2DView::choose(std::string& choice, const std::string& name) {
  const std::vector<std::string> candidates = numericPropertyNames();
  if (std::find(candidates.begin(), candidates.end(), name) == candidates.end()) return false;
  if (name == choice) return true;
  choice = name;
  refresh();
  centerView();
  return true;
}

bool ScatterPlot2DView::setXPropertyName(const std::string& name) { return choose(xProperty, name); }
bool ScatterPlot2DView::setYPropertyName(const std::string& name) { return choose(yProperty, name); }

float ScatterPlot2DView::xPosition(double value) const {
  return float(fractionOf(value, xMin, xMax)) * PLOT_SIDE;
}

float ScatterPlot2DView::yPosition(double value) const {
  return float(fractionOf(value, yMin, yMax)) * PLOT_SIDE;
}

// Lies beyond the axis and its ticks, even for the largest mark. With mark 4 the gutter is at -8 -
// 4 = -12, so its marks span -14 to -10, while the axis is at -4 and the ticks end at -5.5.
float ScatterPlot2DView::gutterPosition() const { return -2.f * mark - 0.04f * PLOT_SIDE; }

// Names that are still candidates are kept; only the others are replaced. There must be at least
// one candidate to choose from, as the first preferred name is used without a test for an empty
// list.
void ScatterPlot2DView::updateChoices(const std::vector<std::string>& candidates) {
  auto known = [&candidates](const std::string& name) {
    return std::find(candidates.begin(), candidates.end(), name) != candidates.end();
  };
  if (!known(xProperty) || !known(yProperty)) {
    const std::vector<std::string> preferred = defaultOrder(candidates);
    // Avoids the property already on the other axis where it can: with preferred names a, b and y
    // on a, x becomes b. With a alone, both axes show a.
    if (!known(xProperty)) xProperty = preferred.front() != yProperty || preferred.size() == 1 ? preferred.front() : preferred[1];
    if (!known(yProperty)) {
      auto other = std::find_if(preferred.begin(), preferred.end(), [this](const std::string& n) { return n != xProperty; });
      yProperty = other != preferred.end() ? *other : preferred.front();
    }
  }
  // Refilling the boxes and setting their text would emit currentTextChanged, and the handlers
  // would call choose() in the middle of this update. The blockers last until the function
  // returns.
  const QSignalBlocker xBlocker(xBox);
  const QSignalBlocker yBlocker(yBox);
  // The items are rebuilt only when the candidates differ from those listed; the current texts are
  // set below in either case.
  if (candidates != listedCandidates) {
    listedCandidates = candidates;
    for (QComboBox* box : {xBox, yBox}) {
      box->clear();
      for (const std::string& candidate : candidates) box->addItem(QString::fromStdString(candidate));
    }
  }
  xBox->setCurrentText(QString::fromStdString(xProperty));
  yBox->setCurrentText(QString::fromStdString(yProperty));
}

std::vector<std::string> ScatterPlot2DView::plottedProperties() const { return {xProperty, yProperty}; }

BoundingBox ScatterPlot2DView::computePlot(Graph* graph, LayoutProperty* layout, SizeProperty* sizes,
                                           GlPlotAxes* axes) {
  PropertyInterface* xValues = graph->getProperty(xProperty);
  PropertyInterface* yValues = graph->getProperty(yProperty);
  std::vector<node> nodes;
  std::vector<double> xs, ys;
  for (node n : iterate(graph->getNodes())) {
    // Both start as NaN, so a node for which numericValue() writes nothing is treated as not
    // finite and goes to the gutter.
    double x = std::numeric_limits<double>::quiet_NaN(), y = x;
    numericValue(xValues, n, x);
    numericValue(yValues, n, y);
    nodes.push_back(n);
    xs.push_back(x);
    ys.push_back(y);
  }
  // Must precede the placing of nodes and ticks, which scale by these ranges.
  finiteRange(xs, xMin, xMax);
  finiteRange(ys, yMin, yMax);

  // About half the spacing of a sqrt(n) by sqrt(n) grid filling the square.
  mark = std::max(0.6f, std::min(4.f, PLOT_SIDE / (2.f * std::sqrt(float(std::max<size_t>(1, nodes.size()))) + 2.f)));
  // The mark is limited to 0.6 to 4: 400 nodes give 100 / 42, about 2.4; 100 nodes would give 4.5
  // and get 4; 10000 would give 0.5 and get 0.6.
  sizes->setAllNodeValue(Size(mark, mark, mark));
  const float gutter = gutterPosition();
  bool xGutter = false, yGutter = false;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const bool xFinite = std::isfinite(xs[i]);
    const bool yFinite = std::isfinite(ys[i]);
    xGutter |= !xFinite;
    yGutter |= !yFinite;
    // Each coordinate falls back separately: a node with a finite x but no finite y keeps its x
    // and sits in the gutter below the plot.
    layout->setNodeValue(nodes[i], Coord(xFinite ? xPosition(xs[i]) : gutter, yFinite ? yPosition(ys[i]) : gutter, 0.f));
  }

  // Axes just outside the square, so that marks at the extreme values stay clear of them.
  const float axis = -mark;
  const float far = PLOT_SIDE + mark;
  const float tick = 0.015f * PLOT_SIDE;
  axes->addSegment(Coord(axis, axis, 0.f), Coord(far, axis, 0.f));
  axes->addSegment(Coord(axis, axis, 0.f), Coord(axis, far, 0.f));
  for (double value : niceTicks(xMin, xMax, 6)) {
    const float x = xPosition(value);
    axes->addSegment(Coord(x, axis, 0.f), Coord(x, axis - tick, 0.f));
    axes->addLabel(QString::number(value, 'g', 6), Coord(x, axis - tick, 0.f), GlPlotAxes::BELOW);
  }
  for (double value : niceTicks(yMin, yMax, 6)) {
    const float y = yPosition(value);
    axes->addSegment(Coord(axis, y, 0.f), Coord(axis - tick, y, 0.f));
    axes->addLabel(QString::number(value, 'g', 6), Coord(axis - tick, y, 0.f), GlPlotAxes::LEFT);
  }
  // The gutter is labelled only on an axis where some node uses it.
  if (xGutter) axes->addLabel("n/a", Coord(gutter, axis - tick, 0.f), GlPlotAxes::BELOW);
  if (yGutter) axes->addLabel("n/a", Coord(axis - tick, gutter, 0.f), GlPlotAxes::LEFT);
  // Anchored at the same height as the tick labels, hence the extra offset to set the name apart
  // from them.
  axes->addLabel(QString::fromStdString(xProperty), Coord(PLOT_SIDE / 2.f, axis - tick, 0.f), GlPlotAxes::BELOW, 13,
                 QPoint(0, -20));
  axes->addLabel(QString::fromStdString(yProperty), Coord(axis, far, 0.f), GlPlotAxes::ABOVE, 13);

  // One lower bound serves both directions, so a gutter on either axis extends the box on both.
  // With mark 4 it is -16 with a gutter and -5.5 without.
  const float low = (xGutter || yGutter) ? gutter - mark : axis - tick;
  return BoundingBox(Coord(low, low, 0.f), Coord(far, far, 0.f));
}

} // namespace zvr
