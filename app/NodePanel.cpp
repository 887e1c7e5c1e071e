/*
 * Keeps the panel's widgets in step with one node of a graph. showNode() settles the current graph
 * and node, and the fill methods read those two fields instead of taking them as arguments, so the
 * fields must be set first. The property table can also be refilled alone, when the check box
 * changes. Clicking a neighbour only emits neighbourActivated(); the panel stays on its node until
 * showNode() is called again.
 */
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

#include <string>
#include <unordered_map>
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

NodePanel::NodePanel(QWidget* parent)
    : QWidget(parent), title(new QLabel(this)), degrees(new QLabel(this)), properties(new QTableWidget(0, 2, this)),
      showDrawing(new QCheckBox(tr("Drawing properties"), this)), outTitle(new QLabel(this)),
      inTitle(new QLabel(this)), outNeighbours(new QListWidget(this)), inNeighbours(new QListWidget(this)) {
  setObjectName("nodePanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  title->setWordWrap(true);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Names come from the graph file; as plain text, one such as "<b>x</b>" is shown literally
  // instead of being rendered as markup.
  title->setTextFormat(Qt::PlainText);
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
  // Only the table depends on the box, so the neighbour lists are left alone. With no node shown,
  // fillProperties() just empties the table.
  connect(showDrawing, &QCheckBox::toggled, this, [this] { fillProperties(); });
  for (QListWidget* list : {outNeighbours, inNeighbours})
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
      // The closing "... and N more" row carries no id, so clicking it does nothing.
      const QVariant id = item->data(NODE_ROLE);
      if (id.isValid()) emit neighbourActivated(zvr::node(id.toUInt()));
    });
  showNode(nullptr, zvr::node());
}

void NodePanel::showNode(zvr::Graph* shownGraph, zvr::node n) {
  // Asking for the same node again does not refresh its values, even if they have changed; showing
  // a null graph first forces that. A null graph never returns here, which lets the constructor's
  // call set the empty texts although the fields already match.
  if (shownGraph == graph && n == current && shownGraph) return;
  graph = shownGraph;
  // The order matters: the graph is asked only when it is not null and the node is valid. A node
  // of another graph counts as no node.
  current = graph && n.isValid() && graph->isElement(n) ? n : zvr::node();
  if (!current.isValid()) {
    title->setText(tr("No node: hover one, or find one (Ctrl+F)."));
    degrees->clear();
    properties->setRowCount(0);
    outTitle->setText(tr("Out-neighbours"));
    inTitle->setText(tr("In-neighbours"));
    outNeighbours->clear();
    inNeighbours->clear();
    return;
  }
  auto* labels = dynamic_cast<zvr::StringProperty*>(graph->getProperty(zvr::propertyNames::LABEL));
  const QString name = nameOf(graph, current);
  const QString label = labels ? QString::fromStdString(labels->getNodeValue(current)) : QString();
  // A label is added only when it says something new: name "a" with label "Start" gives "a (label:
  // Start)". Passing both strings to one arg() call keeps a "%2" inside the name from being
  // replaced.
  title->setText(label.isEmpty() || label == name ? name : tr("%1 (label: %2)").arg(name, label));
  degrees->setText(tr("in-degree %1, out-degree %2").arg(graph->indeg(current)).arg(graph->outdeg(current)));
  fillProperties();
  fillNeighbours(outNeighbours, true);
  fillNeighbours(inNeighbours, false);
}

void NodePanel::fillProperties() {
  properties->setRowCount(0);
  if (!graph || !current.isValid()) return;
  std::vector<std::pair<std::string, std::string>> rows, drawing;
  for (const std::string& name : zvr::iterate(graph->getProperties())) {
    zvr::PropertyInterface* property = graph->getProperty(name);
    // The name is already in the title.
    if (!property || name == "name") continue;
    // Searching back from position 0 can only match at the start, so this is a prefix test.
    const bool role = name.rfind(DRAWING_PREFIX, 0) == 0;
    if (role && !showDrawing->isChecked()) continue;
    (role ? drawing : rows).emplace_back(name, property->getNodeStringValue(current));
  }
  rows.insert(rows.end(), drawing.begin(), drawing.end()); // the file's attributes first
  // The rows must exist before setItem(), which does not place an item outside the table.
  properties->setRowCount(int(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    properties->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(rows[i].first)));
    properties->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(rows[i].second)));
  }
}

void NodePanel::fillNeighbours(QListWidget* list, bool out) {
  list->clear();
  // Distinct neighbours in edge order, with the number of edges to each.
  std::vector<std::pair<zvr::node, unsigned int>> neighbours;
  // Maps a node id to its position in `neighbours`. For edges to 5, 7 and 5 again, it holds 5 at 0
  // and 7 at 1, and the third edge raises the first entry's count to 2.
  std::unordered_map<unsigned int, std::size_t> at;
  for (zvr::edge e : zvr::iterate(out ? graph->getOutEdges(current) : graph->getInEdges(current))) {
    const zvr::node other = out ? graph->target(e) : graph->source(e);
    auto [it, added] = at.emplace(other.id, neighbours.size());
    if (added)
      neighbours.emplace_back(other, 1);
    else
      ++neighbours[it->second].second;
  }
  // Limits the rows only; the heading still gives the full number. With 1200 neighbours there are
  // 1000 rows and then "... and 200 more".
  const int shown = std::min<int>(NEIGHBOUR_LIMIT, int(neighbours.size()));
  QLabel* heading = out ? outTitle : inTitle;
  heading->setText((out ? tr("Out-neighbours (%1)") : tr("In-neighbours (%1)")).arg(neighbours.size()));
  list->setUpdatesEnabled(false);
  for (int i = 0; i < shown; ++i) {
    const auto& [n, edges] = neighbours[i];
    QString text = nameOf(graph, n);
    if (edges > 1) text += tr("  (%1 edges)").arg(edges);
    // Creating the item with the list as its parent appends it and hands over ownership.
    auto* item = new QListWidgetItem(text, list);
    item->setData(NODE_ROLE, n.id);
    item->setForeground(palette().link());
  }
  if (int(neighbours.size()) > shown) {
    auto* rest = new QListWidgetItem(tr("... and %1 more").arg(int(neighbours.size()) - shown), list);
    // Enabled but not selectable, since the row stands for no single node.
    rest->setFlags(Qt::ItemIsEnabled);
  }
  list->setUpdatesEnabled(true);
}

} // namespace zavora
