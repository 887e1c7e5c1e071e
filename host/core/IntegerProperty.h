#pragma once

#include "host/core/PropertyTypes.h"
#include "host/properties/AbstractProperty.h"

#include <string>

namespace zvr {

/// An int per node and edge (shapes, label positions); default 0. Type name "int".
class IntegerProperty : public AbstractProperty<IntegerType, IntegerType> {
public:
  /// A property on `graph` (which may be null) called `name`; never registered by this constructor.
  explicit IntegerProperty(Graph* graph, const std::string& name = "");

  IntegerProperty& operator=(const IntegerProperty& prop) {
    static_cast<AbstractProperty<IntegerType, IntegerType>&>(*this) = prop;
    return *this;
  }

  /// A new, unregistered IntegerProperty on `graph` named `name`, with this property's defaults.
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) override;
  std::string getTypename() const override { return propertyTypename; }

  static const char* const propertyTypename;
};

} // namespace zvr
