// The neighbourhood view on small named graphs: the collection rules, the distance changes, the
// limit, the reachable mode, and the graph queries.

#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/Observable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

using zvr::edge;
using zvr::Graph;
using zvr::node;
using View = NodeNeighborhoodView;

namespace {

// A graph written as "c>a c>b x": an edge per "s>t" token (in that order), a node per name.
class NamedGraph {
public:
  // The list is parsed in the body, after graph, byName and nameOf have been built, because add
  // fills all three.
  explicit NamedGraph(const std::string& edgeList) : graph(zvr::newGraph()) { add(edgeList); }

  // Can be called again on a live graph: known names resolve to their existing nodes, so a later
  // "a>z" creates z alone. Each "s>t" token adds its own edge, so writing "c>a c>a" gives two
  // parallel edges.
  void add(const std::string& edgeList) {
    std::istringstream in(edgeList);
    std::string token;
    while (in >> token) {
      size_t arrow = token.find('>');
      // A token without an arrow makes a node with no edge, as the c in "c a>b".
      if (arrow == std::string::npos)
        (*this)(token);
      else {
        // Two separate statements, since C++ leaves the evaluation order of call arguments open:
        // with both look-ups inside addEdge, the target could be created first, and the node order
        // that some tests compare would change.
        node source = (*this)(token.substr(0, arrow)); // nodes are created in the order written
        node target = (*this)(token.substr(arrow + 1));
        graph->addEdge(source, target);
      }
    }
  }
  // Looks the name up and creates the node on first use. A misspelt name in a test therefore gives
  // a new isolated node, not an error.
  node operator()(const std::string& name) {
    auto found = byName.find(name);
    if (found != byName.end()) return found->second;
    node n = graph->addNode();
    byName[name] = n;
    nameOf[n.id] = name;
    return n;
  }
  // Joins the names with single spaces in list order, so comparing with a literal checks the order
  // and any repeats too. An empty list gives "". A node that was added straight to the graph has
  // no entry in nameOf, and at() throws for it.
  std::string names(const std::vector<node>& nodes) const {
    std::string out;
    for (node n : nodes) out += (out.empty() ? "" : " ") + nameOf.at(n.id);
    return out;
  }
  // Parallel edges print the same text, so a test that has to tell them apart compares the edge
  // values themselves.
  std::string names(const std::vector<edge>& edges) const {
    std::string out;
    for (edge e : edges)
      out += (out.empty() ? "" : " ") + nameOf.at(graph->source(e).id) + ">" + nameOf.at(graph->target(e).id);
    return out;
  }
  // Takes ownership of the iterator: reads what is left of it, then deletes it. One that was
  // already advanced gives only its remaining elements, which the partly read iterator test relies
  // on.
  template <class T> std::string names(zvr::Iterator<T>* it) const {
    std::vector<T> all;
    while (it->hasNext()) all.push_back(it->next());
    delete it;
    return names(all);
  }
  // Writes the rings by ascending level, as the map holds them, each followed by a space; hence
  // the trailing space in the expected strings, such as "1:[a b] 2:[p] ". An empty ring would show
  // as "2:[] ", so these comparisons also notice one that is stored without need.
  std::string rings(const View& view) const {
    std::string out;
    for (const auto& r : view.ringsOfNodes()) out += std::to_string(r.first) + ":[" + names(r.second) + "] ";
    return out;
  }
  std::string edgeRings(const View& view) const {
    std::string out;
    for (const auto& r : view.ringsOfEdges()) out += std::to_string(r.first) + ":[" + names(r.second) + "] ";
    return out;
  }

  // The views get this graph as a raw pointer, so each test declares its NamedGraph before its
  // views, which are then destroyed first.
  std::unique_ptr<Graph> graph;
  std::map<std::string, node> byName;
  // The reverse of byName, keyed by node id; both are filled together when a name is first used.
  std::map<unsigned int, std::string> nameOf;
};

// One direction with a graph in which the walk from c finds no edge to follow in that direction.
struct AloneCase {
  const char* name;
  View::NeighborNodesType direction;
  const char* graph;
};

class CentreWithoutNeighbours : public ::testing::TestWithParam<AloneCase> {};

TEST_P(CentreWithoutNeighbours, listsTheCentreAloneAtAnyDistance) {
  NamedGraph g(GetParam().graph);
  View view(g.graph.get(), g("c"), GetParam().direction, 1);
  EXPECT_EQ(g.names(view.nodes()), "c");
  EXPECT_EQ(g.names(view.edges()), "");
  // Growing goes through two more levels with no outer node to continue from, and must still leave
  // the centre in the list.
  view.updateWithDistance(3);
  EXPECT_EQ(g.names(view.nodes()), "c");
  EXPECT_EQ(g.names(view.edges()), "");
}

// For "out" the edges only enter c, for "in" they only leave it, so a walk that mixed up the
// directions would list a and b. For "inOut" c is isolated, and a>b must stay out of the view. The
// lambda turns the case name into the test's suffix, which has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Directions, CentreWithoutNeighbours,
                         ::testing::Values(AloneCase{"out", View::OUT_NEIGHBORS, "a>c b>c"},
                                           AloneCase{"in", View::IN_NEIGHBORS, "c>a c>b"},
                                           AloneCase{"inOut", View::IN_OUT_NEIGHBORS, "c a>b"}),
                         [](const ::testing::TestParamInfo<AloneCase>& info) { return std::string(info.param.name); });

