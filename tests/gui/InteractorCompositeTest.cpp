// The composite's event order, its installation, its view and its drawing.
#include "GuiTestSupport.h"

#include "host/gui/InteractorComponent.h"
#include "host/gui/InteractorComposite.h"

#include <QAction>
#include <QEvent>
#include <QPointer>

#include <string>
#include <vector>

namespace zvr::test {
namespace {

using Log = std::vector<std::string>;

/// Logs what it is asked and answers each event with a fixed verdict.
class RecordingComponent : public GLInteractorComponent {
public:
  // The log is held by reference, so each test declares its Log before the composite that owns the
  // components: locals are destroyed in reverse order, and the log must outlive any call made
  // while the composite is torn down.
  RecordingComponent(std::string name, Log& log, bool consumes = false)
      : name(std::move(name)), log(log), consumes(consumes) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Other event types pass by unlogged and unconsumed, so the log holds only the events sent by
    // sendUserEvent.
    if (event->type() != QEvent::User) return false;
    log.push_back(name + ":event");
    // Returning true makes Qt stop there: filters installed earlier and the target itself don't
    // get the event.
    return consumes;
  }
  void init() override { log.push_back(name + ":init"); }
  void clear() override { log.push_back(name + ":clear"); }
  // A null view is logged differently, so that a test can tell setting a view from taking it away.
  void viewChanged(View* view) override { log.push_back(name + (view ? ":view" : ":noview")); }
  bool draw(GlMainWidget*) override {
    log.push_back(name + ":draw");
    return true;
  }
  bool compute(GlMainWidget*) override {
    log.push_back(name + ":compute");
    return true;
  }

  std::string name;
  Log& log;
  bool consumes;
};

/// A plain component: the GL composite must skip it when drawing.
class PlainComponent : public InteractorComponent {};

/// The object the composite is installed on; logs the events that reach it.
class Target : public QObject {
public:
  explicit Target(Log& log) : log(log) {}
  bool event(QEvent* e) override {
    // Logged only if no filter consumed the event, so a missing "target" entry proves that one
    // did.
    if (e->type() == QEvent::User) log.push_back("target");
    return QObject::event(e);
  }
  Log& log;
};

// Adds nothing but fixed plug-in information; the behaviour under test is inherited from
// GLInteractorComposite.
class TestComposite : public GLInteractorComposite {
public:
  TestComposite() : GLInteractorComposite(QIcon(), "Test tool") {}
  bool isCompatible(const std::string&) const override { return true; }
  std::string name() const override { return "TestComposite"; }
  std::string author() const override { return "tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "test"; }
  std::string release() const override { return "1.0"; }
};

// sendEvent delivers before it returns, so the log can be compared right after the call and the
// event may live on the stack.
void sendUserEvent(QObject* target) {
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(target, &event);
}

// One row of the verdict table. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct EventOrderCase {
  const char* name;
  bool firstConsumes;
  bool lastConsumes;
  Log expected;
};

class EventOrder : public ::testing::TestWithParam<EventOrderCase> {};

// Qt asks the most recently installed filter first, so filters installed in list order are asked
// from last to first. With verdicts false and true, "last" consumes the event and the log is just
// "last:event".
TEST_P(EventOrder, LastComponentSeesTheEventFirst) {
  const EventOrderCase& c = GetParam();
  Log log;
  Target target(log);
  TestComposite composite;
  composite.push_back(new RecordingComponent("first", log, c.firstConsumes));
  composite.push_back(new RecordingComponent("last", log, c.lastConsumes));
  composite.install(&target);
  // Installing has already logged the init calls; drop them so that only the event's path is
  // compared.
  log.clear();
  sendUserEvent(&target);
  EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Composite, EventOrder,
    ::testing::Values(EventOrderCase{"NothingConsumed", false, false, {"last:event", "first:event", "target"}},
                      EventOrderCase{"LastConsumesHidesItFromFirst", false, true, {"last:event"}},
                      EventOrderCase{"FirstConsumesHidesItFromTarget", true, false, {"last:event", "first:event"}},
                      EventOrderCase{"BothConsume", true, true, {"last:event"}}),
    [](const ::testing::TestParamInfo<EventOrderCase>& info) { return info.param.name; });

TEST(Composite, InstallInitsAndUninstallClearsAndStopsFiltering) {
  Log log;
  Target target(log);
  TestComposite composite;
  composite.push_back(new RecordingComponent("a", log));
  composite.push_back(new RecordingComponent("b", log));
  composite.install(&target);
  // Init runs in list order, the opposite of the order in which events are offered.
  EXPECT_EQ(log, (Log{"a:init", "b:init"}));
  EXPECT_EQ(composite.installedTarget(), &target);

  log.clear();
  composite.uninstall();
  EXPECT_EQ(log, (Log{"a:clear", "b:clear"}));
  EXPECT_EQ(composite.installedTarget(), nullptr);

  log.clear();
  sendUserEvent(&target);
  EXPECT_EQ(log, (Log{"target"})); // no component filters any more

  log.clear();
  composite.uninstall(); // not installed: nothing happens
  EXPECT_TRUE(log.empty());
}

// A composite filters one target at a time. Both targets write the same "target" entry, so the
// order of sending tells them apart: the first event gives "target" alone, the second "a:event"
// and then "target".
TEST(Composite, InstallingElsewhereMovesTheFilters) {
  Log log;
  Target first(log), second(log);
  TestComposite composite;
  composite.push_back(new RecordingComponent("a", log));
  composite.install(&first);
  composite.install(&second);
  log.clear();
  sendUserEvent(&first);
  sendUserEvent(&second);
  EXPECT_EQ(log, (Log{"target", "a:event", "target"}));
}

// "b" consumes, so a single log entry shows both that it was asked before "a" and that nothing
// after it was reached.
TEST(Composite, ComponentAddedWhileInstalledGoesOnTop) {
  Log log;
  Target target(log);
  TestComposite composite;
  composite.push_back(new RecordingComponent("a", log));
  composite.install(&target);
  composite.push_back(new RecordingComponent("b", log, true));
  log.clear();
  sendUserEvent(&target);
  EXPECT_EQ(log, (Log{"b:event"}));
}

// Adding a filter for "a" last would make Qt ask it first. The expected log still has "b" before
// "a", so the event order must follow the list and not the time of insertion.
TEST(Composite, PushFrontKeepsListOrderWhileInstalled) {
  Log log;
  Target target(log);
  TestComposite composite;
  composite.push_back(new RecordingComponent("b", log));
  composite.install(&target);
  composite.push_front(new RecordingComponent("a", log));
  ASSERT_EQ(composite.components().size(), 2u);
  log.clear();
  sendUserEvent(&target);
  EXPECT_EQ(log, (Log{"b:event", "a:event", "target"}));
}

// The composite is never installed here: passing on the view doesn't depend on a target.
TEST(Composite, SetViewReachesEveryComponentInOrder) {
  Log log;
  TestComposite composite;
  composite.push_back(new RecordingComponent("a", log));
  composite.push_back(new RecordingComponent("b", log));
  View* someView = reinterpret_cast<View*>(&composite); // only compared, never used
  composite.setView(someView);
  EXPECT_EQ(composite.view(), someView);
  EXPECT_EQ(log, (Log{"a:view", "b:view"}));
  log.clear();
  composite.setView(nullptr);
  EXPECT_EQ(log, (Log{"a:noview", "b:noview"}));
}

TEST(Composite, DeletesItsComponentsAndLeavesTheTargetClean) {
  Log log;
  Target target(log);
  // QPointer turns null when its object is destroyed, which lets the test see the deletion without
  // touching freed memory.
  QPointer<InteractorComponent> component;
  {
    TestComposite composite;
    component = new RecordingComponent("a", log);
    composite.push_back(component);
    composite.install(&target);
  }
  EXPECT_TRUE(component.isNull());
  log.clear();
  sendUserEvent(&target); // must not reach a deleted filter
  EXPECT_EQ(log, (Log{"target"}));
}

TEST(Composite, ActionKeepsIconTextAndIsMadeOnce) {
  TestComposite composite;
  QAction* action = composite.action();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QString("Test tool"));
  EXPECT_EQ(composite.action(), action);
  EXPECT_EQ(composite.cursor().shape(), Qt::ArrowCursor);
}

