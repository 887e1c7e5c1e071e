#include "app/NodePanel.h"

#include "host/core/Graph.h"
#include "host/core/PropertyInterface.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"

#include <QCheckBox>
#include <QAbstractListModel>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zavora {

namespace {
// The item data slot that holds a neighbour's node id; a row without it is not a link.
const int NODE_ROLE = Qt::UserRole;
// The drawing-role properties share a prefix that keeps them apart from a file's attributes.
const char* const DRAWING_PREFIX = "zavora.";

// Falls back to the id, as in "#12", when the graph has no text property of names or the node's
// name is empty.
QString nameOf(zvr::Graph* graph, zvr::node n) {
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  const std::string name = names ? names->getNodeValue(n) : std::string();
  return name.empty() ? QStringLiteral("#%1").arg(n.id) : QString::fromStdString(name);
}
} // namespace

/// One direction's distinct neighbours, the first NEIGHBOUR_LIMIT of them a row each and then a
/// row with the number of the others. A row's text is made when the view asks for it, that is
/// when it scrolls into view: a new node costs a reset, whatever the number of rows.
class NeighbourListModel : public QAbstractListModel {
public:
  using Neighbours = std::vector<std::pair<zvr::node, unsigned int>>; // a node and its edges to the one shown

  /// The rows are links in `panel`'s palette.
  explicit NeighbourListModel(QWidget* panel) : QAbstractListModel(panel), panel(panel) {}

  /// `graph` must outlive the rows, or be replaced by clear() first.
  void show(zvr::Graph* shownGraph, Neighbours shown) {
    beginResetModel();
    graph = shownGraph;
    neighbours = std::move(shown);
    endResetModel();
  }
  void clear() { show(nullptr, {}); }
  int distinct() const { return int(neighbours.size()); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid()) return 0;
    return listed() + (distinct() > listed() ? 1 : 0);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    if (index.row() == listed()) // the row counting the rest
      return role == Qt::DisplayRole ? NodePanel::tr("... and %1 more").arg(distinct() - listed()) : QVariant();
    const auto& [n, edges] = neighbours[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      QString text = nameOf(graph, n);
      if (edges > 1) text += NodePanel::tr("  (%1 edges)").arg(edges);
      return text;
    }
    case Qt::ForegroundRole:
      return panel->palette().link();
    case NODE_ROLE:
      return n.id;
    default:
      return QVariant();
    }
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (index.isValid() && index.row() == listed()) return Qt::ItemIsEnabled; // not a link
    return QAbstractListModel::flags(index);
  }

private:
  int listed() const { return std::min(NodePanel::NEIGHBOUR_LIMIT, distinct()); }

  QWidget* panel;
  zvr::Graph* graph = nullptr;
  Neighbours neighbours;
};

NodePanel::NodePanel(QWidget* parent)
    : QWidget(parent), title(new QLabel(this)), degrees(new QLabel(this)), properties(new QTableWidget(0, 2, this)),
      showDrawing(new QCheckBox(tr("Drawing properties"), this)), outTitle(new QLabel(this)),
      inTitle(new QLabel(this)), outModel(new NeighbourListModel(this)),
      inModel(new NeighbourListModel(this)), outNeighbours(new QListView(this)),
      inNeighbours(new QListView(this)) {
  setObjectName("nodePanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  title->setWordWrap(true);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  title->setTextFormat(Qt::PlainText);
  // A long name or label (without spaces to wrap at) must not widen the dock: it is cut at the
  // panel's width and whole in the tool tip.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  degrees->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  properties->setWordWrap(false);
  properties->setTextElideMode(Qt::ElideRight);
  outNeighbours->setModel(outModel);
  inNeighbours->setModel(inModel);
  for (QListView* list : {outNeighbours, inNeighbours}) {
    list->setTextElideMode(Qt::ElideRight);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line: the view lays 1,000 rows out without asking each for its size.
    list->setUniformItemSizes(true);
  }
  properties->setHorizontalHeaderLabels({tr("Property"), tr("Value")});
  properties->horizontalHeader()->setStretchLastSection(true);
  properties->verticalHeader()->hide();
  properties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  properties->setObjectName("properties");
  outNeighbours->setObjectName("outNeighbours");
  inNeighbours->setObjectName("inNeighbours");
  layout->addWidget(title);
  layout->addWidget(degrees);
  layout->addWidget(properties, 2);
  layout->addWidget(showDrawing);
  layout->addWidget(outTitle);
  layout->addWidget(outNeighbours, 1);
  layout->addWidget(inTitle);
  layout->addWidget(inNeighbours, 1);
  // Narrow by default: the view keeps the room.
  setMinimumWidth(120);
  connect(showDrawing, &QCheckBox::toggled, this, [this] { fillProperties(); });
  for (QListView* list : {outNeighbours, inNeighbours})
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) {
      const QVariant id = index.data(NODE_ROLE);
      if (id.isValid()) emit neighbourActivated(zvr::node(id.toUInt()));
    });
  showNode(nullptr, zvr::node());
}