// Past the deepest ring the walk reaches, turning the wheel changes nothing and stores nothing:
// the lists, the rings and the memory stay as at the reach, whether the wheel turns by a million
// notches at once or by thousands one at a time; turning back gives the fresh view.
struct BeyondReachCase {
  const char* name;
  View::NeighborNodesType direction;
  const char* graph; // the walk from c reaches its last ring (edges included) at 3
};

class BeyondTheReach : public ::testing::TestWithParam<BeyondReachCase> {};

TEST_P(BeyondTheReach, growingChangesAndStoresNothing) {
  const BeyondReachCase& c = GetParam();
  NamedGraph g(c.graph);
  View view(g.graph.get(), g("c"), c.direction, 3);
  // These are copies, taken at the reach, so the comparisons below do not read lists that have
  // changed in the meantime.
  const std::vector<node> nodes = view.nodes();
  const std::vector<edge> edges = view.edges();
  const std::string rings = g.rings(view), edgeRings = g.edgeRings(view);
  const size_t bytes = view.memoryBytes();
  // Goes from 4 to 2999 one level at a time, then jumps to 1000000 in one call. Storing even an
  // empty ring per level would show in the ring strings and in the byte count.
  for (unsigned int notch = 4; notch < 3000; ++notch) view.updateWithDistance(notch);
  view.updateWithDistance(1000000);
  EXPECT_EQ(view.getCurrentDist(), 1000000u);
  EXPECT_EQ(view.nodes(), nodes);
  EXPECT_EQ(view.edges(), edges);
  EXPECT_EQ(g.rings(view), rings);
  EXPECT_EQ(g.edgeRings(view), edgeRings);
  // An upper bound and not an equality: the view may give memory back while it grows, but must not
  // take more.
  EXPECT_LE(view.memoryBytes(), bytes);
  // The first three distances are still at or past the reach, so the whole view has to stay; 2 is
  // the first that drops anything. In the "out" graph, b>a and b>c then leave while c, a and b
  // remain. Sets are compared, as the order may differ from that of a fresh build.
  for (unsigned int back : {999999u, 5000u, 3u, 2u}) {
    view.updateWithDistance(back);
    View fresh(g.graph.get(), g("c"), c.direction, back);
    EXPECT_EQ(std::set<node>(view.nodes().begin(), view.nodes().end()),
              std::set<node>(fresh.nodes().begin(), fresh.nodes().end())) << back;
    EXPECT_EQ(std::set<edge>(view.edges().begin(), view.edges().end()),
              std::set<edge>(fresh.edges().begin(), fresh.edges().end())) << back;
  }
}

// In each graph the third level adds edges but no node. For "out" the levels are c>a, then a>b,
// then b>a and b>c back to nodes already listed. For "in" it is the same graph with every edge
// turned round. For "inOut" the output walk ends with the loop b>b at 3, while the input walk ends
// with y>x at 2.
INSTANTIATE_TEST_SUITE_P(
    Directions, BeyondTheReach,
    ::testing::Values(BeyondReachCase{"out", View::OUT_NEIGHBORS, "c>a a>b b>a b>c"},
                      BeyondReachCase{"in", View::IN_NEIGHBORS, "a>c b>a a>b c>b"},
                      BeyondReachCase{"inOut", View::IN_OUT_NEIGHBORS, "c>a a>b x>c y>x b>b"}),
    [](const ::testing::TestParamInfo<BeyondReachCase>& info) { return std::string(info.param.name); });

// Six edges go in and three come out: one of the two loops on c, one of the two c>a and one of the
// two a>c. The expected ones are those that existEdge returns, so the test also fixes which of the
// parallel edges is kept.
TEST(NodeNeighborhoodView, selfLoopOnceAndOnlyTheFirstOfParallelEdges) {
  NamedGraph g("c>c c>a c>a a>c a>c c>c");
  edge loop = g.graph->existEdge(g("c"), g("c"));
  edge ca = g.graph->existEdge(g("c"), g("a"));
  edge ac = g.graph->existEdge(g("a"), g("c"));
  for (View::NeighborNodesType direction : {View::OUT_NEIGHBORS, View::IN_NEIGHBORS, View::IN_OUT_NEIGHBORS}) {
    View view(g.graph.get(), g("c"), direction, 2);
    EXPECT_EQ(g.names(view.nodes()), "c a") << direction;
    // From c the output walk meets c>a first and a>c only from a, at level 2; the input walk meets
    // them the other way round.
    std::vector<edge> expected = direction == View::IN_NEIGHBORS ? std::vector<edge>{loop, ac, ca}
                                                                 : std::vector<edge>{loop, ca, ac};
    // With both directions the input edges come before the output ones, which gives the same list
    // as the input walk.
    if (direction == View::IN_OUT_NEIGHBORS) expected = {loop, ac, ca};
    EXPECT_EQ(view.edges(), expected) << direction;
  }
}

