#include "host/gui/QtGlSceneZoomAndPanAnimator.h"

#include "host/gui/GlMainWidget.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {
// Steps per second of flight; with the flight's 0.4 s to 1 s, 20 to 50 frames.
const int STEPS_PER_SECOND = 50;
int runningAnimations = 0;
} // namespace

QtGlSceneZoomAndPanAnimator::QtGlSceneZoomAndPanAnimator(GlMainWidget* glWidget, const BoundingBox& target,
                                                         const std::string& layerName, bool optimalPath,
                                                         double velocity, double p)
    : GlSceneZoomAndPan(glWidget->getScene(), target, layerName, STEPS_PER_SECOND, optimalPath, velocity, p),
      glWidget(glWidget) {}

QtGlSceneZoomAndPanAnimator::~QtGlSceneZoomAndPanAnimator() = default;

bool QtGlSceneZoomAndPanAnimator::isAnimating() { return runningAnimations > 0; }

void QtGlSceneZoomAndPanAnimator::animateZoomAndPan() {
  const int lastStep = getNbAnimationsStep();
  if (runningAnimations > 0) {
    // Called from an event handled by another flight's loop: finish at once.
    zoomAndPanAnimationStep(lastStep);
    glWidget->redraw();
    return;
  }
  ++runningAnimations;
  currentStep = 0;
  finished = false;
  const double duration = std::max(0.0, getAnimationDuration());
  const int interval = std::clamp(int(std::lround(duration * 1000.0 / std::max(1, lastStep))), 1, 40);

  QEventLoop nestedLoop;
  loop = &nestedLoop;
  QTimer timer;
  timer.setInterval(interval);
  connect(&timer, &QTimer::timeout, this, &QtGlSceneZoomAndPanAnimator::nextStep);
  clock.start();
  timer.start();
  nestedLoop.exec();
  timer.stop();
  loop = nullptr;
  --runningAnimations;
}

void QtGlSceneZoomAndPanAnimator::nextStep() {
  if (finished) return;
  if (!glWidget) {
    finished = true;
    if (loop) loop->quit();
    return;
  }
  const int lastStep = getNbAnimationsStep();
  int step = currentStep + 1;
  if (keepToDuration) {
    // The step the elapsed time has reached, when the frames fall behind the timer.
    const double duration = getAnimationDuration();
    if (duration > 0)
      step = std::max(step, int(std::floor(double(clock.elapsed()) / 1000.0 / duration * lastStep)));
    else
      step = lastStep;
  }
  currentStep = std::min(step, lastStep);
  zoomAndPanAnimationStep(currentStep);
  // The frames in flight are drawn coarser (no labels); the last one in full.
  glWidget->setCoarseDrawing(currentStep < lastStep);
  glWidget->redraw();
  glWidget->setCoarseDrawing(false);
  if (currentStep >= lastStep) {
    finished = true;
    if (loop) loop->quit();
  }
}

} // namespace zvr
