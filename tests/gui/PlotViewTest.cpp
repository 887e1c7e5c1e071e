// The histogram and scatter-plot views: where they put the graph's nodes, their choices, what
// they do when the graph changes, and that their axes are drawn but never picked.
#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/GlPlotAxes.h"
#include "host/gui/HistogramView.h"
#include "host/gui/InteractorComponent.h"
#include "host/gui/InteractorComposite.h"
#include "host/gui/NavigationInteractor.h"
#include "host/gui/ScatterPlot2DView.h"
#include "host/gui/ViewRegistry.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/SelectedEntity.h"

#include <GL/gl.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace zvr {
namespace {

// Builds small graphs with known values, gives them to a histogram or scatter-plot view and checks
// the bins, positions, property choices, pixels and picks that result. Values enter through graph
// properties; the view turns them into positions in a layout of its own, which the tests read back
// through plotLayout, binOf and plotBoundingBox. Tests that change values, nodes or properties
// after setGraph let Qt process its events before they look at the same view again. Drawing and
// picking need an exposed window, which ShownView sets up.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

/// A graph whose nodes carry the values of one double property "value" (and whatever else a
/// test adds), with the drawing-role colour so that pixels can be checked.
struct ValuedGraph {
  std::unique_ptr<Graph> graph{newGraph()};
  std::vector<node> nodes;