TEST(NodeNeighborhoodView, parallelEdgesFollowTheSourceOrderAfterReordering) {
  NamedGraph g("c>a c>a c>a");
  std::vector<edge> parallel;
  for (edge e : zvr::iterate(g.graph->getOutEdges(g("c")))) parallel.push_back(e);
  // Moves the third parallel edge to the front of c's edges, so that the order around c is no
  // longer the order of addition.
  g.graph->setEdgeOrder(g("c"), {parallel[2], parallel[0], parallel[1]});
  View out(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  EXPECT_EQ(out.edges(), std::vector<edge>{g.graph->existEdge(g("c"), g("a"))});
  // This view starts from a, at the other end of the edges, and must still keep the same one of
  // the three as the output view from c.
  View in(g.graph.get(), g("a"), View::IN_NEIGHBORS, 1);
  EXPECT_EQ(in.edges(), std::vector<edge>{g.graph->existEdge(g("c"), g("a"))});
}

// a>b joins two nodes that are both listed at distance 1, yet it appears only at 2: an edge
// belongs to the step that leaves its source, not to the moment when both its ends are in the
// view.
TEST(NodeNeighborhoodView, outputEdgesAtDistanceOneThenTwo) {
  NamedGraph g("c>a c>b a>b");
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  EXPECT_EQ(g.names(view.nodes()), "c a b");
  EXPECT_EQ(g.names(view.edges()), "c>a c>b");
  view.updateWithDistance(2);
  EXPECT_EQ(g.names(view.edges()), "c>a c>b a>b");
  EXPECT_EQ(g.edgeRings(view), "1:[c>a c>b] 2:[a>b] ");
}

// All the neighbours of a node are listed before the walk goes down into the first of them: a and
// b, then p from a, then q from p at level 3. When the walk comes to b, q is already listed, so
// b>q adds only an edge, filed at level 2.
TEST(NodeNeighborhoodView, depthFirstOrderAndLevelOfFirstAddition) {
  NamedGraph g("c>a c>b a>p p>q b>q");
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 3);
  EXPECT_EQ(g.names(view.nodes()), "c a b p q");
  EXPECT_EQ(g.rings(view), "1:[a b] 2:[p] 3:[q] ");
  EXPECT_EQ(g.edgeRings(view), "1:[c>a c>b] 2:[a>p b>q] 3:[p>q] ");
  // Shrinking to 2 keeps q although it is filed at level 3 (found first through a>p>q): c>b>q puts
  // it at distance 2, as in a view built at 2. Only p>q leaves; q moves to the ring of level 2.
  view.updateWithDistance(2);
  EXPECT_EQ(g.names(view.nodes()), "c a b p q");
  EXPECT_EQ(g.names(view.edges()), "c>a c>b a>p b>q");
  EXPECT_EQ(g.rings(view), "1:[a b] 2:[p q] ");
  // The stored ring of level 3 keeps p>q although the edge has left the list; growing back takes
  // it from there.
  EXPECT_EQ(g.edgeRings(view), "1:[c>a c>b] 2:[a>p b>q] 3:[p>q] ");
  // Growing back appends what is at distance 3 alone.
  view.updateWithDistance(3);
  EXPECT_EQ(g.names(view.edges()), "c>a c>b a>p b>q p>q");
}

// Turning the wheel back from 3 to 2 on a part of the KW91 example graph: the walk finds the far
// node of the diamond first along the longer side (level 3), but the shorter side puts it at
// distance 2, so the shrink keeps it, with the edge of the shorter side, as a view built at 2.
struct WheelBackCase {
  const char* name;
  const char* centre;
  View::NeighborNodesType direction;
  const char* ringsAtThree;   // as the walk files them
  const char* nodesAtTwo;     // after turning back
  const char* edgesAtTwo;
};

class WheelBackOnTheDiamond : public ::testing::TestWithParam<WheelBackCase> {};

// The diamond has a side of three edges, Act_1>Act_21>Act_22>Act_24, and one of two,
// Act_1>Act_23>Act_24. Shrinking by the filed level alone would lose the far node; comparing with
// a fresh view at 2 checks that the true distance decides.
TEST_P(WheelBackOnTheDiamond, keepsWhatIsWithinTheDistance) {
  const WheelBackCase& c = GetParam();
  NamedGraph g("Act_1>Act_21 Act_1>Act_23 Act_21>Act_22 Act_22>Act_24 Act_23>Act_24");
  View view(g.graph.get(), g(c.centre), c.direction, 3);
  EXPECT_EQ(g.rings(view), c.ringsAtThree);
  view.updateWithDistance(2);
  EXPECT_EQ(g.names(view.nodes()), c.nodesAtTwo);
  EXPECT_EQ(g.names(view.edges()), c.edgesAtTwo);
  View fresh(g.graph.get(), g(c.centre), c.direction, 2);
  EXPECT_EQ(std::set<node>(view.nodes().begin(), view.nodes().end()),
            std::set<node>(fresh.nodes().begin(), fresh.nodes().end()));
  EXPECT_EQ(std::set<edge>(view.edges().begin(), view.edges().end()),
            std::set<edge>(fresh.edges().begin(), fresh.edges().end()));
  // And forth again: the walk's view at 3 as built.
  view.updateWithDistance(3);
  View freshAtThree(g.graph.get(), g(c.centre), c.direction, 3);
  EXPECT_EQ(std::set<node>(view.nodes().begin(), view.nodes().end()),
            std::set<node>(freshAtThree.nodes().begin(), freshAtThree.nodes().end()));
  EXPECT_EQ(std::set<edge>(view.edges().begin(), view.edges().end()),
            std::set<edge>(freshAtThree.edges().begin(), freshAtThree.edges().end()));
}

