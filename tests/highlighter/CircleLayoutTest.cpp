// The circle layout, its radius and zoom boxes, the overlap test and the neighbour ordering;
// the grid placement against the all-pairs reference on random neighbourhoods.
#include "interactors/NeighborhoodHighlighterInteractor/CircleLayout.h"

#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

using namespace zvr;

namespace {

// An ordering comparison with NaN is false whichever side it stands on, so a plain less-than can
// neither separate two boxes nor rank two nodes by it. The cases below that use this constant fix
// what has to happen instead.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// A small graph with its own layout and sizes, as the highlighter's neighbourhood would have.
struct NeighborhoodFixture {
  // Declared before the properties because members are initialised in declaration order and the
  // three below take graph.get(). Destruction runs the other way round, so they are gone before
  // the graph they were built on.
  std::unique_ptr<Graph> graph{newGraph()};
  LayoutProperty layout{graph.get()};
  // Output of computeCircleLayout. Neither add nor link writes here, so a test that reads it
  // before the layout has run sees only the property's default values.
  LayoutProperty circle{graph.get()};
  SizeProperty sizes{graph.get()};

  // Stores the position in layout, the original placement, and leaves circle alone. Size is the
  // full extent, not the half: a width of 1 at x = 2 covers 1.5 to 2.5.
  node add(const Coord& pos, const Size& size) {
    node n = graph->addNode();
    layout.setNodeValue(n, pos);
    sizes.setNodeValue(n, size);
    return n;
  }
  // The bends go to the original layout only. An edge linked without them gets an empty list,
  // which the circle layout must keep empty.
  edge link(node a, node b, const std::vector<Coord>& bends = {}) {
    edge e = graph->addEdge(a, b);
    layout.setEdgeValue(e, bends);
    return e;
  }
};

// Compares x, y and z separately with an absolute tolerance. It is meant for places that involve a
// square root; where the arithmetic is exact in float, the tests use EXPECT_EQ on purpose.
void expectNear(const Coord& actual, const Coord& expected, float tolerance = 1e-5f) {
  for (unsigned int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << actual << " vs " << expected;
}

// Builds a flat box from its lower and upper corners, both at the same z. Nothing reorders or
// checks the corners, so NaN can be passed straight through.
BoundingBox box(float x0, float y0, float x1, float y1, float z = 0.f) {
  return BoundingBox(Coord(x0, y0, z), Coord(x1, y1, z));
}

} // namespace

// The nearest neighbour a starts at half the centre's width plus its own width, 2/2 + 1 = 2, along
// its original direction. The next one, b, begins at the same 2 and moves out by its width of 1
// until its box is clear of the others, which happens at 4.
TEST(CircleLayout, WorkedExample) {
  NeighborhoodFixture f;
  node c = f.add(Coord(0, 0, 0), Size(2, 2, 1));
  node a = f.add(Coord(8, 0, 0), Size(1, 1, 1));
  node b = f.add(Coord(16, 0, 0), Size(1, 1, 1));
  edge ca = f.link(c, a, {Coord(4, 3, 0)});
  edge ab = f.link(a, b, {Coord(10, 1, 0), Coord(12, -1, 0)});

  // The first Coord is where the circle is centred and the last argument receives the result;
  // layout is still needed afterwards for the original radius and box.
  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, Coord(0, 0, 0), &f.circle);

  EXPECT_EQ(f.circle.getNodeValue(c), Coord(0, 0, 0));
  EXPECT_EQ(f.circle.getNodeValue(a), Coord(2, 0, 0));
  EXPECT_EQ(f.circle.getNodeValue(b), Coord(4, 0, 0)); // (2,0,0) overlaps a, (3,0,0) touches it
  EXPECT_EQ(f.circle.getEdgeValue(ca), std::vector<Coord>({Coord(1, 0, 0)}));
  // Both bends of a -> b collapse onto one point, half-way between the centre and the source a at
  // (2,0,0). Their number is kept, though their old places are not.
  EXPECT_EQ(f.circle.getEdgeValue(ab), std::vector<Coord>({Coord(1, 0, 0), Coord(1, 0, 0)}));

