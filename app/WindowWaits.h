#pragma once

#include <QSize>

#include <functional>

class QWidget;

namespace zavora {

/// Whether `widget`'s window is on screen and `widget` is visible with `size` (any size when
/// invalid).
bool isShownAt(QWidget* widget, const QSize& size = QSize());

/// Calls `then(true)` once isShownAt(widget, size) holds (at once when it does), or `then(false)`
/// after `timeoutMs`; returns at once. Asked again after each show, resize and exposure of the
/// widget and its window, never by polling. Nothing is called when `widget` goes first.
void whenShown(QWidget* widget, const QSize& size, int timeoutMs, std::function<void(bool shown)> then);

/// For the command-line paths that must wait (render, export at a size): runs a local event
/// loop until isShownAt(widget, size), quit by the event that makes it hold, or by `timeoutMs`.
/// Returns whether it holds.
bool waitUntilShown(QWidget* widget, const QSize& size, int timeoutMs);

} // namespace zavora
