#pragma once

#include "host/core/Node.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QListView;
class QTableWidget;

namespace zvr {
class Graph;
} // namespace zvr

namespace zavora {

class NeighbourListModel;

/// The node panel: one node's name, label, in- and out-degree (one degree for an undirected
/// graph), its property values (the graph file's attributes, a label as drawn; the drawing-role
/// properties only on request) and its direct neighbours split by direction (one list for an
/// undirected graph), each a link (neighbourActivated()). Long texts are elided, whole in their
/// tool tips, so that the panel keeps its width.
///
/// Each direction lists at most NEIGHBOUR_LIMIT distinct neighbours, in edge order, a neighbour
/// reached by several edges once with their count, and then a row with the number of the others.
/// Cost of showNode(): linear in the node's degree (to count the distinct neighbours) and in the
/// number of properties; a list's rows are made as they scroll into view, so that a hub's 1,000
/// rows cost no more than the few shown. Nothing when the node shown is asked for again.
class NodePanel : public QWidget {
  Q_OBJECT
public:
  static constexpr int NEIGHBOUR_LIMIT = 1000;

  explicit NodePanel(QWidget* parent = nullptr);

  /// Shows `n` of `graph` (the invalid node or a null graph: nothing). `graph` is not owned and
  /// must outlive what is shown, or be replaced by showNode(nullptr, ...) first.
  void showNode(zvr::Graph* graph, zvr::node n);
  /// Whether the graph is directed (as its file said; true by default). An undirected graph's
  /// node shows one degree and one list of neighbours. Shows the current node again.
  void setDirected(bool directed);
  bool isDirected() const { return directed; }
  zvr::node shownNode() const { return current; }

  // The parts, for tests and for the window's layout.
  QLabel* titleLabel() const { return title; }
  QLabel* degreeLabel() const { return degrees; }
  QTableWidget* propertyTable() const { return properties; }
  /// A row's node id is under Qt::UserRole (none on the row counting the rest).
  QListView* outList() const { return outNeighbours; }
  QListView* inList() const { return inNeighbours; }
  QCheckBox* drawingPropertiesBox() const { return showDrawing; }

signals:
  /// A neighbour's row was clicked.
  void neighbourActivated(zvr::node n);

private:
  void fillProperties();
  void fillNeighbours(NeighbourListModel* model, bool out);

  void showCurrent();

  zvr::Graph* graph = nullptr;
  zvr::node current;
  bool directed = true;
  QLabel* title;
  QLabel* degrees;
  QTableWidget* properties;
  QCheckBox* showDrawing;
  QLabel* outTitle;
  QLabel* inTitle;
  NeighbourListModel* outModel;
  NeighbourListModel* inModel;
  QListView* outNeighbours;
  QListView* inNeighbours;
};

} // namespace zavora
