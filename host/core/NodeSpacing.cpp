#include "host/core/NodeSpacing.h"

#include "host/core/BoundingBox.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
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

  /// Calls f(j) for every point j in the cells exactly `ring` cells away from p's on either
  /// axis (ring 0: p's own cell). Those points are at least (ring - 1) cells away from p.
  template <typename F> void forRing(const Coord& p, long long ring, F f) const {
    const long long cx = cellX(p), cy = cellY(p);
    for (long long dx = -ring; dx <= ring; ++dx) {
      const bool edgeColumn = dx == -ring || dx == ring;
      for (long long dy = -ring; dy <= ring; dy += edgeColumn ? 1 : 2 * std::max(ring, 1LL)) {
        auto it = cells.find(key(cx + dx, cy + dy));
        if (it != cells.end())
          for (std::size_t j : it->second)
            f(j);
      }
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

// The overlaps the push rounds leave are settled by shrinking, but never below this share of a
// node's size: beyond it the whole drawing spreads (about its centre) instead, since a node too
// small to see is worse than a drawing a little larger. The spread is capped so that a pair a
// hair's breadth apart does not blow the drawing up; past the cap the pair shrinks further.
const float LEAST_KEPT_SIZE_SHARE = 0.5f;
const float LARGEST_SPREAD = 8.f;

/// Nodes at exactly the same place are moved onto a small square grid centred there, one largest
/// node extent apart, in index order: pushing cannot tell which way to part them.
void separateCoincident(std::vector<Coord>& positions, float extent) {
  std::vector<std::size_t> order(positions.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  auto samePlace = [&](std::size_t a, std::size_t b) {
    return positions[a][0] == positions[b][0] && positions[a][1] == positions[b][1];
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (positions[a][0] != positions[b][0]) return positions[a][0] < positions[b][0];
    if (positions[a][1] != positions[b][1]) return positions[a][1] < positions[b][1];
    return a < b;
  });
  for (std::size_t first = 0, last; first < order.size(); first = last) {
    last = first + 1;
    while (last < order.size() && samePlace(order[first], order[last]))
      ++last;
    const std::size_t count = last - first;
    if (count < 2) continue;
    const float px = positions[order[first]][0], py = positions[order[first]][1];
    const std::size_t side = std::size_t(std::ceil(std::sqrt(double(count))));
    const float offset = float(side - 1) / 2;
    for (std::size_t k = 0; k < count; ++k) {
      positions[order[first + k]][0] = px + (float(k % side) - offset) * extent;
      positions[order[first + k]][1] = py + (float(k / side) - offset) * extent;
    }
  }
}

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
  // Coincident points say nothing about the spacing (a layout may stack nodes it has not
  // placed yet): each place counts once.
  std::vector<Coord> places;
  places.reserve(points.size());
  for (const Coord& p : points)
    if (std::isfinite(p[0]) && std::isfinite(p[1])) places.push_back(Coord(p[0], p[1], 0.f));
  std::sort(places.begin(), places.end(),
            [](const Coord& a, const Coord& b) { return a[0] != b[0] ? a[0] < b[0] : a[1] < b[1]; });
  places.erase(std::unique(places.begin(), places.end(),
                           [](const Coord& a, const Coord& b) { return a[0] == b[0] && a[1] == b[1]; }),
               places.end());
  const std::size_t m = places.size();
  if (m < 2) return 0;
  BoundingBox box;
  for (const Coord& p : places)
    box.expand(p);
  const double diagonal = std::hypot(double(box.width()), double(box.height()));
  // Cells of the mean area per place, never thinner than a place's share of the diagonal: for
  // points on a line the area is 0, and cells of the mean area would be too small to find
  // anyone's neighbour.
  const double cell = std::max(std::sqrt(double(box.width()) * box.height() / m), diagonal / m);
  CellGrid grid(places, cell);
  std::vector<double> nearest;
  nearest.reserve(m);
  for (std::size_t i = 0; i < m; ++i) {
    double best = std::numeric_limits<double>::max();
    // Rings of cells outwards until the ring's inner edge is farther than the best found.
    for (long long ring = 0; double(ring - 1) * cell < best && double(ring - 1) * cell <= diagonal; ++ring)
      grid.forRing(places[i], ring, [&](std::size_t j) {
        if (j != i) best = std::min(best, double(places[i].dist(places[j])));
      });
    nearest.push_back(best);
  }
  std::nth_element(nearest.begin(), nearest.begin() + m / 2, nearest.end());
  // A floor for layouts that pair most nodes up closely: half the spacing of the same number of
  // places evenly along the diagonal, which an evenly spaced chain never reaches.
  return std::max(nearest[m / 2], 0.5 * diagonal / double(m - 1));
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
  if (extent > 0 && spacing > 0 && extent > FITTED_EXTENT_SHARE * spacing) {
    const float factor = float(FITTED_EXTENT_SHARE * spacing / extent);
    for (Size& s : sizes)
      s *= factor;
  }
}

Size nodeSizeForSpacing(const std::vector<Coord>& positions) {
  const double spacing = medianNearestDistance(positions);
  if (!(spacing > 0)) return GRAPHVIZ_DEFAULT_NODE_SIZE;
  const float width = float(SPACED_WIDTH_SHARE * spacing);
  const float height = width * GRAPHVIZ_DEFAULT_NODE_SIZE[1] / GRAPHVIZ_DEFAULT_NODE_SIZE[0];
  return Size(width, height, height);
}

bool sizeNodesToPositions(Graph* graph) {
  if (graph == nullptr || !graph->existProperty(propertyNames::LAYOUT)) return false;
  auto* layout = dynamic_cast<LayoutProperty*>(graph->getProperty(propertyNames::LAYOUT));
  if (layout == nullptr) return false;
  if (graph->existProperty(propertyNames::SIZE) &&
      dynamic_cast<SizeProperty*>(graph->getProperty(propertyNames::SIZE)) == nullptr)
    return false;
  std::vector<Coord> positions;
  positions.reserve(graph->numberOfNodes());
  for (node n : iterate(graph->getNodes()))
    positions.push_back(layout->getNodeValue(n));
  graph->getProperty<SizeProperty>(propertyNames::SIZE)->setAllNodeValue(nodeSizeForSpacing(positions));
  return true;
}

void removeOverlaps(std::vector<Coord>& positions, std::vector<Size>& sizes) {
  const std::size_t n = positions.size();
  if (n < 2 || sizes.size() != n) return;
  float largest = 0;
  for (const Size& s : sizes)
    largest = std::max(largest, extentOf(s));
  if (!(largest > 0)) return;
  separateCoincident(positions, largest);

  for (int round = 0; round < PUSH_ROUNDS; ++round) {
    const CellGrid grid(positions, largest);
    bool moved = false;
    for (std::size_t i = 0; i < n; ++i) {
      grid.forNeighbours(positions[i], [&](std::size_t j) {
        if (j <= i || !boxesOverlap(positions[i], sizes[i], positions[j], sizes[j])) return;
        const float dx = positions[j][0] - positions[i][0], dy = positions[j][1] - positions[i][1];
        const float overlapX = (sizes[i][0] + sizes[j][0]) / 2 - std::abs(dx);
        const float overlapY = (sizes[i][1] + sizes[j][1]) / 2 - std::abs(dy);
        // Coincident nodes part along a direction of their own, the same on every run.
        const float sign = (dx != 0 || dy != 0) ? 1.f : ((i + j) % 2 == 0 ? 1.f : -1.f);
        if (overlapX <= overlapY) {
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
    if (!moved) return;
  }

  // What the rounds left: the factor each node must shrink by to fit beside all its overlapping
  // neighbours (both nodes of a pair by the same factor fit), once per node so that a node in
  // several pairs does not shrink once per pair. Shrinking creates no new overlap.
  std::vector<float> factor(n, 1.f);
  auto fitFactors = [&] {
    std::fill(factor.begin(), factor.end(), 1.f);
    float least = 1.f;
    const CellGrid grid(positions, largest);
    for (std::size_t i = 0; i < n; ++i)
      grid.forNeighbours(positions[i], [&](std::size_t j) {
        if (j <= i || !boxesOverlap(positions[i], sizes[i], positions[j], sizes[j])) return;
        const float dx = std::abs(positions[j][0] - positions[i][0]), dy = std::abs(positions[j][1] - positions[i][1]);
        const float fitX = sizes[i][0] + sizes[j][0] > 0 ? 2 * dx / (sizes[i][0] + sizes[j][0]) : 0.f;
        const float fitY = sizes[i][1] + sizes[j][1] > 0 ? 2 * dy / (sizes[i][1] + sizes[j][1]) : 0.f;
        const float fit = std::max(fitX, fitY) * 0.99f;
        factor[i] = std::min(factor[i], fit);
        factor[j] = std::min(factor[j], fit);
        least = std::min(least, fit);
      });
    return least;
  };
  const float least = fitFactors();
  if (least < LEAST_KEPT_SIZE_SHARE) {
    BoundingBox box;
    for (const Coord& p : positions)
      box.expand(p);
    const Coord centre = box.center();
    const float spread = std::min(LARGEST_SPREAD, LEAST_KEPT_SIZE_SHARE / std::max(least, 1e-6f));
    for (Coord& p : positions)
      p = Coord(centre[0] + (p[0] - centre[0]) * spread, centre[1] + (p[1] - centre[1]) * spread, p[2]);
    fitFactors();
  }
  for (std::size_t i = 0; i < n; ++i)
    sizes[i] *= factor[i];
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
