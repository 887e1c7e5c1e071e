/*
 * Checks how GlGraphInputData ties drawing roles, such as colour or layout, to the properties of a
 * graph. On construction a role takes the graph's property of its name if the type fits; otherwise
 * a default is created when the role is first read, owned by the input data and not registered in
 * the graph. Setters replace a binding, and a bound property that is destroyed gives way to a
 * default. The tests follow this through three tables that must change together: the property of
 * each role, the set of properties in use and the names of roles still bound by name. Two
 * parameterised suites repeat the checks role by role.
 */
#include "host/ogl/GlGraphInputData.h"
#include "host/core/GlyphShapes.h"

#include "OglTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace zvr {
namespace {

using Role = GlGraphInputData::PropertyName;

// Copies the names into a vector, so that a later comparison notices an added, removed or
// reordered property.
std::vector<std::string> localPropertyNames(Graph* g) {
  std::vector<std::string> names;
  for (const std::string& n : iterate(g->getLocalProperties())) names.push_back(n);
  return names;
}

// Role numbers are used as plain integers: loops below run from 0 to NB_PROPERTY_NAMES and index a
// vector by role, so a renumbering would change which property is meant.
TEST(GlGraphInputData, RoleValuesAreFixed) {
  EXPECT_EQ(GlGraphInputData::VIEW_COLOR, 0);
  EXPECT_EQ(GlGraphInputData::VIEW_LAYOUT, 10);
  EXPECT_EQ(GlGraphInputData::VIEW_BORDERCOLOR, 12);
  EXPECT_EQ(GlGraphInputData::VIEW_TGTANCHORSIZE, 17);
  EXPECT_EQ(GlGraphInputData::VIEW_ANIMATIONFRAME, 18);
}

// The test graph registers layout, size, colour and shape under their role names, and the input
// data must return those same objects, not copies.
TEST(GlGraphInputData, TakesTheGraphsPropertiesOfTheRoleNames) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  EXPECT_EQ(data.getElementLayout(), g.layout);
  EXPECT_EQ(data.getElementSize(), g.size);
  EXPECT_EQ(data.getElementColor(), g.color);
  EXPECT_EQ(data.getElementShape(), g.shape);
  EXPECT_EQ(data.getPropertyNameOf(GlGraphInputData::VIEW_LAYOUT), propertyNames::LAYOUT);
  EXPECT_TRUE(data.isPropertyInUse(g.layout));
}

TEST(GlGraphInputData, DefaultsAreUnregisteredAndLeaveTheGraphUnchanged) {
  std::unique_ptr<Graph> graph(newGraph());
  const node n = graph->addNode();
  const edge e = graph->addEdge(n, graph->addNode());
  // Taken before the input data exists, to compare with at the end.
  const auto before = localPropertyNames(graph.get());
  {
    // The inner block destroys the input data before the final comparison, so neither creating the
    // defaults nor destroying them may leave a trace in the graph.
    GlGraphInputData data(graph.get());
    for (int r = 0; r < GlGraphInputData::NB_PROPERTY_NAMES; ++r) {
      // Reading a role is what creates its default, so after this loop every role of this bare
      // graph has one.
      PropertyInterface* p = data.getProperty(Role(r));
      ASSERT_NE(p, nullptr) << "role " << r;
      // An empty name marks a property that is not registered in the graph.
      EXPECT_TRUE(p->getName().empty()) << "role " << r;
      EXPECT_EQ(p->getTypename(), GlGraphInputData::roleTypename(Role(r))) << "role " << r;
    }
    // Still empty after all defaults exist: the table lists only roles bound to a property by
    // name.
    EXPECT_TRUE(data.getPropertyNameTable().empty());
    // Sensible values: visible nodes, black labels, grey edges, an arrow at targets only.
    EXPECT_NE(data.getElementColor()->getNodeValue(n), Color(255, 255, 255));
    EXPECT_EQ(data.getElementLabelColor()->getNodeValue(n), Color(0, 0, 0));
    const Color edgeColor = data.getElementColor()->getEdgeValue(e);
    // Equal red, green and blue means grey, whatever its brightness.
    EXPECT_TRUE(edgeColor[0] == edgeColor[1] && edgeColor[1] == edgeColor[2]);
    EXPECT_GT(data.getElementSize()->getNodeValue(n)[0], 0.f);
    EXPECT_EQ(data.getElementTgtAnchorShape()->getEdgeValue(e), EdgeExtremityShape::ARROW);
    EXPECT_EQ(data.getElementSrcAnchorShape()->getEdgeValue(e), EdgeExtremityShape::NONE);
    EXPECT_GT(data.getElementFontSize()->getNodeValue(n), 0);
  }
  EXPECT_EQ(localPropertyNames(graph.get()), before);
}

