/*
 * Keeps a list of components attached to one target as event filters, and extends this for GL
 * widgets by registering as the widget's drawing interactor. Installing attaches all filters and
 * then initialises the components; uninstalling detaches them and then clears them. Both the
 * target and the drawn widget are held in QPointers, which become null if the object is destroyed
 * first.
 */
#include "host/gui/InteractorComposite.h"

#include "host/gui/GlMainWidget.h"
#include "host/gui/InteractorComponent.h"

#include <QAction>

namespace zvr {

InteractorComposite::InteractorComposite(const QIcon& icon, const QString& text)
    : actionIcon(icon), actionText(text) {}

InteractorComposite::~InteractorComposite() {
  // Comes before the deletions because it calls clear() on the components.
  InteractorComposite::uninstall();
  for (InteractorComponent* component : componentList)
    delete component;
  delete actionObject;
}

QAction* InteractorComposite::action() const {
  if (!actionObject) {
    actionObject = new QAction(actionIcon, actionText, nullptr);
    actionObject->setCheckable(true);
  }
  return actionObject;
}

View* InteractorComposite::view() const { return currentView; }

QCursor InteractorComposite::cursor() const { return QCursor(cursorShape); }

void InteractorComposite::setView(View* view) {
  currentView = view;
  for (InteractorComponent* component : componentList)
    component->viewChanged(view);
}

void InteractorComposite::install(QObject* newTarget) {
  // The qualified call undoes this class's part alone, without running a subclass override.
  if (target) InteractorComposite::uninstall();
  if (!newTarget) return;
  target = newTarget;
  for (InteractorComponent* component : componentList)
    newTarget->installEventFilter(component);
  // A separate loop, so every filter is in place before the first init() runs.
  for (InteractorComponent* component : componentList)
    component->init();
}

void InteractorComposite::uninstall() {
  // Also true once the target has been destroyed; there is then nothing to detach, and clear() is
  // not called.
  if (!target) return;
  QObject* oldTarget = target.data();
  // Reset before the clear() calls, so that installedTarget() is already null during them and a
  // nested uninstall() returns at once.
  target = nullptr;
  for (InteractorComponent* component : componentList)
    oldTarget->removeEventFilter(component);
  for (InteractorComponent* component : componentList)
    component->clear();
}

void InteractorComposite::undoIsDone() {
  for (InteractorComponent* component : componentList) {
    component->clear();
    component->init();
  }
}

// Add a component once only, since the destructor deletes every entry of the list.
void InteractorComposite::push_back(InteractorComponent* component) {
  if (!component) return;
  componentList.push_back(component);
  if (target) {
    target->installEventFilter(component);
    component->init();
  }
}

void InteractorComposite::push_front(InteractorComponent* component) {
  if (!component) return;
  componentList.insert(componentList.begin(), component);
  if (target) {
    // Qt puts a new filter on top; re-install everything to keep the list order.
    QObject* t = target.data();
    // Putting C before A and B must leave C seeing events last, but installing it alone would make
    // it first. Only C gets init(), as the others keep their state.
    for (InteractorComponent* c : componentList)
      t->removeEventFilter(c);
    for (InteractorComponent* c : componentList)
      t->installEventFilter(c);
    component->init();
  }
}

GLInteractorComposite::GLInteractorComposite(const QIcon& icon, const QString& text)
    : InteractorComposite(icon, text) {}

GLInteractorComposite::~GLInteractorComposite() {
  // Another composite may have taken over the widget since, and its registration must be left
  // alone.
  if (drawnWidget && drawnWidget->drawingInteractor() == this)
    drawnWidget->setDrawingInteractor(nullptr);
}

void GLInteractorComposite::compute(GlMainWidget* glMainWidget) {
  for (InteractorComponent* component : components())
    if (GLInteractorComponent* glComponent = qobject_cast<GLInteractorComponent*>(component))
      glComponent->compute(glMainWidget);
}

void GLInteractorComposite::draw(GlMainWidget* glMainWidget) {
  for (InteractorComponent* component : components())
    if (GLInteractorComponent* glComponent = qobject_cast<GLInteractorComponent*>(component))
      glComponent->draw(glMainWidget);
}

void GLInteractorComposite::install(QObject* target) {
  // Runs even for a target that is not a GlMainWidget, so the widget drawn on before is released
  // too. The new registration follows the base install, when the components have had their init().
  GLInteractorComposite::uninstall();
  InteractorComposite::install(target);
  if (GlMainWidget* widget = qobject_cast<GlMainWidget*>(target)) {
    drawnWidget = widget;
    widget->setDrawingInteractor(this);
  }
}

void GLInteractorComposite::uninstall() {
  if (drawnWidget && drawnWidget->drawingInteractor() == this)
    drawnWidget->setDrawingInteractor(nullptr);
  drawnWidget = nullptr;
  InteractorComposite::uninstall();
}

} // namespace zvr
