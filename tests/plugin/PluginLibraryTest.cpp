// The plug-in library as the host sees it: loaded from its file, its exported symbols, what it
// registers and in which order, the three interactors' information and behaviour, the wrappers'
// lazily created interactor, the icon resource, and the release of what they create.
#include "host/core/Graph.h"
#include "host/core/Plugin.h"
#include "host/core/PluginLister.h"
#include "host/gui/InteractorComposite.h"
#include "host/gui/PluginLoader.h"
#include "host/gui/View.h"
#include "host/gui/ViewRegistry.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighter.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QResource>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

namespace zvr {

/// Reads the component's private link to its panel (the class names this struct its friend).
struct NeighborhoodHighlighterTestAccess {
  static NeighborhoodHighlighterConfigWidget* panel(const NeighborhoodHighlighter* h) { return h->configWidget; }
};

namespace {

// Names under which the interactors are registered in the lister, as opposed to the exported
// symbols below.
const char* const MAIN = "NeighborhoodHighlighterInteractor";
const char* const HISTOGRAM = "HistogramNeighborhoodHighlighterInteractor";
const char* const SCATTER = "ScatterPlotNeighborhoodHighlighterInteractor";

// Symbols of the factory objects themselves. Looking one up gives the address of an object, not of
// a function to call.
const char* const MAIN_FACTORY = "NeighborhoodHighlighterInteractorFactoryInitializer";
const char* const SCATTER_FACTORY = "ScatterPlotNeighborhoodHighlighterInteractorFactoryInitializer";
const char* const HISTOGRAM_FACTORY = "HistogramNeighborhoodHighlighterInteractorFactoryInitializer";

// The ":/" prefix makes this a Qt resource path: it resolves only while the library's resource
// data is registered.
const char* const ICON = ":/i_neighborhood_highlighter.png";

/// Loads the library as the viewer does (once per test process), and reaches its symbols.
class PluginLibrary : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    loaded = PluginLoader::loadFile(ZAVORA_HIGHLIGHTER_PLUGIN);
    // RTLD_NOLOAD never loads anything. It answers a handle only if the library is already in the
    // process, so this must follow loadFile(), and a null handle means that the load failed.
    handle = dlopen(ZAVORA_HIGHLIGHTER_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
  }
  // A fatal failure here makes googletest skip the test body, so no test looks up symbols through
  // a null handle.
  void SetUp() override { ASSERT_NE(handle, nullptr) << dlerror(); }

  // Answers null if the library lacks the symbol. A cast from void* adjusts nothing, so the
  // exported object has to begin with its FactoryInterface part.
  static FactoryInterface* factory(const char* symbol) {
    return static_cast<FactoryInterface*>(dlsym(handle, symbol));
  }
  /// A new interactor of the factory exported as `symbol`; the test owns it.
  static std::unique_ptr<Interactor> create(const char* symbol) {
    FactoryInterface* f = factory(symbol);
    EXPECT_NE(f, nullptr) << symbol;
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // above and the caller gets null to check.
    if (f == nullptr) return nullptr;
    Plugin* plugin = f->createPluginObject(nullptr);
    Interactor* interactor = dynamic_cast<Interactor*>(plugin);
    EXPECT_NE(interactor, nullptr) << symbol;
    // After a failed cast the returned pointer would hold null and nobody would own the plug-in,
    // so it is deleted here.
    if (interactor == nullptr) delete plugin;
    return std::unique_ptr<Interactor>(interactor);
  }
  static std::unique_ptr<Interactor> wrapper(const char* symbol) { return create(symbol); }
  /// The interactor a wrapper created (its child), or null.
  static Interactor* wrapped(Interactor* wrapper) {
    // Null until the first forwarded call. Only direct children are searched, so interactors
    // nested deeper are not mistaken for the wrapped one.
    return wrapper->findChild<Interactor*>(QString(), Qt::FindDirectChildrenOnly);
  }

