/*
 * Defines the type name, construction and cloning of a property that holds doubles.
 */
#include "host/core/DoubleProperty.h"

namespace zvr {

const char* const DoubleProperty::propertyTypename = "double";

DoubleProperty::DoubleProperty(Graph* graph, const std::string& name) : AbstractProperty<DoubleType, DoubleType>(graph, name) {}

PropertyInterface* DoubleProperty::clonePrototype(Graph* graph, const std::string& name) {
  auto* prop = new DoubleProperty(graph, name);
  // Only the defaults are carried over, not values set on single elements.
  prop->setAllNodeValue(getNodeDefaultValue());
  prop->setAllEdgeValue(getEdgeDefaultValue());
  return prop;
}

} // namespace zvr
