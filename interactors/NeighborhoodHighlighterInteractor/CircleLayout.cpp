#include "interactors/NeighborhoodHighlighterInteractor/CircleLayout.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace zvr {

NeighborNodesEdgeLengthOrdering::NeighborNodesEdgeLengthOrdering(node centralNode, LayoutProperty* layout)
    : centralNode(centralNode), layout(layout) {}

bool NeighborNodesEdgeLengthOrdering::operator()(node n1, node n2) const {
  const Coord centralCoord = layout->getNodeValue(centralNode);
  const float d1 = centralCoord.dist(layout->getNodeValue(n1));
  const float d2 = centralCoord.dist(layout->getNodeValue(n2));
  if (std::isnan(d1)) return false;
  if (std::isnan(d2)) return true;
  return d1 < d2;
}

bool boundingBoxesIntersect(const BoundingBox& bb1, const BoundingBox& bb2) {
  if (bb1[0][0] > bb2[1][0]) return false;
  if (bb2[0][0] > bb1[1][0]) return false;
  if (bb1[0][1] > bb2[1][1]) return false;
  if (bb2[0][1] > bb1[1][1]) return false;
  return true;
}

namespace {

bool isFinite(const Coord& c) { return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]); }

bool isFinite(const BoundingBox& bb) { return isFinite(bb[0]) && isFinite(bb[1]); }

BoundingBox boxAround(const Coord& center, float width, float height) {
  return BoundingBox(Coord(center[0] - width / 2.f, center[1] - height / 2.f, 0.f),
                     Coord(center[0] + width / 2.f, center[1] + height / 2.f, 0.f));
}

// The placed boxes that later candidates must avoid, found by a linear scan.
class AllPairsObstacles {
public:
  void add(const BoundingBox& bb) { boxes.push_back(bb); }
  /// A placed box that `candidate` overlaps, or null; valid until the next add.
  const BoundingBox* firstIntersecting(const BoundingBox& candidate) const {
    for (const BoundingBox& bb : boxes)
      if (boundingBoxesIntersect(candidate, bb)) return &bb;
    return nullptr;
  }

private:
  std::vector<BoundingBox> boxes;
};

// The same set of boxes behind a uniform hash grid over x and y. Cells are indexed by the
// floor of (coordinate - origin) / cellSize, clamped: both maps are monotone, so two boxes that
// overlap or touch always share a cell and the grid never hides an intersection. Boxes spanning
// many cells are kept in a list that every query scans; a candidate spanning many cells scans
// everything. Only finite boxes are added (see placeNeighborsAroundCenter).
class GridObstacles {
public:
  GridObstacles(const Coord& origin, double cellSize) : originX(origin[0]), originY(origin[1]), cellSize(cellSize) {}

  void add(const BoundingBox& bb) {
    const std::uint32_t index = std::uint32_t(boxes.size());
    boxes.push_back(bb);
    CellRange r = cellRange(bb);
    if (r.spanX() > maxSpan || r.spanY() > maxSpan) {
      largeBoxes.push_back(index);
      return;
    }
    for (std::int64_t x = r.x0; x <= r.x1; ++x)
      for (std::int64_t y = r.y0; y <= r.y1; ++y) cells[key(x, y)].push_back(index);
  }

  /// A placed box that `candidate` overlaps, or null; valid until the next add.
  const BoundingBox* firstIntersecting(const BoundingBox& candidate) const {
    CellRange r = cellRange(candidate);
    if (r.spanX() > maxSpan || r.spanY() > maxSpan) {
      for (const BoundingBox& bb : boxes)
        if (boundingBoxesIntersect(candidate, bb)) return &bb;
      return nullptr;
    }
    for (std::uint32_t index : largeBoxes)
      if (boundingBoxesIntersect(candidate, boxes[index])) return &boxes[index];
    for (std::int64_t x = r.x0; x <= r.x1; ++x)
      for (std::int64_t y = r.y0; y <= r.y1; ++y) {
        auto it = cells.find(key(x, y));
        if (it == cells.end()) continue;
        for (std::uint32_t index : it->second)
          if (boundingBoxesIntersect(candidate, boxes[index])) return &boxes[index];
      }
    return nullptr;
  }

private:
  struct CellRange {
    std::int64_t x0, x1, y0, y1;
    std::int64_t spanX() const { return x1 - x0 + 1; }
    std::int64_t spanY() const { return y1 - y0 + 1; }
  };

