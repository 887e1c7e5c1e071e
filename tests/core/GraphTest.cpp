#include "host/core/BooleanProperty.h"
#include "host/core/Graph.h"
#include "host/core/GraphDecorator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace zvr {
namespace {

template <typename T> std::vector<T> listOf(Iterator<T>* it) {
  std::vector<T> result;
  for (T x : iterate(it)) result.push_back(x);
  return result;
}
template <typename T> std::vector<T> sorted(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The three kinds of graph under test. Each builds the elements it is asked for through the
// Graph interface; the sub-graph and the decorator also put noise in the root around them
// (extra nodes, extra edges between the tested nodes) that they must not show.

struct RootKind {
  RootKind() : root(newGraph()) {}
  Graph* graph() { return root.get(); }
  std::unique_ptr<Graph> root;
};

struct SubGraphKind {
  SubGraphKind() : root(newGraph()) {
    for (int i = 0; i < 3; ++i) root->addNode(); // ids the sub-graph never holds
    sub = root->addSubGraph(nullptr, "tested");
  }
  Graph* graph() { return sub; }
  std::unique_ptr<Graph> root;
  Graph* sub;
};

struct DecoratorKind {
  DecoratorKind() : root(newGraph()), decorator(new GraphDecorator(root.get())) {}
  Graph* graph() { return decorator.get(); }
  std::unique_ptr<Graph> root;
  std::unique_ptr<GraphDecorator> decorator;
};

template <typename Kind> class GraphQueries : public ::testing::Test {
protected:
  Graph* g() { return kind.graph(); }
  Graph* root() { return kind.root.get(); }
  /// Adds an edge to the tested graph, and a parallel noise edge to the root only when the tested
  /// graph is a sub-graph (the noise must stay invisible to it).
  edge addEdge(node a, node b) {
    edge e = g()->addEdge(a, b);
    if (g() != root() && g()->getRoot() == root() && dynamic_cast<GraphDecorator*>(g()) == nullptr)
      root()->addEdge(a, b);
    return e;
  }
  Kind kind;
};

using GraphKinds = ::testing::Types<RootKind, SubGraphKind, DecoratorKind>;
class GraphKindNames {
public:
  template <typename T> static std::string GetName(int) {
    if (std::is_same<T, RootKind>()) return "Root";
    if (std::is_same<T, SubGraphKind>()) return "SubGraph";
    return "Decorator";
  }
};
TYPED_TEST_SUITE(GraphQueries, GraphKinds, GraphKindNames);

TYPED_TEST(GraphQueries, AdjacencyFollowsEdgeOrderWithMultiEdgesAndSelfLoops) {
  Graph* g = this->g();
  node a = g->addNode(), b = g->addNode(), c = g->addNode(), isolated = g->addNode();
  edge ab1 = this->addEdge(a, b);
  edge ca = this->addEdge(c, a);
  edge aa = this->addEdge(a, a);
  edge ab2 = this->addEdge(a, b);
  edge ac = this->addEdge(a, c);

  EXPECT_EQ(g->numberOfNodes(), 4u);
  EXPECT_EQ(sorted(listOf(g->getNodes())), sorted(std::vector<node>{a, b, c, isolated}));
  EXPECT_EQ(sorted(listOf(g->getEdges())), sorted(std::vector<edge>{ab1, ca, aa, ab2, ac}));
  EXPECT_EQ(listOf(g->getOutEdges(a)), (std::vector<edge>{ab1, aa, ab2, ac}));
  EXPECT_EQ(listOf(g->getInEdges(a)), (std::vector<edge>{ca, aa}));
  EXPECT_EQ(listOf(g->getOutNodes(a)), (std::vector<node>{b, a, b, c}));
  EXPECT_EQ(listOf(g->getInNodes(a)), (std::vector<node>{c, a}));
  EXPECT_EQ(listOf(g->getInOutNodes(a)), (std::vector<node>{c, a, b, a, b, c}));
  EXPECT_EQ(listOf(g->getInOutEdges(a)), (std::vector<edge>{ca, aa, ab1, aa, ab2, ac}));
  EXPECT_EQ(g->outdeg(a), 4u);
  EXPECT_EQ(g->indeg(a), 2u);
  EXPECT_EQ(g->deg(a), 6u);
  EXPECT_EQ(g->deg(isolated), 0u);
  EXPECT_TRUE(listOf(g->getInOutNodes(isolated)).empty());
  EXPECT_EQ(g->getOutNode(a, 1), b);
  EXPECT_EQ(g->getOutNode(a, 4), c);
  EXPECT_EQ(g->getOutNode(a, 5), node());
  EXPECT_EQ(g->getInNode(a, 1), c);
  EXPECT_EQ(g->getInNode(a, 0), node());
  EXPECT_EQ(g->opposite(ca, a), c);
  EXPECT_EQ(g->opposite(aa, a), a);
  EXPECT_EQ(g->ends(ac), std::make_pair(a, c));

  EXPECT_EQ(g->existEdge(a, b), ab1);
  EXPECT_EQ(g->existEdge(a, a), aa);
  EXPECT_EQ(g->existEdge(b, a), edge());
  EXPECT_EQ(g->existEdge(b, a, false), ab1);
  EXPECT_EQ(g->existEdge(b, isolated, false), edge());
}

TYPED_TEST(GraphQueries, DeletedIdsLeaveHoles) {
  Graph* g = this->g();
  node a = g->addNode(), b = g->addNode(), c = g->addNode();
  edge ab1 = this->addEdge(a, b);
  edge ab2 = this->addEdge(a, b);
  edge bc = this->addEdge(b, c);

  g->delEdge(ab1);
  EXPECT_FALSE(g->isElement(ab1));
  EXPECT_EQ(g->existEdge(a, b), ab2); // the next edge of a's order takes over
  g->delEdge(ab2);
  EXPECT_EQ(g->existEdge(a, b), edge());
  EXPECT_TRUE(listOf(g->getOutEdges(a)).empty());

  g->delNode(b);
  EXPECT_FALSE(g->isElement(b));
  EXPECT_FALSE(g->isElement(bc));
  EXPECT_EQ(g->numberOfNodes(), 2u);
  EXPECT_EQ(g->numberOfEdges(), 0u);
  EXPECT_TRUE(listOf(g->getInNodes(c)).empty());
  EXPECT_EQ(sorted(listOf(g->getNodes())), sorted(std::vector<node>{a, c}));
  EXPECT_EQ(g->deg(b), 0u);
  EXPECT_TRUE(listOf(g->getOutNodes(b)).empty());

  node d = g->addNode();
  EXPECT_NE(d, b); // ids are not reused
  EXPECT_GT(d.id, c.id);
  // Operations on missing elements are harmless.
  g->delNode(b);
  g->delEdge(bc);
  EXPECT_EQ(g->source(bc), node());
  EXPECT_EQ(g->existEdge(node(), a), edge());
}

TYPED_TEST(GraphQueries, EdgeOrderCanBeChangedAndExistEdgeFollows) {
  Graph* g = this->g();
  node a = g->addNode(), b = g->addNode(), c = g->addNode();
  edge ab1 = this->addEdge(a, b);
  edge ac = this->addEdge(a, c);
  edge ab2 = this->addEdge(a, b);
  edge ca = this->addEdge(c, a);

  g->swapEdgeOrder(a, ab1, ab2);
  EXPECT_EQ(listOf(g->getOutEdges(a)), (std::vector<edge>{ab2, ac, ab1}));
  EXPECT_EQ(g->existEdge(a, b), ab2);

  g->setEdgeOrder(a, {ca, ac, ab1, ab2});
  EXPECT_EQ(listOf(g->getOutEdges(a)), (std::vector<edge>{ac, ab1, ab2}));
  EXPECT_EQ(listOf(g->getInEdges(a)), (std::vector<edge>{ca}));
  EXPECT_EQ(g->existEdge(a, b), ab1);
}

TYPED_TEST(GraphQueries, EndsCanBeMovedAndReversed) {
  Graph* g = this->g();
  node a = g->addNode(), b = g->addNode(), c = g->addNode();
  edge ab = this->addEdge(a, b);
  edge ab2 = this->addEdge(a, b);

  g->reverse(ab);
  EXPECT_EQ(g->source(ab), b);
  EXPECT_EQ(g->target(ab), a);
  EXPECT_EQ(g->existEdge(b, a), ab);
  EXPECT_EQ(g->existEdge(a, b), ab2);

  g->setEnds(ab2, c, c);
  EXPECT_EQ(g->existEdge(a, b), edge());
  EXPECT_EQ(g->existEdge(c, c), ab2);
  EXPECT_EQ(listOf(g->getInOutNodes(c)), (std::vector<node>{c, c}));
  g->setTarget(ab, c);
  EXPECT_EQ(g->ends(ab), std::make_pair(b, c));
  g->setSource(ab, a);
  EXPECT_EQ(listOf(g->getOutEdges(a)), std::vector<edge>{ab});
}

// A hub of thousands of edges: existEdge stays right through deletions of first edges.
TYPED_TEST(GraphQueries, HubOfThousandsOfEdges) {
  Graph* g = this->g();
  node hub = g->addNode();
  std::vector<node> leaves;
  std::vector<edge> firstEdges, secondEdges;
  const int count = 3000;
  g->addNodes(0);
  for (int i = 0; i < count; ++i) leaves.push_back(g->addNode());
  for (int i = 0; i < count; ++i) firstEdges.push_back(this->addEdge(hub, leaves[i]));
  for (int i = 0; i < count; ++i) secondEdges.push_back(this->addEdge(hub, leaves[i]));
  EXPECT_EQ(g->outdeg(hub), unsigned(2 * count));
  for (int i = 0; i < count; ++i) ASSERT_EQ(g->existEdge(hub, leaves[i]), firstEdges[i]);
  for (int i = 0; i < count; i += 2) g->delEdge(firstEdges[i]);
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(g->existEdge(hub, leaves[i]), i % 2 == 0 ? secondEdges[i] : firstEdges[i]) << i;
  for (int i = 0; i < count; i += 3) g->delNode(leaves[i]);
  for (int i = 0; i < count; ++i) {
    if (i % 3 == 0)
      ASSERT_EQ(g->existEdge(hub, leaves[i]), edge());
    else
      ASSERT_TRUE(g->isElement(g->existEdge(hub, leaves[i])));
  }
  EXPECT_EQ(g->existEdge(leaves[1], hub, false), firstEdges[1]);

  // Deleting the hub itself takes every remaining edge with it.
  g->delNode(hub);
  EXPECT_EQ(g->numberOfEdges(), 0u);
  for (int i = 1; i < count; i += 7) {
    ASSERT_EQ(g->deg(leaves[i]), 0u) << i;
    ASSERT_EQ(g->existEdge(hub, leaves[i], false), edge());
  }
}

// Brute force: on random small multigraphs with deletions, every adjacency answer equals
// what a scan of the edge list gives.
TYPED_TEST(GraphQueries, MatchesBruteForceOnRandomGraphs) {
  std::mt19937 random(2024);
  Graph* g = this->g();
  for (int round = 0; round < 20; ++round) {
    g->clear();
    std::vector<node> nodes;
    for (int i = 0; i < 8; ++i) nodes.push_back(g->addNode());
    std::vector<edge> edges;
    for (int i = 0; i < 25; ++i) edges.push_back(this->addEdge(nodes[random() % 8], nodes[random() % 8]));
    for (int i = 0; i < 6; ++i) g->delEdge(edges[random() % edges.size()]);
    g->delNode(nodes[random() % 8]);

    std::vector<edge> alive;
    for (edge e : edges)
      if (g->isElement(e)) alive.push_back(e);
    ASSERT_EQ(sorted(listOf(g->getEdges())), sorted(alive));
    for (node n : nodes) {
      if (!g->isElement(n)) continue;
      std::vector<edge> out, in;
      std::vector<node> outNodes, inNodes;
      for (edge e : alive) { // edges are added in id order, so this is the adjacency order
        if (g->source(e) == n) {
          out.push_back(e);
          outNodes.push_back(g->target(e));
        }
        if (g->target(e) == n) {
          in.push_back(e);
          inNodes.push_back(g->source(e));
        }
      }
      ASSERT_EQ(listOf(g->getOutEdges(n)), out);
      ASSERT_EQ(listOf(g->getInEdges(n)), in);
      ASSERT_EQ(listOf(g->getOutNodes(n)), outNodes);
      ASSERT_EQ(listOf(g->getInNodes(n)), inNodes);
      ASSERT_EQ(g->deg(n), out.size() + in.size());
      for (node m : nodes) {
        if (!g->isElement(m)) continue;
        edge first;
        for (edge e : out)
          if (g->target(e) == m) {
            first = e;
            break;
          }
        ASSERT_EQ(g->existEdge(n, m), first);
      }
    }
  }
}

// The contiguous adjacency read: offered by the root graph only, and then entry for entry what
// the iterators give (edge and other end, in the node's order) through deletions, reordering,
// reversal and moved ends; a graph that does not offer it leaves the pointers alone.
TYPED_TEST(GraphQueries, AdjacencyEntriesMatchTheIteratorsWhereOffered) {
  std::mt19937 random(77);
  Graph* g = this->g();
  const bool offered = g == this->root();
  for (int round = 0; round < 30; ++round) {
    g->clear();
    std::vector<node> nodes;
    for (int i = 0; i < 7; ++i) nodes.push_back(g->addNode());
    std::vector<edge> edges;
    for (int i = 0; i < 30; ++i) edges.push_back(this->addEdge(nodes[random() % 7], nodes[random() % 7]));
    for (int i = 0; i < 4; ++i) g->delEdge(edges[random() % edges.size()]);
    for (int i = 0; i < 3; ++i) {
      edge e = edges[random() % edges.size()];
      if (!g->isElement(e)) continue;
      if (i == 0)
        g->reverse(e);
      else
        g->setEnds(e, nodes[random() % 7], nodes[random() % 7]);
    }
    node reordered = nodes[random() % 7];
    std::vector<edge> around = listOf(g->getInOutEdges(reordered));
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());
    std::shuffle(around.begin(), around.end(), random);
    if (!around.empty()) g->setEdgeOrder(reordered, around);
    if (round % 3 == 0) g->delNode(nodes[random() % 7]);

    for (node n : nodes) {
      for (bool out : {true, false}) {
        const AdjacencyEntry* sentinel = reinterpret_cast<const AdjacencyEntry*>(&random);
        const AdjacencyEntry* begin = sentinel;
        const AdjacencyEntry* end = sentinel;
        ASSERT_EQ(g->adjacencyEntries(n, out, begin, end), offered);
        if (!offered) {
          EXPECT_EQ(begin, sentinel);
          EXPECT_EQ(end, sentinel);
          continue;
        }
        std::vector<edge> edgesRead;
        std::vector<node> endsRead;
        for (const AdjacencyEntry* a = begin; a != end; ++a) {
          edgesRead.push_back(a->e);
          endsRead.push_back(a->opposite);
        }
        ASSERT_EQ(edgesRead, listOf(out ? g->getOutEdges(n) : g->getInEdges(n))) << round;
        ASSERT_EQ(endsRead, listOf(out ? g->getOutNodes(n) : g->getInNodes(n))) << round;
      }
    }
  }
  // A node that is not in the graph has no entries.
  const AdjacencyEntry* begin = nullptr;
  const AdjacencyEntry* end = nullptr;
  if (g->adjacencyEntries(node(12345), true, begin, end)) { EXPECT_EQ(begin, end); }
}

TYPED_TEST(GraphQueries, IterationSurvivesChangesDuringTheWalk) {
  Graph* g = this->g();
  node a = g->addNode();
  for (int i = 0; i < 5; ++i) this->addEdge(a, g->addNode());
  // Deleting every node met, and adding some, while walking: no crash, no endless loop.
  int visited = 0;
  for (node n : iterate(g->getNodes())) {
    if (n != a) g->delNode(n);
    if (visited++ < 3) g->addNode();
    ASSERT_LT(visited, 100);
  }
  // An adjacency walk is live: deleting while walking may skip edges, never reads past the list.
  for (node n : iterate(g->getNodes()))
    if (n != a) this->addEdge(a, n);
  const unsigned int before = g->outdeg(a);
  unsigned int deleted = 0;
  for (edge e : iterate(g->getOutEdges(a))) {
    g->delEdge(e);
    ASSERT_LT(++deleted, 100u);
  }
  EXPECT_EQ(g->outdeg(a), before - deleted);
}

} // namespace
} // namespace zvr
