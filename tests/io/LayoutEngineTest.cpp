// The layout engines behind one registry: the automatic choice, unknown names, nodes kept apart
// after every engine, the quick placement, cancels, and a result that no longer fits its graph.
#include "host/core/Graph.h"
#include "host/core/LayoutControl.h"
#include "host/core/LayoutEngines.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

namespace {

using zvr::Coord;
using zvr::Graph;
using zvr::node;
namespace names = zvr::propertyNames;

// ---- the automatic choice ---------------------------------------------------------------------

struct ChoiceCase {
  // Becomes part of the test's name, so it has to be unique within the suite and made of letters,
  // digits or underscores.
  const char* name;
  unsigned int nodes, edges;
  // Given as a plain fact rather than worked out from a graph, so these cases do not depend on
  // isNearlyAcyclic().
  bool directed, nearlyAcyclic;
  const char* expected;
};

class EngineChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(EngineChoice, PicksTheEngineMeasuredFastestWithAGoodPicture) {
  const ChoiceCase& c = GetParam();
  // The choice needs only the counts and two flags. No graph is built, so the case with a million
  // nodes costs nothing.
  EXPECT_EQ(zvr::chooseLayoutEngine(c.nodes, c.edges, c.directed, c.nearlyAcyclic), c.expected);
  // The chosen name must also be registered, or an automatic layout would end in an unknown
  // engine.
  EXPECT_NE(zvr::findLayoutEngine(c.expected), nullptr);
}

// Pairs of cases pin both sides of a limit. For nearly acyclic digraphs, 1000 nodes with 1200
// edges still get dot, while 1201 edges or 1001 nodes get multilevel. For the others, 100 nodes
// with 300 edges get kk, but 101 nodes, or 100 nodes with 1001 edges, get multilevel. A small
// digraph with cycles goes to kk, not dot.
INSTANTIATE_TEST_SUITE_P(
    Layout, EngineChoice,
    ::testing::Values(ChoiceCase{"SmallHierarchy", 50, 60, true, true, "dot"},
                      ChoiceCase{"TreeAtDotsLimit", 1000, 999, true, true, "dot"},
                      ChoiceCase{"HierarchyAtDotsEdgeLimit", 1000, 1200, true, true, "dot"},
                      ChoiceCase{"HierarchyWithTooManyEdges", 1000, 1201, true, true, "multilevel"},
                      ChoiceCase{"LargerTree", 1001, 1000, true, true, "multilevel"},
                      ChoiceCase{"SmallCyclicDigraph", 50, 60, true, false, "kk"},
                      ChoiceCase{"SmallUndirected", 100, 300, false, false, "kk"},
                      ChoiceCase{"SmallButDense", 100, 1001, false, false, "multilevel"},
                      ChoiceCase{"JustAboveTheSmallOnes", 101, 200, false, false, "multilevel"},
                      ChoiceCase{"TheOldNeatoCliff", 2500, 5000, false, false, "multilevel"},
                      ChoiceCase{"DenseSixHundred", 600, 90000, true, false, "multilevel"},
                      ChoiceCase{"FiftyThousand", 50000, 100000, false, false, "multilevel"},
                      ChoiceCase{"Million", 1000000, 2000000, true, true, "multilevel"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AcyclicCase {
  const char* name;
  unsigned int nodes;
  // Indexes into the nodes the test creates, so each must be below the node count.
  std::vector<std::pair<unsigned int, unsigned int>> ends;
  bool expected;
};

class NearlyAcyclic : public ::testing::TestWithParam<AcyclicCase> {};

TEST_P(NearlyAcyclic, CountsTheEdgesThatCloseACycle) {
  const AcyclicCase& c = GetParam();
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> nodes;
  g->addNodes(c.nodes, &nodes);
  for (const auto& e : c.ends) g->addEdge(nodes[e.first], nodes[e.second]);
  EXPECT_EQ(zvr::isNearlyAcyclic(g.get()), c.expected);
}

// Gives n - 1 edges, 0 to 1 up to n - 2 to n - 1. The condition is i + 1 < n because n - 1 would
// wrap around for an unsigned n of 0.
std::vector<std::pair<unsigned int, unsigned int>> chain(unsigned int n) {
  std::vector<std::pair<unsigned int, unsigned int>> ends;
  for (unsigned int i = 0; i + 1 < n; ++i) ends.emplace_back(i, i + 1);
  return ends;
}

// Takes the list by value, so the edge is added to the function's own copy and the result can be
// used directly in a case.
std::vector<std::pair<unsigned int, unsigned int>> with(std::vector<std::pair<unsigned int, unsigned int>> ends,
                                                        std::pair<unsigned int, unsigned int> extra) {
  ends.push_back(extra);
  return ends;
}

// The share of closing edges decides, not their presence. chain(40) has 39 edges, so the back edge
// is one in 40 and still passes; chain(9) has 8, so it is one in 9 and fails. Both graphs also
// hold one node without edges. A self loop counts as a cycle, and an empty graph counts as
// acyclic.
INSTANTIATE_TEST_SUITE_P(Layout, NearlyAcyclic,
                         ::testing::Values(AcyclicCase{"Chain", 10, chain(10), true},
                                           AcyclicCase{"Triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, false},
                                           AcyclicCase{"OneBackEdgeInForty", 41, with(chain(40), {39, 0}), true},
                                           AcyclicCase{"OneBackEdgeInTen", 10, with(chain(9), {8, 0}), false},
                                           AcyclicCase{"SelfLoop", 1, {{0, 0}}, false},
                                           AcyclicCase{"Empty", 0, {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- unknown names ----------------------------------------------------------------------------

TEST(LayoutEngines, AnUnknownEngineIsAnErrorListingEveryName) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  g->addEdge(g->addNode(), g->addNode());
  std::string error;
  // Refusing the name must also fill the error, which is searched below for the bad name and for
  // each known one.
  EXPECT_FALSE(zvr::layOutGraph(g.get(), "scribble", true, error));
  EXPECT_NE(error.find("'scribble'"), std::string::npos) << error;
  const std::vector<std::string> known = zvr::layoutEngineNames();
  for (const char* expected : {"dot", "neato", "sfdp", "fr", "kk", "drl", "multilevel", "grid"}) {
    EXPECT_NE(std::find(known.begin(), known.end(), expected), known.end()) << expected;
    EXPECT_NE(error.find(expected), std::string::npos) << expected << " in " << error;
  }
  EXPECT_FALSE(g->existProperty(names::LAYOUT)); // nothing changed
  // One name for one engine.
  EXPECT_EQ(std::set<std::string>(known.begin(), known.end()).size(), known.size());
}

// ---- nodes apart after every engine ------------------------------------------------------------

struct SmallGraph {
  const char* name;
  // Handed to the layout call as an argument; the build function only adds nodes and edges.
  bool directed;
  std::function<void(Graph*)> build;
};

// Makes leaves + 1 nodes, the hub first, and one edge from the hub to each leaf.
void star(Graph* g, unsigned int leaves) {
  node hub = g->addNode();
  for (unsigned int i = 0; i < leaves; ++i) g->addEdge(hub, g->addNode());
}

// Built on first use and then shared by the test body and the name generator. Tests pick an entry
// by its index, so a graph added here is laid out only once the range in the instantiation covers
// it.
const std::vector<SmallGraph>& smallGraphs() {
  static const std::vector<SmallGraph> graphs{
      {"Tree", true,
       [](Graph* g) {
         std::vector<node> nodes;
         g->addNodes(60, &nodes);
         // Each node has up to three children: nodes 1 to 3 hang under 0, nodes 4 to 6 under 1.
         for (unsigned int i = 1; i < 60; ++i) g->addEdge(nodes[(i - 1) / 3], nodes[i]);
       }},
      {"Grid", false,
       [](Graph* g) {
         std::vector<node> nodes;
         g->addNodes(49, &nodes);
         for (unsigned int i = 0; i < 49; ++i) {
           // Seven by seven nodes. The last column, such as node 6, gets no edge to the right, or
           // it would be joined to the start of the next row.
           if (i % 7 < 6) g->addEdge(nodes[i], nodes[i + 1]);
           if (i + 7 < 49) g->addEdge(nodes[i], nodes[i + 7]);
         }
       }},
      // Many leaves around one node: force-directed engines crowd them.
      {"Star", false, [](Graph* g) { star(g, 80); }},
      {"DenseWithLabels", false,
       [](Graph* g) {
         std::vector<node> nodes;
         g->addNodes(30, &nodes);
         auto* labels = g->getProperty<zvr::StringProperty>(names::LABEL);
         for (unsigned int i = 0; i < 30; ++i) {
           labels->setNodeValue(nodes[i], "node with a long label " + std::to_string(i));
           // Joins nodes whose numbers differ by an odd amount, so node 0 meets 1, 3 and so on up
           // to 29. That makes 15 times 15, or 225 edges among 30 nodes, with wide labels on top.
           for (unsigned int j = i + 1; j < 30; j += 2) g->addEdge(nodes[i], nodes[j]);
         }
       }},
      {"Components", false,
       [](Graph* g) {
         // Five stars of seven nodes and one lone node make six separate components, so the engine
         // must also keep whole parts from lying over each other.
         for (int k = 0; k < 5; ++k) star(g, 6);
         g->addNode();
       }},
  };
  return graphs;
}

/// Lays `g` out with `engine` and checks that no two node boxes overlap, that nodes keep a
/// readable size and that the drawing is not mostly empty space.
void expectNodesApart(Graph* g, const std::string& engine, bool directed) {
  std::string error, chosen;
  ASSERT_TRUE(zvr::layOutGraph(g, engine, directed, error, &chosen)) << error;
  // An engine asked for by name must be the one that ran, with no silent change to another.
  EXPECT_EQ(chosen, engine);
  // Yields null if the property has another type, which the assertions below then catch.
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(g->getProperty(names::LAYOUT));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(g->getProperty(names::SIZE));
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(sizes, nullptr);
  // Both lists are filled in the same pass, so one index means the same node in each.
  std::vector<Coord> positions;
  std::vector<zvr::Size> boxes;
  for (node n : zvr::iterate(g->getNodes())) {
    positions.push_back(layout->getNodeValue(n));
    boxes.push_back(sizes->getNodeValue(n));
  }
  // Starts at the largest float so that the first gap measured replaces it. The function needs at
  // least two nodes: a single one would keep that value and fail the size check at the end.
  std::vector<float> extents, nearest(positions.size(), std::numeric_limits<float>::max());
  int overlapping = 0;
  for (std::size_t a = 0; a < positions.size(); ++a) {
    const Coord& pa = positions[a];
    const zvr::Size& sa = boxes[a];
    // Checked first because comparisons with NaN are false, so a node without a real position
    // would seem to overlap nothing.
    ASSERT_TRUE(std::isfinite(pa[0]) && std::isfinite(pa[1])) << a;
    extents.push_back(std::max(sa[0], sa[1]));
    // Visits each pair once. With 3000 nodes that is about 4.5 million pairs.
    for (std::size_t b = a + 1; b < positions.size(); ++b) {
      const Coord& pb = positions[b];
      const zvr::Size& sb = boxes[b];
      // The larger of the two axis distances between the centres: 3 across and 1 down gives 3.
      const float gap = std::max(std::abs(pa[0] - pb[0]), std::abs(pa[1] - pb[1]));
      nearest[a] = std::min(nearest[a], gap);
      nearest[b] = std::min(nearest[b], gap);
      // Boxes overlap only if they do so on both axes. The comparison is strict, so boxes that
      // just touch pass: two of width 1 with centres exactly 1 apart are fine.
      if (std::abs(pa[0] - pb[0]) < (sa[0] + sb[0]) / 2 && std::abs(pa[1] - pb[1]) < (sa[1] + sb[1]) / 2) {
        // Names only the first five pairs but goes on counting, so a bad layout does not flood the
        // log and the total is still reported.
        if (overlapping++ < 5) ADD_FAILURE() << "nodes " << a << " and " << b << " overlap";
      }
    }
  }
  EXPECT_EQ(overlapping, 0);
  // Apart by moving, not by shrinking nodes to nothing: the typical node fills much of the
  // typical gap to its nearest neighbour. And not strewn over an empty area: a node takes at
  // least 1/400 of its share of the drawing.
  const zvr::BoundingBox box = layout->getBoundingBox();
  // Puts only the middle element in its place, which is all a median needs. The lists are
  // reordered by this, so their indexes no longer match the nodes.
  std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
  std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
  const float extent = extents[extents.size() / 2];
  // With a median node extent of 1, the median nearest gap must stay below about 3.3.
  EXPECT_GT(extent, 0.3f * nearest[nearest.size() / 2]);
  // With an extent of 1 and 49 nodes the drawing may cover up to 19600 square units, for example
  // 140 by 140.
  EXPECT_LE(double(box.width()) * box.height() / positions.size(), 400.0 * extent * extent);
}

class NodesApart : public ::testing::TestWithParam<std::tuple<std::string, std::size_t>> {};

TEST_P(NodesApart, NoTwoNodesOverlapAndNoneVanishes) {
  const SmallGraph& kind = smallGraphs()[std::get<1>(GetParam())];
  std::unique_ptr<Graph> g(zvr::newGraph());
  kind.build(g.get());
  expectNodesApart(g.get(), std::get<0>(GetParam()), kind.directed);
}

// Eight engines times five graphs, 40 tests. The range leaves out its end, giving 0 to 4, and must
// not go past the last entry of smallGraphs(), which is indexed without a check.
INSTANTIATE_TEST_SUITE_P(Layout, NodesApart,
                         ::testing::Combine(::testing::Values("dot", "neato", "sfdp", "fr", "kk", "drl", "multilevel",
                                                              "grid"),
                                            ::testing::Range<std::size_t>(0, 5)),
                         [](const auto& info) {
                           // Gives names such as dot_Tree.
                           return std::get<0>(info.param) + "_" + smallGraphs()[std::get<1>(info.param)].name;
                         });

// The engines for large graphs on one with hubs (preferential attachment, 3000 nodes): the
// multilevel layout repels through its quadtree there, and hubs crowd their neighbours.
class LargeGraphNodesApart : public ::testing::TestWithParam<const char*> {};

TEST_P(LargeGraphNodesApart, NoTwoNodesOverlap) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> nodes;
  g->addNodes(3000, &nodes);
  // Holds a node once for each edge end it has, so an even pick from it favours nodes in
  // proportion to their edges, and hubs grow. Node 0 is put in beforehand so that node 1 has
  // something to pick.
  std::vector<unsigned int> ends{0};
  unsigned int seed = 12345;
  // A small generator with a fixed seed, so each run builds the same graph. Unsigned overflow
  // wraps by definition. The comma returns the shifted value, dropping the low bits, which repeat
  // after short periods in generators of this kind.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (unsigned int i = 1; i < nodes.size(); ++i)
    for (int k = 0; k < 2; ++k) {
      const unsigned int j = ends[next() % ends.size()];
      // The first edge already put i in the list, so the second pick can hit i itself. Skipping it
      // avoids a self loop; the node still has its first edge, so the graph stays connected.
      if (j == i) continue;
      g->addEdge(nodes[i], nodes[j]);
      ends.push_back(i);
      ends.push_back(j);
    }
  expectNodesApart(g.get(), GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Layout, LargeGraphNodesApart, ::testing::Values("multilevel", "fr", "sfdp"));

TEST(NodeSpacing, CoincidentNodesArePushedApart) {
  // Identical positions give no direction to push along, the hardest start for separating boxes.
  std::vector<Coord> positions(20, Coord(3.f, 3.f, 0.f));
  std::vector<zvr::Size> sizes(20, zvr::Size(1.f, 0.5f, 0.f));
  zvr::removeOverlaps(positions, sizes);
  for (std::size_t a = 0; a < positions.size(); ++a)
    for (std::size_t b = a + 1; b < positions.size(); ++b)
      EXPECT_FALSE(zvr::boxesOverlap(positions[a], sizes[a], positions[b], sizes[b])) << a << " " << b;
  // Separation must not come from shrinking a node to no width.
  EXPECT_GT(sizes[0][0], 0.f);
}

// ---- quick placement --------------------------------------------------------------------------

TEST(QuickPlacement, PutsEveryNodeOnItsOwnGridPointWithoutOverlaps) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  g->addNodes(10);
  ASSERT_TRUE(zvr::placeOnGrid(g.get()));
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(g->getProperty(names::LAYOUT));
  ASSERT_NE(layout, nullptr);
  // Equal points fall together in a set, so ten entries for ten nodes mean that no point is used
  // twice.
  std::set<std::pair<float, float>> points;
  for (node n : zvr::iterate(g->getNodes())) {
    const Coord p = layout->getNodeValue(n);
    points.emplace(p[0], p[1]);
  }
  EXPECT_EQ(points.size(), 10u);
  // Four columns for ten nodes, a default node's width and a half apart.
  std::set<float> columns;
  // Counting columns this way needs nodes of one column to have exactly the same x, not just
  // nearly.
  for (const auto& p : points) columns.insert(p.first);
  EXPECT_EQ(columns.size(), 4u);
  // The set is ordered, so its first two entries are neighbouring columns.
  EXPECT_FLOAT_EQ(*std::next(columns.begin()) - *columns.begin(), zvr::QUICK_PLACEMENT_SPACING);
  EXPECT_GT(zvr::QUICK_PLACEMENT_SPACING, zvr::SizeType::defaultValue()[0]);

  // A property of another type under the layout's name is left alone.
  std::unique_ptr<Graph> other(zvr::newGraph());
  other->addNode();
  // Takes the layout's name for a text property, so placing must be refused. A null graph is
  // refused as well.
  other->getProperty<zvr::StringProperty>(names::LAYOUT);
  EXPECT_FALSE(zvr::placeOnGrid(other.get()));
  EXPECT_FALSE(zvr::placeOnGrid(nullptr));
}

// ---- cancel and progress ------------------------------------------------------------------------

class CancelledLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(CancelledLayout, StopsAndChangesNothing) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  star(g.get(), 200);
  zvr::LayoutControl control;
  // Cancelled before the start, so the outcome does not depend on how fast the engine runs.
  control.cancel();
  std::string error;
  EXPECT_FALSE(zvr::layOutGraph(g.get(), GetParam(), false, error, nullptr, &control));
  EXPECT_EQ(error, "cancelled");
  // The property must not even be created, which shows that nothing is written before the cancel
  // is noticed.
  EXPECT_FALSE(g->existProperty(names::LAYOUT));
}

// Graphviz's engines cannot be stopped: their result is discarded.
INSTANTIATE_TEST_SUITE_P(Layout, CancelledLayout, ::testing::Values("fr", "kk", "drl", "multilevel", "neato"));

TEST(LayoutProgress, ReachesTheEndAfterARun) {
  for (const char* engine : {"fr", "multilevel", "dot"}) {
    std::unique_ptr<Graph> g(zvr::newGraph());
    star(g.get(), 30);
    // A new control for each engine, so the end reached by one run cannot pass for progress of the
    // next.
    zvr::LayoutControl control;
    // -1 stands for no progress reported yet; a finished run ends at 1000.
    EXPECT_EQ(control.progress(), -1);
    std::string error;
    ASSERT_TRUE(zvr::layOutGraph(g.get(), engine, false, error, nullptr, &control)) << error;
    EXPECT_EQ(control.progress(), 1000) << engine;
  }
}

TEST(LayoutJob, AResultIsNotWrittenIntoAGraphThatChanged) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  star(g.get(), 5);
  // An empty name asks for the automatic choice. Six nodes and five undirected edges are small
  // enough for kk.
  zvr::LayoutJob job(g.get(), "", false);
  EXPECT_EQ(job.engine(), "kk");
  std::string error;
  EXPECT_FALSE(job.apply(g.get(), error)); // not run yet
  // Running and applying are separate steps, and run() is not handed the graph. The graph can
  // therefore change in between, as the next line makes it do.
  ASSERT_TRUE(job.run(nullptr, error)) << error;
  g->addNode();
  EXPECT_FALSE(job.apply(g.get(), error));
  EXPECT_NE(error.find("changed"), std::string::npos) << error;
  EXPECT_FALSE(g->existProperty(names::LAYOUT));
}

TEST(LayoutJob, TheSameGraphGetsTheSamePicture) {
  for (const char* engine : {"fr", "multilevel"}) {
    std::vector<Coord> first;
    for (int run = 0; run < 2; ++run) {
      // Each run gets a newly built graph, so the second cannot start from positions the first one
      // left.
      std::unique_ptr<Graph> g(zvr::newGraph());
      star(g.get(), 40);
      std::string error;
      ASSERT_TRUE(zvr::layOutGraph(g.get(), engine, false, error)) << error;
      auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
      std::vector<Coord> positions;
      for (node n : zvr::iterate(g->getNodes())) positions.push_back(layout->getNodeValue(n));
      // The first run is kept and the second compared with it exactly, without a tolerance.
      if (run == 0) first = positions;
      else EXPECT_EQ(positions, first) << engine;
    }
  }
}

// The result written in chunks, with `between` called between them, is the result written at once:
// every position and size, and a file's bend dropped for the straight edge the engine gives.
TEST(LayoutJob, TheResultWrittenInChunksIsTheResultWrittenAtOnce) {
  const unsigned int leaves = 70000; // more than one chunk of writes
  // Index 0 is the run written at once, index 1 the one written in chunks.
  std::vector<Coord> positions[2];
  std::vector<zvr::Size> sizes[2];
  int calls[2] = {0, 0};
  for (int chunked = 0; chunked < 2; ++chunked) {
    std::unique_ptr<Graph> g(zvr::newGraph());
    star(g.get(), leaves);
    auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
    const zvr::edge bent = g->getOneEdge();
    // Gives one edge a bend before the job is made, so that applying the result has something to
    // remove.
    layout->setEdgeValue(bent, {Coord(1.f, 2.f, 0.f)});
    zvr::LayoutJob job(g.get(), "grid", false);
    std::string error;
    ASSERT_TRUE(job.run(nullptr, error)) << error;
    const std::function<void()> between = [&] { ++calls[chunked]; };
    // An empty function asks for the write in one go; the other run passes the counter.
    ASSERT_TRUE(job.apply(g.get(), error, chunked ? between : std::function<void()>())) << error;
    EXPECT_TRUE(layout->getEdgeValue(bent).empty()) << "chunked " << chunked;
    auto* sizeProperty = g->getProperty<zvr::SizeProperty>(names::SIZE);
    for (node n : zvr::iterate(g->getNodes())) {
      positions[chunked].push_back(layout->getNodeValue(n));
      sizes[chunked].push_back(sizeProperty->getNodeValue(n));
    }
  }
  EXPECT_EQ(calls[0], 0);
  // At least two calls show that the graph really spans several chunks. If chunks grow larger, the
  // number of leaves must grow with them.
  EXPECT_GT(calls[1], 1);
  EXPECT_EQ(positions[1], positions[0]);
  EXPECT_EQ(sizes[1], sizes[0]);
}

} // namespace
