/*
 * Turns pointer moves over the watched views into a limited number of node picks, and passes wheel
 * turns on at once. The event filter records the latest widget and position and starts a timer;
 * when that fires, or flush is called, update picks at the recorded position and emits the result.
 * Views, targets and the pointer's widget are held by QPointer, so one destroyed meanwhile reads
 * as null.
 */
#include "app/HoverTracker.h"

#include "host/gui/GlMainWidget.h"
#include "host/gui/View.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zavora {

HoverTracker::HoverTracker(int intervalMs, QObject* parent) : QObject(parent), timer(new QTimer(this)) {
  timer->setSingleShot(true);
  timer->setInterval(intervalMs);
  connect(timer, &QTimer::timeout, this, &HoverTracker::update);
}

void HoverTracker::putInFront(QObject* target) {
  // Installing again moves the filter in front of those installed since.
  if (target) target->installEventFilter(this);
}

void HoverTracker::watch(zvr::View* view) {
  QObject* target = view ? view->interactorTarget() : nullptr;
  auto* widget = qobject_cast<QWidget*>(target);
  if (!widget) return;
  // Qt gives the moves without a button to an untracked widget's application filters only.
  widget->setMouseTracking(true);
  watchedViews.push_back({view, target});
  putInFront(target);
  // The target is captured as a QPointer because it may be destroyed before the view; putInFront
  // then does nothing.
  connect(view, &zvr::View::activeInteractorChanged, this, [this, target = QPointer<QObject>(target)] {
    putInFront(target);
  });
}

void HoverTracker::unwatch(zvr::View* view) {
  for (auto it = watchedViews.begin(); it != watchedViews.end();) {
    // Entries whose view has already been destroyed are swept out too.
    if (it->view == view || !it->view) {
      if (it->target) it->target->removeEventFilter(this);
      if (it->view) disconnect(it->view, nullptr, this, nullptr);
      // An update still due then finds no widget and emits nothing.
      if (pointerWidget && pointerWidget == it->target) pointerWidget = nullptr;
      it = watchedViews.erase(it);
    } else {
      ++it;
    }
  }
}

void HoverTracker::unwatchAll() {
  timer->stop();
  pointerWidget = nullptr;
  for (const Watched& w : watchedViews) {
    if (w.target) w.target->removeEventFilter(this);
    if (w.view) disconnect(w.view, nullptr, this, nullptr);
  }
  watchedViews.clear();
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    pointerWidget = qobject_cast<QWidget*>(watched);
    pointerPosition = static_cast<QMouseEvent*>(event)->pos();
    // A running timer is not restarted, or steady movement would postpone the pick for good. With
    // an interval of 50 ms, moves at 0, 20 and 40 ms give one pick at 50 ms, using the last
    // position.
    if (!timer->isActive()) timer->start();
  } else if (event->type() == QEvent::Wheel) {
    emit wheelTurned(qobject_cast<QWidget*>(watched));
  }
  return false; // the interactors get every event
}

void HoverTracker::cancelPending() { timer->stop(); }

void HoverTracker::flush() {
  if (!timer->isActive()) return;
  timer->stop();
  update();
}

void HoverTracker::update() {
  auto* widget = qobject_cast<zvr::GlMainWidget*>(pointerWidget.data());
  if (!widget) return;
  zvr::node n;
  if (!widget->pickNode(pointerPosition.x(), pointerPosition.y(), n)) n = zvr::node();
  emit nodeHovered(widget, n);
}

} // namespace zavora
