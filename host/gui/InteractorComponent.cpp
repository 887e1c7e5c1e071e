/*
 * Supplies do-nothing defaults, so a component overrides just the steps it needs. Components start
 * without a QObject parent, leaving their deletion to the owning composite.
 */
#include "host/gui/InteractorComponent.h"

namespace zvr {

InteractorComponent::InteractorComponent() : QObject(nullptr) {}
InteractorComponent::~InteractorComponent() = default;
void InteractorComponent::init() {}
void InteractorComponent::clear() {}
void InteractorComponent::viewChanged(View*) {}

GLInteractorComponent::GLInteractorComponent() = default;
GLInteractorComponent::~GLInteractorComponent() = default;
bool GLInteractorComponent::draw(GlMainWidget*) { return true; }
bool GLInteractorComponent::compute(GlMainWidget*) { return false; }

} // namespace zvr
