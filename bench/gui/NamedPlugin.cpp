// The plug-in library that the plug-in loading benchmark copies into a folder thousands of
// times, each copy with a name of its own: one factory registered from a static initialiser.
#include "host/core/PluginLister.h"

#include <string>

namespace {

// Writable, so that the benchmark can give each copy its own name by editing these bytes.
char pluginName[32] = "ZVR-BENCH-PLUGIN-0000000";

class NamedPlugin : public zvr::Plugin {
public:
  explicit NamedPlugin(const zvr::PluginContext*) {}
  std::string category() const override { return "Bench"; }
  std::string name() const override { return pluginName; }
  std::string author() const override { return "The benchmarks"; }
  std::string date() const override { return "03/01/2027"; }
  std::string info() const override { return "One of many"; }
  std::string release() const override { return "1.0"; }
};

zvr::PluginFactory<NamedPlugin> factory;

} // namespace
