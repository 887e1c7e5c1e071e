// The viewer's find field, node panel, export and remembered layout, in a real window: typed
// queries, Enter, clicks on the panel's rows, and the pixels the view shows.
#include "app/FindBar.h"
#include "app/GraphFile.h"
#include "app/MainWindow.h"
#include "app/NodePanel.h"
#include "app/RenderScript.h"
#include "app/ViewPanel.h"
#include "host/core/Graph.h"
#include "host/core/NodeSearchIndex.h"
#include "host/core/PluginLister.h"
#include "host/core/StringProperty.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/Interactor.h"
#include "host/gui/NavigationInteractor.h"
#include "host/gui/PluginLoader.h"
#include "host/gui/View.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace zavora {
namespace {

// `beta`'s label is another node's name; `Über`'s folding is not ASCII's.
const char* const NAMED_GRAPH = R"(digraph named {
  alpha [pos="0,0"]; beta [pos="100,0", label="alpha"]; gamma [pos="200,0", label="Alpine"];
  xalpha [pos="0,100"]; ALPS [pos="100,100"]; delta [pos="200,100"]; "Über" [pos="300,100"];
  alpha -> beta; beta -> gamma; gamma -> delta;
})";

// `target` stands far from the rest; `hub` has attributes and two edges to `x`.
const char* const SPREAD_GRAPH = R"(digraph spread {
  node [style=filled, fillcolor="#d02020", width=0.4, height=0.4];
  hub [pos="0,0", kind="router", weight=3]; x [pos="60,0"]; y [pos="0,60"]; z [pos="-60,0"];
  target [pos="3000,2000", fillcolor="#2040c0"]; t1 [pos="3060,2000"]; t2 [pos="3000,2060"];
  hub -> x; hub -> x; hub -> y; z -> hub; target -> t1; t2 -> target;
})";

// Shared by the window tests: loads the plug-ins, writes graphs into a temporary folder and opens
// them in a real window with a view of known size, so that screen positions and pixel counts can
// be compared with fixed bounds.
class FindInWindow : public ::testing::Test {
protected:
  // GoogleTest calls this once for each suite, and the two parameterised suites derived from this
  // class inherit it, so both calls are repeated within one process when the whole program runs.
  static void SetUpTestSuite() {
    zvr::registerHostInteractors();
    zvr::PluginLoader::loadDirectory(ZAVORA_PLUGIN_FOLDER);
  }
  // Tests that need the highlighter ask this first, so that a plug-in that did not load is
  // reported as such and not as a missing overlay.
  static bool highlighterLoaded() {
    return zvr::PluginLister::instance()->pluginExists("NeighborhoodHighlighterInteractor");
  }
  // Writing the same name again replaces the file. The checks here and in show() are EXPECT
  // because ASSERT cannot be used in a function that returns a value. The file is closed on
  // return, so its text is complete when the caller opens it.
  QString write(const char* name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
  }
  /// Opens `text` in `window`, shown with a GL view of 480x360.
  zvr::GlMainWidget* show(MainWindow& window, const QByteArray& text) {
    EXPECT_TRUE(window.openFile(write("g.dot", text)));
    zvr::GlMainWidget* widget = window.currentGlWidget();
    // Fixed before the window is shown, so the docks cannot change the view's size and the pixel
    // bounds of the tests hold.
    widget->setFixedSize(480, 360);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets pending resize and paint events run before a caller asks where nodes are on screen.
    QCoreApplication::processEvents();
    return widget;
  }
  // The graph must have a string property called "name"; the result of the cast is not checked.
  // The tests compare nodes by this DOT name because labels may repeat it.
  static QString name(MainWindow& window, zvr::node n) {
    auto* names = dynamic_cast<zvr::StringProperty*>(window.graph()->getProperty("name"));
    return QString::fromStdString(names->getNodeValue(n));
  }
  // The key goes straight to the field, so it works without the field having the focus.
  static void pressEnter(MainWindow& window) { QTest::keyClick(window.findBar(), Qt::Key_Return); }
  /// The pixels of the highlighter's translucent disc (black at alpha 200 over white).
  static int overlayPixels(const QImage& image, const QRect& area) {
    int count = 0;
    // The area may reach beyond the picture when a node is near its edge, so it is cut to the
    // picture first. The bounds are inclusive, as in QRect: an area with top -20 and height 120
    // has bottom 99, and rows 0 to 99 are read.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
      for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
        // Black at alpha 200 leaves 255 - 200 = 55 of a white pixel. Each channel may be off by 3;
        // node and text colours further away are not counted.
        const QRgb p = image.pixel(x, y);
        if (std::abs(qRed(p) - 55) <= 3 && std::abs(qGreen(p) - 55) <= 3 && std::abs(qBlue(p) - 55) <= 3) ++count;
      }
    return count;
  }
  /// What a list of the node panel shows, row by row.
  static QStringList rowTexts(QListView* list) {
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i)
      out << list->model()->index(i, 0).data().toString();
    return out;
  }
  QTemporaryDir dir;
};

