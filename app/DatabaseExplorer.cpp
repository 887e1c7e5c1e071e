#include "app/DatabaseExplorer.h"

#include "app/DatabaseGraph.h"
#include "app/GraphFile.h"
#include "app/HoverTracker.h"
#include "app/MainWindow.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/DatabaseSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace zavora {

namespace {

// The wheel stops fetching rings once the graph shown has this many nodes.
const unsigned int GROWTH_LIMIT = 100000;
// The dialog waits this long, so that a quick fetch shows none.
const auto DIALOG_DELAY = std::chrono::milliseconds(500);
// A lost connection is tried again after this long, then twice as long each time, up to the last.
const std::chrono::milliseconds RECONNECT_FIRST(500);
const std::chrono::milliseconds RECONNECT_LAST(30000);
// Closing waits at most this long for a cancel request to reach the server (on a network that has
// gone it may never): the request goes on without it.
const std::chrono::milliseconds CANCEL_WAIT(200);

/// `error` without the URI in front, which the status line names once.
std::string reasonOf(std::string error, const std::string& shownUri) {
  const std::string prefix = shownUri + ": ";
  if (error.compare(0, prefix.size(), prefix) == 0) error.erase(0, prefix.size());
  for (char& c : error)
    if (c == '\n' || c == '\r') c = ' ';
  return error;
}

/// What a ring's worker thread needs, shared with it: a worker that outlives the window (a connect
/// or a statement on a network that has gone) keeps it, and its result is dropped.
struct RingFetch {
  std::shared_ptr<zvr::db::DatabaseSession> session;
  zvr::db::Follow follow;
  long long centreId;
  std::mutex guard; ///< for stopping
  std::condition_variable wake;
  bool stopping = false;

  /// One fetch of `rings` rings in a transaction of the kept session. False with `error`; `lost`
  /// says whether the connection (or a shard behind it) failed rather than the statement.
  bool once(unsigned int rings, zvr::db::FetchedNeighborhood& result, std::string& error, bool& lost) {
    return session->explore(
        [&](zvr::db::DatabaseConnection& connection, const zvr::db::QuotedGraphTables& quoted, std::string& e) {
          zvr::db::NeighborhoodFetcher fetcher(connection, quoted, follow, centreId);
          return fetcher.fetchRings(rings, e) && fetcher.build(result, e);
        },
        error, lost);
  }
};

/// Fetches one more ring when the wheel turns over a view of the window, on a worker thread, and adds what
/// it brings to the graph shown (new nodes next to a neighbour already shown). Lives as long as
/// the window shows the fetched graph; a ring already being fetched is not asked for again. Every
/// fetch runs on the session the first fetch opened, kept open in between.
class RingGrower : public QObject {
public:
  RingGrower(MainWindow& w, std::shared_ptr<zvr::db::DatabaseSession> kept, zvr::db::Follow f, long long centre,
             unsigned int rings, const zvr::db::FetchedNeighborhood& fetched)
      : QObject(&w), window(w), fetch(std::make_shared<RingFetch>()), location(kept->where()), centreId(centre),
        fetchedRings(rings), shown(w.graph()) {
    fetch->session = std::move(kept);
    fetch->follow = f;
    fetch->centreId = centre;
    for (size_t i = 0; i < fetched.nodeIds.size(); ++i)
      if (fetched.nodeIds[i] >= 0) localOf.emplace(fetched.nodeIds[i], zvr::node(static_cast<unsigned int>(i)));
    for (long long id : fetched.edgeIds)
      if (id >= 0) knownEdges.insert(id);
    // The window's tracker sees the wheel over its views before any interactor takes it.
    connect(w.hoverTracker(), &HoverTracker::wheelTurned, this, [this] {
      if (!busy && window.graph() == shown && shown->numberOfNodes() < GROWTH_LIMIT) fetchNextRing();
    });
  }
  ~RingGrower() override {
    // Closing never waits for the server: a reconnect waiting stops now, a statement running is
    // asked to stop, and a worker still busy (connecting, or reading from a network that has gone)
    // is left to end by itself.
    {
      std::lock_guard<std::mutex> lock(fetch->guard);
      fetch->stopping = true;
    }
    fetch->wake.notify_all();
    fetch->session->stop();
    if (busy) zvr::db::cancelWithin(fetch->session, CANCEL_WAIT);
    if (worker.joinable()) worker.detach();
  }

private:

