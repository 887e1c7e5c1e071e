#pragma once

#include <QObject>

namespace zvr {

class GlMainWidget;
class View;

/// One part of a composite interactor (see InteractorComposite): a toolkit event filter that
/// the composite installs on the view's widget. Its eventFilter() returns true to consume an
/// event (the components installed before it and the widget do not see it) and false to pass
/// it on.
///
/// The virtual operations below keep this declaration order; plug-ins are built against it.
class InteractorComponent : public QObject {
  Q_OBJECT
public:
  /// A component without parent; the composite that receives it owns it.
  InteractorComponent();
  ~InteractorComponent() override;

  /// Called by the composite once the component is installed on a widget. No-op by default.
  virtual void init();
  /// Called by the composite once the component is uninstalled. No-op by default.
  virtual void clear();
  /// The composite was given `view` (InteractorComposite::setView). No-op by default.
  virtual void viewChanged(View* view);
};

/// A component that may also draw over the scene of a GL view. The GL widget calls draw()
/// after each repaint of its scene, through the installed GLInteractorComposite, so whatever it
/// draws is on top.
class GLInteractorComponent : public InteractorComponent {
  Q_OBJECT
public:
  GLInteractorComponent();
  ~GLInteractorComponent() override;

  /// Draws into the current GL context of `glMainWidget`, whose scene has just been painted.
  /// Returns true when done; the default draws nothing and returns true.
  virtual bool draw(GlMainWidget* glMainWidget);
  /// Prepares what draw() needs (called before a repaint by hosts that split the two). The
  /// default does nothing and returns false.
  virtual bool compute(GlMainWidget* glMainWidget);
};

} // namespace zvr