// One query typed into the find field for the named graph, with the nodes it must offer.
struct CompletionCase {
  const char* name;
  const char* query;
  std::vector<const char*> expected; // the nodes offered, in order, by DOT name
};

// GoogleTest finds this by the type's namespace and uses it for the parameter in its messages,
// instead of printing the raw bytes of the struct.
void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class FindCompletion : public FindInWindow, public ::testing::WithParamInterface<CompletionCase> {};

// Matches are compared as nodes, by DOT name, and in order. `beta` can therefore be expected for a
// query that fits just its label.
TEST_P(FindCompletion, OffersPrefixMatchesFirstThenSubstringOnes) {
  MainWindow window(ViewerOptions{}, false);
  show(window, NAMED_GRAPH);
  FindBar* field = window.findBar();
  field->setFocus();
  // Typed key by key, as a keyboard sends text (letters beyond ASCII included).
  for (const QChar c : QString::fromUtf8(GetParam().query)) {
    // The field inserts the text of the event, so key code 0 is enough and a letter such as `ü`
    // needs no key of its own.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
  }
  // The line edit's clear button fades in with an animation the toolkit leaks when its window
  // goes while it runs: let it end.
  QTest::qWait(400);
  std::vector<QString> offered;
  for (const zvr::NodeSearchIndex::Match& match : field->matches())
    offered.push_back(name(window, match.n));
  std::vector<QString> expected;
  for (const char* n : GetParam().expected)
    expected.push_back(QString::fromUtf8(n));
  EXPECT_EQ(offered, expected);
  // What the user sees in the completion list must have as many rows as there are matches.
  EXPECT_EQ(field->completionTexts().size(), int(expected.size()));
}

// "ALPH" shows how the groups are made: `alpha` by its name, `beta` by its label and then
// `xalpha`, which has the text inside. `gamma` drops out, since its label "Alpine" shares just the
// first three letters.
INSTANTIATE_TEST_SUITE_P(
    Viewer, FindCompletion,
    ::testing::Values(
        // Prefix matches by folded text ("alpha" twice: alpha's name first, then beta's label;
        // "alpine", "alps"), then xalpha where "alp" is inside.
        CompletionCase{"PrefixThenSubstring", "alp", {"alpha", "beta", "gamma", "ALPS", "xalpha"}},
        CompletionCase{"CaseInsensitive", "ALPH", {"alpha", "beta", "xalpha"}},
        CompletionCase{"LabelAndNameOfTheSameNodeListOnce", "gam", {"gamma"}},
        CompletionCase{"SubstringOnly", "elt", {"delta"}},
        CompletionCase{"UnicodeFolding", "üb", {"Über"}},
        CompletionCase{"NoMatch", "zzz", {}}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return info.param.name; });

// Runs the same steps twice, with one Enter and with two, and then moves the pointer off the
// nodes. The neighbourhood that disappears or stays is what tells hovering from locking.
TEST_F(FindInWindow, EnterFliesToTheNodeAndHoversItAndASecondEnterLocksIt) {
  ASSERT_TRUE(highlighterLoaded()) << "the highlighter plug-in did not load";
  for (bool second : {false, true}) {
    // A new window for each round: a neighbourhood locked in one must not be there in the other.
    MainWindow window(ViewerOptions{}, false);
    zvr::GlMainWidget* widget = show(window, SPREAD_GRAPH);
    ViewPanel* panel = window.currentPanel();
    ASSERT_TRUE(panel->activateInteractor("NeighborhoodHighlighterInteractor"));
    // Zoomed in on the hub, the target is far out of sight.
    zvr::Camera& camera = widget->getScene()->getLayer("Main")->getCamera();
    // Only the zoom factor changes, so the view shows a twentieth of the width it did. The
    // position is still computed for a node out of sight, and the assertion below makes sure that
    // a flight is needed to bring it into view.
    camera.setZoomFactor(camera.getZoomFactor() * 20);
    QPointF hub, target;
    ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "target"), target));
    ASSERT_FALSE(widget->rect().contains(target.toPoint()));

    // The test display has no window manager, and other tests' windows and pointer moves on it
    // take the X focus, so the application is told which window is active instead of waiting.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());
    // Sent to the window and not to the field, because the shortcut itself is tested. It needs the
    // window to be the active one, hence the step before.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window.findBar()->hasFocus()) << "Ctrl+F goes to the find field";
    // `target` is the one node whose name or label begins with this text, so Enter has a single
    // match to take. The field must then show the full name.
    window.findBar()->setText("targ");
    pressEnter(window);
    // Asked again because the flight moved the camera; the position read before it no longer
    // holds.
    ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "target"), target));
    ASSERT_TRUE(widget->rect().contains(target.toPoint())) << target.x() << ", " << target.y();
    EXPECT_EQ(window.findBar()->text(), "target");
    EXPECT_EQ(name(window, window.nodePanel()->shownNode()), "target");
    // A square of 120 by 120 pixels with the node in the middle. More than 500 of its 14400 pixels
    // must have the disc's colour.
    const QRect around(target.toPoint() - QPoint(60, 60), QSize(120, 120));
    EXPECT_GT(overlayPixels(widget->renderToImage(), around), 500) << "the neighbourhood is shown there";

    if (second) pressEnter(window); // locks the neighbourhood
    // Away from every node: an unlocked neighbourhood goes, a locked one stays.
    RenderScriptRunner runner(panel);
    std::vector<RenderAction> away;
    QString error;
    ASSERT_TRUE(parseRenderActions("hover-empty", away, error));
    bool bad = false;
    ASSERT_TRUE(runner.run(away[0], error, bad)) << qPrintable(error);
    // Now the whole view is counted, so a disc left anywhere would be noticed. The 50 pixels
    // allowed leave room for other dark pixels, such as parts of smoothed lines or letters.
    const int left = overlayPixels(widget->renderToImage(), widget->rect());
    if (second)
      EXPECT_GT(left, 500) << "locked";
    else
      EXPECT_LT(left, 50) << "only hovered";
  }
}