  static PluginLoader::Result loaded;
  static void* handle;
};
PluginLoader::Result PluginLibrary::loaded;
void* PluginLibrary::handle = nullptr;

/// Counts the objects the lister makes under the main interactor's name, by standing in for
/// its factory (and delegating to it) for the test's duration.
class CountingFactory : public FactoryInterface {
public:
  // The real entry goes first to free the name. Registering makes one object to read its
  // information, and since that call is delegated, this factory ends up under the main
  // interactor's name. That probe is then taken out of the count.
  explicit CountingFactory(FactoryInterface* real) : real(real) {
    PluginLister::instance()->removePlugin(MAIN);
    PluginLister::instance()->registerPlugin(this);
    made = 0; // the lister's probe while registering
  }
  ~CountingFactory() override {
    // The lister must drop its pointer to this object before it dies. The real factory then goes
    // back in, so later tests find the main interactor again.
    PluginLister::instance()->removeFactory(this);
    PluginLister::instance()->registerPlugin(real);
  }
  // Counts only what is made through the lister. Objects that create() makes from the exported
  // factory bypass it.
  Plugin* createPluginObject(PluginContext* context) override {
    ++made;
    return real->createPluginObject(context);
  }
  // Not owned: it is the object exported by the library.
  FactoryInterface* real;
  int made = 0;
};

// ---- the library file and its symbols ------------------------------------------------------

TEST_F(PluginLibrary, IsTheViewersPluginFileAndRegistersTheThreeInteractorsInOrder) {
  const QFileInfo file(ZAVORA_HIGHLIGHTER_PLUGIN);
  EXPECT_EQ(file.fileName(), "libneighborhoodhighlighterinteractor-4.0.0.so");
  EXPECT_EQ(file.dir().dirName(), "plugins");
  EXPECT_TRUE(loaded.failures.empty());
  EXPECT_EQ(loaded.loadedFiles.size(), 1);
  EXPECT_EQ(loaded.registeredPlugins, (QStringList{MAIN, SCATTER, HISTOGRAM}));

  // The lister's order, among whatever else is registered.
  const std::vector<std::string> names = PluginLister::instance()->availablePlugins();
  const auto main = std::find(names.begin(), names.end(), MAIN);
  ASSERT_NE(main, names.end());
  // The two bounds together fix the distance at exactly 3. The main interactor and its two
  // wrappers are thus the last three entries, and main + 1 and main + 2 can be read without
  // passing the end.
  ASSERT_LE(std::distance(main, names.end()), 3);
  ASSERT_GE(std::distance(main, names.end()), 3);
  EXPECT_EQ(*(main + 1), SCATTER);
  EXPECT_EQ(*(main + 2), HISTOGRAM);
  for (const char* name : {MAIN, SCATTER, HISTOGRAM})
    EXPECT_EQ(PluginLister::instance()->getPluginDescription(name)->category, "Interactor") << name;
}

TEST_F(PluginLibrary, ExportsTheFactoriesAndResourceFunctionsUnderTheirNames) {
  const struct {
    const char* symbol;
    const char* pluginName;
  } factories[] = {{MAIN_FACTORY, MAIN}, {SCATTER_FACTORY, SCATTER}, {HISTOGRAM_FACTORY, HISTOGRAM}};
  for (const auto& f : factories) {
    std::unique_ptr<Interactor> interactor = create(f.symbol);
    ASSERT_NE(interactor, nullptr) << f.symbol;
    EXPECT_EQ(interactor->name(), f.pluginName);
    // The lister makes its objects with the exported instance itself.
    EXPECT_EQ(PluginLister::instance()->getPluginDescription(f.pluginName)->factory, factory(f.symbol));
  }
  // The resource functions are plain C++ functions taking nothing (Itanium names).
  using ResourceFunction = int (*)();
  // In the mangled name, 46 is the length of the identifier that follows and the final v stands
  // for an empty parameter list. Renaming the resource changes both the length and the symbol; the
  // cleanup function's prefix is three letters longer, hence 49.
  auto init = reinterpret_cast<ResourceFunction>(dlsym(handle, "_Z46qInitResources_NeighborhoodHighlighterResourcev"));
  auto cleanup =
      reinterpret_cast<ResourceFunction>(dlsym(handle, "_Z49qCleanupResources_NeighborhoodHighlighterResourcev"));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(cleanup, nullptr);
  // Has to hold first, otherwise the absence checked after the cleanup would prove nothing.
  ASSERT_TRUE(QFile::exists(ICON));
  // Registered once at load: one cleanup removes it, one init brings it back.
  EXPECT_EQ(cleanup(), 1);
  EXPECT_FALSE(QFile::exists(ICON));
  // Also restores the icon for later tests in the same process that read it.
  EXPECT_EQ(init(), 1);
  EXPECT_TRUE(QFile::exists(ICON));
}

// ---- plug-in information -------------------------------------------------------------------

struct Information {
  // Exported factory symbol from which the test makes the interactor.
  const char* symbol;
  const char* name;
  const char* date;
  const char* zavoraRelease;
  // The one view name that isCompatible() accepts.
  const char* acceptedView;
};

// Found by googletest through argument-dependent lookup, so it must stay in the namespace of
// Information. Failure messages then show the plug-in's name instead of the raw bytes of the
// struct.
void PrintTo(const Information& i, std::ostream* out) { *out << i.name; }

// PluginLibrary already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PluginInformation : public PluginLibrary, public ::testing::WithParamInterface<Information> {};

TEST_P(PluginInformation, IsExactlyAsPublished) {
  const Information& expected = GetParam();
  std::unique_ptr<Interactor> interactor = create(expected.symbol);
  ASSERT_NE(interactor, nullptr);
  EXPECT_EQ(interactor->name(), expected.name);
  EXPECT_EQ(interactor->author(), "Zavora developers");
  EXPECT_EQ(interactor->date(), expected.date);
  EXPECT_EQ(interactor->info(), "Node neighborhood highlighter");
  EXPECT_EQ(interactor->release(), "1.0");
  EXPECT_EQ(interactor->zavoraRelease(), expected.zavoraRelease);
  // Major and minor are the first two parts of a release: "1.0" gives "1" and "0", and both "4.0"
  // and "4.0.0" give "4" and "0".
  EXPECT_EQ(interactor->major(), "1");
  EXPECT_EQ(interactor->minor(), "0");
  EXPECT_EQ(interactor->zavoraMajor(), "4");
  EXPECT_EQ(interactor->zavoraMinor(), "0");
  EXPECT_EQ(interactor->icon(), ":/zavora/gui/icons/32/plugin_interactor.png");
  EXPECT_EQ(interactor->category(), "Interactor");
  // The wrappers forward group() and priority() to the main interactor, so for them these two
  // checks need it registered in the lister.
  EXPECT_EQ(interactor->group(), "Navigation");
  EXPECT_EQ(interactor->priority(), 0u);
  // What the lister read at registration is what the interactor answers.
  const PluginDescription* description = PluginLister::instance()->getPluginDescription(expected.name);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->date, expected.date);
  EXPECT_EQ(description->zavoraRelease, expected.zavoraRelease);
  // The wrappers can have this group in their descriptions only if the main interactor was already
  // registered when the lister probed them, which is why the registration order matters.
  EXPECT_EQ(description->group, "Navigation");
}

