#pragma once

#include <QObject>
#include <QPointer>

#include <string>
#include <vector>

class QWidget;

namespace zvr {

class Graph;
class Interactor;

/// A way of showing a graph, with its own set of interactors.
///
/// Interactors: loadInteractors() creates, through the plug-in lister, one interactor of every
/// interactor plug-in whose isCompatible() accepts name(), calls construct() on each, and sorts
/// them by priority (higher first; ties keep registration order), then groups them by group()
/// (groups in order of first appearance). The view owns them. setActiveInteractor() uninstalls
/// the previous one, then calls setView(this) and install(interactorTarget()) on the new one.
///
/// The graph is not owned; it must outlive the view (or be replaced first). Replacing it does
/// not reset the interactors: an interactor notices the change itself on its next event.
class View : public QObject {
  Q_OBJECT
public:
  View();
  /// Uninstalls the active interactor, deletes every interactor, then deletes the settings
  /// panels (configurationWidget()) that their interactors left alive.
  ~View() override;

  /// The registered name of the view, e.g. "Node Link Diagram view"; interactors match it
  /// exactly.
  virtual std::string name() const = 0;
  /// The widget that shows the view (created by the view, owned by it). Never null.
  virtual QWidget* widget() = 0;
  /// The object the interactors are installed on (the widget that receives the events); the
  /// view's widget by default.
  virtual QObject* interactorTarget();

  /// Shows `graph` (not owned; null shows nothing).
  virtual void setGraph(Graph* graph);
  Graph* graph() const { return currentGraph; }
  /// Repaints the view now.
  virtual void draw();
  /// Frames the whole graph. Does nothing by default.
  virtual void centerView();

  /// Creates the interactors compatible with name() (see the class comment), replacing any the
  /// view had. Linear in the number of registered plug-ins.
  void loadInteractors();
  /// Takes ownership of `interactor` (already constructed) and appends it to the list.
  void addInteractor(Interactor* interactor);
  /// The view's interactors, in bar order.
  const std::vector<Interactor*>& interactors() const { return interactorList; }
  /// The interactor installed now, or null.
  Interactor* activeInteractor() const { return active; }
  /// Makes `interactor` (one of interactors(), or null for none) the active one; see the class
  /// comment. Also sets the target's cursor to the interactor's and repaints. Activating the
  /// active interactor again does nothing.
  void setActiveInteractor(Interactor* interactor);

signals:
  void activeInteractorChanged(zvr::Interactor* interactor);
  void graphSet(zvr::Graph* graph);

protected:
  /// Uninstalls and deletes every interactor and the panels left behind (see ~View). A derived
  /// view whose widget the interactors use calls it in its destructor, while the widget exists.
  void deleteInteractors();

private:

  Graph* currentGraph = nullptr;
  std::vector<Interactor*> interactorList;
  Interactor* active = nullptr;
};

} // namespace zvr