// The plain component sits between the two others, so the test also shows that skipping it doesn't
// end the loop. A null widget will do because RecordingComponent ignores the argument.
TEST(GLComposite, DrawAndComputeReachEveryGLComponentInOrder) {
  Log log;
  TestComposite composite;
  composite.push_back(new RecordingComponent("a", log));
  composite.push_back(new PlainComponent());
  composite.push_back(new RecordingComponent("b", log));
  composite.draw(nullptr);
  composite.compute(nullptr);
  EXPECT_EQ(log, (Log{"a:draw", "b:draw", "a:compute", "b:compute"}));
}

using GLCompositeOnWidget = GlWidgetFixture;

TEST_F(GLCompositeOnWidget, WidgetDrawsTheInstalledCompositeAfterEachFrameUntilUninstalled) {
  showGraph();
  Log log;
  // On the heap, so that it can be deleted below while the widget is still alive.
  auto* composite = new TestComposite();
  composite->push_back(new RecordingComponent("a", log));
  composite->install(widget.get());
  EXPECT_EQ(widget->drawingInteractor(), composite);

  log.clear();
  widget->redraw();
  // Exactly one entry: one redraw of the shown widget draws the overlay once.
  EXPECT_EQ(log, (Log{"a:draw"}));

  composite->uninstall();
  EXPECT_EQ(widget->drawingInteractor(), nullptr);
  log.clear();
  widget->redraw();
  EXPECT_TRUE(log.empty());

  // Installed again so that the deletion happens without an uninstall before it.
  composite->install(widget.get());
  delete composite; // a deleted composite is forgotten by the widget
  EXPECT_EQ(widget->drawingInteractor(), nullptr);
  // Nothing is compared after this frame; it is here to run the drawing path once more after the
  // composite is gone.
  widget->redraw();
}

} // namespace
} // namespace zvr::test
