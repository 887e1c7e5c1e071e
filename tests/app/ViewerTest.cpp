// The viewer's window and render script, driven in-process: the View menu and the interactor
// bars, errors on opening, replacing a graph under an active tool, and the action parser.
#include "app/GraphFile.h"
#include "app/MainWindow.h"
#include "app/RenderScript.h"
#include "app/ViewPanel.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/PluginLister.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/Interactor.h"
#include "host/gui/NavigationInteractor.h"
#include "host/gui/PluginLoader.h"
#include "host/gui/ViewRegistry.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/SelectedEntity.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <set>

namespace zavora {
namespace {

// ---- the action parser ------------------------------------------------------------------------

struct ParseCase {
  // Becomes the last part of the test's name through the lambda at the end of the instantiation.
  // GoogleTest accepts just letters, digits and underscores there, and each name must be unique
  // within the table.
  const char* name;
  const char* script;
  // In script order. Compared when `error` is null; a refused script leaves it empty, since
  // whatever was parsed before the fault is not looked at.
  std::vector<std::tuple<RenderAction::Kind, std::string, int, QString>> expected; // kind, node, notches, value
  // Null means the script has to parse, so this field alone decides which half of the test runs.
  const char* error;                                                            // expected in the message
};

class ActionParsing : public ::testing::TestWithParam<ParseCase> {};

// A case with an error text checks the refusal and that part of the message, then returns. The
// other cases are compared action by action, field by field, so a value set on the wrong kind of
// action (notches on a hover, say) fails too.
TEST_P(ActionParsing, ReadsEachActionOrNamesTheFaultyOne) {
  const ParseCase& c = GetParam();
  std::vector<RenderAction> actions;
  QString error;
  const bool ok = parseRenderActions(c.script, actions, error);
  if (c.error) {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(c.error)) << qPrintable(error);
    return;
  }
  ASSERT_TRUE(ok) << qPrintable(error);
  // Fatal on purpose: the loop below indexes `c.expected` up to `actions.size()`, and a surplus
  // action would read past its end.
  ASSERT_EQ(actions.size(), c.expected.size());
  for (std::size_t i = 0; i < actions.size(); ++i) {
    EXPECT_EQ(actions[i].kind, std::get<0>(c.expected[i])) << i;
    EXPECT_EQ(actions[i].node, std::get<1>(c.expected[i])) << i;
    EXPECT_EQ(actions[i].notches, std::get<2>(c.expected[i])) << i;
    EXPECT_EQ(actions[i].value, std::get<3>(c.expected[i])) << i;
  }
}

using K = RenderAction;
// The wheel cases fix the range as symmetric: +2147483647 and -2147483647 pass, while -2147483648
// is refused although it fits a 32-bit int, so a count can be negated without overflow. The limit
// is on the value and not on the digits: -0000000000001 is -1. 184467440737095516161 is ten times
// 2^64 plus one, which arithmetic wrapping at 64 bits would take for a harmless 1.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ActionParsing,
    ::testing::Values(
        ParseCase{"Empty", "", {}, nullptr}, ParseCase{"OnlySeparators", " ; ;; ", {}, nullptr},
        ParseCase{"EveryKind",
                  "hover a; click b ;wheel c +2; wheel c -1; hover-empty; click-empty; set direction in; set animation 2",
                  {{K::HOVER, "a", 0, ""},
                   {K::CLICK, "b", 0, ""},
                   {K::WHEEL, "c", 2, ""},
                   {K::WHEEL, "c", -1, ""},
                   {K::HOVER_EMPTY, "", 0, ""},
                   {K::CLICK_EMPTY, "", 0, ""},
                   {K::SET_DIRECTION, "", 0, "in"},
                   {K::SET_ANIMATION, "", 0, "2"}},
                  nullptr},
        ParseCase{"QuotedNameWithSpaces", "hover \"New York\"; wheel \"New York\" +1",
                  {{K::HOVER, "New York", 0, ""}, {K::WHEEL, "New York", 1, ""}}, nullptr},
        ParseCase{"Find", "find \"New York\"", {{K::FIND, "New York", 0, ""}}, nullptr},
        ParseCase{"FindWithoutNode", "find", {}, "node name"},
        ParseCase{"UnknownVerb", "hover a; fly a", {}, "fly a"},
        ParseCase{"HoverWithoutNode", "hover", {}, "node name"},
        ParseCase{"WheelWithoutSign", "wheel a 2", {}, "wheel a 2"},
        ParseCase{"WheelOfZero", "wheel a +0", {}, "at least one notch"},
        ParseCase{"WheelAtTheEndsOfTheRange", "wheel a +2147483647; wheel a -2147483647; wheel a -0000000000001",
                  {{K::WHEEL, "a", 2147483647, ""}, {K::WHEEL, "a", -2147483647, ""}, {K::WHEEL, "a", -1, ""}},
                  nullptr},
        ParseCase{"WheelJustBeyondTheRange", "wheel a +2147483648", {}, "at most 2147483647"},
        ParseCase{"WheelOfTheLowestInteger", "wheel a -2147483648", {}, "at most 2147483647"},
        ParseCase{"WheelBeyondAnyInteger", "wheel a +184467440737095516161", {}, "at most 2147483647"},
        ParseCase{"WheelWithoutNode", "wheel +1", {}, "wheel +1"},
        ParseCase{"EmptyWithArgument", "click-empty now", {}, "no argument"},
        ParseCase{"BadDirection", "set direction sideways", {}, "out, in or all"},
        ParseCase{"BadAnimation", "set animation 3", {}, "1 or 2"},
        ParseCase{"UnknownSetting", "set speed 2", {}, "direction"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// ---- the window -------------------------------------------------------------------------------

const char* const GRAPH = R"(digraph g {
  node [style=filled];
  a [pos="0,0", fillcolor="#d02020", weight=1];
  b [pos="200,0", fillcolor="#20a030", weight=2];
  c [pos="0,150", fillcolor="#2040c0", weight=3];
  d [pos="200,150", weight=4];
  a -> b; a -> c; b -> d; c -> d;
})";

// Common ground of the window tests: interactors and plug-ins registered once for the suite, and a
// fresh folder holding GRAPH as g.dot for each test. Each test makes its own MainWindow as a
// local, so the window is gone before the fixture removes the folder.
class ViewerWindow : public ::testing::Test {
protected:
  // The plug-in lister is one object for the whole process, so this runs once and not per test.
  // The outcome of loading is not checked here; tests that need the highlighter assert
  // highlighterLoaded() first, and the others compare against whatever the lister holds.
  static void SetUpTestSuite() {
    zvr::registerHostInteractors();
    zvr::PluginLoader::loadDirectory(ZAVORA_PLUGIN_FOLDER);
  }
  // A failed ASSERT here makes GoogleTest skip the test body. `out` is closed by its destructor
  // when SetUp returns, so the text is on disk before a test opens the file.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath("g.dot");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(GRAPH);
  }
  static bool highlighterLoaded() {
    return zvr::PluginLister::instance()->pluginExists("NeighborhoodHighlighterInteractor");
  }
  // Works out from the plug-in lister, without asking a view, which interactors a view should
  // offer. A throwaway instance of each plug-in in the category is built to ask isCompatible(),
  // and the unique_ptr deletes it at the end of its turn.
  static std::set<std::string> interactorsAccepting(const std::string& viewName) {
    std::set<std::string> names;
    zvr::PluginLister* lister = zvr::PluginLister::instance();
    for (const std::string& name : lister->availablePlugins(zvr::INTERACTOR_CATEGORY)) {
      std::unique_ptr<zvr::Plugin> plugin(lister->getPluginObject(name, nullptr));
      // A null plug-in and one of another type both come out as null here and are left out of the
      // set.
      auto* interactor = dynamic_cast<zvr::Interactor*>(plugin.get());
      if (interactor && interactor->isCompatible(viewName)) names.insert(name);
    }
    return names;
  }
  // Deletes the folder and what it can name in it when the fixture goes.
  QTemporaryDir dir;
  QString file;
};