// Every node stays at distance 2 and exactly one edge leaves, the last of the longer side:
// Act_22>Act_24 when walking from Act_1, and Act_1>Act_21 when walking back from Act_24. Act_1 has
// no input edge, so "bothWays" expects the same as "outputEdges".
INSTANTIATE_TEST_SUITE_P(
    Kw91, WheelBackOnTheDiamond,
    ::testing::Values(WheelBackCase{"outputEdges", "Act_1", View::OUT_NEIGHBORS, "1:[Act_21 Act_23] 2:[Act_22] 3:[Act_24] ",
                                    "Act_1 Act_21 Act_23 Act_22 Act_24",
                                    "Act_1>Act_21 Act_1>Act_23 Act_21>Act_22 Act_23>Act_24"},
                      WheelBackCase{"inputEdges", "Act_24", View::IN_NEIGHBORS, "1:[Act_22 Act_23] 2:[Act_21] 3:[Act_1] ",
                                    "Act_24 Act_22 Act_23 Act_21 Act_1",
                                    "Act_22>Act_24 Act_23>Act_24 Act_21>Act_22 Act_1>Act_23"},
                      WheelBackCase{"bothWays", "Act_1", View::IN_OUT_NEIGHBORS, "1:[Act_21 Act_23] 2:[Act_22] 3:[Act_24] ",
                                    "Act_1 Act_21 Act_23 Act_22 Act_24",
                                    "Act_1>Act_21 Act_1>Act_23 Act_21>Act_22 Act_23>Act_24"}),
    [](const ::testing::TestParamInfo<WheelBackCase>& info) { return std::string(info.param.name); });

// b could be reached from c only by following c>a forwards and then b>a backwards. The input walk
// and the output walk each keep to their own direction, so b stays out at every distance.
TEST(NodeNeighborhoodView, inOutNeverFollowsAPathThatChangesDirection) {
  NamedGraph g("c>a b>a");
  for (unsigned int dist = 1; dist <= 4; ++dist) {
    View fresh(g.graph.get(), g("c"), View::IN_OUT_NEIGHBORS, dist);
    EXPECT_EQ(g.names(fresh.nodes()), "c a") << dist;
  }
  View grown(g.graph.get(), g("c"), View::IN_OUT_NEIGHBORS, 1);
  // Grows level by level, falls back to 1, then grows again by one level and by three at once, so
  // both first walks and stored levels are covered.
  for (unsigned int dist : {2u, 3u, 4u, 1u, 2u, 5u}) {
    grown.updateWithDistance(dist);
    EXPECT_EQ(g.names(grown.nodes()), "c a") << dist;
    EXPECT_EQ(g.names(grown.edges()), "c>a") << dist;
  }
}

TEST(NodeNeighborhoodView, inOutGrowthContinuesEachWalkFromItsOuterNodes) {
  // x is an input neighbour of c (level 1) and also at output distance 2 (c>y>x): growing to 3
  // must follow x's output edges to z, as a view built at 3 does; and growing to 2 must not,
  // since c<x>z changes direction.
  NamedGraph g("x>c c>y y>x x>z");
  View grown(g.graph.get(), g("c"), View::IN_OUT_NEIGHBORS, 1);
  grown.updateWithDistance(2);
  EXPECT_EQ(g.names(grown.nodes()), "c x y");
  // At level 2 both walks meet y>x, the input one from x and the output one from y; it must be
  // listed once.
  EXPECT_EQ(g.names(grown.edges()), "x>c c>y y>x");
  grown.updateWithDistance(3);
  EXPECT_EQ(g.names(grown.nodes()), "c x y z");
  EXPECT_EQ(g.names(grown.edges()), "x>c c>y y>x x>z");
  EXPECT_EQ(g.rings(grown), "1:[x y] 3:[z] "); // no empty ring is stored
  View fresh(g.graph.get(), g("c"), View::IN_OUT_NEIGHBORS, 3);
  EXPECT_EQ(g.names(fresh.nodes()), "c x y z");
  // Same edges as the grown view in another order: a fresh build finishes the input walk first
  // (x>c, y>x, c>y) and then adds x>z from the output walk, while growth does one level of both
  // walks at a time.
  EXPECT_EQ(g.names(fresh.edges()), "x>c y>x c>y x>z");
}

