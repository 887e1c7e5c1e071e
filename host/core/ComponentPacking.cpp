/*
 * Splits a graph into connected components, has the engine lay out those of two or more nodes in
 * one call, and packs the results onto shelves together with a grid of the isolated nodes. Index
 * maps carry the data there and back: a node has a component and a local index, a component may
 * have a piece, and an edge may have an index in that piece. The engine's results are copied back
 * through these maps before anything is measured, and nodes and bends of a piece are then moved by
 * the same shift. The value ~0u marks "no piece" throughout.
 */
#include "host/core/ComponentPacking.h"

#include "host/core/BoundingBox.h"
#include "host/core/LayoutControl.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zvr {

namespace {

/// Component number of each node (in order of first node), from a union-find over the edges.
std::vector<unsigned int> componentsOf(unsigned int n, const std::vector<std::pair<unsigned int, unsigned int>>& edges,
                                       unsigned int& count) {
  // With 4 nodes and edges 2-3 and 0-2, nodes 0, 2 and 3 share a root, so the result is {0, 1, 0,
  // 0} and `count` is 2. Numbering by first node keeps the result independent of which node ends
  // up as root.
  std::vector<unsigned int> root(n);
  std::iota(root.begin(), root.end(), 0u);
  auto find = [&](unsigned int v) {
    while (root[v] != v) v = root[v] = root[root[v]];
    return v;
  };
  for (const auto& e : edges)
    if (e.first < n && e.second < n) root[find(e.first)] = find(e.second);
  std::vector<unsigned int> numberOf(n, ~0u), component(n);
  count = 0;
  for (unsigned int i = 0; i < n; ++i) {
    unsigned int& number = numberOf[find(i)];
    if (number == ~0u) number = count++;
    component[i] = number;
  }
  return component;
}

// For an even count this takes the upper of the two middle values. The floor of 1e-3 keeps the gap
// positive even when the nodes have no size.
float medianExtent(const std::vector<Size>& sizes) {
  if (sizes.empty()) return 1.f;
  std::vector<float> extents;
  extents.reserve(sizes.size());
  for (const Size& s : sizes)
    extents.push_back(std::max(s[0], s[1]));
  std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
  return std::max(extents[extents.size() / 2], 1e-3f);
}

} // namespace

std::vector<Coord> packComponentBoxes(const std::vector<PackBox>& boxes, float gap) {
  std::vector<Coord> corners(boxes.size(), Coord(0.f, 0.f, 0.f));
  if (boxes.empty()) return corners;
  double area = 0;
  float widest = 0;
  for (const PackBox& b : boxes) {
    // The gap is counted into each box, so the target row width allows for the spacing too.
    area += double(b.width + gap) * (b.height + gap);
    widest = std::max(widest, b.width + gap);
  }
  std::vector<std::size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  // A stable sort keeps boxes of equal height in input order, so the same input packs the same
  // way.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return boxes[a].height > boxes[b].height;
  });
  const float rowWidth = std::max(float(std::sqrt(area)), widest);
  float x = 0, top = 0, rowHeight = 0;
  for (std::size_t c : order) {
    const float w = boxes[c].width + gap, h = boxes[c].height + gap;
    // The x > 0 test means a row takes its first box without a width check, so no empty row is
    // opened.
    if (x > 0 && x + w > rowWidth) {
      x = 0;
      top -= rowHeight;
      rowHeight = 0;
    }
    // Rows grow downwards from y = 0 and boxes hang from the row's top. Four 1 by 1 boxes with gap
    // 1 have area 16 and row width 4, giving (0,-1), (2,-1), (0,-3), (2,-3).
    corners[c] = Coord(x, top - boxes[c].height, 0.f);
    x += w;
    rowHeight = std::max(rowHeight, h);
  }
  return corners;
}

