// An example interactor plug-in: it marks the node under the pointer with a magenta square,
// and pans and zooms like the viewer's navigator. Built against the installed SDK only (its
// public headers and Zavora::gui), it shows the pieces every interactor plug-in has: a
// composite with components, a drawing component, and a factory registered when the viewer
// opens the library.
#include "host/core/Node.h"
#include "host/core/Plugin.h"
#include "host/core/PluginLister.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/InteractorComponent.h"
#include "host/gui/InteractorComposite.h"
#include "host/gui/MousePanNZoomNavigator.h"
#include "host/ogl/SelectedEntity.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPointF>
#include <GL/gl.h>

namespace {

/// Remembers the node under the pointer on each move and draws the mark over the scene.
class HoverMarker : public zvr::GLInteractorComponent {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseMove) return false;
    auto* widget = qobject_cast<zvr::GlMainWidget*>(watched);
    if (!widget) return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->pos();
    zvr::SelectedEntity picked;
    const bool onNode = widget->pickNodesEdges(at.x(), at.y(), picked) && picked.getEntityType() == zvr::NODE_SELECTED;
    const zvr::node now = onNode ? zvr::node(picked.getComplexEntityId()) : zvr::node();
    if (now != hovered) {
      hovered = now;
      widget->redraw();
    }
    return false; // the navigator still sees the move
  }

  bool draw(zvr::GlMainWidget* widget) override {
    QPointF centre;
    if (!hovered.isValid() || !widget->nodeScreenPosition(hovered, centre)) return true;
    // A square of 2 * HALF pixels in widget coordinates (origin top-left), over everything.
    const double HALF = 9;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, widget->width(), widget->height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3ub(255, 0, 255);
    glBegin(GL_QUADS);
    glVertex2d(centre.x() - HALF, centre.y() - HALF);
    glVertex2d(centre.x() + HALF, centre.y() - HALF);
    glVertex2d(centre.x() + HALF, centre.y() + HALF);
    glVertex2d(centre.x() - HALF, centre.y() + HALF);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    return true;
  }

  void clear() override { hovered = zvr::node(); }

private:
  zvr::node hovered;
};

/// The tool the viewer offers in its node-link diagram.
class HoverMarkerInteractor : public zvr::GLInteractorComposite {
public:
  explicit HoverMarkerInteractor(const zvr::PluginContext*) : GLInteractorComposite(QIcon(), "Mark the hovered node") {}

  void construct() override {
    if (!components().empty()) return;
    push_back(new zvr::MousePanNZoomNavigator());
    push_back(new HoverMarker());
  }
  void install(QObject* target) override {
    GLInteractorComposite::install(target);
    // Moves without a pressed button reach the marker.
    if (auto* widget = qobject_cast<QWidget*>(target)) widget->setMouseTracking(true);
  }
  bool isCompatible(const std::string& viewName) const override { return viewName == "Node Link Diagram view"; }

  std::string name() const override { return "HoverMarker"; }
  std::string group() const override { return "Examples"; }
  std::string author() const override { return "Zavora SDK example"; }
  std::string date() const override { return "21/12/2026"; }
  std::string info() const override { return "Marks the node under the pointer"; }
  std::string release() const override { return "1.0"; }
};

zvr::PluginFactory<HoverMarkerInteractor> hoverMarkerFactory;

} // namespace
