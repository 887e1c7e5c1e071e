/*
 * Sorts the graph's nodes into equal intervals of a numeric property and turns each node into a
 * square mark stacked in its bin's column. The two controls lead to setPropertyName() and
 * setBinCount(), which store the choice before calling refresh() and centerView(). computePlot()
 * works from the stored choice and leaves the bin of each node, the counts and the range in
 * members. binOf(), binSizes() and binLowerBound() answer from those members, so they describe the
 * last computed plot.
 */
#include "host/gui/HistogramView.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"
#include "host/gui/GlPlotAxes.h"
#include "host/gui/ViewRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zvr {

namespace {

// The variable exists for its initialiser, which registers the view during static initialisation,
// without an explicit call.
const bool registered =
    ViewRegistry::instance()->registerView(HistogramView::NAME, [] { return new HistogramView(); });

// Scene units between the centres of two neighbouring marks, and a mark's side.
const float PITCH = 1.0f;
// Being smaller than PITCH, it leaves 0.2 units between neighbouring marks.
const float MARK = 0.8f;
// The tallest column may be this many times as high as the histogram is wide.
const double MAX_ASPECT = 0.6;

} // namespace

HistogramView::HistogramView() : propertyBox(new QComboBox()), binsBox(new QSpinBox()) {
  propertyBox->setObjectName("propertyBox");
  propertyBox->setMinimumContentsLength(12);
  propertyBox->setToolTip(tr("Numeric node property whose values are binned"));
  binsBox->setObjectName("binsBox");
  binsBox->setRange(1, MAX_BIN_COUNT);
  binsBox->setValue(DEFAULT_BIN_COUNT);
  binsBox->setToolTip(tr("Number of bins"));
  addControl(new QLabel(tr("Property:")));
  addControl(propertyBox);
  addControl(new QLabel(tr("Bins:")));
  addControl(binsBox);

  // The signals are connected after the initial range and value are set, so building the controls
  // starts no replot. An emptied combo box reports an empty text, which names no property.
  connect(propertyBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) setPropertyName(text.toStdString());
  });
  connect(binsBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) { setBinCount(value); });
}

HistogramView::~HistogramView() = default;

std::string HistogramView::name() const { return NAME; }

// Choosing the current property again returns true without replotting. The combo box is not
// touched here; updateChoices() sets its text.
bool HistogramView::setPropertyName(const std::string& name) {
  const std::vector<std::string> candidates = numericPropertyNames();
  if (std::find(candidates.begin(), candidates.end(), name) == candidates.end()) return false;
  if (name == chosenProperty) return true;
  chosenProperty = name;
  refresh();
  centerView();
  return true;
}

void HistogramView::setBinCount(int count) {
  count = std::max(1, std::min(MAX_BIN_COUNT, count));
  if (count == bins) return;
  bins = count;
  {
    // bins already equals count, so a signal from setValue() would re-enter this method just to
    // stop at the equality test; the blocker spares that detour.
    const QSignalBlocker blocker(binsBox);
    binsBox->setValue(count);
  }
  refresh();
  centerView();
}

int HistogramView::binOf(node n) const {
  const auto found = nodeBins.find(n.id);
  return found == nodeBins.end() ? NO_BIN : found->second;
}

// Keeps the chosen property while it is still a candidate, otherwise takes the first in default
// order. That order must not be empty, because front() is called on it.
void HistogramView::updateChoices(const std::vector<std::string>& candidates) {
  if (std::find(candidates.begin(), candidates.end(), chosenProperty) == candidates.end())
    chosenProperty = defaultOrder(candidates).front();
  // Without the blocker, adding the first item to the cleared box would select it and call
  // setPropertyName(), replacing the choice that the last line is about to restore.
  const QSignalBlocker blocker(propertyBox);
  if (candidates != listedCandidates) {
    listedCandidates = candidates;
    propertyBox->clear();
    for (const std::string& candidate : candidates) propertyBox->addItem(QString::fromStdString(candidate));
  }
  propertyBox->setCurrentText(QString::fromStdString(chosenProperty));
}

std::vector<std::string> HistogramView::plottedProperties() const {
  return chosenProperty.empty() ? std::vector<std::string>() : std::vector<std::string>{chosenProperty};
}