// Finds an entry directly inside a top-level menu, or returns null. The two texts are matched
// differently: '&' is stripped from the menu's title, but the entry's text must match to the
// letter. Callers therefore pass "View" for the menu yet "&Edge labels" or "&Automatic" for the
// entry.
QAction* menuAction(QMainWindow& window, const QString& menuTitle, const QString& text) {
  for (QAction* menu : window.menuBar()->actions())
    if (menu->text().remove('&') == menuTitle && menu->menu())
      for (QAction* action : menu->menu()->actions())
        if (action->text() == text) return action;
  return nullptr;
}

// Goes through the registered view kinds, opens each from the menu and compares its bar with the
// set computed by interactorsAccepting(). The view that openFile() has already opened is among
// them, so the loop also covers a view being asked for a second time.
TEST_F(ViewerWindow, ViewMenuOpensEveryViewWithItsOwnBarAndSettings) {
  MainWindow window(ViewerOptions{}, false);
  window.show();
  ASSERT_TRUE(window.openFile(file));
  std::set<QWidget*> docks;
  for (const std::string& name : zvr::ViewRegistry::instance()->viewNames()) {
    QAction* open = menuAction(window, "View", QString::fromStdString(name));
    ASSERT_NE(open, nullptr) << name;
    // trigger() runs the connected slots before it returns, so the new panel can be asked for on
    // the next line.
    open->trigger();
    ViewPanel* panel = window.currentPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->view()->name(), name);
    EXPECT_EQ(panel->view()->graph(), window.graph());

    // The bar holds one action per interactor that accepts this exact name.
    std::set<std::string> offered;
    for (zvr::Interactor* interactor : panel->view()->interactors()) {
      EXPECT_TRUE(interactor->isCompatible(name)) << interactor->name();
      EXPECT_TRUE(panel->interactorBar()->actions().contains(interactor->action())) << interactor->name();
      offered.insert(interactor->name());
    }
    // Comparing whole sets catches both faults: an interactor missing from the view, and one
    // offered that does not accept it.
    EXPECT_EQ(offered, interactorsAccepting(name)) << name;
    EXPECT_NE(panel->view()->activeInteractor(), nullptr);
    docks.insert(panel->configurationDock());
  }
  // A set drops duplicates, so two panels sharing a settings dock would make it smaller than the
  // number of panels.
  EXPECT_EQ(docks.size(), window.panels().size());
  // Equal counts show that the view opened with the file was reused by its menu entry and not
  // doubled.
  EXPECT_EQ(window.panels().size(), zvr::ViewRegistry::instance()->viewNames().size());

  // Opening a view kind again shows the open one.
  const std::size_t count = window.panels().size();
  menuAction(window, "View", "Node Link Diagram view")->trigger();
  EXPECT_EQ(window.panels().size(), count);
  EXPECT_EQ(window.currentPanel()->view()->name(), "Node Link Diagram view");
}

