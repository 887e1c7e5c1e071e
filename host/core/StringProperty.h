#pragma once

#include "host/core/PropertyTypes.h"
#include "host/properties/AbstractProperty.h"

#include <string>

namespace zvr {

/// A string per node and edge (labels, fonts); default empty. Type name "string".
class StringProperty : public AbstractProperty<StringType, StringType> {
public:
  /// A property on `graph` (which may be null) called `name`; never registered by this constructor.
  explicit StringProperty(Graph* graph, const std::string& name = "");

  StringProperty& operator=(const StringProperty& prop) {
    static_cast<AbstractProperty<StringType, StringType>&>(*this) = prop;
    return *this;
  }

  /// A new, unregistered StringProperty on `graph` named `name`, with this property's defaults.
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) override;
  std::string getTypename() const override { return propertyTypename; }

  static const char* const propertyTypename;
};

} // namespace zvr