TEST(GlGraphInputData, IgnoresARoleNameOfTheWrongType) {
  std::unique_ptr<Graph> graph(newGraph());
  // Called for its side effect: it registers a double property under the name of the colour role.
  graph->getLocalProperty<DoubleProperty>(propertyNames::COLOR);
  GlGraphInputData data(graph.get());
  EXPECT_EQ(data.getElementColor()->getTypename(), "color");
  // The empty name shows that the role got a default and not the double property.
  EXPECT_TRUE(data.getElementColor()->getName().empty());
}

TEST(GlGraphInputData, SetPropertyUpdatesTheThreeTables) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  // Declared after the input data, so destroyed before it, while still bound; the role then falls
  // back to a default.
  ColorProperty mine(g.graph.get(), "");
  // Makes sure the name is there at first, so that a count of 0 below means it was removed.
  ASSERT_EQ(data.getPropertyNameTable().count(propertyNames::COLOR), 1u);

  data.setProperty(GlGraphInputData::VIEW_COLOR, &mine);
  EXPECT_EQ(data.getElementColor(), &mine);
  EXPECT_TRUE(data.isPropertyInUse(&mine));
  EXPECT_FALSE(data.isPropertyInUse(g.color));
  // A property set by hand ends the binding by name, though only for this role: the layout entry
  // stays.
  EXPECT_EQ(data.getPropertyNameTable().count(propertyNames::COLOR), 0u);
  EXPECT_EQ(data.getPropertyNameTable().count(propertyNames::LAYOUT), 1u);
}

TEST(GlGraphInputData, APropertySharedByTwoRolesLeavesTheSetWithTheFirstReplacement) {
  // The set holds properties, not roles: replacing one of two roles bound to the same
  // property removes it from the set although the other role still uses it.
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  ColorProperty shared(g.graph.get(), ""), other(g.graph.get(), "");
  // After the first two calls both roles hold the shared property, which is in the set once. The
  // third call takes it out and puts the other one in, leaving the colour role bound to a property
  // the set no longer lists.
  data.setElementColor(&shared);
  data.setElementBorderColor(&shared);
  data.setElementBorderColor(&other);
  EXPECT_EQ(data.getElementColor(), &shared);
  EXPECT_FALSE(data.isPropertyInUse(&shared));
  EXPECT_TRUE(data.isPropertyInUse(&other));
  // Bound again to the role that still holds it: back in the set, the role version moves on.
  const unsigned int version = data.getRoleVersion();
  data.setElementColor(&shared);
  EXPECT_TRUE(data.isPropertyInUse(&shared));
  EXPECT_GT(data.getRoleVersion(), version);
}

TEST(GlGraphInputData, BindingAGraphPropertyAgainTakesItOutOfTheNameTable) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  ASSERT_EQ(data.getElementColor(), g.color);
  ASSERT_EQ(data.getPropertyNameOf(GlGraphInputData::VIEW_COLOR), propertyNames::COLOR);
  // The pointer does not change, but the role now counts as set by hand. The name entry goes while
  // the property stays bound and in use.
  data.setElementColor(g.color); // as a caller copying another input data's bindings does
  EXPECT_EQ(data.getElementColor(), g.color);
  EXPECT_TRUE(data.isPropertyInUse(g.color));
  EXPECT_EQ(data.getPropertyNameOf(GlGraphInputData::VIEW_COLOR), "");
  EXPECT_EQ(data.getPropertyNameTable().count(propertyNames::COLOR), 0u);
}

TEST(GlGraphInputData, RefusesNullAndMistypedProperties) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  DoubleProperty wrong(g.graph.get(), "");
  // Each of the three calls must be ignored: a null pointer, a double property for a colour role,
  // and a role number outside the range. The colour binding is checked once after all of them.
  data.setProperty(GlGraphInputData::VIEW_COLOR, nullptr);
  data.setProperty(GlGraphInputData::VIEW_COLOR, &wrong);
  data.setProperty(Role(42), g.color);
  EXPECT_EQ(data.getElementColor(), g.color);
  // Reading a role outside the range gives null and creates no default.
  EXPECT_EQ(data.getProperty(Role(42)), nullptr);
}