  static constexpr std::int64_t maxSpan = 8;
  static constexpr double maxCell = 1 << 30;

  std::int64_t cell(float coordinate, double origin) const {
    double c = std::floor((double(coordinate) - origin) / cellSize);
    if (!(c > -maxCell)) c = -maxCell; // also a NaN, which finite boxes never have
    if (c > maxCell) c = maxCell;
    return std::int64_t(c);
  }

  CellRange cellRange(const BoundingBox& bb) const {
    // An inverted box (negative width) is covered by the cells between its two corners.
    std::int64_t xa = cell(bb[0][0], originX), xb = cell(bb[1][0], originX);
    std::int64_t ya = cell(bb[0][1], originY), yb = cell(bb[1][1], originY);
    return CellRange{std::min(xa, xb), std::max(xa, xb), std::min(ya, yb), std::max(ya, yb)};
  }

  static std::uint64_t key(std::int64_t x, std::int64_t y) {
    return (std::uint64_t(std::uint32_t(std::int32_t(x))) << 32) | std::uint32_t(std::int32_t(y));
  }

  double originX, originY, cellSize;
  std::vector<BoundingBox> boxes;
  std::vector<std::uint32_t> largeBoxes;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
};

// A cell a little larger than a typical neighbour: the median of the larger side of the
// neighbours' boxes.
double gridCellSize(const std::vector<Size>& sizes) {
  std::vector<float> sides;
  sides.reserve(sizes.size());
  for (const Size& s : sizes) {
    float side = std::max(std::fabs(s[0]), std::fabs(s[1]));
    if (std::isfinite(side) && side > 0.f) sides.push_back(side);
  }
  if (sides.empty()) return 1.0;
  std::nth_element(sides.begin(), sides.begin() + sides.size() / 2, sides.end());
  return double(sides[sides.size() / 2]);
}

float firstPositive(std::initializer_list<float> values) {
  for (float v : values)
    if (std::isfinite(v) && v > 0.f) return v;
  return 1.f;
}

// The inputs that fix a neighbour's sequence of candidates, bit for bit.
struct CandidateKey {
  std::uint32_t bits[5];
  bool operator==(const CandidateKey& o) const { return std::memcmp(bits, o.bits, sizeof(bits)) == 0; }
};
struct CandidateKeyHash {
  std::size_t operator()(const CandidateKey& k) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::uint32_t b : k.bits) h = (h ^ b) * 0x100000001B3ull;
    return std::size_t(h ^ (h >> 29));
  }
};
CandidateKey candidateKey(const Coord& pm, float wm, float hm) {
  CandidateKey k;
  const float values[5] = {pm[0], pm[1], pm[2], wm, hm};
  std::memcpy(k.bits, values, sizeof(values));
  return k;
}

// Where a neighbour's search stands: its line, whether it has switched to the fallback line, and
// the step to try.
struct SearchState {
  Coord direction;
  float edgeLength;
  bool fallbackTried;
  unsigned int step;
};