  // The radius is the distance of the outermost neighbour plus its full side, not half of it: 4 +
  // 1 = 5 on the circle and 16 + 1 = 17 in the original layout.
  EXPECT_FLOAT_EQ(computeNeighborhoodRadius(f.graph.get(), c, &f.circle, &f.sizes), 5.f);
  EXPECT_FLOAT_EQ(computeNeighborhoodRadius(f.graph.get(), c, &f.layout, &f.sizes), 17.f);
  BoundingBox original, brought;
  // Fills both boxes in one call. Each is a square around the centre that reaches one radius to
  // either side, so 17 gives -17 to 17, with no depth in z.
  computeNeighborhoodBoxes(f.graph.get(), c, &f.layout, &f.circle, &f.sizes, original, brought);
  EXPECT_EQ(original[0], Coord(-17, -17, 0));
  EXPECT_EQ(original[1], Coord(17, 17, 0));
  EXPECT_EQ(brought[0], Coord(-5, -5, 0));
  EXPECT_EQ(brought[1], Coord(5, 5, 0));
}

// An edge's bends gather half-way to one of its ends: the source, unless the source is the centre
// itself, in which case the target is taken. Otherwise the bends of an edge leaving the centre
// would all land on the centre.
TEST(CircleLayout, BendsFollowTheSourceOrTheTargetOfTheCentre) {
  NeighborhoodFixture f;
  node c = f.add(Coord(0, 0, 0), Size(2, 2, 1));
  node a = f.add(Coord(0, 8, 0), Size(1, 1, 1));
  node b = f.add(Coord(-8, 0, 0), Size(1, 1, 1));
  edge ac = f.link(a, c, {Coord(3, 3, 0)});
  edge ba = f.link(b, a, {Coord(1, 1, 0), Coord(2, 2, 0)});
  edge cb = f.link(c, b, {Coord(5, 5, 0)});
  edge plain = f.link(c, a);
  const Coord circleCenter(0, 0, 0);

  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, circleCenter, &f.circle);

  const Coord pa = f.circle.getNodeValue(a), pb = f.circle.getNodeValue(b);
  // Halving the position gives the midpoint only because the circle is centred on the origin here;
  // with another centre these expectations would have to add it in.
  EXPECT_EQ(f.circle.getEdgeValue(ac), std::vector<Coord>({pa / 2.f}));          // source is the neighbour
  EXPECT_EQ(f.circle.getEdgeValue(ba), std::vector<Coord>(2, pb / 2.f));          // towards its source
  EXPECT_EQ(f.circle.getEdgeValue(cb), std::vector<Coord>({pb / 2.f}));          // out of the centre: target
  EXPECT_TRUE(f.circle.getEdgeValue(plain).empty());                              // no bends stay none
}

// The nearest neighbour keeps its first step even when that overlaps the centre. Here the distance
// is 10/2 + 1 = 6, so m lands at about (4.24, 4.24), and its box, 3.74 to 4.74, lies wholly inside
// the centre's -5 to 5.
TEST(CircleLayout, NearestNeighbourIsNeverTested) {
  NeighborhoodFixture f;
  node c = f.add(Coord(0, 0, 0), Size(10, 10, 1));
  node m = f.add(Coord(8, 8, 0), Size(1, 1, 1));
  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, Coord(0, 0, 0), &f.circle);
  const float d = 6.f / std::sqrt(2.f);
  expectNear(f.circle.getNodeValue(m), Coord(d, d, 0));
}

