// Every registered engine on small graphs of each kind (a table over the registry, so a new
// engine is tested by itself), the igraph engines' convergence, and Graphviz layouts that a
// cancel really stops while DOT files stay readable.
#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/LayoutControl.h"
#include "host/core/LayoutEngines.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/layout/GraphvizEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

using zvr::Coord;
using zvr::Graph;
using zvr::node;
namespace names = zvr::propertyNames;
using Clock = std::chrono::steady_clock;

// Builds graphs in memory or from DOT text, has them laid out, and judges the drawing by the
// positions, sizes and attributes found on the graph afterwards. The builders fill a node vector
// in index order and positionsOf reads the centres back in that order, so a check can work out
// from two indices whether the nodes are neighbours. The table suites pair an engine's name with
// an index into graphKinds, or take one clustered DOT text per case. Two tests leave the common
// path through layOutGraph: one runs a LayoutJob on a second thread to cancel it, the other calls
// a GraphvizEngine directly to see its error.
struct GraphKind {
  const char* name;
  bool directed;
  std::function<void(Graph*, std::vector<node>&)> build;
};

// Edge i joins node i to node i + 1, and the modulo closes the loop: with n = 20 the last edge
// runs from node 19 to node 0. Callers pass 3 or more, since 2 would give a double edge and 1 a
// self-loop.
void ring(Graph* g, std::vector<node>& nodes, unsigned int n) {
  g->addNodes(n, &nodes);
  for (unsigned int i = 0; i < n; ++i) g->addEdge(nodes[i], nodes[(i + 1) % n]);
}

// Nodes are numbered row by row, so i % side is the column and i / side the row. The two tests
// drop the edges that would leave the grid: with side = 6, node 5 gets no edge to node 6, which
// starts the next row, and node 30 gets none downwards because 36 is past the end.
void grid(Graph* g, std::vector<node>& nodes, unsigned int side) {
  g->addNodes(side * side, &nodes);
  for (unsigned int i = 0; i < side * side; ++i) {
    if (i % side + 1 < side) g->addEdge(nodes[i], nodes[i + 1]);
    if (i + side < side * side) g->addEdge(nodes[i], nodes[i + side]);
  }
}

// The table is a function static, so it is built at the first call, however early the suite's
// registration asks for its size and names. Tests know a kind by its index here.
const std::vector<GraphKind>& graphKinds() {
  static const std::vector<GraphKind> kinds{
      {"TwoNodes", false, [](Graph* g, std::vector<node>& n) { g->addNodes(2, &n), g->addEdge(n[0], n[1]); }},
      {"OneNode", false, [](Graph* g, std::vector<node>& n) { g->addNodes(1, &n); }},
      {"Path", false,
       [](Graph* g, std::vector<node>& n) {
         g->addNodes(8, &n);
         for (unsigned int i = 0; i + 1 < 8; ++i) g->addEdge(n[i], n[i + 1]);
       }},
      {"Ring", false, [](Graph* g, std::vector<node>& n) { ring(g, n, 20); }},
      {"Grid", false, [](Graph* g, std::vector<node>& n) { grid(g, n, 6); }},
      {"DirectedTree", true,
       [](Graph* g, std::vector<node>& n) {
         g->addNodes(40, &n);
         // Heap numbering makes a binary tree: the parent of node i is (i - 1) / 2, so nodes 1 and
         // 2 hang from node 0 and node 39 from node 19. Each edge points away from the root.
         for (unsigned int i = 1; i < 40; ++i) g->addEdge(n[(i - 1) / 2], n[i]);
       }},
      // Self-loops, a multi-edge, two components, isolated nodes.
      {"Awkward", true,
       [](Graph* g, std::vector<node>& n) {
         g->addNodes(12, &n);
         g->addEdge(n[0], n[0]);
         g->addEdge(n[0], n[1]);
         g->addEdge(n[0], n[1]);
         g->addEdge(n[1], n[2]);
         g->addEdge(n[2], n[0]);
         // A star: node 3 points to nodes 4 to 7. Nodes 8, 10 and 11 stay without an edge, and
         // node 9 has just its loop.
         for (unsigned int i = 3; i < 7; ++i) g->addEdge(n[3], n[i + 1]);
         g->addEdge(n[9], n[9]);
       }},
      {"WithLabels", false,
       [](Graph* g, std::vector<node>& n) {
         ring(g, n, 6);
         auto* labels = g->getProperty<zvr::StringProperty>(names::LABEL);
         const char* texts[] = {"plain", "with \"quotes\"", "back\\slash\\", "two\nlines", "", "é ü"};
         // One text for each of the six ring nodes; the array and the ring's size must change
         // together. Quotes, backslashes, a line break, an empty text and non-ASCII letters are
         // what a label could break if it were written out unescaped.
         for (unsigned int i = 0; i < 6; ++i) labels->setNodeValue(n[i], texts[i]);
       }},
  };
  return kinds;
}

