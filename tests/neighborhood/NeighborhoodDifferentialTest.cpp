// The fast view against the plain reference walk on many small random graphs.

#include "tests/neighborhood/ViewTestSupport.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"
#include "tests/neighborhood/ReferenceNeighborhood.h"

#include "host/core/BooleanProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <sstream>

using zvr::edge;
using zvr::Graph;
using zvr::node;

namespace {

using viewtest::drain;

// A random multigraph with self-loops, deleted ids, reordered edges and, optionally, a random
// sub-graph to walk instead of the root. Node property "rank" holds few distinct values (ties),
// some NaN and some unset nodes; "wrongType" is an integer property.
struct RandomGraph {
  std::unique_ptr<Graph> root;
  Graph* walked = nullptr;
  std::string description;

  RandomGraph(std::mt19937& rng, unsigned int maxNodes, unsigned int maxEdges, bool useSubGraph) : root(zvr::newGraph()) {
    auto pick = [&](unsigned int n) { return std::uniform_int_distribution<unsigned int>(0, n - 1)(rng); };
    unsigned int nbNodes = 1 + pick(maxNodes);
    std::vector<node> nodes;
    for (unsigned int i = 0; i < nbNodes + 2; ++i) nodes.push_back(root->addNode());
    // Two deleted nodes leave holes in the ids.
    for (int i = 0; i < 2; ++i) {
      unsigned int k = pick(static_cast<unsigned int>(nodes.size()));
      root->delNode(nodes[k]);
      nodes.erase(nodes.begin() + k);
    }
    unsigned int nbEdges = pick(maxEdges + 1);
    std::vector<edge> edges;
    for (unsigned int i = 0; i < nbEdges; ++i) {
      node s = nodes[pick(static_cast<unsigned int>(nodes.size()))];
      node t = pick(6) == 0 ? s : nodes[pick(static_cast<unsigned int>(nodes.size()))];
      edges.push_back(root->addEdge(s, t));
      if (pick(5) == 0) edges.push_back(root->addEdge(s, t)); // a multi-edge
    }
    for (unsigned int i = 0; i < edges.size() / 8; ++i) {
      unsigned int k = pick(static_cast<unsigned int>(edges.size()));
      root->delEdge(edges[k]);
      edges.erase(edges.begin() + k);
    }
    // Reorder the edges around a few nodes, so that adjacency order is not addition order.
    for (int i = 0; i < 2; ++i) {
      node n = nodes[pick(static_cast<unsigned int>(nodes.size()))];
      viewtest::shuffleEdgeOrder(root.get(), n, rng);
    }

    auto* rank = root->getLocalProperty<zvr::DoubleProperty>("rank");
    for (node n : nodes) {
      unsigned int r = pick(8);
      if (r == 0) continue; // unset: the default
      rank->setNodeValue(n, r == 1 ? std::nan("") : static_cast<double>(pick(3)));
    }
    root->getLocalProperty<zvr::IntegerProperty>("wrongType");

    walked = root.get();
    if (useSubGraph) {
      zvr::BooleanProperty selection(root.get());
      for (node n : nodes) selection.setNodeValue(n, pick(4) != 0);
      for (edge e : edges) selection.setEdgeValue(e, pick(4) != 0);
      walked = root->addSubGraph(&selection, "part");
    }

    std::ostringstream os;
    os << "edges:";
    for (edge e : drain(walked->getEdges())) os << ' ' << walked->source(e).id << '>' << walked->target(e).id;
    description = os.str();
  }

