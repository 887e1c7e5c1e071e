#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/PropertyTypes.h"
#include "host/properties/MinMaxProperty.h"

#include <string>

namespace zvr {

/// A position (Coord) per node and a list of bend positions per edge. Type name "layout".
class LayoutProperty : public MinMaxProperty<PointType, LineType> {
public:
  /// A layout on `graph` (which may be null) called `name`; never registered by this
  /// constructor. `updateOnChange` is accepted for callers that pass it; the extremes answered
  /// by getMin/getMax are always current.
  explicit LayoutProperty(Graph* graph, const std::string& name = "", bool updateOnChange = true);

  LayoutProperty& operator=(const LayoutProperty& prop) {
    static_cast<AbstractProperty<PointType, LineType>&>(*this) = prop;
    return *this;
  }

  /// Component-wise minimum of the node positions of `sg` (of the property's graph when null);
  /// the origin for an empty graph or no graph. Linear in the number of nodes of `sg`.
  Coord getMin(Graph* sg = nullptr);
  /// Component-wise maximum, as getMin.
  Coord getMax(Graph* sg = nullptr);
  /// The box from getMin(sg) to getMax(sg); invalid (empty) when the graph has no node.
  BoundingBox getBoundingBox(Graph* sg = nullptr);

  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) override;
  std::string getTypename() const override { return propertyTypename; }

  static const char* const propertyTypename;

private:
  void computeMinMax(Graph* sg);
};

} // namespace zvr