// View > Edge labels: off at first; checked, every GL view draws them, the views opened after
// and the graph opened next too.
TEST_F(ViewerWindow, EdgeLabelsActionTurnsThemOnInEveryViewAndTheNextGraph) {
  MainWindow window(ViewerOptions{}, false);
  window.show();
  ASSERT_TRUE(window.openFile(file));
  // One flag per panel whose view is a GlMainView with a graph composite; other panels add
  // nothing. It asks the window for its panels at each call, so it stays valid after openFile()
  // has replaced them.
  auto edgeLabelsShown = [&window] {
    std::vector<bool> shown;
    for (ViewPanel* panel : window.panels())
      if (auto* view = dynamic_cast<zvr::GlMainView*>(panel->view()))
        if (zvr::GlGraphComposite* composite = view->getGlMainWidget()->getGraphComposite())
          shown.push_back(composite->getRenderingParameters().isViewEdgeLabel());
    return shown;
  };
  QAction* edgeLabels = menuAction(window, "View", "&Edge labels");
  ASSERT_NE(edgeLabels, nullptr);
  EXPECT_TRUE(edgeLabels->isCheckable());
  // Compares length as well as value: a single GL view is open at this point, and its labels are
  // off.
  EXPECT_EQ(edgeLabelsShown(), std::vector<bool>{false});
  edgeLabels->trigger();
  EXPECT_EQ(edgeLabelsShown(), std::vector<bool>{true});
  for (const std::string& name : zvr::ViewRegistry::instance()->viewNames())
    menuAction(window, "View", QString::fromStdString(name))->trigger();
  const std::vector<bool> all = edgeLabelsShown();
  // Needed beside the count below, which would also be 0 for an empty vector and so pass without a
  // view having been examined.
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(std::count(all.begin(), all.end(), false), 0);
  // Reading the file again brings new views, so the flags collected next show that the setting is
  // carried over by the window and not just kept in the old views.
  ASSERT_TRUE(window.openFile(file));
  const std::vector<bool> next = edgeLabelsShown();
  EXPECT_FALSE(next.empty());
  EXPECT_EQ(std::count(next.begin(), next.end(), false), 0);
  // The entry is checkable, so a second trigger unchecks it and the labels must go off in the
  // views of the second graph.
  edgeLabels->trigger();
  const std::vector<bool> off = edgeLabelsShown();
  EXPECT_EQ(std::count(off.begin(), off.end(), true), 0);
}

TEST_F(ViewerWindow, HighlighterIsOfferedInEachOfTheThreeViews) {
  ASSERT_TRUE(highlighterLoaded()) << "the highlighter plug-in did not load from " << ZAVORA_PLUGIN_FOLDER;
  // Each view has an interactor of its own name, because an interactor is offered by the exact
  // view name. A new name on either side has to be changed here too.
  const std::pair<const char*, const char*> expected[] = {
      {"Node Link Diagram view", "NeighborhoodHighlighterInteractor"},
      {"Histogram view", "HistogramNeighborhoodHighlighterInteractor"},
      {"Scatter Plot 2D view", "ScatterPlotNeighborhoodHighlighterInteractor"}};
  ViewerOptions options;
  MainWindow window(options, false);
  ASSERT_TRUE(window.openFile(file));
  for (const auto& [view, interactor] : expected) {
    ViewPanel* panel = window.openView(view);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activateInteractor(interactor)) << view;
    EXPECT_EQ(panel->view()->activeInteractor()->name(), interactor);
    // Its panel is shown in this view's dock.
    QWidget* settings = panel->view()->activeInteractor()->configurationWidget();
    // The pointer must be valid before the ancestor check. That check then shows that the settings
    // widget sits in the dock of this view and not in that of a view opened earlier in the loop.
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(panel->configurationDock()->isAncestorOf(settings)) << view;
  }
}

// Opens a missing file and then a malformed one. In both cases the box must show the same text
// that openFile() hands back, and the graph and its single panel must be left as they were.
TEST_F(ViewerWindow, UnreadableFileIsExplainedInADialogAndTheGraphStays) {
  // The second argument is true in the tests here that look for a dialog, and false in the others,
  // which have nobody to close one.
  MainWindow window(ViewerOptions{}, true);
  window.show();
  ASSERT_TRUE(window.openFile(file));
  zvr::Graph* shown = window.graph();

  const QString broken = dir.filePath("broken.dot");
  QFile out(broken);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("digraph { a -> ; }");
  // Closed by hand because `out` lives until the end of the test: without this the text could
  // still be in its buffer when openFile() reads the file.
  out.close();

  for (const QString& path : {dir.filePath("missing.dot"), broken}) {
    QString dialogText;
    // The window answers events while it reads: the box comes some events later.
    QTimer closer;
    // openFile() does not return while the box is open, so the box has to be closed from a timer
    // that fires inside its event loop. The cast lets other modal widgets, such as a progress
    // dialog, pass untouched, and the timer tries again 10 ms later.
    QObject::connect(&closer, &QTimer::timeout, [&dialogText] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      dialogText = box->text();
      box->close();
    });
    closer.start(10);
    QString error;
    EXPECT_FALSE(window.openFile(path, &error));
    closer.stop();
    EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << qPrintable(error);
    // Also proves that a box appeared: without one `dialogText` stays empty, while `error` holds
    // at least the file's name.
    EXPECT_EQ(dialogText, error);
    EXPECT_EQ(window.graph(), shown);
    EXPECT_EQ(window.panels().size(), 1u);
  }
}