  explicit ValuedGraph(const std::vector<double>& values, const std::string& name = "value") {
    auto* property = graph->getLocalProperty<DoubleProperty>(name);
    auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    // Set as the default for all nodes before any exists, so nodes added below take it. The
    // drawing test relies on its low red (30) and high blue (220).
    colors->setAllNodeValue(Color(30, 90, 220));
    for (double value : values) {
      nodes.push_back(graph->addNode());
      property->setNodeValue(nodes.back(), value);
    }
  }
};

/// A shown view of a fixed size; the graph is declared first so that it outlives the view.
template <class VIEW> class ShownView {
public:
  explicit ShownView(Graph* graph) {
    view.widget()->resize(500, 420);
    view.widget()->show();
    // An EXPECT, because the ASSERT macros return from the function and do not compile in a
    // constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.widget()));
    // The graph comes last, when the widget has its size and its window, so the plot is framed for
    // the real viewport.
    view.setGraph(graph);
  }
  GlMainWidget* gl() { return view.getGlMainWidget(); }
  // Gives the pixel nearest to the node's centre. If the node has no screen position the test is
  // marked as failed, but the caller goes on with whatever p holds, initially (0, 0).
  QPoint screenOf(node n) {
    QPointF p;
    EXPECT_TRUE(gl()->nodeLayoutScreenPosition(n, p));
    return p.toPoint();
  }
  VIEW view;
};

// Reads the view's own layout and not the one stored in the graph, so the result is in plot
// coordinates.
Coord positionOf(PlotView& view, node n) { return view.plotLayout()->getNodeValue(n); }

// ---- registry -------------------------------------------------------------------------------

TEST(PlotViewRegistry, BothViewsAreRegisteredUnderTheirExactNames) {
  ViewRegistry* registry = ViewRegistry::instance();
  for (const char* name : {"Histogram view", "Scatter Plot 2D view"}) {
    std::unique_ptr<View> view(registry->createView(name));
    // Stops here on null, since the next line dereferences the view.
    ASSERT_NE(view, nullptr) << name;
    EXPECT_EQ(view->name(), name);
    EXPECT_NE(dynamic_cast<GlMainView*>(view.get()), nullptr) << name;
  }
  // Registering the plot views must not displace the node-link view from the front of the list.
  EXPECT_EQ(registry->viewNames().front(), "Node Link Diagram view");
}

// ---- histogram bins ------------------------------------------------------------------------

struct BinCase {
  const char* name;
  std::vector<double> values;
  int bins;
  // One entry per value, in the same order; NOT_A_NUMBER_BIN marks a value that belongs to no bin.
  std::vector<int> expectedBins;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const BinCase& c, std::ostream* out) { *out << c.name; }

class HistogramBins : public ::testing::TestWithParam<BinCase> {};

TEST_P(HistogramBins, EachNodeFallsInTheBinOfItsValue) {
  const BinCase& c = GetParam();
  ValuedGraph data(c.values);
  HistogramView view;
  // The bin count is set before there is a graph, so it has to be kept until setGraph does the
  // binning.
  view.setBinCount(c.bins);
  view.setGraph(data.graph.get());
  ASSERT_EQ(view.propertyName(), "value");
  std::vector<unsigned int> expectedCounts(c.bins, 0);
  for (size_t i = 0; i < c.values.size(); ++i) {
    EXPECT_EQ(view.binOf(data.nodes[i]), c.expectedBins[i]) << "value " << c.values[i];
    // Nodes without a finite value are left out of the counts, so binSizes may add up to less than
    // the number of nodes. The test relies on NOT_A_NUMBER_BIN being negative; otherwise it would
    // be used as an index.
    if (c.expectedBins[i] >= 0) ++expectedCounts[c.expectedBins[i]];
  }
  EXPECT_EQ(view.binSizes(), expectedCounts);
}

constexpr int NA = HistogramView::NOT_A_NUMBER_BIN;
// Bins are half-open except the last. For {0, 10, 5, 7.5} in 4 bins the width is 2.5: 5 opens bin
// 2, 7.5 opens bin 3, and 10, which would give 4, closes bin 3. Rounding must not shift a value on
// a bound: in doubles 0.3 / 0.1 is just below 3, yet bin 3 is expected. From -1e308 to 1e308 the
// plain difference overflows to infinity, and 0 must still land in bin 5 of 10. With a single
// distinct value the width is zero, so bin count / 2 is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistogramBins,
    ::testing::Values(BinCase{"OnePerBin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      BinCase{"LargestClosesTheLastBin", {0, 10, 5, 7.5}, 4, {0, 3, 2, 3}},
                      BinCase{"NegativeValues", {-3, -1, 1, 3}, 2, {0, 0, 1, 1}},
                      BinCase{"OneValueSitsInTheMiddleBin", {3, 3, 3}, 10, {5, 5, 5}},
                      BinCase{"SingleBin", {1, 100, 50}, 1, {0, 0, 0}},
                      BinCase{"NotANumberAndInfinitiesGoToNa", {1, NaN, 2, INF, -INF}, 2, {0, NA, 1, NA, NA}},
                      BinCase{"OnlyNaN", {NaN, NaN}, 3, {NA, NA}},
                      BinCase{"ValuesOnTheBoundsOpenTheirBin", {0, 10, 3, 7, 1, 9}, 10, {0, 9, 3, 7, 1, 9}},
                      BinCase{"TenthsOnTheBounds", {0, 1, 0.3, 0.7, 0.1}, 10, {0, 9, 3, 7, 1}},
                      BinCase{"RangeWiderThanTheLargestDouble", {-1e308, 1e308, 0}, 10, {0, 9, 5}},
                      BinCase{"HugeSingleValue", {1e300, 1e300}, 4, {2, 2}}),
    [](const ::testing::TestParamInfo<BinCase>& info) { return info.param.name; });

// Round ticks for ordinary ranges; a finite, short list for any range, however wide or narrow.
TEST(PlotView, TicksAreRoundAndAlwaysFew) {
  EXPECT_EQ(PlotView::niceTicks(0, 10, 6), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(PlotView::niceTicks(0.15, 0.95, 5), (std::vector<double>{0.2, 0.4, 0.6, 0.8}));
  // Ticks are multiples of the step that lie inside the range, so the ends need not carry one:
  // with step 2, the range -3 to 3 gets -2, 0 and 2.
  EXPECT_EQ(PlotView::niceTicks(-3, 3, 3), (std::vector<double>{-2, 0, 2}));
  EXPECT_EQ(PlotView::niceTicks(4, 4, 5), (std::vector<double>{4}));
  // Ranges that break simple stepping. The first one's width overflows to infinity; in the next
  // two the ends are a few representable values apart, so adding a step may not change the tick
  // and a loop would not advance; the last is the smallest positive double, where dividing the
  // width can round to zero.
  const struct {
    double min, max;
  } ranges[] = {{-1.7e308, 1.7e308}, {1e300, 1e300 * (1 + 1e-15)}, {1.0, 1.0 + 1e-15}, {-1e-300, 1e-300},
                {0.0, 5e-324}};
  for (const auto& r : ranges) {
    const std::vector<double> ticks = PlotView::niceTicks(r.min, r.max, 6);
    EXPECT_FALSE(ticks.empty()) << r.min << " " << r.max;
    // An upper limit well above the 6 asked for: the point is that the list stays short, not that
    // it has an exact length.
    EXPECT_LE(ticks.size(), 19u) << r.min << " " << r.max;
    for (double t : ticks) EXPECT_TRUE(std::isfinite(t));
  }
  // A bound that is not a number and a reversed range both yield an empty list instead of a loop
  // that cannot end.
  EXPECT_TRUE(PlotView::niceTicks(NaN, 1, 5).empty());
  EXPECT_TRUE(PlotView::niceTicks(2, 1, 5).empty());
}

TEST(HistogramView, IntegerPropertiesAreBinnedLikeDoubles) {
  std::unique_ptr<Graph> graph(newGraph());
  auto* counts = graph->getLocalProperty<IntegerProperty>("degree");
  std::vector<node> nodes;
  for (int value : {1, 2, 3, 4}) {
    nodes.push_back(graph->addNode());
    counts->setNodeValue(nodes.back(), value);
  }
  HistogramView view;
  view.setBinCount(3);
  view.setGraph(graph.get());
  EXPECT_EQ(view.propertyName(), "degree");
  // The values 1 to 4 in 3 bins give a width of 1, so 1 opens bin 0, and 4, at the upper end,
  // closes bin 2.
  EXPECT_EQ(view.binOf(nodes[0]), 0);
  EXPECT_EQ(view.binOf(nodes[3]), 2);
}

// A hub-like distribution: most nodes in one bin. Marks must not overlap, and columns must keep
// the bins' order from left to right.
TEST(HistogramView, MarksNeitherOverlapNorLeaveTheirColumn) {
  std::vector<double> values;
  // Every tenth node holds its index, from 0 to 290, and the other 270 hold 1, so one column gets
  // nearly everything.
  for (int i = 0; i < 300; ++i) values.push_back(i % 10 == 0 ? i : 1.0);
  ValuedGraph data(values);
  HistogramView view;
  view.setGraph(data.graph.get());
  // The width of one mark stands for all marks and for both directions in the checks below.
  const float mark = view.plotSizes()->getNodeValue(data.nodes[0]).getW();
  for (size_t i = 0; i < data.nodes.size(); ++i)
    for (size_t j = i + 1; j < data.nodes.size(); ++j) {
      const Coord a = positionOf(view, data.nodes[i]), b = positionOf(view, data.nodes[j]);
      // Two marks are clear of each other when their centres are at least one mark apart along x
      // or along y. The ASSERT stops at the first bad pair; there are 44850 pairs, which would
      // flood the output.
      ASSERT_TRUE(std::fabs(a[0] - b[0]) >= mark || std::fabs(a[1] - b[1]) >= mark) << i << " and " << j;
    }
  for (size_t i = 0; i < data.nodes.size(); ++i)
    for (size_t j = 0; j < data.nodes.size(); ++j) {
      // Comparing every pair also compares the rightmost mark of a lower bin with the leftmost of
      // a higher one, so columns may not reach into each other.
      if (view.binOf(data.nodes[i]) < view.binOf(data.nodes[j])) {
        ASSERT_LT(positionOf(view, data.nodes[i])[0], positionOf(view, data.nodes[j])[0]);
      }
    }
  // The tallest column was widened: it is no taller than the plot is wide.
  const BoundingBox box = view.plotBoundingBox();
  EXPECT_LE(box.height(), box.width());
}

TEST(HistogramView, BinCountIsKeptInRangeAndFollowsTheSpinBox) {
  ValuedGraph data({0, 1, 2});
  HistogramView view;
  view.setGraph(data.graph.get());
  EXPECT_EQ(view.binCount(), HistogramView::DEFAULT_BIN_COUNT);
  // Values outside the range are moved to the nearest limit: 0 becomes 1, since a histogram needs
  // a bin, and 100000 becomes MAX_BIN_COUNT.
  view.setBinCount(0);
  EXPECT_EQ(view.binCount(), 1);
  view.setBinCount(100000);
  EXPECT_EQ(view.binCount(), HistogramView::MAX_BIN_COUNT);
  // The control is looked up by its object name, so renaming it in the view breaks this test.
  auto* spin = view.controlBar()->findChild<QSpinBox*>("binsBox");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->value(), HistogramView::MAX_BIN_COUNT);
  // The other direction: a change in the box must reach the view through its signal, at once and
  // without running the event loop.
  spin->setValue(2);
  EXPECT_EQ(view.binCount(), 2);
  // With 2 bins over 0 to 2, the value 2 is the upper end and closes bin 1.
  EXPECT_EQ(view.binOf(data.nodes[2]), 1);
}

// ---- choices and graph changes ---------------------------------------------------------------

TEST(PlotView, CandidatesAreTheNumericDataPropertiesInGraphOrder) {
  ValuedGraph data({1, 2}, "weight");
  data.graph->getLocalProperty<IntegerProperty>("rank");
  data.graph->getLocalProperty<StringProperty>("name");
  // ROTATION and SHAPE have numeric types but describe how the graph is drawn, so they must not be
  // offered as data to plot.
  data.graph->getLocalProperty<DoubleProperty>(propertyNames::ROTATION);
  data.graph->getLocalProperty<IntegerProperty>(propertyNames::SHAPE);
  HistogramView view;
  view.setGraph(data.graph.get());
  std::vector<std::string> names = view.numericPropertyNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"rank", "weight"}));
  EXPECT_EQ(view.propertyName(), "weight"); // "rank" holds one value for every node
  EXPECT_FALSE(view.setPropertyName("name"));
  EXPECT_FALSE(view.setPropertyName(propertyNames::ROTATION));
  // Names are compared with their case: "Weight" is not "weight".
  EXPECT_FALSE(view.setPropertyName("Weight"));
  EXPECT_TRUE(view.setPropertyName("rank"));
  EXPECT_EQ(view.propertyName(), "rank");
  auto* box = view.controlBar()->findChild<QComboBox*>("propertyBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentText(), "rank");
  // Choosing an entry in the box must change the property at once, just as setPropertyName updates
  // the box.
  box->setCurrentText("weight");
  EXPECT_EQ(view.propertyName(), "weight");
}