// The first neighbour sits at distance 6 without being tested, the second has to search. At
// distance 7 its box starts at about 4.45, still inside the centre's edge at 5; at distance 8 it
// starts at about 5.16 and is clear, so the search ends after three steps.
TEST(CircleLayout, SecondNeighbourOnTheDiagonalStepsUntilClear) {
  NeighborhoodFixture f;
  node c = f.add(Coord(0, 0, 0), Size(10, 10, 1));
  node first = f.add(Coord(8, 8, 0), Size(1, 1, 1));
  node second = f.add(Coord(20, 20, 0), Size(1, 1, 1));
  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, Coord(0, 0, 0), &f.circle);

  const BoundingBox central = box(-5, -5, 5, 5);
  const Coord p1 = f.circle.getNodeValue(first);
  const BoundingBox box1 = box(p1[0] - .5f, p1[1] - .5f, p1[0] + .5f, p1[1] + .5f);
  const Coord p2 = f.circle.getNodeValue(second);
  const float distance = p2.norm();
  const float steps = distance - 5.f; // wc/2 + wm * steps
  // The distance must be a whole number of steps beyond the centre's half width. The tolerance
  // absorbs the rounding of the square root in the diagonal direction.
  EXPECT_NEAR(steps, std::round(steps), 1e-4f);
  // The second neighbour's box if it stood at the given distance on the diagonal: x and y are both
  // the distance divided by the square root of 2, with half a unit to each side.
  auto boxAt = [](float dist) {
    const float q = dist / std::sqrt(2.f);
    return box(q - .5f, q - .5f, q + .5f, q + .5f);
  };
  EXPECT_FALSE(boundingBoxesIntersect(boxAt(distance), central));
  EXPECT_FALSE(boundingBoxesIntersect(boxAt(distance), box1));
  // One step nearer must collide with something. Without this check a search that overshoots to a
  // farther free place would pass as well.
  const BoundingBox previous = boxAt(distance - 1.f);
  EXPECT_TRUE(boundingBoxesIntersect(previous, central) || boundingBoxesIntersect(previous, box1));
}

// With no neighbours the radius comes from the centre's own size, the full width 2.5 and not half
// of it. Around (3, 4) that gives 0.5 to 5.5 in x and 1.5 to 6.5 in y, and the original and the
// brought box coincide.
TEST(CircleLayout, CentralNodeAlone) {
  NeighborhoodFixture f;
  node c = f.add(Coord(3, 4, 2), Size(2.5f, 1, 1));
  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, Coord(3, 4, 2), &f.circle);
  EXPECT_EQ(f.circle.getNodeValue(c), Coord(3, 4, 2));
  EXPECT_FLOAT_EQ(computeNeighborhoodRadius(f.graph.get(), c, &f.layout, &f.sizes), 2.5f);
  BoundingBox original, brought;
  computeNeighborhoodBoxes(f.graph.get(), c, &f.layout, &f.circle, &f.sizes, original, brought);
  EXPECT_EQ(original[0], Coord(0.5f, 1.5f, 2));
  EXPECT_EQ(original[1], Coord(5.5f, 6.5f, 2));
  EXPECT_EQ(brought[0], original[0]);
  EXPECT_EQ(brought[1], original[1]);
}

// The step is measured along the full 3D direction. (8, 0, 8) has length sqrt(128), about 11.31,
// so a distance of 2 moves the neighbour by about 1.41 in x and 1.41 in z, to z = 11.41.
TEST(CircleLayout, CentralBoxIsFlatAndNeighboursKeepTheirZDirection) {
  NeighborhoodFixture f;
  node c = f.add(Coord(0, 0, 10), Size(2, 2, 1));
  node a = f.add(Coord(8, 0, 18), Size(1, 1, 1)); // direction (1, 0, 1)
  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, Coord(0, 0, 10), &f.circle);
  const Coord p = f.circle.getNodeValue(a);
  // First step: distance wc/2 + wm = 2 from the centre along (8, 0, 8).
  expectNear(p, Coord(0, 0, 10) + Coord(8, 0, 8) * (2.f / std::sqrt(128.f)));
}

struct IntersectCase {
  const char* name;
  BoundingBox a, b;
  bool expected;
};

// Fixes the rules the placement relies on: boxes that merely touch count as intersecting, z is
// ignored, and a NaN bound never separates two boxes on its axis, though the other axis still can.
// The touching rule is what leaves a gap between neighbours of equal size on one line.
TEST(BoundingBoxesIntersect, Table) {
  const std::vector<IntersectCase> cases = {
      {"overlapping", box(0, 0, 2, 2), box(1, 1, 3, 3), true},
      {"contained", box(0, 0, 10, 10), box(4, 4, 5, 5), true},
      {"sharing a side", box(0, 0, 1, 1), box(1, 0, 2, 1), true},
      {"sharing only a corner", box(0, 0, 1, 1), box(1, 1, 2, 2), true},
      {"apart in x", box(0, 0, 1, 1), box(1.01f, 0, 2, 1), false},
      {"apart in x, other side", box(1.01f, 0, 2, 1), box(0, 0, 1, 1), false},
      {"apart in y", box(0, 0, 1, 1), box(0, 1.5f, 1, 2), false},
      {"apart in y, other side", box(0, 1.5f, 1, 2), box(0, 0, 1, 1), false},
      {"different z", box(0, 0, 2, 2, 0), box(1, 1, 3, 3, 50), true},
      {"NaN x never separates in x", box(NaN, 0, NaN, 1), box(100, 0, 101, 1), true},
      {"NaN x, apart in y", box(NaN, 0, NaN, 1), box(100, 5, 101, 6), false},
      {"NaN everywhere", box(NaN, NaN, NaN, NaN), box(0, 0, 1, 1), true},
  };
  for (const IntersectCase& c : cases) {
    EXPECT_EQ(boundingBoxesIntersect(c.a, c.b), c.expected) << c.name;
    // The test must be symmetric, since the placement should not depend on which of two boxes is
    // passed first.
    EXPECT_EQ(boundingBoxesIntersect(c.b, c.a), c.expected) << c.name << " (swapped)";
  }
}