// Works in three passes over the nodes: collect values and range, assign bins, then place marks.
// The column width depends on the largest count, so no mark can be placed before all nodes are
// binned. Relies on bins being at least 1.
BoundingBox HistogramView::computePlot(Graph* graph, LayoutProperty* layout, SizeProperty* sizes, GlPlotAxes* axes) {
  PropertyInterface* property = graph->getProperty(chosenProperty);
  nodeBins.clear();
  counts.assign(bins, 0);

  // Values and their finite range.
  std::vector<std::pair<node, double>> values;
  values.reserve(graph->numberOfNodes());
  double smallest = std::numeric_limits<double>::infinity();
  double largest = -std::numeric_limits<double>::infinity();
  for (node n : iterate(graph->getNodes())) {
    // Starting from NaN sends the node to the "n/a" column if numericValue() leaves the variable
    // unset.
    double value = std::numeric_limits<double>::quiet_NaN();
    numericValue(property, n, value);
    values.emplace_back(n, value);
    if (std::isfinite(value)) {
      smallest = std::min(smallest, value);
      largest = std::max(largest, value);
    }
  }
  if (smallest > largest) smallest = largest = 0.0; // no finite value
  // Widens a range of zero width: a single value 7 gives 6.5 to 7.5, and no finite value at all
  // gives -0.5 to 0.5.
  if (smallest == largest) {
    smallest -= 0.5;
    largest += 0.5;
  }
  // Must be stored before the binning loop, since binLowerBound() reads both members.
  lowest = smallest;
  highest = largest;

  unsigned int notANumber = 0;
  for (const auto& entry : values) {
    int bin = NOT_A_NUMBER_BIN;
    if (std::isfinite(entry.second)) {
      // An estimate in double, clamped before the conversion, then settled against the bounds
      // themselves so that a value equal to a bound is in the bin it opens; the largest value
      // closes the last bin.
      const double position = std::floor(fractionOf(entry.second, smallest, largest) * bins);
      // With 5 bins, a fraction of 0.4 gives position 2 and bin 2, while a fraction of 1 gives
      // position 5, clamped to bin 4.
      bin = position <= 0.0 ? 0 : position >= bins - 1 ? bins - 1 : int(position);
      // For very large values the widening by 0.5 can be lost to rounding. All bounds would then
      // be equal and the first loop would push every value into the last bin.
      if (largest > smallest) {
        while (bin + 1 < bins && entry.second >= binLowerBound(bin + 1)) ++bin;
        while (bin > 0 && entry.second < binLowerBound(bin)) --bin;
      }
      ++counts[bin];
    } else {
      ++notANumber;
    }
    nodeBins[entry.first.id] = bin;
  }

  // Column geometry: k marks across each column, the smallest k that keeps the tallest column
  // within MAX_ASPECT of the total width.
  const int columns = bins + (notANumber > 0 ? 1 : 0);
  // counts holds at least one element because bins is at least 1, so the iterator can be
  // dereferenced.
  const unsigned int tallest = std::max(notANumber, *std::max_element(counts.begin(), counts.end()));
  // Ends because widening lowers the column and raises the limit. With 10 columns and a tallest
  // count of 100, 4 across gives 25 rows against a limit of 24, and 5 across gives 20 against 30,
  // so 5 is kept.
  int across = 1;
  while (std::ceil(double(tallest) / across) > MAX_ASPECT * columns * across) ++across;
  // The gap grows with the column but never falls below 0.4: 5 marks across give a gap of 1.25 and
  // a step of 6.25.
  const float gap = std::max(0.4f, 0.25f * across) * PITCH;
  const float columnStep = across * PITCH + gap;
  // At least one row, so that the y axis has a length even for an empty graph.
  const int rows = std::max(1, int(std::ceil(double(tallest) / across)));

  sizes->setAllNodeValue(Size(MARK, MARK, MARK));
  std::vector<unsigned int> filled(columns, 0);
  for (const auto& entry : values) {
    const int bin = nodeBins[entry.first.id];
    // Column number bins exists only when some node has no finite value, which is exactly when
    // this case arises.
    const int column = bin == NOT_A_NUMBER_BIN ? bins : bin;
    // The count so far is the next free slot. With 5 across, index 7 is the third mark of the
    // second row, centred 2.5 from the column's left edge and 1.5 up.
    const unsigned int index = filled[column]++;
    const float x = column * columnStep + (index % across + 0.5f) * PITCH;
    const float y = (index / across + 0.5f) * PITCH;
    layout->setNodeValue(entry.first, Coord(x, y, 0.f));
  }

  // Axes: x along the bottom with the bin bounds, y on the left with node counts.
  const float right = columns * columnStep - gap / 2.f;
  // Half a gap on either side of the columns puts each bin bound midway between two neighbouring
  // columns.
  const float left = -gap / 2.f;
  const float top = rows * PITCH;
  const float tick = 0.02f * std::max(right - left, top);
  axes->addSegment(Coord(left, 0.f, 0.f), Coord(right, 0.f, 0.f));
  axes->addSegment(Coord(left, 0.f, 0.f), Coord(left, top, 0.f));
  // 25 bins give a step of 3, so bounds 0, 3 and so on to 24 are labelled, and 25 as the closing
  // bound.
  const int labelStep = (bins + 9) / 10; // about ten labels at most
  for (int b = 0; b <= bins; ++b) {
    const float x = b * columnStep - gap / 2.f;
    axes->addSegment(Coord(x, 0.f, 0.f), Coord(x, -tick, 0.f));
    if (b % labelStep == 0 || b == bins)
      axes->addLabel(QString::number(binLowerBound(b), 'g', 3), Coord(x, -tick, 0.f), GlPlotAxes::BELOW);
  }
  if (notANumber > 0)
    axes->addLabel("n/a", Coord(bins * columnStep + across * PITCH / 2.f, -tick, 0.f), GlPlotAxes::BELOW);
  for (double count : niceTicks(0.0, tallest, 5)) {
    if (count != std::floor(count)) continue; // counts are whole
    // A row holds across nodes, so with 5 across a count of 50 sits 10 rows up.
    const float y = float(count / across) * PITCH;
    axes->addSegment(Coord(left, y, 0.f), Coord(left - tick, y, 0.f));
    axes->addLabel(QString::number(count), Coord(left - tick, y, 0.f), GlPlotAxes::LEFT);
  }
  axes->addLabel(QString::fromStdString(chosenProperty), Coord((left + right) / 2.f, -tick, 0.f),
                 GlPlotAxes::BELOW, 13, QPoint(0, -20));
  axes->addLabel(tr("nodes"), Coord(left, top, 0.f), GlPlotAxes::ABOVE, 13);

  // Covers the axes and their ticks; the extent of the label text is not included.
  return BoundingBox(Coord(left - tick, -tick, 0.f), Coord(right, top, 0.f));
}

} // namespace zvr
