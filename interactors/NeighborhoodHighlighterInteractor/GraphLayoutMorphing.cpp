/*
 * Blends two layouts into a third, one animation frame per call, using a single fraction for all
 * node positions and edge bends. Every frame is computed afresh from the source and destination,
 * so rounding does not build up from step to step, provided the view layout is neither of them.
 */
#include "interactors/NeighborhoodHighlighterInteractor/GraphLayoutMorphing.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"

#include <vector>

namespace zvr {

namespace {

// Each component in single precision: the difference rounded, scaled by t and rounded, then
// added to the start and rounded, so that t = 0 gives the start exactly.
Coord interpolate(const Coord& startPos, const Coord& endPos, double t) {
  Coord result;
  for (unsigned int i = 0; i < 3; ++i) {
    const float difference = endPos[i] - startPos[i];
    const float scaled = float(double(difference) * t);
    result[i] = startPos[i] + scaled;
  }
  return result;
}

} // namespace

GraphLayoutMorphing::GraphLayoutMorphing(Graph* graph, LayoutProperty* srcLayout, LayoutProperty* destLayout,
                                         LayoutProperty* viewLayout)
    : graph(graph), srcLayout(srcLayout), destLayout(destLayout), viewLayout(viewLayout) {}

GraphLayoutMorphing::~GraphLayoutMorphing() {}

void GraphLayoutMorphing::animationStep(int animationStep) {
  // Dividing as doubles keeps the fraction: step 5 of 20 gives 0.25, not 0. Without a positive
  // step count, t = 1 avoids the division and goes straight to the destination.
  const double t = nbAnimationSteps > 0 ? double(animationStep) / double(nbAnimationSteps) : 1.0;

  for (node n : iterate(graph->getNodes())) {
    const Coord startPos = srcLayout->getNodeValue(n);
    const Coord endPos = destLayout->getNodeValue(n);
    viewLayout->setNodeValue(n, interpolate(startPos, endPos, t));
  }

  for (edge e : iterate(graph->getEdges())) {
    const std::vector<Coord> srcBends = srcLayout->getEdgeValue(e);
    const std::vector<Coord> destBends = destLayout->getEdgeValue(e);
    std::vector<Coord> newBends(destBends.size());
    for (std::size_t i = 0; i < destBends.size(); ++i) {
      // With source bends {A} and destination bends {B, C}, the first moves from A to B while the
      // second stays at C for every t.
      const Coord& startPos = i < srcBends.size() ? srcBends[i] : destBends[i];
      newBends[i] = interpolate(startPos, destBends[i], t);
    }
    viewLayout->setEdgeValue(e, newBends);
  }
}

} // namespace zvr