// The result is parallel to `nodes`: element i is the centre of nodes[i], which lets the callers
// use the builders' index arithmetic on positions.
std::vector<Coord> positionsOf(Graph* g, const std::vector<node>& nodes) {
  auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  std::vector<Coord> positions;
  for (node n : nodes) positions.push_back(layout->getNodeValue(n));
  return positions;
}

class EveryEngine : public ::testing::TestWithParam<std::tuple<std::string, std::size_t>> {};

// One engine on one kind of graph. The nodes have to be finite, pairwise apart and reasonably
// close together; nothing is asked here about the beauty of the drawing.
TEST_P(EveryEngine, LaysOutEveryKindOfSmallGraph) {
  const std::string& engine = std::get<0>(GetParam());
  const GraphKind& kind = graphKinds()[std::get<1>(GetParam())];
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> nodes;
  kind.build(g.get(), nodes);
  std::string error, chosen;
  ASSERT_TRUE(zvr::layOutGraph(g.get(), engine, kind.directed, error, &chosen)) << error;
  // The engine that ran must be the one asked for, so a fallback to another engine cannot pass as
  // success.
  EXPECT_EQ(chosen, engine);
  const std::vector<Coord> positions = positionsOf(g.get(), nodes);
  auto* sizes = g->getProperty<zvr::SizeProperty>(names::SIZE);
  float largest = 0;
  // Sizes are read after the layout because an engine may set them itself, as dot does from the
  // labels.
  for (node n : nodes) largest = std::max({largest, sizes->getNodeValue(n)[0], sizes->getNodeValue(n)[1]});
  for (std::size_t a = 0; a < positions.size(); ++a) {
    ASSERT_TRUE(std::isfinite(positions[a][0]) && std::isfinite(positions[a][1])) << a;
    for (std::size_t b = a + 1; b < positions.size(); ++b)
      EXPECT_GT(positions[a].dist(positions[b]), 0.f) << a << " and " << b << " on one point";
  }
  // Near: a graph this small fits in a few node extents per node across.
  const zvr::BoundingBox box = g->getProperty<zvr::LayoutProperty>(names::LAYOUT)->getBoundingBox();
  // The bound grows with the node count: 36 grid nodes of largest extent 1 may spread over 6 * 1 *
  // 36 + 1 = 217. The added 1 keeps the bound above zero even if the sizes are zero.
  EXPECT_LE(std::max(box.width(), box.height()), 6.f * largest * float(nodes.size()) + 1.f);
}

std::vector<std::string> registeredNames() { return zvr::layoutEngineNames(); }

// Combine pairs every registered engine with every kind, so a new entry in either table adds its
// tests without a change here.
INSTANTIATE_TEST_SUITE_P(Layout, EveryEngine,
                         ::testing::Combine(::testing::ValuesIn(registeredNames()),
                                            ::testing::Range<std::size_t>(0, graphKinds().size())),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so an engine or a kind named with other characters needs
                           // translating here first.
                           return std::get<0>(info.param) + "_" + graphKinds()[std::get<1>(info.param)].name;
                         });

