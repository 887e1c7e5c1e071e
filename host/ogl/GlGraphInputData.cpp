#include "host/ogl/GlGraphInputData.h"

#include "host/core/Graph.h"
#include "host/core/Iterator.h"
#include "host/core/Properties.h"
#include "host/core/PropertyNames.h"
#include "host/ogl/GlyphShapes.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace zvr {

namespace {

struct RoleInfo {
  const char* graphName;
  const char* type;
};

// Indexed by PropertyName.
const RoleInfo roles[GlGraphInputData::NB_PROPERTY_NAMES] = {
    {propertyNames::COLOR, "color"},           {propertyNames::LABEL_COLOR, "color"},
    {propertyNames::SIZE, "size"},             {propertyNames::LABEL_POSITION, "int"},
    {propertyNames::SHAPE, "int"},             {propertyNames::ROTATION, "double"},
    {propertyNames::SELECTED, "bool"},         {propertyNames::FONT, "string"},
    {propertyNames::FONT_SIZE, "int"},         {propertyNames::LABEL, "string"},
    {propertyNames::LAYOUT, "layout"},         {propertyNames::TEXTURE, "string"},
    {propertyNames::BORDER_COLOR, "color"},    {propertyNames::BORDER_WIDTH, "double"},
    {propertyNames::SRC_ANCHOR_SHAPE, "int"},  {propertyNames::SRC_ANCHOR_SIZE, "size"},
    {propertyNames::TGT_ANCHOR_SHAPE, "int"},  {propertyNames::TGT_ANCHOR_SIZE, "size"},
    {propertyNames::ANIMATION_FRAME, "int"},
};

bool validRole(int role) { return role >= 0 && role < GlGraphInputData::NB_PROPERTY_NAMES; }

// Typical node height of the graph's size property, to size the default arrow heads: the
// median of the first nodes (at most 1000, so that this stays cheap on large graphs).
float typicalNodeHeight(Graph* graph, SizeProperty* sizes) {
  if (!graph || !sizes) return 1.f;
  std::vector<float> heights;
  Iterator<node>* it = graph->getNodes();
  while (it->hasNext() && heights.size() < 1000) {
    const Size& s = sizes->getNodeValue(it->next());
    heights.push_back(std::max(s[0], s[1]));
  }
  delete it;
  if (heights.empty()) return 1.f;
  std::nth_element(heights.begin(), heights.begin() + long(heights.size() / 2), heights.end());
  const float h = heights[heights.size() / 2];
  return h > 0.f ? h : 1.f;
}

} // namespace

const char* GlGraphInputData::roleTypename(PropertyName role) { return validRole(role) ? roles[role].type : ""; }
const char* GlGraphInputData::roleGraphPropertyName(PropertyName role) {
  return validRole(role) ? roles[role].graphName : "";
}

GlGraphInputData::GlGraphInputData(Graph* g) : graph(g) {
  for (int r = 0; r < NB_PROPERTY_NAMES; ++r) {
    const PropertyName role = PropertyName(r);
    PropertyInterface* p = nullptr;
    if (graph && graph->existProperty(roles[r].graphName)) {
      p = graph->getProperty(roles[r].graphName);
      if (p && p->getTypename() != roles[r].type) {
        qWarning("GlGraphInputData: the graph property \"%s\" is a \"%s\" property, not \"%s\"; using a default",
                 roles[r].graphName, p->getTypename().c_str(), roles[r].type);
        p = nullptr;
      }
      if (p) nameTable[roles[r].graphName] = role;
    }
    roleTable[role] = p; // defaults below, once the graph's sizes are known
  }
  for (int r = 0; r < NB_PROPERTY_NAMES; ++r)
    if (!roleTable[PropertyName(r)]) roleTable[PropertyName(r)] = createDefault(PropertyName(r));
  for (const auto& entry : roleTable) propertiesInUse.insert(entry.second);
  updateObservation();
}

GlGraphInputData::~GlGraphInputData() {
  for (PropertyInterface* p : observed) p->removeObserver(this);
  observed.clear();
  for (PropertyInterface* p : ownedProperties) delete p;
}

PropertyInterface* GlGraphInputData::createDefault(PropertyName role, bool readGraph) {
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
    const float h = readGraph ? typicalNodeHeight(graph, dynamic_cast<SizeProperty*>(roleTable[VIEW_SIZE])) : 1.f;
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

PropertyInterface* GlGraphInputData::getProperty(PropertyName role) const {
  auto it = roleTable.find(role);
  return it == roleTable.end() ? nullptr : it->second;
}

std::string GlGraphInputData::getPropertyNameOf(PropertyName role) const {
  for (const auto& entry : nameTable)
    if (entry.second == role) return entry.first;
  return std::string();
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
  if (property->getTypename() != roles[role].type) {
    qWarning("GlGraphInputData::setProperty: role %d needs a \"%s\" property, \"%s\" refused", int(role),
             roles[role].type, property->getTypename().c_str());
    return;
  }
  auto held = roleTable.find(role);
  if (held != roleTable.end()) propertiesInUse.erase(held->second);
  roleTable[role] = property;
  propertiesInUse.insert(property);
  for (auto it = nameTable.begin(); it != nameTable.end(); ++it)
    if (it->second == role) {
      nameTable.erase(it);
      break;
    }
  ++roleVersion;
  updateObservation();
}

void GlGraphInputData::updateObservation() {
  std::set<PropertyInterface*> wanted;
  for (const auto& entry : roleTable)
    if (entry.second) wanted.insert(entry.second);
  for (auto it = observed.begin(); it != observed.end();) {
    if (!wanted.count(*it)) {
      (*it)->removeObserver(this);
      it = observed.erase(it);
    } else {
      ++it;
    }
  }
  for (PropertyInterface* p : wanted)
    if (observed.insert(p).second) p->addObserver(this);
}

void GlGraphInputData::treatEvent(const Event& event) {
  if (event.type() != Event::TLP_DELETE) return;
  auto* dying = dynamic_cast<PropertyInterface*>(event.sender());
  if (!dying) return;
  observed.erase(dying);
  propertiesInUse.erase(dying);
  auto owned = std::find(ownedProperties.begin(), ownedProperties.end(), dying);
  if (owned != ownedProperties.end()) ownedProperties.erase(owned);
  for (auto& entry : roleTable)
    if (entry.second == dying) {
      qWarning("GlGraphInputData: the property of role %d was destroyed while in use; using a default",
               int(entry.first));
      entry.second = nullptr;
    }
  for (auto& entry : roleTable)
    if (!entry.second) {
      entry.second = createDefault(entry.first, false);
      propertiesInUse.insert(entry.second);
    }
  ++roleVersion;
  updateObservation();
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
