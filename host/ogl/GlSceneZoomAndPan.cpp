/*
 * Plans one layer's camera flight to a target box when built, then evaluates it step by step. The
 * constructor copies the layer's camera and derives the end framing, path length, duration and
 * step count. cameraAt computes a camera from these stored values alone, so steps can be asked for
 * in any order or repeated. zoomAndPanAnimationStep writes that result to the live layer, then
 * runs the attached animation. The scene is held by plain pointer and must still exist whenever a
 * step runs.
 */
#include "host/ogl/GlSceneZoomAndPan.h"

#include "host/ogl/AdditionalGlSceneAnimation.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {
constexpr double minDuration = 0.4; // seconds
constexpr double maxDuration = 1.0;
constexpr double epsilon = 1e-9;
} // namespace

GlSceneZoomAndPan::GlSceneZoomAndPan(GlScene* s, const BoundingBox& target, const std::string& layer,
                                     int nbAnimationSteps, bool optimal, double v, double p)
    : scene(s), layerName(layer), optimalPath(optimal), velocity(v), rho(p) {
  if (nbAnimationSteps < 1) nbAnimationSteps = 1;
  // The negated comparison also catches NaN.
  if (!(velocity > 0.0) || !std::isfinite(velocity)) velocity = 1.1;
  if (!(rho > 0.0) || !std::isfinite(rho)) rho = std::sqrt(1.6);
  GlLayer* l = scene ? scene->getLayer(layerName) : nullptr;
  if (!l) {
    qWarning("GlSceneZoomAndPan: the scene has no layer \"%s\"; the animation will not move any camera",
             layerName.c_str());
    nbSteps = 1;
    duration = minDuration;
    return;
  }
  valid = true;
  startCamera = l->getCamera();
  const Viewport vp = startCamera.getViewport();
  startCenter = startCamera.getCenter();
  startWidth = vp.width / startCamera.getZoomFactor();
  startCamera.framing(target, endCenter, endZoom);
  endWidth = vp.width / endZoom;
  const double dx = double(endCenter[0]) - startCenter[0], dy = double(endCenter[1]) - startCenter[1];
  centerDistance = std::sqrt(dx * dx + dy * dy);

  if (optimalPath) {
    // van Wijk and Nuij, "Smooth and efficient zooming and panning" (2003), with u0 = 0.
    const double w0 = startWidth, w1 = endWidth, u1 = centerDistance;
    // With almost no pan the general formulas would divide by a u1 near 0, so only the zoom
    // counts. The exact 0 stored in centerDistance sends cameraAt to its matching branch. Halving
    // the width at the default rho and velocity gives ln 2 / 1.265 = 0.548, hence 0.498 s and 25
    // steps at 50 per second.
    if (u1 < epsilon * std::max(w0, w1)) {
      pathLength = std::fabs(std::log(w1 / w0)) / rho;
      centerDistance = 0.0;
    } else {
      const double rho2 = rho * rho, rho4 = rho2 * rho2;
      const double b0 = (w1 * w1 - w0 * w0 + rho4 * u1 * u1) / (2.0 * w0 * rho2 * u1);
      const double b1 = (w1 * w1 - w0 * w0 - rho4 * u1 * u1) / (2.0 * w1 * rho2 * u1);
      r0 = std::log(-b0 + std::sqrt(b0 * b0 + 1.0));
      const double r1 = std::log(-b1 + std::sqrt(b1 * b1 + 1.0));
      pathLength = (r1 - r0) / rho;
    }
    if (!std::isfinite(pathLength) || pathLength < 0.0) pathLength = 0.0;
    duration = std::min(maxDuration, std::max(minDuration, pathLength / velocity));
  } else {
    duration = maxDuration;
  }
  // At least 1, because cameraAt divides by nbSteps: 1 step per second over 0.4 s would round to
  // 0.
  nbSteps = std::max(1, int(std::lround(nbAnimationSteps * duration)));
}

GlSceneZoomAndPan::~GlSceneZoomAndPan() = default;

void GlSceneZoomAndPan::setAdditionalGlSceneAnimation(AdditionalGlSceneAnimation* animation) {
  additionalAnimation = animation;
  if (additionalAnimation) additionalAnimation->setNbAnimationSteps(nbSteps);
}

Camera GlSceneZoomAndPan::cameraAt(int step) const {
  Camera c = startCamera;
  if (!valid) return c;
  step = std::min(std::max(step, 0), nbSteps);
  if (step == 0) return c;
  // Uses the stored end values directly, so rounding along the path cannot leave the last step off
  // target.
  if (step == nbSteps) {
    c.setCenter(endCenter);
    c.setZoomFactor(endZoom);
    return c;
  }
  const double t = double(step) / nbSteps;
  double fraction; // of the way from the start centre to the end centre
  double width;    // scene units across the viewport
  if (optimalPath) {
    const double s = t * pathLength;
    if (centerDistance == 0.0) {
      fraction = t;
      width = startWidth * std::pow(endWidth / startWidth, t);
    } else {
      const double w0 = startWidth, rho2 = rho * rho;
      // Distance panned after path length s, 0 at the start. The width peaks where rho * s + r0 =
      // 0: with both widths 100, rho squared 1.6 and centres 93.75 apart, r0 = -ln 2 and the view
      // widens to 125 halfway.
      const double u = w0 / rho2 * std::cosh(r0) * std::tanh(rho * s + r0) - w0 / rho2 * std::sinh(r0);
      fraction = u / centerDistance;
      width = w0 * std::cosh(r0) / std::cosh(rho * s + r0);
    }
  } else {
    fraction = t;
    width = startWidth * std::pow(endWidth / startWidth, t);
  }
  const Coord center(float(startCenter[0] + (double(endCenter[0]) - startCenter[0]) * fraction),
                     float(startCenter[1] + (double(endCenter[1]) - startCenter[1]) * fraction), startCenter[2]);
  c.setCenter(center);
  const double zoom = c.getViewport().width / width;
  if (std::isfinite(zoom) && zoom > 0.0) c.setZoomFactor(zoom);
  return c;
}

void GlSceneZoomAndPan::zoomAndPanAnimationStep(int step) {
  step = std::min(std::max(step, 0), nbSteps);
  if (valid) {
    // Looked up by name at each step, so a layer removed during the flight is skipped. Only centre
    // and zoom are written, which leaves the live viewport alone.
    if (GlLayer* l = scene->getLayer(layerName)) {
      const Camera c = cameraAt(step);
      Camera& camera = l->getCamera();
      camera.setCenter(c.getCenter());
      camera.setZoomFactor(c.getZoomFactor());
    }
  }
  if (step >= 1 && additionalAnimation) {
    if (additionalAnimation->getNbAnimationSteps() != nbSteps) additionalAnimation->setNbAnimationSteps(nbSteps);
    additionalAnimation->animationStep(step);
  }
}

} // namespace zvr
