/*
 * Blocks four mouse event types by returning true, which makes Qt stop delivery before the watched
 * object handles them.
 */
#include "interactors/NeighborhoodHighlighterInteractor/MouseEventDiscardFilter.h"

#include <QEvent>

namespace zvr {

bool MouseEventDiscardFilter::eventFilter(QObject*, QEvent* e) {
  switch (e->type()) {
  case QEvent::MouseMove:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
    return true;
  default:
    return false;
  }
}

} // namespace zvr