// Find aims at the node it was given, not at the first of its name: with two nodes named
// alike, finding the second (far from the first) flies there and points at it.
TEST_F(FindInWindow, FindAimsAtTheNodeGivenNotTheFirstOfItsName) {
  MainWindow window(ViewerOptions{}, false);
  zvr::GlMainWidget* widget = show(window, SPREAD_GRAPH);
  ASSERT_TRUE(window.currentPanel()->activateInteractor(zvr::NavigationInteractor::NAME));
  const zvr::node target = nodeNamed(window.graph(), "target");
  ASSERT_TRUE(target.isValid());
  // From here on two nodes are called `hub`. The next check makes sure that a search by name gives
  // the other one; otherwise a find that went by name would pass as well.
  dynamic_cast<zvr::StringProperty*>(window.graph()->getProperty("name"))->setNodeValue(target, "hub");
  ASSERT_NE(nodeNamed(window.graph(), "hub"), target) << "the other hub comes first";
  QString error;
  ASSERT_TRUE(window.findNode(target, false, &error)) << qPrintable(error);
  // Compares the nodes themselves: their names are equal and would tell nothing.
  EXPECT_EQ(window.nodePanel()->shownNode(), target);
  QPointF at;
  ASSERT_TRUE(widget->nodeScreenPosition(target, at));
  EXPECT_TRUE(widget->rect().contains(at.toPoint())) << at.x() << ", " << at.y();
}

TEST_F(FindInWindow, FindingAtStartUpCentresTheNodeInTheWindowsFinalLayout) {
  MainWindow window(ViewerOptions{}, false); // the view takes the room the docks leave it
  ASSERT_TRUE(window.openFile(write("g.dot", SPREAD_GRAPH)));
  // The spy has to exist before the request is made, so that the signal cannot come before anyone
  // counts it.
  QSignalSpy found(&window, &MainWindow::foundOnceShown);
  window.findOnceShown("t1"); // before the window is shown, as `zavora view --center` asks
  window.show();
  ASSERT_TRUE(found.wait(5000));
  // The signal's first argument tells whether the node was found, the second carries the message
  // when it was not.
  ASSERT_TRUE(found.at(0).at(0).toBool()) << qPrintable(found.at(0).at(1).toString());
  zvr::GlMainWidget* widget = window.currentGlWidget();
  QPointF t1;
  ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "t1"), t1));
  // Within a tenth of the width on either side of the middle. Centring the node before the docks
  // have taken their room would leave it centred for another width.
  EXPECT_NEAR(t1.x(), widget->width() / 2.0, widget->width() / 10.0);
  EXPECT_NEAR(t1.y(), widget->height() / 2.0, widget->height() / 10.0);
  // `t1` takes its fill #d02020 from the graph's node defaults. The red channel is enough here:
  // the white page has 255 and the blue `target` 0x20.
  const QRgb middle = widget->renderToImage().pixel(int(t1.x()), int(t1.y()));
  EXPECT_EQ(qRed(middle), 0xd0) << "the node is drawn there";
  // Shown already: the same path, at once.
  window.findOnceShown("no-such-node");
  // wait() counts signals that arrive after it has started, so the refusal must come through the
  // event loop and not from inside the call. The first answer is still in the spy at index 0, and
  // this one is at index 1.
  ASSERT_TRUE(found.wait(5000));
  EXPECT_FALSE(found.at(1).at(0).toBool());
  EXPECT_TRUE(found.at(1).at(1).toString().contains("no-such-node"));
}