TEST_P(PluginInformation, AcceptsOnlyItsOwnViewNameExactly) {
  const Information& expected = GetParam();
  std::unique_ptr<Interactor> interactor = create(expected.symbol);
  ASSERT_NE(interactor, nullptr);
  const std::string accepted = expected.acceptedView;
  // Eleven candidates, of which exactly one equals the accepted name. The others are the other
  // views' names and near misses: a space added at either end, the last letter missing, other
  // capitals, nothing at all. The last one has a zero character appended, which a comparison of C
  // strings would overlook but std::string does not.
  const std::string views[] = {"Node Link Diagram view", "Histogram view", "Scatter Plot 2D view",
                               accepted + " ",  " " + accepted, accepted.substr(0, accepted.size() - 1),
                               "node link diagram view", "Histogram View", "SCATTER PLOT 2D VIEW",
                               "", accepted + '\0'};
  for (const std::string& view : views)
    EXPECT_EQ(interactor->isCompatible(view), view == accepted) << '"' << view << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Interactors, PluginInformation,
    ::testing::Values(Information{MAIN_FACTORY, MAIN, "19/05/2009", "4.0", "Node Link Diagram view"},
                      Information{HISTOGRAM_FACTORY, HISTOGRAM, "02/04/09", "4.0.0", "Histogram view"},
                      Information{SCATTER_FACTORY, SCATTER, "02/04/09", "4.0.0", "Scatter Plot 2D view"}),
    [](const ::testing::TestParamInfo<Information>& info) { return std::string(info.param.name); });

