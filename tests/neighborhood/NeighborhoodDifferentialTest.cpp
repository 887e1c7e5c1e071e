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

template <class T> std::string ringsOf(const std::map<unsigned int, std::vector<T>>& rings) {
  std::ostringstream os;
  for (const auto& r : rings) os << r.first << ":[" << listOf(r.second) << "] ";
  return os.str();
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

    // Grow, shrink, grow back, and jump by several levels.
    for (int step = 0; step < 8; ++step) {
      unsigned int next;
      switch (pick(0, 3)) {
      case 0: next = view.getCurrentDist() + 1; break;
      case 1: next = std::max(1u, view.getCurrentDist() - 1); break;
      case 2: next = pick(1, 6); break;
      default: next = view.getCurrentDist(); break;
      }
      view.updateWithDistance(next);
      ref.updateWithDistance(next);
      where << ' ' << next;
      expectSame(view, ref, where.str());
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
