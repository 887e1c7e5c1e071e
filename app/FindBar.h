#pragma once

#include "host/core/Node.h"
#include "host/core/NodeSearchIndex.h"

#include <QLineEdit>

#include <memory>
#include <vector>

class QCompleter;
class QStringListModel;

namespace zavora {

/// The find field: completion over the node names and labels of a NodeSearchIndex (prefix
/// matches first, then substring ones, at most COMPLETIONS of them), and Enter to find the node:
/// the completion chosen, else the first match of the text. Enter again on the same node, with
/// the text unchanged, asks for it again (`again` true), which the window turns into a click.
class FindBar : public QLineEdit {
  Q_OBJECT
public:
  static constexpr int COMPLETIONS = 20;

  explicit FindBar(QWidget* parent = nullptr);

  /// The index searched (null: none yet, e.g. while it is being built; the field says so).
  void setIndex(std::shared_ptr<const zvr::NodeSearchIndex> index);
  /// The completions offered for the current text, as shown in the list.
  const std::vector<zvr::NodeSearchIndex::Match>& matches() const { return currentMatches; }
  QStringList completionTexts() const;
  /// Forgets the last node found, so that the next Enter on it is a first one.
  void forgetLastFound() { lastFound = zvr::node(); }

signals:
  void nodeChosen(zvr::node n, bool again);

private:
  void updateCompletions(const QString& text);
  void choose(int row);
  static QString display(const zvr::NodeSearchIndex::Match& match);

  std::shared_ptr<const zvr::NodeSearchIndex> index;
  std::vector<zvr::NodeSearchIndex::Match> currentMatches;
  QCompleter* completer;
  QStringListModel* model;
  zvr::node lastFound;
  QString lastFoundText;
  bool choosing = false;
  bool chosenFromPopup = false;
};

} // namespace zavora
