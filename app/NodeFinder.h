#pragma once

#include "host/core/Node.h"

#include <QObject>
#include <QString>

class QLabel;

namespace zvr {
class Graph;
} // namespace zvr

namespace zavora {

class HoverTracker;
class MainWindow;
class NodePanel;

/// Finds nodes in the window's current view, for the find field, the node panel's neighbours and
/// `zavora view --center`: shows the node in the panel, flies the camera to it and gives the
/// active interactor the pointer move (or click) a user's would send there.
class NodeFinder : public QObject {
  Q_OBJECT
public:
  /// `window` owns the finder and outlives it; `panel`, `hover` and `statusLabel` are the
  /// window's.
  NodeFinder(MainWindow& window, NodePanel* panel, HoverTracker* hover, QLabel* statusLabel);

  /// The status bar's line for `n` of `graph`: its name and degrees.
  static QString describe(zvr::Graph* graph, zvr::node n);

  /// See MainWindow::findNode.
  bool findNode(zvr::node n, bool click, QString* error = nullptr);
  /// See MainWindow::findNodeNamed.
  bool findNodeNamed(const QString& name, bool click, QString* error = nullptr);
  /// See MainWindow::findOnceShown.
  void findOnceShown(const QString& name);

signals:
  void foundOnceShown(bool found, const QString& error);

private:
  MainWindow& window;
  NodePanel* panel;
  HoverTracker* hover;
  QLabel* statusLabel;
};

} // namespace zavora
