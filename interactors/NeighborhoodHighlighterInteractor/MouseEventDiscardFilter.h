#pragma once

#include <QObject>

namespace zvr {

/// Swallows the mouse moves, presses, releases and double clicks of the object it is installed
/// on, and lets every other event (wheel, keys, paint, timers) through. Installed on a GL widget
/// for the duration of an animation, so that a click cannot re-enter the code that runs it.
class MouseEventDiscardFilter : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace zvr
