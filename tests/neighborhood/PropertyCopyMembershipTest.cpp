// A same-graph property assignment copies what the source's walk of its non-default values
// lists (for an unnamed source: only the elements of its graph), whether it copies the storage
// at once or value by value. The cases below put the source's stored indices and the graph's
// element lists out of step in the ways the overlay meets (a view changed after the values were
// written, values erased, values for elements that are gone) and check each copy against that walk.
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/core/ColorProperty.h"
#include "host/core/Graph.h"
#include "host/core/GraphDecorator.h"
#include "host/core/LayoutProperty.h"
#include "host/core/StringProperty.h"
#include "tests/core/EventRecorder.h"
#include "tests/neighborhood/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using zvr::Color;
using zvr::ColorProperty;
using zvr::Coord;
using zvr::edge;
using zvr::Graph;
using zvr::LayoutProperty;
using zvr::node;
using zvr::StringProperty;
using viewtest::drain;

/// A decorator that hides the nodes of odd id (and their edges) of the graph it wraps, and keeps
/// no element array of its own.
class EvenNodesView : public zvr::GraphDecorator {
public:
  using GraphDecorator::GraphDecorator;
  bool isElement(const node n) const override { return n.id % 2 == 0 && graph_component->isElement(n); }
  bool isElement(const edge e) const override {
    return graph_component->isElement(e) && isElement(source(e)) && isElement(target(e));
  }
  zvr::Iterator<node>* getNodes() const override {
    std::vector<node> kept;
    for (node n : drain(graph_component->getNodes()))
      if (isElement(n)) kept.push_back(n);
    return new zvr::CopyIterator<node, std::vector<node>>(std::move(kept));
  }
  zvr::Iterator<edge>* getEdges() const override {
    std::vector<edge> kept;
    for (edge e : drain(graph_component->getEdges()))
      if (isElement(e)) kept.push_back(e);
    return new zvr::CopyIterator<edge, std::vector<edge>>(std::move(kept));
  }
};

/// The properties under test, all written alike: values kept inline (colour, coordinate) and by
/// pointer (text). A value is made from an index k; none equals a default.
struct Sources {
  explicit Sources(Graph* g, const std::string& name = "") : colours(g, name), layout(g, name, false), labels(g, name) {
    colours.setAllNodeValue(Color(1, 2, 3, 4));
    colours.setAllEdgeValue(Color(5, 6, 7, 8));
    labels.setAllEdgeValue("edge");
  }
  void set(node n, unsigned int k) {
    colours.setNodeValue(n, colour(k));
    layout.setNodeValue(n, Coord(float(k) + 1.f, 2.f * float(k), 1.f));
    labels.setNodeValue(n, "v" + std::to_string(k));
  }
  void set(edge e, unsigned int k) {
    colours.setEdgeValue(e, colour(k));
    layout.setEdgeValue(e, {Coord(float(k), 1.f, 0.f)});
    labels.setEdgeValue(e, "v" + std::to_string(k));
  }
  /// Writes each property's default at x, which erases x's own value.
  void reset(node n) {
    colours.setNodeValue(n, colours.getNodeDefaultValue());
    layout.setNodeValue(n, layout.getNodeDefaultValue());
    labels.setNodeValue(n, labels.getNodeDefaultValue());
  }
  void reset(edge e) {
    colours.setEdgeValue(e, colours.getEdgeDefaultValue());
    layout.setEdgeValue(e, layout.getEdgeDefaultValue());
    labels.setEdgeValue(e, labels.getEdgeDefaultValue());
  }
  ColorProperty colours;
  LayoutProperty layout;
  StringProperty labels;

private:
  static Color colour(unsigned int k) { return Color(k % 256, (k / 256) % 256, 9, 255); }
};