// ---- the main interactor --------------------------------------------------------------------

TEST_F(PluginLibrary, ConstructMakesThePanelThenTheNavigatorThenTheHighlighter) {
  std::unique_ptr<Interactor> interactor = create(MAIN_FACTORY);
  auto* composite = dynamic_cast<GLInteractorComposite*>(interactor.get());
  ASSERT_NE(composite, nullptr);
  // Creating the interactor builds neither panel nor components; that is left to construct().
  EXPECT_EQ(interactor->configurationWidget(), nullptr);
  EXPECT_TRUE(composite->components().empty());

  interactor->construct();
  QWidget* panel = interactor->configurationWidget();
  ASSERT_NE(panel, nullptr);
  // Without a parent, no other widget will delete the panel, so its release falls to the
  // interactor.
  EXPECT_EQ(panel->parent(), nullptr);
  ASSERT_EQ(composite->components().size(), 2u);
  // The navigator comes at index 0 and the highlighter at index 1. The cast below and the release
  // test further down rely on these positions.
  EXPECT_STREQ(composite->components()[0]->metaObject()->className(), "zvr::MousePanNZoomNavigator");
  EXPECT_STREQ(composite->components()[1]->metaObject()->className(), "zvr::NeighborhoodHighlighter");
  auto* highlighter = static_cast<NeighborhoodHighlighter*>(composite->components()[1]);
  EXPECT_EQ(static_cast<QWidget*>(NeighborhoodHighlighterTestAccess::panel(highlighter)), panel);

  // A second call changes nothing.
  interactor->construct();
  EXPECT_EQ(composite->components().size(), 2u);
  EXPECT_EQ(interactor->configurationWidget(), panel);
}

TEST_F(PluginLibrary, TheActionShowsTheEmbeddedIconAndTheToolsText) {
  std::unique_ptr<Interactor> interactor = create(MAIN_FACTORY);
  QAction* action = interactor->action();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), "Highlight node neighborhood");
  ASSERT_FALSE(action->icon().isNull());
  // An icon made from a pixmap reports that pixmap's size, so finding 409 by 393 shows that the
  // embedded picture was really loaded.
  EXPECT_TRUE(action->icon().availableSizes().contains(QSize(409, 393)));
}

// ---- the wrappers ---------------------------------------------------------------------------

class Wrappers : public PluginLibrary, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    PluginLibrary::SetUp();
    // Installed before a test makes its wrapper, so that the creation of the wrapped interactor
    // goes through the counter.
    counting = std::make_unique<CountingFactory>(factory(MAIN_FACTORY));
  }
  // The wrappers are locals of the test body and are gone by now. Resetting the counter puts the
  // real factory back before the next test.
  void TearDown() override { counting.reset(); }
  std::unique_ptr<CountingFactory> counting;
};

