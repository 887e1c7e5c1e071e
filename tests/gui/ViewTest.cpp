// The view registry, and how a view creates, orders and activates its interactors.
#include "GuiTestSupport.h"

#include "host/core/PluginLister.h"
#include "host/gui/GlMainView.h"
#include "host/gui/Interactor.h"
#include "host/gui/NodeLinkDiagramView.h"
#include "host/gui/ViewRegistry.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace zvr::test {
namespace {

// Checks which views the registry accepts and creates, then follows a view's interactors from
// loading through activation to deletion. The logging interactors append the host's calls to one
// shared log, which tests clear just before the part they examine and then compare with an
// expected sequence. Their factories are registered once, before the first ViewInteractors test,
// and a view holds interactors only after loadInteractors(). The registry is reached through a
// single shared instance, so the first test compares its list before and after the refused
// registrations.
TEST(ViewRegistry, NodeLinkViewComesFirstAndNamesAreUnique) {
  ViewRegistry* registry = ViewRegistry::instance();
  const std::vector<std::string> names = registry->viewNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "Node Link Diagram view");
  EXPECT_FALSE(registry->registerView("Node Link Diagram view", [] { return new NodeLinkDiagramView(); }));
  EXPECT_FALSE(registry->registerView("", [] { return new NodeLinkDiagramView(); }));
  EXPECT_FALSE(registry->registerView("No creator view", nullptr));
  EXPECT_EQ(registry->viewNames(), names);
  EXPECT_EQ(registry->createView("Unknown view"), nullptr);

  // The caller owns the view that createView() returns, so it goes straight into a unique_ptr.
  std::unique_ptr<View> view(registry->createView("Node Link Diagram view"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->name(), "Node Link Diagram view");
  EXPECT_NE(dynamic_cast<GlMainView*>(view.get()), nullptr);
}

TEST(ViewRegistry, RegisteredViewIsListedLastAndCreated) {
  ViewRegistry* registry = ViewRegistry::instance();
  // The name has to be new, because a name already registered is refused.
  ASSERT_TRUE(registry->registerView("Registry test view", [] { return new NodeLinkDiagramView(); }));
  EXPECT_EQ(registry->viewNames().back(), "Registry test view");
  std::unique_ptr<View> view(registry->createView("Registry test view"));
  EXPECT_NE(view, nullptr);
}

// ---- interactors of a view ------------------------------------------------------------------

std::vector<std::string>& callLog() {
  // A local static is built on the first call, so the log exists whenever an interactor first
  // writes to it.
  static std::vector<std::string> log;
  return log;
}

/// Logs the host's calls; its plug-in name, priority and group come from the template.
template <int ID> class LoggingInteractor : public Interactor {
public:
  explicit LoggingInteractor(const PluginContext*) {}
  // A virtual call in a destructor resolves to the class being destroyed; name() is defined in
  // this class, so the logged name is the right one.
  ~LoggingInteractor() override { callLog().push_back(name() + ":deleted"); }
  bool isCompatible(const std::string& viewName) const override {
    // ID 4 refuses even the matching view, which gives the tests a plug-in that is created and
    // then turned down.
    return viewName == "Interactor test view" && ID != 4;
  }
  // IDs 1, 2 and 3 get priorities 1, 3 and 2, so the expected order 2, 3, 1 differs from the order
  // of the names. ID 4 gets 9 and would come first if it were wrongly let in.
  unsigned int priority() const override { return ID == 1 ? 1 : ID == 2 ? 3 : ID == 3 ? 2 : 9; }
  std::string group() const override { return ID == 2 ? "A" : "B"; }
  QWidget* configurationWidget() const override { return panel; }
  void construct() override {
    callLog().push_back(name() + ":construct");
    panel = new QWidget();
    // The panel is also noted outside the object, so a test can ask about it after the interactor
    // is gone.
    panelSeen = panel;
  }
  void setView(View* v) override {
    currentView = v;
    callLog().push_back(name() + ":setView");
  }
  View* view() const override { return currentView; }
  void install(QObject* target) override {
    // A null target is logged under its own text, so it cannot pass for a real install in a
    // compared sequence.
    callLog().push_back(name() + (target ? ":install" : ":install(null)"));
  }
  void uninstall() override { callLog().push_back(name() + ":uninstall"); }
  QCursor cursor() const override { return QCursor(Qt::CrossCursor); }
  std::string name() const override { return "ViewTestInteractor" + std::to_string(ID); }
  std::string author() const override { return "tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "test"; }
  std::string release() const override { return "1.0"; }

  QWidget* panel = nullptr; // like the plug-in's: no parent, not deleted by the interactor
  View* currentView = nullptr;
  // Each ID has its own copy, holding the panel built last. QPointer turns null when that widget
  // is deleted.
  static inline QPointer<QWidget> panelSeen;
};

class TestView : public GlMainView {
public:
  // This must equal the string in LoggingInteractor::isCompatible(), or the view would load none
  // of them.
  std::string name() const override { return "Interactor test view"; }
};

class ViewInteractors : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Being local statics, the factories are made once and live until the program ends, so they
    // outlast every view made in these tests.
    static PluginFactory<LoggingInteractor<1>> f1;
    static PluginFactory<LoggingInteractor<2>> f2;
    static PluginFactory<LoggingInteractor<3>> f3;
    static PluginFactory<LoggingInteractor<4>> f4; // accepts no view
  }
  // Views still log deletions as they go out of scope after a test's last check, so each test
  // starts by emptying the log.
  void SetUp() override { callLog().clear(); }
  static std::vector<std::string> names(const View& view) {
    std::vector<std::string> result;
    for (Interactor* i : view.interactors())
      result.push_back(i->name());
    return result;
  }
};

