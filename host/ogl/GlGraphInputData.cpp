#include "host/ogl/GlGraphInputData.h"

#include "host/core/Graph.h"
#include "host/core/Iterator.h"
#include "host/core/Properties.h"
#include "host/core/PropertyNames.h"
#include "host/core/GlyphShapes.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <typeinfo>
#include <vector>

namespace zvr {

namespace {

struct RoleInfo {
  const char* graphName;
  const char* type;
  const std::type_info& usualClass; // the class of that type name, told without a string
};

// Indexed by PropertyName.
const RoleInfo roles[GlGraphInputData::NB_PROPERTY_NAMES] = {
    {propertyNames::COLOR, "color", typeid(ColorProperty)},
    {propertyNames::LABEL_COLOR, "color", typeid(ColorProperty)},
    {propertyNames::SIZE, "size", typeid(SizeProperty)},
    {propertyNames::LABEL_POSITION, "int", typeid(IntegerProperty)},
    {propertyNames::SHAPE, "int", typeid(IntegerProperty)},
    {propertyNames::ROTATION, "double", typeid(DoubleProperty)},
    {propertyNames::SELECTED, "bool", typeid(BooleanProperty)},
    {propertyNames::FONT, "string", typeid(StringProperty)},
    {propertyNames::FONT_SIZE, "int", typeid(IntegerProperty)},
    {propertyNames::LABEL, "string", typeid(StringProperty)},
    {propertyNames::LAYOUT, "layout", typeid(LayoutProperty)},
    {propertyNames::TEXTURE, "string", typeid(StringProperty)},
    {propertyNames::BORDER_COLOR, "color", typeid(ColorProperty)},
    {propertyNames::BORDER_WIDTH, "double", typeid(DoubleProperty)},
    {propertyNames::SRC_ANCHOR_SHAPE, "int", typeid(IntegerProperty)},
    {propertyNames::SRC_ANCHOR_SIZE, "size", typeid(SizeProperty)},
    {propertyNames::TGT_ANCHOR_SHAPE, "int", typeid(IntegerProperty)},
    {propertyNames::TGT_ANCHOR_SIZE, "size", typeid(SizeProperty)},
    {propertyNames::ANIMATION_FRAME, "int", typeid(IntegerProperty)},
};

// Whether `p` has the type name `role` needs: at once for the usual class of that name, by the
// name for any other (a subclass answers its own).
bool hasRoleType(const PropertyInterface& p, int role) {
  return typeid(p) == roles[role].usualClass || p.getTypename() == roles[role].type;
}

// The role names as strings, made once: a look-up by name takes a std::string, and some names
// are too long to be made without an allocation.
const std::array<std::string, GlGraphInputData::NB_PROPERTY_NAMES>& roleNameStrings() {
  static const std::array<std::string, GlGraphInputData::NB_PROPERTY_NAMES> names = [] {
    std::array<std::string, GlGraphInputData::NB_PROPERTY_NAMES> made;
    for (int r = 0; r < GlGraphInputData::NB_PROPERTY_NAMES; ++r) made[r] = roles[r].graphName;
    return made;
  }();
  return names;
}

// Typical node height of the graph's size property, to size the default arrow heads: the
// median of the first nodes (at most 1000, so that this stays cheap on large graphs).
float typicalNodeHeight(Graph* graph, SizeProperty* sizes) {
  if (!graph || !sizes) return 1.f;
  if (sizes->nodeStorage().numberOfNonDefaultValues() == 0) {
    // Every node has the default: no need to read a thousand of them (an overlay of a large
    // graph is made per hover, and its nodes are scattered in the size storage).
    if (graph->numberOfNodes() == 0) return 1.f;
    const Size s = sizes->getNodeDefaultValue();
    const float h = std::max(s[0], s[1]);
    return h > 0.f ? h : 1.f;
  }
  constexpr std::size_t sampled = 1000;
  std::array<float, sampled> heights; // on the stack: an overlay's input data is made per hover
  std::size_t count = 0;
  Iterator<node>* it = graph->getNodes();
  while (count < sampled && it->hasNext()) {
    const Size& s = sizes->getNodeValue(it->next());
    heights[count++] = std::max(s[0], s[1]);
  }
  delete it;
  if (count == 0) return 1.f;
  std::nth_element(heights.begin(), heights.begin() + long(count / 2), heights.begin() + long(count));
  const float h = heights[count / 2];
  return h > 0.f ? h : 1.f;
}

} // namespace

static_assert(GlPropertySet::capacity == GlGraphInputData::NB_PROPERTY_NAMES,
              "the set in use holds at most one property per role");

std::size_t GlPropertySet::count(const PropertyInterface* p) const {
  for (std::size_t i = 0; i < used; ++i)
    if (items[i] == p) return 1;
  return 0;
}

void GlPropertySet::insert(PropertyInterface* p) {
  if (count(p) != 0 || used == capacity) return;
  items[used++] = p;
}

void GlPropertySet::erase(const PropertyInterface* p) {
  for (std::size_t i = 0; i < used; ++i)
    if (items[i] == p) {
      items[i] = items[--used]; // the last one takes its place
      items[used] = nullptr;
      return;
    }
}

const char* GlGraphInputData::roleTypename(PropertyName role) { return validRole(role) ? roles[role].type : ""; }

GlGraphInputData::GlGraphInputData(Graph* g) : graph(g) {
  if (graph) {
    const auto& names = roleNameStrings();
    for (int r = 0; r < NB_PROPERTY_NAMES; ++r) {
      // One lookup (getProperty answers null when absent): a view forwards each to its graph.
      PropertyInterface* p = graph->getProperty(names[r]);
      if (!p) continue; // the default is created when the role is first read
      if (!hasRoleType(*p, r)) {
        qWarning("GlGraphInputData: the graph property \"%s\" is a \"%s\" property, not \"%s\"; using a default",
                 roles[r].graphName, p->getTypename().c_str(), roles[r].type);
        continue;
      }
      takenFromGraph[r] = true;
      roleTable[r] = p;
      propertiesInUse.insert(p);
      observe(p);
    }
  }
  // The default sizes are all (1, 1, 1): a typical height of 1 without reading them. The size
  // role, when taken, passed the type check: a size property.
  defaultAnchorHeight = typicalNodeHeight(graph, static_cast<SizeProperty*>(roleTable[VIEW_SIZE]));
}

GlGraphInputData::~GlGraphInputData() {
  // removeObserver ignores an observer already removed (a property held by two roles).
  for (PropertyInterface* p : roleTable)
    if (p) p->removeObserver(this);
  for (PropertyInterface* p : ownedProperties) delete p;
}

bool GlGraphInputData::heldByAnotherRole(const PropertyInterface* property, int except) const {
  for (int r = 0; r < NB_PROPERTY_NAMES; ++r)
    if (r != except && roleTable[r] == property) return true;
  return false;
}

void GlGraphInputData::observe(PropertyInterface* property) const {
  // Only the property's destruction matters here, so its writes send this nothing (an
  // observer already there is not added again).
  property->addDeletionObserver(const_cast<GlGraphInputData*>(this));
}

PropertyInterface* GlGraphInputData::createUnsetDefault(PropertyName role) const {
  PropertyInterface* p = createDefault(role, defaultAnchorHeight);
  roleTable[role] = p;
  propertiesInUse.insert(p);
  observe(p);
  return p;
}

const GlPropertySet& GlGraphInputData::getPropertiesInUse() const {
  for (int r = 0; r < NB_PROPERTY_NAMES; ++r)
    if (!roleTable[r]) createUnsetDefault(PropertyName(r));
  return propertiesInUse;
}

PropertyInterface* GlGraphInputData::createDefault(PropertyName role, float anchorHeight) const {
  PropertyInterface* result = nullptr;
  switch (role) {
  case VIEW_COLOR: {
    auto* p = new ColorProperty(graph, "");
    p->setAllNodeValue(Color(236, 112, 99, 255));
    p->setAllEdgeValue(Color(150, 150, 150, 255));
    result = p;
    break;
  }
  case VIEW_LABELCOLOR: {
    auto* p = new ColorProperty(graph, "");
    p->setAllNodeValue(Color(0, 0, 0, 255));
    p->setAllEdgeValue(Color(0, 0, 0, 255));
    result = p;
    break;
  }
  case VIEW_BORDERCOLOR: {
    auto* p = new ColorProperty(graph, "");
    p->setAllNodeValue(Color(50, 50, 50, 255));
    p->setAllEdgeValue(Color(50, 50, 50, 255));
    result = p;
    break;
  }
  case VIEW_SIZE: {
    auto* p = new SizeProperty(graph, "");
    p->setAllNodeValue(Size(1.f, 1.f, 1.f));
    p->setAllEdgeValue(Size(0.125f, 0.125f, 0.5f));
    result = p;
    break;
  }
  case VIEW_SRCANCHORSIZE:
  case VIEW_TGTANCHORSIZE: {
    // Arrow heads a third of the typical node, so that they read at the graph's own scale.
    const float h = anchorHeight;
    auto* p = new SizeProperty(graph, "");
    p->setAllNodeValue(Size(h / 3.f, h / 4.f, 0.f));
    p->setAllEdgeValue(Size(h / 3.f, h / 4.f, 0.f));
    result = p;
    break;
  }
  case VIEW_LABELPOSITION:
  case VIEW_ANIMATIONFRAME: {
    auto* p = new IntegerProperty(graph, "");
    p->setAllNodeValue(0);
    p->setAllEdgeValue(0);
    result = p;
    break;
  }
  case VIEW_SHAPE: {
    auto* p = new IntegerProperty(graph, "");
    p->setAllNodeValue(NodeShape::CIRCLE);
    p->setAllEdgeValue(0);
    result = p;
    break;
  }
  case VIEW_SRCANCHORSHAPE: {
    auto* p = new IntegerProperty(graph, "");
    p->setAllNodeValue(EdgeExtremityShape::NONE);
    p->setAllEdgeValue(EdgeExtremityShape::NONE);
    result = p;
    break;
  }
  case VIEW_TGTANCHORSHAPE: {
    auto* p = new IntegerProperty(graph, "");
    p->setAllNodeValue(EdgeExtremityShape::ARROW);
    p->setAllEdgeValue(EdgeExtremityShape::ARROW);
    result = p;
    break;
  }
  case VIEW_FONTSIZE: {
    auto* p = new IntegerProperty(graph, "");
    p->setAllNodeValue(12);
    p->setAllEdgeValue(10);
    result = p;
    break;
  }
  case VIEW_LAYOUT:
    result = new LayoutProperty(graph, "");
    break;
  case VIEW_ROTATION:
    result = new DoubleProperty(graph, "");
    break;
  case VIEW_BORDERWIDTH: {
    auto* p = new DoubleProperty(graph, "");
    p->setAllNodeValue(1.0);
    p->setAllEdgeValue(0.0);
    result = p;
    break;
  }
  case VIEW_SELECTED:
    result = new BooleanProperty(graph, "");
    break;
  case VIEW_FONT:
  case VIEW_LABEL:
  case VIEW_TEXTURE:
    result = new StringProperty(graph, "");
    break;
  case NB_PROPERTY_NAMES:
    break;
  }
  if (result) ownedProperties.push_back(result);
  return result;
}

std::string GlGraphInputData::getPropertyNameOf(PropertyName role) const {
  return validRole(role) && takenFromGraph[role] ? std::string(roles[role].graphName) : std::string();
}

const std::map<std::string, GlGraphInputData::PropertyName>& GlGraphInputData::getPropertyNameTable() const {
  nameTable.clear();
  for (int r = 0; r < NB_PROPERTY_NAMES; ++r)
    if (takenFromGraph[r]) nameTable.emplace(roles[r].graphName, PropertyName(r));
  return nameTable;
}

void GlGraphInputData::setProperty(PropertyName role, PropertyInterface* property) {
  if (!validRole(role)) {
    qWarning("GlGraphInputData::setProperty: invalid role %d refused", int(role));
    return;
  }
  if (!property) {
    qWarning("GlGraphInputData::setProperty: a null property for role %d refused", int(role));
    return;
  }
  if (property == roleTable[role]) {
    // Bound already (and checked then): what remains of a binding is to be in the set in use
    // (another role's replacement may have removed it) and out of the name table.
    propertiesInUse.insert(property);
    takenFromGraph[role] = false;
    ++roleVersion;
    return;
  }
  if (!hasRoleType(*property, role)) {
    qWarning("GlGraphInputData::setProperty: role %d needs a \"%s\" property, \"%s\" refused", int(role),
             roles[role].type, property->getTypename().c_str());
    return;
  }
  PropertyInterface* held = roleTable[role]; // null: an unset role, whose default was never made
  if (held) propertiesInUse.erase(held);
  roleTable[role] = property;
  propertiesInUse.insert(property);
  takenFromGraph[role] = false;
  ++roleVersion;
  if (held != property) {
    // Observed exactly while some role holds it.
    if (held && !heldByAnotherRole(held, role)) held->removeObserver(this);
    observe(property);
  }
}

void GlGraphInputData::treatEvent(const Event& event) {
  if (event.type() != Event::DELETED) return;
  auto* dying = dynamic_cast<PropertyInterface*>(event.sender());
  if (!dying) return;
  propertiesInUse.erase(dying);
  auto owned = std::find(ownedProperties.begin(), ownedProperties.end(), dying);
  if (owned != ownedProperties.end()) ownedProperties.erase(owned);
  for (int r = 0; r < NB_PROPERTY_NAMES; ++r)
    if (roleTable[r] == dying) {
      qWarning("GlGraphInputData: the property of role %d was destroyed while in use; using a default", r);
      // At once, not when next read: the graph may be half destroyed, so the fallback reads
      // nothing of it (arrow heads of height 1), unlike the default of a role never set.
      PropertyInterface* fallback = createDefault(PropertyName(r), 1.f);
      roleTable[r] = fallback;
      propertiesInUse.insert(fallback);
      observe(fallback);
    }
  ++roleVersion;
}

#define ZVR_ROLE_ACCESSORS(NAME, TYPE, ROLE)                                             \
  TYPE* GlGraphInputData::getElement##NAME() const { return static_cast<TYPE*>(getProperty(ROLE)); } \
  void GlGraphInputData::setElement##NAME(TYPE* p) { setProperty(ROLE, p); }

ZVR_ROLE_ACCESSORS(Color, ColorProperty, VIEW_COLOR)
ZVR_ROLE_ACCESSORS(LabelColor, ColorProperty, VIEW_LABELCOLOR)
ZVR_ROLE_ACCESSORS(Size, SizeProperty, VIEW_SIZE)
ZVR_ROLE_ACCESSORS(LabelPosition, IntegerProperty, VIEW_LABELPOSITION)
ZVR_ROLE_ACCESSORS(Shape, IntegerProperty, VIEW_SHAPE)
ZVR_ROLE_ACCESSORS(Rotation, DoubleProperty, VIEW_ROTATION)
ZVR_ROLE_ACCESSORS(Selected, BooleanProperty, VIEW_SELECTED)
ZVR_ROLE_ACCESSORS(Font, StringProperty, VIEW_FONT)
ZVR_ROLE_ACCESSORS(FontSize, IntegerProperty, VIEW_FONTSIZE)
ZVR_ROLE_ACCESSORS(Label, StringProperty, VIEW_LABEL)
ZVR_ROLE_ACCESSORS(Layout, LayoutProperty, VIEW_LAYOUT)
ZVR_ROLE_ACCESSORS(Texture, StringProperty, VIEW_TEXTURE)
ZVR_ROLE_ACCESSORS(BorderColor, ColorProperty, VIEW_BORDERCOLOR)
ZVR_ROLE_ACCESSORS(BorderWidth, DoubleProperty, VIEW_BORDERWIDTH)
ZVR_ROLE_ACCESSORS(SrcAnchorShape, IntegerProperty, VIEW_SRCANCHORSHAPE)
ZVR_ROLE_ACCESSORS(SrcAnchorSize, SizeProperty, VIEW_SRCANCHORSIZE)
ZVR_ROLE_ACCESSORS(TgtAnchorShape, IntegerProperty, VIEW_TGTANCHORSHAPE)
ZVR_ROLE_ACCESSORS(TgtAnchorSize, SizeProperty, VIEW_TGTANCHORSIZE)
ZVR_ROLE_ACCESSORS(AnimationFrame, IntegerProperty, VIEW_ANIMATIONFRAME)

#undef ZVR_ROLE_ACCESSORS

} // namespace zvr
