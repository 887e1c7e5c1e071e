// The root graph's storage against a plain model of it: adjacency lists in order, first edges
// between two nodes, degrees, through every structural change and across the change of how
// existEdge is answered for a node (a scan of a short list, a hash map for a long one).
#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/StringProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zvr {
namespace {

/// What the root graph must answer, kept in the plainest form.
struct Model {
  // The vectors are indexed by id and never shrink: a deleted element only has its flag cleared.
  // New ids are therefore the next position, and the graph under test must number its elements the
  // same way, without reusing ids.
  std::vector<bool> nodeAlive;
  std::vector<std::pair<node, node>> ends;
  std::vector<bool> edgeAlive;
  std::vector<std::vector<edge>> out, in;

  void addNode() {
    nodeAlive.push_back(true);
    out.emplace_back();
    in.emplace_back();
  }
  // New entries go to the end of both lists. A self-loop enters the out list and the in list of
  // the same node, once each.
  void attach(edge e) {
    out[ends[e.id].first.id].push_back(e);
    in[ends[e.id].second.id].push_back(e);
  }
  // The edge must currently be attached, since the result of the search is erased without a check.
  // Erasing keeps the order of the remaining edges.
  void detach(edge e) {
    auto& o = out[ends[e.id].first.id];
    o.erase(std::find(o.begin(), o.end(), e));
    auto& i = in[ends[e.id].second.id];
    i.erase(std::find(i.begin(), i.end(), e));
  }
  void addEdge(node s, node t) {
    ends.emplace_back(s, t);
    edgeAlive.push_back(true);
    attach(edge(static_cast<unsigned int>(ends.size() - 1)));
  }
  void delEdge(edge e) {
    detach(e);
    edgeAlive[e.id] = false;
  }
  void delNode(node n) {
    // A copy is needed because delEdge changes the lists being walked. A self-loop occurs twice in
    // it, so the flag is tested before each deletion to avoid detaching it a second time.
    std::vector<edge> incident(in[n.id]);
    incident.insert(incident.end(), out[n.id].begin(), out[n.id].end());
    for (edge e : incident)
      if (edgeAlive[e.id]) delEdge(e);
    nodeAlive[n.id] = false;
  }
  void setEnds(edge e, node s, node t) {
    // Setting the ends an edge already has must not move it, whereas any real change sends it to
    // the end of its lists.
    if (ends[e.id] == std::make_pair(s, t)) return;
    detach(e);
    ends[e.id] = {s, t};
    attach(e);
  }
  // A reversed edge goes to the end of its new lists, and so does a self-loop, although its ends
  // stay equal.
  void reverse(edge e) {
    detach(e);
    std::swap(ends[e.id].first, ends[e.id].second);
    attach(e);
  }
  // The slots the given edges hold in each of n's lists are refilled in the given order.
  void setEdgeOrder(node n, const std::vector<edge>& order) {
    // With a list of e0, e1, e2 and the order e2, e0, the slots of e0 and e2 are refilled to give
    // e2, e1, e0, and e1 stays where it is. Edges of the order that are absent from a list are
    // left out of mine, so the number of slots and of edges to place agree.
    for (auto* list : {&out[n.id], &in[n.id]}) {
      std::vector<edge> mine;
      for (edge e : order)
        if (std::find(list->begin(), list->end(), e) != list->end()) mine.push_back(e);
      std::size_t k = 0;
      for (edge& slot : *list)
        if (std::find(mine.begin(), mine.end(), slot) != mine.end()) slot = mine[k++];
    }
  }
  // Among parallel edges the answer is the earliest in the source's out list, so it can change
  // after a reordering or a move. An invalid edge means there is none.
  edge firstEdge(node s, node t) const {
    for (edge e : out[s.id])
      if (ends[e.id].second == t) return e;
    return edge();
  }
};

std::vector<edge> listOf(Iterator<edge>* it) {
  std::vector<edge> result;
  for (edge e : iterate(it)) result.push_back(e);
  return result;
}

// Compares everything the graph can answer with the model, over all pairs of living nodes. The
// ASSERT macros leave only this function, so the caller has to test for a fatal failure itself.
void expectSame(Graph* g, const Model& m, const std::string& where) {
  for (unsigned int s = 0; s < m.nodeAlive.size(); ++s) {
    ASSERT_EQ(g->isElement(node(s)), bool(m.nodeAlive[s])) << where;
    if (!m.nodeAlive[s]) continue;
    ASSERT_EQ(listOf(g->getOutEdges(node(s))), m.out[s]) << where << ", out-edges of " << s;
    ASSERT_EQ(listOf(g->getInEdges(node(s))), m.in[s]) << where << ", in-edges of " << s;
    // A self-loop adds two to the degree, as it is in both lists.
    ASSERT_EQ(g->deg(node(s)), m.out[s].size() + m.in[s].size()) << where;
    for (bool out : {true, false}) {
      // The raw entries must agree with the iterators, edge by edge, and carry the node at the
      // other end: the target for out-edges, the source for in-edges.
      const AdjacencyEntry *begin = nullptr, *end = nullptr;
      ASSERT_TRUE(g->adjacencyEntries(node(s), out, begin, end));
      const std::vector<edge>& expected = out ? m.out[s] : m.in[s];
      ASSERT_EQ(std::size_t(end - begin), expected.size()) << where;
      for (std::size_t k = 0; k < expected.size(); ++k) {
        const std::pair<node, node>& e = m.ends[expected[k].id];
        ASSERT_EQ(begin[k].e, expected[k]) << where;
        ASSERT_EQ(begin[k].opposite, out ? e.second : e.first) << where;
      }
    }
    for (unsigned int t = 0; t < m.nodeAlive.size(); ++t) {
      if (!m.nodeAlive[t]) continue;
      ASSERT_EQ(g->existEdge(node(s), node(t)), m.firstEdge(node(s), node(t))) << where << ": " << s << " -> " << t;
      edge either = m.firstEdge(node(s), node(t));
      // Without direction, an edge s -> t is preferred and t -> s is taken only when there is
      // none.
      if (!either.isValid()) either = m.firstEdge(node(t), node(s));
      ASSERT_EQ(g->existEdge(node(s), node(t), false), either) << where << ": " << s << " -- " << t;
    }
  }
  for (unsigned int e = 0; e < m.edgeAlive.size(); ++e) {
    ASSERT_EQ(g->isElement(edge(e)), bool(m.edgeAlive[e])) << where;
    if (m.edgeAlive[e]) { ASSERT_EQ(g->ends(edge(e)), m.ends[e]) << where; }
  }
}

// Few nodes and many edges, so that nodes pass from short to long lists and back, parallel
// edges abound, and lists move and get compacted inside the shared storage.
TEST(RootStorage, MatchesAPlainModelThroughRandomChanges) {
  for (unsigned int seed = 1; seed <= 6; ++seed) {
    // A fixed seed makes each run draw the same numbers, so a failure reported with its seed and
    // step can be replayed.
    std::mt19937 random(seed);
    std::unique_ptr<Graph> g(newGraph());
    Model m;
    // Picks among the living nodes only and gives an invalid node when none is left, which also
    // avoids a modulo by zero.
    auto anyNode = [&]() -> node {
      std::vector<unsigned int> alive;
      for (unsigned int i = 0; i < m.nodeAlive.size(); ++i)
        if (m.nodeAlive[i]) alive.push_back(i);
      return alive.empty() ? node() : node(alive[random() % alive.size()]);
    };
    auto anyEdge = [&]() -> edge {
      std::vector<unsigned int> alive;
      for (unsigned int i = 0; i < m.edgeAlive.size(); ++i)
        if (m.edgeAlive[i]) alive.push_back(i);
      return alive.empty() ? edge() : edge(alive[random() % alive.size()]);
    };
    for (int i = 0; i < 6; ++i) {
      g->addNode();
      m.addNode();
    }
    for (int step = 0; step < 700; ++step) {
      // Out of 20 draws, 7 add an edge and 2 add a batch, against 3 that delete an edge and 1 that
      // deletes a node, so lists tend to grow. When a guard fails, the draw falls through to a
      // later branch: with no node left, each draw below 14 ends in addNode, and the graph can
      // recover.
      const unsigned int op = random() % 20;
      // Both come from the same set of living nodes, so b is valid whenever a is; the branches
      // test a alone.
      const node a = anyNode(), b = anyNode();
      const edge e = anyEdge();
      std::string what;
      if (op < 7 && a.isValid()) {
        what = "addEdge";
        g->addEdge(a, b);
        m.addEdge(a, b);
      } else if (op < 9 && a.isValid()) {
        what = "addEdges";
        std::vector<std::pair<node, node>> batch;
        // A batch has 0 to 39 edges, so the empty batch is tried too.
        for (unsigned int k = random() % 40; k > 0; --k) batch.emplace_back(anyNode(), anyNode());
        std::vector<edge> added;
        g->addEdges(batch, &added);
        ASSERT_EQ(added.size(), batch.size());
        for (auto& pair : batch) m.addEdge(pair.first, pair.second);
      } else if (op < 12 && e.isValid()) {
        what = "delEdge";
        g->delEdge(e);
        m.delEdge(e);
      } else if (op < 13 && a.isValid()) {
        what = "delNode";
        g->delNode(a);
        m.delNode(a);
      } else if (op < 14) {
        what = "addNode";
        g->addNode();
        m.addNode();
      } else if (op < 16 && e.isValid() && a.isValid()) {
        what = "setEnds";
        g->setEnds(e, a, b);
        m.setEnds(e, a, b);
      } else if (op < 17 && e.isValid()) {
        what = "reverse";
        g->reverse(e);
        m.reverse(e);
      } else if (op < 19 && a.isValid()) {
        what = "setEdgeOrder";
        std::vector<edge> order(m.out[a.id]);
        order.insert(order.end(), m.in[a.id].begin(), m.in[a.id].end());
        // A self-loop was copied from both lists; sorting and removing duplicates leaves each edge
        // once before the shuffle.
        std::sort(order.begin(), order.end());
        order.erase(std::unique(order.begin(), order.end()), order.end());
        std::shuffle(order.begin(), order.end(), random);
        // Only part of the edges is passed, so that the others must keep their places: 5 edges
        // give 3, and 1 edge gives 1.
        order.resize(order.size() / 2 + (order.empty() ? 0 : 1));
        g->setEdgeOrder(a, order);
        m.setEdgeOrder(a, order);
      } else {
        continue;
      }
      expectSame(g.get(), m, "seed " + std::to_string(seed) + ", step " + std::to_string(step) + " (" + what + ")");
      // Stops at the first mismatch, since later steps would only repeat it.
      if (HasFatalFailure()) return;
    }
  }
}

// One node that carries a hundred thousand attributes: each becomes a property of its name
// with the node's value.
TEST(RootStorage, ANodeWithAHundredThousandAttributesLoadsWhole) {
  const int count = 100000;
  std::string text = "digraph { a [";
  // Builds text such as digraph { a [k0="v0", k1="v1"] }, with no comma before the first
  // attribute.
  for (int i = 0; i < count; ++i) text += (i ? ", k" : "k") + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
  text += "] }\n";
  std::string error;
  std::unique_ptr<Graph> g(importDotString(text, error, nullptr, "wide.dot"));
  ASSERT_TRUE(g) << error;
  ASSERT_EQ(g->numberOfNodes(), 1u);
  const node a = g->getOneNode();
  for (int i = 0; i < count; ++i) {
    // The cast gives null both for a missing property and for one of another type, so one check
    // covers both.
    auto* p = dynamic_cast<StringProperty*>(g->getProperty("k" + std::to_string(i)));
    ASSERT_NE(p, nullptr) << i;
    ASSERT_EQ(p->getNodeValue(a), "v" + std::to_string(i));
  }
}

} // namespace
} // namespace zvr