// A file named by bytes that are not text opens like any other: its graph, its counts in the
// status bar; a missing one is an error naming it, the shown graph kept.
TEST_F(ViewerWindow, FileNamedByUndecodableBytesOpensWithItsStatus) {
  MainWindow window(ViewerOptions{}, false);
  // The literal is split because a hexadecimal escape takes in all hex digits that follow it:
  // written in one piece, 'a' and 'f' would become part of the escape. The byte 0xff does not
  // occur in valid UTF-8, so the name cannot be decoded as such.
  const std::string odd = QFile::encodeName(dir.path()).toStdString() + "/gr\xff" "af.dot";
  {
    // A standard stream takes the name as raw bytes, with no conversion through QString. The
    // enclosing braces close and flush it before the window reads the file.
    std::ofstream out(odd);
    out << GRAPH;
  }
  QString error;
  ASSERT_TRUE(window.openNativeFile(odd, &error)) << qPrintable(error);
  ASSERT_NE(window.graph(), nullptr);
  EXPECT_EQ(window.graph()->numberOfNodes(), 4u);
  EXPECT_TRUE(window.statusBar()->currentMessage().contains("4 nodes, 4 edges"))
      << qPrintable(window.statusBar()->currentMessage());
  zvr::Graph* shown = window.graph();

  EXPECT_FALSE(window.openNativeFile(odd + ".missing", &error));
  // Just the end of the name is compared, since the text shown for the undecodable byte is not
  // fixed here.
  EXPECT_TRUE(error.contains("af.dot.missing")) << qPrintable(error);
  EXPECT_EQ(window.graph(), shown);
  std::remove(odd.c_str()); // the temporary folder cannot name it
}

// Replaces the graph at an awkward moment: the highlighter is active and has been given a hover
// and a click on node a, so it holds on to parts of the old graph. A second view is open as well,
// to show that kinds and order of the views survive.
TEST_F(ViewerWindow, AnotherFileReplacesTheViewsEvenWithANeighbourhoodShown) {
  ASSERT_TRUE(highlighterLoaded()) << "the highlighter plug-in did not load from " << ZAVORA_PLUGIN_FOLDER;
  MainWindow window(ViewerOptions{}, false);
  window.show();
  ASSERT_TRUE(window.openFile(file));
  ViewPanel* panel = window.currentPanel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(panel->activateInteractor("NeighborhoodHighlighterInteractor"));
  std::vector<RenderAction> actions;
  QString error;
  ASSERT_TRUE(parseRenderActions("hover a; click a", actions, error));
  RenderScriptRunner runner(panel);
  for (const RenderAction& action : actions) {
    bool bad = false;
    ASSERT_TRUE(runner.run(action, error, bad)) << qPrintable(error);
  }
  window.openView("Histogram view");

  // From here on the panels are taken from the window again and not from `panel`, which was
  // obtained before the views were replaced.
  ASSERT_TRUE(window.openFile(file)); // the same file again: a new graph object
  ASSERT_EQ(window.panels().size(), 2u);
  EXPECT_EQ(window.panels()[0]->view()->name(), "Node Link Diagram view");
  EXPECT_EQ(window.panels()[1]->view()->name(), "Histogram view");
  for (ViewPanel* p : window.panels())
    EXPECT_EQ(p->view()->graph(), window.graph());
}

// Two refusals at different times: checkNodes() rejects an unknown name before an event is sent,
// while run() rejects a known node that is off screen at the moment its action comes up.
TEST_F(ViewerWindow, RunnerAimsAtNodesAndRefusesOnesOutOfSight) {
  MainWindow window(ViewerOptions{}, false);
  ASSERT_TRUE(window.openFile(file));
  ViewPanel* panel = window.currentPanel();
  auto* view = dynamic_cast<zvr::GlMainView*>(panel->view());
  ASSERT_NE(view, nullptr);
  // A fixed size makes the result independent of the window the desktop grants. centerView() comes
  // after the window is exposed, so it fits the graph to the final size.
  view->getGlMainWidget()->setFixedSize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  view->centerView();
  ASSERT_TRUE(panel->activateInteractor(zvr::NavigationInteractor::NAME));

  RenderScriptRunner runner(panel);
  std::vector<RenderAction> actions;
  QString error;
  ASSERT_TRUE(parseRenderActions("hover zz", actions, error));
  EXPECT_FALSE(runner.checkNodes(actions, error));
  EXPECT_TRUE(error.contains("zz"));

  // Zoomed far into node a, node d is off screen.
  zvr::Camera& camera = view->getGlMainWidget()->getScene()->getLayer("Main")->getCamera();
  // Parses into the vector that still held `hover zz`. The check on the next line passes only if
  // the parser replaces the old content and does not append to it.
  ASSERT_TRUE(parseRenderActions("wheel a +12; hover d", actions, error));
  ASSERT_TRUE(runner.checkNodes(actions, error));
  // A copy of the number, whereas `camera` is a reference and shows the new factor once the wheel
  // has turned.
  const double zoom = camera.getZoomFactor();
  bool bad = false;
  ASSERT_TRUE(runner.run(actions[0], error, bad)) << qPrintable(error);
  // Twelve notches must magnify more than tenfold, which takes over about 1.21 per notch, the
  // twelfth root of 10. A gentler zoom step would need more notches in the script.
  EXPECT_GT(camera.getZoomFactor(), zoom * 10);
  EXPECT_FALSE(runner.run(actions[1], error, bad));
  // The run fails, yet the flag stays false: callers can tell a node out of sight from the
  // failures that set it.
  EXPECT_FALSE(bad);
  EXPECT_TRUE(error.contains("outside the view")) << qPrintable(error);
}

