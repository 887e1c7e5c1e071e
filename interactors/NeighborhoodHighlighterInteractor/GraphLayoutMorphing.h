#pragma once

#include "host/ogl/AdditionalGlSceneAnimation.h"

namespace zvr {

class Graph;
class LayoutProperty;

/// Moves the nodes and bends of a graph from one layout to another along with a zoom-and-pan:
/// step i of N writes into the drawn layout the linear interpolation at t = i / N. None of the
/// four pointers is owned; the source and destination are only read, the view layout only
/// written. Each step is linear in the numbers of nodes and bends.
class GraphLayoutMorphing : public AdditionalGlSceneAnimation {
public:
  GraphLayoutMorphing(Graph* graph, LayoutProperty* srcLayout, LayoutProperty* destLayout, LayoutProperty* viewLayout);

  /// Writes step `animationStep` of nbAnimationSteps (which must be positive) into the view
  /// layout. An edge gets as many bends as its destination list holds; a missing source bend
  /// (source list shorter) starts from the destination point itself.
  void animationStep(int animationStep) override;
  ~GraphLayoutMorphing() override;

private:
  Graph* graph;
  LayoutProperty* srcLayout;
  LayoutProperty* destLayout;
  LayoutProperty* viewLayout;
};

} // namespace zvr
