/*
 * Keeps plug-in descriptions in a vector that owns them in registration order, and in a name index
 * of plain pointers to the same objects, so every addition or removal has to touch both.
 * Registration reads a trial object's information into a description; creating a plug-in later
 * goes from name to description to factory. During a hold, registrations wait in a separate list,
 * and whoever takes them must register them again for their names to be found.
 */
#include "host/core/PluginLister.h"

#include <QDebug>

#include <memory>

namespace zvr {

PluginLister* PluginLister::instance() {
  // Never destroyed: factories of other libraries may unregister during static destruction.
  static PluginLister* lister = new PluginLister();
  return lister;
}

const PluginDescription* PluginLister::registerPlugin(FactoryInterface* factory, PluginBuildStamp stamp) {
  if (factory == nullptr) {
    qWarning() << "PluginLister: refused to register a null factory";
    return nullptr;
  }
  if (holding) {
    held.push_back({factory, stamp});
    return nullptr;
  }
  // The trial object is deleted on every way out, exceptions included; nothing is stored until all
  // its information has been read.
  std::unique_ptr<Plugin> plugin(factory->createPluginObject(nullptr));
  if (!plugin) {
    qWarning() << "PluginLister: refused a factory that makes no plug-in object";
    return nullptr;
  }
  auto description = std::make_unique<PluginDescription>();
  description->name = plugin->name();
  if (pluginExists(description->name)) {
    qWarning() << "PluginLister: a plug-in named" << description->name.c_str()
               << "is already registered; the new registration is ignored";
    return nullptr;
  }
  description->category = plugin->category();
  description->group = plugin->group();
  description->author = plugin->author();
  description->date = plugin->date();
  description->info = plugin->info();
  description->release = plugin->release();
  description->zavoraRelease = plugin->zavoraRelease();
  description->factory = factory;
  // The index keeps the raw address, which stays good because moving the unique_ptr into the
  // vector does not move the description itself.
  byName.emplace(description->name, description.get());
  plugins.push_back(std::move(description));
  return plugins.back().get();
}

void PluginLister::holdRegistrations() { holding = true; }

std::vector<HeldRegistration> PluginLister::takeHeldRegistrations() {
  // The hold ends first, so that passing the taken entries back to registerPlugin() registers them
  // instead of holding them again.
  holding = false;
  std::vector<HeldRegistration> taken;
  taken.swap(held);
  return taken;
}

void PluginLister::removePlugin(const std::string& name) {
  for (auto it = plugins.begin(); it != plugins.end(); ++it)
    if ((*it)->name == name) {
      byName.erase(name);
      plugins.erase(it);
      return;
    }
}

void PluginLister::removeFactory(FactoryInterface* factory) {
  // A library unloaded while its registrations are held takes them with it.
  for (auto it = held.begin(); it != held.end(); ++it)
    if (it->factory == factory) {
      held.erase(it);
      return;
    }
  // Matching by factory, not name, matters for duplicates: if a second factory for "A" was
  // refused, its destructor finds nothing here and the first "A" stays.
  for (auto it = plugins.begin(); it != plugins.end(); ++it)
    if ((*it)->factory == factory) {
      // The index entry goes first, since its key is read from the description that the next line
      // destroys.
      byName.erase((*it)->name);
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
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

} // namespace zvr