/// A root graph with its shown graph (a neighbourhood view, a sub-graph or a decorator) and the
/// sources made on the shown graph.
struct World {
  std::unique_ptr<Graph> root;
  Graph* sub = nullptr;
  std::unique_ptr<NodeNeighborhoodView> view;
  std::unique_ptr<EvenNodesView> evenNodes;
  Graph* shown = nullptr;
  std::unique_ptr<Sources> sources;
  std::vector<node> nodes; // of the root, by id
  std::vector<edge> edges;

  /// `n` nodes, each from the second on joined to two random earlier ones: neighbourhoods whose
  /// walk order is not the order of ids.
  void makeRoot(unsigned int n) {
    root.reset(zvr::newGraph());
    for (unsigned int i = 0; i < n; ++i) nodes.push_back(root->addNode());
    std::mt19937 rng(13);
    for (unsigned int i = 1; i < n; ++i)
      for (int j = 0; j < 2; ++j) edges.push_back(root->addEdge(nodes[i], nodes[rng() % i]));
  }
  void showView(node centre, unsigned int dist) {
    view.reset(new NodeNeighborhoodView(root.get(), centre, NodeNeighborhoodView::IN_OUT_NEIGHBORS, dist));
    shown = view.get();
  }
  /// A sub-graph of the nodes whose id is not a multiple of 3, and of the edges between them.
  void showSubGraph() {
    sub = root->addSubGraph();
    for (node n : nodes)
      if (n.id % 3 != 0) sub->addNode(n);
    for (edge e : edges)
      if (sub->isElement(root->source(e)) && sub->isElement(root->target(e))) sub->addEdge(e);
    shown = sub;
  }
  void makeSources(const std::string& name = "") { sources.reset(new Sources(shown, name)); }
  /// Writes a value for every element of the shown graph, in getNodes()/getEdges() order, or
  /// in the reverse order; `skip(k)` writes the default instead for the k-th element.
  void fill(bool reverse = false, const std::function<bool(unsigned int)>& skip = nullptr) {
    std::vector<node> ns = drain(shown->getNodes());
    std::vector<edge> es = drain(shown->getEdges());
    if (reverse) {
      std::reverse(ns.begin(), ns.end());
      std::reverse(es.begin(), es.end());
    }
    for (unsigned int k = 0; k < ns.size(); ++k) {
      if (skip && skip(k))
        sources->reset(ns[k]);
      else
        sources->set(ns[k], ns[k].id);
    }
    for (unsigned int k = 0; k < es.size(); ++k) {
      if (skip && skip(k))
        sources->reset(es[k]);
      else
        sources->set(es[k], es[k].id + 7);
    }
  }
  /// Values for root elements the shown graph does not hold (up to `count` of each kind).
  void writeStrays(unsigned int count) {
    unsigned int written = 0;
    for (node n : nodes)
      if (written < count && !shown->isElement(n)) {
        sources->set(n, 1000 + n.id);
        ++written;
      }
    written = 0;
    for (edge e : edges)
      if (written < count && !shown->isElement(e)) {
        sources->set(e, 2000 + e.id);
        ++written;
      }
  }
};

