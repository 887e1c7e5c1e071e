/*
 * Places nodes on a quick grid, and tidies finished layouts by scaling sizes to the spacing,
 * separating overlapping boxes and packing connected components in rows. Only the grid placement
 * touches a graph; the other steps work on vectors in which one index means the same node in
 * positions and sizes, and they change nothing when the lengths differ. The distance and overlap
 * searches go through a CellGrid, which files points by where they were when it was built, so code
 * that moves points builds a new one for each round.
 */
#include "host/core/NodeSpacing.h"

#include "host/core/BoundingBox.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace zvr {

namespace {

/// Points bucketed in square cells of side `cell`; each point's overlaps or nearest neighbours
/// within a cell lie in its 3 x 3 cells.
class CellGrid {
public:
  // The box has to be complete before any point is filed, since cells are counted from its lower
  // corner.
  CellGrid(const std::vector<Coord>& points, double cell) : cell(cell) {
    for (const Coord& p : points)
      box.expand(p);
    cells.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
      cells[key(cellX(points[i]), cellY(points[i]))].push_back(i);
  }
  /// Calls f(j) for every point j in the 3 x 3 cells around `p`.
  template <typename F> void forNeighbours(const Coord& p, F f) const {
    // The cell is computed once from `p`, so a callback that moves the point does not change which
    // cells are visited.
    const long long cx = cellX(p), cy = cellY(p);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        auto it = cells.find(key(cx + dx, cy + dy));
        if (it == cells.end()) continue;
        for (std::size_t j : it->second)
          f(j);
      }
  }

private:
  static std::uint64_t key(long long x, long long y) {
    // Column in the high half, row in the low half. Narrowing y to 32 bits first stops a negative
    // row from setting the high bits: cell (1, -1) gives 0x00000001FFFFFFFF.
    return (std::uint64_t(x) << 32) ^ std::uint64_t(std::uint32_t(y)); // cells may be negative
  }
  // Rounds down rather than toward zero; otherwise -0.5 and 0.5 would share cell 0.
  long long cellX(const Coord& p) const { return (long long)std::floor((p[0] - box[0][0]) / cell); }
  long long cellY(const Coord& p) const { return (long long)std::floor((p[1] - box[0][1]) / cell); }

  double cell;
  BoundingBox box;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
};

float extentOf(const Size& s) { return std::max(s[0], s[1]); }

// A limit is needed because separating one pair can push a node into another.
const int PUSH_ROUNDS = 8;

} // namespace

bool placeOnGrid(Graph* graph) {
  if (graph == nullptr) return false;
  // The kind of an existing property is checked before the typed access below, so another kind is
  // refused before any position is written.
  if (graph->existProperty(propertyNames::LAYOUT) &&
      dynamic_cast<LayoutProperty*>(graph->getProperty(propertyNames::LAYOUT)) == nullptr)
    return false;
  auto* layout = graph->getProperty<LayoutProperty>(propertyNames::LAYOUT);
  const std::size_t count = graph->numberOfNodes();
  std::size_t index = 0;
  for (node n : iterate(graph->getNodes()))
    layout->setNodeValue(n, gridPosition(index++, count));
  return true;
}

Coord gridPosition(std::size_t index, std::size_t count) {
  // For 10 nodes this is 4 columns, so index 6 lands in column 2 of row 1, at (3, -1.5). The
  // minimum of 1 avoids a division by zero when `count` is 0.
  const std::size_t columns = std::max<std::size_t>(1, std::size_t(std::ceil(std::sqrt(double(count)))));
  return Coord(float(index % columns) * QUICK_PLACEMENT_SPACING, -float(index / columns) * QUICK_PLACEMENT_SPACING,
               0.f);
}

