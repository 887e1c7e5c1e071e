#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlyphShapes.h"

#include "OglTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace zvr {
namespace {

using Role = GlGraphInputData::PropertyName;

std::vector<std::string> localPropertyNames(Graph* g) {
  std::vector<std::string> names;
  for (const std::string& n : iterate(g->getLocalProperties())) names.push_back(n);
  return names;
}

TEST(GlGraphInputData, RoleValuesAreFixed) {
  EXPECT_EQ(GlGraphInputData::VIEW_COLOR, 0);
  EXPECT_EQ(GlGraphInputData::VIEW_LAYOUT, 10);
  EXPECT_EQ(GlGraphInputData::VIEW_BORDERCOLOR, 12);
  EXPECT_EQ(GlGraphInputData::VIEW_TGTANCHORSIZE, 17);
  EXPECT_EQ(GlGraphInputData::VIEW_ANIMATIONFRAME, 18);
}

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
  const auto before = localPropertyNames(graph.get());
  {
    GlGraphInputData data(graph.get());
    for (int r = 0; r < GlGraphInputData::NB_PROPERTY_NAMES; ++r) {
      PropertyInterface* p = data.getProperty(Role(r));
      ASSERT_NE(p, nullptr) << "role " << r;
      EXPECT_TRUE(p->getName().empty()) << "role " << r;
      EXPECT_EQ(p->getTypename(), GlGraphInputData::roleTypename(Role(r))) << "role " << r;
    }
    EXPECT_TRUE(data.getPropertyNameTable().empty());
    // Sensible values: visible nodes, black labels, grey edges, an arrow at targets only.
    EXPECT_NE(data.getElementColor()->getNodeValue(n), Color(255, 255, 255));
    EXPECT_EQ(data.getElementLabelColor()->getNodeValue(n), Color(0, 0, 0));
    const Color edgeColor = data.getElementColor()->getEdgeValue(e);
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
  graph->getLocalProperty<DoubleProperty>(propertyNames::COLOR);
  GlGraphInputData data(graph.get());
  EXPECT_EQ(data.getElementColor()->getTypename(), "color");
  EXPECT_TRUE(data.getElementColor()->getName().empty());
}

TEST(GlGraphInputData, SetPropertyUpdatesTheThreeTables) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  ColorProperty mine(g.graph.get(), "");
  ASSERT_EQ(data.getPropertyNameTable().count(propertyNames::COLOR), 1u);

  data.setProperty(GlGraphInputData::VIEW_COLOR, &mine);
  EXPECT_EQ(data.getElementColor(), &mine);
  EXPECT_TRUE(data.isPropertyInUse(&mine));
  EXPECT_FALSE(data.isPropertyInUse(g.color));
  EXPECT_EQ(data.getPropertyNameTable().count(propertyNames::COLOR), 0u);
  EXPECT_EQ(data.getPropertyNameTable().count(propertyNames::LAYOUT), 1u);
}

TEST(GlGraphInputData, APropertySharedByTwoRolesLeavesTheSetWithTheFirstReplacement) {
  // The set holds properties, not roles: replacing one of two roles bound to the same
  // property removes it from the set although the other role still uses it.
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  ColorProperty shared(g.graph.get(), ""), other(g.graph.get(), "");
  data.setElementColor(&shared);
  data.setElementBorderColor(&shared);
  data.setElementBorderColor(&other);
  EXPECT_EQ(data.getElementColor(), &shared);
  EXPECT_FALSE(data.isPropertyInUse(&shared));
  EXPECT_TRUE(data.isPropertyInUse(&other));
}

TEST(GlGraphInputData, RefusesNullAndMistypedProperties) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  DoubleProperty wrong(g.graph.get(), "");
  data.setProperty(GlGraphInputData::VIEW_COLOR, nullptr);
  data.setProperty(GlGraphInputData::VIEW_COLOR, &wrong);
  data.setProperty(Role(42), g.color);
  EXPECT_EQ(data.getElementColor(), g.color);
  EXPECT_EQ(data.getProperty(Role(42)), nullptr);
}

TEST(GlGraphInputData, ADestroyedPropertyFallsBackToADefault) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  auto* temporary = new SizeProperty(g.graph.get(), "");
  data.setElementSize(temporary);
  delete temporary;
  ASSERT_NE(data.getElementSize(), nullptr);
  EXPECT_NE(data.getElementSize(), temporary);
  EXPECT_TRUE(data.isPropertyInUse(data.getElementSize()));
  EXPECT_GT(data.getElementSize()->getNodeValue(node(0))[0], 0.f);
}

// Every setter binds its role, read back through the matching getter and getProperty.
struct SetterCase {
  const char* name;
  Role role;
  std::function<PropertyInterface*(Graph*)> make;
  std::function<void(GlGraphInputData&, PropertyInterface*)> set;
  std::function<PropertyInterface*(GlGraphInputData&)> get;
};

template <class P> std::function<PropertyInterface*(Graph*)> maker() {
  return [](Graph* g) -> PropertyInterface* { return new P(g, ""); };
}

#define ZVR_SETTER_CASE(NAME, ROLE, TYPE)                                                              \
  SetterCase {                                                                                          \
    #NAME, GlGraphInputData::ROLE, maker<TYPE>(),                                                       \
        [](GlGraphInputData& d, PropertyInterface* p) { d.setElement##NAME(static_cast<TYPE*>(p)); }, \
        [](GlGraphInputData& d) -> PropertyInterface* { return d.getElement##NAME(); }                 \
  }

class InputDataSetters : public ::testing::TestWithParam<SetterCase> {};

TEST_P(InputDataSetters, BindTheirRole) {
  test::DrawnGraph g;
  GlGraphInputData data(g.graph.get());
  std::unique_ptr<PropertyInterface> p(GetParam().make(g.graph.get()));
  GetParam().set(data, p.get());
  EXPECT_EQ(GetParam().get(data), p.get());
  EXPECT_EQ(data.getProperty(GetParam().role), p.get());
  EXPECT_TRUE(data.isPropertyInUse(p.get()));
  EXPECT_EQ(data.getPropertyNameOf(GetParam().role), "");
  // Destroyed while in use: the role falls back to a default of the right type.
  p.reset();
  PropertyInterface* fallback = GetParam().get(data);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->getName().empty());
  EXPECT_EQ(fallback->getTypename(), GlGraphInputData::roleTypename(GetParam().role));
}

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

} // namespace
} // namespace zvr
