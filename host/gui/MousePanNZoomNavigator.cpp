/*
 * Turns mouse, wheel and key events on a GL widget into moves of its "Main" camera, followed by a
 * redraw. A press starts a drag, moves apply the distance since the previous event, and the drag
 * ends when neither the left nor the middle button is held.
 */
#include "host/gui/MousePanNZoomNavigator.h"

#include "host/gui/GlMainWidget.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace zvr {

namespace {

// Null when the scene has no such layer; the filter then passes every event on.
Camera* mainCamera(GlMainWidget* widget) {
  GlLayer* layer = widget->getScene()->getLayer("Main");
  return layer ? &layer->getCamera() : nullptr;
}

} // namespace

MousePanNZoomNavigator::MousePanNZoomNavigator() = default;
MousePanNZoomNavigator::~MousePanNZoomNavigator() = default;

void MousePanNZoomNavigator::clear() { dragging = false; }

bool MousePanNZoomNavigator::eventFilter(QObject* watched, QEvent* event) {
  GlMainWidget* widget = qobject_cast<GlMainWidget*>(watched);
  if (!widget) return false;
  Camera* camera = mainCamera(widget);
  if (!camera) return false;

  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::MiddleButton) return false;
    dragging = true;
    lastPosition = mouse->pos();
    return true;
  }
  case QEvent::MouseMove: {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Checking the buttons held ends a drag whose release never reached this filter.
    if (!dragging || !(mouse->buttons() & (Qt::LeftButton | Qt::MiddleButton))) {
      dragging = false;
      return false;
    }
    const QPoint delta = mouse->pos() - lastPosition;
    lastPosition = mouse->pos();
    if (delta.isNull()) return true;
    camera->translate(delta.x(), delta.y());
    widget->redraw();
    return true;
  }
  case QEvent::MouseButtonRelease: {
    if (!dragging) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // With both buttons down, releasing one keeps the drag going.
    if (mouse->buttons() & (Qt::LeftButton | Qt::MiddleButton)) return true;
    dragging = false;
    return true;
  }
  case QEvent::Wheel: {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Vertical rotation wins; the horizontal one is used when the vertical is zero.
    const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    if (delta == 0) return false;
    // The exponent scales with rotation: 120 gives 1.25, -120 gives 0.8, so opposite turns cancel
    // out, and finer steps zoom proportionally less.
    const double factor = std::pow(ZOOM_FACTOR, delta / 120.0);
    const QPointF position = wheel->position();
    camera->zoom(factor, Coord(float(position.x()), float(position.y()), 0.f));
    widget->redraw();
    return true;
  }
  case QEvent::KeyPress: {
    auto* key = static_cast<QKeyEvent*>(event);
    const double stepX = widget->width() / 10.0;
    const double stepY = widget->height() / 10.0;
    switch (key->key()) {
    // The scene moves against the arrow: Left shifts it right, bringing what lies to the left into
    // view.
    case Qt::Key_Left: camera->translate(stepX, 0); break;
    case Qt::Key_Right: camera->translate(-stepX, 0); break;
    case Qt::Key_Up: camera->translate(0, stepY); break;
    case Qt::Key_Down: camera->translate(0, -stepY); break;
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so zooming in works without Shift.
    case Qt::Key_Equal: camera->zoom(ZOOM_FACTOR); break;
    case Qt::Key_Minus: camera->zoom(1.0 / ZOOM_FACTOR); break;
    default: return false;
    }
    widget->redraw();
    return true;
  }
  default:
    return false;
  }
}

} // namespace zvr