double medianNearestDistance(const std::vector<Coord>& points) {
  if (points.size() < 2) return 0;
  BoundingBox box;
  for (const Coord& p : points)
    box.expand(p);
  // The lower bounds here and on the cell side keep the division by `cell` valid when the points
  // coincide or lie on one line.
  const double area = std::max(double(box.width()) * box.height(), 1e-12);
  // Sized for about one point per cell on average, which keeps each neighbour lookup short.
  const double cell = std::max(std::sqrt(area / points.size()), 1e-6);
  CellGrid grid(points, cell);
  std::vector<double> nearest;
  nearest.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // This also caps the result: a neighbour found further away than two cells counts as two
    // cells.
    double best = 2 * cell; // nothing in the neighbouring cells: at least a cell away
    grid.forNeighbours(points[i], [&](std::size_t j) {
      if (j != i) best = std::min(best, double(points[i].dist(points[j])));
    });
    nearest.push_back(best);
  }
  // A partial sort suffices for the median; with an even count it is the upper of the two middle
  // values.
  std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
  return nearest[nearest.size() / 2];
}

void fitSizesToSpacing(const std::vector<Coord>& positions, std::vector<Size>& sizes) {
  if (sizes.empty() || sizes.size() != positions.size()) return;
  std::vector<double> extents;
  extents.reserve(sizes.size());
  for (const Size& s : sizes)
    extents.push_back(extentOf(s));
  std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
  const double extent = extents[extents.size() / 2];
  const double spacing = medianNearestDistance(positions);
  // Sizes only ever shrink here, and a spacing of 0 leaves them alone instead of reducing every
  // node to nothing. With extent 2 and spacing 1 the factor is 0.45, so the median node ends at
  // 0.9.
  if (extent > 0 && spacing > 0 && extent > spacing) {
    const float factor = float(0.9 * spacing / extent);
    for (Size& s : sizes)
      s *= factor;
  }
}

void removeOverlaps(std::vector<Coord>& positions, std::vector<Size>& sizes) {
  const std::size_t n = positions.size();
  if (n < 2 || sizes.size() != n) return;
  float largest = 0;
  for (const Size& s : sizes)
    largest = std::max(largest, extentOf(s));
  // Boxes without extent cannot overlap, and `largest` becomes the cell side, which must not be 0.
  if (!(largest > 0)) return;

  for (int round = 0; round < PUSH_ROUNDS; ++round) {
    // Overlapping boxes have centres less than `largest` apart on both axes, so they lie in
    // neighbouring cells. Pushes during a round make the cells stale; a pair missed that way is
    // met in the next round or in the shrinking pass.
    const CellGrid grid(positions, largest);
    bool moved = false;
    for (std::size_t i = 0; i < n; ++i) {
      grid.forNeighbours(positions[i], [&](std::size_t j) {
        // Requiring j > i handles each pair once and skips the node itself.
        if (j <= i || !boxesOverlap(positions[i], sizes[i], positions[j], sizes[j])) return;
        const float dx = positions[j][0] - positions[i][0], dy = positions[j][1] - positions[i][1];
        const float overlapX = (sizes[i][0] + sizes[j][0]) / 2 - std::abs(dx);
        const float overlapY = (sizes[i][1] + sizes[j][1]) / 2 - std::abs(dy);
        // Coincident nodes part along a direction of their own, the same on every run.
        const float sign = (dx != 0 || dy != 0) ? 1.f : ((i + j) % 2 == 0 ? 1.f : -1.f);
        if (overlapX <= overlapY) {
          // Each node takes half the overlap plus 1 percent, so that rounding does not leave them
          // overlapping. Two nodes of width 1 at distance 0.6 overlap by 0.4, move 0.202 each and
          // end 1.004 apart.
          const float push = (overlapX / 2) * 1.01f * (dx < 0 ? -1.f : sign);
          positions[i][0] -= push;
          positions[j][0] += push;
        } else {
          const float push = (overlapY / 2) * 1.01f * (dy < 0 ? -1.f : sign);
          positions[i][1] -= push;
          positions[j][1] += push;
        }
        moved = true;
      });
    }
    // A round without a push has checked every pair against an up-to-date grid, so nothing
    // overlaps.
    if (!moved) return;
  }

  // What the rounds left: shrink each overlapping pair until it fits. Shrinking creates no
  // new overlap, so one pass settles every pair.
  const CellGrid grid(positions, largest);
  for (std::size_t i = 0; i < n; ++i) {
    grid.forNeighbours(positions[i], [&](std::size_t j) {
      if (j <= i || !boxesOverlap(positions[i], sizes[i], positions[j], sizes[j])) return;
      const float dx = std::abs(positions[j][0] - positions[i][0]), dy = std::abs(positions[j][1] - positions[i][1]);
      // The factor at which the two boxes would just touch along this axis. One clear axis is
      // enough, so the larger factor is used: two 2 x 2 nodes with dx 1 and dy 0.5 give 0.5 and
      // 0.25, and shrink by 0.495. Nodes at the same point get 0.
      const float fitX = sizes[i][0] + sizes[j][0] > 0 ? 2 * dx / (sizes[i][0] + sizes[j][0]) : 0.f;
      const float fitY = sizes[i][1] + sizes[j][1] > 0 ? 2 * dy / (sizes[i][1] + sizes[j][1]) : 0.f;
      const float factor = std::max(fitX, fitY) * 0.99f;
      sizes[i] *= factor;
      sizes[j] *= factor;
    });
  }
}