TEST(PlotView, AGraphWithoutNumericPropertyShowsAMessageUntilOneIsAdded) {
  std::unique_ptr<Graph> graph(newGraph());
  const node a = graph->addNode();
  graph->getLocalProperty<StringProperty>("name");
  ShownView<HistogramView> shown(graph.get());
  EXPECT_EQ(shown.view.message(), PlotView::NO_PROPERTY_MESSAGE);
  // While the message is shown the GL widget is given no graph, so no nodes are drawn; the view
  // itself still remembers the graph, as the next line checks.
  EXPECT_EQ(shown.gl()->getGraph(), nullptr);
  EXPECT_EQ(shown.view.graph(), graph.get());
  // The message is drawn as the only label of the axes object, so it needs no separate widget.
  ASSERT_EQ(shown.view.axes()->labels().size(), 1u);
  EXPECT_EQ(shown.view.axes()->labels()[0].text, PlotView::NO_PROPERTY_MESSAGE);
  // Drawing with no graph in the widget has to work too.
  shown.gl()->redraw();

  graph->getLocalProperty<DoubleProperty>("value")->setNodeValue(a, 4.0);
  // Lets events caused by the new property and its value be handled before the view is read again.
  QTest::qWait(0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown.view.message().isEmpty());
  EXPECT_EQ(shown.gl()->getGraph(), graph.get());
  EXPECT_EQ(shown.view.propertyName(), "value");
  // The renderer must take positions from the plot's layout; with the graph's own layout the nodes
  // would not match the axes.
  EXPECT_EQ(shown.gl()->getGraphComposite()->getInputData()->getElementLayout(), shown.view.plotLayout());
}