  void fetchNextRing() {
    if (worker.joinable()) worker.join();
    busy = true;
    const unsigned int rings = fetchedRings + 1;
    QPointer<RingGrower> self(this);
    // The worker touches nothing of this object: it may outlive it.
    worker = std::thread([fetch = fetch, shownUri = location.shownUri, self, rings] {
      // Results go to the GUI thread, which alone changes the graph shown (and knows whether the
      // grower is still there).
      auto post = [](auto f) {
        if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, f, Qt::QueuedConnection);
      };
      auto result = std::make_shared<zvr::db::FetchedNeighborhood>();
      std::string error;
      bool lost = false;
      bool ok = fetch->once(rings, *result, error, lost);
      bool reconnected = false;
      // A lost connection is tried again with back-off until the fetch works, the failure
      // turns into the statement's, or the window lets go; the scene meanwhile stays as it is.
      for (auto delay = RECONNECT_FIRST; !ok && lost; delay = std::min(delay * 2, RECONNECT_LAST)) {
        const QString note = QObject::tr("Connection to %1 lost, the graph shown is kept; reconnecting in %2 s: %3")
                                 .arg(QString::fromStdString(shownUri))
                                 .arg(std::chrono::duration<double>(delay).count())
                                 .arg(QString::fromStdString(reasonOf(error, shownUri)));
        post([self, note] {
          if (self) self->window.showLastingNote(note);
        });
        {
          std::unique_lock<std::mutex> lock(fetch->guard);
          if (fetch->wake.wait_for(lock, delay, [&] { return fetch->stopping; })) return;
        }
        result = std::make_shared<zvr::db::FetchedNeighborhood>();
        ok = fetch->once(rings, *result, error, lost);
        reconnected = true;
      }
      post([self, result, ok, error, rings, reconnected] {
        if (!self) return;
        self->busy = false;
        if (!ok) {
          qWarning("cannot fetch the next ring: %s", error.c_str());
          self->window.showLastingNote(QObject::tr("Cannot fetch the next ring from %1: %2")
                                           .arg(QString::fromStdString(self->location.shownUri),
                                                QString::fromStdString(reasonOf(error, self->location.shownUri))));
          return;
        }
        if (reconnected)
          self->window.showStatus(QObject::tr("Reconnected to %1").arg(QString::fromStdString(self->location.shownUri)), 10000);
        self->merge(*result, rings);
      });
    });
  }

  void merge(const zvr::db::FetchedNeighborhood& fetched, unsigned int rings) {
    if (window.graph() != shown) return;
    fetchedRings = rings;
    zvr::Graph* g = fetched.graph.get();
    auto* names = g->getLocalProperty<zvr::StringProperty>("name");
    auto* shownNames = shown->getLocalProperty<zvr::StringProperty>("name");
    auto* labels = shown->getLocalProperty<zvr::StringProperty>(zvr::propertyNames::LABEL);
    auto* layout = shown->getLocalProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
    // New nodes in id order, each next to a neighbour already shown (else by the centre).
    for (zvr::node n : zvr::iterate(g->getNodes())) {
      const long long id = fetched.nodeIds[n.id];
      if (localOf.count(id)) continue;
      zvr::Coord at = layout->getNodeValue(localOf.at(centreId));
      for (zvr::node neighbour : zvr::iterate(g->getInOutNodes(n))) {
        auto known = localOf.find(fetched.nodeIds[neighbour.id]);
        if (known != localOf.end()) {
          at = layout->getNodeValue(known->second);
          break;
        }
      }
      const zvr::node added = shown->addNode();
      localOf.emplace(id, added);
      shownNames->setNodeValue(added, names->getNodeValue(n));
      labels->setNodeValue(added, names->getNodeValue(n));
      const double angle = static_cast<double>(localOf.size()) * 2.39996; // the golden angle spreads them
      layout->setNodeValue(added, at + zvr::Coord(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 0));
    }
    for (zvr::edge e : zvr::iterate(g->getEdges())) {
      const long long id = fetched.edgeIds[e.id];
      if (!knownEdges.insert(id).second) continue;
      shown->addEdge(localOf.at(fetched.nodeIds[g->source(e).id]), localOf.at(fetched.nodeIds[g->target(e).id]));
    }
  }

  MainWindow& window;
  std::shared_ptr<RingFetch> fetch;
  zvr::db::DatabaseLocation location;
  long long centreId;
  unsigned int fetchedRings;
  zvr::Graph* shown;
  std::unordered_map<long long, zvr::node> localOf;
  std::unordered_set<long long> knownEdges;
  std::thread worker;
  bool busy = false; ///< a fetch or a reconnect runs: the wheel asks for nothing more meanwhile
};

} // namespace

void addDatabaseViewOptions(QCommandLineParser& parser) {
  parser.addOption({"distance", "For a database URI: the rings fetched around --center (default 3).", "d"});
  parser.addOption({"direction", "For a database URI: the edges the rings follow, out, in or all (default all).",
                    "direction"});
  addDatabaseOptions(parser, true, false);
}

