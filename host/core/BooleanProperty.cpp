/*
 * Supplies the type name, the constructor and a clone that carries over the two defaults, but no
 * value set on a single node or edge.
 */
#include "host/core/BooleanProperty.h"

namespace zvr {

const char* const BooleanProperty::propertyTypename = "bool";

BooleanProperty::BooleanProperty(Graph* graph, const std::string& name) : AbstractProperty<BooleanType, BooleanType>(graph, name) {}

PropertyInterface* BooleanProperty::clonePrototype(Graph* graph, const std::string& name) {
  auto* prop = new BooleanProperty(graph, name);
  prop->setAllNodeValue(getNodeDefaultValue());
  prop->setAllEdgeValue(getEdgeDefaultValue());
  return prop;
}

} // namespace zvr