TEST(LayoutRegistry, EachEngineOnceFoundByItsNameAndTheChoiceStaysInItsCostClass) {
  const std::vector<const zvr::LayoutEngine*>& engines = zvr::layoutEngines();
  ASSERT_FALSE(engines.empty());
  for (const zvr::LayoutEngine* engine : engines) {
    EXPECT_FALSE(engine->name().empty());
    // Comparing the pointers also finds duplicate names: a lookup by name can return just one of
    // two engines that share it, and the other then fails.
    EXPECT_EQ(zvr::findLayoutEngine(engine->name()), engine) << engine->name();
  }
  EXPECT_EQ(zvr::findLayoutEngine("nop"), nullptr) << "the keep-positions engines are not layouts";
  // No graph is built, as the choice works from counts alone. Each node count is tried as a tree,
  // slightly denser, and dense: 50 nodes give 49, 60 and 150 edges. Neighbouring values such as
  // 100 and 101, or 999 to 1001, probe both sides of a round number, where a limit is easily off
  // by one.
  for (unsigned int nodes : {2u, 50u, 100u, 101u, 999u, 1000u, 1001u, 3000u, 100000u})
    for (unsigned int edges : {nodes - 1, nodes + nodes / 5, nodes * 3})
      for (bool directed : {false, true}) {
        const std::string chosen = zvr::chooseLayoutEngine(nodes, edges, directed, true);
        const zvr::LayoutEngine* engine = zvr::findLayoutEngine(chosen);
        ASSERT_NE(engine, nullptr) << chosen;
        EXPECT_TRUE(engine->cost().admits(nodes, edges)) << chosen << " for " << nodes << " nodes";
      }
}

// ---- igraph's engines converge --------------------------------------------------------------

bool segmentsCross(const Coord& a, const Coord& b, const Coord& c, const Coord& d) {
  // The cross product tells by its sign on which side of the line p-q the point r lies; zero means
  // on the line.
  auto side = [](const Coord& p, const Coord& q, const Coord& r) {
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
  };
  // Segments cross when each one's ends lie on opposite sides of the other. For (0,0)-(2,2) and
  // (0,2)-(2,0) the sides are 4 and -4, then -4 and 4, so both products are -16. The strict
  // comparison leaves out touching and collinear segments, whose product is zero.
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

class Convergence : public ::testing::TestWithParam<const char*> {};

TEST_P(Convergence, ARingComesOutWithoutSelfCrossings) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> nodes;
  const unsigned int n = 40;
  ring(g.get(), nodes, n);
  std::string error;
  ASSERT_TRUE(zvr::layOutGraph(g.get(), GetParam(), false, error)) << error;
  const std::vector<Coord> p = positionsOf(g.get(), nodes);
  int crossings = 0;
  // Edge i runs from node i to node i + 1. Starting j at i + 2 skips the next edge, which shares a
  // node, and the modulo test skips the one remaining such pair, edges 0 and 39, which meet at
  // node 0.
  for (unsigned int i = 0; i < n; ++i)
    for (unsigned int j = i + 2; j < n; ++j)
      if ((j + 1) % n != i && segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) ++crossings;
  EXPECT_EQ(crossings, 0);
}

