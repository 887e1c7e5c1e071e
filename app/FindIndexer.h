#pragma once

#include <QObject>

#include <memory>

class QThread;

namespace zvr {
class Graph;
class NodeSearchIndex;
} // namespace zvr

namespace zavora {

/// Builds the find field's index (zvr::NodeSearchIndex) of each graph the window shows. The names
/// and labels are collected on the calling (GUI) thread, where nothing else changes the graph;
/// the sort runs there too below SYNCHRONOUS_LIMIT nodes, on a worker thread from there on. An
/// index of a graph replaced meanwhile is dropped.
class FindIndexer : public QObject {
  Q_OBJECT
public:
  static constexpr unsigned int SYNCHRONOUS_LIMIT = 100000;

  explicit FindIndexer(QObject* parent = nullptr);
  /// Waits for a sort running: it holds the index, not the graph.
  ~FindIndexer() override;

  /// Forgets the index shown and indexes `graph` (linear in its nodes on this thread, plus the
  /// sort): indexReady comes before the return below SYNCHRONOUS_LIMIT nodes, later otherwise.
  void index(zvr::Graph* graph);
  /// The index of the graph last given, or null while it is built.
  std::shared_ptr<const zvr::NodeSearchIndex> current() const { return ready; }

signals:
  /// `index` is the current one now; `inBackground` when it was sorted on a worker.
  void indexReady(std::shared_ptr<const zvr::NodeSearchIndex> index, bool inBackground);

private:
  std::shared_ptr<const zvr::NodeSearchIndex> ready;
  unsigned int generation = 0;
  QThread* worker = nullptr;
};

} // namespace zavora
