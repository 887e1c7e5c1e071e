// A plug-in library loaded at run time by the lister test: it registers one factory from a
// static initialiser, as real plug-in libraries do.
#include "host/core/PluginLister.h"

namespace {

class ListerTestPlugin : public zvr::Plugin {
public:
  explicit ListerTestPlugin(const zvr::PluginContext*) {}
  std::string category() const override { return "Test"; }
  std::string name() const override { return "Lister Test Plugin"; }
  std::string group() const override { return "Tests"; }
  std::string author() const override { return "The core tests"; }
  std::string date() const override { return "20/12/2026"; }
  std::string info() const override { return "Loaded at run time"; }
  std::string release() const override { return "2.7.1"; }
  std::string zavoraRelease() const override { return "4.0"; }
};

zvr::PluginFactory<ListerTestPlugin> listerTestPluginFactory;

} // namespace