TEST_P(Convergence, AGridKeepsGridNeighboursNear) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> nodes;
  // 20 x 20: from a random start Fruchterman-Reingold folds it, in one cooling or ten.
  const unsigned int side = 20;
  grid(g.get(), nodes, side);
  std::string error;
  ASSERT_TRUE(zvr::layOutGraph(g.get(), GetParam(), false, error)) << error;
  const std::vector<Coord> p = positionsOf(g.get(), nodes);
  // Edge lengths even, and every node's nearest other nodes are its grid neighbours: no two
  // nodes two or more grid steps apart come closer than half an edge (a crumpled grid folds
  // far nodes onto each other).
  std::vector<float> lengths;
  // The same conditions as in grid(), so each edge is measured once: 2 * 20 * 19 = 760 lengths.
  for (unsigned int i = 0; i < side * side; ++i) {
    if (i % side + 1 < side) lengths.push_back(p[i].dist(p[i + 1]));
    if (i + side < side * side) lengths.push_back(p[i].dist(p[i + side]));
  }
  std::sort(lengths.begin(), lengths.end());
  const float median = lengths[lengths.size() / 2];
  // The median serves as the unit, which makes both checks independent of the engine's scale.
  EXPECT_LT(lengths.back(), 2.0f * median);
  int folded = 0;
  for (unsigned int a = 0; a < side * side; ++a)
    for (unsigned int b = a + 1; b < side * side; ++b) {
      // Grid steps are column distance plus row distance: nodes 0 and 21 are 1 + 1 = 2 apart,
      // while nodes 19 and 20, consecutive in number, are 19 + 1 = 20 apart. The casts to int
      // matter, as an unsigned difference would wrap instead of going negative.
      const int steps = std::abs(int(a % side) - int(b % side)) + std::abs(int(a / side) - int(b / side));
      if (steps >= 2 && p[a].dist(p[b]) < 0.5f * median) ++folded;
    }
  EXPECT_EQ(folded, 0);
}

INSTANTIATE_TEST_SUITE_P(Layout, Convergence, ::testing::Values("fr", "kk"));

TEST(KamadaKawai, TwoNodesComeOutFiniteAndOneEdgeApart) {
  for (bool withIsolated : {false, true}) {
    std::unique_ptr<Graph> g(zvr::newGraph());
    std::vector<node> nodes;
    // The optional third node has no edge. The limits below are the same with and without it, so
    // its presence must not push the joined pair apart.
    g->addNodes(withIsolated ? 3 : 2, &nodes);
    g->addEdge(nodes[0], nodes[1]);
    std::string error;
    ASSERT_TRUE(zvr::layOutGraph(g.get(), "kk", false, error)) << error;
    const std::vector<Coord> p = positionsOf(g.get(), nodes);
    // A limit on the coordinates, unlike a test for finiteness, also refuses nodes flung far away.
    for (const Coord& c : p) EXPECT_LT(std::max(std::abs(c[0]), std::abs(c[1])), 100.f);
    const float distance = p[0].dist(p[1]);
    EXPECT_GT(distance, 0.5f);
    EXPECT_LT(distance, 4.f);
  }
}

// ---- Graphviz out of the way ----------------------------------------------------------------

/// A directed graph that dot takes many seconds on: layered, with many edges across layers.
std::unique_ptr<Graph> slowForDot() {
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> nodes;
  g->addNodes(3000, &nodes);
  unsigned int seed = 7;
  // A fixed linear congruential generator, so the graph is the same in each run. Unsigned overflow
  // wraps by definition, and the shift drops the low bits, which repeat after short periods in
  // such a generator.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  // Each node takes three edges from random earlier nodes, since next() % i lies in 0 to i - 1.
  // Edges therefore run from lower to higher index and form no cycle; for i = 1 all three come
  // from node 0. That makes 2999 * 3 = 8997 edges.
  for (unsigned int i = 1; i < nodes.size(); ++i)
    for (int k = 0; k < 3; ++k) g->addEdge(nodes[next() % i], nodes[i]);
  return g;
}

