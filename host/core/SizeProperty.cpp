/*
 * Builds the size property for nodes and edges; clonePrototype carries over both defaults but none
 * of the values set on single nodes or edges.
 */
#include "host/core/SizeProperty.h"

namespace zvr {

const char* const SizeProperty::propertyTypename = "size";

SizeProperty::SizeProperty(Graph* graph, const std::string& name) : AbstractProperty<SizeType, SizeType>(graph, name) {}

PropertyInterface* SizeProperty::clonePrototype(Graph* graph, const std::string& name) {
  auto* prop = new SizeProperty(graph, name);
  prop->setAllNodeValue(getNodeDefaultValue());
  prop->setAllEdgeValue(getEdgeDefaultValue());
  return prop;
}

} // namespace zvr
