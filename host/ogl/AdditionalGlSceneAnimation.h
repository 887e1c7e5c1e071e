#pragma once

namespace zvr {

/// Work that rides along with a zoom-and-pan (GlSceneZoomAndPan::setAdditionalGlSceneAnimation):
/// before the first step the animator sets the step count N (>= 1) with setNbAnimationSteps,
/// then calls animationStep(1), ..., animationStep(N) in order, one per camera step.
class AdditionalGlSceneAnimation {
public:
  AdditionalGlSceneAnimation() = default;

  void setNbAnimationSteps(int nb) { nbAnimationSteps = nb; }
  int getNbAnimationSteps() const { return nbAnimationSteps; }

  /// Step `animationStep` of nbAnimationSteps.
  virtual void animationStep(int animationStep) = 0;
  virtual ~AdditionalGlSceneAnimation() {}

protected:
  int nbAnimationSteps = 1;
};

} // namespace zvr