TEST(PlotView, FollowsValueChangesAddedNodesAndDeletedProperties) {
  ValuedGraph data({0, 10});
  // A constant property is a poor default but still a candidate, so there is something to fall
  // back on once "value" is deleted.
  data.graph->getLocalProperty<DoubleProperty>("other")->setAllNodeValue(1.0);
  HistogramView view;
  view.setBinCount(2);
  view.setGraph(data.graph.get());
  ASSERT_TRUE(view.setPropertyName("value"));
  EXPECT_EQ(view.binOf(data.nodes[0]), 0);

  // getProperty returns the base type, so a cast is needed to set numbers.
  auto* values = dynamic_cast<DoubleProperty*>(data.graph->getProperty("value"));
  values->setNodeValue(data.nodes[0], 30.0);
  const node added = data.graph->addNode();
  values->setNodeValue(added, 0.0);
  QCoreApplication::processEvents();
  // The values are now 30, 10 and 0, so 2 bins are 15 wide. Node 0 moves up to bin 1, and node 1
  // drops to bin 0 although its own value did not change: a new extreme rebins every node.
  EXPECT_EQ(view.binOf(data.nodes[0]), 1);
  EXPECT_EQ(view.binOf(data.nodes[1]), 0);
  EXPECT_EQ(view.binOf(added), 0);

  data.graph->delLocalProperty("value");
  QCoreApplication::processEvents();
  // When the plotted property goes, the view moves to a remaining candidate; when the last one
  // goes, it returns to the message.
  EXPECT_EQ(view.propertyName(), "other");
  data.graph->delLocalProperty("other");
  QCoreApplication::processEvents();
  EXPECT_EQ(view.message(), PlotView::NO_PROPERTY_MESSAGE);
}