// Three situations for locate(): a node whose centre is shared with another (ring), one that is
// free, and one wholly covered (core).
TEST_F(ViewerWindow, RunnerAimsAtAPartOfTheNodeThatNoOtherNodeCovers) {
  // `core` lies wholly under `ring`, which is drawn after it; `free` stands alone.
  const QString covered = dir.filePath("covered.dot");
  QFile out(covered);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // Graphviz takes sizes in inches and positions in points, 72 to the inch. Around the common
  // centre core thus reaches 14.4 points and ring 36, which leaves a band of 21.6 points on each
  // side where ring is alone.
  out.write(R"(digraph covered {
    node [shape=box];
    core [pos="0,0", width=0.4, height=0.4]; ring [pos="0,0", width=1, height=1]; free [pos="300,200"];
  })");
  out.close();
  MainWindow window(ViewerOptions{}, false);
  ASSERT_TRUE(window.openFile(covered));
  ViewPanel* panel = window.currentPanel();
  auto* view = dynamic_cast<zvr::GlMainView*>(panel->view());
  zvr::GlMainWidget* widget = view->getGlMainWidget();
  widget->setFixedSize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  view->centerView();
  RenderScriptRunner runner(panel);

  // Ids of the nodes touching the 3 by 3 pixels centred on `p`, whichever is on top. The margin of
  // one pixel means that an aim right at the edge of another node would not count as free.
  auto nodesAt = [&](const QPoint& p) {
    std::vector<zvr::SelectedEntity> hits;
    widget->getScene()->selectEntities(zvr::RenderingNodes, p.x() - 1, p.y() - 1, 3, 3,
                                       widget->getScene()->getLayer("Main"), hits);
    std::set<unsigned int> ids;
    for (const zvr::SelectedEntity& hit : hits)
      if (hit.getEntityType() == zvr::NODE_SELECTED) ids.insert(hit.getComplexEntityId());
    return ids;
  };
  for (const char* name : {"ring", "free"}) {
    QPoint aim;
    QString error;
    // Starts with the opposite of the expected answer, so the check after the call shows that
    // locate() wrote it.
    bool hidden = true;
    ASSERT_TRUE(runner.locate(name, aim, error, &hidden)) << name << ": " << qPrintable(error);
    EXPECT_FALSE(hidden);
    // Stricter than a pick of the top node: for ring the shared centre would not do, as core lies
    // there too, so the aim has to be out in the band around core.
    EXPECT_EQ(nodesAt(aim), std::set<unsigned int>{nodeNamed(window.graph(), name).id}) << name;
  }
  QPointF centre;
  ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "free"), centre));
  QPoint aim;
  QString error;
  bool hidden = false;
  ASSERT_TRUE(runner.locate("free", aim, error, &hidden));
  EXPECT_EQ(aim, centre.toPoint()) << "a free centre is aimed at";

  EXPECT_FALSE(runner.locate("core", aim, error, &hidden));
  EXPECT_TRUE(hidden);
  // The message names the covering node as well, so both names are part of what is tested.
  EXPECT_EQ(error, "node core is hidden under ring");
}

// With equal shapes no free band is left, so the drawing order decides. Both file orders are tried
// to show that the order counts and not the name.
TEST_F(ViewerWindow, OfTwoNodesAtOnePlaceTheRunnerAimsAtTheOneThePickTakes) {
  // Same shape and size at the same place, in both orders of the file: the later is drawn on
  // top, the pick returns it and it can be hovered; the other is hidden under it.
  for (const char* text : {R"(digraph twins { node [shape=box]; a [pos="0,0"]; b [pos="0,0"]; far [pos="300,200"]; })",
                           R"(digraph twins { node [shape=box]; b [pos="0,0"]; a [pos="0,0"]; far [pos="300,200"]; })"}) {
    const QString twins = dir.filePath("twins.dot");
    QFile out(twins);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    out.close();
    MainWindow window(ViewerOptions{}, false);
    ASSERT_TRUE(window.openFile(twins));
    ViewPanel* panel = window.currentPanel();
    auto* view = dynamic_cast<zvr::GlMainView*>(panel->view());
    zvr::GlMainWidget* widget = view->getGlMainWidget();
    widget->setFixedSize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->centerView();
    RenderScriptRunner runner(panel);

    QPointF centre;
    // The centre of a is that of b too, so the pick here says which of the two lies on top.
    ASSERT_TRUE(widget->nodeScreenPosition(nodeNamed(window.graph(), "a"), centre));
    zvr::SelectedEntity top;
    ASSERT_TRUE(widget->pickNodesEdges(int(centre.x()), int(centre.y()), top));
    auto* names = dynamic_cast<zvr::StringProperty*>(window.graph()->getProperty("name"));
    const std::string picked = names->getNodeValue(zvr::node(top.getComplexEntityId()));
    const std::string under = picked == "a" ? "b" : "a";
    // Read off the text: in the first graph "a [" comes before "b [", so b is drawn last and must
    // be picked, which leaves a as `under`. In the second it is the other way round.
    const std::string drawnLast = std::string(text).find("a [") < std::string(text).find("b [") ? "b" : "a";
    EXPECT_EQ(picked, drawnLast) << "the pick takes the node drawn on top: " << text;

    QPoint aim;
    QString error;
    bool hidden = true;
    ASSERT_TRUE(runner.locate(picked, aim, error, &hidden)) << text << ": " << qPrintable(error);
    EXPECT_FALSE(hidden);
    zvr::SelectedEntity atAim;
    // Picks again at the point locate() chose, which need not be the centre, to show that a mouse
    // event there would hit the same node.
    ASSERT_TRUE(widget->pickNodesEdges(aim.x(), aim.y(), atAim));
    EXPECT_EQ(atAim.getComplexEntityId(), top.getComplexEntityId()) << "the events reach the node aimed at";
    EXPECT_FALSE(runner.locate(under, aim, error, &hidden));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(error.toStdString(), "node " + under + " is hidden under " + picked);
  }
}