struct CopyCase {
  const char* name;
  std::function<void(World&)> build;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

// A 400-node graph: a view at distance 2 holds a small part of the ids (sparse storage).
void sparseView(World& w, unsigned int dist) {
  w.makeRoot(400);
  w.showView(w.nodes[5], dist);
  w.makeSources();
}

/// Every `skipEvery`-th element (from the second) written first with the default (not stored),
/// then a stray value, then values for the skipped elements `rewriteEvery` apart: they follow an
/// index that is not an element.
void skippedThenWrittenAfterAStray(World& w, unsigned int dist, unsigned int skipEvery, unsigned int rewriteEvery) {
  sparseView(w, dist);
  w.fill(false, [skipEvery](unsigned int k) { return k % skipEvery == 1; });
  w.writeStrays(1);
  std::vector<node> ns = drain(w.shown->getNodes());
  std::vector<edge> es = drain(w.shown->getEdges());
  for (unsigned int k = 1; k < ns.size(); k += rewriteEvery) w.sources->set(ns[k], 3000 + k);
  for (unsigned int k = 1; k < es.size(); k += rewriteEvery) w.sources->set(es[k], 4000 + k);
}

const CopyCase copyCases[] = {
    {"ViewFilledInListOrder", [](World& w) { sparseView(w, 2); w.fill(); }},
    {"ViewFilledInReverseOrder", [](World& w) { sparseView(w, 2); w.fill(true); }},
    {"ViewWithDefaultValuedWrites",
     [](World& w) {
       sparseView(w, 2);
       w.fill(false, [](unsigned int k) { return k % 3 == 1; });
     }},
    {"ViewWithStrayValuesFirst",
     [](World& w) {
       sparseView(w, 2);
       w.writeStrays(3);
       w.fill();
     }},
    {"ViewWithStrayValuesLast",
     [](World& w) {
       sparseView(w, 2);
       w.fill();
       w.writeStrays(1);
     }},
    {"ViewSkippedElementsWrittenAfterAStray", [](World& w) { skippedThenWrittenAfterAStray(w, 2, 3, 6); }},
    {"ViewManySkippedElementsWrittenAfterAStray", [](World& w) { skippedThenWrittenAfterAStray(w, 3, 2, 4); }},
    {"ViewGrownThenShrunkAndRefilled",
     // The wheel out and back: the values of the ring that left follow those that stay.
     [](World& w) {
       sparseView(w, 1);
       w.fill();
       w.view->updateWithDistance(2);
       w.fill();
       w.view->updateWithDistance(1);
       w.fill();
     }},
    {"LimitedViewShrunkAndRefilled",
     // A limit keeps the first nodes found and the edges between them.
     [](World& w) {
       w.makeRoot(400);
       w.view.reset(new NodeNeighborhoodView(w.root.get(), w.nodes[5], NodeNeighborhoodView::IN_OUT_NEIGHBORS, 3,
                                             false, "", 9));
       w.shown = w.view.get();
       w.makeSources();
       w.fill();
       w.view->updateWithDistance(1);
       w.fill();
     }},
    {"ViewShrunkAfterWrites",
     [](World& w) {
       sparseView(w, 3);
       w.fill();
       w.view->updateWithDistance(1);
     }},
    {"ViewShrunkAndRefilled",
     [](World& w) {
       sparseView(w, 2);
       w.fill();
       w.view->updateWithDistance(1);
       w.fill();
     }},
    {"ViewGrownAndRefilled",
     [](World& w) {
       sparseView(w, 1);
       w.fill();
       w.view->updateWithDistance(2);
       w.fill();
     }},
    {"ErasesReorderTheValues",
     [](World& w) {
       sparseView(w, 2);
       w.fill();
       std::vector<node> ns = drain(w.shown->getNodes());
       std::vector<edge> es = drain(w.shown->getEdges());
       for (size_t i = 1; i < ns.size(); i += 4) w.sources->reset(ns[i]);
       for (size_t i = 1; i < es.size(); i += 4) w.sources->reset(es[i]);
     }},
    {"ErasesMoveAStrayValueForward",
     [](World& w) {
       sparseView(w, 2);
       w.fill();
       w.writeStrays(1);
       std::vector<node> ns = drain(w.shown->getNodes());
       std::vector<edge> es = drain(w.shown->getEdges());
       w.sources->reset(ns[1]);
       w.sources->reset(es[1]);
     }},
    {"DenseViewWithStrayValue",
     // 40 nodes: the view holds most ids, so values are kept densely, by increasing id.
     [](World& w) {
       w.makeRoot(40);
       w.showView(w.nodes[0], 2);
       w.makeSources();
       w.fill();
       w.writeStrays(1);
     }},
    {"DenseViewFilled",
     [](World& w) {
       w.makeRoot(40);
       w.showView(w.nodes[0], 3);
       w.makeSources();
       w.fill();
     }},
    {"NamedSourceKeepsStrayValues",
     [](World& w) {
       w.makeRoot(400);
       w.showView(w.nodes[5], 2);
       w.makeSources("named");
       w.fill();
       w.writeStrays(2);
     }},
    {"SubGraphFilledInListOrder",
     [](World& w) {
       w.makeRoot(120);
       w.showSubGraph();
       w.makeSources();
       w.fill();
     }},
    {"SubGraphLosesElementsAfterWrites",
     // The removals also reorder the sub-graph's lists.
     [](World& w) {
       w.makeRoot(120);
       w.showSubGraph();
       w.makeSources();
       w.fill();
       w.sub->delNode(w.nodes[4]);
       w.sub->delEdge(drain(w.sub->getEdges())[3]);
     }},
    {"DecoratorHidingElementsOfItsGraph",
     // A decorator narrows its graph's membership: the wrapped graph's lists must not serve it.
     [](World& w) {
       w.makeRoot(120);
       w.showSubGraph();
       w.evenNodes.reset(new EvenNodesView(w.sub));
       w.shown = w.sub;
       std::unique_ptr<Sources> onSub(new Sources(w.evenNodes.get()));
       w.sources = std::move(onSub);
       w.fill(); // every element of the sub-graph, odd ids included
       w.shown = w.evenNodes.get();
     }},
};

/// The events an observed destination of `source` receives: the two defaults, then one write per
/// element the source's walk lists, in its order.
std::vector<std::string> expectedEvents(const std::vector<node>& ns, const std::vector<edge>& es) {
  std::vector<std::string> events = {"BEFORE_SET_ALL_NODE_VALUE", "AFTER_SET_ALL_NODE_VALUE",
                                     "BEFORE_SET_ALL_EDGE_VALUE", "AFTER_SET_ALL_EDGE_VALUE"};
  for (node n : ns) {
    events.push_back("BEFORE_SET_NODE_VALUE " + std::to_string(n.id));
    events.push_back("AFTER_SET_NODE_VALUE " + std::to_string(n.id));
  }
  for (edge e : es) {
    events.push_back("BEFORE_SET_EDGE_VALUE " + std::to_string(e.id));
    events.push_back("AFTER_SET_EDGE_VALUE " + std::to_string(e.id));
  }
  return events;
}

/// Copies `source` into an unobserved and an observed property of its graph (both holding older
/// values first) and checks both against the source's walk, on every id of the root.
template <class P> void expectCopiesFollowTheWalk(const P& source, const World& w, const char* what) {
  SCOPED_TRACE(what);
  const std::vector<node> walkNodes = drain(source.getNonDefaultValuatedNodes());
  const std::vector<edge> walkEdges = drain(source.getNonDefaultValuatedEdges());
  std::vector<bool> listedNode(w.nodes.size()), listedEdge(w.edges.size());
  for (node n : walkNodes) listedNode[n.id] = true;
  for (edge e : walkEdges) listedEdge[e.id] = true;

  Graph* g = source.getGraph();
  P quiet(g), watched(g);
  for (P* p : {&quiet, &watched}) {
    p->setNodeValue(w.nodes[2], source.getNodeValue(w.nodes[3]));
    p->setEdgeValue(w.edges[2], source.getEdgeValue(w.edges[3]));
  }
  zvr::test::EventRecorder recorder;
  watched.addObserver(&recorder);
  quiet = source;
  watched = source;
  watched.removeObserver(&recorder);

  for (const P* copy : {&quiet, &watched}) {
    SCOPED_TRACE(copy == &quiet ? "unobserved copy" : "observed copy");
    EXPECT_EQ(copy->getNodeDefaultValue(), source.getNodeDefaultValue());
    EXPECT_EQ(copy->getEdgeDefaultValue(), source.getEdgeDefaultValue());
    for (node n : w.nodes)
      EXPECT_EQ(copy->getNodeValue(n), listedNode[n.id] ? source.getNodeValue(n) : source.getNodeDefaultValue())
          << "node " << n.id;
    for (edge e : w.edges)
      EXPECT_EQ(copy->getEdgeValue(e), listedEdge[e.id] ? source.getEdgeValue(e) : source.getEdgeDefaultValue())
          << "edge " << e.id;
  }
  EXPECT_EQ(recorder.events, expectedEvents(walkNodes, walkEdges));
}

class PropertyCopyMembership : public ::testing::TestWithParam<CopyCase> {};

TEST_P(PropertyCopyMembership, CopyHoldsWhatTheWalkLists) {
  World w;
  GetParam().build(w);
  ASSERT_NE(w.sources, nullptr);
  expectCopiesFollowTheWalk(w.sources->colours, w, "colours");
  expectCopiesFollowTheWalk(w.sources->layout, w, "layout");
  expectCopiesFollowTheWalk(w.sources->labels, w, "labels");
}

/// The ids among `all` that `g` holds, in increasing order.
template <class T> std::vector<T> members(const Graph* g, const std::vector<T>& all) {
  std::vector<T> in;
  for (T x : all)
    if (g->isElement(x)) in.push_back(x);
  return in;
}
template <class T> std::vector<T> sorted(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The element arrays a graph hands out are its getNodes()/getEdges() lists as they are now,
// and hold every element and nothing else (what the copy relies on).
TEST_P(PropertyCopyMembership, ElementArraysHoldExactlyTheElements) {
  World w;
  GetParam().build(w);
  const node* firstNode = nullptr;
  const node* lastNode = nullptr;
  const edge* firstEdge = nullptr;
  const edge* lastEdge = nullptr;
  const bool hasNodes = w.shown->nodeArray(firstNode, lastNode);
  const bool hasEdges = w.shown->edgeArray(firstEdge, lastEdge);
  EXPECT_EQ(hasNodes, w.evenNodes == nullptr);
  EXPECT_EQ(hasEdges, w.evenNodes == nullptr);
  if (hasNodes) {
    const std::vector<node> listed(firstNode, lastNode);
    EXPECT_EQ(listed, drain(w.shown->getNodes()));
    EXPECT_EQ(sorted(listed), members(w.shown, w.nodes));
  }
  if (hasEdges) {
    const std::vector<edge> listed(firstEdge, lastEdge);
    EXPECT_EQ(listed, drain(w.shown->getEdges()));
    EXPECT_EQ(sorted(listed), members(w.shown, w.edges));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyCopyMembership, ::testing::ValuesIn(copyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A property of a neighbourhood view reserves its sparse table for the view's own elements: the
// view reports its underlying graph's counts, so the room comes from its element arrays. A
// decorator without arrays reports the large graph's counts and asks for no room.
TEST(PropertySparseRoom, AViewOfALargeGraphGivesRoomForItsOwnElements) {
  World w;
  w.makeRoot(4000);
  w.showView(w.nodes[3], 3);
  const std::size_t viewNodes = drain(w.view->getNodes()).size(), viewEdges = drain(w.view->getEdges()).size();
  ASSERT_GE(viewNodes, 64u) << "a view large enough to be worth room";
  ASSERT_LE(viewNodes * 8, w.nodes.size()) << "and much smaller than its graph";
  const node inView = drain(w.view->getNodes()).back();
  const edge edgeInView = drain(w.view->getEdges()).back();
  EXPECT_EQ(zvr::internal::sparseRoomFor(w.view.get(), inView.id, true), viewNodes);
  EXPECT_EQ(zvr::internal::sparseRoomFor(w.view.get(), edgeInView.id, false), viewEdges);
  EvenNodesView evenNodes(w.root.get());
  EXPECT_EQ(zvr::internal::sparseRoomFor(&evenNodes, inView.id, true), 0u);
  EXPECT_EQ(zvr::internal::sparseRoomFor(&evenNodes, edgeInView.id, false), 0u);
}

} // namespace