bool openDatabaseNeighborhood(MainWindow& window, const std::string& uri, const QCommandLineParser& parser,
                              const QString& layoutEngine, QString& error) {
  if (!parser.isSet("center")) {
    error = QObject::tr("a graph in a database opens around a node: give --center NAME");
    return false;
  }
  unsigned int distance = 3;
  if (parser.isSet("distance")) {
    bool ok = false;
    const int d = parser.value("distance").toInt(&ok);
    if (!ok || d < 1 || d > 1000) {
      error = QObject::tr("--distance wants a whole number from 1 to 1000, not '%1'").arg(parser.value("distance"));
      return false;
    }
    distance = static_cast<unsigned int>(d);
  }
  zvr::db::Follow follow = zvr::db::Follow::BOTH;
  const QString direction = parser.value("direction");
  if (direction == "out") follow = zvr::db::Follow::OUT;
  else if (direction == "in") follow = zvr::db::Follow::IN;
  else if (!direction.isEmpty() && direction != "all") {
    error = QObject::tr("--direction is out, in or all, not '%1'").arg(direction);
    return false;
  }

  zvr::db::DatabaseLocation location;
  zvr::db::GraphTables tables;
  std::string tableError;
  if (!databaseTablesFor(uri, parser, location, tables, tableError)) {
    error = QString::fromStdString(tableError);
    return false;
  }
  // The session stays open for the wheel's fetches after this one.
  auto session = std::make_shared<zvr::db::DatabaseSession>(location, tables);

  // The fetch runs on a worker thread; the GUI thread keeps drawing and can cancel it. A cancelled
  // worker is left to end by itself (a connect or a statement on a network that has gone): what it
  // fills is shared with it.
  struct Fetch {
    std::atomic<bool> done{false};
    zvr::db::FetchedNeighborhood fetched;
    std::string error;
    bool failed = false;
  };
  auto pending = std::make_shared<Fetch>();
  const std::string centre = parser.value("center").toStdString();
  QEventLoop loop;
  QPointer<QEventLoop> waiting(&loop);
  std::thread worker([pending, session, centre, follow, distance, waiting] {
    bool lost = false;
    zvr::db::FetchedNeighborhood& fetched = pending->fetched;
    pending->failed = !session->explore(
        [&](zvr::db::DatabaseConnection& connection, const zvr::db::QuotedGraphTables& quoted, std::string& e) {
          long long centreId = -1;
          bool found = false;
          if (!zvr::db::NeighborhoodFetcher::findNode(connection, quoted, centre, centreId, found, e)) return false;
          if (!found) {
            e = connection.shownUri() + " has no node named '" + centre + "'";
            return false;
          }
          zvr::db::NeighborhoodFetcher fetcher(connection, quoted, follow, centreId);
          return fetcher.fetchRings(distance, e) && fetcher.build(fetched, e);
        },
        pending->error, lost);
    pending->done = true;
    // Told on the GUI thread, where the loop waits (unless Cancel ended it).
    QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] {
      if (waiting) waiting->quit();
    }, Qt::QueuedConnection);
  });
  bool cancelled = false;
  std::unique_ptr<QProgressDialog> dialog;
  QTimer dialogDelay;
  dialogDelay.setSingleShot(true);
  QObject::connect(&dialogDelay, &QTimer::timeout, &loop, [&] {
    dialog = std::make_unique<QProgressDialog>(QObject::tr("Fetching the neighbourhood of %1...").arg(parser.value("center")),
                                               QObject::tr("Cancel"), 0, 0, &window);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, [&] {
      cancelled = true;
      // Still connecting, nothing to cancel yet: the fetch then stops before its first statement.
      session->stop();
      zvr::db::cancelWithin(session, CANCEL_WAIT);
      loop.quit();
    });
    dialog->show();
  });
  dialogDelay.start(DIALOG_DELAY);
  if (!pending->done) loop.exec();
  dialogDelay.stop();
  if (cancelled) worker.detach();
  else worker.join();
  dialog.reset();
  if (cancelled || pending->failed) {
    error = cancelled ? QObject::tr("fetching the neighbourhood of %1 was cancelled").arg(parser.value("center"))
                      : QString::fromStdString(pending->error);
    return false;
  }
  zvr::db::FetchedNeighborhood& fetched = pending->fetched;
  const long long centreId = fetched.nodeIds[fetched.centre.id];
  std::unique_ptr<zvr::Graph> graph = std::move(fetched.graph);
  // Labels are the names, as a file's reader makes them.
  auto* names = graph->getLocalProperty<zvr::StringProperty>("name");
  graph->getLocalProperty<zvr::StringProperty>(zvr::propertyNames::LABEL)->copy(names);
  zvr::placeOnGrid(graph.get());
  const LayoutOutcome outcome = layOutForViewer(graph.get(), layoutEngine, true, &window);
  if (outcome.status == LayoutOutcome::FAILED) {
    error = QObject::tr("cannot lay out the graph with %1: %2").arg(outcome.engine, outcome.error);
    return false;
  }
  window.setGraph(std::move(graph), QString::fromStdString(zvr::db::uriWithoutPassword(uri)));
  // The local ids of the graph shown are the fetched graph's: the wheel grows it from there.
  const QObjectList children = window.children(); // (findChildren needs a meta-object of its own)
  for (QObject* child : children)
    if (auto* old = dynamic_cast<RingGrower*>(child)) delete old;
  new RingGrower(window, session, follow, centreId, distance, fetched);
  return true;
}

} // namespace zavora
