#pragma once

#include "host/core/Observable.h"

#include <array>
#include <cstddef>
#include <map>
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

/// The properties in use by an input data: a set (each once, in no particular order) held
/// inline, as it never holds more than one property per role. Insert, erase and count are
/// constant time (bounded by the number of roles) and allocate nothing.
class GlPropertySet {
public:
  static constexpr std::size_t capacity = 19; // GlGraphInputData::NB_PROPERTY_NAMES
  using const_iterator = PropertyInterface* const*;
  const_iterator begin() const { return items.data(); }
  const_iterator end() const { return items.data() + used; }
  std::size_t size() const { return used; }
  bool empty() const { return used == 0; }
  /// 1 when `p` is in the set, 0 otherwise (as std::set::count).
  std::size_t count(const PropertyInterface* p) const;
  /// Adds `p` (nothing when there or when the set is full).
  void insert(PropertyInterface* p);
  /// Removes `p` (nothing when absent).
  void erase(const PropertyInterface* p);

private:
  std::array<PropertyInterface*, capacity> items{};
  std::size_t used = 0;
};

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
/// the nodes as they are at construction). That property is created the first time the role is
/// read while still unset (getProperty, its getter, getPropertiesInUse), so that an input data
/// whose roles are all set right after construction creates none; the values read are the same
/// as if it had been created at construction.
///
/// Ownership: the input data never deletes a property it did not create. A property given to a
/// setter must outlive the input data or be replaced first; if one is destroyed while in use,
/// its roles fall back to fresh defaults (with a warning) so that drawing never reads freed
/// memory. The properties the input data created stay alive until it is destroyed, even when
/// replaced by a setter (another input data may share them).
///
/// Cost: construction looks up the 19 role names in the graph and, when the graph has a size
/// property, reads the sizes of its first 1,000 nodes; a setter is constant time and allocates
/// nothing (the set in use is held inline, the name table is a flag per role), and so is a read.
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

  /// The property of `role` (never null for a valid role; null for an invalid one). Creates the
  /// role's default when the role is unset.
  PropertyInterface* getProperty(PropertyName role) const {
    if (!validRole(role)) return nullptr;
    PropertyInterface* p = roleTable[role];
    return p ? p : createUnsetDefault(role);
  }
  /// Binds `property` to `role`: removes from the set in use the property the role table held
  /// for `role` (if any), binds `property` in the role table, adds it to the set, then removes
  /// from the name table the first entry whose role is `role`. A null property or an invalid
  /// role is refused with a warning (drawing needs a property for every role); a property of
  /// the wrong type for the role likewise.
  void setProperty(PropertyName role, PropertyInterface* property);

  /// Whether `property` is in the set of properties in use.
  bool isPropertyInUse(PropertyInterface* property) const { return propertiesInUse.count(property) != 0; }
  /// The set of properties in use; creates the defaults of the unset roles first.
  const GlPropertySet& getPropertiesInUse() const;
  /// Graph property name -> role, for the roles taken from the graph and not replaced since.
  /// Made on each call from a flag per role (for tests and diagnostics); valid until the next.
  const std::map<std::string, PropertyName>& getPropertyNameTable() const;
  /// The graph property name the role was taken from, or "" when it was set or defaulted.
  std::string getPropertyNameOf(PropertyName role) const;
  /// The type name ("color", "size", ...) a role's property must have.
  static const char* roleTypename(PropertyName role);

  /// Increases on every setProperty (and fallback), so that drawing caches notice a change of
  /// the properties (not of their values).
  unsigned int getRoleVersion() const { return roleVersion; }
  /// The number of defaults this input data has created and still owns (for tests and
  /// diagnostics: none while every role read so far was set or taken from the graph).
  std::size_t getNumberOfOwnedProperties() const { return ownedProperties.size(); }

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
  static bool validRole(int role) { return role >= 0 && role < NB_PROPERTY_NAMES; }
  /// A new owned default for `role`; the arrow-head sizes are a third and a quarter of
  /// `anchorHeight`. Reads nothing of the graph (which may be half destroyed).
  PropertyInterface* createDefault(PropertyName role, float anchorHeight) const;
  /// Binds a new default to the unset `role` (in the role table, the set in use, observed).
  PropertyInterface* createUnsetDefault(PropertyName role) const;
  /// Whether a role other than `except` holds `property`.
  bool heldByAnotherRole(const PropertyInterface* property, int except) const;
  /// Observes `property` (the set of observed properties is the set of properties in the role
  /// table).
  void observe(PropertyInterface* property) const;

  Graph* graph;
  // Null for a role whose default is not created yet: the role table, the set in use and the
  // owned properties are filled from const reads, hence mutable.
  mutable std::array<PropertyInterface*, NB_PROPERTY_NAMES> roleTable{};
  mutable GlPropertySet propertiesInUse;
  // Whether each role holds the graph property of its name (the name table, one entry per role).
  std::array<bool, NB_PROPERTY_NAMES> takenFromGraph{};
  mutable std::map<std::string, PropertyName> nameTable; // made by getPropertyNameTable
  mutable std::vector<PropertyInterface*> ownedProperties;
  // The typical node height at construction, which sizes the default arrow heads.
  float defaultAnchorHeight = 1.f;
  unsigned int roleVersion = 0;
};

} // namespace zvr
