/*
 * Translates between the form's widgets and plain values: getters read the widgets at the time of
 * the call, so nothing is cached and a user's edit shows in the next call.
 */
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"

NeighborhoodHighlighterConfigWidget::NeighborhoodHighlighterConfigWidget(QWidget* parent) : QWidget(parent) {
  // Creates the child widgets that the other methods dereference, so it must run before any of
  // them; their parent chain leads to this panel, which deletes them with itself.
  setupUi(this);
}

NeighborhoodHighlighterConfigWidget::~NeighborhoodHighlighterConfigWidget() {}

NodeNeighborhoodView::NeighborNodesType NeighborhoodHighlighterConfigWidget::getNeighborsType() const {
  if (outputEdgesRB->isChecked()) return NodeNeighborhoodView::OUT_NEIGHBORS;
  if (inputEdgesRB->isChecked()) return NodeNeighborhoodView::IN_NEIGHBORS;
  return NodeNeighborhoodView::IN_OUT_NEIGHBORS;
}

bool NeighborhoodHighlighterConfigWidget::computeReachableSubGraph() const { return computeReachableSGCB->isChecked(); }

void NeighborhoodHighlighterConfigWidget::setCurrentMaxDistanceForReachableNodes(unsigned int distance) {
  distanceLineEdit->setText(QString::number(distance));
}

bool NeighborhoodHighlighterConfigWidget::bringAndGoAnimation1() const { return bagAnimation1->isChecked(); }

int NeighborhoodHighlighterConfigWidget::numberOfNodesToBring() const { return nodesNumber->value(); }

std::string NeighborhoodHighlighterConfigWidget::propertyToUse() const {
  // Converts to UTF-8, the encoding setPropertyToUse reads, so non-ASCII names survive the round
  // trip.
  return propertyName->currentText().toStdString();
}

void NeighborhoodHighlighterConfigWidget::setNumberOfNodes(int nodesNb) { nodesNumber->setValue(nodesNb); }

void NeighborhoodHighlighterConfigWidget::setPropertyToUse(std::string name) {
  const QString text = QString::fromStdString(name);
  // Added before the search so that findText has an entry to find; an index of -1 would clear the
  // selection. With entries a, b and the name a, the list becomes a, b, a and index 0 is selected.
  propertyName->addItem(text);
  propertyName->setCurrentIndex(propertyName->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
