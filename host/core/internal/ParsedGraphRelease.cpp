/*
 * Queues parsed graphs and closes them one at a time, in the order received, on a single thread
 * started by the first graph. Callers and worker share the queue and the pending count under one
 * mutex.
 */
#include "host/core/internal/ParsedGraphRelease.h"

#include "host/core/internal/GraphvizSession.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zvr {
namespace internal {

namespace {

class Releaser {
public:
  ~Releaser() {
    {
      // Without the lock, the worker could find stopping false, miss the notification and then
      // sleep, so join() would never return.
      std::lock_guard<std::mutex> guard(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join(); // the queue is emptied first
  }

  void add(Agraph_t* g) {
    {
      std::lock_guard<std::mutex> guard(mutex);
      queue.push_back(g);
      ++pending;
      if (!worker.joinable()) worker = std::thread([this] { run(); });
    }
    wake.notify_all();
  }

  void waitIdle() {
    std::unique_lock<std::mutex> guard(mutex);
    idle.wait(guard, [this] { return pending == 0; });
  }

private:
  void run() {
    std::unique_lock<std::mutex> guard(mutex);
    for (;;) {
      wake.wait(guard, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return; // stopping, nothing left
      Agraph_t* g = queue.front();
      queue.pop_front();
      // Unlocked so that add() need not wait for a long agclose().
      guard.unlock();
      {
        GraphvizSession session; // Graphviz keeps global state: one user at a time
        agclose(g);
      }
      guard.lock();
      // Lowered only after the close: while the last graph is being closed the queue is empty but
      // pending is 1, so waitIdle() still waits.
      if (--pending == 0) idle.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<Agraph_t*> queue;
  unsigned int pending = 0;
  bool stopping = false;
  std::thread worker;
};

Releaser& releaser() {
  static Releaser instance;
  return instance;
}

} // namespace

void releaseParsedGraph(Agraph_t* g) {
  if (g != nullptr) releaser().add(g);
}

void waitForParsedGraphReleases() { releaser().waitIdle(); }

} // namespace internal
} // namespace zvr
