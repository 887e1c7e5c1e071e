#pragma once

#include "host/core/Observable.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zvr {

class Graph;
class PropertyInterface;
class BooleanProperty;
class ColorProperty;
class DoubleProperty;
class IntegerProperty;
class LayoutProperty;
class SizeProperty;
class StringProperty;

/// The properties a GlGraphComposite draws its graph with, one per role.
///
/// Tables: the role table (role -> property), the set of properties in use, and the name table
/// (graph property name -> role) saying which role was taken from which property of the graph.
///
/// Defaults: at construction each role takes the graph's property of the name in
/// host/core/PropertyNames.h when the graph has one of the right type (existProperty and
/// getProperty; nothing is ever registered in the graph). A role the graph lacks gets a new
/// UNREGISTERED property (empty name) that the input data creates, owns and deletes with itself,
/// holding a default value (see the .cpp for the values: soft coral nodes with a dark border and
/// black labels, grey edges, circles, node size (1, 1, 1), arrows at edge targets sized after
/// the nodes).
///
/// Ownership: the input data never deletes a property it did not create. A property given to a
/// setter must outlive the input data or be replaced first; if one is destroyed while in use,
/// its roles fall back to fresh defaults (with a warning) so that drawing never reads freed
/// memory. The properties the input data created stay alive until it is destroyed, even when
/// replaced by a setter (another input data may share them).
class GlGraphInputData : public Observer {
public:
  /// The drawing roles; the values are fixed. The underlying type is int so that any int cast
  /// to a role is a valid value (the operations refuse those out of range).
  enum PropertyName : int {
    VIEW_COLOR = 0,
    VIEW_LABELCOLOR = 1,
    VIEW_SIZE = 2,
    VIEW_LABELPOSITION = 3,
    VIEW_SHAPE = 4,
    VIEW_ROTATION = 5,
    VIEW_SELECTED = 6,
    VIEW_FONT = 7,
    VIEW_FONTSIZE = 8,
    VIEW_LABEL = 9,
    VIEW_LAYOUT = 10,
    VIEW_TEXTURE = 11,
    VIEW_BORDERCOLOR = 12,
    VIEW_BORDERWIDTH = 13,
    VIEW_SRCANCHORSHAPE = 14,
    VIEW_SRCANCHORSIZE = 15,
    VIEW_TGTANCHORSHAPE = 16,
    VIEW_TGTANCHORSIZE = 17,
    VIEW_ANIMATIONFRAME = 18,
    NB_PROPERTY_NAMES = 19
  };

  /// Input data for `graph` (not owned; may be null, every role then gets a default).
  explicit GlGraphInputData(Graph* graph);
  GlGraphInputData(const GlGraphInputData&) = delete;
  GlGraphInputData& operator=(const GlGraphInputData&) = delete;
  ~GlGraphInputData() override;

  Graph* getGraph() const { return graph; }

  /// The property of `role` (never null for a valid role; null for an invalid one).
  PropertyInterface* getProperty(PropertyName role) const;
  /// Binds `property` to `role`: removes from the set in use the property the role table held
  /// for `role` (if any), binds `property` in the role table, adds it to the set, then removes
  /// from the name table the first entry whose role is `role`. A null property or an invalid
  /// role is refused with a warning (drawing needs a property for every role); a property of
  /// the wrong type for the role likewise.
  void setProperty(PropertyName role, PropertyInterface* property);

  /// Whether `property` is in the set of properties in use.
  bool isPropertyInUse(PropertyInterface* property) const { return propertiesInUse.count(property) != 0; }
  const std::set<PropertyInterface*>& getPropertiesInUse() const { return propertiesInUse; }
  /// Graph property name -> role, for the roles taken from the graph and not replaced since.
  const std::map<std::string, PropertyName>& getPropertyNameTable() const { return nameTable; }
  /// The graph property name the role was taken from, or "" when it was set or defaulted.
  std::string getPropertyNameOf(PropertyName role) const;
  /// The type name ("color", "size", ...) a role's property must have.
  static const char* roleTypename(PropertyName role);
  /// The graph property name of a role (host/core/PropertyNames.h).
  static const char* roleGraphPropertyName(PropertyName role);

  /// Increases on every setProperty (and fallback), so that drawing caches notice a change of
  /// the properties (not of their values).
  unsigned int getRoleVersion() const { return roleVersion; }

  ColorProperty* getElementColor() const;
  void setElementColor(ColorProperty* p);
  ColorProperty* getElementLabelColor() const;
  void setElementLabelColor(ColorProperty* p);
  SizeProperty* getElementSize() const;
  void setElementSize(SizeProperty* p);
  IntegerProperty* getElementLabelPosition() const;
  void setElementLabelPosition(IntegerProperty* p);
  IntegerProperty* getElementShape() const;
  void setElementShape(IntegerProperty* p);
  DoubleProperty* getElementRotation() const;
  void setElementRotation(DoubleProperty* p);
  BooleanProperty* getElementSelected() const;
  void setElementSelected(BooleanProperty* p);
  StringProperty* getElementFont() const;
  void setElementFont(StringProperty* p);
  IntegerProperty* getElementFontSize() const;
  void setElementFontSize(IntegerProperty* p);
  StringProperty* getElementLabel() const;
  void setElementLabel(StringProperty* p);
  LayoutProperty* getElementLayout() const;
  void setElementLayout(LayoutProperty* p);
  StringProperty* getElementTexture() const;
  void setElementTexture(StringProperty* p);
  ColorProperty* getElementBorderColor() const;
  void setElementBorderColor(ColorProperty* p);
  DoubleProperty* getElementBorderWidth() const;
  void setElementBorderWidth(DoubleProperty* p);
  IntegerProperty* getElementSrcAnchorShape() const;
  void setElementSrcAnchorShape(IntegerProperty* p);
  SizeProperty* getElementSrcAnchorSize() const;
  void setElementSrcAnchorSize(SizeProperty* p);
  IntegerProperty* getElementTgtAnchorShape() const;
  void setElementTgtAnchorShape(IntegerProperty* p);
  SizeProperty* getElementTgtAnchorSize() const;
  void setElementTgtAnchorSize(SizeProperty* p);
  IntegerProperty* getElementAnimationFrame() const;
  void setElementAnimationFrame(IntegerProperty* p);

  void treatEvent(const Event& event) override;

private:
  // `readGraph` false: the graph may be half destroyed; do not look at it.
  PropertyInterface* createDefault(PropertyName role, bool readGraph = true);
  void updateObservation();

  Graph* graph;
  std::map<PropertyName, PropertyInterface*> roleTable;
  std::set<PropertyInterface*> propertiesInUse;
  std::map<std::string, PropertyName> nameTable;
  std::vector<PropertyInterface*> ownedProperties;
  std::set<PropertyInterface*> observed;
  unsigned int roleVersion = 0;
};

} // namespace zvr
