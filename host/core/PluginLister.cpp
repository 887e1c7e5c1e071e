/*
 * Keeps one description for each accepted plug-in factory, filled from a throwaway object at
 * registration, and answers name and category queries from those copies. Creating a plug-in looks
 * up its description, then asks the stored factory for a new object. Names are kept unique at
 * registration, which is what lets lookup and removal by name stop at the first match.
 */
#include "host/core/PluginLister.h"

#include <QDebug>

#include <memory>

namespace zvr {

// The lister is built on the first call, so a static initialiser in any library can register
// whatever the initialisation order.
PluginLister* PluginLister::instance() {
  // Never destroyed: factories of other libraries may unregister during static destruction.
  static PluginLister* lister = new PluginLister();
  return lister;
}

void PluginLister::registerPlugin(FactoryInterface* factory) {
  if (factory == nullptr) {
    qWarning() << "PluginLister: refused to register a null factory";
    return;
  }
  // Held by unique_ptr so that every early return below deletes the probe object; a plug-in's
  // constructor must therefore cope with a null context.
  std::unique_ptr<Plugin> plugin(factory->createPluginObject(nullptr));
  if (!plugin) {
    qWarning() << "PluginLister: refused a factory that makes no plug-in object";
    return;
  }
  PluginDescription description;
  description.name = plugin->name();
  if (pluginExists(description.name)) {
    qWarning() << "PluginLister: a plug-in named" << description.name.c_str()
               << "is already registered; the new registration is ignored";
    return;
  }
  description.category = plugin->category();
  description.group = plugin->group();
  description.author = plugin->author();
  description.date = plugin->date();
  description.info = plugin->info();
  description.release = plugin->release();
  description.zavoraRelease = plugin->zavoraRelease();
  description.factory = factory;
  plugins.push_back(std::make_unique<PluginDescription>(description));
}

void PluginLister::removePlugin(const std::string& name) {
  for (auto it = plugins.begin(); it != plugins.end(); ++it)
    if ((*it)->name == name) {
      plugins.erase(it);
      return;
    }
}

void PluginLister::removeFactory(FactoryInterface* factory) {
  // Matched by pointer, not by name: a factory refused as a duplicate also ends up here when
  // destroyed, and must not take away the entry of the one that was accepted.
  for (auto it = plugins.begin(); it != plugins.end(); ++it)
    if ((*it)->factory == factory) {
      plugins.erase(it);
      return;
    }
}

Plugin* PluginLister::getPluginObject(const std::string& name, PluginContext* context) const {
  const PluginDescription* description = getPluginDescription(name);
  return description == nullptr ? nullptr : description->factory->createPluginObject(context);
}

bool PluginLister::pluginExists(const std::string& name) const { return getPluginDescription(name) != nullptr; }

std::vector<std::string> PluginLister::availablePlugins() const {
  std::vector<std::string> names;
  names.reserve(plugins.size());
  for (const auto& description : plugins) names.push_back(description->name);
  return names;
}

std::vector<std::string> PluginLister::availablePlugins(const std::string& category) const {
  std::vector<std::string> names;
  for (const auto& description : plugins)
    if (description->category == category) names.push_back(description->name);
  return names;
}

const PluginDescription* PluginLister::getPluginDescription(const std::string& name) const {
  for (const auto& description : plugins)
    if (description->name == name) return description.get();
  return nullptr;
}

} // namespace zvr
