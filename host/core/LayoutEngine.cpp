/*
 * Supplies the steps that layout engines share: running a batch of graphs one after another,
 * computing a multilevel start, and bringing a drawing to node scale and rank direction. The batch
 * loop and the multilevel start narrow the progress span of the control they are given, so that
 * inner reports land in their slice of one bar. Scaling and turning change the positions in place
 * and keep no state between calls. Scaling is uniform and keeps directions, turning keeps
 * distances, so neither undoes the other.
 */
#include "host/core/LayoutEngine.h"

#include "host/core/BoundingBox.h"
#include "host/core/LayoutControl.h"
#include "host/core/MultilevelLayout.h"
#include "host/core/NodeSpacing.h"

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {

/// The median distance to the nearest other point. medianNearestDistance sizes its cells by the
/// box's area, which is nothing when the points lie on one line (two nodes always do): there the
/// points are sorted along the line instead. n log n on a line, else expected linear.
double spacingOf(const std::vector<Coord>& positions) {
  BoundingBox box;
  for (const Coord& p : positions) box.expand(p);
  const double longest = std::max(box.width(), box.height()), shortest = std::min(box.width(), box.height());
  if (!(longest > 0)) return 0;
  // Relative to the longer side, so the test works in whatever units an engine uses.
  if (shortest > 1e-6 * longest) return medianNearestDistance(positions);
  const unsigned int axis = box.width() >= box.height() ? 0 : 1;
  std::vector<float> along;
  along.reserve(positions.size());
  for (const Coord& p : positions) along.push_back(p[axis]);
  std::sort(along.begin(), along.end());
  std::vector<double> nearest(along.size());
  for (std::size_t i = 0; i < along.size(); ++i) {
    // An end point has one neighbour only; the infinite distance on its open side loses to the
    // real one in the minimum.
    const double before = i > 0 ? along[i] - along[i - 1] : HUGE_VAL;
    const double after = i + 1 < along.size() ? along[i + 1] - along[i] : HUGE_VAL;
    nearest[i] = std::min(before, after);
  }
  // The upper median, without a full sort: points at 0, 1 and 3 have nearest distances 1, 1 and 2,
  // which gives 1.
  std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
  return nearest[nearest.size() / 2];
}

// Edges whose unit directions average to less than this length (out of 1) show no direction
// worth turning the drawing for: a cycle, or a star whose edges point every way.
const double LEAST_MEAN_DIRECTION = 0.1;

} // namespace

LayoutEngine::~LayoutEngine() = default;

bool LayoutEngine::layOutEach(const std::vector<LayoutInput>& inputs, LayoutControl* control,
                              std::vector<LayoutResult>& results, std::string& error) const {
  // One empty result per input, so that results[i] exists for each layOut() call and nothing from
  // an earlier run remains.
  results.assign(inputs.size(), LayoutResult());
  // Each span of the bar in proportion to its nodes and edges.
  double total = 0;
  for (const LayoutInput& input : inputs)
    total += input.numberOfNodes + input.edges.size();
  double done = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const double share = inputs[i].numberOfNodes + inputs[i].edges.size();
    if (control != nullptr) {
      // Checked between graphs too, so a cancel does not start the next one.
      if (control->cancelled()) {
        error = "cancelled";
        return false;
      }
      // With inputs weighing 5 and 15, the spans are 0 to 250 and 250 to 1000.
      control->setSpan(int(1000 * done / total), int(1000 * (done + share) / total));
    }
    if (!layOut(inputs[i], control, results[i], error)) {
      if (control != nullptr) control->wholeBar();
      return false;
    }
    // Fills the span even if the engine reported nothing, so the bar reaches the next graph's
    // start.
    if (control != nullptr) control->setProgress(1000);
    done += share;
  }
  if (control != nullptr) control->wholeBar();
  return true;
}

