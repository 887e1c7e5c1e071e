#pragma once

#include "host/core/LayoutEngine.h"

#include <string>
#include <vector>

namespace zvr {

class LayoutControl;

/// Lays `input` out with `engine` one connected component at a time and packs the results, as
/// Graphviz's `pack` does: each component is laid out on its own (a force-directed engine lets
/// them drift apart otherwise, and most engines lay out connected graphs only), then the
/// components' boxes are placed largest first in shelves about as wide as the square root of
/// their total area, one median node extent apart; the isolated nodes (a node whose edges are
/// all self-loops included) sit in a compact grid, placed as one more box. A graph of one
/// component keeps the engine's coordinates. An engine that lays out whole graphs
/// (LayoutEngine::layOutWholeGraph) gets `input` as it is, and so does one that draws clusters
/// (LayoutFeatures::clusters) when `input` has some. All components go to the engine in
/// one layOutEach() call.
///
/// False with the engine's reason in `error` ("cancelled"). Cost: the engine's time on each
/// component, plus linear time in nodes, edges and bends and a sort of the components.
bool layOutByComponents(const LayoutEngine& engine, const LayoutInput& input, LayoutControl* control,
                        LayoutResult& result, std::string& error);

/// A box to pack: its width and height.
struct PackBox {
  float width = 0, height = 0;
};

/// The lower-left corners that packComponentBoxes gives `boxes`: shelves filled from the top
/// left, the tallest boxes first, each row at most about sqrt(total area) wide (or as wide as the
/// widest box), `gap` between neighbours. No two boxes overlap. A sort of the boxes, then linear.
std::vector<Coord> packComponentBoxes(const std::vector<PackBox>& boxes, float gap);

} // namespace zvr
