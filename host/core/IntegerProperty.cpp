/*
 * Builds int properties; cloning carries over the node and edge defaults but none of the values
 * set on single nodes or edges.
 */
#include "host/core/IntegerProperty.h"

namespace zvr {

const char* const IntegerProperty::propertyTypename = "int";

IntegerProperty::IntegerProperty(Graph* graph, const std::string& name) : AbstractProperty<IntegerType, IntegerType>(graph, name) {}

PropertyInterface* IntegerProperty::clonePrototype(Graph* graph, const std::string& name) {
  auto* prop = new IntegerProperty(graph, name);
  prop->setAllNodeValue(getNodeDefaultValue());
  prop->setAllEdgeValue(getEdgeDefaultValue());
  return prop;
}

} // namespace zvr
