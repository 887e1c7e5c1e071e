/*
 * Packages the pan-and-zoom component as a plug-in with an open-hand cursor and provides the
 * function that registers it. The component is created in construct(), not in the constructor, so
 * an instance made just for its plug-in information carries none.
 */
#include "host/gui/NavigationInteractor.h"

#include "host/core/PluginLister.h"
#include "host/gui/MousePanNZoomNavigator.h"
#include "host/gui/ViewRegistry.h"

#include <QIcon>

namespace zvr {

NavigationInteractor::NavigationInteractor(const PluginContext*)
    : GLInteractorComposite(QIcon(":/zavora/gui/icons/32/navigation.png"), QObject::tr("Navigate in graph")) {
  setCursorShape(Qt::OpenHandCursor);
}

NavigationInteractor::~NavigationInteractor() = default;

bool NavigationInteractor::isCompatible(const std::string& viewName) const {
  // Accepts every view known to the registry at the time of the call.
  return ViewRegistry::instance()->hasView(viewName);
}

unsigned int NavigationInteractor::priority() const { return 5; }

void NavigationInteractor::construct() {
  // The check keeps a repeated call from adding a second navigator.
  if (components().empty()) push_back(new MousePanNZoomNavigator());
}

std::string NavigationInteractor::name() const { return NAME; }
std::string NavigationInteractor::group() const { return "Navigation"; }
std::string NavigationInteractor::author() const { return "Zavora"; }
std::string NavigationInteractor::date() const { return "20/12/2026"; }
std::string NavigationInteractor::info() const { return "Pan and zoom"; }
std::string NavigationInteractor::release() const { return "1.0"; }

void registerHostInteractors() {
  // Repeated calls create one factory at most, and none while a plug-in of that name is already
  // listed.
  static PluginFactory<NavigationInteractor>* factory = nullptr;
  if (!factory && !PluginLister::instance()->pluginExists(NavigationInteractor::NAME))
    factory = new PluginFactory<NavigationInteractor>(); // registers itself; lives with the process
}

} // namespace zvr