TEST(GlGraphInputData, ADestroyedPropertyFallsBackToADefault) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  // Made with new so that the test decides when it dies. The input data does not own what it is
  // given, and is expected to notice the deletion by itself.
  auto* temporary = new SizeProperty(g.graph.get(), "");
  data.setElementSize(temporary);
  delete temporary;
  ASSERT_NE(data.getElementSize(), nullptr);
  EXPECT_NE(data.getElementSize(), temporary);
  // The replacement must be entered in the set as well, not only in the role's slot.
  EXPECT_TRUE(data.isPropertyInUse(data.getElementSize()));
  // The graph has no nodes, so this reads the default value of the fallback, which must be a
  // visible size.
  EXPECT_GT(data.getElementSize()->getNodeValue(node(0))[0], 0.f);
}

// Every setter binds its role, read back through the matching getter and getProperty.
struct SetterCase {
  const char* name;
  Role role;
  // Returns a new property that the caller owns; the test puts it in a unique_ptr.
  std::function<PropertyInterface*(Graph*)> make;
  // Takes the base type so that all cases share one signature. The function casts down without a
  // check, so it may only get a property made by the same case's make.
  std::function<void(GlGraphInputData&, PropertyInterface*)> set;
  std::function<PropertyInterface*(GlGraphInputData&)> get;
};

// Gives a factory for unregistered properties of type P. The lambda names its return type so that
// the new object comes back as a pointer to the common base.
template <class P> std::function<PropertyInterface*(Graph*)> maker() {
  return [](Graph* g) -> PropertyInterface* { return new P(g, ""); };
}

// Builds one case from a single name: setElement and getElement are completed with it, and its
// text names the test. TYPE is used both for the factory and for the cast in the setter, which
// keeps that cast valid.
#define ZVR_SETTER_CASE(NAME, ROLE, TYPE)                                                              \
  SetterCase {                                                                                          \
    #NAME, GlGraphInputData::ROLE, maker<TYPE>(),                                                       \
        [](GlGraphInputData& d, PropertyInterface* p) { d.setElement##NAME(static_cast<TYPE*>(p)); }, \
        [](GlGraphInputData& d) -> PropertyInterface* { return d.getElement##NAME(); }                 \
  }

// Runs the test below once for each row of the role table.
class InputDataSetters : public ::testing::TestWithParam<SetterCase> {};

TEST_P(InputDataSetters, BindTheirRole) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  // Owned by the test and declared after the input data, so even when an assertion ends the test
  // early it is destroyed while the input data can still react.
  std::unique_ptr<PropertyInterface> p(GetParam().make(g.graph.get()));
  GetParam().set(data, p.get());
  EXPECT_EQ(GetParam().get(data), p.get());
  // The typed getter and the lookup by role must agree; a setter writing to a neighbouring role of
  // the same type would fail here.
  EXPECT_EQ(data.getProperty(GetParam().role), p.get());
  EXPECT_TRUE(data.isPropertyInUse(p.get()));
  EXPECT_EQ(data.getPropertyNameOf(GetParam().role), "");
  // Destroyed while in use: the role falls back to a default of the right type.
  p.reset();
  // Read through the typed getter, which casts to the role's class, so the fallback must have the
  // right type as well as exist.
  PropertyInterface* fallback = GetParam().get(data);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->getName().empty());
  EXPECT_EQ(fallback->getTypename(), GlGraphInputData::roleTypename(GetParam().role));
}