  node anyNode(std::mt19937& rng) const {
    std::vector<node> all = drain(walked->getNodes());
    if (all.empty()) return node();
    return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
  }
};

struct DifferentialCase {
  const char* name;
  NodeNeighborhoodView::NeighborNodesType direction;
  int nbNodes;
  const char* property;
  bool subGraph;
};

std::ostream& operator<<(std::ostream& os, const DifferentialCase& c) { return os << c.name; }

template <class T> std::string listOf(const std::vector<T>& v) {
  std::ostringstream os;
  for (const T& x : v) os << x.id << ' ';
  return os.str();
}

// The non-empty rings: the view stores no empty one, the plain walk leaves some behind.
template <class T> std::string ringsOf(const std::map<unsigned int, std::vector<T>>& rings) {
  std::ostringstream os;
  for (const auto& r : rings)
    if (!r.second.empty()) os << r.first << ":[" << listOf(r.second) << "] ";
  return os.str();
}

template <class T> std::set<T> setOf(const std::vector<T>& v) { return std::set<T>(v.begin(), v.end()); }

// The node and edge sets of `view` are those of a view built afresh at its distance.
void expectSameSetsAsFresh(const NodeNeighborhoodView& view, Graph* g, const std::string& where) {
  NodeNeighborhoodView fresh(g, view.getCentralNode(), view.getNeighborsType(), view.getCurrentDist());
  ASSERT_EQ(setOf(view.nodes()), setOf(fresh.nodes())) << where;
  ASSERT_EQ(setOf(view.edges()), setOf(fresh.edges())) << where;
  ASSERT_EQ(view.nodes().size(), fresh.nodes().size()) << where << " (a node listed twice)";
  ASSERT_EQ(view.edges().size(), fresh.edges().size()) << where << " (an edge listed twice)";
  for (node n : fresh.nodes()) ASSERT_TRUE(view.isElement(n)) << where;
  for (edge e : fresh.edges()) ASSERT_TRUE(view.isElement(e)) << where;
}

// With a limit, a shrink keeps a part of the view before it, the edges between its nodes, and,
// when no property ranks the nodes, only what lies within the new distance. (A ranked limit files
// all it keeps in the outer ring and a growth walks one step from that whole ring, as the plain
// walk does, so its view may already hold nodes beyond its distance; a shrink then goes by the
// level at which the view met each node.)
void expectLimitedShrink(const NodeNeighborhoodView& view, const std::set<node>& nodesBefore,
                         const std::set<edge>& edgesBefore, Graph* g, const std::string& where) {
  NodeNeighborhoodView unlimited(g, view.getCentralNode(), view.getNeighborsType(), view.getCurrentDist());
  const std::set<node> within = setOf(unlimited.nodes());
  const std::set<edge> edgesWithin = setOf(unlimited.edges());
  const bool ranked = view.getRankingProperty() != nullptr;
  const std::set<node> nodesAfter = setOf(view.nodes());
  for (node n : view.nodes()) {
    ASSERT_TRUE(nodesBefore.count(n)) << where << ": node " << n.id << " came back";
    ASSERT_TRUE(ranked || within.count(n)) << where << ": node " << n.id << " is beyond the distance";
  }
  for (edge e : view.edges()) {
    ASSERT_TRUE(edgesBefore.count(e)) << where << ": edge " << e.id << " came back";
    ASSERT_TRUE(ranked || edgesWithin.count(e)) << where << ": edge " << e.id << " is beyond the distance";
    ASSERT_TRUE(nodesAfter.count(g->source(e)) && nodesAfter.count(g->target(e))) << where << ": edge " << e.id << " dangles";
  }
  ASSERT_EQ(view.nodes().front(), view.getCentralNode()) << where;
}

void expectSame(const NodeNeighborhoodView& view, const zvrtest::ReferenceNeighborhood& ref, const std::string& where) {
  ASSERT_EQ(listOf(view.nodes()), listOf(ref.nodes)) << where;
  ASSERT_EQ(listOf(view.edges()), listOf(ref.edges)) << where;
  ASSERT_EQ(ringsOf(view.ringsOfNodes()), ringsOf(ref.nodesAtDist)) << where;
  ASSERT_EQ(ringsOf(view.ringsOfEdges()), ringsOf(ref.edgesAtDist)) << where;
  ASSERT_EQ(view.getCurrentDist(), ref.currentDist) << where;
  // Membership answers agree with the lists.
  for (node n : ref.nodes) ASSERT_TRUE(view.isElement(n)) << where;
  for (edge e : ref.edges) ASSERT_TRUE(view.isElement(e)) << where;
}

class NeighborhoodDifferential : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(NeighborhoodDifferential, sameListsAndRingsAsThePlainWalk) {
  const DifferentialCase& c = GetParam();
  std::mt19937 rng(20261220u + static_cast<unsigned int>(c.direction) * 7919u + static_cast<unsigned int>(c.nbNodes) * 31u);
  auto pick = [&](unsigned int lo, unsigned int hi) { return std::uniform_int_distribution<unsigned int>(lo, hi)(rng); };
  for (int round = 0; round < 400; ++round) {
    bool medium = round % 10 == 9;
    RandomGraph graph(rng, medium ? 40 : 9, medium ? 90 : 22, c.subGraph);
    node centre = graph.anyNode(rng);
    if (!centre.isValid()) continue;
    unsigned int dist = pick(1, medium ? 3 : 4);
    // The reference first: if the property is missing, it creates it, and the view then finds it
    // (the view's own creation is checked elsewhere).
    zvrtest::ReferenceNeighborhood ref(graph.walked, centre, static_cast<int>(c.direction), dist, false, c.property, c.nbNodes);
    NodeNeighborhoodView view(graph.walked, centre, c.direction, dist, false, c.property, c.nbNodes);
    std::ostringstream where;
    where << "round " << round << ", centre " << centre.id << ", " << graph.description << ", distances " << dist;
    expectSame(view, ref, where.str());

    // Grow, shrink, grow back, and jump by several levels. Until the first shrink the view
    // follows the plain walk exactly; a shrink keeps what the plain walk loses (what it filed
    // deeper than its distance), so from then on the sets are compared with a fresh build
    // (without a limit) or checked to be a part of the view before within the distance.
    bool shrunk = false;
    for (int step = 0; step < 8; ++step) {
      unsigned int next;
      switch (pick(0, 3)) {
      case 0: next = view.getCurrentDist() + 1; break;
      case 1: next = std::max(1u, view.getCurrentDist() - 1); break;
      case 2: next = pick(1, 6); break;
      default: next = view.getCurrentDist(); break;
      }
      const std::set<node> nodesBefore = setOf(view.nodes());
      const std::set<edge> edgesBefore = setOf(view.edges());
      const bool shrinks = next < view.getCurrentDist();
      shrunk = shrunk || shrinks;
      view.updateWithDistance(next);
      ref.updateWithDistance(next);
      where << ' ' << next;
      if (!shrunk)
        expectSame(view, ref, where.str());
      else if (c.nbNodes <= 0)
        expectSameSetsAsFresh(view, graph.walked, where.str());
      else if (shrinks)
        expectLimitedShrink(view, nodesBefore, edgesBefore, graph.walked, where.str());
      ASSERT_EQ(view.getCurrentDist(), next) << where.str();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, NeighborhoodDifferential,
    ::testing::Values(DifferentialCase{"in", NodeNeighborhoodView::IN_NEIGHBORS, 0, "", false},
                      DifferentialCase{"out", NodeNeighborhoodView::OUT_NEIGHBORS, 0, "", false},
                      DifferentialCase{"inOut", NodeNeighborhoodView::IN_OUT_NEIGHBORS, 0, "", false},
                      DifferentialCase{"outSubGraph", NodeNeighborhoodView::OUT_NEIGHBORS, 0, "", true},
                      DifferentialCase{"inOutSubGraph", NodeNeighborhoodView::IN_OUT_NEIGHBORS, 0, "", true},
                      DifferentialCase{"inLimitFirst", NodeNeighborhoodView::IN_NEIGHBORS, 2, "", false},
                      DifferentialCase{"outLimitFirst", NodeNeighborhoodView::OUT_NEIGHBORS, 3, "", false},
                      DifferentialCase{"inOutLimitFirst", NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1, "", false},
                      DifferentialCase{"inRanked", NodeNeighborhoodView::IN_NEIGHBORS, 3, "rank", false},
                      DifferentialCase{"outRanked", NodeNeighborhoodView::OUT_NEIGHBORS, 2, "rank", false},
                      DifferentialCase{"inOutRanked", NodeNeighborhoodView::IN_OUT_NEIGHBORS, 4, "rank", false},
                      DifferentialCase{"outRankedSubGraph", NodeNeighborhoodView::OUT_NEIGHBORS, 1, "rank", true},
                      DifferentialCase{"outWrongTypeProperty", NodeNeighborhoodView::OUT_NEIGHBORS, 2, "wrongType", false},
                      DifferentialCase{"inOutCreatedProperty", NodeNeighborhoodView::IN_OUT_NEIGHBORS, 2, "created", false}),
    [](const ::testing::TestParamInfo<DifferentialCase>& info) { return std::string(info.param.name); });

// Without a limit, growing a view one level at a time gives, at each distance, the nodes and
// edges of a view built at that distance (the rings and the order may differ).
class GrowingMatchesFreshBuild : public ::testing::TestWithParam<NodeNeighborhoodView::NeighborNodesType> {};

TEST_P(GrowingMatchesFreshBuild, sameNodeAndEdgeSets) {
  std::mt19937 rng(77u + static_cast<unsigned int>(GetParam()));
  for (int round = 0; round < 300; ++round) {
    RandomGraph graph(rng, round % 3 == 0 ? 30 : 9, round % 3 == 0 ? 70 : 22, round % 4 == 0);
    node centre = graph.anyNode(rng);
    if (!centre.isValid()) continue;
    NodeNeighborhoodView grown(graph.walked, centre, GetParam(), 1);
    for (unsigned int dist = 2; dist <= 6; ++dist) {
      grown.updateWithDistance(dist);
      NodeNeighborhoodView fresh(graph.walked, centre, GetParam(), dist);
      std::set<node> grownNodes(grown.nodes().begin(), grown.nodes().end());
      std::set<node> freshNodes(fresh.nodes().begin(), fresh.nodes().end());
      std::set<edge> grownEdges(grown.edges().begin(), grown.edges().end());
      std::set<edge> freshEdges(fresh.edges().begin(), fresh.edges().end());
      ASSERT_EQ(grownNodes, freshNodes) << "round " << round << " distance " << dist << " " << graph.description;
      ASSERT_EQ(grownEdges, freshEdges) << "round " << round << " distance " << dist << " " << graph.description;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDirections, GrowingMatchesFreshBuild,
                         ::testing::Values(NodeNeighborhoodView::IN_NEIGHBORS, NodeNeighborhoodView::OUT_NEIGHBORS,
                                           NodeNeighborhoodView::IN_OUT_NEIGHBORS));

// Without a limit, any sequence of distance changes (one ring or several at a time, growing and
// shrinking) gives, after every step, the nodes and edges of a view built at the final distance.
class DistanceChangesMatchFreshBuild : public ::testing::TestWithParam<NodeNeighborhoodView::NeighborNodesType> {};

TEST_P(DistanceChangesMatchFreshBuild, sameNodeAndEdgeSetsAfterEveryStep) {
  std::mt19937 rng(9091u + static_cast<unsigned int>(GetParam()));
  auto pick = [&](unsigned int lo, unsigned int hi) { return std::uniform_int_distribution<unsigned int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    RandomGraph graph(rng, round % 3 == 0 ? 30 : 9, round % 3 == 0 ? 70 : 22, round % 4 == 0);
    node centre = graph.anyNode(rng);
    if (!centre.isValid()) continue;
    NodeNeighborhoodView view(graph.walked, centre, GetParam(), pick(1, 5));
    std::ostringstream where;
    where << "round " << round << ", centre " << centre.id << ", " << graph.description << ", distances "
          << view.getCurrentDist();
    for (int step = 0; step < 10; ++step) {
      const unsigned int now = view.getCurrentDist();
      unsigned int next;
      switch (pick(0, 3)) {
      case 0: next = now + 1; break;
      case 1: next = now > 1 ? now - 1 : 1; break;
      case 2: next = now > 2 ? now - pick(2, now - 1) : 1; break; // several rings back
      default: next = pick(1, 7); break;
      }
      view.updateWithDistance(next);
      where << ' ' << next;
      expectSameSetsAsFresh(view, graph.walked, where.str());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDirections, DistanceChangesMatchFreshBuild,
                         ::testing::Values(NodeNeighborhoodView::IN_NEIGHBORS, NodeNeighborhoodView::OUT_NEIGHBORS,
                                           NodeNeighborhoodView::IN_OUT_NEIGHBORS));

// A limit ranks or cuts what the walk collects, so a shrink cannot rebuild what it dropped: it
// keeps the nodes of the view reached within the new distance, and the edges between them. When
// the limit drops nothing, that is the fresh view's sets.
TEST(NeighborhoodShrinkWithALimit, keepsThePartWithinTheDistance) {
  std::mt19937 rng(31337u);
  const char* const properties[] = {"", "rank"};
  for (int round = 0; round < 300; ++round) {
    RandomGraph graph(rng, 12, 30, false);
    node centre = graph.anyNode(rng);
    if (!centre.isValid()) continue;
    const auto direction = static_cast<NodeNeighborhoodView::NeighborNodesType>(round % 3);
    const char* property = properties[(round / 3) % 2];
    const bool roomy = round % 5 == 0; // a limit above the graph's size drops nothing
    const int limit = roomy ? 1000 : 1 + round % 4;
    NodeNeighborhoodView view(graph.walked, centre, direction, 4, false, property, limit);
    std::ostringstream where;
    where << "round " << round << ", limit " << limit << ", property '" << property << "', " << graph.description;
    // Shrinks only, then back out and in again (growing appends the stored rings as they are,
    // which a limit does not cut again).
    for (unsigned int next : {3u, 2u, 1u, 3u, 1u}) {
      const bool shrinks = next < view.getCurrentDist();
      const std::set<node> nodesBefore = setOf(view.nodes());
      const std::set<edge> edgesBefore = setOf(view.edges());
      view.updateWithDistance(next);
      where << ' ' << next;
      if (roomy && property[0] == '\0') {
        expectSameSetsAsFresh(view, graph.walked, where.str());
        continue;
      }
      if (!shrinks) continue;
      expectLimitedShrink(view, nodesBefore, edgesBefore, graph.walked, where.str());
    }
  }
}

// The reachable mode asks the host's algorithm each time; the reference does the same.
TEST(NeighborhoodDifferentialReachable, sameListsAsTheReference) {
  std::mt19937 rng(4242u);
  for (int round = 0; round < 100; ++round) {
    RandomGraph graph(rng, 12, 30, round % 2 == 0);
    node centre = graph.anyNode(rng);
    if (!centre.isValid()) continue;
    zvrtest::ReferenceNeighborhood ref(graph.walked, centre, 1, 2, true, "rank", 2);
    NodeNeighborhoodView view(graph.walked, centre, NodeNeighborhoodView::OUT_NEIGHBORS, 2, true, "rank", 2);
    expectSame(view, ref, graph.description);
    for (unsigned int d : {3u, 1u, 1u, 4u}) {
      view.updateWithDistance(d);
      ref.updateWithDistance(d);
      expectSame(view, ref, graph.description);
    }
  }
}

} // namespace
