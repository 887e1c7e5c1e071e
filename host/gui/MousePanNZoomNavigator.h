#pragma once

#include "host/gui/InteractorComponent.h"

#include <QPoint>

namespace zvr {

/// The host's pan-and-zoom component, for the GL widget of a GlMainView (GlMainWidget):
/// - a drag with the left or the middle button pans the camera of the layer "Main" (the scene
///   follows the pointer);
/// - the wheel zooms about the pointer (the scene point under it stays put), one notch of 120
///   by ZOOM_FACTOR;
/// - the arrow keys pan by a tenth of the widget, + and - zoom about the widget's centre.
/// Each handled event is consumed and repaints the widget; every other event, and any event
/// whose target is not a GlMainWidget, is passed on.
class MousePanNZoomNavigator : public InteractorComponent {
  Q_OBJECT
public:
  /// Zoom per wheel notch or key press.
  static constexpr double ZOOM_FACTOR = 1.25;

  MousePanNZoomNavigator();
  ~MousePanNZoomNavigator() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  /// Forgets a drag in progress.
  void clear() override;

private:
  bool dragging = false;
  QPoint lastPosition;
};

} // namespace zvr
