#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Coord.h"
#include "host/core/Node.h"
#include "host/gui/InteractorComponent.h"

#include <QMetaObject>

class NeighborhoodHighlighterConfigWidget;
class NodeNeighborhoodView;

namespace zvr {

class AdditionalGlSceneAnimation;
class Camera;
class ColorProperty;
class GlGraphComposite;
class GlMainWidget;
class Graph;
class LayoutProperty;
class View;
struct SelectedEntity;

/// The interactor component of the neighbourhood highlighter: hovering a node of the shown
/// graph builds its neighbourhood and draws it over the scene on a translucent disc; a left
/// click locks it, the wheel over the locked centre widens or narrows it, a click on the centre
/// brings the neighbours around it, and a click on a brought neighbour moves the focus there.
///
/// Ownership: the component owns the neighbourhood graph, its five properties, the GL composite
/// that draws it and the overlay camera, and releases them together. It never owns the shown
/// graph, its composite, the GL widget or the settings panel (which must outlive it, or be
/// replaced with setConfigWidget first).
///
/// Everything runs on the GUI thread. Bring, go back and bring-and-go run their animations
/// before eventFilter() returns; meanwhile mouse input to the widget is swallowed and the
/// component ignores every event and the Apply button.
class NeighborhoodHighlighter : public GLInteractorComponent {
  Q_OBJECT
public:
  NeighborhoodHighlighter();
  /// A fresh component (no neighbourhood, distance 1, disc alpha 200) that shares only the
  /// settings panel of `neighborhoodHighlighter`, with its Apply button connected to this one.
  NeighborhoodHighlighter(const NeighborhoodHighlighter& neighborhoodHighlighter);
  ~NeighborhoodHighlighter() override;

  /// A new component made with the copy constructor; the caller owns it.
  InteractorComponent* clone();
  /// Uses `configWidget` (not owned; may be null) as the settings panel: its Apply button
  /// rebuilds the neighbourhood (updateNeighborhoodGraph()). The previous panel's button is
  /// disconnected; giving the same panel again keeps one connection.
  void setConfigWidget(NeighborhoodHighlighterConfigWidget* configWidget);

  /// Drives the tool from the GL widget's mouse moves, left presses and wheel turns; returns
  /// true when the event is consumed. Every other event passes. With no GL widget (no view, or
  /// a view that is not a GL view) or no graph shown, nothing is consumed.
  bool eventFilter(QObject* watched, QEvent* e) override;
  /// Draws the disc and the neighbourhood into the current GL context of `glMainWidget`;
  /// draws nothing without a neighbourhood. Always true. Cost: linear in the neighbourhood.
  bool draw(GlMainWidget* glMainWidget) override;
  /// Takes the GL widget of `view` (a GlMainView) and reads the shown graph again at the next
  /// event. Any other view, or none, leaves the component inert. The neighbourhood stays.
  void viewChanged(View* view) override;

public slots:
  /// Rebuilds the neighbourhood of the current central node with the panel's current settings
  /// and the current distance, then redraws; does nothing without a central node.
  void updateNeighborhoodGraph();
  /// One frame of the disc fade: the alpha at `animStep` of the running fade's frames.
  void morphCircleAlphaAnimStep(int animStep);

private:
  friend struct NeighborhoodHighlighterTestAccess;

  // Picking.
  node selectNodeInOriginalGraph(GlMainWidget* glWidget, int x, int y);
  bool selectInAugmentedDisplayGraph(int x, int y, SelectedEntity& selectedEntity);

  // The neighbourhood graph, its properties and its GL composite.
  void buildNeighborhoodGraph(node n, Graph* g);
  void updateNeighborhoodGraphLayoutAndColors();
  void updateGlNeighborhoodGraph();
  void cleanupNeighborhoodGraph();

  // Circle layout and zoom boxes.
  void computeNeighborhoodGraphCircleLayout();
  float computeNeighborhoodGraphRadius(LayoutProperty* neighborhoodGraphLayoutProp);
  void computeNeighborhoodGraphBoundingBoxes();

  // Animations.
  void morphCircleAlpha(unsigned char startA, unsigned int endA, int nbAnimationSteps);
  void performZoomAndPan(const BoundingBox& destBB, AdditionalGlSceneAnimation* additionalAnimation);

  // Event handling.
  bool followShownGraph();
  bool shownGraphReplaced() const;
  void forgetShownGraph();
  bool handleWheel(QEvent* e);
  bool handleMouseMove(QEvent* e);
  bool handleMousePress(QEvent* e);
  void lock();
  void unlock();
  void recenter();
  void bring();
  void goBack();
  void bringAndGo();
  bool neighborhoodBuiltWithoutComposite() const;
  bool neighborhoodBuilt() const;
  bool overlayDrawable() const;

  Graph* originalGraph;
  GlGraphComposite* originalGlGraphComposite;
  node selectedNode;
  NodeNeighborhoodView* neighborhoodGraph;
  GlGraphComposite* glNeighborhoodGraph;
  Camera* glNeighborhoodCamera;
  Coord circleCenter;
  node neighborhoodGraphCentralNode;
  LayoutProperty* neighborhoodGraphLayout;
  LayoutProperty* neighborhoodGraphCircleLayout;
  LayoutProperty* neighborhoodGraphOriginalLayout;
  ColorProperty* neighborhoodGraphColors;
  ColorProperty* neighborhoodGraphBackupColors;
  bool centralNodeLocked;
  bool circleLayoutSet;
  GlMainWidget* glWidget;
  node selectedNeighborNode;
  unsigned int neighborhoodDist;
  NeighborhoodHighlighterConfigWidget* configWidget;
  BoundingBox neighborhoodGraphCircleLayoutBB;
  BoundingBox neighborhoodGraphOriginalLayoutBB;
  unsigned char circleAlphaValue;
  unsigned char startAlpha;
  unsigned char endAlpha;
  int nbAnimSteps;

  // The connection of the panel's Apply button, dropped when the panel changes.
  QMetaObject::Connection applyButtonConnection;
  // True while an animated action runs, so that events and Apply re-entering it are ignored.
  bool animationRunning;
};

} // namespace zvr