TEST(NodeNeighborhoodView, growingBackAppendsTheStoredRingWithoutWalking) {
  NamedGraph g("c>a a>b");
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  // Going out to 2 and back stores the ring of level 2 before the graph changes.
  view.updateWithDistance(2);
  view.updateWithDistance(1);
  EXPECT_EQ(g.names(view.nodes()), "c a");
  g.add("a>z"); // a walk would find z now
  view.updateWithDistance(2);
  EXPECT_EQ(g.names(view.nodes()), "c a b");
  EXPECT_EQ(g.names(view.edges()), "c>a a>b");
}

TEST(NodeNeighborhoodView, jumpBySeveralLevelsGoesThroughEachLevel) {
  NamedGraph g("c>a a>b b>d d>e e>f");
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  // Levels 2, 3 and 4 are each filed in their own ring, not lumped together at 4. f, at distance
  // 5, is not reached yet.
  view.updateWithDistance(4);
  EXPECT_EQ(g.names(view.nodes()), "c a b d e");
  EXPECT_EQ(g.rings(view), "1:[a] 2:[b] 3:[d] 4:[e] ");
  view.updateWithDistance(1);
  EXPECT_EQ(g.names(view.nodes()), "c a");
  EXPECT_EQ(g.names(view.edges()), "c>a");
  // Levels 2 to 4 are stored by now; level 5 is needed for the first time, and the walk has to go
  // on from e to find f.
  view.updateWithDistance(5);
  EXPECT_EQ(g.names(view.nodes()), "c a b d e f");
  EXPECT_EQ(view.getCurrentDist(), 5u);
}

TEST(NodeNeighborhoodView, limitWithoutPropertyKeepsAShortNeighbourhoodWhole) {
  NamedGraph g("c>a c>b");
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1, false, "", 3);
  EXPECT_EQ(g.names(view.nodes()), "c a b");
  EXPECT_EQ(g.names(view.edges()), "c>a c>b");
}

// The centre does not count towards the limit: 2 keeps c plus a and b. With d go c>d and b>d,
// while a>b stays because both its ends do.
TEST(NodeNeighborhoodView, limitWithoutPropertyKeepsTheFirstNodesAndTheirEdges) {
  NamedGraph g("c>a c>b c>d a>b b>d");
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 2, false, "", 2);
  EXPECT_EQ(g.names(view.nodes()), "c a b");
  EXPECT_EQ(g.names(view.edges()), "c>a c>b a>b");
  EXPECT_EQ(g.rings(view), "1:[a b d] "); // the rings are not changed
}

// v and w tie at 1 and stay in the order in which they were found. u, at 7, is cut and takes c>u
// and u>v with it. The centre stays first although its rank of 5 is higher than theirs.
TEST(NodeNeighborhoodView, limitWithPropertyKeepsTheLowestRankedInListOrder) {
  NamedGraph g("c>u c>v c>w v>w u>v");
  auto* rank = g.graph->getLocalProperty<zvr::DoubleProperty>("rank");
  rank->setNodeValue(g("c"), 5);
  rank->setNodeValue(g("u"), 7);
  rank->setNodeValue(g("v"), 1);
  rank->setNodeValue(g("w"), 1);
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 2, false, "rank", 1);
  EXPECT_EQ(view.getRankingProperty(), rank);
  EXPECT_EQ(g.names(view.nodes()), "c v w");
  EXPECT_EQ(g.names(view.edges()), "c>v c>w v>w");
  // The kept nodes are filed once more in the outer ring, so v and w appear at both levels, while
  // ring 1 still holds u, which the list has dropped.
  EXPECT_EQ(g.rings(view), "1:[u v w] 2:[v w] ");
}

// NaN compares false with everything, so a plain "less than" on the ranks would not be a valid
// sort order. Here b, at 3, comes before a although a was found first; a and d tie as NaN, and the
// limit of 2 keeps a, the earlier one.
TEST(NodeNeighborhoodView, rankingPutsNotANumberLast) {
  NamedGraph g("c>a c>b c>d");
  auto* rank = g.graph->getLocalProperty<zvr::DoubleProperty>("rank");
  rank->setNodeValue(g("c"), -1);
  rank->setNodeValue(g("a"), std::nan(""));
  rank->setNodeValue(g("b"), 3);
  rank->setNodeValue(g("d"), std::nan(""));
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1, false, "rank", 2);
  EXPECT_EQ(g.names(view.nodes()), "c b a");
}

TEST(NodeNeighborhoodView, rankingPropertyLookUp) {
  NamedGraph g("c>a");
  // A name the graph does not know creates a local double property of that name.
  {
    // This view lives in a block of its own, so the check after it sees whether the property
    // outlives the view that created it.
    View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1, false, "fresh", 1);
    ASSERT_NE(view.getRankingProperty(), nullptr);
    EXPECT_TRUE(g.graph->existLocalProperty("fresh"));
    EXPECT_EQ(g.graph->getProperty("fresh"), view.getRankingProperty());
  }
  EXPECT_TRUE(g.graph->existLocalProperty("fresh")); // the graph's, not the view's
  // A property of another type ranks nothing.
  g.graph->getLocalProperty<zvr::IntegerProperty>("count");
  View wrongType(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1, false, "count", 1);
  EXPECT_EQ(wrongType.getRankingProperty(), nullptr);
  // An inherited property is found from a sub-graph.
  Graph* sub = g.graph->addCloneSubGraph("all");
  // The look-up has to find the parent's property before it considers creating one; a new local
  // "fresh" on the sub-graph would hide the inherited values.
  View onSub(sub, g("c"), View::OUT_NEIGHBORS, 1, false, "fresh", 1);
  EXPECT_EQ(onSub.getRankingProperty(), g.graph->getProperty("fresh"));
  EXPECT_FALSE(sub->existLocalProperty("fresh"));
  // No name, no property.
  View none(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1, false, "", 1);
  EXPECT_EQ(none.getRankingProperty(), nullptr);
}