TEST(PlotView, AGraphDeletedBeforeTheViewLeavesItEmpty) {
  // Held by pointer so that the graph can be destroyed first, the reverse of the usual order.
  auto data = std::make_unique<ValuedGraph>(std::vector<double>{1, 2, 3});
  ShownView<ScatterPlot2DView> shown(data->graph.get());
  data.reset();
  // No events are processed in between: the view has to let go of the graph during its
  // destruction, or the redraw below would use a dangling pointer.
  EXPECT_EQ(shown.view.graph(), nullptr);
  EXPECT_EQ(shown.gl()->getGraph(), nullptr);
  shown.gl()->redraw();
}

TEST(PlotView, TheGraphsOwnLayoutIsLeftAlone) {
  ValuedGraph data({5, 6});
  auto* own = data.graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
  // A position set beforehand and unlike any the plot would compute, so that overwriting it would
  // be noticed.
  own->setNodeValue(data.nodes[0], Coord(-7, 3, 0));
  ScatterPlot2DView view;
  view.setGraph(data.graph.get());
  EXPECT_EQ(own->getNodeValue(data.nodes[0]), Coord(-7, 3, 0));
  // The plot's positions live in a separate property object, which is not registered with the
  // graph, so several views can plot one graph without disturbing each other or its layout.
  EXPECT_NE(view.plotLayout(), own);
  EXPECT_EQ(view.plotLayout()->getName(), "");
  EXPECT_FALSE(data.graph->existProperty(""));
}

// ---- scatter plot positions ---------------------------------------------------------------

struct ScatterCase {
  const char* name;
  std::vector<double> xs, ys;
  std::vector<Coord> expected; // in units of the plot's side; NaN: the gutter
};
void PrintTo(const ScatterCase& c, std::ostream* out) { *out << c.name; }

class ScatterPositions : public ::testing::TestWithParam<ScatterCase> {};

TEST_P(ScatterPositions, NodesSitAtTheirScaledValues) {
  const ScatterCase& c = GetParam();
  // The x values come with the graph; y is a second property on the same nodes, matched by index.
  ValuedGraph data(c.xs, "x");
  auto* ys = data.graph->getLocalProperty<DoubleProperty>("y");
  for (size_t i = 0; i < c.ys.size(); ++i) ys->setNodeValue(data.nodes[i], c.ys[i]);
  ScatterPlot2DView view;
  view.setGraph(data.graph.get());
  ASSERT_TRUE(view.setXPropertyName("x"));
  ASSERT_TRUE(view.setYPropertyName("y"));
  const float side = ScatterPlot2DView::PLOT_SIDE;
  for (size_t i = 0; i < c.expected.size(); ++i) {
    const Coord p = positionOf(view, data.nodes[i]);
    for (int axis = 0; axis < 2; ++axis) {
      // A NaN in the expected point stands for the gutter, the place for values that are not
      // finite. Each axis is decided separately, so a node without x still sits at its y.
      const float want = std::isnan(c.expected[i][axis]) ? view.gutterPosition() : c.expected[i][axis] * side;
      EXPECT_NEAR(p[axis], want, 1e-3) << "node " << i << " axis " << axis;
    }
  }
}

// NaN compares unequal even to itself, which is why the test asks std::isnan and does not compare
// with G.
constexpr float G = std::numeric_limits<float>::quiet_NaN();
// Each axis is scaled on its own from its finite values: y from -1 to 1 puts 0 at 0.5. A constant
// axis has no width to divide by and is centred. The range from -1.5e308 to 1.5e308 overflows when
// subtracted, yet 0 must come out at 0.5. In the last case NaN and INF leave both ranges at 0 to
// 1, so node 1 keeps y = 1 and node 2 keeps x = 1, each with the other coordinate in the gutter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScatterPositions,
    ::testing::Values(ScatterCase{"Corners", {0, 10, 5}, {-1, 1, 0}, {Coord(0, 0), Coord(1, 1), Coord(0.5, 0.5)}},
                      ScatterCase{"ConstantXIsCentred", {2, 2}, {0, 4}, {Coord(0.5, 0), Coord(0.5, 1)}},
                      ScatterCase{"RangeWiderThanTheLargestDouble", {-1.5e308, 1.5e308, 0}, {0, 1, 1},
                                  {Coord(0, 0), Coord(1, 1), Coord(0.5, 1)}},
                      ScatterCase{"NonFiniteGoesToTheGutter", {0, NaN, 1}, {0, 1, INF}, {Coord(0, 0), Coord(G, 1), Coord(1, G)}}),
    [](const ::testing::TestParamInfo<ScatterCase>& info) { return info.param.name; });

