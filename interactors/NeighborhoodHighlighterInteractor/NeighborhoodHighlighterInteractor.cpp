// Initialisation order. Static objects of one translation unit are constructed in the order of
// their definitions, so this file alone fixes what happens when the library loads:
//   1. the resource collection is registered (below, before any include: the host's
//      Interactor.h defines the category string of the next step);
//   2. INTERACTOR_CATEGORY is built (Interactor.h);
//   3. the factories register, main, scatter plot, histogram (end of this file). The lister
//      makes one interactor of each to read its information, and the main interactor's icon
//      comes from the collection, so the collection must already be there.
// The resource compiler's own initialiser registers the same collection again from another
// file; the toolkit keeps one registration per collection, so it ends up registered once.

int qInitResources_NeighborhoodHighlighterResource();
int qCleanupResources_NeighborhoodHighlighterResource();

namespace {
struct ResourceRegistration {
  ResourceRegistration() { qInitResources_NeighborhoodHighlighterResource(); }
  ~ResourceRegistration() { qCleanupResources_NeighborhoodHighlighterResource(); }
} resourceRegistration;
} // namespace

#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterInteractor.h"

#include "host/core/PluginLister.h"
#include "host/gui/MousePanNZoomNavigator.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighter.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

namespace zvr {

namespace {

const char* const MAIN_INTERACTOR_NAME = "NeighborhoodHighlighterInteractor";
const char* const AUTHOR = "Zavora developers";
const char* const INFO = "Node neighborhood highlighter";
const char* const RELEASE = "1.0";
const char* const GROUP = "Navigation";

// The toolkit aborts when a pixmap is made without a GUI application object, which is the
// case while a library linked into a program loads, or when the lister probes the factories
// of a library opened before the application object. Such an interactor only answers its
// information and gets an empty icon.
QIcon toolIcon() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return QIcon();
  return QIcon(":/i_neighborhood_highlighter.png");
}

} // namespace

// --- NeighborhoodHighlighterInteractor ---

NeighborhoodHighlighterInteractor::NeighborhoodHighlighterInteractor(const PluginContext*)
    : GLInteractorComposite(toolIcon(), "Highlight node neighborhood") {}

NeighborhoodHighlighterInteractor::~NeighborhoodHighlighterInteractor() {
  // Stop the components first so that no event reaches the highlighter while its panel goes.
  uninstall();
  delete configWidget.data();
}

bool NeighborhoodHighlighterInteractor::isCompatible(const std::string& viewName) const {
  return viewName == "Node Link Diagram view";
}

QWidget* NeighborhoodHighlighterInteractor::configurationWidget() const { return configWidget.data(); }

unsigned int NeighborhoodHighlighterInteractor::priority() const { return 0; }

void NeighborhoodHighlighterInteractor::construct() {
  // A second call would stack a second navigator and highlighter and orphan the first panel.
  if (constructed) return;
  constructed = true;
  configWidget = new NeighborhoodHighlighterConfigWidget(nullptr);
  push_back(new MousePanNZoomNavigator());
  NeighborhoodHighlighter* highlighter = new NeighborhoodHighlighter();
  highlighter->setConfigWidget(configWidget.data());
  push_back(highlighter);
}

std::string NeighborhoodHighlighterInteractor::name() const { return MAIN_INTERACTOR_NAME; }
std::string NeighborhoodHighlighterInteractor::group() const { return GROUP; }
std::string NeighborhoodHighlighterInteractor::author() const { return AUTHOR; }
std::string NeighborhoodHighlighterInteractor::date() const { return "19/05/2009"; }
std::string NeighborhoodHighlighterInteractor::info() const { return INFO; }
std::string NeighborhoodHighlighterInteractor::release() const { return RELEASE; }
std::string NeighborhoodHighlighterInteractor::zavoraRelease() const { return "4.0"; }

// --- NeighborhoodHighlighterInteractorWrapper ---

NeighborhoodHighlighterInteractorWrapper::NeighborhoodHighlighterInteractorWrapper() = default;

NeighborhoodHighlighterInteractorWrapper::~NeighborhoodHighlighterInteractorWrapper() {
  delete _component;
  _component = nullptr;
}

Interactor* NeighborhoodHighlighterInteractorWrapper::getComponent() const {
  if (_component != nullptr) return _component;
  Plugin* plugin = PluginLister::instance()->getPluginObject(MAIN_INTERACTOR_NAME, nullptr);
  _component = dynamic_cast<Interactor*>(plugin);
  if (_component == nullptr) {
    delete plugin;
    return nullptr;
  }
  // A child, so that it can be found from the wrapper (findChild) and goes with it.
  _component->setParent(const_cast<NeighborhoodHighlighterInteractorWrapper*>(this));
  return _component;
}

QWidget* NeighborhoodHighlighterInteractorWrapper::configurationWidget() const {
  Interactor* component = getComponent();
  return component == nullptr ? nullptr : component->configurationWidget();
}

unsigned int NeighborhoodHighlighterInteractorWrapper::priority() const {
  Interactor* component = getComponent();
  return component == nullptr ? 0 : component->priority();
}

QAction* NeighborhoodHighlighterInteractorWrapper::action() const {
  Interactor* component = getComponent();
  return component == nullptr ? nullptr : component->action();
}

