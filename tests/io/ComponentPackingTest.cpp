// Components laid out one by one and packed: no two components' boxes overlap, isolated nodes
// sit in a grid of their own beside them, bends move with their component, and a graph of one
// component keeps the engine's own coordinates.
#include "host/core/BoundingBox.h"
#include "host/core/ComponentPacking.h"
#include "host/core/LayoutControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using zvr::Coord;
using zvr::LayoutInput;
using zvr::LayoutResult;
using zvr::Size;
using Edges = std::vector<std::pair<unsigned int, unsigned int>>;

/// Puts each component's nodes on a circle as wide as its node count, far from the origin (as
/// a force-directed engine leaves components anywhere), and bends every edge at its middle.
/// Counts the components it is given.
class CircleEngine : public zvr::LayoutEngine {
public:
  std::string name() const override { return "circle"; }
  zvr::LayoutLibrary library() const override { return zvr::LayoutLibrary::BUILT_IN; }
  zvr::LayoutFeatures features() const override { return {}; }
  zvr::LayoutCost cost() const override { return {}; }
  // The radius equals the node count: two nodes land at (502, -300) and (498, -300), with the bend
  // of their edge at (500, -300). Positions and bends are appended, not replaced, so the result
  // passed in must be empty or the edge indices would point at older entries.
  bool layOut(const LayoutInput& input, zvr::LayoutControl*, LayoutResult& result, std::string&) const override {
    ++calls;
    sizesSeen.push_back(input.numberOfNodes);
    const float radius = float(input.numberOfNodes);
    for (unsigned int i = 0; i < input.numberOfNodes; ++i) {
      const double angle = 2 * M_PI * i / input.numberOfNodes;
      result.positions.emplace_back(500.f + radius * float(std::cos(angle)), -300.f + radius * float(std::sin(angle)), 0.f);
    }
    result.sizes = input.sizes;
    // Needs the positions filled in first. It gives one bend list per edge in the order of the
    // edges, which is how the tests match the two up.
    for (const auto& e : input.edges)
      result.bends.push_back({(result.positions[e.first] + result.positions[e.second]) * 0.5f});
    return true;
  }
  // Mutable because layOut() is const in the engine interface, yet the tests need to know how
  // often it ran.
  mutable int calls = 0;
  mutable std::vector<unsigned int> sizesSeen;
};

/// A graph of rings of the given sizes (a "ring" of 2 is one edge), then `isolated` nodes, one
/// of them with a self-loop.
LayoutInput rings(const std::vector<unsigned int>& ringSizes, unsigned int isolated) {
  // Ring nodes are numbered ring after ring and isolated nodes come last; the packing test relies
  // on that order to tell which component a node belongs to.
  LayoutInput input;
  for (unsigned int size : ringSizes) {
    const unsigned int first = input.numberOfNodes;
    // A ring of 3 starting at node 0 gets 0-1 and 1-2 here, then 2-0 from the next line. Writing i
    // + 1 < size rather than i < size - 1 keeps a size of 0 from wrapping round.
    for (unsigned int i = 0; i + 1 < size; ++i) input.edges.emplace_back(first + i, first + i + 1);
    // A ring of 2 is left open, as closing it would add a second edge between the same two nodes.
    if (size > 2) input.edges.emplace_back(first + size - 1, first);
    input.numberOfNodes += size;
  }
  // Must come before the count grows: at this point the count is the index of the first isolated
  // node.
  if (isolated > 0) input.edges.emplace_back(input.numberOfNodes, input.numberOfNodes);
  input.numberOfNodes += isolated;
  input.sizes.assign(input.numberOfNodes, Size(1.f, 0.5f, 0.5f));
  return input;
}

struct PackCase {
  const char* name;
  std::vector<unsigned int> ringSizes;
  unsigned int isolated;
};

class Packing : public ::testing::TestWithParam<PackCase> {};

