#include "app/NodePanel.h"

#include "host/core/Graph.h"
#include "host/core/PropertyInterface.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zavora {

namespace {
const int NODE_ROLE = Qt::UserRole;
// The drawing-role properties share a prefix that keeps them apart from a file's attributes.
const char* const DRAWING_PREFIX = "zavora.";

QString nameOf(zvr::Graph* graph, zvr::node n) {
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  const std::string name = names ? names->getNodeValue(n) : std::string();
  return name.empty() ? QStringLiteral("#%1").arg(n.id) : QString::fromStdString(name);
}
} // namespace

NodePanel::NodePanel(QWidget* parent)
    : QWidget(parent), title(new QLabel(this)), degrees(new QLabel(this)), properties(new QTableWidget(0, 2, this)),
      showDrawing(new QCheckBox(tr("Drawing properties"), this)), outTitle(new QLabel(this)),
      inTitle(new QLabel(this)), outNeighbours(new QListWidget(this)), inNeighbours(new QListWidget(this)) {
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
  for (QListWidget* list : {outNeighbours, inNeighbours}) list->setTextElideMode(Qt::ElideRight);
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
  for (QListWidget* list : {outNeighbours, inNeighbours})
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
      const QVariant id = item->data(NODE_ROLE);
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
    outNeighbours->clear();
    inNeighbours->clear();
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
  fillNeighbours(outNeighbours, true);
  if (directed) fillNeighbours(inNeighbours, false);
  else inNeighbours->clear();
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

void NodePanel::fillNeighbours(QListWidget* list, bool out) {
  list->clear();
  // Distinct neighbours in edge order, with the number of edges to each.
  std::vector<std::pair<zvr::node, unsigned int>> neighbours;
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
  for (zvr::edge e : edges) {
    const zvr::node other = graph->opposite(e, current);
    if (!directed && other == current && !loopsMet.insert(e.id).second) continue; // a loop is met at both ends
    auto [it, added] = at.emplace(other.id, neighbours.size());
    if (added)
      neighbours.emplace_back(other, 1);
    else
      ++neighbours[it->second].second;
  }
  const int shown = std::min<int>(NEIGHBOUR_LIMIT, int(neighbours.size()));
  QLabel* heading = out ? outTitle : inTitle;
  heading->setText((!directed ? tr("Neighbours (%1)") : out ? tr("Out-neighbours (%1)") : tr("In-neighbours (%1)"))
                       .arg(neighbours.size()));
  list->setUpdatesEnabled(false);
  for (int i = 0; i < shown; ++i) {
    const auto& [n, edges] = neighbours[i];
    QString text = nameOf(graph, n);
    if (edges > 1) text += tr("  (%1 edges)").arg(edges);
    auto* item = new QListWidgetItem(text, list);
    item->setToolTip(text);
    item->setData(NODE_ROLE, n.id);
    item->setForeground(palette().link());
  }
  if (int(neighbours.size()) > shown) {
    auto* rest = new QListWidgetItem(tr("... and %1 more").arg(int(neighbours.size()) - shown), list);
    rest->setFlags(Qt::ItemIsEnabled);
  }
  list->setUpdatesEnabled(true);
}

} // namespace zavora
