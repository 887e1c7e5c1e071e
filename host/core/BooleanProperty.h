#pragma once

#include "host/core/PropertyTypes.h"
#include "host/properties/AbstractProperty.h"

#include <string>

namespace zvr {

/// A flag per node and edge (selections, marks); default false. Type name "bool".
class BooleanProperty : public AbstractProperty<BooleanType, BooleanType> {
public:
  /// A property on `graph` (which may be null) called `name`; never registered by this constructor.
  explicit BooleanProperty(Graph* graph, const std::string& name = "");

  BooleanProperty& operator=(const BooleanProperty& prop) {
    static_cast<AbstractProperty<BooleanType, BooleanType>&>(*this) = prop;
    return *this;
  }

  /// A new, unregistered BooleanProperty on `graph` named `name`, with this property's defaults.
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) override;
  std::string getTypename() const override { return propertyTypename; }

  static const char* const propertyTypename;
};

} // namespace zvr