// Sends small and extreme counts and checks two things: the notches received add up to the exact
// count with its sign, and the number of events stays bounded however large the count is.
TEST_F(ViewerWindow, HugeWheelCountEndsAtOnceWithEveryNotchSent) {
  MainWindow window(ViewerOptions{}, false);
  ASSERT_TRUE(window.openFile(file));
  ViewPanel* panel = window.currentPanel();
  zvr::GlMainWidget* widget = dynamic_cast<zvr::GlMainView*>(panel->view())->getGlMainWidget();
  widget->setFixedSize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Counts the wheel events and their notches, and keeps them from the interactor.
  struct WheelCounter : QObject {
    long long events = 0, notches = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::Wheel) return false;
      ++events;
      // Qt reports 120 units for one notch of a common wheel, and one event may carry many
      // notches. The division cuts off remainders, so an event with part of a notch would show up
      // as a shortfall in the sum.
      notches += static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
      // True stops the event at the filter. The camera therefore does not zoom, and node a stays
      // in place for the scripts that follow.
      return true;
    }
  };
  RenderScriptRunner runner(panel);
  for (const char* script : {"wheel a +3", "wheel a -70", "wheel a +2147483647", "wheel a -2147483647"}) {
    WheelCounter counter;
    widget->installEventFilter(&counter);
    std::vector<RenderAction> actions;
    QString error;
    ASSERT_TRUE(parseRenderActions(script, actions, error)) << qPrintable(error);
    bool bad = false;
    ASSERT_TRUE(runner.run(actions[0], error, bad)) << qPrintable(error);
    // Taken off before `counter` goes out of scope, and before the next round installs its own.
    widget->removeEventFilter(&counter);
    EXPECT_EQ(counter.notches, actions[0].notches) << script;
    // The lower bound: up to SINGLE_NOTCH_EVENTS notches have to arrive as at least one event
    // each, so a short script is not lumped together.
    const long long expectedEvents = std::min<long long>(std::llabs(actions[0].notches),
                                                         RenderScriptRunner::SINGLE_NOTCH_EVENTS);
    EXPECT_GE(counter.events, expectedEvents) << script;
    // An int angle holds at most 17,895,697 notches of 120 units, so 2147483647 notches take about
    // 120 full events. The allowance of 130 covers these on top of the single ones.
    EXPECT_LE(counter.events, expectedEvents + 130) << script;
  }
}

// ---- layout in the background -------------------------------------------------------------

TEST_F(ViewerWindow, CancelInTheProgressDialogKeepsTheGraphOnTheQuickGrid) {
  // A grid graph without positions that DrL takes many seconds over, reporting its stages.
  const int side = 150;
  QByteArray text = "graph big {\n";
  for (int i = 0; i < side * side; ++i) {
    // Joins i to its right neighbour, except at the end of a row: for i = 149, 149 + 1 is not
    // below 150, so n149 gets no edge to n150, which starts the next row. The line below joins i
    // to the node under it, except in the last row.
    if (i % side + 1 < side) text += "n" + QByteArray::number(i) + " -- n" + QByteArray::number(i + 1) + ";\n";
    if (i + side < side * side) text += "n" + QByteArray::number(i) + " -- n" + QByteArray::number(i + side) + ";\n";
  }
  text += "}\n";
  const QString bigFile = dir.filePath("big.dot");
  QFile out(bigFile);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  out.close();

  ViewerOptions options;
  options.layoutEngine = "drl";
  MainWindow window(options, true);
  window.show();
  bool sawProgress = false, clicked = false;
  QTimer poll;
  // Runs inside openFile(), which keeps answering events. It holds back the click until the dialog
  // has a maximum of 1000, so that the layout is cancelled and not the reading before it, which
  // would make openFile() fail.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = window.findChild<QProgressDialog*>();
    if (clicked || !dialog || !dialog->isVisible()) return;
    if (dialog->maximum() == 1000) sawProgress = true; // the engine reports its progress
    if (!sawProgress) return;
    auto* cancel = dialog->findChild<QPushButton*>();
    if (!cancel) return;
    // Set before the click, so a tick that arrives while the click is being handled does not click
    // a second time.
    clicked = true;
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  poll.start(50);
  QString error;
  // Cancelling the layout is not a failure to open: the call still returns true, with the graph
  // left on the quick grid.
  ASSERT_TRUE(window.openFile(bigFile, &error)) << qPrintable(error);
  poll.stop();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(sawProgress);
  // The dialog must be deleted by the time openFile() returns, not merely hidden, since a hidden
  // one would still be found as a child.
  EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);

  zvr::Graph* graph = window.graph();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->numberOfNodes(), unsigned(side * side));
  ASSERT_FALSE(window.panels().empty());
  EXPECT_EQ(window.panels().front()->view()->graph(), graph);
  // The quick placement: row by row, 150 columns, QUICK_PLACEMENT_SPACING apart.
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(graph->getProperty(zvr::propertyNames::LAYOUT));
  ASSERT_NE(layout, nullptr);
  int index = 0, misplaced = 0;
  for (zvr::node n : zvr::iterate(graph->getNodes())) {
    // The place follows from the node's index in the graph's own order, not from its name: the
    // text mentions n0, n1 and n150 first. Index 151 is in column 1 of row 1 and so one spacing to
    // the right and one down, as rows go towards negative y.
    const zvr::Coord expected((index % side) * zvr::QUICK_PLACEMENT_SPACING,
                              -float(index / side) * zvr::QUICK_PLACEMENT_SPACING, 0.f);
    if (layout->getNodeValue(n) != expected) ++misplaced;
    ++index;
  }
  EXPECT_EQ(misplaced, 0);
  EXPECT_TRUE(window.statusBar()->currentMessage().contains("cancelled")) << qPrintable(window.statusBar()->currentMessage());
}