TEST(ScatterPlot2DView, DefaultsPreferPropertiesWhoseValuesVary) {
  ValuedGraph data({1, 2, 3}, "a");
  // "b" holds one value for every node, so it is passed over although it comes before "c" and "d".
  data.graph->getLocalProperty<DoubleProperty>("b")->setAllNodeValue(7.0);
  auto* c = data.graph->getLocalProperty<IntegerProperty>("c");
  auto* d = data.graph->getLocalProperty<DoubleProperty>("d");
  for (size_t i = 0; i < data.nodes.size(); ++i) {
    c->setNodeValue(data.nodes[i], int(10 - i));
    d->setNodeValue(data.nodes[i], i * 0.5);
  }
  ScatterPlot2DView scatter;
  scatter.setGraph(data.graph.get());
  EXPECT_EQ(scatter.xPropertyName(), "a");
  EXPECT_EQ(scatter.yPropertyName(), "c");
  data.graph->delLocalProperty("a");
  // Only the axis that lost its property chooses again; y keeps "c".
  QCoreApplication::processEvents();
  EXPECT_EQ(scatter.xPropertyName(), "d"); // "c" is taken by y
  EXPECT_EQ(scatter.yPropertyName(), "c");
  HistogramView histogram;
  histogram.setGraph(data.graph.get());
  // A histogram has a single axis, so nothing is taken and the first varying candidate wins.
  EXPECT_EQ(histogram.propertyName(), "c");
}

TEST(ScatterPlot2DView, DefaultsToTheDegreesOnlyWhenNothingElseVaries) {
  // "degree" and "indegree" are computed at load; the file's own varying data comes first.
  ValuedGraph data({1, 2, 3}, "weight");
  auto* degree = data.graph->getLocalProperty<DoubleProperty>("degree");
  auto* indegree = data.graph->getLocalProperty<DoubleProperty>("indegree");
  for (size_t i = 0; i < data.nodes.size(); ++i) {
    degree->setNodeValue(data.nodes[i], double(i));
    indegree->setNodeValue(data.nodes[i], double(2 * i));
  }
  HistogramView histogram;
  histogram.setGraph(data.graph.get());
  EXPECT_EQ(histogram.propertyName(), "weight");
  ScatterPlot2DView scatter;
  scatter.setGraph(data.graph.get());
  EXPECT_EQ(scatter.xPropertyName(), "weight");
  // "weight" is the only other property that varies, so the second axis falls to a degree
  // property, the first of the two.
  EXPECT_EQ(scatter.yPropertyName(), "degree");
  data.graph->getLocalProperty<DoubleProperty>("weight")->setAllNodeValue(1.0); // no longer varies
  HistogramView constant;
  constant.setGraph(data.graph.get());
  // A degree that varies beats an ordinary property that does not.
  EXPECT_EQ(constant.propertyName(), "degree");
}

TEST(ScatterPlot2DView, DefaultsToTheFirstTwoCandidatesOrTheOnlyOne) {
  ValuedGraph one({1, 2}, "only");
  ScatterPlot2DView view;
  view.setGraph(one.graph.get());
  EXPECT_EQ(view.xPropertyName(), "only");
  EXPECT_EQ(view.yPropertyName(), "only");
  const Coord p = positionOf(view, one.nodes[1]);
  // Both axes plot the same property with the same scaling, so each node has equal coordinates.
  EXPECT_FLOAT_EQ(p[0], p[1]); // on the diagonal
  EXPECT_FALSE(view.setYPropertyName("missing"));
  auto* yBox = view.controlBar()->findChild<QComboBox*>("yPropertyBox");
  ASSERT_NE(yBox, nullptr);
  // The box lists just the candidates of the graph; the refused name must not have added an entry.
  EXPECT_EQ(yBox->count(), 1);
}

// ---- drawing and picking ------------------------------------------------------------------