bool LayoutEngine::multilevelStart(const LayoutInput& input, LayoutControl* control, double side,
                                   std::vector<Coord>& start, std::string& error) {
  const int from = control ? control->spanStart() : 0, to = control ? control->spanEnd() : 1000;
  // A span of 200 to 600 becomes 200 to 300 for this step.
  if (control != nullptr) control->setSpan(from, from + (to - from) / 4);
  const bool started = computeMultilevelLayout(input.numberOfNodes, input.edges, control, start, error);
  // Put back before the outcome is looked at, so a failure also leaves the caller's span as it
  // was.
  if (control != nullptr) control->setSpan(from, to);
  if (!started) return false;
  BoundingBox box;
  for (const Coord& p : start) box.expand(p);
  const double longest = std::max(box.width(), box.height());
  // Nodes all on one spot have no extent to scale by and keep their coordinates.
  const float factor = float(longest > 0 ? side / longest : 1.0);
  for (Coord& p : start) p = Coord(p[0] * factor, p[1] * factor, 0.f);
  return true;
}

void LayoutEngine::scaleToNodeSizes(std::vector<Coord>& positions, const std::vector<Size>& sizes) {
  if (positions.size() < 2 || sizes.size() != positions.size()) return;
  std::vector<float> extents;
  extents.reserve(sizes.size());
  for (const Size& s : sizes)
    extents.push_back(std::max(s[0], s[1]));
  // Reorders only the local copy; the caller's sizes stay matched to their nodes.
  std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
  const double extent = extents[extents.size() / 2] > 0 ? extents[extents.size() / 2] : 1.0;
  const double spacing = spacingOf(positions);
  if (!(spacing > 0)) return;
  // A median extent of 1 and a spacing of 50 give 0.03, which brings the median neighbour to 1.5.
  const float factor = float(1.5 * extent / spacing);
  for (Coord& p : positions)
    p = Coord(p[0] * factor, p[1] * factor, 0.f);
}

void LayoutEngine::orientAlongRankDirection(const LayoutInput& input, std::vector<Coord>& positions) {
  // The size check also keeps the edges' node indices within positions.
  if (!input.rankDirectionGiven || positions.size() != input.numberOfNodes || input.edges.empty()) return;
  double sumX = 0, sumY = 0;
  std::size_t counted = 0;
  for (const auto& [source, target] : input.edges) {
    const double dx = double(positions[target][0]) - positions[source][0];
    const double dy = double(positions[target][1]) - positions[source][1];
    const double length = std::hypot(dx, dy);
    // Self-loops and edges between coinciding nodes have no direction, and would divide by zero
    // below.
    if (!(length > 0)) continue;
    // Unit vectors give long and short edges an equal say.
    sumX += dx / length;
    sumY += dy / length;
    ++counted;
  }
  if (counted == 0 || std::hypot(sumX, sumY) < LEAST_MEAN_DIRECTION * double(counted)) return;
  double wantedX = 0, wantedY = 0; // y points up
  switch (input.rankDirection) {
  case RankDirection::TOP_TO_BOTTOM: wantedY = -1; break;
  case RankDirection::LEFT_TO_RIGHT: wantedX = 1; break;
  case RankDirection::BOTTOM_TO_TOP: wantedY = 1; break;
  case RankDirection::RIGHT_TO_LEFT: wantedX = -1; break;
  }
  // For a drawing that runs right and should run down, the angle is -90 degrees: an offset of (1,
  // 0) from the centre becomes (0, -1).
  const double angle = std::atan2(wantedY, wantedX) - std::atan2(sumY, sumX);
  const double c = std::cos(angle), s = std::sin(angle);
  double centreX = 0, centreY = 0;
  for (const Coord& p : positions) {
    centreX += p[0];
    centreY += p[1];
  }
  centreX /= double(positions.size());
  centreY /= double(positions.size());
  for (Coord& p : positions) {
    const double x = p[0] - centreX, y = p[1] - centreY;
    p = Coord(float(centreX + c * x - s * y), float(centreY + s * x + c * y), p[2]);
  }
}

} // namespace zvr
