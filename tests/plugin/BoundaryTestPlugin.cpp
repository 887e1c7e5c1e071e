// The plug-in libraries of the loading-boundary tests, one per ZAVORA_BOUNDARY_CASE: each does
// at load time what a faulty or foreign plug-in does.
#include "host/core/PluginLister.h"

#include <csignal>
#include <stdexcept>
#include <string>

namespace {

// Writable, so that the many-files test can give each copy of the library a name of its own by
// editing these bytes in the file.
char pluginName[32] = "ZVR-BOUNDARY-PLUGIN-000000";

class BoundaryPlugin : public zvr::Plugin {
public:
  explicit BoundaryPlugin(const zvr::PluginContext*) {}
  std::string category() const override { return "Test"; }
  std::string name() const override { return pluginName; }
  std::string author() const override { return "The plug-in tests"; }
  std::string date() const override { return "03/01/2027"; }
  std::string info() const override { return "A plug-in of the loading-boundary tests"; }
  std::string release() const override { return "1.0"; }
};

// Registers BoundaryPlugin under the stamp a build against other headers would carry.
class StampedFactory : public zvr::FactoryInterface {
public:
  explicit StampedFactory(zvr::PluginBuildStamp stamp) { zvr::PluginLister::instance()->registerPlugin(this, stamp); }
  ~StampedFactory() override { zvr::PluginLister::instance()->removeFactory(this); }
  zvr::Plugin* createPluginObject(zvr::PluginContext* context) override { return new BoundaryPlugin(context); }
};

#if ZAVORA_BOUNDARY_CASE == 1 // named: registers one plug-in, as any good one does
zvr::PluginFactory<BoundaryPlugin> factory;
#elif ZAVORA_BOUNDARY_CASE == 2 // built against another release
StampedFactory factory(zvr::PluginBuildStamp{"3.9.0", zvr::ZAVORA_PLUGIN_INTERFACE});
#elif ZAVORA_BOUNDARY_CASE == 3 // built against another plug-in interface
StampedFactory factory(zvr::PluginBuildStamp{zvr::ZAVORA_RELEASE, zvr::ZAVORA_PLUGIN_INTERFACE + 1});
#elif ZAVORA_BOUNDARY_CASE == 4 // one plug-in whose constructor throws, one that works
class ThrowingPlugin : public BoundaryPlugin {
public:
  explicit ThrowingPlugin(const zvr::PluginContext* context) : BoundaryPlugin(context) {
    throw std::runtime_error("no licence file");
  }
};
zvr::PluginFactory<ThrowingPlugin> throwing;
zvr::PluginFactory<BoundaryPlugin> working;
#elif ZAVORA_BOUNDARY_CASE == 5 // a static initialiser that throws
struct Throwing {
  Throwing() { throw std::runtime_error("static boom"); }
} throwing;
#elif ZAVORA_BOUNDARY_CASE == 6 // a static initialiser that kills the process
struct Crashing {
  Crashing() { std::raise(SIGSEGV); }
} crashing;
#endif

} // namespace
