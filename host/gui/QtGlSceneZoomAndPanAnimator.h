#pragma once

#include "host/core/BoundingBox.h"
#include "host/ogl/GlSceneZoomAndPan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QEventLoop;

#include <cmath>
#include <string>

namespace zvr {

class GlMainWidget;

/// Runs a GlSceneZoomAndPan flight on a GlMainWidget in real time: the camera of the layer
/// `layerName` flies to frame `target`, with the attached AdditionalGlSceneAnimation (if any)
/// stepped along.
///
/// animateZoomAndPan() blocks: a timer (one tick every duration / N, about 20 ms) performs
/// step i = 1, ..., N (zoomAndPanAnimationStep(i), then a synchronous redraw of the widget) in
/// a nested event loop, and the call returns after step N has been drawn. A flight lasts
/// between 0.4 s and 1 s. The steps before the last are drawn coarser (see
/// GlMainWidget::setCoarseDrawing: no labels), the last in full. Meanwhile the widget keeps receiving events as usual; callers that
/// must not react to them (a second click re-entering the caller) filter them out, e.g. with an
/// event filter that swallows mouse input.
///
/// Re-entrance: a flight started, on any widget, while another one runs (from an event handled
/// by the nested loop) does not animate: it jumps to its last step at once and returns, so the
/// outer flight is never interrupted.
class QtGlSceneZoomAndPanAnimator : public QObject, public GlSceneZoomAndPan {
  Q_OBJECT
public:
  /// `glWidget` must outlive the animator. The flight starts from the layer's current camera
  /// and frames `target` in the widget's current viewport.
  QtGlSceneZoomAndPanAnimator(GlMainWidget* glWidget, const BoundingBox& target,
                              const std::string& layerName = "Main", bool optimalPath = true,
                              double velocity = 1.1, double p = std::sqrt(1.6));
  ~QtGlSceneZoomAndPanAnimator() override;

  /// Runs the whole flight; returns after the last step (see the class comment).
  void animateZoomAndPan();

  /// True while some animator's animateZoomAndPan() runs.
  static bool isAnimating();

  /// With `keep` true, a flight whose frames take longer than their share of the duration
  /// skips the steps it is late for (each tick performs the step the elapsed time has reached,
  /// always the last one at the end), so that it lasts about its duration however slow the
  /// scene is to draw; the attached animation then sees an increasing subset of 1..N ending
  /// with N. Off by default: every step is performed, one frame each.
  void setKeepToDuration(bool keep) { keepToDuration = keep; }

private slots:
  void nextStep();

private:
  QPointer<GlMainWidget> glWidget; // a widget closed during the flight ends it
  int currentStep = 0;
  bool finished = false;
  bool keepToDuration = false;
  QElapsedTimer clock; // since the flight started, for keepToDuration
  QEventLoop* loop = nullptr; // the nested loop of the running flight
};

} // namespace zvr