// One row per role. Several roles share a type, such as the four integer roles for shapes and
// label position among them, so the compiler would not notice a setter bound to the wrong one.
INSTANTIATE_TEST_SUITE_P(
    AllRoles, InputDataSetters,
    ::testing::Values(ZVR_SETTER_CASE(Color, VIEW_COLOR, ColorProperty),
                      ZVR_SETTER_CASE(LabelColor, VIEW_LABELCOLOR, ColorProperty),
                      ZVR_SETTER_CASE(Size, VIEW_SIZE, SizeProperty),
                      ZVR_SETTER_CASE(LabelPosition, VIEW_LABELPOSITION, IntegerProperty),
                      ZVR_SETTER_CASE(Shape, VIEW_SHAPE, IntegerProperty),
                      ZVR_SETTER_CASE(Rotation, VIEW_ROTATION, DoubleProperty),
                      ZVR_SETTER_CASE(Selected, VIEW_SELECTED, BooleanProperty),
                      ZVR_SETTER_CASE(Font, VIEW_FONT, StringProperty),
                      ZVR_SETTER_CASE(FontSize, VIEW_FONTSIZE, IntegerProperty),
                      ZVR_SETTER_CASE(Label, VIEW_LABEL, StringProperty),
                      ZVR_SETTER_CASE(Layout, VIEW_LAYOUT, LayoutProperty),
                      ZVR_SETTER_CASE(Texture, VIEW_TEXTURE, StringProperty),
                      ZVR_SETTER_CASE(BorderColor, VIEW_BORDERCOLOR, ColorProperty),
                      ZVR_SETTER_CASE(BorderWidth, VIEW_BORDERWIDTH, DoubleProperty),
                      ZVR_SETTER_CASE(SrcAnchorShape, VIEW_SRCANCHORSHAPE, IntegerProperty),
                      ZVR_SETTER_CASE(SrcAnchorSize, VIEW_SRCANCHORSIZE, SizeProperty),
                      ZVR_SETTER_CASE(TgtAnchorShape, VIEW_TGTANCHORSHAPE, IntegerProperty),
                      ZVR_SETTER_CASE(TgtAnchorSize, VIEW_TGTANCHORSIZE, SizeProperty),
                      ZVR_SETTER_CASE(AnimationFrame, VIEW_ANIMATIONFRAME, IntegerProperty)),
    [](const auto& info) { return std::string(info.param.name); });


// The defaults of the roles a graph lacks, created when first read: the values of every role,
// for a node and an edge, whichever role is read first.
struct DefaultCase {
  const char* name;
  Role role;
  // Values are compared in their text form, so one table can hold colours, sizes, numbers and
  // strings alike.
  std::string nodeValue, edgeValue;
};

class InputDataDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(InputDataDefaults, HoldTheirValuesWhenFirstRead) {
  std::unique_ptr<Graph> graph(newGraph());
  const node n = graph->addNode();
  const edge e = graph->addEdge(n, graph->addNode());
  GlGraphInputData data(graph.get());
  // Nothing is created by the constructor, even though this graph has none of the role properties.
  EXPECT_EQ(data.getNumberOfOwnedProperties(), 0u);
  PropertyInterface* p = data.getProperty(GetParam().role);
  ASSERT_NE(p, nullptr);
  // Exactly one: reading a role must not create the defaults of others. Each case has a new graph
  // and new input data, so every role is also tested as the first one read.
  EXPECT_EQ(data.getNumberOfOwnedProperties(), 1u);
  EXPECT_EQ(data.getProperty(GetParam().role), p) << "read twice, created once";
  EXPECT_TRUE(data.isPropertyInUse(p));
  EXPECT_EQ(p->getNodeStringValue(n), GetParam().nodeValue);
  EXPECT_EQ(p->getEdgeStringValue(e), GetParam().edgeValue);
}

