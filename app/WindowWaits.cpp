#include "app/WindowWaits.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace zavora {

namespace {

/// Watches a widget and its window for the events that may make isShownAt hold, and reports
/// once, on the first that does or on the timeout. Deletes itself after.
class ShownWatcher : public QObject {
public:
  ShownWatcher(QWidget* widget, const QSize& size, int timeoutMs, std::function<void(bool)> then)
      : QObject(widget), widget(widget), size(size), then(std::move(then)) {
    widget->installEventFilter(this);
    if (QWidget* top = widget->window(); top != widget) top->installEventFilter(this);
    watchWindow();
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, this, [this] { report(false); });
    timeout.start(timeoutMs);
  }

  /// Reports now when it already holds.
  void checkNow() {
    if (isShownAt(widget, size)) report(true);
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Expose:
    case QEvent::WinIdChange:
    case QEvent::UpdateRequest:
      watchWindow(); // the window handle appears with the first show
      // After the event is handled: the widget's size and the window's exposure are set then.
      QTimer::singleShot(0, this, [this] { checkNow(); });
      break;
    default:
      break;
    }
    return false;
  }

private:
  void watchWindow() {
    QWindow* handle = widget->window()->windowHandle();
    if (handle && handle != window) {
      window = handle;
      handle->installEventFilter(this);
    }
  }
  void report(bool shown) {
    if (done) return;
    done = true;
    timeout.stop();
    then(shown);
    deleteLater();
  }

  QWidget* widget;
  QSize size;
  std::function<void(bool)> then;
  QPointer<QWindow> window;
  QTimer timeout;
  bool done = false;
};

} // namespace

bool isShownAt(QWidget* widget, const QSize& size) {
  if (!widget) return false;
  QWindow* window = widget->window()->windowHandle();
  return window && window->isExposed() && widget->isVisible() && (!size.isValid() || widget->size() == size);
}

void whenShown(QWidget* widget, const QSize& size, int timeoutMs, std::function<void(bool)> then) {
  if (isShownAt(widget, size)) {
    then(true);
    return;
  }
  new ShownWatcher(widget, size, timeoutMs, std::move(then));
}

bool waitUntilShown(QWidget* widget, const QSize& size, int timeoutMs) {
  if (isShownAt(widget, size)) return true;
  QEventLoop loop;
  QObject::connect(widget, &QObject::destroyed, &loop, &QEventLoop::quit); // its watcher goes with it
  bool shown = false;
  QPointer<QEventLoop> waiting(&loop);
  whenShown(widget, size, timeoutMs, [&shown, waiting](bool ok) {
    shown = ok;
    if (waiting) waiting->quit();
  });
  loop.exec();
  return shown;
}

} // namespace zavora
