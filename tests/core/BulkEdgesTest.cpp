// addEdges against addEdge one by one on twin graphs: the same edge ids, the same order of every
// adjacency list, the same existEdge answers, addedEdges, warnings and events. The bulk path
// writes the lists at precomputed places, so a slip in the counting, the moves or the indexing of
// long lists shows up here as one list in the wrong order or one pair answered wrongly.
#include "host/core/Graph.h"
#include "host/core/Observable.h"

#include "EventRecorder.h"
#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zvr {
namespace {

struct BulkCase {
  const char* name;
  unsigned int seed;
  unsigned int nodes;
  unsigned int edgesBefore;   // added one by one before the batches, on both graphs
  unsigned int deletedBefore; // edges then deleted (lists with free room, abandoned places)
  unsigned int nodesDeleted;  // nodes then deleted (holes that pairs may name)
  std::vector<unsigned int> batches; // pair counts of the successive batches
  unsigned int hubShare;      // percent of pairs with node 0 as source (a long, indexed list)
  unsigned int invalidShare;  // percent of pairs with an end that is not a node
  bool observed;              // an observer on both graphs
};

std::ostream& operator<<(std::ostream& out, const BulkCase& c) { return out << c.name; }

std::vector<edge> listOf(Iterator<edge>* it) {
  std::vector<edge> result;
  for (edge e : iterate(it)) result.push_back(e);
  return result;
}

std::vector<node> nodesOf(Iterator<node>* it) {
  std::vector<node> result;
  for (node n : iterate(it)) result.push_back(n);
  return result;
}

/// Every answer of the bulk-built graph `a` equals that of `b`.
void expectSameGraphs(const Graph& a, const Graph& b, unsigned int nodeBound) {
  ASSERT_EQ(a.numberOfNodes(), b.numberOfNodes());
  ASSERT_EQ(a.numberOfEdges(), b.numberOfEdges());
  ASSERT_EQ(nodesOf(a.getNodes()), nodesOf(b.getNodes()));
  const std::vector<edge> edges = listOf(b.getEdges());
  ASSERT_EQ(listOf(a.getEdges()), edges);
  for (edge e : edges) ASSERT_EQ(a.ends(e), b.ends(e)) << "edge " << e.id;
  for (node n : nodesOf(b.getNodes())) {
    ASSERT_EQ(listOf(a.getOutEdges(n)), listOf(b.getOutEdges(n))) << "out-edges of " << n.id;
    ASSERT_EQ(listOf(a.getInEdges(n)), listOf(b.getInEdges(n))) << "in-edges of " << n.id;
    ASSERT_EQ(listOf(a.getInOutEdges(n)), listOf(b.getInOutEdges(n))) << "edges of " << n.id;
    ASSERT_EQ(nodesOf(a.getInOutNodes(n)), nodesOf(b.getInOutNodes(n))) << "neighbours of " << n.id;
    for (bool out : {true, false}) {
      const AdjacencyEntry *aBegin = nullptr, *aEnd = nullptr, *bBegin = nullptr, *bEnd = nullptr;
      ASSERT_TRUE(a.adjacencyEntries(n, out, aBegin, aEnd));
      ASSERT_TRUE(b.adjacencyEntries(n, out, bBegin, bEnd));
      ASSERT_EQ(aEnd - aBegin, bEnd - bBegin) << n.id;
      for (std::ptrdiff_t k = 0; k < bEnd - bBegin; ++k) {
        ASSERT_EQ(aBegin[k].e, bBegin[k].e) << n.id << (out ? " out " : " in ") << k;
        ASSERT_EQ(aBegin[k].opposite, bBegin[k].opposite) << n.id << (out ? " out " : " in ") << k;
      }
    }
  }
  // Every pair of a small graph, the holes and an id past the last node included; in a large
  // one, the ends of every edge both ways and as many pairs drawn at random.
  std::vector<std::pair<node, node>> pairs;
  if (nodeBound <= 100) {
    for (unsigned int s = 0; s <= nodeBound; ++s)
      for (unsigned int t = 0; t <= nodeBound; ++t) pairs.emplace_back(node(s), node(t));
  } else {
    std::mt19937 random(nodeBound);
    for (edge e : edges) {
      pairs.push_back(b.ends(e));
      pairs.emplace_back(b.target(e), b.source(e));
      pairs.emplace_back(node(random() % (nodeBound + 1)), node(random() % (nodeBound + 1)));
    }
  }
  for (const auto& [s, t] : pairs) {
    ASSERT_EQ(a.existEdge(s, t), b.existEdge(s, t)) << s.id << " -> " << t.id;
    ASSERT_EQ(a.existEdge(s, t, false), b.existEdge(s, t, false)) << s.id << " -- " << t.id;
  }
}

class BulkEdges : public ::testing::TestWithParam<BulkCase> {};

TEST_P(BulkEdges, BuildTheSameGraphAsAddEdgeOneByOne) {
  const BulkCase& c = GetParam();
  std::mt19937 random(c.seed);
  std::unique_ptr<Graph> bulk(newGraph()), single(newGraph());
  test::EventRecorder bulkEvents, singleEvents;
  for (Graph* g : {bulk.get(), single.get()}) g->addNodes(c.nodes);

  // The same history on both graphs, one operation at a time.
  auto anyNode = [&]() { return node(random() % c.nodes); };
  for (unsigned int i = 0; i < c.edgesBefore; ++i) {
    const node s = i % 3 == 0 ? node(0) : anyNode(), t = anyNode();
    for (Graph* g : {bulk.get(), single.get()}) g->addEdge(s, t);
  }
  for (unsigned int i = 0; i < c.deletedBefore && c.edgesBefore > 0; ++i) {
    const edge e(random() % c.edgesBefore);
    for (Graph* g : {bulk.get(), single.get()}) g->delEdge(e);
  }
  for (unsigned int i = 0; i < c.nodesDeleted; ++i) {
    const node n(1 + random() % (c.nodes - 1)); // the hub stays
    for (Graph* g : {bulk.get(), single.get()}) g->delNode(n);
  }
  if (c.observed) {
    bulk->addObserver(&bulkEvents);
    single->addObserver(&singleEvents);
  }

  for (unsigned int size : c.batches) {
    std::vector<std::pair<node, node>> ends;
    for (unsigned int i = 0; i < size; ++i) {
      node s = random() % 100 < c.hubShare ? node(0) : anyNode();
      node t = random() % 8 == 0 ? s : anyNode(); // self-loops
      if (random() % 100 < c.invalidShare) (random() % 2 ? s : t) = random() % 2 ? node() : node(c.nodes + 5);
      ends.emplace_back(s, t);
      if (random() % 6 == 0) ends.push_back(ends.back()); // multi-edges
    }
    std::vector<edge> added{edge(12345)}; // appended to, not replaced
    std::vector<edge> expected{edge(12345)};
    test::MessageCapture bulkMessages;
    bulk->addEdges(ends, &added);
    const std::vector<std::string> bulkWarnings = bulkMessages.lines();
    {
      test::MessageCapture singleMessages;
      for (const auto& pair : ends) expected.push_back(single->addEdge(pair.first, pair.second));
      ASSERT_EQ(bulkWarnings, singleMessages.lines());
    }
    ASSERT_EQ(added, expected);
    expectSameGraphs(*bulk, *single, c.nodes);
    if (HasFatalFailure()) return;
    bulk->addEdges({}); // an empty batch changes nothing
    expectSameGraphs(*bulk, *single, c.nodes);
    if (HasFatalFailure()) return;
  }
  // The graphs go on alike after the batches: edges removed and added one by one.
  for (unsigned int i = 0; i < 20 && single->numberOfEdges() > 0; ++i) {
    const std::vector<edge> edges = listOf(single->getEdges());
    const std::vector<node> nodes = nodesOf(single->getNodes());
    const edge e = edges[random() % edges.size()];
    const node s = nodes[random() % nodes.size()], t = nodes[random() % nodes.size()];
    for (Graph* g : {bulk.get(), single.get()}) {
      g->delEdge(e);
      g->addEdge(s, t);
    }
  }
  expectSameGraphs(*bulk, *single, c.nodes);
  EXPECT_EQ(bulkEvents.events, singleEvents.events);
  if (c.observed) {
    EXPECT_FALSE(bulkEvents.events.empty());
    bulk->removeObserver(&bulkEvents);
    single->removeObserver(&singleEvents);
  }
}

INSTANTIATE_TEST_SUITE_P(
    RootGraph, BulkEdges,
    ::testing::Values(
        BulkCase{"into_an_empty_graph", 1, 30, 0, 0, 0, {400}, 0, 0, false},
        BulkCase{"a_hub_crossing_into_the_indexed_pairs", 2, 40, 0, 0, 0, {300}, 30, 0, false},
        BulkCase{"a_hub_indexed_before_the_batch", 3, 40, 200, 0, 0, {300}, 30, 0, false},
        BulkCase{"lists_with_room_left_by_deleted_edges", 4, 25, 300, 150, 0, {60, 200}, 10, 0, false},
        BulkCase{"holes_and_ends_that_are_not_nodes", 5, 30, 100, 20, 6, {250}, 10, 15, false},
        BulkCase{"many_small_batches", 6, 20, 30, 5, 0, {1, 3, 7, 2, 40, 1, 90, 5}, 20, 5, false},
        // Thousands of lists moved by a second batch, after most nodes went: the abandoned
        // places outgrow the live ones and the storage is compacted during the batch.
        BulkCase{"a_second_batch_moving_lists_of_a_thinned_graph", 7, 3000, 9000, 0, 2000, {9000, 9000}, 0, 0, false},
        // Batches below and above a 64th of the node count, which go edge by edge and in bulk.
        BulkCase{"batches_small_and_large_beside_the_graph", 9, 3000, 3000, 100, 10, {10, 30, 60, 500, 5}, 10, 5, false},
        BulkCase{"observed_graphs_get_the_same_events", 8, 30, 100, 10, 3, {200, 50}, 20, 10, true}),
    [](const ::testing::TestParamInfo<BulkCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zvr
