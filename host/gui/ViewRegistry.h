#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zvr {

class View;

/// The kinds of view the host can open, by name; the viewer's View menu and `--view` use it.
///
/// "Node Link Diagram view" is always registered, first. Another view registers itself from a
/// static initialiser in its own source file, e.g. in HistogramView.cpp:
///
///     namespace {
///     const bool registered = zvr::ViewRegistry::instance()->registerView(
///         "Histogram view", [] { return new zvr::HistogramView(); });
///     }
///
/// Views are listed in registration order (for views of one library, the order of their
/// sources in its CMake list). Used from the GUI thread after static initialisation.
class ViewRegistry {
public:
  using Creator = std::function<View*()>;

  /// The process-wide registry (in libzavora-gui).
  static ViewRegistry* instance();

  /// Registers `creator` under `name`. An empty name, a null creator or a name already
  /// registered is refused with a warning and false.
  bool registerView(const std::string& name, Creator creator);
  /// A new view of kind `name` (the caller deletes it), or null for an unknown name.
  View* createView(const std::string& name) const;
  bool hasView(const std::string& name) const;
  /// Every registered name, in registration order.
  std::vector<std::string> viewNames() const;

private:
  ViewRegistry();
  ViewRegistry(const ViewRegistry&) = delete;
  ViewRegistry& operator=(const ViewRegistry&) = delete;

  struct Entry {
    std::string name;
    Creator creator;
  };
  std::vector<Entry> entries; // registration order; few entries, looked up linearly
};

} // namespace zvr