TEST_P(Wrappers, TheirOwnInformationNeverCreatesTheWrappedInteractor) {
  std::unique_ptr<Interactor> w = wrapper(GetParam());
  ASSERT_NE(w, nullptr);
  // The answers are dropped on purpose: what matters is that none of these calls makes the counter
  // move.
  w->name();
  w->author();
  w->date();
  w->info();
  w->release();
  w->zavoraRelease();
  w->isCompatible("Histogram view");
  w->icon();
  w->category();
  QObject target;
  QEvent event(QEvent::User);
  EXPECT_FALSE(w->eventFilter(&target, &event));
  EXPECT_EQ(counting->made, 0);
}

TEST_P(Wrappers, TheFirstForwardedCallCreatesTheWrappedInteractorOnce) {
  std::unique_ptr<Interactor> w = wrapper(GetParam());
  EXPECT_EQ(wrapped(w.get()), nullptr);
  // A forwarded call, so it makes the wrapper fetch the main interactor from the lister, which
  // raises the count from 0 to 1.
  EXPECT_EQ(w->priority(), 0u);
  EXPECT_EQ(counting->made, 1);
  Interactor* component = wrapped(w.get());
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->name(), MAIN);
  EXPECT_EQ(w->priority(), 0u);
  w->action();
  w->configurationWidget();
  // Later forwarded calls reuse the same child, so the count stays at 1.
  EXPECT_EQ(wrapped(w.get()), component);
  EXPECT_EQ(counting->made, 1);
  // The same tool in every view: the wrapped interactor's action.
  EXPECT_EQ(w->action(), component->action());
  EXPECT_EQ(w->action()->text(), "Highlight node neighborhood");
}

TEST_P(Wrappers, TwoWrappersHaveTheirOwnInteractorsAndPanels) {
  std::unique_ptr<Interactor> first = wrapper(GetParam());
  std::unique_ptr<Interactor> second = wrapper(GetParam());
  EXPECT_EQ(first->configurationWidget(), nullptr); // the wrapped construct() has not run
  first->construct();
  second->construct();
  // One interactor for each wrapper: construct() on the first reuses whatever its earlier panel
  // query created.
  EXPECT_EQ(counting->made, 2);
  ASSERT_NE(first->configurationWidget(), nullptr);
  ASSERT_NE(second->configurationWidget(), nullptr);
  EXPECT_NE(first->configurationWidget(), second->configurationWidget());
  Interactor* a = wrapped(first.get());
  Interactor* b = wrapped(second.get());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // The wrapper has no panel of its own but answers the one of its wrapped interactor.
  EXPECT_EQ(first->configurationWidget(), a->configurationWidget());
  EXPECT_NE(first->action(), second->action());
}

TEST_P(Wrappers, ForwardTheViewTheInstallationAndTheCursor) {
  std::unique_ptr<Interactor> w = wrapper(GetParam());
  w->construct();
  auto* component = dynamic_cast<InteractorComposite*>(wrapped(w.get()));
  ASSERT_NE(component, nullptr);
  QWidget target;
  w->install(&target);
  EXPECT_EQ(component->installedTarget(), &target);
  w->undoIsDone();
  EXPECT_EQ(component->installedTarget(), &target);
  // `target` is declared after the wrapper and so is destroyed before it. Uninstalling first makes
  // the component let go of the widget while it still exists.
  w->uninstall();
  EXPECT_EQ(component->installedTarget(), nullptr);
  EXPECT_EQ(w->view(), nullptr);
  EXPECT_EQ(w->cursor().shape(), component->cursor().shape());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Wrappers, ::testing::Values(HISTOGRAM_FACTORY, SCATTER_FACTORY),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Nine letters are enough to tell the kinds apart: "Histogram" and
                           // "ScatterPl".
                           return std::string(info.param).substr(0, 9);
                         });