View* NeighborhoodHighlighterInteractorWrapper::view() const {
  Interactor* component = getComponent();
  return component == nullptr ? nullptr : component->view();
}

QCursor NeighborhoodHighlighterInteractorWrapper::cursor() const {
  Interactor* component = getComponent();
  return component == nullptr ? QCursor() : component->cursor();
}

void NeighborhoodHighlighterInteractorWrapper::construct() {
  if (Interactor* component = getComponent()) component->construct();
}

void NeighborhoodHighlighterInteractorWrapper::setView(View* view) {
  if (Interactor* component = getComponent()) component->setView(view);
}

void NeighborhoodHighlighterInteractorWrapper::install(QObject* target) {
  if (Interactor* component = getComponent()) component->install(target);
}

void NeighborhoodHighlighterInteractorWrapper::uninstall() {
  if (Interactor* component = getComponent()) component->uninstall();
}

void NeighborhoodHighlighterInteractorWrapper::undoIsDone() {
  if (Interactor* component = getComponent()) component->undoIsDone();
}

std::string NeighborhoodHighlighterInteractorWrapper::group() const {
  Interactor* component = getComponent();
  return component == nullptr ? std::string() : component->group();
}

std::string NeighborhoodHighlighterInteractorWrapper::author() const { return AUTHOR; }
std::string NeighborhoodHighlighterInteractorWrapper::date() const { return "02/04/09"; }
std::string NeighborhoodHighlighterInteractorWrapper::info() const { return INFO; }
std::string NeighborhoodHighlighterInteractorWrapper::release() const { return RELEASE; }
std::string NeighborhoodHighlighterInteractorWrapper::zavoraRelease() const { return "4.0.0"; }

// --- The two wrappers ---

HistogramNeighborhoodHighlighterInteractor::HistogramNeighborhoodHighlighterInteractor(const PluginContext*) {}
HistogramNeighborhoodHighlighterInteractor::~HistogramNeighborhoodHighlighterInteractor() = default;

bool HistogramNeighborhoodHighlighterInteractor::isCompatible(const std::string& viewName) const {
  return viewName == "Histogram view";
}

std::string HistogramNeighborhoodHighlighterInteractor::name() const {
  return "HistogramNeighborhoodHighlighterInteractor";
}

ScatterPlotNeighborhoodHighlighterInteractor::ScatterPlotNeighborhoodHighlighterInteractor(const PluginContext*) {}
ScatterPlotNeighborhoodHighlighterInteractor::~ScatterPlotNeighborhoodHighlighterInteractor() = default;

bool ScatterPlotNeighborhoodHighlighterInteractor::isCompatible(const std::string& viewName) const {
  return viewName == "Scatter Plot 2D view";
}

std::string ScatterPlotNeighborhoodHighlighterInteractor::name() const {
  return "ScatterPlotNeighborhoodHighlighterInteractor";
}

// --- Factories ---
// Unregistering in the destructor keeps the lister from holding a dangling factory once the
// library is unloaded; at process exit it is harmless (the lister is never destroyed).

NeighborhoodHighlighterInteractorFactory::NeighborhoodHighlighterInteractorFactory() {
  PluginLister::instance()->registerPlugin(this);
}
NeighborhoodHighlighterInteractorFactory::~NeighborhoodHighlighterInteractorFactory() {
  PluginLister::instance()->removeFactory(this);
}
Plugin* NeighborhoodHighlighterInteractorFactory::createPluginObject(PluginContext* context) {
  return new NeighborhoodHighlighterInteractor(context);
}

HistogramNeighborhoodHighlighterInteractorFactory::HistogramNeighborhoodHighlighterInteractorFactory() {
  PluginLister::instance()->registerPlugin(this);
}
HistogramNeighborhoodHighlighterInteractorFactory::~HistogramNeighborhoodHighlighterInteractorFactory() {
  PluginLister::instance()->removeFactory(this);
}
Plugin* HistogramNeighborhoodHighlighterInteractorFactory::createPluginObject(PluginContext* context) {
  return new HistogramNeighborhoodHighlighterInteractor(context);
}

ScatterPlotNeighborhoodHighlighterInteractorFactory::ScatterPlotNeighborhoodHighlighterInteractorFactory() {
  PluginLister::instance()->registerPlugin(this);
}
ScatterPlotNeighborhoodHighlighterInteractorFactory::~ScatterPlotNeighborhoodHighlighterInteractorFactory() {
  PluginLister::instance()->removeFactory(this);
}
Plugin* ScatterPlotNeighborhoodHighlighterInteractorFactory::createPluginObject(PluginContext* context) {
  return new ScatterPlotNeighborhoodHighlighterInteractor(context);
}

} // namespace zvr

// Definition order is registration order: main, scatter plot, histogram.
extern "C" {
Q_DECL_EXPORT zvr::NeighborhoodHighlighterInteractorFactory NeighborhoodHighlighterInteractorFactoryInitializer;
Q_DECL_EXPORT zvr::ScatterPlotNeighborhoodHighlighterInteractorFactory
    ScatterPlotNeighborhoodHighlighterInteractorFactoryInitializer;
Q_DECL_EXPORT zvr::HistogramNeighborhoodHighlighterInteractorFactory
    HistogramNeighborhoodHighlighterInteractorFactoryInitializer;
}