// Nodes and edges can differ: a border width of 1 against 0, a font size of 12 against 10. The
// edge layout "()" is an empty list of bends, and 0.33333334 is how a third prints as a float.
// Shapes are written through their constants, so the rows do not depend on the numbers.
INSTANTIATE_TEST_SUITE_P(
    AllRoles, InputDataDefaults,
    ::testing::Values(DefaultCase{"Color", GlGraphInputData::VIEW_COLOR, "(236,112,99,255)", "(150,150,150,255)"},
                      DefaultCase{"LabelColor", GlGraphInputData::VIEW_LABELCOLOR, "(0,0,0,255)", "(0,0,0,255)"},
                      DefaultCase{"Size", GlGraphInputData::VIEW_SIZE, "(1,1,1)", "(0.125,0.125,0.5)"},
                      DefaultCase{"LabelPosition", GlGraphInputData::VIEW_LABELPOSITION, "0", "0"},
                      DefaultCase{"Shape", GlGraphInputData::VIEW_SHAPE, std::to_string(NodeShape::CIRCLE), "0"},
                      DefaultCase{"Rotation", GlGraphInputData::VIEW_ROTATION, "0", "0"},
                      DefaultCase{"Selected", GlGraphInputData::VIEW_SELECTED, "false", "false"},
                      DefaultCase{"Font", GlGraphInputData::VIEW_FONT, "", ""},
                      DefaultCase{"FontSize", GlGraphInputData::VIEW_FONTSIZE, "12", "10"},
                      DefaultCase{"Label", GlGraphInputData::VIEW_LABEL, "", ""},
                      DefaultCase{"Layout", GlGraphInputData::VIEW_LAYOUT, "(0,0,0)", "()"},
                      DefaultCase{"Texture", GlGraphInputData::VIEW_TEXTURE, "", ""},
                      DefaultCase{"BorderColor", GlGraphInputData::VIEW_BORDERCOLOR, "(50,50,50,255)", "(50,50,50,255)"},
                      DefaultCase{"BorderWidth", GlGraphInputData::VIEW_BORDERWIDTH, "1", "0"},
                      DefaultCase{"SrcAnchorShape", GlGraphInputData::VIEW_SRCANCHORSHAPE,
                                  std::to_string(EdgeExtremityShape::NONE), std::to_string(EdgeExtremityShape::NONE)},
                      DefaultCase{"SrcAnchorSize", GlGraphInputData::VIEW_SRCANCHORSIZE, "(0.33333334,0.25,0)",
                                  "(0.33333334,0.25,0)"},
                      DefaultCase{"TgtAnchorShape", GlGraphInputData::VIEW_TGTANCHORSHAPE,
                                  std::to_string(EdgeExtremityShape::ARROW), std::to_string(EdgeExtremityShape::ARROW)},
                      DefaultCase{"TgtAnchorSize", GlGraphInputData::VIEW_TGTANCHORSIZE, "(0.33333334,0.25,0)",
                                  "(0.33333334,0.25,0)"},
                      DefaultCase{"AnimationFrame", GlGraphInputData::VIEW_ANIMATIONFRAME, "0", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlGraphInputData, RolesSetRightAfterConstructionCreateNoDefault) {
  test::DrawnGraph g;
  // Declared before the input data, so these properties are destroyed after it.
  std::vector<std::unique_ptr<PropertyInterface>> mine;
  GlGraphInputData data(g.graph.get());
  for (int r = 0; r < GlGraphInputData::NB_PROPERTY_NAMES; ++r) {
    // Chooses the class from the role's type name, so the loop also covers roles whose type
    // changes.
    const std::string type = GlGraphInputData::roleTypename(Role(r));
    PropertyInterface* p = nullptr;
    if (type == "color") p = new ColorProperty(g.graph.get(), "");
    else if (type == "size") p = new SizeProperty(g.graph.get(), "");
    else if (type == "int") p = new IntegerProperty(g.graph.get(), "");
    else if (type == "double") p = new DoubleProperty(g.graph.get(), "");
    else if (type == "bool") p = new BooleanProperty(g.graph.get(), "");
    else if (type == "string") p = new StringProperty(g.graph.get(), "");
    else if (type == "layout") p = new LayoutProperty(g.graph.get(), "");
    // Stops at a type name the chain above does not know, before a null pointer is stored.
    ASSERT_NE(p, nullptr) << type;
    // One entry per role in role order, so mine[r] is the property of role r, which later lines
    // rely on.
    mine.emplace_back(p);
    data.setProperty(Role(r), p);
  }
  // Compared as sets of pointers, because the order in which the input data holds them does not
  // matter.
  std::set<PropertyInterface*> expected;
  for (auto& p : mine) expected.insert(p.get());
  const GlPropertySet& used = data.getPropertiesInUse();
  EXPECT_EQ(std::set<PropertyInterface*>(used.begin(), used.end()), expected);
  // Asking for the set creates defaults for roles that have none. Here all are bound, so the count
  // stays at 0.
  EXPECT_EQ(data.getNumberOfOwnedProperties(), 0u);
  for (int r = 0; r < GlGraphInputData::NB_PROPERTY_NAMES; ++r) EXPECT_EQ(data.getProperty(Role(r)), mine[r].get());
  EXPECT_EQ(data.getNumberOfOwnedProperties(), 0u);
  // Destroyed while in use, a role falls back to a default at once.
  data.setElementLayout(g.layout);
  // Destroys the bound colour property while the input data is using it.
  mine[GlGraphInputData::VIEW_COLOR].reset();
  // Counted before the colour is read again, which shows that this default is created by the
  // destruction and not by the next read.
  EXPECT_EQ(data.getNumberOfOwnedProperties(), 1u);
  EXPECT_EQ(data.getElementColor()->getTypename(), "color");
}

TEST(GlGraphInputData, TheSetInUseListsTheDefaultsOfUnsetRoles) {
  test::DrawnGraph g; // layout, size, colour and shape come from the graph
  GlGraphInputData data(g.graph.get());
  const GlPropertySet& used = data.getPropertiesInUse();
  // The set counts distinct properties, so a size equal to the number of roles means that no two
  // roles share one.
  EXPECT_EQ(used.size(), std::size_t(GlGraphInputData::NB_PROPERTY_NAMES));
  // Asking for the set has created every missing default; the four properties of the graph are not
  // owned.
  EXPECT_EQ(data.getNumberOfOwnedProperties(), std::size_t(GlGraphInputData::NB_PROPERTY_NAMES - 4));
  for (int r = 0; r < GlGraphInputData::NB_PROPERTY_NAMES; ++r)
    EXPECT_EQ(used.count(data.getProperty(Role(r))), 1u) << "role " << r;
  // Unchanged after reading every role: the loop found the existing defaults and created none.
  EXPECT_EQ(data.getNumberOfOwnedProperties(), std::size_t(GlGraphInputData::NB_PROPERTY_NAMES - 4));
}

// The arrow heads of a default are sized after the nodes as they were at construction, however
// late the default is first read.
TEST(GlGraphInputData, DefaultArrowHeadsFollowTheSizesAtConstruction) {
  // The flag decides whether the target's default is read before or after the nodes are resized.
  struct Case {
    const char* name;
    bool readBeforeResize;
  };
  for (const Case& c : {Case{"read at once", true}, Case{"read after the nodes grew", false}}) {
    test::DrawnGraph g;
    // Both nodes have a larger side of 6. A third of it gives a head 2 long, and three quarters of
    // that its width of 1.5.
    const node a = g.addNode(0, 0, 6, 6), b = g.addNode(10, 0, 6, 2);
    const edge e = g.graph->addEdge(a, b);
    GlGraphInputData data(g.graph.get());
    if (c.readBeforeResize) data.getElementTgtAnchorSize();
    // Sizes read only now would give a head of 10 by 7.5, so the expected 2 by 1.5 shows that the
    // values from construction are kept.
    g.size->setAllNodeValue(Size(30, 30, 1));
    EXPECT_EQ(data.getElementTgtAnchorSize()->getEdgeValue(e), Size(2.f, 1.5f, 0.f)) << c.name;
    // The source's size is first read here, after the resize, in both cases.
    EXPECT_EQ(data.getElementSrcAnchorSize()->getNodeValue(a), Size(2.f, 1.5f, 0.f)) << c.name;
  }
}

// Sizes the nodes only have by default size the arrow heads without a node being read; the
// answer is that of the sample (the median of equal heights).
TEST(GlGraphInputData, DefaultArrowHeadsOfDefaultSizedNodes) {
  // Nodes are given by number and common size only, since they are never sized one by one.
  struct Case {
    const char* name;
    int nodes;
    Size nodeDefault;
    Size arrow;
  };
  // The length is a third of the larger side and the width three quarters of that: 3 x 6 gives 2
  // and 1.5, 9 x 6 gives 3 and 2.25. Flat nodes count as if their side were 1. Without nodes the
  // default size of 9 is ignored too, or the length would be 3.
  for (const Case& c : {Case{"taller than wide", 3, Size(3, 6, 1), Size(2.f, 1.5f, 0.f)},
                        Case{"wider than tall", 3, Size(9, 6, 1), Size(3.f, 2.25f, 0.f)},
                        Case{"flat nodes", 3, Size(0, 0, 1), Size(1.f / 3.f, 0.25f, 0.f)},
                        Case{"no node", 0, Size(9, 9, 1), Size(1.f / 3.f, 0.25f, 0.f)}}) {
    test::DrawnGraph g;
    for (int i = 0; i < c.nodes; ++i) g.graph->addNode();
    // Set before the input data is built, because the sizes at construction are the ones that
    // count.
    g.size->setAllNodeValue(c.nodeDefault);
    GlGraphInputData data(g.graph.get());
    // Compares the default value, as the case without nodes has no node to ask for.
    EXPECT_EQ(data.getElementTgtAnchorSize()->getNodeDefaultValue(), c.arrow) << c.name;
  }
}

} // namespace
} // namespace zvr