void NodePanel::setDirected(bool isDirected) {
  if (isDirected == directed) return;
  directed = isDirected;
  showCurrent();
}

void NodePanel::showNode(zvr::Graph* shownGraph, zvr::node n) {
  if (shownGraph == graph && n == current && shownGraph) return;
  graph = shownGraph;
  current = graph && n.isValid() && graph->isElement(n) ? n : zvr::node();
  showCurrent();
}

void NodePanel::showCurrent() {
  inTitle->setVisible(directed);
  inNeighbours->setVisible(directed);
  if (!current.isValid()) {
    title->setText(tr("No node: hover one, or find one (Ctrl+F)."));
    title->setToolTip(QString());
    degrees->clear();
    properties->setRowCount(0);
    outTitle->setText(directed ? tr("Out-neighbours") : tr("Neighbours"));
    inTitle->setText(tr("In-neighbours"));
    outModel->clear();
    inModel->clear();
    return;
  }
  auto* labels = dynamic_cast<zvr::StringProperty*>(graph->getProperty(zvr::propertyNames::LABEL));
  const QString name = nameOf(graph, current);
  const QString label = labels ? QString::fromStdString(labels->getNodeValue(current)) : QString();
  title->setText(label.isEmpty() || label == name ? name : tr("%1 (label: %2)").arg(name, label));
  title->setToolTip(title->text());
  // A self-loop counts twice in an undirected degree, as at both its ends.
  if (directed)
    degrees->setText(tr("in-degree %1, out-degree %2").arg(graph->indeg(current)).arg(graph->outdeg(current)));
  else
    degrees->setText(tr("degree %1").arg(graph->indeg(current) + graph->outdeg(current)));
  fillProperties();
  fillNeighbours(outModel, true);
  if (directed) fillNeighbours(inModel, false);
  else inModel->clear();
}

void NodePanel::fillProperties() {
  properties->setRowCount(0);
  if (!graph || !current.isValid()) return;
  std::vector<std::pair<std::string, std::string>> rows, drawing;
  for (const std::string& name : zvr::iterate(graph->getProperties())) {
    zvr::PropertyInterface* property = graph->getProperty(name);
    if (!property || name == "name") continue;
    const bool role = name.rfind(DRAWING_PREFIX, 0) == 0;
    if (role && !showDrawing->isChecked()) continue;
    (role ? drawing : rows).emplace_back(name, property->getNodeStringValue(current));
  }
  rows.insert(rows.end(), drawing.begin(), drawing.end()); // the file's attributes first
  // The file's label as drawn: its escapes (\N the node's name, \G the graph's, line breaks)
  // resolved, as the drawing-role label holds it.
  auto* drawn = dynamic_cast<zvr::StringProperty*>(graph->getProperty(zvr::propertyNames::LABEL));
  properties->setRowCount(int(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    const QString key = QString::fromStdString(rows[i].first);
    QString value = QString::fromStdString(rows[i].second), tip = value;
    if (rows[i].first == "label" && drawn && value.contains('\\')) {
      const QString resolved = QString::fromStdString(drawn->getNodeValue(current));
      tip = tr("%1 (written %2)").arg(resolved, value);
      value = resolved;
    }
    value.replace('\n', QChar(0x21B5)); // one line per row: a break shows as a return sign
    auto* keyItem = new QTableWidgetItem(key);
    keyItem->setToolTip(key);
    auto* valueItem = new QTableWidgetItem(value);
    valueItem->setToolTip(tip);
    properties->setItem(i, 0, keyItem);
    properties->setItem(i, 1, valueItem);
  }
}

void NodePanel::fillNeighbours(NeighbourListModel* model, bool out) {
  // Distinct neighbours in edge order, with the number of edges to each.
  NeighbourListModel::Neighbours neighbours;
  std::unordered_map<unsigned int, std::size_t> at;
  std::unordered_set<unsigned int> loopsMet;
  // An undirected graph lists the neighbours of both directions in one list, in the edges'
  // order (ids grow as edges are added: the file's order).
  std::vector<zvr::edge> edges;
  for (zvr::edge e : zvr::iterate(!directed ? graph->getInOutEdges(current)
                                  : out     ? graph->getOutEdges(current)
                                            : graph->getInEdges(current)))
    edges.push_back(e);
  if (!directed) std::sort(edges.begin(), edges.end(), [](zvr::edge a, zvr::edge b) { return a.id < b.id; });
  at.reserve(edges.size());
  for (zvr::edge e : edges) {
    const zvr::node other = graph->opposite(e, current);
    if (!directed && other == current && !loopsMet.insert(e.id).second) continue; // a loop is met at both ends
    auto [it, added] = at.emplace(other.id, neighbours.size());
    if (added)
      neighbours.emplace_back(other, 1);
    else
      ++neighbours[it->second].second;
  }
  QLabel* heading = out ? outTitle : inTitle;
  heading->setText((!directed ? tr("Neighbours (%1)") : out ? tr("Out-neighbours (%1)") : tr("In-neighbours (%1)"))
                       .arg(neighbours.size()));
  model->show(graph, std::move(neighbours));
}

} // namespace zavora