TEST(GraphvizCancel, ADotLayoutStopsAtOnceAndDotFilesStayReadableMeanwhile) {
  std::unique_ptr<Graph> g = slowForDot();
  zvr::LayoutJob job(g.get(), "dot", true);
  zvr::LayoutControl control;
  // Atomic because this thread polls it while the worker may be setting it. `ok` and `error` are
  // plain variables, so they are read only after join() has ordered the worker's writes before the
  // reads.
  std::atomic<bool> finished{false};
  // Starts as true, so the later check proves that run() itself returned false.
  bool ok = true;
  std::string error;
  std::thread worker([&] {
    ok = job.run(&control, error);
    finished = true;
  });
  // Gives dot time to get under way, so that the cancel meets a running layout and not one about
  // to start.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(finished) << "dot finished too soon for the test to mean anything";

  // Reading a DOT file needs Graphviz too: it does not wait for the layout.
  const Clock::time_point readStart = Clock::now();
  std::string readError;
  std::unique_ptr<Graph> read(zvr::importDotString("digraph { a -> b -> c; a -> c }", readError));
  const double readSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();
  ASSERT_NE(read, nullptr) << readError;
  EXPECT_EQ(read->numberOfNodes(), 3u);
  EXPECT_LT(readSeconds, 2.0);
  // The layout is still running after the read, which shows that the two overlapped and the read
  // did not simply come after it.
  EXPECT_FALSE(finished);

  const Clock::time_point cancelAt = Clock::now();
  // The time is taken before the cancel and again after the join, so it covers the whole way from
  // the request to the end of the worker thread.
  control.cancel();
  worker.join();
  const double stopSeconds = std::chrono::duration<double>(Clock::now() - cancelAt).count();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "cancelled");
  EXPECT_LT(stopSeconds, 2.0);

  // And the next Graphviz layout works.
  std::unique_ptr<Graph> small(zvr::newGraph());
  // The order in which the two nodes are created is unspecified in C++; either direction of the
  // edge serves this test.
  small->addEdge(small->addNode(), small->addNode());
  ASSERT_TRUE(zvr::layOutGraph(small.get(), "dot", true, error)) << error;
}

TEST(GraphvizLayout, LabelsSizeTheNodesThroughTheWorker) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> nodes;
  ring(g.get(), nodes, 3);
  auto* labels = g->getProperty<zvr::StringProperty>(names::LABEL);
  labels->setNodeValue(nodes[0], "x");
  labels->setNodeValue(nodes[1], "a much longer label than the other one");
  std::string error;
  ASSERT_TRUE(zvr::layOutGraph(g.get(), "dot", true, error)) << error;
  auto* sizes = g->getProperty<zvr::SizeProperty>(names::SIZE);
  // Comparing the widths with each other avoids relying on the measurements of a particular font.
  EXPECT_GT(sizes->getNodeValue(nodes[1])[0], 2.f * sizes->getNodeValue(nodes[0])[0]);
  // dot's edges come back with their bends.
  auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  bool anyBend = false;
  // An empty edge value means no bends. One bent edge is enough, because dot may well draw others
  // straight.
  for (zvr::edge e : zvr::iterate(g->getEdges())) anyBend = anyBend || !layout->getEdgeValue(e).empty();
  EXPECT_TRUE(anyBend);
}

TEST(GraphvizLayout, TheWorkersRefusalReachesTheCaller) {
  // Only the registry's names reach the worker; one it does not know is refused there, with
  // the reason, and nothing is written.
  const zvr::GraphvizEngine unknown("scribble");
  // The smallest consistent input: edges refer to nodes by index, and there is one size per node.
  zvr::LayoutInput input;
  input.numberOfNodes = 2;
  input.edges = {{0, 1}};
  input.sizes.assign(2, zvr::Size(1, 1, 1));
  zvr::LayoutResult result;
  std::string error;
  EXPECT_FALSE(unknown.layOut(input, nullptr, result, error));
  // The quoted name in the message shows that the failure concerns this engine and not something
  // else in the input.
  EXPECT_NE(error.find("'scribble'"), std::string::npos) << error;
}

} // namespace