// Without a main interactor in the lister, every forwarded call answers a neutral value; once it
// is registered again, the next call creates it.
TEST_F(PluginLibrary, AWrapperWithoutAnInteractorToWrapAnswersNeutralValues) {
  for (const char* symbol : {HISTOGRAM_FACTORY, SCATTER_FACTORY}) {
    // Repeated in each round, because the end of the previous round registers the main interactor
    // again.
    PluginLister::instance()->removePlugin(MAIN);
    // Made straight from the exported factory, so the wrapper itself does not depend on the
    // lister's content.
    std::unique_ptr<Interactor> w = wrapper(symbol);
    QWidget target;
    // These five calls have nothing to answer. With no interactor to forward to, they only have to
    // return without crashing.
    w->construct();
    w->setView(nullptr);
    w->install(&target);
    w->undoIsDone();
    w->uninstall();
    EXPECT_EQ(w->configurationWidget(), nullptr) << symbol;
    EXPECT_EQ(w->priority(), 0u);
    EXPECT_EQ(w->action(), nullptr);
    EXPECT_EQ(w->view(), nullptr);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w->group(), "");
    // The failed attempts leave no child behind.
    EXPECT_EQ(wrapped(w.get()), nullptr);

    // A wrapper does not remember that it failed: its next forwarded call asks the lister again.
    // Registering here also leaves the lister complete for the tests that follow.
    PluginLister::instance()->registerPlugin(factory(MAIN_FACTORY));
    ASSERT_NE(w->action(), nullptr);
    EXPECT_EQ(w->group(), "Navigation");
  }
}

// ---- nothing leaks ----------------------------------------------------------------------------

TEST_F(PluginLibrary, TheMainInteractorReleasesItsPanel) {
  std::unique_ptr<Interactor> interactor = create(MAIN_FACTORY);
  interactor->construct();
  // A QPointer turns null when its object is destroyed, so it can still be examined after the
  // interactor is gone.
  QPointer<QWidget> panel = interactor->configurationWidget();
  QPointer<QObject> highlighter = dynamic_cast<InteractorComposite*>(interactor.get())->components()[1];
  interactor.reset();
  EXPECT_TRUE(panel.isNull());
  EXPECT_TRUE(highlighter.isNull());
}

// A host that reparented the panel and deleted its holder first: no second delete.
TEST_F(PluginLibrary, APanelDeletedByItsHostIsNotDeletedAgain) {
  std::unique_ptr<Interactor> interactor = create(MAIN_FACTORY);
  interactor->construct();
  auto holder = std::make_unique<QWidget>();
  QPointer<QWidget> panel = interactor->configurationWidget();
  // The holder now owns the panel and deletes it along with its other children.
  panel->setParent(holder.get());
  holder.reset();
  EXPECT_TRUE(panel.isNull());
  // The interactor has to notice the deletion and answer null instead of a dangling pointer.
  EXPECT_EQ(interactor->configurationWidget(), nullptr);
  // A second delete of the panel would happen here.
  interactor.reset();
}

TEST_F(PluginLibrary, AWrapperReleasesTheInteractorItCreated) {
  for (const char* symbol : {HISTOGRAM_FACTORY, SCATTER_FACTORY}) {
    std::unique_ptr<Interactor> w = wrapper(symbol);
    w->construct();
    QPointer<QObject> component = wrapped(w.get());
    QPointer<QWidget> panel = w->configurationWidget();
    ASSERT_FALSE(component.isNull());
    ASSERT_FALSE(panel.isNull());
    // Deleting the wrapper deletes its child interactor, which in turn has to release its
    // parentless panel.
    w.reset();
    EXPECT_TRUE(component.isNull()) << symbol;
    EXPECT_TRUE(panel.isNull()) << symbol;
  }
}

// ---- in the views ----------------------------------------------------------------------------

