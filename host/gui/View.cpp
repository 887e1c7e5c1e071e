/*
 * Manages the interactors of a view: creates them from plug-ins, orders them, switches between
 * them and destroys them. interactorList holds the owned pointers, and `active` is null or one of
 * them, which setActiveInteractor() ensures by refusing strangers. loadInteractors() starts by
 * discarding the old set, then hands the sorted new one to addInteractor(); none is active until
 * setActiveInteractor() is called.
 */
#include "host/gui/View.h"

#include "host/core/PluginLister.h"
#include "host/gui/Interactor.h"

#include <QWidget>

#include <algorithm>
#include <map>

namespace zvr {

View::View() = default;

// If a derived destructor has already called deleteInteractors(), the list is empty and nothing is
// active, so this call has no effect.
View::~View() { deleteInteractors(); }

QObject* View::interactorTarget() { return widget(); }

void View::setGraph(Graph* graph) {
  currentGraph = graph;
  emit graphSet(graph);
}

void View::draw() {
  if (QWidget* w = widget()) w->update();
}

void View::centerView() {}

void View::loadInteractors() {
  deleteInteractors();
  PluginLister* lister = PluginLister::instance();
  std::vector<Interactor*> created;
  for (const std::string& pluginName : lister->availablePlugins()) {
    const PluginDescription* description = lister->getPluginDescription(pluginName);
    // Interactor plug-ins only: creating other plug-ins (algorithms) is pointless here.
    if (!description || (description->category != INTERACTOR_CATEGORY && description->category != "Interactor"))
      continue;
    Plugin* plugin = lister->getPluginObject(pluginName, nullptr);
    // The cast gives null for a plug-in of another class and for a failed creation; deleting null
    // is harmless.
    Interactor* interactor = dynamic_cast<Interactor*>(plugin);
    if (!interactor) {
      delete plugin;
      continue;
    }
    // Asked before construct(), so that an unsuitable interactor is dropped without being set up.
    if (!interactor->isCompatible(name())) {
      delete interactor;
      continue;
    }
    interactor->construct();
    created.push_back(interactor);
  }
  // Priority first (higher first), then the groups, each at the place of its first member.
  std::stable_sort(created.begin(), created.end(),
                   [](const Interactor* a, const Interactor* b) { return a->priority() > b->priority(); });
  // emplace() leaves an existing rank alone, so a group keeps the place of its first member:
  // groups B, A, B rank B 0 and A 1, giving B, B, A. The stable sort preserves the priority order
  // inside each group.
  std::map<std::string, std::size_t> groupRank;
  for (const Interactor* interactor : created)
    groupRank.emplace(interactor->group(), groupRank.size());
  std::stable_sort(created.begin(), created.end(), [&groupRank](const Interactor* a, const Interactor* b) {
    return groupRank[a->group()] < groupRank[b->group()];
  });
  for (Interactor* interactor : created)
    addInteractor(interactor);
}

void View::addInteractor(Interactor* interactor) {
  if (!interactor) return;
  // A pointer listed twice would be deleted twice by deleteInteractors().
  if (std::find(interactorList.begin(), interactorList.end(), interactor) != interactorList.end()) return;
  interactorList.push_back(interactor);
}

void View::setActiveInteractor(Interactor* interactor) {
  if (interactor == active) return;
  if (interactor && std::find(interactorList.begin(), interactorList.end(), interactor) == interactorList.end())
    return;
  // The old interactor leaves the target before the new one is installed, so the two do not handle
  // the same events.
  if (active) active->uninstall();
  active = interactor;
  QObject* target = interactorTarget();
  if (active) {
    active->setView(this);
    active->install(target);
    // The target may be a QObject that is not a widget; it then has no cursor to set.
    if (QWidget* w = qobject_cast<QWidget*>(target)) w->setCursor(active->cursor());
  } else if (QWidget* w = qobject_cast<QWidget*>(target)) {
    w->unsetCursor();
  }
  emit activeInteractorChanged(active);
  draw();
}

void View::deleteInteractors() {
  if (active) {
    active->uninstall();
    active = nullptr;
  }
  // The member list is emptied before anything is deleted, so code run by the destructors finds no
  // dangling pointers in it.
  std::vector<Interactor*> list;
  list.swap(interactorList);
  // Interactors may leave their panel alive (it has no parent, or the host's dock as parent):
  // those still alive once their interactors are gone die with the view.
  std::vector<QPointer<QWidget>> panels;
  // The panels must be asked for while the interactors exist. A QPointer turns null if its panel
  // dies with the interactor, and the last loop then deletes nothing.
  for (Interactor* interactor : list)
    panels.emplace_back(interactor->configurationWidget());
  for (Interactor* interactor : list)
    delete interactor;
  for (QPointer<QWidget>& panel : panels)
    delete panel.data();
}

} // namespace zvr