TEST_F(ViewerWindow, LayoutMenuMovesTheNodesAndTheHighlighterFollowsThem) {
  ASSERT_TRUE(highlighterLoaded()) << "the highlighter plug-in did not load";
  MainWindow window(ViewerOptions{}, false);
  window.show();
  ASSERT_TRUE(window.openFile(file));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ViewPanel* panel = window.currentPanel();
  ASSERT_NE(panel, nullptr);
  auto* glView = dynamic_cast<zvr::GlMainView*>(panel->view());
  ASSERT_NE(glView, nullptr);
  zvr::GlMainWidget* widget = glView->getGlMainWidget();
  // The highlighter is on, with a neighbourhood shown, while the graph is laid out again.
  ASSERT_TRUE(panel->activateInteractor("NeighborhoodHighlighterInteractor"));
  RenderScriptRunner runner(panel);
  // Parses, checks and runs a script on the current panel. An ASSERT inside the lambda leaves the
  // lambda and not the test, which goes on but is marked as failed.
  auto play = [&](const char* script) {
    std::vector<RenderAction> actions;
    QString error;
    ASSERT_TRUE(parseRenderActions(script, actions, error));
    ASSERT_TRUE(runner.checkNodes(actions, error)) << qPrintable(error);
    for (const RenderAction& action : actions) {
      bool bad = false;
      ASSERT_TRUE(runner.run(action, error, bad)) << script << ": " << qPrintable(error);
    }
  };
  play("hover a; click a; click-empty");
  // Looks up the graph and its layout afresh at each call, so the two results can be compared node
  // by node as long as the nodes keep their order.
  auto positions = [&] {
    auto* layout = dynamic_cast<zvr::LayoutProperty*>(window.graph()->getProperty(zvr::propertyNames::LAYOUT));
    std::vector<zvr::Coord> all;
    for (zvr::node n : zvr::iterate(window.graph()->getNodes())) all.push_back(layout->getNodeValue(n));
    return all;
  };
  const std::vector<zvr::Coord> before = positions();

  QAction* fr = menuAction(window, "Layout", "fr");
  ASSERT_NE(fr, nullptr);
  ASSERT_NE(menuAction(window, "Layout", "&Automatic"), nullptr);
  for (const char* engine : {"dot", "sfdp", "kk", "drl", "multilevel", "grid"})
    EXPECT_NE(menuAction(window, "Layout", engine), nullptr) << engine;
  // The positions are read on the next line, so the action has to return with the layout finished
  // and applied.
  fr->trigger();
  const std::vector<zvr::Coord> after = positions();
  ASSERT_EQ(after.size(), before.size());
  // Holds as soon as one node has moved; the size check before it rules out a difference in
  // length.
  EXPECT_NE(after, before);
  EXPECT_TRUE(window.statusBar()->currentMessage().contains("fr")) << qPrintable(window.statusBar()->currentMessage());
  ASSERT_EQ(window.currentPanel(), panel); // the same view, with its interactor
  EXPECT_EQ(panel->view()->graph(), window.graph());

  // Picking finds node d where it now is, and the highlighter shows its neighbourhood there.
  QTest::qWait(50);
  const zvr::node d = nodeNamed(window.graph(), "d");
  QPointF where;
  ASSERT_TRUE(widget->nodeScreenPosition(d, where));
  zvr::SelectedEntity hit;
  ASSERT_TRUE(widget->pickNodesEdges(int(where.x()), int(where.y()), hit));
  EXPECT_EQ(hit.getEntityType(), zvr::NODE_SELECTED);
  EXPECT_EQ(hit.getComplexEntityId(), d.id);
  // Taken after the layout and before the hover, so that the difference below comes from the
  // highlighter and not from the moved nodes.
  const QImage plain = widget->renderToImage();
  play("hover d; click d");
  EXPECT_NE(widget->renderToImage(), plain);
}