template <class Obstacles>
void place(const Coord& pc, const Size& centralSize, const std::vector<Coord>& neighborCoords,
           const std::vector<Size>& neighborSizes, std::vector<Coord>& newCoords, std::vector<BoundingBox>* boxes,
           Obstacles& obstacles, bool skip) {
  const std::size_t nbNeighbors = neighborCoords.size();
  const float wc = centralSize[0];
  const float hc = centralSize[1];
  newCoords.assign(nbNeighbors, Coord());
  if (boxes) boxes->assign(nbNeighbors, BoundingBox());

  const BoundingBox centralNodeBB = boxAround(pc, wc, hc);
  if (!isFinite(pc) || !isFinite(centralNodeBB)) {
    // No line and no free place can be defined around such a centre.
    for (std::size_t i = 0; i < nbNeighbors; ++i) {
      newCoords[i] = neighborCoords[i];
      if (boxes) (*boxes)[i] = boxAround(neighborCoords[i], neighborSizes[i][0], neighborSizes[i][1]);
    }
    return;
  }

  const unsigned int maxSteps = 16384u + 4u * unsigned(std::min<std::size_t>(nbNeighbors, 1u << 28));
  // Per set of inputs, where the last neighbour with them stopped. A later neighbour with the
  // same inputs meets the same candidates, and every one before that stop was blocked then and
  // still is (boxes are only added), so it resumes there: many neighbours at one place then cost
  // a few steps each instead of one step per box already placed on their line.
  std::unordered_map<CandidateKey, SearchState, CandidateKeyHash> lastStops;

  for (std::size_t i = 0; i < nbNeighbors; ++i) {
    float wm = neighborSizes[i][0];
    float hm = neighborSizes[i][1];
    if (!std::isfinite(wm)) wm = 0.f;
    if (!std::isfinite(hm)) hm = 0.f;
    const float stepLength = wm != 0.f ? wm : firstPositive({hm, wc, hc});

    const Coord& pm = neighborCoords[i];
    SearchState state{pm - pc, pc.dist(pm), false, 1};
    auto useFallbackDirection = [&]() {
      state.direction = Coord(1.f, 0.f, 0.f);
      state.edgeLength = 1.f;
    };
    if (!isFinite(pm) || !(state.edgeLength > 0.f) || !std::isfinite(state.edgeLength) || (pm[0] == pc[0] && pm[1] == pc[1]))
      useFallbackDirection();
    const CandidateKey key = candidateKey(pm, wm, hm);
    if (skip) {
      auto stop = lastStops.find(key);
      if (stop != lastStops.end()) state = stop->second;
    }

    // As the layout has always computed it: the half width in double, the quotient in float.
    auto candidateAt = [&](unsigned int j) {
      const float ratio = float((wc * 0.5 + double(stepLength * float(j))) / state.edgeLength);
      return pc + state.direction * ratio;
    };

    Coord newNodeCoord;
    BoundingBox newNodeBB;
    for (unsigned int& j = state.step;; ++j) {
      newNodeCoord = candidateAt(j);
      newNodeBB = boxAround(newNodeCoord, wm, hm);
      if (!isFinite(newNodeBB) && !state.fallbackTried) {
        state.fallbackTried = true;
        useFallbackDirection();
        j = 0;
        continue;
      }
      if (i == 0) break;
      const BoundingBox* blocking = boundingBoxesIntersect(newNodeBB, centralNodeBB) ? &centralNodeBB
                                                                                     : obstacles.firstIntersecting(newNodeBB);
      if (blocking == nullptr) break;
      if (j >= maxSteps) break;
      if (!skip) continue;
      // Along the line each coordinate of the candidate moves one way only, so the steps whose
      // finite box overlaps `blocking` form one run: find its last step (doubling, then halving)
      // and go on after it, as stepping one at a time would.
      auto blocked = [&](unsigned int k) {
        const BoundingBox bb = boxAround(candidateAt(k), wm, hm);
        return isFinite(bb) && boundingBoxesIntersect(bb, *blocking);
      };
      unsigned int last = j, stride = 1;
      while (last < maxSteps) {
        const unsigned int probe = std::min(maxSteps, last + stride);
        if (!blocked(probe)) break;
        last = probe;
        stride *= 2;
      }
      unsigned int high = std::min(maxSteps, last + stride); // not blocked, or the cap
      while (high - last > 1) {
        const unsigned int mid = last + (high - last) / 2;
        if (blocked(mid))
          last = mid;
        else
          high = mid;
      }
      if (last >= maxSteps) { // blocked up to the cap: the last candidate tried is the cap's
        j = maxSteps;
        newNodeCoord = candidateAt(j);
        newNodeBB = boxAround(newNodeCoord, wm, hm);
        break;
      }
      j = last; // the loop's increment goes on after it
    }
    if (skip) lastStops[key] = state;
    newCoords[i] = newNodeCoord;
    if (boxes) (*boxes)[i] = newNodeBB;
    if (isFinite(newNodeBB)) obstacles.add(newNodeBB);
  }
}

} // namespace

