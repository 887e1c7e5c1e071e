/*
 * Keeps an ordered list of view names with the functions that create them. registerView() refuses
 * duplicates, so the first registration of a name wins and the lookups can stop at the first
 * match.
 */
#include "host/gui/ViewRegistry.h"

#include "host/gui/NodeLinkDiagramView.h"

#include <QtGlobal>

namespace zvr {

ViewRegistry::ViewRegistry() {
  // Registered here so that it comes first whatever the order of static initialisation.
  entries.push_back({NodeLinkDiagramView::NAME, [] { return new NodeLinkDiagramView(); }});
}

ViewRegistry* ViewRegistry::instance() {
  // Built on the first call, so a static initialiser in another source can register a view before
  // this file's own statics are set up.
  static ViewRegistry registry;
  return &registry;
}

bool ViewRegistry::registerView(const std::string& name, Creator creator) {
  // Calling an empty std::function throws, so it is refused here rather than left to fail in
  // createView().
  if (name.empty() || !creator) {
    qWarning("zavora: a view needs a name and a creator; registration refused");
    return false;
  }
  if (hasView(name)) {
    qWarning("zavora: a view named \"%s\" is already registered; registration refused", name.c_str());
    return false;
  }
  entries.push_back({name, std::move(creator)});
  return true;
}

View* ViewRegistry::createView(const std::string& name) const {
  for (const Entry& entry : entries)
    if (entry.name == name) return entry.creator();
  return nullptr;
}

bool ViewRegistry::hasView(const std::string& name) const {
  for (const Entry& entry : entries)
    if (entry.name == name) return true;
  return false;
}

std::vector<std::string> ViewRegistry::viewNames() const {
  std::vector<std::string> names;
  for (const Entry& entry : entries)
    names.push_back(entry.name);
  return names;
}

} // namespace zvr