// Each view offers exactly its own tool, with the tool's action; hovering and clicking a view
// that shows no plot (no numeric property) neither crashes nor builds anything.
TEST_F(PluginLibrary, EachViewOffersItsOwnToolWhichSurvivesAViewWithoutPlot) {
  const struct {
    const char* view;
    const char* tool;
  } cases[] = {{"Node Link Diagram view", MAIN}, {"Histogram view", HISTOGRAM}, {"Scatter Plot 2D view", SCATTER}};
  // Declared outside the loop so that it outlives each view that shows it.
  std::unique_ptr<Graph> graph(newGraph());
  graph->addNode();
  graph->addNode();
  for (const auto& c : cases) {
    std::unique_ptr<View> view(ViewRegistry::instance()->createView(c.view));
    ASSERT_NE(view, nullptr) << c.view;
    view->widget()->resize(300, 200);
    view->widget()->show();
    // Waits until the window system has really shown the window, so that the events and the
    // drawing below reach a visible view.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->widget()));
    view->setGraph(graph.get());
    view->loadInteractors();
    std::vector<Interactor*> tools;
    // A view may offer other tools as well, and some may have no action, hence the null check
    // before the text is read. Exactly one match shows that the two tools meant for other views
    // were turned away.
    for (Interactor* interactor : view->interactors())
      if (interactor->action() && interactor->action()->text() == "Highlight node neighborhood") tools.push_back(interactor);
    ASSERT_EQ(tools.size(), 1u) << c.view;
    EXPECT_EQ(tools[0]->name(), c.tool);
    // A tool has no panel before construct(), so a panel here shows that loading the interactors
    // also constructed them.
    ASSERT_NE(tools[0]->configurationWidget(), nullptr) << c.view;
    view->setActiveInteractor(tools[0]);
    auto* target = qobject_cast<QWidget*>(view->interactorTarget());
    ASSERT_NE(target, nullptr);
    // The centre of the 300 by 200 view and a point near its corner.
    for (const QPoint& at : {QPoint(150, 100), QPoint(10, 10)}) {
      // Sent, not QTest::mouseMove: that warps the shared test display's pointer, which moves
      // over other tests' windows.
      QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &move);
      QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Drawn after the events, so that anything they left behind has to survive a repaint too.
    view->draw();
  }
}

// ---- the icon resource --------------------------------------------------------------------------

TEST_F(PluginLibrary, TheIconIsAnUncompressed409By393RgbPngWithoutAlpha) {
  QResource resource(ICON);
  ASSERT_TRUE(resource.isValid());
  // Concerns how the resource compiler stored the file, not the compression that PNG uses inside.
  EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);

  QFile file(ICON);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The 8-byte signature plus the whole IHDR chunk: 4 bytes of length, 4 of type, 13 of data and 4
  // of checksum make 33. The fixed offsets below, up to 28, are then within the data.
  ASSERT_GE(bytes.size(), 33);
  // Plain char may be signed, so a byte such as 0x99 would turn negative and spoil the sums
  // without this cast.
  auto u8 = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
  // PNG stores integers with the highest byte first: 00 00 01 99 in hexadecimal gives 256 + 153 =
  // 409.
  auto u32 = [&u8](int i) { return (u8(i) << 24) | (u8(i + 1) << 16) | (u8(i + 2) << 8) | u8(i + 3); };
  EXPECT_EQ(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
  // The chunk type follows the 8-byte signature and the 4-byte length, hence offset 12.
  EXPECT_EQ(bytes.mid(12, 4), QByteArray("IHDR"));
  EXPECT_EQ(u32(16), 409u);  // width
  EXPECT_EQ(u32(20), 393u);  // height
  EXPECT_EQ(u8(24), 8);      // bits per channel
  EXPECT_EQ(u8(25), 2);      // colour type: RGB, no alpha, no palette
  EXPECT_EQ(u8(28), 0);      // not interlaced

  const QImage image(ICON);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(409, 393));
  EXPECT_FALSE(image.hasAlphaChannel());
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  // A real picture, not a flat fill: the blue central node in the middle, a light corner.
  const QRgb centre = image.pixel(204, 196);
  // The pixel is the middle of the picture, 409 / 2 and 393 / 2 rounded down. A grey has equal
  // channels, so a lead of more than 80 for blue over red rules it out.
  EXPECT_GT(qBlue(centre), qRed(centre) + 80);
  // Columns run from 0 to 408, so this pixel lies close to the right edge, about halfway down.
  EXPECT_GT(qGray(image.pixel(404, 200)), 200);
}

} // namespace
} // namespace zvr