template <class VIEW> class PlotPicking : public ::testing::Test {};
using PlotViews = ::testing::Types<HistogramView, ScatterPlot2DView>;
// Each TYPED_TEST below is built and run once per view type, with TypeParam naming it, so it may
// use only what both views offer.
TYPED_TEST_SUITE(PlotPicking, PlotViews);

// A node is drawn and picked where the view's layout puts it; the axes are drawn but neither
// a node pick nor a pick of simple entities ever returns them.
TYPED_TEST(PlotPicking, MarksArePickedAndDrawnAxesAreNot) {
  ValuedGraph data({0, 3, 7, 10});
  ShownView<TypeParam> shown(data.graph.get());
  GlMainWidget* gl = shown.gl();
  gl->redraw();
  // One picture is taken before any picking, so the pixel checks all refer to the same frame.
  const QImage frame = gl->grabFrameBuffer();
  for (node n : data.nodes) {
    const QPoint at = shown.screenOf(n);
    SelectedEntity picked;
    ASSERT_TRUE(gl->pickNodesEdges(at.x(), at.y(), picked)) << "node " << n.id;
    EXPECT_EQ(picked.getEntityType(), NODE_SELECTED);
    EXPECT_EQ(picked.getComplexEntityId(), n.id);
    // Widget coordinates index the image directly, which holds as long as one widget unit is one
    // pixel.
    const QRgb pixel = frame.pixel(at);
    // Loose bounds around the fixture's colour, red 30 and blue 220, leave room for shading while
    // still telling a mark from a light background or a dark axis.
    EXPECT_LT(qRed(pixel), 120) << "node " << n.id << " is not drawn in its colour";
    EXPECT_GT(qBlue(pixel), 150) << "node " << n.id << " is not drawn in its colour";
  }
  GlPlotAxes* axes = shown.view.axes();
  ASSERT_FALSE(axes->segments().empty());
  ASSERT_FALSE(axes->labels().empty());
  EXPECT_EQ(gl->getScene()->getLayer("Main")->findGlEntity("axes"), axes);
  // The middle of the first axis segment, on screen: dark axis pixels, no pick.
  const auto& segment = axes->segments().front();
  const QPoint onAxis = gl->sceneToScreen((segment.first + segment.second) / 2.f).toPoint();
  bool dark = false;
  // Looks at the 3 by 3 pixels around the point, because rounding the projected position can miss
  // a thin line by one pixel.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) dark |= qGray(frame.pixel(onAxis + QPoint(dx, dy))) < 150;
  EXPECT_TRUE(dark) << "no axis drawn at " << onAxis.x() << "," << onAxis.y();
  SelectedEntity picked;
  EXPECT_FALSE(gl->pickNodesEdges(onAxis.x(), onAxis.y(), picked));
  std::vector<SelectedEntity> hits;
  // The window of 7 by 7 pixels is centred on the axis. Other simple entities may be hit; the axes
  // object must not be among them.
  gl->getScene()->selectEntities(RenderingAll, onAxis.x() - 3, onAxis.y() - 3, 7, 7, nullptr, hits);
  for (const SelectedEntity& hit : hits) EXPECT_NE(hit.getSimpleEntity(), axes);
}

// The plot stays framed when the widget is resized, until the user moves the camera.
TYPED_TEST(PlotPicking, ResizesKeepThePlotFramedUntilTheCameraIsMoved) {
  ValuedGraph data({0, 3, 7, 10});
  ShownView<TypeParam> shown(data.graph.get());
  // A reference to the layer's own camera, so later reads see what each resize did to it.
  Camera& camera = shown.gl()->getScene()->getLayer("Main")->getCamera();
  auto plotFits = [&] {
    const BoundingBox box = shown.view.plotBoundingBox();
    // Two opposite corners are enough, because the plot is seen straight on and its box stays a
    // rectangle on screen.
    for (const Coord& corner : {box[0], box[1]}) {
      const QPointF p = shown.gl()->sceneToScreen(corner);
      if (p.x() < 0 || p.y() < 0 || p.x() > shown.gl()->width() || p.y() > shown.gl()->height()) return false;
    }
    return true;
  };
  ASSERT_TRUE(plotFits());
  shown.view.widget()->resize(260, 420);
  QCoreApplication::processEvents();
  EXPECT_TRUE(plotFits());
  // The camera is changed directly and the view is not told, so it has to notice by itself that
  // the framing is no longer its own.
  camera.zoom(3.0);
  const double zoomed = camera.getZoomFactor();
  shown.view.widget()->resize(400, 300);
  QCoreApplication::processEvents();
  // Refitting after this resize would throw away the zoom the user chose.
  EXPECT_DOUBLE_EQ(camera.getZoomFactor(), zoomed);
  shown.view.centerView();
  // An explicit centerView frames the plot again, whatever was done to the camera before.
  EXPECT_TRUE(plotFits());
}