// Names are matched with their case, and an empty name or a null graph gives an invalid node, so
// callers can test isValid() without checking their arguments first.
TEST(GraphFile, NodesAreFoundByTheirDotNames) {
  GraphFileResult result = readGraphText(GRAPH, "g.dot", QString(), nullptr);
  ASSERT_NE(result.graph, nullptr) << qPrintable(result.error);
  EXPECT_TRUE(result.layoutEngine.isEmpty()); // the file has positions
  EXPECT_TRUE(nodeNamed(result.graph.get(), "c").isValid());
  EXPECT_FALSE(nodeNamed(result.graph.get(), "C").isValid());
  EXPECT_FALSE(nodeNamed(result.graph.get(), "").isValid());
  EXPECT_FALSE(nodeNamed(nullptr, "c").isValid());
}

TEST(GraphFile, GraphWithoutPositionsIsLaidOutWithTheChosenEngine) {
  struct Case {
    const char* text;
    const char* engine;
    const char* expected;
  };
  // With no engine given, the kind of graph decides: the directed one gets dot, the undirected one
  // kk. A named engine is used as it is, and the result reports which one ran.
  for (const Case& c : {Case{"digraph { a -> b; b -> c; }", "", "dot"}, Case{"graph { a -- b; b -- c; }", "", "kk"},
                        Case{"digraph { a -> b; b -> c; }", "circo", "circo"},
                        Case{"digraph { a -> b; b -> c; }", "multilevel", "multilevel"}}) {
    GraphFileResult result = readGraphText(c.text, "t.dot", c.engine, nullptr);
    ASSERT_NE(result.graph, nullptr) << qPrintable(result.error);
    EXPECT_EQ(result.layoutEngine, c.expected) << c.text;
  }
  EXPECT_TRUE(layoutEngines().contains("sfdp"));
  EXPECT_TRUE(layoutEngines().contains("fr"));

  // An unknown engine fails without a graph. The message must hold both the refused name and an
  // engine that exists, here multilevel, so the user can see what to choose from.
  GraphFileResult unknown = readGraphText("digraph { a -> b; }", "t.dot", "scribble", nullptr);
  EXPECT_EQ(unknown.graph, nullptr);
  EXPECT_TRUE(unknown.error.contains("scribble") && unknown.error.contains("multilevel")) << qPrintable(unknown.error);
}

// The large half of a pair with the next test: nodes are shrunk to suit their distances and their
// outlines set to 0. The text has 1499 edges, each bringing in one more node, which makes 1500
// nodes in all.
TEST(GraphFile, LargeLaidOutGraphGetsNodesThatFitAndNoOutlines) {
  QByteArray text = "graph big {\n";
  for (int i = 1; i < 1500; ++i)
    text += QByteArray("  n") + QByteArray::number(i) + " -- n" + QByteArray::number((i * 7919) % i) + ";\n";
  text += "}\n";
  GraphFileResult result = readGraphText(text, "big.dot", "sfdp", nullptr);
  ASSERT_NE(result.graph, nullptr) << qPrintable(result.error);
  zvr::Graph* graph = result.graph.get();
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(graph->getProperty(zvr::propertyNames::LAYOUT));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(graph->getProperty(zvr::propertyNames::SIZE));
  auto* outlines = dynamic_cast<zvr::DoubleProperty*>(graph->getProperty(zvr::propertyNames::BORDER_WIDTH));
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(sizes, nullptr);
  ASSERT_NE(outlines, nullptr);

  // Most nodes do not overlap their nearest neighbour (brute force over all pairs).
  std::vector<zvr::node> nodes;
  for (zvr::node n : zvr::iterate(graph->getNodes()))
    nodes.push_back(n);
  int overlapping = 0;
  // Compares each node with each other one, about 2.2 million distances for 1500 nodes: slow but
  // independent of the code that chose the sizes.
  for (zvr::node a : nodes) {
    float nearest = std::numeric_limits<float>::max();
    for (zvr::node b : nodes)
      if (a != b) nearest = std::min(nearest, layout->getNodeValue(a).dist(layout->getNodeValue(b)));
    const zvr::Size s = sizes->getNodeValue(a);
    // Two nodes of equal size s reach s/2 towards each other, so they can touch once s exceeds the
    // distance of their centres: size 1 at distance 0.8 counts as overlapping.
    if (std::max(s.getW(), s.getH()) > nearest) ++overlapping;
    EXPECT_EQ(outlines->getNodeValue(a), 0.0);
  }
  EXPECT_LT(overlapping, int(nodes.size()) / 2);
}

TEST(GraphFile, SmallLaidOutGraphKeepsItsSizesAndOutlines) {
  GraphFileResult result = readGraphText("digraph { a -> b; a -> c; b -> d; }", "small.dot", QString(), nullptr);
  ASSERT_NE(result.graph, nullptr) << qPrintable(result.error);
  // The property must not exist at all here, whereas the large graph has it with the value 0 on
  // each node.
  EXPECT_FALSE(result.graph->existProperty(zvr::propertyNames::BORDER_WIDTH));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(result.graph->getProperty(zvr::propertyNames::SIZE));
  ASSERT_NE(sizes, nullptr);
  for (zvr::node n : zvr::iterate(result.graph->getNodes()))
    EXPECT_GE(sizes->getNodeValue(n).getH(), 0.5f - 1e-4f); // Graphviz's own minimum height
}

} // namespace
} // namespace zavora

// A main of its own, because widgets need a QApplication that outlives the tests. The test mode is
// set first, so that no window can look up the real settings location before it applies.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true); // recent files go to a test location
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
