#pragma once

#include "host/core/Node.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <vector>

class QTimer;
class QWidget;

namespace zvr {
class GlMainWidget;
class View;
} // namespace zvr

namespace zavora {

/// Follows the pointer over the viewer's views for the status bar and the node panel.
///
/// Its event filter sits on each watched view's interactor target (whose mouse tracking it turns
/// on, so that the moves without a button reach it whatever the tool), in front of the active
/// interactor's filters (which may take the moves they handle): it is put back in front each time
/// the view installs another interactor. It takes no event; the interactors get every one.
///
/// At most once per interval after a pointer move it asks the view's widget which node is under
/// the pointer (zvr::GlMainWidget::pickNode) and emits nodeHovered. That pick is the one the
/// interactor just made for the same move, remembered by the scene, when the interactor asked
/// about the same drawing (the highlighter's hover does): one pick per pointer move.
class HoverTracker : public QObject {
  Q_OBJECT
public:
  explicit HoverTracker(int intervalMs, QObject* parent = nullptr);

  /// Watches the pointer over `view`'s interactor target (when it is a widget) until unwatch()
  /// or the view's end.
  void watch(zvr::View* view);
  void unwatch(zvr::View* view);
  /// Forgets every view and the pending update.
  void unwatchAll();

  /// Drops the update due, if any (the node shown was chosen otherwise).
  void cancelPending();
  /// Makes now the update that is due, if any.
  void flush();

signals:
  /// The node under the pointer over a GL view showing `widget`'s graph; the invalid node when
  /// the pointer is over no node.
  void nodeHovered(zvr::GlMainWidget* widget, zvr::node n);
  /// The wheel turned over a watched view (whatever the interactor did with it).
  void wheelTurned(QWidget* target);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void putInFront(QObject* target);
  void update();

  struct Watched {
    QPointer<zvr::View> view;
    QPointer<QObject> target;
  };
  std::vector<Watched> watchedViews;
  QTimer* timer;
  QPointer<QWidget> pointerWidget;
  QPoint pointerPosition;
};

} // namespace zavora
