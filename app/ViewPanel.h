#pragma once

#include <QMainWindow>

#include <string>

class QActionGroup;
class QDockWidget;
class QLabel;
class QStackedWidget;
class QToolBar;

namespace zvr {
class Interactor;
class View;
} // namespace zvr

namespace zavora {

/// One open view in the viewer: the view's widget in the middle, its own interactor bar (one
/// action per interactor the view accepts, separated by group) and its own dock for the active
/// interactor's settings panel. Owns the view.
class ViewPanel : public QMainWindow {
  Q_OBJECT
public:
  /// Takes ownership of `view` (its interactors are loaded here). The first interactor of the
  /// bar is made active.
  explicit ViewPanel(zvr::View* view, QWidget* parent = nullptr);

  /// The settings dock's width at first, at the least (the user may resize it; the window
  /// remembers it): wider when the active tool's panel needs it to show all its controls.
  static constexpr int DOCK_WIDTH = 220;
  /// The dock's width at first: DOCK_WIDTH, or what the current panel needs to show every
  /// control whole, with the dock's frame and a scroll bar's room.
  int startingDockWidth() const;
  /// Deletes the view (and with it its interactors and widget) before the panel's own widgets.
  ~ViewPanel() override;

  zvr::View* view() const { return ownedView; }
  QToolBar* interactorBar() const { return bar; }
  QDockWidget* configurationDock() const { return dock; }

  /// Makes the interactor whose plug-in name or action text is `name` active. False when the
  /// view has no such interactor.
  bool activateInteractor(const std::string& name);
  /// Makes `interactor` (one of the view's) active, checks its action and shows its panel.
  void activate(zvr::Interactor* interactor);

  /// Draws the edges' labels or not (off at first), in this graph and any the view shows later.
  void showEdgeLabels(bool on);

  /// QMainWindow::restoreState(), remembered so that the first show keeps the restored sizes.
  bool restoreState(const QByteArray& state);

signals:
  /// A line for the status bar.
  void message(const QString& text);

protected:
  void showEvent(QShowEvent* event) override;

  /// Font sizes are points, the drawing's units inches (as in a DOT file): labels are drawn at
  /// their size in the drawing, so that they keep it next to their nodes at any zoom.
  static constexpr double POINTS_PER_INCH = 72.0;

private:
  /// The view's graph drawn with its labels to the drawing's scale (see POINTS_PER_INCH).
  void drawLabelsToScale();
  void buildInteractorBar();
  /// Makes the dock as wide as startingDockWidth() asks, never narrower than it is.
  void fitDockToPanel();
  void showPanelOf(zvr::Interactor* interactor);

  zvr::View* ownedView;
  QToolBar* bar;
  QActionGroup* actionGroup;
  QDockWidget* dock;
  QStackedWidget* panelStack;
  bool edgeLabels = false;
  QLabel* noPanelLabel;
  bool dockSized = false;
  bool dockFitted = false;
  bool stateRestored = false;
};

} // namespace zavora
