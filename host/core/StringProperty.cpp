/*
 * Binds the string value type to the generic property storage; a clone takes the node and edge
 * defaults, while individual texts stay with the source property.
 */
#include "host/core/StringProperty.h"

namespace zvr {

const char* const StringProperty::propertyTypename = "string";

StringProperty::StringProperty(Graph* graph, const std::string& name) : AbstractProperty<StringType, StringType>(graph, name) {}

PropertyInterface* StringProperty::clonePrototype(Graph* graph, const std::string& name) {
  auto* prop = new StringProperty(graph, name);
  prop->setAllNodeValue(getNodeDefaultValue());
  prop->setAllEdgeValue(getEdgeDefaultValue());
  return prop;
}

} // namespace zvr
