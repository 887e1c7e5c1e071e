#pragma once

#include "host/core/Plugin.h"

#include <memory>
#include <string>
#include <vector>

namespace zvr {

/// What the lister knows of a registered plug-in without creating one.
struct PluginDescription {
  std::string name;
  std::string category;
  std::string group;
  std::string author;
  std::string date;
  std::string info;
  std::string release;
  std::string zavoraRelease;
  FactoryInterface* factory = nullptr;
};

/// The registry of plug-in factories: one per process, shared by every library (defined in
/// the core library). Plug-ins are listed in registration order. Used from the GUI thread;
/// registration normally happens while libraries load.
class PluginLister {
public:
  /// The process-wide lister.
  static PluginLister* instance();

  /// Registers `factory` (not owned; it must outlive its registration) under the name of the
  /// plug-in it makes: one object is created with a null context to read its information and
  /// deleted at once. A null factory, a factory that makes no object, or a name already
  /// registered is refused with a warning.
  void registerPlugin(FactoryInterface* factory);
  /// Forgets the plug-in registered under `name` (for a library about to be unloaded).
  void removePlugin(const std::string& name);
  /// Forgets the plug-in made by `factory`, if any (called by a factory's destructor).
  void removeFactory(FactoryInterface* factory);

  /// A new object of the plug-in `name` for `context`, or null when no such plug-in exists;
  /// the caller deletes it.
  Plugin* getPluginObject(const std::string& name, PluginContext* context) const;
  bool pluginExists(const std::string& name) const;
  /// The names of every registered plug-in, in registration order.
  std::vector<std::string> availablePlugins() const;
  /// The names of the registered plug-ins of `category`, in registration order.
  std::vector<std::string> availablePlugins(const std::string& category) const;
  /// The information of plug-in `name`, or null; valid until it is removed.
  const PluginDescription* getPluginDescription(const std::string& name) const;

private:
  PluginLister() = default;
  PluginLister(const PluginLister&) = delete;
  PluginLister& operator=(const PluginLister&) = delete;

  // Registration order; few entries, looked up linearly. Held by pointer so that descriptions
  // handed out stay valid while others are added.
  std::vector<std::unique_ptr<PluginDescription>> plugins;
};

/// Registers a factory from a static initialiser: a global `PluginFactory<MyPlugin> x;` makes
/// MyPlugin objects with `new MyPlugin(context)` and registers itself when its library loads.
template <class PLUGIN> class PluginFactory : public FactoryInterface {
public:
  PluginFactory() { PluginLister::instance()->registerPlugin(this); }
  ~PluginFactory() override { PluginLister::instance()->removeFactory(this); }
  Plugin* createPluginObject(PluginContext* context) override { return new PLUGIN(context); }
};

} // namespace zvr