TEST_F(FindInWindow, InAPlotTheFlightGoesToTheNodesMark) {
  // The plot places the nodes by u and v, far from where the file puts them.
  const QByteArray text = R"(digraph plotted {
    a [pos="0,0", u=1, v=1]; b [pos="10,0", u=2, v=50]; c [pos="20,0", u=90, v=30]; d [pos="30,0", u=40, v=70];
    a -> b; b -> c; c -> d;
  })";
  // The view is chosen through the options, as --view does, so the plot is the first view the
  // window opens.
  ViewerOptions options;
  options.viewName = "Scatter Plot 2D view";
  MainWindow window(options, false);
  zvr::GlMainWidget* widget = show(window, text);
  ASSERT_EQ(window.currentPanel()->view()->name(), "Scatter Plot 2D view");
  // Each flight starts where the last one ended, so the view has to move every time. In the file
  // the nodes stand in one row 30 points long; a flight to those positions would miss the marks.
  for (const char* name : {"c", "a", "d"}) {
    QString error;
    ASSERT_TRUE(window.findNodeNamed(name, false, &error)) << name << ": " << qPrintable(error);
    QPointF mark;
    ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), name), mark));
    EXPECT_NEAR(mark.x(), widget->width() / 2.0, widget->width() / 10.0) << name;
    EXPECT_NEAR(mark.y(), widget->height() / 2.0, widget->height() / 10.0) << name;
  }
}

TEST_F(FindInWindow, NodePanelListsTheAttributesDegreesAndNeighboursByDirection) {
  MainWindow window(ViewerOptions{}, false);
  show(window, SPREAD_GRAPH);
  ASSERT_TRUE(window.findNodeNamed("hub", false));
  NodePanel* panel = window.nodePanel();
  EXPECT_EQ(panel->titleLabel()->text(), "hub");
  // Degrees count edges: two to `x` and one to `y` give 3. The lists below count neighbours, so
  // `x` has one row, with the number of its edges.
  EXPECT_EQ(panel->degreeLabel()->text(), "in-degree 1, out-degree 3");
  // Reads the table anew at each call, because ticking the box below changes its rows.
  auto rows = [panel] {
    std::map<QString, QString> values;
    QTableWidget* table = panel->propertyTable();
    for (int r = 0; r < table->rowCount(); ++r)
      values[table->item(r, 0)->text()] = table->item(r, 1)->text();
    return values;
  };
  std::map<QString, QString> values = rows();
  EXPECT_EQ(values["kind"], "router");
  EXPECT_EQ(values["weight"], "3");
  // The attributes that take part in the drawing start with "zavora." and stay hidden until the
  // box is ticked; "zavora.layout" is then the proof that they appear.
  for (const auto& [property, value] : values)
    EXPECT_FALSE(property.startsWith("zavora.")) << qPrintable(property) << ": drawing roles only on request";
  panel->drawingPropertiesBox()->setChecked(true);
  EXPECT_EQ(rows().count("zavora.layout"), 1u);

  EXPECT_EQ(rowTexts(panel->outList()), (QStringList{"x  (2 edges)", "y"}));
  EXPECT_EQ(rowTexts(panel->inList()), (QStringList{"z"}));
}

// One degree and one list of neighbours when the file says the graph is undirected.
struct DegreeCase {
  const char* name;
  const char* text;
  const char* degrees;
  // The rows as shown, in order, including the "(2 edges)" mark of a repeated neighbour.
  QStringList first;  // the (out-)neighbours list
  bool secondShown;   // the in-neighbours list
};

void PrintTo(const DegreeCase& c, std::ostream* os) { *os << c.name; }

class NodePanelDegrees : public FindInWindow, public ::testing::WithParamInterface<DegreeCase> {};

// The out-list doubles as the single list of neighbours in an undirected graph, and the in-list is
// then hidden.
TEST_P(NodePanelDegrees, FollowTheGraphsDirectedness) {
  MainWindow window(ViewerOptions{}, false);
  show(window, GetParam().text);
  ASSERT_TRUE(window.findNodeNamed("a", false));
  NodePanel* panel = window.nodePanel();
  EXPECT_EQ(panel->degreeLabel()->text(), GetParam().degrees);
  EXPECT_EQ(rowTexts(panel->outList()), GetParam().first);
  // Asks whether the list would be seen if the panel were, so the result does not depend on the
  // dock being open.
  EXPECT_EQ(panel->inList()->isVisibleTo(panel), GetParam().secondShown);
}

