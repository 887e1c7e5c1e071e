#pragma once

#include "host/core/PropertyTypes.h"
#include "host/properties/AbstractProperty.h"

#include <string>

namespace zvr {

/// A size (width, height, depth) per node and edge; default (1, 1, 0). Type name "size".
class SizeProperty : public AbstractProperty<SizeType, SizeType> {
public:
  /// A property on `graph` (which may be null) called `name`; never registered by this constructor.
  explicit SizeProperty(Graph* graph, const std::string& name = "");

  SizeProperty& operator=(const SizeProperty& prop) {
    static_cast<AbstractProperty<SizeType, SizeType>&>(*this) = prop;
    return *this;
  }

  /// A new, unregistered SizeProperty on `graph` named `name`, with this property's defaults.
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) override;
  std::string getTypename() const override { return propertyTypename; }

  static const char* const propertyTypename;
};

} // namespace zvr