bool layOutByComponents(const LayoutEngine& engine, const LayoutInput& input, LayoutControl* control,
                        LayoutResult& result, std::string& error) {
  const unsigned int n = input.numberOfNodes;
  // A cluster may span components: an engine that draws clusters places the components itself,
  // each cluster's nodes in one box.
  if (engine.layOutWholeGraph() || (!input.clusters.empty() && engine.features().clusters))
    return engine.layOut(input, control, result, error);
  if (control != nullptr && control->cancelled()) {
    error = "cancelled";
    return false;
  }

  unsigned int count = 0;
  const std::vector<unsigned int> component = componentsOf(n, input.edges, count);
  // Each component's nodes and edges, as local indices into it.
  std::vector<unsigned int> size(count, 0), local(n);
  // Components {0, 1, 0, 0} give local indices {0, 0, 1, 2} and sizes {3, 1}.
  for (unsigned int i = 0; i < n; ++i) local[i] = size[component[i]]++;
  std::vector<unsigned int> pieceOf(count, ~0u); // component -> engine input, ~0u: isolated
  std::vector<LayoutInput> pieces;
  for (unsigned int c = 0; c < count; ++c)
    if (size[c] >= 2) {
      pieceOf[c] = unsigned(pieces.size());
      // Clusters are not copied: on this path there are none, or the engine does not draw them.
      pieces.emplace_back();
      pieces.back().numberOfNodes = size[c];
      pieces.back().directed = input.directed;
      pieces.back().rankDirection = input.rankDirection;
      pieces.back().rankDirectionGiven = input.rankDirectionGiven;
      pieces.back().sizes.reserve(size[c]);
    }
  std::vector<unsigned int> isolated;
  for (unsigned int i = 0; i < n; ++i) {
    const unsigned int p = pieceOf[component[i]];
    if (p == ~0u) {
      isolated.push_back(i);
      continue;
    }
    pieces[p].sizes.push_back(i < input.sizes.size() ? input.sizes[i] : Size(1.f, 1.f, 1.f));
    // An empty array means "not given" and stays empty in the piece; a filled one must have an
    // entry for every node.
    if (!input.labels.empty()) pieces[p].labels.push_back(input.labels[i]);
    if (!input.rankGroups.empty()) pieces[p].rankGroups.push_back(input.rankGroups[i]);
    if (!input.points.empty()) pieces[p].points.push_back(input.points[i]);
    if (!input.recordLabels.empty()) pieces[p].recordLabels.push_back(input.recordLabels[i]);
  }
  std::vector<unsigned int> edgeIndex(input.edges.size(), ~0u); // index in its piece
  for (std::size_t e = 0; e < input.edges.size(); ++e) {
    const auto& [source, target] = input.edges[e];
    // Looking at the source is enough, since both ends of an edge share a component.
    const unsigned int p = pieceOf[component[source]];
    if (p == ~0u) continue; // a self-loop of an isolated node
    edgeIndex[e] = unsigned(pieces[p].edges.size());
    pieces[p].edges.emplace_back(local[source], local[target]);
  }

  std::vector<LayoutResult> laidOut;
  // The code below relies on one result per piece, in the order of `pieces`, with nodes and edges
  // in local order.
  if (!engine.layOutEach(pieces, control, laidOut, error)) return false;

  result.positions.assign(n, Coord(0.f, 0.f, 0.f));
  // Isolated nodes keep these sizes; the others take the engine's below.
  result.sizes = input.sizes;
  result.sizes.resize(n, Size(1.f, 1.f, 1.f));
  bool anyBend = false;
  for (const LayoutResult& r : laidOut) anyBend = anyBend || !r.bends.empty();
  result.bends.clear();
  // Once one piece has bends, there is an entry for every edge, left empty where the engine gave
  // none.
  if (anyBend) result.bends.resize(input.edges.size());

  for (unsigned int i = 0; i < n; ++i) {
    const unsigned int p = pieceOf[component[i]];
    if (p == ~0u) continue;
    result.positions[i] = laidOut[p].positions[local[i]];
    result.sizes[i] = laidOut[p].sizes[local[i]];
  }
  if (anyBend)
    for (std::size_t e = 0; e < input.edges.size(); ++e)
      if (edgeIndex[e] != ~0u) {
        const LayoutResult& r = laidOut[pieceOf[component[input.edges[e].first]]];
        if (!r.bends.empty()) result.bends[e] = r.bends[edgeIndex[e]];
      }
  // One component and nothing else: the engine's own coordinates.
  if (pieces.size() == 1 && isolated.empty()) return true;

  // The boxes: one per laid-out component (nodes and bends), one for the isolated nodes' grid.
  const float gap = medianExtent(result.sizes);
  std::vector<BoundingBox> bounds(pieces.size());
  for (unsigned int i = 0; i < n; ++i) {
    const unsigned int p = pieceOf[component[i]];
    if (p == ~0u) continue;
    // Boxes cover the drawn extent of the nodes, not just their centres, so that neighbouring
    // components keep the full gap.
    const Coord half(result.sizes[i][0] / 2, result.sizes[i][1] / 2, 0.f);
    bounds[p].expand(result.positions[i] - half);
    bounds[p].expand(result.positions[i] + half);
  }
  if (anyBend)
    for (std::size_t e = 0; e < input.edges.size(); ++e)
      if (edgeIndex[e] != ~0u)
        for (const Coord& bend : result.bends[e]) bounds[pieceOf[component[input.edges[e].first]]].expand(bend);
  std::vector<PackBox> boxes;
  for (const BoundingBox& b : bounds) boxes.push_back({b.width(), b.height()});

  // The isolated nodes, row by row in a square grid of cells of the largest of them.
  float cell = 0;
  for (unsigned int i : isolated) cell = std::max({cell, result.sizes[i][0], result.sizes[i][1]});
  cell += gap;
  // Five isolated nodes give 3 columns and 2 rows. With cell 2 and gap 1 the box is 5 by 3,
  // because the gap after the last column and row is taken off. With no isolated nodes `columns`
  // is 0, so the division must stay inside the test below.
  const std::size_t columns = std::size_t(std::ceil(std::sqrt(double(isolated.size()))));
  if (!isolated.empty()) {
    const std::size_t rows = (isolated.size() + columns - 1) / columns;
    boxes.push_back({columns * cell - gap, rows * cell - gap});
  }

  // The grid's box was added last, so corners[p] belongs to piece p and corners.back() to the
  // grid.
  const std::vector<Coord> corners = packComponentBoxes(boxes, gap);
  std::vector<Coord> shift(pieces.size());
  // Moves the box's minimum corner onto its packed corner: from (-2, -1) to (0, -3) is a shift of
  // (2, -2).
  for (std::size_t p = 0; p < pieces.size(); ++p) shift[p] = corners[p] - bounds[p][0];
  for (unsigned int i = 0; i < n; ++i) {
    const unsigned int p = pieceOf[component[i]];
    if (p != ~0u) result.positions[i] += shift[p];
  }
  if (anyBend)
    for (std::size_t e = 0; e < input.edges.size(); ++e)
      if (edgeIndex[e] != ~0u)
        for (Coord& bend : result.bends[e]) bend += shift[pieceOf[component[input.edges[e].first]]];
  if (!isolated.empty()) {
    // Cell centres, the first row at the top of the grid's box.
    const Coord corner = corners.back();
    const float top = corner[1] + boxes.back().height;
    for (std::size_t k = 0; k < isolated.size(); ++k) {
      // In that 3-column grid, node k = 4 is in column 1 of row 1: 2.5 to the right of the corner
      // and 2.5 below the top.
      const float x = corner[0] + (k % columns) * cell + (cell - gap) / 2;
      const float y = top - (k / columns) * cell - (cell - gap) / 2;
      result.positions[isolated[k]] = Coord(x, y, 0.f);
    }
  }
  return true;
}

} // namespace zvr
