/*
 * Tests the typed properties that attach values to the nodes and edges of a graph: text
 * conversion, change events, copying, ordering, walks over non-default values, registration and
 * meta values. Small cases use a fixture with a four-node path, while the storage cases build
 * graphs of hundreds to many thousands of nodes. An event recorder attached to a property serves
 * two ends: it checks which events a write sends, and it forces an assignment to go value by
 * value. The storage tests use the second effect, comparing an observed copy with an unobserved
 * one that must end in the same state.
 */
#include "host/core/DataSet.h"
#include "host/core/Graph.h"
#include "host/core/Properties.h"

#include "EventRecorder.h"
#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace zvr {
namespace {

using test::EventRecorder;
using Strings = std::vector<std::string>;

/// A graph of four nodes and three edges, ids 0..3 and 0..2.
class PropertyFixture : public ::testing::Test {
protected:
  // A new graph hands out ids from 0 upwards, so nodes[i] has id i; the expected event texts such
  // as "BEFORE_SET_NODE_VALUE 1" depend on that. The edges form the path 0-1-2-3.
  void SetUp() override {
    graph.reset(newGraph());
    for (int i = 0; i < 4; ++i) nodes.push_back(graph->addNode());
    edges.push_back(graph->addEdge(nodes[0], nodes[1]));
    edges.push_back(graph->addEdge(nodes[1], nodes[2]));
    edges.push_back(graph->addEdge(nodes[2], nodes[3]));
  }
  std::unique_ptr<Graph> graph;
  std::vector<node> nodes;
  std::vector<edge> edges;
};

// Drains the iterator and sorts the result, so expectations built on it do not depend on the order
// of the walk. Use `listed` below where the order itself is under test.
template <typename T> std::vector<T> collect(Iterator<T>* it) {
  std::vector<T> result;
  for (T x : iterate(it)) result.push_back(x);
  std::sort(result.begin(), result.end());
  return result;
}

TEST_F(PropertyFixture, NewColourPropertyIsOpaqueBlack) {
  ColorProperty colors(graph.get());
  EXPECT_EQ(colors.getNodeValue(nodes[2]), Color(0, 0, 0, 255));
  EXPECT_EQ(colors.getEdgeValue(edges[1]), Color(0, 0, 0, 255));
  EXPECT_EQ(colors.getNodeDefaultStringValue(), "(0,0,0,255)");
  EXPECT_EQ(colors.getEdgeDefaultStringValue(), "(0,0,0,255)");
  EXPECT_EQ(colors.getTypename(), "color");
}

// ---- text access -------------------------------------------------------------------------

struct TextCase {
  const char* name;
  // Builds the property under test; the test takes ownership of the result.
  std::function<PropertyInterface*(Graph*)> make;
  std::string text;     // given to setNodeStringValue
  // Selects the branch of the test; readBack is not looked at when this is false.
  bool converts;
  std::string readBack; // expected getNodeStringValue after a successful set
};
// Found by the test framework through argument-dependent lookup, so a failing row is shown by its
// name and not as a dump of its bytes.
void PrintTo(const TextCase& row, std::ostream* os) { *os << row.name; }

class PropertyText : public PropertyFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(PropertyText, ConvertsOrChangesNothing) {
  const TextCase& row = GetParam();
  std::unique_ptr<PropertyInterface> prop(row.make(graph.get()));
  // Taken before the write, so a refused text can be shown to have left the old value in place.
  const std::string before = prop->getNodeStringValue(nodes[1]);
  EventRecorder recorder;
  prop->addObserver(&recorder);
  EXPECT_EQ(prop->setNodeStringValue(nodes[1], row.text), row.converts);
  if (row.converts) {
    EXPECT_EQ(prop->getNodeStringValue(nodes[1]), row.readBack);
    EXPECT_EQ(recorder.events, (Strings{"BEFORE_SET_NODE_VALUE 1", "AFTER_SET_NODE_VALUE 1"}));
  } else {
    EXPECT_EQ(prop->getNodeStringValue(nodes[1]), before);
    EXPECT_TRUE(recorder.events.empty());
    // The same text must also be refused by the other three setters. The event list is checked
    // again afterwards, because a refusal has to come before the first notification and not
    // between a BEFORE and an AFTER.
    EXPECT_FALSE(prop->setEdgeStringValue(edges[0], row.text));
    EXPECT_FALSE(prop->setAllNodeStringValue(row.text));
    EXPECT_FALSE(prop->setAllEdgeStringValue(row.text));
    EXPECT_TRUE(recorder.events.empty());
  }
  // The recorder is declared after the property and so is destroyed first, while the property
  // sends one more event when it is destroyed.
  prop->removeObserver(&recorder);
}

PropertyInterface* makeBool(Graph* g) { return new BooleanProperty(g); }
PropertyInterface* makeColor(Graph* g) { return new ColorProperty(g); }
PropertyInterface* makeDouble(Graph* g) { return new DoubleProperty(g); }
PropertyInterface* makeInt(Graph* g) { return new IntegerProperty(g); }
PropertyInterface* makeString(Graph* g) { return new StringProperty(g); }
PropertyInterface* makeSize(Graph* g) { return new SizeProperty(g); }
PropertyInterface* makeLayout(Graph* g) { return new LayoutProperty(g); }

// The rows come in pairs of accepted and refused forms. Blanks around a word are skipped but other
// trailing text is an error, a colour needs exactly four parts, and 256 and -1 fall just outside
// the channel range 0 to 255. Accepted values read back in one fixed form, so "(255, 0, 10, 128)"
// loses its blanks. The names become part of the test names and must therefore be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyText,
    ::testing::Values(TextCase{"BoolTrue", makeBool, "true", true, "true"},
                      TextCase{"BoolUpperCase", makeBool, " TRUE ", true, "true"},
                      TextCase{"BoolWord", makeBool, "maybe", false, ""},
                      TextCase{"BoolTrailing", makeBool, "true x", false, ""},
                      TextCase{"ColorFull", makeColor, "(255, 0, 10, 128)", true, "(255,0,10,128)"},
                      TextCase{"ColorThreeParts", makeColor, "(1,2,3)", false, ""},
                      TextCase{"ColorOutOfRange", makeColor, "(256,0,0,0)", false, ""},
                      TextCase{"ColorNegative", makeColor, "(-1,0,0,0)", false, ""},
                      TextCase{"DoubleValue", makeDouble, "0.1", true, "0.1"},
                      TextCase{"DoubleText", makeDouble, "abc", false, ""},
                      TextCase{"IntValue", makeInt, "-42", true, "-42"},
                      TextCase{"IntFraction", makeInt, "1.5", false, ""},
                      TextCase{"StringAnything", makeString, "any (text)", true, "any (text)"},
                      TextCase{"SizeValue", makeSize, "(2,3,4)", true, "(2,3,4)"},
                      TextCase{"SizeOpen", makeSize, "(2,3", false, ""},
                      TextCase{"LayoutValue", makeLayout, "(1.5,-2,0)", true, "(1.5,-2,0)"},
                      TextCase{"LayoutEmpty", makeLayout, "", false, ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(PropertyFixture, EdgeBendListsReadBackTheirText) {
  LayoutProperty layout(graph.get());
  EXPECT_EQ(layout.getEdgeDefaultStringValue(), "()");
  EXPECT_TRUE(layout.setEdgeStringValue(edges[0], "((1,2,3), (4,5,6))"));
  EXPECT_EQ(layout.getEdgeValue(edges[0]), (std::vector<Coord>{Coord(1, 2, 3), Coord(4, 5, 6)}));
  EXPECT_EQ(layout.getEdgeStringValue(edges[0]), "((1,2,3),(4,5,6))");
  // A list that breaks off is refused as a whole: the complete first point is not stored, and the
  // two earlier bends remain.
  EXPECT_FALSE(layout.setEdgeStringValue(edges[0], "((1,2,3),"));
  EXPECT_EQ(layout.getEdgeValue(edges[0]).size(), 2u);
}

// ---- notifications -----------------------------------------------------------------------

TEST_F(PropertyFixture, EveryWriteIsNotifiedAndDestructionToo) {
  // Made on the heap so that the test can delete it while the recorder is still alive and see the
  // final DELETE event.
  auto* layout = new LayoutProperty(graph.get());
  EventRecorder recorder;
  layout->addObserver(&recorder);
  layout->setNodeValue(nodes[2], Coord(1, 1, 1));
  layout->setEdgeValue(edges[1], {Coord(2, 2, 2)});
  layout->setAllNodeValue(Coord(5, 5, 5));
  layout->setAllEdgeValue({});
  // Erasing has no event of its own; it shows up as an ordinary write to node 3.
  layout->erase(nodes[3]);
  delete layout;
  EXPECT_EQ(recorder.events, (Strings{"BEFORE_SET_NODE_VALUE 2", "AFTER_SET_NODE_VALUE 2", "BEFORE_SET_EDGE_VALUE 1",
                                      "AFTER_SET_EDGE_VALUE 1", "BEFORE_SET_ALL_NODE_VALUE", "AFTER_SET_ALL_NODE_VALUE",
                                      "BEFORE_SET_ALL_EDGE_VALUE", "AFTER_SET_ALL_EDGE_VALUE",
                                      "BEFORE_SET_NODE_VALUE 3", "AFTER_SET_NODE_VALUE 3", "DELETE"}));
}

TEST_F(PropertyFixture, TheInvalidElementTakesNoValue) {
  DoubleProperty metric(graph.get());
  EventRecorder recorder;
  metric.addObserver(&recorder);
  test::MessageCapture messages;
  // A default-constructed node or edge is the invalid element. Each of the two writes gives one
  // message and no event, and reading the invalid node yields the default.
  metric.setNodeValue(node(), 3.0);
  metric.setEdgeValue(edge(), 3.0);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(messages.lines().size(), 2u);
  EXPECT_EQ(metric.getNodeValue(node()), 0.0);
  // A refused write must not disturb the property: valid elements still take values afterwards.
  metric.setNodeValue(nodes[0], 1.0);
  EXPECT_EQ(metric.getNodeValue(nodes[0]), 1.0);
  metric.removeObserver(&recorder);
}

// ---- copy ----------------------------------------------------------------------------------

TEST_F(PropertyFixture, CopyOfOneElement) {
  // In the element copies below, the first argument is the element written in the destination and
  // the second the element read from the source. The two may differ, so a value can move from node
  // 0 to node 2.
  BooleanProperty source(graph.get()), destination(graph.get());
  source.setNodeValue(nodes[0], true);

  // ifNotDefault with a source holding the default: refused, destination unchanged.
  destination.setNodeValue(nodes[3], true);
  EXPECT_FALSE(destination.copy(nodes[3], nodes[1], &source, true));
  EXPECT_TRUE(destination.getNodeValue(nodes[3]));
  // Without ifNotDefault the default is copied.
  EXPECT_TRUE(destination.copy(nodes[3], nodes[1], &source, false));
  EXPECT_FALSE(destination.getNodeValue(nodes[3]));
  // A value of its own is copied either way.
  EXPECT_TRUE(destination.copy(nodes[2], nodes[0], &source, true));
  EXPECT_TRUE(destination.getNodeValue(nodes[2]));

  source.setEdgeValue(edges[2], true);
  EXPECT_TRUE(destination.copy(edges[0], edges[2], &source, true));
  EXPECT_TRUE(destination.getEdgeValue(edges[0]));
  // Edge 1 holds the default in the source, so ifNotDefault refuses it just as it does for nodes.
  EXPECT_FALSE(destination.copy(edges[1], edges[1], &source, true));

  // Null and properties of another type are refused without change.
  ColorProperty colors(graph.get());
  EXPECT_FALSE(destination.copy(nodes[2], nodes[0], nullptr));
  EXPECT_FALSE(destination.copy(nodes[2], nodes[0], &colors));
  EXPECT_FALSE(destination.copy(edges[0], edges[0], &colors));
  // Node 2 still holds the true copied earlier, which shows that the refused calls wrote nothing.
  EXPECT_TRUE(destination.getNodeValue(nodes[2]));
  destination.copy(static_cast<PropertyInterface*>(nullptr));
  destination.copy(&colors);
  EXPECT_TRUE(destination.getNodeValue(nodes[2]));
}

// ---- compare -------------------------------------------------------------------------------

TEST_F(PropertyFixture, CompareOrdersValues) {
  ColorProperty colors(graph.get());
  colors.setNodeValue(nodes[0], Color(255, 0, 0, 255));
  colors.setNodeValue(nodes[1], Color(0, 255, 0, 255));
  colors.setNodeValue(nodes[2], Color(255, 0, 0, 255));
  colors.setNodeValue(nodes[3], Color(255, 0, 0, 254));
  // Channels are compared in order, red first: 255 against 0 decides here, whatever green holds.
  EXPECT_EQ(colors.compare(nodes[0], nodes[1]), 1);
  EXPECT_EQ(colors.compare(nodes[1], nodes[0]), -1);
  EXPECT_EQ(colors.compare(nodes[0], nodes[2]), 0);
  EXPECT_EQ(colors.compare(nodes[3], nodes[0]), -1); // alpha decides last

  BooleanProperty flags(graph.get());
  flags.setEdgeValue(edges[1], true);
  // For booleans false sorts before true; edges 0 and 2 were never written and compare equal
  // through the default.
  EXPECT_EQ(flags.compare(edges[0], edges[1]), -1);
  EXPECT_EQ(flags.compare(edges[1], edges[0]), 1);
  EXPECT_EQ(flags.compare(edges[0], edges[2]), 0);

  DoubleProperty metric(graph.get());
  metric.setNodeValue(nodes[0], -1.0);
  // Node 1 has no value of its own, so -1.0 is compared with the default 0.0.
  EXPECT_EQ(metric.compare(nodes[0], nodes[1]), -1);
}

// ---- assignment ----------------------------------------------------------------------------

/// Counts the calls of the assignment hook.
class CountingColorProperty : public ColorProperty {
public:
  using ColorProperty::ColorProperty;
  using ColorProperty::operator=;
  // Goes up by one for a whole assignment, not for each element copied, and stays at 0 when a
  // property is assigned to itself.
  int hookCalls = 0;

protected:
  void clone_handler(const AbstractProperty<ColorType, ColorType>&) override { ++hookCalls; }
};

TEST_F(PropertyFixture, AssignmentOnTheSameGraphCopiesDefaultsAndValues) {
  ColorProperty source(graph.get());
  source.setAllNodeValue(Color(1, 1, 1, 1));
  source.setAllEdgeValue(Color(2, 2, 2, 2));
  source.setNodeValue(nodes[1], Color(9, 9, 9, 9));
  source.setEdgeValue(edges[2], Color(8, 8, 8, 8));

  CountingColorProperty target(graph.get());
  target.setNodeValue(nodes[0], Color(7, 7, 7, 7)); // overwritten by the default
  EventRecorder recorder;
  target.addObserver(&recorder);
  // Uses the base class operator brought in by the using-declaration. The operator that the
  // compiler declares for the derived class would otherwise hide it and not accept a plain
  // ColorProperty.
  target = source;
  target.removeObserver(&recorder);

  EXPECT_EQ(target.getNodeDefaultValue(), Color(1, 1, 1, 1));
  EXPECT_EQ(target.getEdgeDefaultValue(), Color(2, 2, 2, 2));
  EXPECT_EQ(target.getNodeValue(nodes[0]), Color(1, 1, 1, 1));
  EXPECT_EQ(target.getNodeValue(nodes[1]), Color(9, 9, 9, 9));
  EXPECT_EQ(target.getEdgeValue(edges[2]), Color(8, 8, 8, 8));
  EXPECT_EQ(target.hookCalls, 1);
  // The order matters: setting all values replaces individual ones, so both defaults have to be
  // written first. If node 1 got its Color(9, 9, 9, 9) before the node default, that value would
  // be lost.
  EXPECT_EQ(recorder.events, (Strings{"BEFORE_SET_ALL_NODE_VALUE", "AFTER_SET_ALL_NODE_VALUE",
                                      "BEFORE_SET_ALL_EDGE_VALUE", "AFTER_SET_ALL_EDGE_VALUE",
                                      "BEFORE_SET_NODE_VALUE 1", "AFTER_SET_NODE_VALUE 1", "BEFORE_SET_EDGE_VALUE 2",
                                      "AFTER_SET_EDGE_VALUE 2"}));
}

// Keeps the order in which the iterator yields its elements, unlike `collect`, because two copies
// are required to list their elements alike.
template <class ITERATOR> auto listed(ITERATOR* it) {
  std::vector<decltype(it->next())> result;
  for (auto x : iterate(it)) result.push_back(x);
  return result;
}

/// An unobserved copy ends as the observed one stored it: the same elements listed in the same
/// order, the same node storage state, range and count.
template <class PROPERTY> void expectStoredAlike(PROPERTY& quiet, PROPERTY& watched) {
  EXPECT_EQ(listed(quiet.getNonDefaultValuatedNodes()), listed(watched.getNonDefaultValuatedNodes()));
  EXPECT_EQ(listed(quiet.getNonDefaultValuatedEdges()), listed(watched.getNonDefaultValuatedEdges()));
  // Equal values alone do not prove equal storage, since a dense and a sparse container can answer
  // every read alike. The internals are compared for nodes only; edges are covered by their
  // listing above.
  EXPECT_EQ(quiet.nodeStorage().getState(), watched.nodeStorage().getState());
  EXPECT_EQ(quiet.nodeStorage().getMinIndex(), watched.nodeStorage().getMinIndex());
  EXPECT_EQ(quiet.nodeStorage().getMaxIndex(), watched.nodeStorage().getMaxIndex());
  EXPECT_EQ(quiet.nodeStorage().numberOfNonDefaultValues(), watched.nodeStorage().numberOfNonDefaultValues());
}

// An unobserved target copies the storage at once; it must end exactly as an observed one,
// which is written value by value (the same values, listed in the same order): in the dense and
// sparse states, for values kept inline and by pointer, and when the source holds values for
// elements its graph no longer has (which the copy leaves out, keeping its state decisions).
struct UnobservedAssignmentCase {
  const char* name;
  unsigned int stride; // between the nodes given a value: 1 keeps the storage dense
  bool strayValue;     // a value left for a node removed from the source's graph
  bool farStray;       // and one for a node far away that its graph never had
};

void PrintTo(const UnobservedAssignmentCase& c, std::ostream* os) { *os << c.name; }
class UnobservedAssignment : public ::testing::TestWithParam<UnobservedAssignmentCase> {};

TEST_P(UnobservedAssignment, EndsAsTheValueByValueCopy) {
  const UnobservedAssignmentCase& c = GetParam();
  std::unique_ptr<Graph> root(newGraph());
  std::vector<node> all;
  // 400 nodes joined in a path by 399 edges. All of them are put into a sub-graph too, so that a
  // node can later leave the sub-graph while the root keeps it.
  for (int i = 0; i < 400; ++i) all.push_back(root->addNode());
  std::vector<edge> edges;
  for (int i = 0; i + 1 < 400; ++i) edges.push_back(root->addEdge(all[i], all[i + 1]));
  Graph* sub = root->addSubGraph();
  for (node n : all) sub->addNode(n);
  for (edge e : edges) sub->addEdge(e);

  // The colours have a node default and the labels an edge default of their own, so copying the
  // defaults is covered on both sides.
  ColorProperty colours(sub);
  StringProperty labels(sub);
  colours.setAllNodeValue(Color(1, 2, 3, 4));
  labels.setAllEdgeValue("edge");
  // Stride 1 fills all 400 nodes; stride 37 fills only 0, 37, ... 370, which is 11 of them.
  for (unsigned int i = 0; i < all.size(); i += c.stride) {
    // The remainder keeps the channel within a byte: node 300 gets red 44. The other channels
    // differ from the default Color(1, 2, 3, 4), so each write counts as a non-default value.
    colours.setNodeValue(all[i], Color(i % 256, 5, 6, 7));
    labels.setNodeValue(all[i], "n" + std::to_string(i));
  }
  for (unsigned int i = 0; i < edges.size(); i += c.stride) {
    colours.setEdgeValue(edges[i], Color(8, i % 256, 9, 10));
    labels.setEdgeValue(edges[i], "e" + std::to_string(i));
  }
  if (c.strayValue) {
    sub->delNode(all[0]); // its edge goes too
    // Written after the removal, so the source holds a value for a node that its graph no longer
    // has. The copies have to leave it out.
    colours.setNodeValue(all[0], Color(99, 99, 99, 99));
    labels.setNodeValue(all[0], "stray");
  }
  if (c.farStray) {
    root->addNodes(100000);
    // The last of the nodes just added to the root: 399 + 100000 = 100399. One value there
    // stretches the range of stored ids from 400 to about 100000, which makes the source storage
    // sparse whatever the stride.
    const node far(all.back().id + 100000);
    colours.setNodeValue(far, Color(98, 98, 98, 98));
    labels.setNodeValue(far, "far stray");
  }

  ColorProperty quietColours(sub), watchedColours(sub);
  StringProperty quietLabels(sub), watchedLabels(sub);
  EventRecorder recorder;
  // Being observed is the only difference between the two copies of a pair, and it makes the
  // assignment write value by value. The recorded events themselves are not examined.
  watchedColours.addObserver(&recorder);
  watchedLabels.addObserver(&recorder);
  quietColours = colours;
  watchedColours = colours;
  quietLabels = labels;
  watchedLabels = labels;
  watchedColours.removeObserver(&recorder);
  watchedLabels.removeObserver(&recorder);

  EXPECT_EQ(quietColours.getNodeDefaultValue(), watchedColours.getNodeDefaultValue());
  EXPECT_EQ(quietLabels.getEdgeDefaultValue(), watchedLabels.getEdgeDefaultValue());
  // Goes through all 400 original nodes, including one removed from the sub-graph, so a stray
  // value that reached only one of the copies would show up.
  for (node n : all) {
    EXPECT_EQ(quietColours.getNodeValue(n), watchedColours.getNodeValue(n)) << n.id;
    EXPECT_EQ(quietLabels.getNodeValue(n), watchedLabels.getNodeValue(n)) << n.id;
  }
  for (edge e : edges) {
    EXPECT_EQ(quietColours.getEdgeValue(e), watchedColours.getEdgeValue(e)) << e.id;
    EXPECT_EQ(quietLabels.getEdgeValue(e), watchedLabels.getEdgeValue(e)) << e.id;
  }
  expectStoredAlike(quietColours, watchedColours);
  expectStoredAlike(quietLabels, watchedLabels);
  // The copy is a property of its own: changing it leaves the source alone.
  quietLabels.setNodeValue(all[1], "changed");
  // With stride 1 node 1 had the label "n1"; with stride 37 it was skipped and still reads as the
  // default.
  EXPECT_EQ(labels.getNodeValue(all[1]), c.stride == 1 ? "n1" : "");
}

INSTANTIATE_TEST_SUITE_P(Storage, UnobservedAssignment,
                         ::testing::Values(UnobservedAssignmentCase{"Dense", 1, false, false},
                                           UnobservedAssignmentCase{"Sparse", 37, false, false},
                                           UnobservedAssignmentCase{"DenseWithStrayValue", 1, true, false},
                                           UnobservedAssignmentCase{"SparseWithStrayValue", 37, true, false},
                                           // The source sparse only for the far value; its copy
                                           // goes dense (colours) as the writes do.
                                           UnobservedAssignmentCase{"DenseWithFarStray", 1, true, true},
                                           UnobservedAssignmentCase{"SparseWithFarStray", 37, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unobserved copy of a sparse fill takes the whole storage at once when the stored ids are
// the start of the graph's element array (checked as two sequences), and otherwise falls back
// to the membership walk: either way it must end as the observed, value-by-value copy, listing
// the same elements in the same order.
struct ViewCopyCase {
  const char* name;
  unsigned int filled;  // of the sub-graph's nodes and edges, in their order, the first `filled`
  bool reversed;        // filled in the reverse order
  bool strayAtTheEnd;   // then a value for a node of the root outside the sub-graph
};
void PrintTo(const ViewCopyCase& c, std::ostream* os) { *os << c.name; }
class ViewCopy : public ::testing::TestWithParam<ViewCopyCase> {};

TEST_P(ViewCopy, EndsAsTheValueByValueCopy) {
  const ViewCopyCase& c = GetParam();
  std::unique_ptr<Graph> root(newGraph());
  root->addNodes(20000);
  BooleanProperty selection(root.get());
  // Picks every 61st node from 7 up to 7 + 299 * 61 = 18246. These 300 nodes among 20000 are thin
  // enough for sparse storage.
  for (unsigned int k = 0; k < 300; ++k) selection.setNodeValue(node(7 + k * 61), true);
  for (unsigned int k = 0; k + 1 < 300; ++k) {
    // Both ends of each edge are selected nodes, so the 299 edges can belong to the sub-graph made
    // from the selection.
    const edge e = root->addEdge(node(7 + k * 61), node(7 + (k + 1) * 61));
    selection.setEdgeValue(e, true);
  }
  Graph* sub = root->addSubGraph(&selection);
  std::vector<node> nodes;
  std::vector<edge> edges;
  // The order is read from the sub-graph and not assumed, since the fill has to follow the graph's
  // own element order for the whole-storage copy to apply.
  for (node n : iterate(sub->getNodes())) nodes.push_back(n);
  for (edge e : iterate(sub->getEdges())) edges.push_back(e);
  // A `filled` of 1000 exceeds both counts and means everything. The minimum keeps resize from
  // growing the vectors, which would append invalid elements.
  nodes.resize(std::min<std::size_t>(nodes.size(), c.filled));
  edges.resize(std::min<std::size_t>(edges.size(), c.filled));
  if (c.reversed) {
    std::reverse(nodes.begin(), nodes.end());
    std::reverse(edges.begin(), edges.end());
  }
  ColorProperty source(sub);
  // Alpha 3 differs from the default's 255, so no value written here can coincide with the default
  // and drop out of the storage.
  for (node n : nodes) source.setNodeValue(n, Color(n.id % 251, 1, 2, 3));
  for (edge e : edges) source.setEdgeValue(e, Color(4, e.id % 251, 5, 6));
  // Node 8 is not of the form 7 + 61 * k, so it exists in the root but not in the sub-graph.
  // Written last, it breaks the match with the element array only at the end of the fill.
  if (c.strayAtTheEnd) source.setNodeValue(node(8), Color(9, 9, 9, 9));
  // A precondition of the test: with dense storage the copy of a sparse fill would not be
  // exercised at all.
  ASSERT_EQ(source.nodeStorage().getState(), MutableContainer<Color>::HASH);

  ColorProperty quiet(sub), watched(sub);
  EventRecorder recorder;
  watched.addObserver(&recorder);
  quiet = source;
  watched = source;
  watched.removeObserver(&recorder);
  expectStoredAlike(quiet, watched);
  // Reads every id of the root and not just those of the sub-graph, so a value copied by mistake
  // for an outside node is found. ASSERT stops at the first difference and avoids thousands of
  // reports.
  for (unsigned int i = 0; i < 20000; ++i) ASSERT_EQ(quiet.getNodeValue(node(i)), watched.getNodeValue(node(i))) << i;
  // The stray value is not the copy's: only the sub-graph's elements are copied.
  EXPECT_EQ(quiet.getNodeValue(node(8)), Color(0, 0, 0, 255));
}

// The first two rows meet the condition for taking the storage at once: the stored ids are the
// first 300 or 120 of the sub-graph. Reversing the fill breaks the sequence from its start, and
// the stray breaks it after the last regular element; those rows have to fall back to the walk.
INSTANTIATE_TEST_SUITE_P(Fills, ViewCopy,
                         ::testing::Values(ViewCopyCase{"WholeViewInOrder", 1000, false, false},
                                           ViewCopyCase{"StartOfTheViewInOrder", 120, false, false},
                                           ViewCopyCase{"WholeViewReversed", 1000, true, false},
                                           ViewCopyCase{"InOrderThenAStray", 1000, false, true},
                                           ViewCopyCase{"StartInOrderThenAStray", 120, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A colour property filled with its graph's nodes ends in the state the same writes give a bare
// container, with every value: the room a sub-graph of a much larger graph asks for changes no
// state decision. Going sparse at the first write instead would leave the "third" rows sparse
// (their density, between the limit and 1.5 times it, keeps either state). The room is asked
// only where the graph is small against the one above it.
struct ViewFillCase {
  const char* name;
  unsigned int rootNodes;
  unsigned int first, stride, count; // the sub-graph's nodes: first, first + stride, ...
  bool shuffled;                     // filled in a random order, not by increasing id
  bool onRoot;                       // the property is the root's, on those nodes
  // The storage state expected after the last write, HASH for sparse or VECT for dense.
  int state;
  // Whether extra room is expected to be asked for; the amount is then the number of nodes in the
  // sub-graph.
  bool room;
};
void PrintTo(const ViewFillCase& row, std::ostream* os) { *os << row.name; }

// Exposes the inherited node container for reading, so that its state can be set against that of a
// bare container.
class InspectedColors : public ColorProperty {
public:
  using ColorProperty::ColorProperty;
  const MutableContainer<Color>& nodeStorage() const { return nodeProperties; }
};

class ViewFill : public ::testing::TestWithParam<ViewFillCase> {};

TEST_P(ViewFill, EndsInTheStateOfTheSameWritesWithoutRoom) {
  const ViewFillCase& row = GetParam();
  std::unique_ptr<Graph> root(newGraph());
  root->addNodes(row.rootNodes);
  std::vector<node> chosen;
  BooleanProperty selection(root.get());
  for (unsigned int k = 0; k < row.count; ++k) {
    chosen.push_back(node(row.first + k * row.stride));
    selection.setNodeValue(chosen.back(), true);
  }
  // The root case keeps the same chosen nodes and the same writes, and changes only the graph to
  // which the property belongs.
  Graph* sub = row.onRoot ? root.get() : root->addSubGraph(&selection);
  // The fixed seed gives the same order in each run; the state reached can depend on that order,
  // so a varying one could make the rows unstable.
  if (row.shuffled) std::shuffle(chosen.begin(), chosen.end(), std::mt19937(3));

  // Checked on its own before any value is written, using the node that will be filled first.
  EXPECT_EQ(internal::sparseRoomFor(sub, chosen.front().id, true), row.room ? sub->numberOfNodes() : 0u);
  InspectedColors colors(sub);
  // Takes the same writes in the same order but knows no graph, so it shows the state decisions
  // made without room.
  MutableContainer<Color> bare;
  for (node n : chosen) {
    const Color c(n.id % 251, 1, 2, 3);
    colors.setNodeValue(n, c);
    bare.set(n.id, c);
  }
  const MutableContainer<Color>& stored = colors.nodeStorage();
  // The fixed expectation comes first. Comparing with the bare container alone would still pass if
  // both changed their decision in the same way.
  EXPECT_EQ(int(stored.getState()), row.state);
  EXPECT_EQ(stored.getState(), bare.getState());
  EXPECT_EQ(stored.getMinIndex(), bare.getMinIndex());
  EXPECT_EQ(stored.getMaxIndex(), bare.getMaxIndex());
  EXPECT_EQ(stored.numberOfNonDefaultValues(), row.count);
  for (node n : chosen) ASSERT_EQ(colors.getNodeValue(n), Color(n.id % 251, 1, 2, 3)) << n.id;
  // The id after the first one was written only when the nodes are contiguous. With first 7 and
  // stride 47, node 8 lies between two chosen nodes and must read as the default.
  EXPECT_EQ(colors.getNodeValue(node(row.first + 1)), row.stride == 1 ? Color((row.first + 1) % 251, 1, 2, 3)
                                                                       : Color(0, 0, 0, 255));
}

// Both "Third" rows store the same 10000 ids, 0 to 29997 in steps of 3, yet one ends dense and the
// other sparse: at that density the state depends on the order of the writes. The scattered rows
// have one value in 47 ids or fewer and end sparse, while the contiguous row is dense although its
// ids start at 50000.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewFill,
    ::testing::Values(
        ViewFillCase{"ScatteredFewOfMany", 100000, 7, 47, 2000, true, false, MutableContainer<Color>::HASH, true},
        ViewFillCase{"ContiguousFewOfMany", 100000, 50000, 1, 2000, false, false, MutableContainer<Color>::VECT, true},
        ViewFillCase{"ThirdInOrder", 100000, 0, 3, 10000, false, false, MutableContainer<Color>::VECT, true},
        ViewFillCase{"ThirdShuffled", 100000, 0, 3, 10000, true, false, MutableContainer<Color>::HASH, true},
        // Too few nodes to be worth room; half of the graph is not "much smaller".
        ViewFillCase{"SmallSubGraph", 100000, 11, 997, 40, true, false, MutableContainer<Color>::HASH, false},
        ViewFillCase{"HalfOfTheGraph", 4000, 0, 2, 2000, false, false, MutableContainer<Color>::VECT, false},
        // The root graph has no larger graph above it.
        ViewFillCase{"OnTheRoot", 100000, 7, 47, 2000, true, true, MutableContainer<Color>::HASH, false}),
    [](const ::testing::TestParamInfo<ViewFillCase>& info) { return std::string(info.param.name); });

TEST_F(PropertyFixture, SelfAssignmentChangesNothing) {
  CountingColorProperty colors(graph.get());
  colors.setNodeValue(nodes[1], Color(9, 9, 9, 9));
  EventRecorder recorder;
  colors.addObserver(&recorder);
  // An assignment writes the defaults before the individual values, so going ahead with source and
  // target the same could wipe node 1 before it was read. The operator and `copy` must both stop
  // before the first event and the hook.
  colors = colors;
  colors.copy(&colors);
  colors.removeObserver(&recorder);
  EXPECT_EQ(colors.hookCalls, 0);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(colors.getNodeValue(nodes[1]), Color(9, 9, 9, 9));
}

TEST_F(PropertyFixture, AssignmentAcrossGraphsCopiesOnlySharedElementsAndKeepsDefaults) {
  // The target lives on a sub-graph holding nodes 1, 2 and the edge between them; the source on
  // a sibling sub-graph holding nodes 2, 3 and their edge.
  Graph* left = graph->addSubGraph();
  left->addNode(nodes[1]);
  left->addNode(nodes[2]);
  left->addEdge(edges[1]);
  Graph* right = graph->addSubGraph();
  right->addNode(nodes[2]);
  right->addNode(nodes[3]);
  right->addEdge(edges[2]);

  ColorProperty source(right);
  source.setAllNodeValue(Color(1, 1, 1, 1));
  source.setNodeValue(nodes[3], Color(5, 5, 5, 5));
  CountingColorProperty target(left);
  target.setAllNodeValue(Color(3, 3, 3, 3));
  // Edge 1 is not in the source's graph, so this value has to survive the assignment.
  target.setEdgeValue(edges[1], Color(6, 6, 6, 6));
  target = source;

  // The default stays because it also applies to elements that the source's graph does not have;
  // taking it over would change node 1.
  EXPECT_EQ(target.getNodeDefaultValue(), Color(3, 3, 3, 3));
  EXPECT_EQ(target.getNodeValue(nodes[1]), Color(3, 3, 3, 3)); // not in the source's graph
  EXPECT_EQ(target.getNodeValue(nodes[2]), Color(1, 1, 1, 1)); // shared: source's (default) value
  EXPECT_EQ(target.getNodeValue(nodes[3]), Color(3, 3, 3, 3)); // not in the target's graph
  EXPECT_EQ(target.getEdgeValue(edges[1]), Color(6, 6, 6, 6));
  EXPECT_EQ(target.hookCalls, 1);
}

TEST_F(PropertyFixture, AssignmentToAPropertyWithoutGraphTakesTheSourceGraph) {
  BooleanProperty source(graph.get());
  source.setNodeValue(nodes[2], true);
  // With no graph of its own the target has no elements to match against the source, so the
  // assignment has to adopt the source's graph before values can be copied.
  BooleanProperty target(nullptr);
  target = source;
  EXPECT_EQ(target.getGraph(), graph.get());
  EXPECT_TRUE(target.getNodeValue(nodes[2]));
}

TEST_F(PropertyFixture, LayoutAssignmentCopiesPositionsBendsAndExtremes) {
  LayoutProperty source(graph.get());
  source.setNodeValue(nodes[0], Coord(-1, 2, 0));
  source.setNodeValue(nodes[3], Coord(4, -5, 1));
  source.setEdgeValue(edges[0], {Coord(1, 1, 1)});
  LayoutProperty target(graph.get(), "", true);
  target = source;
  EXPECT_EQ(target.getNodeValue(nodes[3]), Coord(4, -5, 1));
  EXPECT_EQ(target.getEdgeValue(edges[0]), std::vector<Coord>{Coord(1, 1, 1)});
  // The extremes are taken for each coordinate separately, so the corner need not be a stored
  // point: x = -1 comes from node 0 and y = -5 from node 3. The bend at (1, 1, 1) lies inside the
  // box.
  EXPECT_EQ(target.getMin(), Coord(-1, -5, 0));
  EXPECT_EQ(target.getMax(), Coord(4, 2, 1));
  // Extremes follow later changes of values and of the graph.
  target.setNodeValue(nodes[1], Coord(10, 0, 0));
  EXPECT_EQ(target.getMax(), Coord(10, 2, 1));
  // Node 1 alone held x = 10, so removing it has to bring the maximum back to the 4 of node 3. A
  // cached value that ignored changes of the graph would stay at 10.
  graph->delNode(nodes[1]);
  EXPECT_EQ(target.getMax(), Coord(4, 2, 1));
  Graph* empty = graph->addSubGraph();
  // A graph without nodes has no extremes, which is reported as an invalid box and not as one at
  // the origin.
  EXPECT_FALSE(target.getBoundingBox(empty).isValid());
}

// ---- walks over non-default values ---------------------------------------------------------

TEST_F(PropertyFixture, NonDefaultWalkFiltersUnnamedPropertiesByTheirGraph) {
  Graph* sub = graph->addSubGraph();
  sub->addNode(nodes[0]);
  sub->addNode(nodes[1]);
  sub->addEdge(edges[0]);

  // Unnamed, on the sub-graph: a value held by a node outside the sub-graph is not listed.
  BooleanProperty unnamed(sub);
  unnamed.setNodeValue(nodes[1], true);
  // Node 3 is in the root but not in the sub-graph. The property stores the value all the same;
  // the filter acts when the values are walked.
  unnamed.setNodeValue(nodes[3], true);
  unnamed.setEdgeValue(edges[0], true);
  unnamed.setEdgeValue(edges[2], true);
  EXPECT_EQ(collect(unnamed.getNonDefaultValuatedNodes()), std::vector<node>{nodes[1]});
  EXPECT_EQ(collect(unnamed.getNonDefaultValuatedEdges()), std::vector<edge>{edges[0]});
  // Passing a graph replaces the property's own one as the filter, so the value of node 3 appears
  // when the root is given.
  EXPECT_EQ(collect(unnamed.getNonDefaultValuatedNodes(graph.get())), (std::vector<node>{nodes[1], nodes[3]}));

  // Named: unfiltered for its own graph, filtered for another one.
  auto* named = graph->getLocalProperty<BooleanProperty>("flags");
  named->setNodeValue(nodes[1], true);
  named->setNodeValue(nodes[3], true);
  EXPECT_EQ(collect(named->getNonDefaultValuatedNodes()), (std::vector<node>{nodes[1], nodes[3]}));
  EXPECT_EQ(collect(named->getNonDefaultValuatedNodes(graph.get())), (std::vector<node>{nodes[1], nodes[3]}));
  // The filter removes node 3, which has a value but is not in the sub-graph.
  EXPECT_EQ(collect(named->getNonDefaultValuatedNodes(sub)), std::vector<node>{nodes[1]});
}

TEST_F(PropertyFixture, FilteringIteratorOverForeignIdsYieldsNothing) {
  std::vector<node> foreign{node(100), node(200), node(300)};
  // No candidate belongs to the graph, so the iterator has to run through all three before it can
  // answer that nothing is left.
  GraphEltIterator<node> none(graph.get(), new CopyIterator<node, std::vector<node>>(foreign));
  EXPECT_FALSE(none.hasNext());

  // Mixed: members come out in order, looked up one step ahead.
  std::vector<node> mixed{node(100), nodes[2], node(200), nodes[0], node(300)};
  // The filter meets node 2 before node 0; the expected list is in id order because `collect`
  // sorts.
  EXPECT_EQ(collect(new GraphEltIterator<node>(graph.get(), new CopyIterator<node, std::vector<node>>(mixed))),
            (std::vector<node>{nodes[0], nodes[2]}));
  // A null graph keeps everything.
  EXPECT_EQ(collect(new GraphEltIterator<node>(nullptr, new CopyIterator<node, std::vector<node>>(mixed))).size(), 5u);
}

// ---- generic holders -----------------------------------------------------------------------

TEST_F(PropertyFixture, DataMemAccess) {
  DoubleProperty metric(graph.get());
  metric.setNodeValue(nodes[1], 2.5);
  // An element holding the default yields null and no holder, so callers must test the result
  // before using it.
  EXPECT_EQ(metric.getNonDefaultDataMemValue(nodes[0]), nullptr);
  // The caller owns the returned holder and has to delete it, here through the smart pointer.
  std::unique_ptr<DataMem> held(metric.getNonDefaultDataMemValue(nodes[1]));
  // This check of the dynamic type is what makes the static_cast in the next expectation valid.
  ASSERT_NE(dynamic_cast<TypedValueContainer<double>*>(held.get()), nullptr);
  EXPECT_EQ(static_cast<TypedValueContainer<double>*>(held.get())->value, 2.5);
  std::unique_ptr<DataMem> def(metric.getNodeDefaultDataMemValue());
  EXPECT_EQ(static_cast<TypedValueContainer<double>*>(def.get())->value, 0.0);

  TypedValueContainer<double> value(7.0);
  metric.setNodeDataMemValue(nodes[2], &value);
  metric.setEdgeDataMemValue(edges[0], &value);
  EXPECT_EQ(metric.getNodeValue(nodes[2]), 7.0);
  EXPECT_EQ(metric.getEdgeValue(edges[0]), 7.0);
  metric.setAllEdgeDataMemValue(&value);
  EXPECT_EQ(metric.getEdgeValue(edges[2]), 7.0);

  // A holder of another type, or none, is refused with a warning.
  test::MessageCapture messages;
  // An int could be converted to the property's double, but the holder's type has to match
  // exactly.
  TypedValueContainer<int> wrong(3);
  metric.setNodeDataMemValue(nodes[2], &wrong);
  metric.setAllNodeDataMemValue(nullptr);
  // Node 2 keeps its 7.0 and node 3 still reads the default, so neither the single write nor the
  // set-all with a null holder took effect. Each gave one warning.
  EXPECT_EQ(metric.getNodeValue(nodes[2]), 7.0);
  EXPECT_EQ(metric.getNodeValue(nodes[3]), 0.0);
  EXPECT_EQ(messages.lines().size(), 2u);
}

// ---- registration --------------------------------------------------------------------------

TEST_F(PropertyFixture, GetLocalPropertyCreatesOnceAndChecksTheType) {
  EXPECT_FALSE(graph->existProperty("rank"));
  // The first call creates and registers the property; later calls with the same type return that
  // same object.
  auto* rank = graph->getLocalProperty<DoubleProperty>("rank");
  ASSERT_NE(rank, nullptr);
  EXPECT_EQ(rank->getName(), "rank");
  EXPECT_EQ(rank->getGraph(), graph.get());
  EXPECT_EQ(graph->getProperty("rank"), rank);
  EXPECT_EQ(graph->getLocalProperty<DoubleProperty>("rank"), rank);
  EXPECT_EQ(graph->getProperty<DoubleProperty>("rank"), rank);
  // The name is taken by a property of another type: the result is null, and the existing one is
  // neither replaced nor converted. Callers that are unsure of the type have to check for null.
  EXPECT_EQ(graph->getLocalProperty<BooleanProperty>("rank"), nullptr);
  EXPECT_EQ(graph->getProperty("rank")->getTypename(), "double");
  // A property made directly is registered nowhere.
  DoubleProperty loose(graph.get(), "loose");
  EXPECT_FALSE(graph->existProperty("loose"));
}

TEST_F(PropertyFixture, ClonePrototypeMakesAnUnregisteredPropertyWithTheDefaults) {
  SizeProperty sizes(graph.get());
  sizes.setAllNodeValue(Size(3, 3, 3));
  sizes.setNodeValue(nodes[0], Size(9, 9, 9));
  // The clone is registered with no graph, so it belongs to the caller. It takes the default
  // Size(3, 3, 3) but not node 0's own Size(9, 9, 9).
  std::unique_ptr<PropertyInterface> clone(sizes.clonePrototype(graph.get(), "copy"));
  auto* typed = dynamic_cast<SizeProperty*>(clone.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->getName(), "copy");
  EXPECT_EQ(typed->getNodeValue(nodes[0]), Size(3, 3, 3));
  EXPECT_FALSE(graph->existProperty("copy"));
}

// ---- meta values ---------------------------------------------------------------------------

class BooleanCalculator : public AbstractProperty<BooleanType, BooleanType>::MetaValueCalculator {
public:
  // Writes a value that differs from the default, so the test can tell from the node whether the
  // calculator was called.
  void computeMetaValue(AbstractProperty<BooleanType, BooleanType>* prop, node n, Graph*, Graph*) override {
    prop->setNodeValue(n, true);
  }
};

TEST_F(PropertyFixture, MetaValueCalculatorOfTheRightTypeIsUsed) {
  BooleanProperty flags(graph.get());
  flags.computeMetaValue(nodes[0], nullptr, nullptr); // none set: nothing
  EXPECT_FALSE(flags.getNodeValue(nodes[0]));
  BooleanCalculator calculator;
  flags.setMetaValueCalculator(&calculator);
  EXPECT_EQ(flags.getMetaValueCalculator(), &calculator);
  flags.computeMetaValue(nodes[0], nullptr, nullptr);
  EXPECT_TRUE(flags.getNodeValue(nodes[0]));
  // The calculator is declared after the property and is destroyed before it, so the pointer is
  // cleared while both still exist.
  flags.setMetaValueCalculator(nullptr);
  EXPECT_EQ(flags.getMetaValueCalculator(), nullptr);
}

TEST(PropertyDeathTest, MetaValueCalculatorOfAnotherTypeAborts) {
  // This style runs the test program anew for the child process instead of continuing from a bare
  // fork, which matters when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BooleanCalculator booleanCalculator;
  // The block runs in a child process that must die, and the pattern is searched for in what it
  // wrote to its error stream. Brackets, stars and dots are escaped because the text is a regular
  // expression. It holds the function signature and mangled type names in the compiler's own form,
  // so renaming these classes or changing the signature means changing the pattern.
  EXPECT_DEATH(
      {
        ColorProperty colors(nullptr);
        colors.setMetaValueCalculator(&booleanCalculator);
      },
      "Warning :  void zvr::AbstractProperty<Tnode, Tedge>::setMetaValueCalculator\\(zvr::PropertyInterface::"
      "MetaValueCalculator\\*\\) \\[with Tnode = zvr::ColorType, Tedge = zvr::ColorType\\]  \\.\\.\\. invalid "
      "conversion of  PN3zvr17PropertyInterface19MetaValueCalculatorE into  "
      "PN3zvr16AbstractPropertyINS_9ColorTypeES1_E19MetaValueCalculatorE");

  // The reverse mismatch, a colour calculator on a boolean property, shows that the check depends
  // on the property's own types. The pattern may start in the middle of the message, since a
  // partial match is enough.
  AbstractProperty<ColorType, ColorType>::MetaValueCalculator colorCalculator;
  EXPECT_DEATH(
      {
        BooleanProperty flags(nullptr);
        flags.setMetaValueCalculator(&colorCalculator);
      },
      "\\[with Tnode = zvr::BooleanType, Tedge = zvr::BooleanType\\]  \\.\\.\\. invalid conversion of  "
      "PN3zvr17PropertyInterface19MetaValueCalculatorE into  "
      "PN3zvr16AbstractPropertyINS_11BooleanTypeES1_E19MetaValueCalculatorE");
}

} // namespace
} // namespace zvr
