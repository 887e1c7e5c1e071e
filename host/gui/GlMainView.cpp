#include "host/gui/GlMainView.h"

#include "host/gui/GlMainWidget.h"

namespace zvr {

GlMainView::GlMainView() : glWidget(new GlMainWidget(nullptr, this)) {}

GlMainView::~GlMainView() {
  // Interactors go first: their components may still refer to the widget.
  glWidget->makeCurrent();
  deleteInteractors();
  delete glWidget;
}

QWidget* GlMainView::widget() { return glWidget; }

void GlMainView::setGraph(Graph* graph) {
  glWidget->setGraph(graph);
  View::setGraph(graph);
  centerView();
}

void GlMainView::draw() { glWidget->redraw(); }

void GlMainView::centerView() { glWidget->centerScene(); }

} // namespace zvr