TEST_F(ViewInteractors, CompatibleOnesAreConstructedAndOrderedByPriorityThenGroup) {
  TestView view;
  view.loadInteractors();
  // Priorities 3 (group A), 2 (B), 1 (B): by priority the groups are A then B.
  EXPECT_EQ(names(view), (std::vector<std::string>{"ViewTestInteractor2", "ViewTestInteractor3",
                                                   "ViewTestInteractor1"}));
  // The incompatible one is made (to ask it) and deleted without being constructed.
  EXPECT_EQ(callLog(), (std::vector<std::string>{"ViewTestInteractor1:construct", "ViewTestInteractor2:construct",
                                                 "ViewTestInteractor3:construct", "ViewTestInteractor4:deleted"}));
  // Loading alone activates nothing; a tool becomes active only through setActiveInteractor().
  EXPECT_EQ(view.activeInteractor(), nullptr);
}

TEST_F(ViewInteractors, ActivationSetsTheViewThenInstallsAndSwitchingUninstalls) {
  TestView view;
  view.loadInteractors();
  // The indexes follow the priority order, so first is ID 2 and second is ID 3, the names expected
  // in the logs below.
  Interactor* first = view.interactors()[0];
  Interactor* second = view.interactors()[1];
  callLog().clear();

  view.setActiveInteractor(first);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"ViewTestInteractor2:setView", "ViewTestInteractor2:install"}));
  EXPECT_EQ(first->view(), &view);
  EXPECT_EQ(view.activeInteractor(), first);
  // Activation also gives the view's widget the cursor that the interactor asks for.
  EXPECT_EQ(view.widget()->cursor().shape(), Qt::CrossCursor);

  callLog().clear();
  view.setActiveInteractor(first); // already active: nothing
  EXPECT_TRUE(callLog().empty());

  // The old interactor must be uninstalled before the new one receives its view and target, so the
  // two are not installed together.
  view.setActiveInteractor(second);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"ViewTestInteractor2:uninstall", "ViewTestInteractor3:setView",
                                                 "ViewTestInteractor3:install"}));

  callLog().clear();
  // It has the same ID, and so the same name, as an interactor the view does hold, which shows
  // that the refusal goes by object and not by name.
  LoggingInteractor<1> stranger(nullptr); // not one of the view's: refused
  view.setActiveInteractor(&stranger);
  EXPECT_EQ(view.activeInteractor(), second);

  view.setActiveInteractor(nullptr);
  EXPECT_EQ(view.activeInteractor(), nullptr);
  // The uninstall must be the last entry, so a following install with a null target would fail
  // here.
  EXPECT_EQ(callLog().back(), "ViewTestInteractor3:uninstall");
}

TEST_F(ViewInteractors, ViewDeletesItsInteractorsAndThePanelsTheyLeft) {
  // The view is held by pointer so that the test can destroy it midway and still inspect what it
  // left.
  auto view = std::make_unique<TestView>();
  view->loadInteractors();
  view->setActiveInteractor(view->interactors()[0]);
  QPointer<QWidget> panel = LoggingInteractor<2>::panelSeen;
  ASSERT_FALSE(panel.isNull());
  callLog().clear();
  view.reset();
  // The active interactor has to be uninstalled while it still exists, so this entry comes before
  // any deletion.
  EXPECT_EQ(callLog().front(), "ViewTestInteractor2:uninstall");
  EXPECT_EQ(std::count(callLog().begin(), callLog().end(), "ViewTestInteractor1:deleted"), 1);
  // The interactor does not delete its panel and the panel was made without a parent, so a null
  // pointer here shows that the view's destruction removed it.
  EXPECT_TRUE(panel.isNull());
}

TEST_F(ViewInteractors, GlMainViewInstallsOnItsGlWidgetAndShowsTheGraph) {
  TestGraph g = triangleGraph();
  TestView view;
  view.setGraph(g.graph.get());
  EXPECT_EQ(view.graph(), g.graph.get());
  EXPECT_EQ(view.getGlMainWidget()->getGraph(), g.graph.get());
  EXPECT_EQ(view.interactorTarget(), view.getGlMainWidget());
  EXPECT_EQ(view.widget(), view.getGlMainWidget());
  // The view lets go of the graph while the graph still exists; g is declared before view and is
  // therefore destroyed after it.
  view.setGraph(nullptr);
}

} // namespace
} // namespace zvr::test