// The limit of 1 and b's low rank would cut and reorder a walked view. Here a, c and b are all
// listed, and the centre is not moved to the front.
TEST(NodeNeighborhoodView, reachableModeIgnoresTheLimitAndRecomputesEveryTime) {
  NamedGraph g("a>c c>b b>d");
  auto* rank = g.graph->getLocalProperty<zvr::DoubleProperty>("rank");
  rank->setNodeValue(g("b"), -5);
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1, true, "rank", 1);
  // Both directions whatever the view's direction, in the graph's order.
  EXPECT_EQ(g.names(view.nodes()), "a c b");
  EXPECT_EQ(g.names(view.edges()), "a>c c>b");
  EXPECT_TRUE(view.ringsOfNodes().empty());
  view.updateWithDistance(2);
  EXPECT_EQ(g.names(view.nodes()), "a c b d");
  // z is one step from c and appears although the distance stays at 2. A walked view would keep
  // its stored rings instead.
  g.add("c>z");
  view.updateWithDistance(2); // same distance: asked again
  EXPECT_EQ(g.names(view.nodes()), "a c b d z");
  EXPECT_EQ(g.names(view.edges()), "a>c c>b b>d c>z");
  EXPECT_TRUE(view.ringsOfNodes().empty());
  EXPECT_TRUE(view.ringsOfEdges().empty());
}

// The root graph's lists come from the marked elements; a sub-graph's from a walk of it. Both are
// in the graph's own order, holes left by deletions included.
TEST(NodeNeighborhoodView, reachableModeListsInTheGraphsOrderOnTheRootAndOnASubGraph) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> n;
  for (int i = 0; i < 12; ++i) n.push_back(g->addNode());
  std::vector<edge> e;
  for (int i = 11; i > 0; --i) e.push_back(g->addEdge(n[i], n[i - 1])); // ids against the walk's order
  e.push_back(g->addEdge(n[3], n[3]));
  e.push_back(g->addEdge(n[5], n[2]));
  e.push_back(g->addEdge(n[5], n[2]));
  g->delNode(n[7]);
  g->delEdge(e[3]);
  Graph* all = g->addSubGraph();
  for (node x : zvr::iterate(g->getNodes())) all->addNode(x);
  for (edge x : zvr::iterate(g->getEdges())) all->addEdge(x);
  auto sortedById = [](std::vector<node> nodes, std::vector<edge> edges) {
    std::sort(nodes.begin(), nodes.end(), [](node a, node b) { return a.id < b.id; });
    std::sort(edges.begin(), edges.end(), [](edge a, edge b) { return a.id < b.id; });
    return std::make_pair(nodes, edges);
  };
  for (unsigned int dist : {0u, 1u, 2u, 5u}) {
    View onRoot(g.get(), n[4], View::OUT_NEIGHBORS, dist, true);
    View onSub(all, n[4], View::OUT_NEIGHBORS, dist, true);
    EXPECT_EQ(onRoot.nodes(), onSub.nodes()) << "distance " << dist;
    EXPECT_EQ(onRoot.edges(), onSub.edges()) << "distance " << dist;
    EXPECT_EQ(std::make_pair(onRoot.nodes(), onRoot.edges()), sortedById(onRoot.nodes(), onRoot.edges()));
  }
  View far(g.get(), n[4], View::OUT_NEIGHBORS, 5, true);
  EXPECT_EQ(far.nodes().size(), 7u); // 0..6; 8..11 are cut off by the deleted 7
  EXPECT_EQ(far.edges().size(), 9u); // the chain's six from 6 down to 0, the loop and two 5>2
}

TEST(NodeNeighborhoodView, aCentreOutsideTheGraphHasNoNeighbourhood) {
  NamedGraph g("c>a");
  node stranger(12345);
  View view(g.graph.get(), stranger, View::OUT_NEIGHBORS, 2);
  // The centre is listed even though the graph does not hold it; only the edges and neighbours are
  // missing, before and after a growth.
  EXPECT_EQ(view.nodes(), std::vector<node>{stranger});
  EXPECT_TRUE(view.edges().empty());
  view.updateWithDistance(3);
  EXPECT_TRUE(view.edges().empty());
}

// The path has 200000 edges and the distance exceeds that, so the walk goes down 200000 levels. A
// walk that called itself once per level would need as many stack frames.
TEST(NodeNeighborhoodView, aLargeDistanceOnALongPathDoesNotExhaustTheStack) {
  std::unique_ptr<Graph> g(zvr::newGraph());
  node first = g->addNode(), previous = first;
  for (int i = 0; i < 200000; ++i) {
    node n = g->addNode();
    g->addEdge(previous, n);
    previous = n;
  }
  View view(g.get(), first, View::OUT_NEIGHBORS, 300000);
  EXPECT_EQ(view.nodes().size(), 200001u);
  EXPECT_EQ(view.nodes().back(), previous);
}

