#pragma once

#include "host/core/PropertyTypes.h"
#include "host/properties/AbstractProperty.h"

#include <string>

namespace zvr {

/// A colour per node and edge; default opaque black (0, 0, 0, 255). Type name "color".
class ColorProperty : public AbstractProperty<ColorType, ColorType> {
public:
  /// A property on `graph` (which may be null) called `name`; never registered by this constructor.
  explicit ColorProperty(Graph* graph, const std::string& name = "");

  ColorProperty& operator=(const ColorProperty& prop) {
    static_cast<AbstractProperty<ColorType, ColorType>&>(*this) = prop;
    return *this;
  }

  /// A new, unregistered ColorProperty on `graph` named `name`, with this property's defaults.
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) override;
  std::string getTypename() const override { return propertyTypename; }

  static const char* const propertyTypename;
};

} // namespace zvr
