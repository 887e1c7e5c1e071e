#pragma once

#include "host/gui/Interactor.h"

#include <QIcon>
#include <QPointer>
#include <QString>

#include <vector>

namespace zvr {

class GlMainWidget;
class InteractorComponent;

/// An interactor made of a list of components (InteractorComponent), each a toolkit event
/// filter on the view's widget.
///
/// install() installs the components on the target in list order. Qt asks the filter installed
/// last first, so the LAST component sees an event first; one that returns false passes it on
/// to the component before it, and so on down to the first and then to the widget. A component
/// that returns true hides the event from all those before it.
///
/// Derived classes implement the plug-in information (name, author, ...), isCompatible() and
/// usually construct(), which fills the list with push_back().
class InteractorComposite : public Interactor {
  Q_OBJECT
public:
  /// `icon` and `text` are kept for the action returned by action().
  InteractorComposite(const QIcon& icon, const QString& text);
  /// Uninstalls if needed, then deletes the components and the action.
  ~InteractorComposite() override;

  /// A checkable action with the icon and text given at construction, created on first call
  /// (so that a composite can be made before the toolkit's application object exists) and
  /// owned by the composite.
  QAction* action() const override;
  View* view() const override;
  /// The cursor set with setCursor(); the arrow by default.
  QCursor cursor() const override;
  /// Stores the view and calls every component's viewChanged(view), in list order.
  void setView(View* view) override;
  /// Installs every component on `target` as an event filter, in list order, then calls their
  /// init(). A composite installed elsewhere is first uninstalled. Installing on a null target
  /// does nothing.
  void install(QObject* target) override;
  /// Removes the components from the target they were installed on and calls their clear().
  /// Does nothing when not installed.
  void uninstall() override;
  /// Calls clear() then init() on every component.
  void undoIsDone() override;

  /// Appends `component` to the list; the composite owns it. A component added while the
  /// composite is installed is installed at once (on top of the others).
  void push_back(InteractorComponent* component);
  /// Inserts `component` at the head of the list (it will see events last); owned likewise.
  void push_front(InteractorComponent* component);
  /// The components, in list order (the first sees events last).
  const std::vector<InteractorComponent*>& components() const { return componentList; }
  /// The object the components are installed on, or null.
  QObject* installedTarget() const { return target.data(); }

protected:
  void setCursorShape(Qt::CursorShape shape) { cursorShape = shape; }

private:
  std::vector<InteractorComponent*> componentList;
  QIcon actionIcon;
  QString actionText;
  mutable QAction* actionObject = nullptr;
  View* currentView = nullptr;
  QPointer<QObject> target;
  Qt::CursorShape cursorShape = Qt::ArrowCursor;
};

/// A composite whose components may draw over a GL view's scene (GLInteractorComponent).
/// Installed on a GlMainWidget, it becomes that widget's drawing interactor: the widget calls
/// draw() after each repaint of its scene, and stops when the composite is uninstalled.
class GLInteractorComposite : public InteractorComposite {
  Q_OBJECT
public:
  GLInteractorComposite(const QIcon& icon, const QString& text);
  ~GLInteractorComposite() override;

  /// compute() of every GL component, in list order.
  virtual void compute(GlMainWidget* glMainWidget);
  /// draw() of every GL component, in list order (the last component draws on top).
  virtual void draw(GlMainWidget* glMainWidget);

  /// Also registers the composite as the drawing interactor of `target` when it is a
  /// GlMainWidget.
  void install(QObject* target) override;
  /// Also unregisters the composite from the widget it draws on.
  void uninstall() override;

private:
  QPointer<GlMainWidget> drawnWidget;
};

} // namespace zvr