// The ordering has to be a strict weak one, or std::sort has undefined behaviour. Hence a node is
// never less than itself, equal distances are less in neither direction, and the NaN distance,
// which a plain less-than would make equivalent to everything, is ranked behind the finite ones.
TEST(NeighborNodesEdgeLengthOrdering, NearestFirstEqualDistancesEquivalentNaNLast) {
  NeighborhoodFixture f;
  node c = f.add(Coord(0, 0, 0), Size(1, 1, 1));
  node near = f.add(Coord(0, 1, 0), Size(1, 1, 1));
  node far = f.add(Coord(0, 0, 3), Size(1, 1, 1)); // z counts
  node alsoFar = f.add(Coord(3, 0, 0), Size(1, 1, 1));
  node lost = f.add(Coord(NaN, 0, 0), Size(1, 1, 1));
  NeighborNodesEdgeLengthOrdering less(c, &f.layout);
  EXPECT_TRUE(less(near, far));
  EXPECT_FALSE(less(far, near));
  EXPECT_FALSE(less(far, alsoFar));
  EXPECT_FALSE(less(alsoFar, far));
  EXPECT_TRUE(less(far, lost));
  EXPECT_FALSE(less(lost, far));
  EXPECT_FALSE(less(lost, lost));

  // The lost node is listed twice so that the sort also meets two NaN distances. Places 1 and 2 go
  // unchecked because far and alsoFar are both at distance 3 and may come out in either order.
  std::vector<node> nodes = {lost, far, near, lost, alsoFar};
  std::sort(nodes.begin(), nodes.end(), less);
  EXPECT_EQ(nodes[0], near);
  EXPECT_EQ(nodes[3], lost);
  EXPECT_EQ(nodes[4], lost);
}

// ---- degenerate neighbours: every search ends, and the others are placed as without them.

struct DegenerateCase {
  const char* name;
  Coord position; // the centre is at the origin, of size (2, 2, 1)
  Size size;
};

