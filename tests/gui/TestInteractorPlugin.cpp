// A minimal interactor plug-in library for the plug-in loading tests: its static initialiser
// registers one interactor factory, as a real plug-in does.
#include "host/core/PluginLister.h"
#include "host/gui/InteractorComposite.h"

namespace {

class LoadedTestInteractor : public zvr::GLInteractorComposite {
public:
  explicit LoadedTestInteractor(const zvr::PluginContext*) : GLInteractorComposite(QIcon(), "Loaded test tool") {}
  bool isCompatible(const std::string& viewName) const override { return viewName == "Node Link Diagram view"; }
  std::string name() const override { return "LoadedTestInteractor"; }
  std::string group() const override { return "Tests"; }
  std::string author() const override { return "tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "An interactor loaded from a plug-in file"; }
  std::string release() const override { return "1.0"; }
};

zvr::PluginFactory<LoadedTestInteractor> loadedTestInteractorFactory;

} // namespace