void placeNeighborsAroundCenter(const Coord& centralCoord, const Size& centralSize,
                                const std::vector<Coord>& neighborCoords, const std::vector<Size>& neighborSizes,
                                std::vector<Coord>& newCoords, std::vector<BoundingBox>* boxes,
                                PlacementSearch search) {
  if (search == PlacementSearch::ALL_PAIRS) {
    AllPairsObstacles obstacles;
    place(centralCoord, centralSize, neighborCoords, neighborSizes, newCoords, boxes, obstacles, false);
    return;
  }
  GridObstacles obstacles(isFinite(centralCoord) ? centralCoord : Coord(), gridCellSize(neighborSizes));
  place(centralCoord, centralSize, neighborCoords, neighborSizes, newCoords, boxes, obstacles, true);
}

void computeCircleLayout(Graph* graph, node centralNode, LayoutProperty* layout, SizeProperty* sizes,
                         const Coord& circleCenter, LayoutProperty* circleLayout, PlacementSearch search) {
  const Size centralNodeSize = sizes->getNodeValue(centralNode);
  const Coord centralNodeCoord = layout->getNodeValue(centralNode);
  circleLayout->setNodeValue(centralNode, centralNodeCoord);

  std::vector<node> neighborsNodes;
  for (node n : iterate(graph->getNodes()))
    if (n != centralNode) neighborsNodes.push_back(n);
  std::sort(neighborsNodes.begin(), neighborsNodes.end(), NeighborNodesEdgeLengthOrdering(centralNode, layout));

  std::vector<Coord> coords;
  std::vector<Size> nodeSizes;
  coords.reserve(neighborsNodes.size());
  nodeSizes.reserve(neighborsNodes.size());
  for (node n : neighborsNodes) {
    coords.push_back(layout->getNodeValue(n));
    nodeSizes.push_back(sizes->getNodeValue(n));
  }
  std::vector<Coord> newCoords;
  placeNeighborsAroundCenter(centralNodeCoord, centralNodeSize, coords, nodeSizes, newCoords, nullptr, search);
  for (std::size_t i = 0; i < neighborsNodes.size(); ++i) circleLayout->setNodeValue(neighborsNodes[i], newCoords[i]);

  for (edge e : iterate(graph->getEdges())) {
    const node srcNode = graph->source(e);
    const node tgtNode = graph->target(e);
    const node pulling = srcNode != centralNode ? srcNode : tgtNode;
    const Coord finalBendsCoord = circleCenter + (circleLayout->getNodeValue(pulling) - circleCenter) / 2.f;
    std::vector<Coord> edgesBends = layout->getEdgeValue(e);
    std::fill(edgesBends.begin(), edgesBends.end(), finalBendsCoord);
    circleLayout->setEdgeValue(e, edgesBends);
  }
}

float computeNeighborhoodRadius(Graph* graph, node centralNode, LayoutProperty* layout, SizeProperty* sizes) {
  const Coord centralCoord = layout->getNodeValue(centralNode);
  float radius = 0.f;
  for (node n : iterate(graph->getNodes())) {
    const float d = centralCoord.dist(layout->getNodeValue(n));
    const float w = sizes->getNodeValue(n)[0];
    if (d + w > radius) radius = d + w;
  }
  return radius;
}

void computeNeighborhoodBoxes(Graph* graph, node centralNode, LayoutProperty* originalLayout,
                              LayoutProperty* circleLayout, SizeProperty* sizes, BoundingBox& originalLayoutBB,
                              BoundingBox& circleLayoutBB) {
  const Coord pc = originalLayout->getNodeValue(centralNode);
  const float originalLayoutRadius = computeNeighborhoodRadius(graph, centralNode, originalLayout, sizes);
  const float circleLayoutRadius = computeNeighborhoodRadius(graph, centralNode, circleLayout, sizes);
  originalLayoutBB = BoundingBox(pc - Coord(originalLayoutRadius, originalLayoutRadius, 0.f),
                                 pc + Coord(originalLayoutRadius, originalLayoutRadius, 0.f));
  circleLayoutBB = BoundingBox(pc - Coord(circleLayoutRadius, circleLayoutRadius, 0.f),
                               pc + Coord(circleLayoutRadius, circleLayoutRadius, 0.f));
}

} // namespace zvr