TEST(CirclePlacement, DegenerateNeighboursEndAndDoNotDisturbTheOthers) {
  const Coord pc(0, 0, 0);
  const Size cs(2, 2, 1);
  // Normal neighbours away from +x (where degenerate ones go), some colliding with each other;
  // the first one's first step is clear of the centre, so it does not matter whether it is tested.
  const std::vector<Coord> others = {Coord(0, 5, 0), Coord(0, 7, 0), Coord(-6, 0, 0), Coord(-6, 1, 0),
                                     Coord(0, -9, 0), Coord(-4, -4, 0)};
  const std::vector<Size> otherSizes(others.size(), Size(1, 1, 1));
  // The places of the normal neighbours with no degenerate one among them, kept as the reference
  // that each case below is compared with.
  std::vector<Coord> alone;
  placeNeighborsAroundCenter(pc, cs, others, otherSizes, alone);

  const std::vector<DegenerateCase> cases = {
      {"at the centre's position", Coord(0, 0, 0), Size(1, 1, 1)},
      {"straight above the centre", Coord(0, 0, 7), Size(1, 1, 1)},
      {"straight below the centre", Coord(0, 0, -7), Size(1, 1, 1)},
      {"zero width", Coord(9, 0, 0), Size(0, 1, 1)},
      {"zero width and height", Coord(9, 0, 0), Size(0, 0, 0)},
      {"NaN x", Coord(NaN, 3, 0), Size(1, 1, 1)},
      {"NaN z", Coord(9, 0, NaN), Size(1, 1, 1)},
      {"infinite y", Coord(1, std::numeric_limits<float>::infinity(), 0), Size(1, 1, 1)},
      {"NaN width", Coord(9, 0, 0), Size(NaN, 1, 1)},
      {"tiny distance", Coord(1e-42f, 0, 0), Size(1, 1, 1)},
  };
  for (const DegenerateCase& c : cases) {
    // At the front the degenerate neighbour takes the first place, at 1 it follows one normal
    // neighbour, and at the end it comes after them all.
    for (std::size_t where : {std::size_t(0), std::size_t(1), others.size()}) {
      std::vector<Coord> coords = others;
      std::vector<Size> sizes = otherSizes;
      coords.insert(coords.begin() + where, c.position);
      sizes.insert(sizes.begin() + where, c.size);
      // Two of a kind: the second must search past the first.
      coords.push_back(c.position);
      sizes.push_back(c.size);

      std::vector<Coord> placed;
      std::vector<BoundingBox> boxes;
      placeNeighborsAroundCenter(pc, cs, coords, sizes, placed, &boxes);

      for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_TRUE(std::isfinite(placed[i][0]) && std::isfinite(placed[i][1]) && std::isfinite(placed[i][2]))
            << c.name << " at " << where << ", neighbour " << i << ": " << placed[i];
      const Coord& degenerate = placed[where];
      // The centre's box ends at x = 1, so the place must lie beyond that edge with y still 0. A
      // neighbour without a usable direction is sent along +x for this.
      EXPECT_GT(degenerate[0], 1.f) << c.name << ": brought along +x";
      EXPECT_FLOAT_EQ(degenerate[1], 0.f) << c.name;
      // Touching boxes and boxes with NaN bounds count as intersecting, so this also fails if the
      // two share an edge or if a NaN size has leaked into the boxes.
      EXPECT_FALSE(boundingBoxesIntersect(boxes.back(), boxes[where])) << c.name << ": the second searched on";

      // Results stand at the index of their input, so removing the last entry and then the one at
      // where leaves the normal neighbours in their old order. The comparison is exact: a
      // degenerate neighbour may not shift them even by rounding.
      std::vector<Coord> rest(placed.begin(), placed.end() - 1);
      rest.erase(rest.begin() + where);
      EXPECT_EQ(rest, alone) << c.name << " at " << where;
    }
  }
}

// A NaN in the centre's position or width gives no starting point for the search, so the
// neighbours come back at the places they had. The first and third share one place and keep
// sharing it, which shows that nothing is searched.
TEST(CirclePlacement, CentreWithoutAPlaceBringsNothing) {
  const std::vector<Coord> coords = {Coord(4, 0, 0), Coord(0, 4, 0), Coord(4, 0, 0)};
  const std::vector<Size> sizes(3, Size(1, 1, 1));
  for (const auto& centre : {std::make_pair(Coord(NaN, 0, 0), Size(2, 2, 1)),
                             std::make_pair(Coord(0, 0, 0), Size(NaN, 2, 1))}) {
    std::vector<Coord> placed;
    placeNeighborsAroundCenter(centre.first, centre.second, coords, sizes, placed);
    EXPECT_EQ(placed, coords);
  }
}

// Two neighbours lie exactly on the centre and have no direction. They go along +x to different
// places, while the third, straight above in y, still gets its first step: 1 + 2/2 + 1 = 3.
TEST(CirclePlacement, GraphWithNeighbourOnTheCentreEnds) {
  NeighborhoodFixture f;
  node c = f.add(Coord(1, 1, 0), Size(2, 2, 1));
  node same = f.add(Coord(1, 1, 0), Size(1, 1, 1));
  node sameToo = f.add(Coord(1, 1, 0), Size(1, 1, 1));
  node other = f.add(Coord(1, 9, 0), Size(1, 1, 1));
  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, Coord(1, 1, 0), &f.circle);
  EXPECT_EQ(f.circle.getNodeValue(other), Coord(1, 3, 0));
  EXPECT_NE(f.circle.getNodeValue(same), f.circle.getNodeValue(sameToo));
  EXPECT_GT(f.circle.getNodeValue(same)[0], 1.f);
}

