#pragma once

#include "host/core/BoundingBox.h"
#include "host/ogl/Camera.h"

#include <cmath>
#include <string>

namespace zvr {

class AdditionalGlSceneAnimation;
class GlScene;

/// A camera flight of a scene layer to a target box, in N steps, 0 to N.
///
/// Path: with `optimalPath`, the smooth and efficient zoom-and-pan path of van Wijk and Nuij
/// (2003): the camera zooms out, pans and zooms in so that the perceived speed is constant;
/// `p` is the path's rho (zoom-out versus pan trade-off; sqrt(2) is the authors' usual value)
/// and `velocity` its speed V in path units per second, so the flight lasts S / V seconds
/// for a path of length S, clamped to [0.4 s, 1 s] (a very short flight still lasts long enough
/// for the attached animation to be seen). Without it, a straight interpolation: the centre
/// moves linearly, the zoom geometrically, for one second.
///
/// Steps: `nbAnimationSteps` is the number of steps of one second (the frame rate; 50 by
/// default); N = max(1, round(nbAnimationSteps x duration)). Step 0 is the starting camera,
/// step N frames the target exactly as Camera::frame does. The attached animation, if any, gets
/// setNbAnimationSteps(N) when it is attached, and animationStep(i) at each step i >= 1, after
/// the camera moved.
///
/// The start is the layer's camera when the object is built; the target framing uses the
/// viewport of that moment. A layer that does not exist is reported with a warning and the
/// steps then do nothing (N is still >= 1).
class GlSceneZoomAndPan {
public:
  GlSceneZoomAndPan(GlScene* scene, const BoundingBox& target, const std::string& layerName = "Main",
                    int nbAnimationSteps = 50, bool optimalPath = true, double velocity = 1.1,
                    double p = std::sqrt(1.6));
  virtual ~GlSceneZoomAndPan();

  /// Attaches `animation` (not owned; null detaches) and sets its step count to N.
  void setAdditionalGlSceneAnimation(AdditionalGlSceneAnimation* animation);
  /// N, the number of the last step (>= 1).
  int getNbAnimationsStep() const { return nbSteps; }
  /// Planned duration of the whole flight, in seconds (for a timer: N steps over it).
  double getAnimationDuration() const { return duration; }

  /// Moves the camera to step `step` (clamped to 0..N), then, for step >= 1, runs the attached
  /// animation's step. Constant time plus the attached animation's cost.
  void zoomAndPanAnimationStep(int step);

  /// The camera of step `step` (clamped to 0..N), without changing the scene.
  Camera cameraAt(int step) const;

protected:
  GlScene* scene;
  std::string layerName;
  AdditionalGlSceneAnimation* additionalAnimation = nullptr;

private:
  bool valid = false;
  bool optimalPath;
  double velocity;
  double rho;
  Camera startCamera;
  Coord startCenter, endCenter;
  double startWidth = 1.0, endWidth = 1.0; // scene units shown across the viewport
  double endZoom = 1.0;
  double pathLength = 0.0;                  // S
  double r0 = 0.0;                          // van Wijk and Nuij's r0
  double centerDistance = 0.0;              // u1
  int nbSteps = 1;
  double duration = 0.0;
};

} // namespace zvr
