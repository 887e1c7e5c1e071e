#pragma once

#include "host/core/Plugin.h"

#include <memory>
#include <string>
#include <unordered_map>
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

/// The version of the plug-in interface (Plugin, FactoryInterface, the lister's registration),
/// raised whenever a change makes a plug-in built against the old one unsafe to load.
inline constexpr int ZAVORA_PLUGIN_INTERFACE = 1;

/// What a plug-in was built against: the core release and plug-in interface of the headers it
/// was compiled with. registerPlugin() takes it as a default argument, so that it is filled in
/// the plug-in's own code, from the plug-in's own headers.
struct PluginBuildStamp {
  const char* release = ZAVORA_RELEASE;
  int pluginInterface = ZAVORA_PLUGIN_INTERFACE;
};

/// A registration held while a library loads (see holdRegistrations()).
struct HeldRegistration {
  FactoryInterface* factory = nullptr;
  PluginBuildStamp stamp;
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
  /// registered is refused with a warning. Returns the new description, or null when refused.
  /// While holdRegistrations() is in force the factory is only held (and null returned): the
  /// plug-in loader checks `stamp` and registers it after its library has loaded. An exception
  /// thrown by the plug-in's constructor or its information reaches the caller; nothing is
  /// registered then. Constant time besides the plug-in's own code.
  const PluginDescription* registerPlugin(FactoryInterface* factory, PluginBuildStamp stamp = PluginBuildStamp());

  /// From now on registrations are held, not made, until takeHeldRegistrations(): a library's
  /// static initialisers then run none of its plug-ins' code, and nothing of a library built
  /// against another release is registered.
  void holdRegistrations();
  /// The registrations held since holdRegistrations(), in order; ends the hold.
  std::vector<HeldRegistration> takeHeldRegistrations();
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

  // Registration order. Held by pointer so that descriptions handed out stay valid while others
  // are added; found by name through the index (a folder of thousands of plug-ins registers in
  // linear time).
  std::vector<std::unique_ptr<PluginDescription>> plugins;
  std::unordered_map<std::string, PluginDescription*> byName;
  bool holding = false;
  std::vector<HeldRegistration> held;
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