// In the first graph `a` has an edge to `b`, one from `c` and one to itself. The loop counts at
// both ends, 1 + 1 + 2 = 4, but `a` is listed once. `c` is listed although the file writes it
// first in its edge: order means nothing in an undirected graph.
INSTANTIATE_TEST_SUITE_P(
    Graphs, NodePanelDegrees,
    ::testing::Values(
        DegreeCase{"undirected",
                   R"(graph g { a [pos="0,0"]; b [pos="60,0"]; c [pos="0,60"]; a -- b; c -- a; a -- a; })",
                   "degree 4", {"b", "c", "a"}, false},
        DegreeCase{"undirectedMultiEdge", R"(graph g { a [pos="0,0"]; b [pos="60,0"]; a -- b; b -- a; })",
                   "degree 2", {"b  (2 edges)"}, false},
        DegreeCase{"directed", R"(digraph g { a [pos="0,0"]; b [pos="60,0"]; c [pos="0,60"]; a -> b; c -> a; })",
                   "in-degree 1, out-degree 1", {"b"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Three texts that do not fit a plain row: a label given by the escape \N, which DOT replaces with
// the node's name, a value of 400 letters, and a name of 300.
TEST_F(FindInWindow, NodePanelShowsTheLabelAsDrawnAndKeepsLongTextsToItsWidth) {
  const QString longValue = QString(400, 'w');
  MainWindow window(ViewerOptions{}, false);
  show(window, QByteArray(R"(digraph g { node [label="\N"]; a [pos="0,0", note=")") + longValue.toUtf8() +
                   R"("]; b [pos="60,0", label="first\nsecond"]; )" + QByteArray(300, 'n') +
                   R"( [pos="0,60"]; a -> b; })");
  NodePanel* panel = window.nodePanel();
  // Gives null when the property has no row, hence the checks before its first uses. It is called
  // again after each find, since the table is then filled for another node.
  auto row = [panel](const QString& key) -> QTableWidgetItem* {
    QTableWidget* table = panel->propertyTable();
    for (int r = 0; r < table->rowCount(); ++r)
      if (table->item(r, 0)->text() == key) return table->item(r, 1);
    return nullptr;
  };
  // Taken before a node is shown, so that it can be compared with the width once the long texts
  // have been in the panel.
  const int panelWidth = panel->width();
  ASSERT_TRUE(window.findNodeNamed("a", false));
  ASSERT_NE(row("label"), nullptr);
  EXPECT_EQ(row("label")->text(), "a") << "the label, not its escape";
  ASSERT_NE(row("note"), nullptr);
  EXPECT_EQ(row("note")->toolTip(), longValue) << "the whole text in the tool tip";
  ASSERT_TRUE(window.findNodeNamed("b", false));
  // A table cell has one line, so the line break of the label is shown as the sign U+21B5 between
  // its two parts.
  EXPECT_EQ(row("label")->text(), QString("first") + QChar(0x21B5) + "second");
  // A name of 300 letters neither widens the panel nor is lost.
  ASSERT_TRUE(window.findNodeNamed(QString(300, 'n'), false));
  // A new width would take effect in the layout, which runs with the events; without this the old
  // width might be measured.
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->titleLabel()->toolTip(), QString(300, 'n'));
  EXPECT_LE(panel->width(), panelWidth);
  // Even at 2 pixels a letter the whole name would need 600, so a hint under 400 means that the
  // name does not decide the panel's width.
  EXPECT_LT(panel->sizeHint().width(), 400);
}

TEST_F(FindInWindow, TheSettingsDockShowsEveryControlOfTheHighlighterAtItsStartingWidth) {
  ASSERT_TRUE(highlighterLoaded()) << "the highlighter plug-in did not load from " << ZAVORA_PLUGIN_FOLDER;
  // The window at its own size, the view taking what the docks leave it.
  MainWindow window(ViewerOptions{}, false);
  // Does not use show(), which fixes the size of the view and would change the room left for the
  // docks.
  ASSERT_TRUE(window.openFile(write("g.dot", SPREAD_GRAPH)));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  ViewPanel* panel = window.currentPanel();
  ASSERT_TRUE(panel->activateInteractor("NeighborhoodHighlighterInteractor"));
  QCoreApplication::processEvents();
  QWidget* settings = panel->view()->activeInteractor()->configurationWidget();
  ASSERT_NE(settings, nullptr);
  auto* scroll = panel->configurationDock()->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // The viewport is the part of the scroll area that shows content, without a scroll bar or frame.
  const int shown = scroll->viewport()->width();
  // The controls are found by their object names in the plug-in's form, so renaming one there
  // breaks this test.
  for (const char* name : {"outputEdgesRB", "inputEdgesRB", "allEdgesRB", "computeReachableSGCB", "displayEdgesCB",
                           "distanceLineEdit", "propertyName", "nodesNumber", "bagAnimation1", "bagAnimation2",
                           "applyButton"}) {
    auto* control = settings->findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr) << name;
    // mapTo adds up the offsets of the parents in between, so controls in nested boxes are
    // measured on the same scale. A control at 12 that is 200 wide needs a viewport of at least
    // 212. Heights are not checked.
    const int left = control->mapTo(scroll->viewport(), QPoint(0, 0)).x();
    EXPECT_GE(left, 0) << name;
    EXPECT_LE(left + control->width(), shown) << name << " cut at the dock's width";
  }
}

