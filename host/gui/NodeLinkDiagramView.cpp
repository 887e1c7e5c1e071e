/*
 * Adds only a fixed name to GlMainView, which supplies all other behaviour.
 */
#include "host/gui/NodeLinkDiagramView.h"

namespace zvr {

NodeLinkDiagramView::NodeLinkDiagramView() = default;
NodeLinkDiagramView::~NodeLinkDiagramView() = default;

std::string NodeLinkDiagramView::name() const { return NAME; }

} // namespace zvr
