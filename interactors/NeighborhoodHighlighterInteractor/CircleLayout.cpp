#include "interactors/NeighborhoodHighlighterInteractor/CircleLayout.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  bool intersectsAny(const BoundingBox& candidate) const {
    for (const BoundingBox& bb : boxes)
      if (boundingBoxesIntersect(candidate, bb)) return true;
    return false;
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

  bool intersectsAny(const BoundingBox& candidate) const {
    CellRange r = cellRange(candidate);
    if (r.spanX() > maxSpan || r.spanY() > maxSpan) {
      for (const BoundingBox& bb : boxes)
        if (boundingBoxesIntersect(candidate, bb)) return true;
      return false;
    }
    for (std::uint32_t index : largeBoxes)
      if (boundingBoxesIntersect(candidate, boxes[index])) return true;
    for (std::int64_t x = r.x0; x <= r.x1; ++x)
      for (std::int64_t y = r.y0; y <= r.y1; ++y) {
        auto it = cells.find(key(x, y));
        if (it == cells.end()) continue;
        for (std::uint32_t index : it->second)
          if (boundingBoxesIntersect(candidate, boxes[index])) return true;
      }
    return false;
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

template <class Obstacles>
void place(const Coord& pc, const Size& centralSize, const std::vector<Coord>& neighborCoords,
           const std::vector<Size>& neighborSizes, std::vector<Coord>& newCoords, std::vector<BoundingBox>* boxes,
           Obstacles& obstacles) {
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

  for (std::size_t i = 0; i < nbNeighbors; ++i) {
    float wm = neighborSizes[i][0];
    float hm = neighborSizes[i][1];
    if (!std::isfinite(wm)) wm = 0.f;
    if (!std::isfinite(hm)) hm = 0.f;
    const float stepLength = wm != 0.f ? wm : firstPositive({hm, wc, hc});

    const Coord& pm = neighborCoords[i];
    Coord direction = pm - pc;
    float edgeLength = pc.dist(pm);
    auto useFallbackDirection = [&]() {
      direction = Coord(1.f, 0.f, 0.f);
      edgeLength = 1.f;
    };
    if (!isFinite(pm) || !(edgeLength > 0.f) || !std::isfinite(edgeLength) || (pm[0] == pc[0] && pm[1] == pc[1]))
      useFallbackDirection();

    Coord newNodeCoord;
    BoundingBox newNodeBB;
    bool fallbackTried = false;
    for (unsigned int j = 1;; ++j) {
      // As the layout has always computed it: the half width in double, the quotient in float.
      const float ratio = float((wc * 0.5 + double(stepLength * float(j))) / edgeLength);
      newNodeCoord = pc + direction * ratio;
      newNodeBB = boxAround(newNodeCoord, wm, hm);
      if (!isFinite(newNodeBB) && !fallbackTried) {
        fallbackTried = true;
        useFallbackDirection();
        j = 0;
        continue;
      }
      if (i == 0) break;
      if (!boundingBoxesIntersect(newNodeBB, centralNodeBB) && !obstacles.intersectsAny(newNodeBB)) break;
      if (j >= maxSteps) break;
    }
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
    place(centralCoord, centralSize, neighborCoords, neighborSizes, newCoords, boxes, obstacles);
    return;
  }
  GridObstacles obstacles(isFinite(centralCoord) ? centralCoord : Coord(), gridCellSize(neighborSizes));
  place(centralCoord, centralSize, neighborCoords, neighborSizes, newCoords, boxes, obstacles);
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