// ---- graph queries ---------------------------------------------------------------------------

class NeighborhoodViewQueries : public ::testing::Test {
protected:
  NeighborhoodViewQueries() : g("c>a c>b a>p p>q b>q q>q") {
    // The edge list names five nodes, c, a, b, p and q; 95 isolated ones bring the graph to the
    // 100 that the count test expects. Naming another node in the edge list changes that total.
    for (int i = 0; i < 95; ++i) g(std::string("extra") + std::to_string(i));
  }
  // Each test gets its own graph, which outlives the views declared in the test's body.
  NamedGraph g;
};

// getNodes gives the three listed nodes while numberOfNodes gives the wrapped graph's 100, so the
// count cannot be used to size what the iterator yields. Likewise a's output degree counts a>p,
// which is not in the view at distance 1.
TEST_F(NeighborhoodViewQueries, countsAndDegreesAreTheWrappedGraphs) {
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  EXPECT_EQ(g.names(view.getNodes()), "c a b");
  EXPECT_EQ(view.numberOfNodes(), 100u);
  EXPECT_EQ(view.numberOfEdges(), g.graph->numberOfEdges());
  EXPECT_EQ(view.outdeg(g("a")), 1u);
}

TEST_F(NeighborhoodViewQueries, aNodeOutsideTheNeighbourhood) {
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  EXPECT_FALSE(view.isElement(g("p")));
  EXPECT_FALSE(view.isElement(g.graph->existEdge(g("a"), g("p"))));
  EXPECT_EQ(g.names(view.getInOutNodes(g("p"))), "");
  EXPECT_EQ(g.names(view.getInOutEdges(g("p"))), "");
  // An element of the view touches it: its adjacency lists that edge.
  View wider(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 2);
  // At distance 2, q is reached through b>q. The edges p>q and q>q would take a third step, so
  // they are not listed although q is.
  EXPECT_EQ(g.names(wider.getInEdges(g("q"))), "b>q");
}

TEST_F(NeighborhoodViewQueries, afterAShrinkTheAdjacencyFollowsTheLists) {
  // q is filed at level 3 (a>p>q) but at distance 2 (c>b>q): it stays; p>q and q>q leave.
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 3);
  view.updateWithDistance(2);
  EXPECT_TRUE(view.isElement(g("q")));
  EXPECT_TRUE(view.isElement(g.graph->existEdge(g("b"), g("q"))));
  EXPECT_FALSE(view.isElement(g.graph->existEdge(g("p"), g("q"))));
  EXPECT_EQ(g.names(view.getEdges()), "c>a c>b a>p b>q");
  EXPECT_EQ(g.names(view.getOutNodes(g("b"))), "q");
  EXPECT_EQ(g.names(view.getInEdges(g("q"))), "b>q");
  // The loop q>q left with level 3, so q has no output edge in the view although it has one in the
  // graph.
  EXPECT_EQ(g.names(view.getOutEdges(g("q"))), "");
}

TEST_F(NeighborhoodViewQueries, adjacencyComesFromTheViewEdgesInListOrder) {
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 4);
  EXPECT_EQ(g.names(view.getEdges()), "c>a c>b a>p p>q q>q b>q");
  EXPECT_EQ(g.names(view.getInNodes(g("q"))), "p q b");
  EXPECT_EQ(g.names(view.getOutNodes(g("q"))), "q");
  // A self-loop gives the node once among the in-entries and once among the out-entries.
  EXPECT_EQ(g.names(view.getInOutNodes(g("q"))), "p q b q");
  // The in-entries come first, p>q, q>q and b>q in list order, followed by the out-entries; the
  // loop is in both groups and so appears twice.
  EXPECT_EQ(g.names(view.getInOutEdges(g("q"))), "p>q q>q b>q q>q");
  EXPECT_EQ(g.names(view.getInOutEdges(g("c"))), "c>a c>b");
}

TEST_F(NeighborhoodViewQueries, anIteratorIsASnapshot) {
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  zvr::Iterator<node>* before = view.getNodes();
  zvr::Iterator<edge>* edgesBefore = view.getEdges();
  view.updateWithDistance(3);
  EXPECT_EQ(g.names(before), "c a b");
  EXPECT_EQ(g.names(edgesBefore), "c>a c>b");
}