void packComponents(std::vector<Coord>& positions, const std::vector<Size>& sizes,
                    const std::vector<std::pair<unsigned int, unsigned int>>& ends) {
  const std::size_t n = positions.size();
  if (n < 2 || sizes.size() != n) return;
  std::vector<unsigned int> root(n);
  std::iota(root.begin(), root.end(), 0u);
  // Follows the links to the component's representative, shortening the path on the way so later
  // lookups are quick.
  auto find = [&](unsigned int v) {
    while (root[v] != v) v = root[v] = root[root[v]];
    return v;
  };
  // Pairs naming a node outside the range are ignored.
  for (const auto& e : ends)
    if (e.first < n && e.second < n) root[find(e.first)] = find(e.second);
  std::unordered_map<unsigned int, std::size_t> componentOf;
  std::vector<BoundingBox> boxes;
  std::vector<std::size_t> component(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The next free number is used only if the root is new, so components are numbered by their
    // first node.
    auto [it, added] = componentOf.emplace(find(unsigned(i)), boxes.size());
    if (added) boxes.emplace_back();
    component[i] = it->second;
    // The box covers the nodes' full extents, not just their centres, so packed components do not
    // touch.
    const Coord half(sizes[i][0] / 2, sizes[i][1] / 2, 0.f);
    boxes[it->second].expand(positions[i] - half);
    boxes[it->second].expand(positions[i] + half);
  }
  if (boxes.size() < 2) return;
  std::vector<float> extents;
  extents.reserve(n);
  for (const Size& s : sizes)
    extents.push_back(std::max(s[0], s[1]));
  std::nth_element(extents.begin(), extents.begin() + n / 2, extents.end());
  const float gap = std::max(extents[n / 2], 1e-3f);
  double area = 0;
  for (const BoundingBox& b : boxes)
    area += double(b.width() + gap) * (b.height() + gap);
  std::vector<std::size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  // Tallest first, so the first component of a row sets its height; equal heights fall back to the
  // index to keep the result repeatable.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return boxes[a].height() != boxes[b].height() ? boxes[a].height() > boxes[b].height() : a < b;
  });
  const float rowWidth = std::max(float(std::sqrt(area)), boxes[order.front()].width() + gap);
  std::vector<Coord> shift(boxes.size());
  float x = 0, y = 0, rowHeight = 0;
  for (std::size_t c : order) {
    const float w = boxes[c].width() + gap, h = boxes[c].height() + gap;
    // The test for x > 0 lets a component wider than the row stand alone instead of leaving an
    // empty row before it. With a row width of 10 and widths 6, 3 and 4, the third starts a new
    // row.
    if (x > 0 && x + w > rowWidth) {
      x = 0;
      y -= rowHeight;
      rowHeight = 0;
    }
    // The component's top-left corner to (x, y).
    shift[c] = Coord(x - boxes[c][0][0], y - boxes[c][1][1], 0.f);
    x += w;
    rowHeight = std::max(rowHeight, h);
  }
  // One shift per component keeps the layout inside it unchanged.
  for (std::size_t i = 0; i < n; ++i)
    positions[i] += shift[component[i]];
}

} // namespace zvr
