#include "app/FindBar.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>
#include <QTimer>

namespace zavora {

FindBar::FindBar(QWidget* parent)
    : QLineEdit(parent), completer(new QCompleter(this)), model(new QStringListModel(this)) {
  setObjectName("findField");
  setClearButtonEnabled(true);
  setMaximumWidth(320);
  completer->setModel(model);
  // The index does the matching; the completer only shows its rows.
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setWidget(this);
  setIndex(nullptr);
  connect(this, &QLineEdit::textEdited, this, &FindBar::updateCompletions);
  connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
          [this](const QModelIndex& row) {
            // The popup passes its Enter on to the field afterwards: that one is not a second Enter.
            chosenFromPopup = true;
            QTimer::singleShot(0, this, [this] { chosenFromPopup = false; });
            choose(row.row());
          });
  connect(this, &QLineEdit::returnPressed, this, [this] {
    if (completer->popup()->isVisible() || chosenFromPopup) return;
    if (currentMatches.empty() || text() != lastFoundText) updateCompletions(text());
    choose(0);
  });
}

void FindBar::setIndex(std::shared_ptr<const zvr::NodeSearchIndex> newIndex) {
  index = std::move(newIndex);
  setPlaceholderText(index ? tr("Find a node (Ctrl+F)") : tr("Indexing the nodes..."));
  currentMatches.clear();
  model->setStringList({});
  lastFound = zvr::node();
}

QString FindBar::display(const zvr::NodeSearchIndex::Match& match) {
  return match.isLabel ? tr("%1  (label of #%2)").arg(QString::fromStdString(match.text)).arg(match.n.id)
                       : QString::fromStdString(match.text);
}

QStringList FindBar::completionTexts() const { return model->stringList(); }

void FindBar::updateCompletions(const QString& text) {
  if (choosing) return;
  currentMatches = index ? index->complete(text.toStdString(), COMPLETIONS) : std::vector<zvr::NodeSearchIndex::Match>();
  QStringList rows;
  for (const zvr::NodeSearchIndex::Match& match : currentMatches)
    rows << display(match);
  model->setStringList(rows);
  if (!rows.isEmpty() && hasFocus()) completer->complete();
  else completer->popup()->hide();
}

void FindBar::choose(int row) {
  if (row < 0 || row >= int(currentMatches.size())) return;
  const zvr::NodeSearchIndex::Match match = currentMatches[row];
  choosing = true;
  completer->popup()->hide();
  // The field shows what was found, so that Enter again finds the same node.
  setText(QString::fromStdString(match.text));
  choosing = false;
  const bool again = match.n == lastFound && text() == lastFoundText;
  lastFound = match.n;
  lastFoundText = text();
  // Keep the chosen match first for a later Enter.
  currentMatches = {match};
  emit nodeChosen(match.n, again);
}

} // namespace zavora