// The node and edge iterators read the lists in place: whatever happens to the view before they
// end (a growth, a shrink, another step, the view's end), they yield the lists as they were.
TEST_F(NeighborhoodViewQueries, anIteratorPartlyReadKeepsTheListsAsTheyWere) {
  struct Case {
    const char* name;
    unsigned int dist;
    // Takes the owning pointer by reference, so that a case can destroy the view as well as change
    // it.
    std::function<void(std::unique_ptr<View>&)> change;
  };
  const std::vector<Case> cases = {
      {"growth", 1, [](std::unique_ptr<View>& v) { v->updateWithDistance(3); }},
      {"shrink", 3, [](std::unique_ptr<View>& v) { v->updateWithDistance(1); }},
      {"step", 1, [this](std::unique_ptr<View>& v) { v->getNeighbors(g("a"), 2, false); }},
      {"view gone", 2, [](std::unique_ptr<View>& v) { v.reset(); }},
  };
  for (const Case& c : cases) {
    auto view = std::make_unique<View>(g.graph.get(), g("c"), View::OUT_NEIGHBORS, c.dist);
    // Skips the first element, which the test reads from each iterator before the change; what
    // remains is what the iterators must still yield.
    const std::vector<node> nodesBefore(view->nodes().begin() + 1, view->nodes().end());
    const std::vector<edge> edgesBefore(view->edges().begin() + 1, view->edges().end());
    zvr::Iterator<node>* nodes = view->getNodes();
    zvr::Iterator<edge>* edges = view->getEdges();
    zvr::Iterator<node>* unread = view->getNodes(); // deleted unread before the change
    ASSERT_TRUE(nodes->hasNext() && edges->hasNext()) << c.name;
    EXPECT_EQ(nodes->next(), g("c")) << c.name;
    edges->next();
    // Ending one iterator must not disturb the two others, which are still open on the same view.
    delete unread;
    c.change(view);
    if (view) {
      // Without a real change the case would prove nothing. Growth, for instance, goes from c, a,
      // b to all five named nodes, and the shrink does the reverse.
      ASSERT_NE(view->nodes().size(), nodesBefore.size() + 1) << c.name << ": the change must change the lists";
      EXPECT_EQ(g.names(view->getNodes()), g.names(view->nodes())) << c.name; // a new one reads the new lists
    }
    EXPECT_EQ(g.names(nodes), g.names(nodesBefore)) << c.name;
    EXPECT_EQ(g.names(edges), g.names(edgesBefore)) << c.name;
  }
}

TEST_F(NeighborhoodViewQueries, theRootIsTheViewAndAskingItEnds) {
  auto* local = g.graph->getLocalProperty<zvr::DoubleProperty>("metric");
  // Built directly on the graph and not obtained through getLocalProperty, so it is not one of the
  // graph's own properties.
  zvr::DoubleProperty stranger(g.graph.get());
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  EXPECT_EQ(view.getRoot(), &view);
  EXPECT_TRUE(view.canDeleteProperty(&view, local));
  EXPECT_FALSE(view.canDeleteProperty(&view, &stranger));
  EXPECT_TRUE(view.canDeleteProperty(g.graph.get(), local));
}

// Writes go through to the graph, but the view's membership follows its own lists, so the added
// node is not an element of it. source and existEdge also answer for a>p and p>q, which lie
// outside the view at distance 1.
TEST_F(NeighborhoodViewQueries, otherOperationsActOnTheWrappedGraph) {
  View view(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 1);
  node added = view.addNode();
  EXPECT_TRUE(g.graph->isElement(added));
  EXPECT_FALSE(view.isElement(added));
  EXPECT_EQ(view.source(g.graph->existEdge(g("a"), g("p"))), g("a"));
  EXPECT_EQ(view.existEdge(g("p"), g("q")), g.graph->existEdge(g("p"), g("q")));
}

// Keeps only the senders of DELETED events, as plain pointers to compare; the objects they point
// to must not be used afterwards.
class DestroyRecorder : public zvr::Observer {
public:
  void treatEvent(const zvr::Event& event) override {
    if (event.type() == zvr::Event::DELETED) destroyed.push_back(event.sender());
  }
  std::vector<zvr::Observable*> destroyed;
};

TEST_F(NeighborhoodViewQueries, destructionTellsTheObserversAndLeavesGraphAndPropertyAlone) {
  auto* rank = g.graph->getLocalProperty<zvr::DoubleProperty>("rank");
  rank->setNodeValue(g("a"), 2);
  DestroyRecorder recorder;
  auto* view = new View(g.graph.get(), g("c"), View::OUT_NEIGHBORS, 2, false, "rank", 1);
  view->addObserver(&recorder);
  g.graph->addObserver(&recorder);
  // The recorder watches the view, the graph and the property, so finding the view alone in the
  // list shows that neither of the others was destroyed with it.
  rank->addObserver(&recorder);
  // Converted to the base class while the view is alive, as event senders are Observable pointers
  // and the View pointer must not be used once it is deleted.
  zvr::Observable* viewAsObservable = view;
  unsigned int edgesBefore = g.graph->numberOfEdges();
  delete view;
  EXPECT_EQ(recorder.destroyed, std::vector<zvr::Observable*>{viewAsObservable});
  EXPECT_EQ(g.graph->numberOfEdges(), edgesBefore);
  EXPECT_EQ(g.graph->getProperty("rank"), rank);
  EXPECT_EQ(rank->getNodeValue(g("a")), 2);
  // The recorder is local and ends before the fixture's graph, so it is taken off the graph and
  // the property first.
  g.graph->removeObserver(&recorder);
  rank->removeObserver(&recorder);
}

} // namespace