TEST_F(FindInWindow, AClickOnANeighbourFindsIt) {
  MainWindow window(ViewerOptions{}, false);
  zvr::GlMainWidget* widget = show(window, SPREAD_GRAPH);
  ASSERT_TRUE(window.findNodeNamed("target", false));
  QListView* in = window.nodePanel()->inList();
  // `t2 -> target` is the one edge into the node, so row 0 must be `t2`.
  ASSERT_EQ(in->model()->rowCount(), 1);
  // A list receives its mouse events in the viewport, and visualRect gives its rows in the
  // viewport's coordinates, so the click has to be sent there.
  QTest::mouseClick(in->viewport(), Qt::LeftButton, Qt::NoModifier, in->visualRect(in->model()->index(0, 0)).center());
  EXPECT_EQ(name(window, window.nodePanel()->shownNode()), "t2");
  QPointF t2;
  ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "t2"), t2));
  EXPECT_TRUE(widget->rect().contains(t2.toPoint()));
}

// The hub has five times as many neighbours as the panel lists. The test covers the cut, the row
// that counts the rest, and how the two kinds of row answer to a click.
TEST_F(FindInWindow, AHubShowsTheFirstThousandNeighboursAndTheCountOfTheRest) {
  QByteArray text = "digraph hub {\n  hub [pos=\"0,0\"];\n";
  // A grid of 100 columns, 40 points apart: i % 100 gives the column and i / 100 the row. n4999
  // comes to (100 + 99 * 40, 49 * 40) = (4060, 1960).
  for (int i = 0; i < 5000; ++i)
    text += "  n" + QByteArray::number(i) + " [pos=\"" + QByteArray::number(100 + (i % 100) * 40) + "," +
            QByteArray::number((i / 100) * 40) + "\"];\n  hub -> n" + QByteArray::number(i) + ";\n";
  text += "}\n";
  MainWindow window(ViewerOptions{}, false);
  show(window, text);
  ASSERT_TRUE(window.findNodeNamed("hub", false));
  QListView* out = window.nodePanel()->outList();
  const QStringList rows = rowTexts(out);
  // One row more than the limit, for the count of the rest: 1000 neighbours and "... and 4000
  // more" make up the 5000 that the degree gives in full.
  ASSERT_EQ(rows.size(), NodePanel::NEIGHBOUR_LIMIT + 1);
  EXPECT_EQ(rows[0], "n0");
  EXPECT_EQ(rows[NodePanel::NEIGHBOUR_LIMIT - 1], "n999");
  EXPECT_EQ(rows[NodePanel::NEIGHBOUR_LIMIT], "... and 4000 more");
  EXPECT_EQ(window.nodePanel()->degreeLabel()->text(), "in-degree 0, out-degree 5000");
  EXPECT_EQ(window.nodePanel()->inList()->model()->rowCount(), 0);
  // The last neighbour listed, scrolled to, is a link to its node; the row counting the rest is none.
  const QModelIndex last = out->model()->index(NodePanel::NEIGHBOUR_LIMIT - 1, 0);
  const QModelIndex rest = out->model()->index(NodePanel::NEIGHBOUR_LIMIT, 0);
  EXPECT_EQ(last.data(Qt::ToolTipRole).toString(), "n999");
  EXPECT_EQ(last.data(Qt::ForegroundRole).value<QBrush>(), window.nodePanel()->palette().link());
  // Link rows carry their node in this role. The counting row has no value there and cannot be
  // selected, so a click on it has nothing to find.
  EXPECT_EQ(rest.data(Qt::UserRole), QVariant());
  EXPECT_FALSE(rest.flags() & Qt::ItemIsSelectable);
  // A click reaches a row only where it is visible. The last row is scrolled into view, and the
  // assertion confirms it before the clicks.
  out->scrollTo(rest);
  QCoreApplication::processEvents();
  ASSERT_TRUE(out->viewport()->rect().contains(out->visualRect(rest).center()));
  // This row is clicked first, while the hub is still shown; a click on the neighbour above it
  // replaces the lists.
  QTest::mouseClick(out->viewport(), Qt::LeftButton, Qt::NoModifier, out->visualRect(rest).center());
  EXPECT_EQ(name(window, window.nodePanel()->shownNode()), "hub") << "the count of the rest finds nothing";
  QTest::mouseClick(out->viewport(), Qt::LeftButton, Qt::NoModifier, out->visualRect(last).center());
  EXPECT_EQ(name(window, window.nodePanel()->shownNode()), "n999");
  // Another node's lists replace the hub's.
  ASSERT_TRUE(window.findNodeNamed("n7", false));
  EXPECT_EQ(rowTexts(window.nodePanel()->outList()), QStringList());
  EXPECT_EQ(rowTexts(window.nodePanel()->inList()), (QStringList{"hub"}));
}