TEST(CirclePlacement, NeighboursOnOneLineAllFindAPlace) {
  // Each needs about twice its rank in steps: far below the bound on steps.
  const int n = 3000;
  std::vector<Coord> coords;
  for (int i = 0; i < n; ++i) coords.push_back(Coord(float(5 + i), 0, 0));
  std::vector<Size> sizes(n, Size(1, 1, 1));
  std::vector<Coord> placed;
  std::vector<BoundingBox> boxes;
  placeNeighborsAroundCenter(Coord(0, 0, 0), Size(2, 2, 1), coords, sizes, placed, &boxes);
  // The first stands at 1 + 1 = 2. The next would touch it at 3 and is clear at 4, so places are 2
  // apart and the last of the 3000 ends at 6000, farther out than its original 3004.
  for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(placed[i][0], 2.f + 2.f * i) << i;
}

// ---- the grid against the all-pairs reference

TEST(CirclePlacement, GridEqualsAllPairsOnRandomNeighbourhoods) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    // Most rounds stay small, and a count of 0 covers the empty neighbourhood. The last 50 may
    // reach 600 neighbours, so that far more boxes compete for room.
    std::uniform_int_distribution<int> count(0, round < 250 ? 60 : 600);
    const int n = count(rng);
    const int style = round % 5;
    std::uniform_real_distribution<float> spread(-30.f, 30.f);
    // Style 3 mixes widths from 0.05 to 12, so tiny and very large boxes meet in one
    // neighbourhood.
    std::uniform_real_distribution<float> sizeDist(style == 3 ? 0.05f : 0.5f, style == 3 ? 12.f : 3.f);
    std::uniform_int_distribution<int> grid(-8, 8);
    // Style 4 moves the centre far from the origin and to negative y, where a grid that assumed
    // coordinates near zero would give different places.
    const Coord pc = style == 4 ? Coord(1000.5f, -2000.25f, 3) : Coord(0, 0, 0);
    const Size cs(sizeDist(rng), sizeDist(rng), 1);
    std::vector<Coord> coords;
    std::vector<Size> sizes;
    for (int i = 0; i < n; ++i) {
      Coord p;
      if (style == 1) p = Coord(float(grid(rng)), float(grid(rng)), 0); // integers: many exact touches
      else if (style == 2) p = Coord(spread(rng), 0.5f * spread(rng), spread(rng));
      else p = Coord(spread(rng), spread(rng), 0);
      coords.push_back(pc + p);
      sizes.push_back(style == 1 ? Size(1, 1, 1) : Size(sizeDist(rng), sizeDist(rng), 1));
      if (i % 17 == 5) sizes.back()[0] = -sizes.back()[0]; // inverted boxes too
    }
    std::vector<Coord> fast, reference;
    std::vector<BoundingBox> fastBoxes, referenceBoxes;
    placeNeighborsAroundCenter(pc, cs, coords, sizes, fast, &fastBoxes, PlacementSearch::GRID);
    placeNeighborsAroundCenter(pc, cs, coords, sizes, reference, &referenceBoxes, PlacementSearch::ALL_PAIRS);
    ASSERT_EQ(fast, reference) << "round " << round << ", " << n << " neighbours, style " << style;
  }
}

// Stars whose neighbours share a few places (a star whose nodes share `pos`): the skipping search
// gives the literal search's positions, including when a place repeats among different sizes,
// sits on the centre, at the centre's box edge, or when the sizes are zero or inverted.
struct SharedPlaceCase {
  const char* name;
  int neighbours;
  std::vector<Coord> places; // neighbour i sits at places[i % size]
  std::vector<Size> sizes;   // neighbour i has sizes[(i / places.size()) % size]
  Size centreSize;
};

// Holds no state of its own; it only ties the parameter type to the test below.
class StarOnSharedPlaces : public ::testing::TestWithParam<SharedPlaceCase> {};

