/*
 * Supplies the type name, the constructor and a clone that takes both default colours but no
 * colour set on a single node or edge.
 */
#include "host/core/ColorProperty.h"

namespace zvr {

const char* const ColorProperty::propertyTypename = "color";

ColorProperty::ColorProperty(Graph* graph, const std::string& name) : AbstractProperty<ColorType, ColorType>(graph, name) {}

PropertyInterface* ColorProperty::clonePrototype(Graph* graph, const std::string& name) {
  auto* prop = new ColorProperty(graph, name);
  prop->setAllNodeValue(getNodeDefaultValue());
  prop->setAllEdgeValue(getEdgeDefaultValue());
  return prop;
}

} // namespace zvr
