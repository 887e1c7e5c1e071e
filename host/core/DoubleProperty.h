#pragma once

#include "host/core/PropertyTypes.h"
#include "host/properties/AbstractProperty.h"

#include <string>

namespace zvr {

/// A double per node and edge (metrics, rotations); default 0. Type name "double".
class DoubleProperty : public AbstractProperty<DoubleType, DoubleType> {
public:
  /// A property on `graph` (which may be null) called `name`; never registered by this constructor.
  explicit DoubleProperty(Graph* graph, const std::string& name = "");

  DoubleProperty& operator=(const DoubleProperty& prop) {
    static_cast<AbstractProperty<DoubleType, DoubleType>&>(*this) = prop;
    return *this;
  }

  /// A new, unregistered DoubleProperty on `graph` named `name`, with this property's defaults.
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) override;
  std::string getTypename() const override { return propertyTypename; }

  static const char* const propertyTypename;
};

} // namespace zvr
