#pragma once

#include "host/core/Coord.h"
#include "host/core/Node.h"
#include "host/ogl/internal/EdgeFans.h"

#include <vector>

namespace zvr {

class Graph;
class GlGraphInputData;
class IntegerProperty;

/// The line an edge is drawn along, in scene units, so that the picker tests what the drawer
/// draws: a spline's sampled curve, a self-loop beside its node and edges joining the same two
/// nodes fanned apart when the layout gave them no route of their own, else the polyline of
/// its ends and bends. begin() starts a frame or a pick (the fans' ranks are worked out anew).
class EdgeRoutes {
public:
  static constexpr int splineSamples = 8;

  /// `whole`: the frame asks about every edge (EdgeFans).
  void begin(const Graph* graph, bool whole = false);
  /// Whether the edge's style (the graph's STYLE property, as at begin()) asks for a spline.
  bool splined(edge e) const;
  /// The drawn route of `e`; `spline` when the edge's style asks for a spline.
  void route(const GlGraphInputData& data, const Graph& graph, edge e, bool spline, std::vector<Coord>& out);
  /// Whether `e`, which has no bends, is drawn as its straight chord (neither a self-loop nor a
  /// fanned edge off the middle).
  bool straight(const GlGraphInputData& data, const Graph& graph, edge e);
  /// How many edges join e's ends (either way), e included.
  unsigned int fanCount(edge e);
  /// How far a fanned edge's curve strays from its chord, as a part of the chord's length: its
  /// control points lie within this distance, so the curve does too.
  static constexpr float fanReach = 0.4f;

private:
  float fanOffset(const GlGraphInputData& data, const Graph& graph, edge e, unsigned int index, unsigned int count);

  EdgeFans fans;
  const IntegerProperty* styles = nullptr;
  std::vector<Coord> scratch;
};

/// Replaces the cubic Bezier control points in `polyline` (1 + 3k points) by `samples` points
/// per piece along the curve.
void sampleSpline(std::vector<Coord>& polyline, std::vector<Coord>& scratch, int samples = EdgeRoutes::splineSamples);

} // namespace zvr
