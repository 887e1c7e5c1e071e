#include "host/core/PropertyInterface.h"

namespace zvr {

PropertyInterface::~PropertyInterface() { notifyDestroy(); }

void PropertyInterface::notifyBeforeSetNodeValue(const node n) {
  sendEvent(PropertyEvent(*this, PropertyEvent::BEFORE_SET_NODE_VALUE, n.id));
}
void PropertyInterface::notifyAfterSetNodeValue(const node n) {
  sendEvent(PropertyEvent(*this, PropertyEvent::AFTER_SET_NODE_VALUE, n.id));
}
void PropertyInterface::notifyBeforeSetEdgeValue(const edge e) {
  sendEvent(PropertyEvent(*this, PropertyEvent::BEFORE_SET_EDGE_VALUE, e.id));
}
void PropertyInterface::notifyAfterSetEdgeValue(const edge e) {
  sendEvent(PropertyEvent(*this, PropertyEvent::AFTER_SET_EDGE_VALUE, e.id));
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
