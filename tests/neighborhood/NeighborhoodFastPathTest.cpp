// The view over the root graph reads the root's adjacency in place; over any other graph it goes
// through the iterators. Both roads must collect the same thing, and the view's membership
// answers must follow its lists through every distance change.

#include "tests/neighborhood/ViewTestSupport.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/GraphDecorator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

using zvr::edge;
using zvr::Graph;
using zvr::node;

namespace {

using viewtest::drain;

/// A random multigraph with self-loops, deleted ids, reversed edges, edge orders changed around
/// some nodes (so that a node's input order and its sources' output orders disagree), and a
/// "rank" property with ties.
std::unique_ptr<Graph> randomGraph(std::mt19937& rng, unsigned int maxNodes, unsigned int maxEdges) {
  auto pick = [&](unsigned int n) { return std::uniform_int_distribution<unsigned int>(0, n - 1)(rng); };
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> nodes;
  const unsigned int nbNodes = 2 + pick(maxNodes);
  for (unsigned int i = 0; i < nbNodes; ++i) nodes.push_back(g->addNode());
  g->delNode(nodes[pick(nbNodes)]);
  std::vector<node> alive;
  for (node n : nodes)
    if (g->isElement(n)) alive.push_back(n);
  auto any = [&] { return alive[pick(static_cast<unsigned int>(alive.size()))]; };
  std::vector<edge> edges;
  const unsigned int nbEdges = pick(maxEdges + 1);
  for (unsigned int i = 0; i < nbEdges; ++i) {
    node s = any();
    node t = pick(7) == 0 ? s : any();
    edges.push_back(g->addEdge(s, t));
    if (pick(4) == 0) edges.push_back(g->addEdge(s, t));
  }
  for (unsigned int i = 0; i < edges.size() / 10; ++i) g->delEdge(edges[pick(static_cast<unsigned int>(edges.size()))]);
  for (unsigned int i = 0; i < edges.size() / 10; ++i) {
    edge e = edges[pick(static_cast<unsigned int>(edges.size()))];
    if (g->isElement(e)) g->reverse(e);
  }
  for (int i = 0; i < 3; ++i) {
    node n = any();
    viewtest::shuffleEdgeOrder(g.get(), n, rng);
  }
  auto* rank = g->getLocalProperty<zvr::DoubleProperty>("rank");
  for (node n : alive) rank->setNodeValue(n, static_cast<double>(pick(3)));
  return g;
}

void expectSameCollection(const NodeNeighborhoodView& fast, const NodeNeighborhoodView& general, const std::string& where) {
  ASSERT_EQ(fast.nodes(), general.nodes()) << where;
  ASSERT_EQ(fast.edges(), general.edges()) << where;
  ASSERT_EQ(fast.ringsOfNodes(), general.ringsOfNodes()) << where;
  ASSERT_EQ(fast.ringsOfEdges(), general.ringsOfEdges()) << where;
}

/// isElement answers exactly "is in the list", for every node and edge of the graph.
void expectMembershipFollowsLists(const NodeNeighborhoodView& view, Graph* g, const std::string& where) {
  std::set<node> listed(view.nodes().begin(), view.nodes().end());
  std::set<edge> listedEdges(view.edges().begin(), view.edges().end());
  for (node n : drain(g->getNodes())) ASSERT_EQ(view.isElement(n), listed.count(n) == 1) << where << " node " << n.id;
  for (edge e : drain(g->getEdges())) ASSERT_EQ(view.isElement(e), listedEdges.count(e) == 1) << where << " edge " << e.id;
}

struct FastPathCase {
  const char* name;
  NodeNeighborhoodView::NeighborNodesType direction;
  int nbNodes;
  const char* property;
};

std::ostream& operator<<(std::ostream& os, const FastPathCase& c) { return os << c.name; }

class NeighborhoodFastPath : public ::testing::TestWithParam<FastPathCase> {};

// The root read in place against the same root behind a plain decorator (which offers no
// in-place read), through construction and random distance changes.
TEST_P(NeighborhoodFastPath, rootReadInPlaceCollectsWhatTheIteratorsGive) {
  const FastPathCase& c = GetParam();
  std::mt19937 rng(5150u + static_cast<unsigned int>(c.direction) * 131u + static_cast<unsigned int>(c.nbNodes));
  auto pick = [&](unsigned int lo, unsigned int hi) { return std::uniform_int_distribution<unsigned int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    const bool large = round % 10 == 9;
    std::unique_ptr<Graph> g = randomGraph(rng, large ? 300 : 12, large ? 1500 : 30);
    zvr::GraphDecorator decorated(g.get());
    std::vector<node> all = drain(g->getNodes());
    node centre = all[pick(0, static_cast<unsigned int>(all.size() - 1))];
    unsigned int dist = pick(1, 4);
    NodeNeighborhoodView fast(g.get(), centre, c.direction, dist, false, c.property, c.nbNodes);
    NodeNeighborhoodView general(&decorated, centre, c.direction, dist, false, c.property, c.nbNodes);
    std::string where = "round " + std::to_string(round) + ", centre " + std::to_string(centre.id) + ", distances " +
                        std::to_string(dist);
    expectSameCollection(fast, general, where);
    expectMembershipFollowsLists(fast, g.get(), where);
    for (int step = 0; step < 10; ++step) {
      unsigned int next;
      switch (pick(0, 3)) {
      case 0: next = fast.getCurrentDist() + 1; break;
      case 1: next = std::max(1u, fast.getCurrentDist() - 1); break;
      case 2: next = pick(1, 6); break;
      default: next = fast.getCurrentDist(); break;
      }
      fast.updateWithDistance(next);
      general.updateWithDistance(next);
      where += " " + std::to_string(next);
      expectSameCollection(fast, general, where);
      expectMembershipFollowsLists(fast, g.get(), where);
      expectMembershipFollowsLists(general, g.get(), where);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, NeighborhoodFastPath,
    ::testing::Values(FastPathCase{"in", NodeNeighborhoodView::IN_NEIGHBORS, 0, ""},
                      FastPathCase{"out", NodeNeighborhoodView::OUT_NEIGHBORS, 0, ""},
                      FastPathCase{"inOut", NodeNeighborhoodView::IN_OUT_NEIGHBORS, 0, ""},
                      FastPathCase{"inLimitFirst", NodeNeighborhoodView::IN_NEIGHBORS, 3, ""},
                      FastPathCase{"inOutLimitFirst", NodeNeighborhoodView::IN_OUT_NEIGHBORS, 2, ""},
                      FastPathCase{"outRanked", NodeNeighborhoodView::OUT_NEIGHBORS, 4, "rank"},
                      FastPathCase{"inOutRanked", NodeNeighborhoodView::IN_OUT_NEIGHBORS, 3, "rank"}),
    [](const ::testing::TestParamInfo<FastPathCase>& info) { return std::string(info.param.name); });

// Growing by a ring and shrinking straight back (the wheel's usual turn) restores the lists, the
// rings and the membership answers exactly, on a graph large enough for the tables to grow.
TEST(NeighborhoodRingChange, growThenShrinkRestoresTheView) {
  std::mt19937 rng(99u);
  for (int round = 0; round < 20; ++round) {
    std::unique_ptr<Graph> g = randomGraph(rng, 3000, 9000);
    std::vector<node> all = drain(g->getNodes());
    node centre = all[rng() % all.size()];
    for (auto direction : {NodeNeighborhoodView::IN_NEIGHBORS, NodeNeighborhoodView::OUT_NEIGHBORS,
                           NodeNeighborhoodView::IN_OUT_NEIGHBORS}) {
      NodeNeighborhoodView view(g.get(), centre, direction, 2);
      const std::vector<node> nodesBefore = view.nodes();
      const std::vector<edge> edgesBefore = view.edges();
      for (int turn = 0; turn < 3; ++turn) {
        view.updateWithDistance(3);
        view.updateWithDistance(2);
        ASSERT_EQ(view.nodes(), nodesBefore) << round;
        ASSERT_EQ(view.edges(), edgesBefore) << round;
        expectMembershipFollowsLists(view, g.get(), "round " + std::to_string(round));
      }
      NodeNeighborhoodView fresh(g.get(), centre, direction, 3);
      view.updateWithDistance(3);
      ASSERT_EQ(std::set<node>(view.nodes().begin(), view.nodes().end()),
                std::set<node>(fresh.nodes().begin(), fresh.nodes().end()))
          << round;
    }
  }
}

} // namespace
