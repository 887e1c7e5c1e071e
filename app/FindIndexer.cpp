#include "app/FindIndexer.h"

#include "host/core/Graph.h"
#include "host/core/NodeSearchIndex.h"

#include <QThread>

namespace zavora {

FindIndexer::FindIndexer(QObject* parent) : QObject(parent) {}

FindIndexer::~FindIndexer() {
  if (worker) worker->wait();
}

void FindIndexer::index(zvr::Graph* graph) {
  const unsigned int thisGeneration = ++generation;
  ready.reset();
  auto built = std::make_shared<zvr::NodeSearchIndex>();
  built->collect(graph); // reads the graph: here, where nothing else changes it
  if (graph->numberOfNodes() < SYNCHRONOUS_LIMIT) {
    built->sort();
    ready = built;
    emit indexReady(ready, false);
    return;
  }
  // The sort needs no graph; it runs on a worker, and a result for a graph replaced since is dropped.
  QThread* thread = QThread::create([built] { built->sort(); });
  if (worker) worker->wait();
  worker = thread;
  connect(thread, &QThread::finished, this, [this, thread, built, thisGeneration] {
    if (worker == thread) worker = nullptr;
    thread->deleteLater();
    if (thisGeneration != generation) return;
    ready = built;
    emit indexReady(ready, true);
  });
  thread->start(QThread::LowPriority);
}

} // namespace zavora