TEST_P(StarOnSharedPlaces, sameAsTheLiteralSearch) {
  const SharedPlaceCase& c = GetParam();
  std::vector<Coord> coords;
  std::vector<Size> sizes;
  for (int i = 0; i < c.neighbours; ++i) {
    coords.push_back(c.places[size_t(i) % c.places.size()]);
    // The size changes after each full pass over the places, not with each neighbour. With four
    // places and two sizes, neighbours 0 to 3 get the first size and 4 to 7 the second, so a place
    // meets both; taking i modulo 2 would give each place one size only.
    sizes.push_back(c.sizes[(size_t(i) / c.places.size()) % c.sizes.size()]);
  }
  std::vector<Coord> fast, reference;
  std::vector<BoundingBox> fastBoxes, referenceBoxes;
  placeNeighborsAroundCenter(Coord(0, 0, 0), c.centreSize, coords, sizes, fast, &fastBoxes, PlacementSearch::GRID);
  placeNeighborsAroundCenter(Coord(0, 0, 0), c.centreSize, coords, sizes, reference, &referenceBoxes,
                             PlacementSearch::ALL_PAIRS);
  // Must come before the loop, which indexes both vectors by the length of the first.
  ASSERT_EQ(fast.size(), reference.size());
  for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], reference[i]) << c.name << ", neighbour " << i;
}

// GoogleTest builds the test names from the last argument and accepts only letters, digits and
// underscores there, so a new case needs a unique name without spaces. threePlacesOnOneLine has
// three different places but a single direction, so its neighbours all compete for the same line.
INSTANTIATE_TEST_SUITE_P(
    Stars, StarOnSharedPlaces,
    ::testing::Values(
        SharedPlaceCase{"onePlace", 400, {Coord(3, 4, 0)}, {Size(1, 1, 1)}, Size(2, 2, 1)},
        SharedPlaceCase{"onePlaceTwoSizes", 300, {Coord(-2, 7, 0)}, {Size(1, 1, 1), Size(0.5f, 2, 1)}, Size(1, 1, 1)},
        SharedPlaceCase{"threePlacesOnOneLine", 300, {Coord(1, 1, 0), Coord(2, 2, 0), Coord(5, 5, 0)}, {Size(1, 1, 1)},
                        Size(1, 1, 1)},
        SharedPlaceCase{"crossingLines", 300, {Coord(10, 0, 0), Coord(0, 10, 0), Coord(7, 7, 0), Coord(-7, 7, 0)},
                        {Size(2, 1, 1), Size(1, 3, 1)}, Size(4, 4, 1)},
        SharedPlaceCase{"onTheCentre", 200, {Coord(0, 0, 0), Coord(0, 0, 5)}, {Size(1, 1, 1)}, Size(1, 1, 1)},
        SharedPlaceCase{"zeroAndInvertedSizes", 200, {Coord(4, -3, 0)}, {Size(0, 0, 1), Size(-1, 2, 1), Size(0, 3, 1)},
                        Size(2, 1, 1)},
        SharedPlaceCase{"tinyStepsFarAway", 200, {Coord(1e6f, 1e6f, 0)}, {Size(1e-3f, 1e-3f, 1)}, Size(1, 1, 1)}),
    [](const ::testing::TestParamInfo<SharedPlaceCase>& info) { return std::string(info.param.name); });

// Runs the comparison through the graph, so the neighbour ordering and the bends take part too.
// Both runs read the same layout and write to separate properties, which are then compared
// exactly.
TEST(CirclePlacement, GraphLayoutIsTheSameWithBothSearches) {
  NeighborhoodFixture f;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> spread(-20.f, 20.f);
  node c = f.add(Coord(0, 0, 0), Size(3, 3, 1));
  for (int i = 0; i < 500; ++i) {
    node n = f.add(Coord(spread(rng), spread(rng), 0), Size(1, 1, 1));
    f.link(c, n, {Coord(1, 1, 0)});
  }
  LayoutProperty reference(f.graph.get());
  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, Coord(0, 0, 0), &f.circle, PlacementSearch::GRID);
  computeCircleLayout(f.graph.get(), c, &f.layout, &f.sizes, Coord(0, 0, 0), &reference, PlacementSearch::ALL_PAIRS);
  for (node n : iterate(f.graph->getNodes())) EXPECT_EQ(f.circle.getNodeValue(n), reference.getNodeValue(n));
  for (edge e : iterate(f.graph->getEdges())) EXPECT_EQ(f.circle.getEdgeValue(e), reference.getEdgeValue(e));
}
