#pragma once

#include "host/gui/InteractorComposite.h"

namespace zvr {

/// The host's own interactor: pan and zoom only (one MousePanNZoomNavigator). Compatible with
/// every GL view; registered under the name "InteractorNavigation" by
/// registerHostInteractors().
class NavigationInteractor : public GLInteractorComposite {
  Q_OBJECT
public:
  static constexpr const char* NAME = "InteractorNavigation";

  explicit NavigationInteractor(const PluginContext* context = nullptr);
  ~NavigationInteractor() override;

  bool isCompatible(const std::string& viewName) const override;
  /// Highest, so that navigation comes first in the bar and is the default tool.
  unsigned int priority() const override;
  void construct() override;

  std::string name() const override;
  std::string group() const override;
  std::string author() const override;
  std::string date() const override;
  std::string info() const override;
  std::string release() const override;
};

/// Registers the host's interactors (NavigationInteractor) with the PluginLister. Idempotent;
/// call it after the application object exists.
void registerHostInteractors();

} // namespace zvr