TEST_F(FindInWindow, HoveringANodeNamesItInTheStatusBarAndThePanel) {
  MainWindow window(ViewerOptions{}, false);
  zvr::GlMainWidget* widget = show(window, SPREAD_GRAPH);
  ASSERT_TRUE(window.currentPanel()->activateInteractor(zvr::NavigationInteractor::NAME));
  QPointF hub;
  ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "hub"), hub));
  // Sent to the widget directly, with no button pressed, so the real pointer of the test display
  // plays no part.
  QMouseEvent move(QEvent::MouseMove, hub, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  auto* status = window.statusBar()->findChild<QLabel*>("hoverLabel");
  ASSERT_NE(status, nullptr);
  // The status bar may follow a little after the move, so the event loop runs until the text
  // appears, for two seconds at most.
  EXPECT_TRUE(QTest::qWaitFor([status] { return !status->text().isEmpty(); }, 2000));
  EXPECT_EQ(status->text(), "hub: in-degree 1, out-degree 3");
  EXPECT_EQ(name(window, window.nodePanel()->shownNode()), "hub");
}

// Each tool in turn, the highlighter last (it takes the moves it handles: the window's filter
// must stay in front of it after the switch), then moves on a node and off it: the status bar
// and the panel follow, and each move is picked once, by the highlighter and the window together.
TEST_F(FindInWindow, AHoverIsPickedOnceForTheHighlighterAndTheStatusBar) {
  ASSERT_TRUE(highlighterLoaded()) << "the highlighter plug-in did not load";
  MainWindow window(ViewerOptions{}, false);
  zvr::GlMainWidget* widget = show(window, SPREAD_GRAPH);
  // Activated first so that the highlighter comes in by a switch of tools, with the window already
  // watching the view.
  ASSERT_TRUE(window.currentPanel()->activateInteractor(zvr::NavigationInteractor::NAME));
  ASSERT_TRUE(window.currentPanel()->activateInteractor("NeighborhoodHighlighterInteractor"));
  auto* status = window.statusBar()->findChild<QLabel*>("hoverLabel");
  ASSERT_NE(status, nullptr);
  QPointF hub, x;
  ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "hub"), hub));
  ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "x"), x));
  // One pointer position and the status text it must lead to; an empty text stands for a place
  // without a node.
  struct Move {
    const char* name;
    QPointF at;
    QString shown; // in the status bar
  };
  const std::vector<Move> moves = {{"hub", hub, "hub: in-degree 1, out-degree 3"},
                                   {"x", x, "x: in-degree 2, out-degree 0"},
                                   {"empty", QPointF(widget->width() - 3, 3), QString()},
                                   {"hub again", hub, "hub: in-degree 1, out-degree 3"}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    // The scene's counter runs on through the test, so each step compares it with its own starting
    // value.
    const unsigned long before = widget->getScene()->getPickCount();
    QMouseEvent move(QEvent::MouseMove, m.at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    // Has the window handle the waiting hover now, so the count and the text can be read without
    // waiting for a timer.
    window.flushHover();
    // Exactly one more: the tool and the window both need the node under the pointer, and a second
    // pick for the same move would double the work on large graphs.
    EXPECT_EQ(widget->getScene()->getPickCount(), before + 1);
    EXPECT_EQ(status->text(), m.shown);
    if (!m.shown.isEmpty()) {
      // The part before the first colon is the node's name, `hub` out of "hub: in-degree 1,
      // out-degree 3". What the panel shows over empty space is not checked.
      EXPECT_EQ(name(window, window.nodePanel()->shownNode()), m.shown.section(':', 0, 0));
    }
  }
}

