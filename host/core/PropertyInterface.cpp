/*
 * Builds the property events and hands them to sendEvent(), which drops them when nobody listens.
 */
#include "host/core/PropertyInterface.h"

namespace zvr {

// The subclass part is already destroyed here, so an observer told now must not ask the sender for
// values.
PropertyInterface::~PropertyInterface() { notifyDestroy(); }

void PropertyInterface::sendValueEvent(PropertyEvent::PropertyEventType type, unsigned int id) {
  sendEvent(PropertyEvent(*this, type, id));
}
void PropertyInterface::notifyBeforeSetAllNodeValue() {
  sendEvent(PropertyEvent(*this, PropertyEvent::BEFORE_SET_ALL_NODE_VALUE));
}
void PropertyInterface::notifyAfterSetAllNodeValue() {
  sendEvent(PropertyEvent(*this, PropertyEvent::AFTER_SET_ALL_NODE_VALUE));
}
void PropertyInterface::notifyBeforeSetAllEdgeValue() {
  sendEvent(PropertyEvent(*this, PropertyEvent::BEFORE_SET_ALL_EDGE_VALUE));
}
void PropertyInterface::notifyAfterSetAllEdgeValue() {
  sendEvent(PropertyEvent(*this, PropertyEvent::AFTER_SET_ALL_EDGE_VALUE));
}

} // namespace zvr