/// An overlay as the highlighter draws one: depth and stencil cleared, then an opaque quad over
/// the whole view with the depth test on.
class CoveringOverlay : public GLInteractorComponent {
public:
  bool draw(GlMainWidget*) override {
    // With the depth cleared to the far end, nothing drawn earlier can hide the quad through the
    // depth test.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // With both matrices set to identity, the corners from -1 to 1 are the edges of the viewport
    // whatever the scene's camera is.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Without blending each covered pixel gets exactly the colour below, which the test compares
    // for equality.
    glDisable(GL_BLEND);
    glColor4ub(250, 120, 0, 255);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    return true;
  }
};

// The least an interactor needs in order to be installed; its drawing comes from the component
// pushed into it.
class OverlayTool : public GLInteractorComposite {
public:
  OverlayTool() : GLInteractorComposite(QIcon(), "overlay") {}
  bool isCompatible(const std::string&) const override { return true; }
  std::string name() const override { return "OverlayTool"; }
  std::string author() const override { return "tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "test"; }
  std::string release() const override { return "1.0"; }
};

// The axes and their tick labels belong to the scene: whatever an interactor draws covers them,
// in the frame that draws the scene and in the next ones, which keep its picture.
TYPED_TEST(PlotPicking, AxesAndTickLabelsLieUnderAnInteractorsOverlay) {
  ValuedGraph data({0, 3, 7, 10});
  ShownView<TypeParam> shown(data.graph.get());
  GlMainWidget* gl = shown.gl();
  OverlayTool tool;
  tool.push_back(new CoveringOverlay());
  tool.install(gl);
  for (const char* frame : {"scene drawn", "scene kept"}) {
    // Read before rendering, so the second pass can show that the count did not move and the kept
    // picture was used.
    const unsigned long draws = gl->getSceneDrawCount();
    const QImage image = gl->renderToImage();
    if (std::string(frame) == "scene kept") { EXPECT_EQ(gl->getSceneDrawCount(), draws) << "the plot was drawn again"; }
    int uncovered = 0;
    // Every pixel is compared, so a single tick-label pixel drawn after the overlay makes the test
    // fail.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) uncovered += image.pixel(x, y) != qRgb(250, 120, 0);
    EXPECT_EQ(uncovered, 0) << frame;
  }
  // The overlay must go before the next picture; the axis found there shows that it had been drawn
  // underneath and was not simply missing.
  tool.uninstall();
  // Without the overlay the axes and labels show again.
  const QImage bare = gl->renderToImage();
  const auto& segment = shown.view.axes()->segments().front();
  const QPoint onAxis = gl->sceneToScreen((segment.first + segment.second) / 2.f).toPoint();
  bool dark = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) dark |= qGray(bare.pixel(onAxis + QPoint(dx, dy))) < 150;
  EXPECT_TRUE(dark);
}

// Interactors of the view go on the GL widget, and a view dies cleanly with one installed.
TYPED_TEST(PlotPicking, InteractorsAreInstalledOnTheGlWidget) {
  ValuedGraph data({1, 2});
  // Held by pointer so that the view can be destroyed at a chosen moment, with the interactor
  // still active and the graph still alive.
  auto shown = std::make_unique<ShownView<TypeParam>>(data.graph.get());
  EXPECT_EQ(shown->view.interactorTarget(), shown->gl());
  // The view's widget is a container around the GL widget, so an interactor installed on the
  // container would not sit where the scene receives its mouse events.
  EXPECT_NE(shown->view.widget(), static_cast<QWidget*>(shown->gl()));
  EXPECT_TRUE(shown->view.widget()->isAncestorOf(shown->gl()));
  auto* navigation = new NavigationInteractor(nullptr);
  navigation->construct();
  shown->view.addInteractor(navigation);
  shown->view.setActiveInteractor(navigation);
  EXPECT_EQ(navigation->installedTarget(), shown->gl());
  // There is nothing to compare afterwards: the check is that destruction gets through with an
  // interactor installed.
  shown.reset();
}

} // namespace
} // namespace zvr