namespace {

// The box (inches) of the named nodes' centres.
struct CentreBox {
  // The box starts inside out, so the first centre replaces all four limits; until then holds() is
  // false for ordinary coordinates.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  // The borders count as inside. This matters when a cluster's nodes share a rank and the box is
  // flat: centres (0,1) and (2,1) give a box of no height, and a foreign node at (1,1) must still
  // be found between them.
  bool holds(const Coord& c) const { return c[0] >= x0 && c[0] <= x1 && c[1] >= y0 && c[1] <= y1; }
};

// Clustered directed graphs are laid out by dot with their clusters: each cluster's nodes come
// out together, no node of another cluster among them, whether the clusters share a component
// or not; the boxes a file gave are dropped with its positions.
struct ClusteredCase {
  const char* name;
  const char* dot;
};

class ClusteredLayout : public ::testing::TestWithParam<ClusteredCase> {};

TEST_P(ClusteredLayout, KeepsEachClusterApartFromTheOthers) {
  std::string error;
  std::unique_ptr<Graph> g(zvr::importDotString(GetParam().dot, error, nullptr, "case.dot"));
  ASSERT_TRUE(g) << error;
  std::string chosen;
  // The empty engine name asks for the automatic choice, so the test covers both the choice of dot
  // for clusters and its drawing.
  ASSERT_TRUE(zvr::layOutGraph(g.get(), "", true, error, &chosen)) << error;
  EXPECT_EQ(chosen, "dot");
  auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  std::vector<Graph*> clusters;
  for (Graph* sub : zvr::iterate(g->getSubGraphs())) clusters.push_back(sub);
  ASSERT_EQ(clusters.size(), 2u);
  for (Graph* c : clusters) {
    // dot's box replaces the file's, and holds the cluster's nodes (inches here, points there).
    float bb[4] = {0.f, 0.f, 0.f, 0.f};
    // All four numbers must be read. The box 0,0,1,1 given in the first case is one point square,
    // far too small for two nodes side by side, so the containment check below would expose it if
    // it were left in place.
    ASSERT_EQ(std::sscanf(c->getAttribute("bb").c_str(), "%f,%f,%f,%f", &bb[0], &bb[1], &bb[2], &bb[3]), 4)
        << c->getAttribute("bb");
    EXPECT_TRUE(c->hasAttribute("lp")) << "the label's place";
    for (node n : zvr::iterate(c->getNodes())) {
      // Positions are in inches and bb in points, 72 to the inch: a centre at 1.5 becomes 108.
      const Coord p = layout->getNodeValue(n) * 72.f;
      EXPECT_TRUE(p[0] >= bb[0] && p[0] <= bb[2] && p[1] >= bb[1] && p[1] <= bb[3]) << c->getName() << " " << n.id;
    }
    CentreBox box;
    for (node n : zvr::iterate(c->getNodes())) {
      const Coord p = layout->getNodeValue(n);
      box.x0 = std::min(box.x0, p[0]);
      box.y0 = std::min(box.y0, p[1]);
      box.x1 = std::max(box.x1, p[0]);
      box.y1 = std::max(box.y1, p[1]);
    }
    // Nodes outside both clusters, such as s and t1, are checked too, not just those of the other
    // cluster.
    for (node n : zvr::iterate(g->getNodes()))
      if (!c->isElement(n)) {
        EXPECT_FALSE(box.holds(layout->getNodeValue(n))) << c->getName() << " holds node " << n.id;
      }
  }
}

// Each text must define exactly two clusters, as the test asserts. In the second, both clusters
// have nodes in the component of s and in that of r, so laying out the components separately would
// tear the clusters apart.
INSTANTIATE_TEST_SUITE_P(
    Table, ClusteredLayout,
    ::testing::Values(
        // On one rank, the order without clusters would be a0 b0 a1 b1 (a chain through t1..t3).
        ClusteredCase{"oneComponent",
                      "digraph { subgraph cluster_a { bb=\"0,0,1,1\"; label=A; a0; a1 } subgraph cluster_b { "
                      "label=B; b0; b1 } "
                      "s -> {a0 b0 a1 b1}; a0 -> t1; b0 -> t1; b0 -> t2; a1 -> t2; a1 -> t3; b1 -> t3 }"},
        ClusteredCase{"clustersAcrossTwoComponents",
                      "digraph { subgraph cluster_a { label=A; a0; a1; x0; x1 } subgraph cluster_b { label=B; b0; b1; "
                      "y0; y1 } "
                      "s -> {a0 b0 a1 b1}; a0 -> t1; b0 -> t1; b0 -> t2; a1 -> t2; a1 -> t3; b1 -> t3; "
                      "r -> {x0 y0 x1 y1}; x0 -> u1; y0 -> u1; y0 -> u2; x1 -> u2; x1 -> u3; y1 -> u3 }"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
