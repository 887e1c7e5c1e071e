/*
 * Tests graphs that contain sub-graphs, and the observers attached to them. A fixture with three
 * levels serves to check how additions travel up to ancestors, how deletions travel down, and how
 * properties are inherited or hidden. The remaining tests build their own graphs and compare
 * recorded events with exact lists, covering destruction, views over a graph, and observers that
 * leave during a delivery. An observer must be removed or outlive what it watches, so the order of
 * declarations and removals matters in these tests.
 */
#include "host/core/Graph.h"
#include "host/core/GraphDecorator.h"
#include "host/core/Properties.h"

#include "EventRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zvr {
namespace {

using test::EventRecorder;
using Strings = std::vector<std::string>;

// Drains the iterator into a vector, so that contents and order can be compared in one
// expectation.
template <typename T> std::vector<T> listOf(Iterator<T>* it) {
  std::vector<T> result;
  for (T x : iterate(it)) result.push_back(x);
  return result;
}

/// root: a -> b -> c, a -> c; child holds a, b and a->b; grandChild holds b.
class Hierarchy : public ::testing::Test {
protected:
  // The child takes in existing nodes before the edge between them, because a sub-graph accepts an
  // edge only when it holds both ends.
  void SetUp() override {
    root.reset(newGraph());
    a = root->addNode();
    b = root->addNode();
    c = root->addNode();
    ab = root->addEdge(a, b);
    bc = root->addEdge(b, c);
    ac = root->addEdge(a, c);
    child = root->addSubGraph(nullptr, "child");
    child->addNode(a);
    child->addNode(b);
    child->addEdge(ab);
    grandChild = child->addSubGraph(nullptr, "grandChild");
    grandChild->addNode(b);
  }
  std::unique_ptr<Graph> root;
  // Plain pointers into the hierarchy: deleting the root also ends its sub-graphs, so only the
  // root is held by a smart pointer.
  Graph *child = nullptr, *grandChild = nullptr;
  node a, b, c;
  edge ab, bc, ac;
};

TEST_F(Hierarchy, StructureOfTheHierarchy) {
  EXPECT_EQ(root->getRoot(), root.get());
  EXPECT_EQ(grandChild->getRoot(), root.get());
  EXPECT_EQ(grandChild->getSuperGraph(), child);
  // The root is its own super-graph, so a walk upwards has to stop there instead of waiting for a
  // null pointer.
  EXPECT_EQ(root->getSuperGraph(), root.get());
  EXPECT_EQ(root->numberOfSubGraphs(), 1u);
  EXPECT_EQ(root->numberOfDescendantGraphs(), 2u);
  EXPECT_TRUE(root->isSubGraph(child));
  // isSubGraph looks at direct children only; the grandchild is found by the descendant functions.
  EXPECT_FALSE(root->isSubGraph(grandChild));
  EXPECT_TRUE(root->isDescendantGraph(grandChild));
  EXPECT_EQ(root->getSubGraph("child"), child);
  EXPECT_EQ(root->getDescendantGraph(grandChild->getId()), grandChild);
  EXPECT_EQ(root->getNthSubGraph(0), child);
  EXPECT_EQ(root->getNthSubGraph(1), nullptr);
  EXPECT_NE(child->getId(), grandChild->getId());
  EXPECT_EQ(root->getId(), 0u);
}

TEST_F(Hierarchy, SubGraphAdjacencyIsFilteredByMembership) {
  EXPECT_EQ(listOf(child->getOutNodes(a)), std::vector<node>{b});
  EXPECT_EQ(child->existEdge(a, c), edge());
  // In the root b has two edges, a -> b and b -> c. The child holds only the first, so the degree
  // there is 1.
  EXPECT_EQ(child->deg(b), 1u);
  EXPECT_FALSE(child->isElement(c));
  EXPECT_FALSE(child->isElement(bc));
  EXPECT_EQ(listOf(grandChild->getInOutNodes(b)), std::vector<node>{});
}

TEST_F(Hierarchy, AddingToASubGraphAddsToItsAncestors) {
  node d = grandChild->addNode();
  EXPECT_TRUE(child->isElement(d));
  EXPECT_TRUE(root->isElement(d));
  // Node a is in the child but not yet in the grandchild, and the edge to d would be refused
  // without this step.
  grandChild->addNode(a);
  edge e = grandChild->addEdge(a, d);
  EXPECT_TRUE(child->isElement(e));
  EXPECT_TRUE(root->isElement(e));
  // An edge whose ends are not in the sub-graph is refused.
  EXPECT_EQ(grandChild->addEdge(a, c), edge());
  // Adding an existing edge follows the same rule: c is not in the grandchild, so the call changes
  // nothing.
  grandChild->addEdge(ac);
  EXPECT_FALSE(grandChild->isElement(ac));
}

TEST_F(Hierarchy, DeletionPropagatesDownwards) {
  EventRecorder childEvents, grandChildEvents;
  child->addObserver(&childEvents);
  grandChild->addObserver(&grandChildEvents);
  child->delNode(b); // from child and grandChild only
  EXPECT_TRUE(root->isElement(b));
  EXPECT_TRUE(root->isElement(ab));
  EXPECT_FALSE(child->isElement(b));
  EXPECT_FALSE(child->isElement(ab));
  EXPECT_FALSE(grandChild->isElement(b));
  // The edge goes before its node, so an observer never sees an edge whose end has already left.
  // The grandchild held b without the edge and reports the node alone.
  EXPECT_EQ(childEvents.events, (Strings{"DEL_EDGE " + std::to_string(ab.id), "DEL_NODE " + std::to_string(b.id)}));
  EXPECT_EQ(grandChildEvents.events, Strings{"DEL_NODE " + std::to_string(b.id)});

  root->delNode(a);
  EXPECT_FALSE(child->isElement(a));
  // b left the child earlier in this test, so removing a from the root empties it.
  EXPECT_EQ(child->numberOfNodes(), 0u);
  // The recorders are local and end before the fixture's graphs, which must not keep pointers to
  // them.
  child->removeObserver(&childEvents);
  grandChild->removeObserver(&grandChildEvents);
}

TEST_F(Hierarchy, DeletingInAllGraphsFromASubGraph) {
  // The second argument asks for deletion in the whole hierarchy. The root then loses b with a ->
  // b and b -> c, and a -> c is the one edge left.
  grandChild->delNode(b, true);
  EXPECT_FALSE(root->isElement(b));
  EXPECT_FALSE(root->isElement(bc));
  EXPECT_EQ(root->numberOfEdges(), 1u);
}

TEST_F(Hierarchy, MovingAnEdgeDropsItFromSubGraphsWithoutItsEnds) {
  // The edge becomes a -> c. As c is not in the child, the edge can no longer belong there, but it
  // stays in the root.
  root->setTarget(ab, c);
  EXPECT_FALSE(child->isElement(ab));
  EXPECT_TRUE(root->isElement(ab));
}

TEST_F(Hierarchy, PropertiesAreInheritedAndHidden) {
  auto* rootLayout = root->getLocalProperty<LayoutProperty>("layout");
  auto* rootSize = root->getLocalProperty<SizeProperty>("size");
  // A local property of the same name as one in the root hides it for the child and everything
  // below; the two are separate objects.
  auto* childSize = child->getLocalProperty<SizeProperty>("size");
  auto* childOnly = child->getLocalProperty<DoubleProperty>("metric");
  EXPECT_NE(rootSize, childSize);
  EXPECT_EQ(grandChild->getProperty("layout"), rootLayout);
  EXPECT_EQ(grandChild->getProperty("size"), childSize);
  EXPECT_EQ(grandChild->getProperty<DoubleProperty>("metric"), childOnly);
  EXPECT_TRUE(grandChild->existProperty("metric"));
  EXPECT_FALSE(grandChild->existLocalProperty("metric"));
  EXPECT_FALSE(root->existProperty("metric"));
  EXPECT_EQ(listOf(child->getLocalProperties()), (Strings{"metric", "size"}));
  EXPECT_EQ(listOf(child->getInheritedProperties()), Strings{"layout"});
  // Local names come first, then the inherited ones that are not hidden, so "size" appears once.
  // The local names are not in order of creation: "size" was created before "metric".
  EXPECT_EQ(listOf(child->getProperties()), (Strings{"metric", "size", "layout"}));
  EXPECT_EQ(listOf(grandChild->getProperties()), (Strings{"metric", "size", "layout"}));
  // The objects follow the order of the names, and the child's own size stands in place of the
  // root's.
  EXPECT_EQ(listOf(child->getObjectProperties()),
            (std::vector<PropertyInterface*>{childOnly, childSize, rootLayout}));
  // getProperty<T> on a name this graph does not know creates a local one.
  auto* created = grandChild->getProperty<IntegerProperty>("shape");
  // The new property belongs to the grandchild itself and not to an ancestor.
  EXPECT_TRUE(grandChild->existLocalProperty("shape"));
  EXPECT_EQ(created->getGraph(), grandChild);
  // With another type it answers null and creates nothing.
  EXPECT_EQ(grandChild->getProperty<ColorProperty>("layout"), nullptr);
  // A typed request must not hide the inherited layout behind a new property of another type.
  EXPECT_FALSE(grandChild->existLocalProperty("layout"));
}

TEST_F(Hierarchy, DeletingAPropertyNotifiesAndDeletesIt) {
  auto* metric = child->getLocalProperty<DoubleProperty>("metric");
  EventRecorder graphEvents, propertyEvents;
  child->addObserver(&graphEvents);
  metric->addObserver(&propertyEvents);
  EXPECT_TRUE(child->canDeleteProperty(child, metric));
  // A graph may delete only a property it holds itself, and the root does not have this one.
  EXPECT_FALSE(child->canDeleteProperty(root.get(), metric));
  child->delLocalProperty("metric");
  child->delLocalProperty("metric"); // absent now: nothing
  EXPECT_FALSE(child->existProperty("metric"));
  // There is one pair of events although two deletions were requested, since the second found
  // nothing to delete.
  EXPECT_EQ(graphEvents.events, (Strings{"BEFORE_DEL_LOCAL_PROPERTY", "AFTER_DEL_LOCAL_PROPERTY"}));
  EXPECT_EQ(propertyEvents.events, Strings{"DELETE"});
  // Only the graph needs this removal. The property was destroyed along with its list of
  // observers, so metric must not be used here.
  child->removeObserver(&graphEvents);
}

TEST_F(Hierarchy, DeletingASubGraphMovesItsChildrenUp) {
  EventRecorder rootEvents;
  root->addObserver(&rootEvents);
  // Only the child is destroyed. The grandchild is handed to the root as the same object, so its
  // pointer and its nodes stay valid.
  root->delSubGraph(child);
  EXPECT_EQ(root->numberOfSubGraphs(), 1u);
  EXPECT_EQ(root->getNthSubGraph(0), grandChild);
  EXPECT_EQ(grandChild->getSuperGraph(), root.get());
  EXPECT_TRUE(grandChild->isElement(b));
  // This destroys the grandchild as well, and its pointer must not be used afterwards.
  root->delAllSubGraphs(grandChild);
  EXPECT_EQ(root->numberOfSubGraphs(), 0u);
  EXPECT_EQ(rootEvents.events.size(), 2u);
  root->removeObserver(&rootEvents);
}

TEST_F(Hierarchy, SelectionAndCloneSubGraphs) {
  BooleanProperty selection(root.get());
  selection.setNodeValue(c, true);
  // The selection names c and the edge a -> b, whose ends are added with it: three nodes, but one
  // edge. The edges b -> c and a -> c stay out although their ends are present, because they were
  // not selected.
  selection.setEdgeValue(ab, true); // brings its ends
  Graph* selected = root->addSubGraph(&selection, "selected");
  EXPECT_EQ(selected->getName(), "selected");
  EXPECT_EQ(selected->numberOfNodes(), 3u);
  EXPECT_EQ(selected->numberOfEdges(), 1u);
  // The clone holds the same elements as the child and is placed below it, not beside it.
  Graph* clone = child->addCloneSubGraph("clone");
  EXPECT_EQ(clone->numberOfNodes(), 2u);
  EXPECT_TRUE(clone->isElement(ab));
  EXPECT_EQ(clone->getSuperGraph(), child);
}

// Observers of a graph hear of its end while its properties can still be read.
class ReadsPropertyOnDelete : public Observer {
public:
  void treatEvent(const Event& event) override {
    // The recorded value comes from the destruction event alone; earlier events would otherwise
    // overwrite seen.
    if (event.type() != Event::DELETED) return;
    auto* graph = dynamic_cast<Graph*>(event.sender());
    auto* layout = dynamic_cast<LayoutProperty*>(graph->getProperty("layout"));
    // Coord(-1, -1, -1) marks a property that is already gone, which keeps it distinct from the
    // default (0, 0, 0) of a property that exists.
    seen = layout != nullptr ? layout->getNodeValue(node(0)) : Coord(-1, -1, -1);
  }
  Coord seen;
};

TEST(GraphLifetime, ObserversAreToldBeforeThePropertiesGo) {
  Graph* graph = newGraph();
  node n = graph->addNode();
  graph->getLocalProperty<LayoutProperty>("layout")->setNodeValue(n, Coord(3, 4, 5));
  Graph* sub = graph->addSubGraph();
  // The sub-graph gets a layout of its own, with default values. Its observer must therefore read
  // (0, 0, 0); reading (3, 4, 5) would mean that this layout had gone first and the root's was
  // found instead.
  sub->getLocalProperty<LayoutProperty>("layout");
  ReadsPropertyOnDelete observer, subObserver;
  graph->addObserver(&observer);
  sub->addObserver(&subObserver);
  EventRecorder propertyEvents;
  graph->getProperty("layout")->addObserver(&propertyEvents);
  // Deleted by hand while the observers are still in scope, so that they can be told and then
  // inspected. They need no removal, as the graph ends before them.
  delete graph;
  EXPECT_EQ(observer.seen, Coord(3, 4, 5));
  EXPECT_EQ(subObserver.seen, Coord(0, 0, 0));
  EXPECT_EQ(propertyEvents.events, Strings{"DELETE"});
}

TEST(GraphLifetime, DeletedNodesLoseTheirValuesInRegisteredProperties) {
  std::unique_ptr<Graph> graph(newGraph());
  node a = graph->addNode(), b = graph->addNode();
  auto* flags = graph->getLocalProperty<BooleanProperty>("flags");
  flags->setNodeValue(a, true);
  flags->setNodeValue(b, true);
  // The deletion has to reach the properties registered in the graph; otherwise a would still be
  // listed with its value of true.
  graph->delNode(a);
  EXPECT_EQ(listOf(flags->getNonDefaultValuatedNodes()), std::vector<node>{b});
}

// A decorator whose root is itself, as a view over a graph may be.
class SelfRootedView : public GraphDecorator {
public:
  using GraphDecorator::GraphDecorator;
  // A decorator that passed a question on to its root would call itself without end here, so the
  // answers have to come from the decorated graph.
  Graph* getRoot() const override { return const_cast<SelfRootedView*>(this); }
};

TEST(GraphDecoratorTest, ForwardsAndAnswersRootQuestionsWithoutRecursion) {
  std::unique_ptr<Graph> graph(newGraph());
  node n = graph->addNode();
  auto* metric = graph->getLocalProperty<DoubleProperty>("metric");
  auto* view = new SelfRootedView(graph.get());
  EXPECT_EQ(view->getId(), graph->getId());
  EXPECT_TRUE(view->isElement(n));
  EXPECT_EQ(view->getProperty("metric"), metric);
  EXPECT_EQ(view->getProperty<DoubleProperty>("metric"), metric);
  EXPECT_TRUE(view->canDeleteProperty(graph.get(), metric));
  EXPECT_FALSE(view->canDeleteProperty(view, nullptr));
  EventRecorder events;
  // One recorder watches both the view and the graph, so a destruction passed on to the graph
  // would show up as a second "DELETE".
  view->addObserver(&events);
  graph->addObserver(&events);
  delete view;
  EXPECT_EQ(events.events, Strings{"DELETE"}); // the view's end, not the graph's
  // The recorder was declared after the graph and is destroyed before it, so it has to be taken
  // off first.
  graph->removeObserver(&events);
  EXPECT_TRUE(graph->isElement(n));
}

TEST(GraphEvents, StructureChangesAreNotifiedInOrder) {
  std::unique_ptr<Graph> graph(newGraph());
  EventRecorder events;
  graph->addObserver(&events);
  node a = graph->addNode();
  node b = graph->addNode();
  edge e = graph->addEdge(a, b);
  graph->reverse(e);
  // This turns the edge into a self-loop on a. Deleting a must then report the edge once, although
  // it is in both of the node's lists.
  graph->setEnds(e, a, a);
  graph->setEnds(e, a, a); // no change, no event
  graph->delNode(a);
  graph->delNode(a); // absent: no event
  graph->addEdge(a, b); // refused: no event
  EXPECT_EQ(events.events, (Strings{"ADD_NODE 0", "ADD_NODE 1", "ADD_EDGE 0", "REVERSE_EDGE 0", "BEFORE_SET_ENDS 0",
                                    "AFTER_SET_ENDS 0", "DEL_EDGE 0", "DEL_NODE 0"}));
  graph->removeObserver(&events);
}

/// Removes itself from the graph on the first event it receives, and another observer too.
class LeavesOnFirstEvent : public Observer {
public:
  void treatEvent(const Event& event) override {
    // Counted before leaving, so a value of 1 after two additions proves that the second was not
    // delivered.
    ++received;
    auto* graph = dynamic_cast<Graph*>(event.sender());
    graph->removeObserver(this);
    // The other observer is still waiting for the same event. Removed now, it must not receive it,
    // which is why the test expects it to have recorded nothing.
    if (other != nullptr) graph->removeObserver(other);
  }
  Observer* other = nullptr;
  int received = 0;
};

TEST(GraphEvents, ObserversMayLeaveDuringDelivery) {
  std::unique_ptr<Graph> graph(newGraph());
  LeavesOnFirstEvent first;
  EventRecorder second;
  first.other = &second;
  graph->addObserver(&first);
  graph->addObserver(&second);
  graph->addObserver(&first); // added once only
  EXPECT_EQ(graph->countObservers(), 2u);
  graph->addNode();
  graph->addNode();
  EXPECT_EQ(first.received, 1);
  EXPECT_TRUE(second.events.empty());
  EXPECT_EQ(graph->countObservers(), 0u);
  // The slots they left are gone once the delivery ended: nobody is told of later changes, and
  // a sender no longer builds events for them.
  EXPECT_FALSE(graph->hasObservers());
}

// An observer of destruction alone hears nothing of the changes (and makes the senders build
// no event for them) but is told of the destruction in its place among the others; removed, it
// is told nothing.
TEST(GraphEvents, DeletionObserversHearOnlyTheDestruction) {
  // Declared before the observers, which keep a reference to it, and before the graph, whose
  // destruction still writes into it.
  std::vector<int> told;
  class Told : public Observer {
  public:
    Told(int number, std::vector<int>& told) : number(number), told(told) {}
    // A destruction is noted as the negative number, so a single list shows both who was told and
    // of what.
    void treatEvent(const Event& event) override { told.push_back(event.type() == Event::DELETED ? -number : number); }
    int number;
    std::vector<int>& told;
  };
  // These outlive the inner block: the graph is destroyed at its end and notifies those still
  // attached.
  Told one(1, told), two(2, told), three(3, told), gone(4, told);
  {
    std::unique_ptr<Graph> graph(newGraph());
    graph->addDeletionObserver(&one);
    graph->addDeletionObserver(&gone);
    EXPECT_FALSE(graph->hasObservers());
    graph->addNode();
    EXPECT_TRUE(told.empty());
    graph->addObserver(&two);
    graph->addDeletionObserver(&three);
    graph->addObserver(&three); // already there: stays an observer of destruction alone
    graph->removeObserver(&gone);
    EXPECT_TRUE(graph->hasObservers());
    // The count includes both kinds of observers, here one, two and three, whereas hasObservers
    // looks only for those that want changes.
    EXPECT_EQ(graph->countObservers(), 3u);
    graph->addNode();
    EXPECT_EQ(told, (std::vector<int>{2}));
    graph->removeObserver(&two);
    EXPECT_FALSE(graph->hasObservers());
    // Added again, two takes the last place, after three. The destruction is therefore told in the
    // order one, three, two, which gives -1, -3, -2.
    graph->addObserver(&two);
  }
  EXPECT_EQ(told, (std::vector<int>{2, -1, -3, -2}));
}

/// Notes its number in a shared list on every event; may remove observers when told.
class Numbered : public Observer {
public:
  Numbered(int number, std::vector<int>& told) : number(number), told(told) {}
  void treatEvent(const Event& event) override {
    // Noted before the removals, so an observer that removes itself still counts as told for this
    // event.
    told.push_back(number);
    for (Observer* o : toRemove) dynamic_cast<Graph*>(event.sender())->removeObserver(o);
    // Emptied after use, so the removals happen during one delivery only.
    toRemove.clear();
  }
  int number;
  std::vector<int>& told;
  std::vector<Observer*> toRemove;
};

// Few observers and many (past the size where the observable indexes them), removed between
// and during deliveries: the order stays the order of addition, each is told once, and one
// added again comes last.
TEST(GraphEvents, ObserversStayInTheirOrderThroughRemovals) {
  // 5 stays with few observers and 60 goes past the size where they are indexed; both must behave
  // alike.
  for (int count : {5, 60}) {
    std::unique_ptr<Graph> graph(newGraph());
    std::vector<int> told;
    std::vector<std::unique_ptr<Numbered>> observers;
    for (int i = 0; i < count; ++i) {
      observers.push_back(std::make_unique<Numbered>(i, told));
      graph->addObserver(observers.back().get());
      graph->addObserver(observers.back().get()); // once only
    }
    // Takes away 0, 3, 6 and so on before any delivery. With 5 observers, 1, 2 and 4 are left.
    for (int i = 0; i < count; i += 3) graph->removeObserver(observers[i].get());
    // Observer 1 is now the first to be told. It removes 2 before its turn, so with 5 observers
    // the list is 1, 4.
    observers[1]->toRemove = {observers[2].get(), observers[1].get()}; // a later one, then itself
    graph->addNode();
    std::vector<int> expected;
    for (int i = 0; i < count; ++i)
      if (i % 3 != 0 && i != 2) expected.push_back(i);
    EXPECT_EQ(told, expected) << count << " observers";

    graph->addObserver(observers[0].get()); // back, at the end
    told.clear();
    graph->addNode();
    // Observer 1 removed itself in the first delivery, after being told. With 5 observers the
    // second delivery gives 4, 0, as 0 came back at the end.
    expected.erase(std::remove(expected.begin(), expected.end(), 1), expected.end());
    expected.push_back(0);
    EXPECT_EQ(told, expected) << count << " observers";
    EXPECT_EQ(graph->countObservers(), expected.size());
    // Some of these have already left, and removing them again must change nothing. The others
    // have to go now, because the observers are destroyed before the graph.
    for (auto& o : observers) graph->removeObserver(o.get());
    EXPECT_FALSE(graph->hasObservers());
    EXPECT_EQ(graph->countObservers(), 0u);
  }
}

} // namespace
} // namespace zvr