TEST_F(FindInWindow, ExportImageWritesThePixelsOfTheView) {
  ASSERT_TRUE(highlighterLoaded()) << "the highlighter plug-in did not load";
  MainWindow window(ViewerOptions{}, false);
  zvr::GlMainWidget* widget = show(window, SPREAD_GRAPH);
  ASSERT_TRUE(window.currentPanel()->activateInteractor("NeighborhoodHighlighterInteractor"));
  ASSERT_TRUE(window.findNodeNamed("hub", false)); // with the overlay shown
  const QString path = dir.filePath("view.png");
  QString error;
  // A QSize() without values asks for the view's own size, which makes the comparison with
  // renderToImage() pixel by pixel possible.
  ASSERT_TRUE(window.exportImage(path, QSize(), &error)) << qPrintable(error);
  // Comparing two QImages takes their format into account, and a picture read from a PNG may have
  // another one than a rendered picture. Both are brought to the same format first.
  const QImage view = widget->renderToImage().convertToFormat(QImage::Format_RGB32);
  const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
  // Makes sure that the overlay is in the view's picture; otherwise equal pictures would not show
  // that it is exported too.
  EXPECT_GT(overlayPixels(view, view.rect()), 500);
  EXPECT_EQ(saved, view);

  const QString larger = dir.filePath("larger.png");
  ASSERT_TRUE(window.exportImage(larger, QSize(640, 400), &error)) << qPrintable(error);
  EXPECT_EQ(QImage(larger).size(), QSize(640, 400));
  EXPECT_FALSE(window.exportImage(dir.filePath("no-such-folder/x.png"), QSize(), &error));
  EXPECT_TRUE(error.contains("cannot write")) << qPrintable(error);
}

TEST_F(FindInWindow, ALargeGraphIsIndexedOnAWorkerAndAReplacedGraphsIndexIsDropped) {
  // Builds a graph without a file, so that no parsing adds to the time: `count` nodes named by the
  // prefix and a number from 0 on.
  auto named = [](unsigned int count, const char* prefix) {
    std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
    auto* names = graph->getLocalProperty<zvr::StringProperty>("name");
    std::vector<zvr::node> nodes;
    graph->addNodes(count, &nodes);
    for (unsigned int i = 0; i < count; ++i)
      names->setNodeValue(nodes[i], prefix + std::to_string(i));
    return graph;
  };
  MainWindow window(ViewerOptions{}, false);
  // No event runs between the two calls, so the second graph comes in before an index of the first
  // could be handed over. The sizes, 10 and 20 above the limit, tell the two indexes apart.
  window.setGraph(named(MainWindow::SYNCHRONOUS_INDEX_LIMIT + 10, "old"), "old");
  window.setGraph(named(MainWindow::SYNCHRONOUS_INDEX_LIMIT + 20, "new"), "new");
  EXPECT_EQ(window.searchIndex(), nullptr) << "not built on the GUI thread";
  // Waiting this way keeps the event loop running, which the worker needs to deliver its result to
  // the window.
  ASSERT_TRUE(QTest::qWaitFor([&window] { return window.searchIndex() != nullptr; }, 30000));
  EXPECT_EQ(window.searchIndex()->size(), MainWindow::SYNCHRONOUS_INDEX_LIMIT + 20);
  EXPECT_TRUE(window.searchIndex()->complete("old1", 5).empty()) << "the old graph's index came late";
  // The query is in capitals and the text comes back as it was written. Node number 10001 exists
  // only if the graph has at least 10002 nodes, so the limit may not fall below 9982 without
  // changing this name.
  const auto found = window.searchIndex()->complete("NEW10001", 5);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().text, "new10001");
}

TEST_F(FindInWindow, TheWindowRemembersItsGeometryAndDockWidths) {
  // Settings left by an earlier run would change the starting widths checked below.
  QSettings().clear();
  const QString file = write("g.dot", SPREAD_GRAPH);
  QRect geometry;
  int nodeDockWidth = 0;
  {
    // Unlike the other tests of this file, which pass false here, this one passes true: both
    // windows work with the stored settings. The block ends before the second window is made, so
    // the first is closed and gone by then.
    MainWindow window(ViewerOptions{}, true);
    ASSERT_TRUE(window.openFile(file));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Narrow at first: the view keeps most of the window.
    EXPECT_LT(window.nodeDock()->width(), window.width() / 4);
    EXPECT_LT(window.currentPanel()->configurationDock()->width(), window.width() / 4);
    EXPECT_GT(window.currentGlWidget()->width(), window.width() / 2);
    window.resize(1000, 700);
    window.resizeDocks({window.nodeDock()}, {330}, Qt::Horizontal);
    QCoreApplication::processEvents();
    // Read after the events have run and before closing: these are the sizes the second window
    // must come back with.
    geometry = window.geometry();
    nodeDockWidth = window.nodeDock()->width();
    window.close();
  }
  MainWindow again(ViewerOptions{}, true);
  ASSERT_TRUE(again.openFile(file));
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  QCoreApplication::processEvents();
  // Only the size is compared, not the place on the screen. The dock's width may differ by 2
  // pixels.
  EXPECT_EQ(again.size(), geometry.size());
  EXPECT_NEAR(again.nodeDock()->width(), nodeDockWidth, 2);
  // Clears the settings again, so the sizes set here do not reach later tests or the next run.
  QSettings().clear();
}

} // namespace
} // namespace zavora