// Rebuilds each component's box from the returned positions and sizes, then checks overlap, bends,
// compactness and the grid against what rings() is known to have built.
TEST_P(Packing, ComponentsApartAndIsolatedNodesInAGrid) {
  const PackCase& c = GetParam();
  const LayoutInput input = rings(c.ringSizes, c.isolated);
  CircleEngine engine;
  LayoutResult result;
  std::string error;
  ASSERT_TRUE(zvr::layOutByComponents(engine, input, nullptr, result, error)) << error;
  ASSERT_EQ(result.positions.size(), input.numberOfNodes);
  EXPECT_EQ(engine.calls, int(c.ringSizes.size())) << "isolated nodes never reach the engine";

  // Each component's box, nodes and bends; the isolated nodes' grid as one more.
  std::vector<zvr::BoundingBox> boxes(c.ringSizes.size() + (c.isolated > 0 ? 1 : 0));
  // For rings {12, 5, 2} and 10 isolated nodes, nodes 0-11 map to 0, 12-16 to 1, 17-18 to 2, and
  // 19-28 to 3, the extra box of the grid.
  std::vector<unsigned int> componentOf(input.numberOfNodes);
  unsigned int next = 0;
  for (std::size_t k = 0; k < c.ringSizes.size(); ++k)
    for (unsigned int i = 0; i < c.ringSizes[k]; ++i) componentOf[next++] = unsigned(k);
  while (next < input.numberOfNodes) componentOf[next++] = unsigned(c.ringSizes.size());
  for (unsigned int i = 0; i < input.numberOfNodes; ++i) {
    // Positions are node centres, so half the size on either side gives the extent in the plane;
    // depth is ignored.
    const Coord half(result.sizes[i][0] / 2, result.sizes[i][1] / 2, 0.f);
    boxes[componentOf[i]].expand(result.positions[i] - half);
    boxes[componentOf[i]].expand(result.positions[i] + half);
  }
  if (c.ringSizes.empty()) EXPECT_TRUE(result.bends.empty()) << "no engine, no bends";
  else ASSERT_EQ(result.bends.size(), input.edges.size());
  for (std::size_t e = 0; e < result.bends.size(); ++e) {
    const auto [source, target] = input.edges[e];
    // Isolated nodes never pass through the engine, so nothing gives their self-loop a bend. Its
    // list must still be there, empty, to keep bends and edges in step.
    if (source == target && componentOf[source] == c.ringSizes.size()) {
      EXPECT_TRUE(result.bends[e].empty()) << "a self-loop of an isolated node stays straight";
      continue;
    }
    ASSERT_EQ(result.bends[e].size(), 1u);
    // The bend moved with its component: still halfway between the ends.
    const Coord middle = (result.positions[source] + result.positions[target]) * 0.5f;
    // A tolerance is needed because moving the nodes and the bend separately rounds each of them.
    EXPECT_NEAR(result.bends[e][0][0], middle[0], 1e-3f);
    EXPECT_NEAR(result.bends[e][0][1], middle[1], 1e-3f);
  }
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      // Two boxes are apart if one ends before the other begins on at least one axis; corner 0 is
      // the minimum and corner 1 the maximum. Touching sides are allowed.
      const bool apart = boxes[a][1][0] <= boxes[b][0][0] || boxes[b][1][0] <= boxes[a][0][0] ||
                         boxes[a][1][1] <= boxes[b][0][1] || boxes[b][1][1] <= boxes[a][0][1];
      EXPECT_TRUE(apart) << "components " << a << " and " << b << " overlap";
    }
  // Packed, not strewn: the whole drawing is at most a few times the components' total area.
  zvr::BoundingBox all;
  double area = 0;
  for (const zvr::BoundingBox& b : boxes) {
    all.expand(b);
    // The extra 0.5 per side allows for spacing between boxes. A lone node of 1 by 0.5 counts as
    // 1.5 * 1.0 = 1.5, so the drawing may cover up to 4.5.
    area += double(b.width() + 0.5) * (b.height() + 0.5);
  }
  EXPECT_LE(double(all.width()) * all.height(), 3.0 * area);

  if (c.isolated > 0) {
    // One grid: ceil(sqrt(k)) columns, equal steps, no two nodes on one point.
    std::set<float> xs, ys;
    // The sets compare floats exactly, so nodes of one column must share the very same x, and
    // those of one row the same y; a rounding difference would show up as an extra column or row.
    std::set<std::pair<float, float>> points;
    for (unsigned int i = input.numberOfNodes - c.isolated; i < input.numberOfNodes; ++i) {
      xs.insert(result.positions[i][0]);
      ys.insert(result.positions[i][1]);
      points.emplace(result.positions[i][0], result.positions[i][1]);
    }
    EXPECT_EQ(points.size(), c.isolated);
    // 17 nodes give 5 columns and (17 + 4) / 5 = 4 rows, the last one partly filled; 10 nodes give
    // 4 columns and 3 rows.
    const std::size_t columns = std::size_t(std::ceil(std::sqrt(double(c.isolated))));
    EXPECT_EQ(xs.size(), columns);
    EXPECT_EQ(ys.size(), (c.isolated + columns - 1) / columns);
    std::vector<float> column(xs.begin(), xs.end());
    // Starts at the third column because the first step is the reference; with fewer than three
    // columns there is nothing to compare.
    for (std::size_t k = 2; k < column.size(); ++k)
      EXPECT_NEAR(column[k] - column[k - 1], column[1] - column[0], 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, Packing,
    ::testing::Values(PackCase{"ManyEqualComponents", {6, 6, 6, 6, 6, 6, 6, 6, 6}, 0},
                      PackCase{"OneLargeManySmall", {60, 3, 3, 3, 2, 2, 2, 2}, 0},
                      PackCase{"ComponentsAndIsolatedNodes", {12, 5, 2}, 10},
                      PackCase{"OneComponentAndIsolatedNodes", {20}, 7},
                      PackCase{"OnlyIsolatedNodes", {}, 17},
                      PackCase{"OneIsolatedNode", {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Compared exactly, without tolerance: the engine puts its circle around (500, -300), so even a
// shift towards the origin and back could show as rounding.
TEST(Packing, OneComponentKeepsTheEnginesCoordinates) {
  const LayoutInput input = rings({8}, 0);
  CircleEngine engine;
  LayoutResult packed, direct;
  std::string error;
  ASSERT_TRUE(zvr::layOutByComponents(engine, input, nullptr, packed, error)) << error;
  ASSERT_TRUE(engine.layOut(input, nullptr, direct, error));
  EXPECT_EQ(packed.positions, direct.positions);
}

TEST(Packing, ComponentsAreLaidOutWithLocalIndicesAndTheirOwnSizes) {
  // Interleaved components: nodes 0, 2, 4 form one, 1, 3 another; each sees indices from 0.
  LayoutInput input;
  input.numberOfNodes = 5;
  input.edges = {{0, 2}, {1, 3}, {2, 4}};
  input.sizes = {Size(1, 1, 1), Size(2, 2, 2), Size(3, 3, 3), Size(4, 4, 4), Size(5, 5, 5)};
  // Fails the layout if an edge index is out of range. Nodes 0, 2, 4 must arrive as 0, 1, 2; an
  // edge left as 2-4 in a component of three nodes would be refused.
  struct Checking : CircleEngine {
    bool layOut(const LayoutInput& in, zvr::LayoutControl* control, LayoutResult& result,
                std::string& error) const override {
      for (const auto& e : in.edges)
        if (e.first >= in.numberOfNodes || e.second >= in.numberOfNodes) return false;
      seen.push_back(in.sizes);
      // The qualified call runs the base layout; an unqualified one would call this override again
      // without end.
      return CircleEngine::layOut(in, control, result, error);
    }
    mutable std::vector<std::vector<Size>> seen;
  } engine;
  LayoutResult result;
  std::string error;
  ASSERT_TRUE(zvr::layOutByComponents(engine, input, nullptr, result, error)) << error;
  ASSERT_EQ(engine.seen.size(), 2u);
  // Components come in the order of their lowest node, and nodes keep their relative order inside
  // each, so node 0's component is seen first with sizes 1, 3 and 5.
  EXPECT_EQ(engine.seen[0], (std::vector<Size>{Size(1, 1, 1), Size(3, 3, 3), Size(5, 5, 5)}));
  EXPECT_EQ(engine.seen[1], (std::vector<Size>{Size(2, 2, 2), Size(4, 4, 4)}));
}

TEST(Packing, ACancelStopsBeforeTheEngine) {
  CircleEngine engine;
  zvr::LayoutControl control;
  // Cancelled before the call, so even the first component must not be started.
  control.cancel();
  LayoutResult result;
  std::string error;
  EXPECT_FALSE(zvr::layOutByComponents(engine, rings({5, 5}, 3), &control, result, error));
  EXPECT_EQ(error, "cancelled");
  EXPECT_EQ(engine.calls, 0);
}

struct BoxCase {
  const char* name;
  std::vector<zvr::PackBox> boxes;
};

class BoxPacking : public ::testing::TestWithParam<BoxCase> {};

// The corners are the minimum corners, in the order of the boxes given. Each pair must be at least
// the gap apart on one axis, with 1e-4 allowed for rounding.
TEST_P(BoxPacking, NoOverlapAndRowsAboutASquareWide) {
  const std::vector<zvr::PackBox>& boxes = GetParam().boxes;
  const float gap = 0.5f;
  const std::vector<Coord> corners = zvr::packComponentBoxes(boxes, gap);
  ASSERT_EQ(corners.size(), boxes.size());
  double area = 0;
  float widest = 0, right = 0;
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    area += double(boxes[a].width + gap) * (boxes[a].height + gap);
    widest = std::max(widest, boxes[a].width + gap);
    right = std::max(right, corners[a][0] + boxes[a].width);
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const bool apart = corners[a][0] + boxes[a].width + gap <= corners[b][0] + 1e-4f ||
                         corners[b][0] + boxes[b].width + gap <= corners[a][0] + 1e-4f ||
                         corners[a][1] + boxes[a].height + gap <= corners[b][1] + 1e-4f ||
                         corners[b][1] + boxes[b].height + gap <= corners[a][1] + 1e-4f;
      EXPECT_TRUE(apart) << a << " and " << b;
    }
  }
  // A row may run past its target width by one box at most. For sixteen 2 by 2 boxes the area is
  // 16 * 2.5 * 2.5 = 100, the target 10 and the limit 12.5. When one box is wider than the square
  // root, as with the 40 wide one, that box sets the target instead.
  EXPECT_LE(right, std::max(float(std::sqrt(area)), widest) + widest);
}

// Points has boxes of no size, which must still be kept a gap apart rather than stacked on one
// spot; OneWideMany makes the widest box exceed the square root of the area.
INSTANTIATE_TEST_SUITE_P(
    Layout, BoxPacking,
    ::testing::Values(BoxCase{"Single", {{4, 3}}}, BoxCase{"Equal", std::vector<zvr::PackBox>(16, {2, 2})},
                      BoxCase{"OneWideMany", {{40, 1}, {1, 1}, {1, 1}, {2, 3}, {1, 5}}},
                      BoxCase{"Points", std::vector<zvr::PackBox>(9, {0, 0})},
                      BoxCase{"Mixed", {{10, 10}, {3, 7}, {8, 2}, {1, 1}, {5, 5}, {2, 9}, {6, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
