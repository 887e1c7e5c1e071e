// The viewer on a graph in a database (`zavora view URI --center NAME`), in-process: what it
// shows is the fetched neighbourhood, and a failure keeps what was shown.
#include "tests/db/TestGraphs.h"
#include "tests/db/TestServers.h"

#include "app/DatabaseExplorer.h"
#include "app/MainWindow.h"
#include "app/ViewerOptions.h"
#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/StringProperty.h"
#include "host/db/GraphLoader.h"
#include "host/db/GraphTables.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/gui/GlMainWidget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using zvr::test::TestServers;
using zvr::test::testServers;

std::set<std::string> namesOf(zvr::Graph* graph, const std::vector<zvr::node>& nodes) {
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  std::set<std::string> result;
  for (zvr::node n : nodes) result.insert(names->getNodeValue(n));
  return result;
}

std::set<std::string> shownNames(zvr::Graph* graph) {
  std::vector<zvr::node> shown;
  for (zvr::node n : zvr::iterate(graph->getNodes())) shown.push_back(n);
  return namesOf(graph, shown);
}

void turnWheel(zavora::MainWindow& window) {
  auto* widget = window.findChild<zvr::GlMainWidget*>();
  ASSERT_NE(widget, nullptr);
  QWheelEvent wheel(QPointF(10, 10), widget->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &wheel);
}

/// Runs pg_ctl on the test cluster's server in folder `server` (as scripts/db-test-cluster.sh
/// does: as the servers' user when we are root, from their folder); its exit code.
int pgCtl(const std::string& server, const QStringList& arguments) {
  QString program;
  QStringList versions = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  versions.prepend("15");
  for (const QString& v : versions)
    if (QFileInfo("/usr/lib/postgresql/" + v + "/bin/pg_ctl").isExecutable()) {
      program = "/usr/lib/postgresql/" + v + "/bin/pg_ctl";
      break;
    }
  if (program.isEmpty()) return -1;
  const QString scratch = QString::fromStdString(testServers().scratch);
  QStringList command{"-D", scratch + "/" + QString::fromStdString(server)};
  command += arguments;
  if (geteuid() == 0) {
    command = QStringList{"-u", "postgres", "--", program} + command;
    program = "runuser";
  }
  QProcess run;
  run.setWorkingDirectory(scratch);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(program, command);
  if (!run.waitForFinished(60000)) return -1;
  return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

/// Stops shard 1 of the cluster, and starts it again (on its port) at the latest when it goes
/// out of scope, so that the tests after this one find the cluster whole.
class StoppedShard {
public:
  StoppedShard() { stopped = pgCtl("shard1", {"-m", "fast", "-w", "stop"}) == 0; }
  ~StoppedShard() { start(); }
  bool start() {
    if (!stopped) return true;
    const QString scratch = QString::fromStdString(testServers().scratch);
    stopped = pgCtl("shard1", {"-l", scratch + "/shard1.log", "-w", "-t", "60", "-o",
                               QString("-c listen_addresses=127.0.0.1 -p %1 -k %2/sock -c fsync=off "
                                       "-c synchronous_commit=off -c full_page_writes=off -c max_connections=40 "
                                       "-c shared_buffers=32MB")
                                   .arg(testServers().shard1)
                                   .arg(scratch),
                               "start"}) != 0;
    return !stopped;
  }
  bool stopped = false;
};

/// A relay on a loopback port to a server, which can stop passing anything on, as a network that
/// has gone does (its sockets stay open, so nothing ever fails either: a connect is taken by the
/// system and then never answered). Closing it closes every connection through it.
class Relay {
public:
  explicit Relay(int serverPort) : server(serverPort) {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(at);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0)
      return;
    port = ntohs(at.sin_port);
    relay = std::thread([this] { run(); });
  }
  ~Relay() {
    ending = true;
    if (relay.joinable()) relay.join();
    for (int fd : open) close(fd);
    if (listener >= 0) close(listener);
  }
  int port = 0;
  std::atomic<bool> dead{false};
  std::atomic<int> connections{0}; ///< taken so far

private:
  void run() {
    std::vector<std::pair<int, int>> links; // client, server
    while (!ending) {
      if (dead) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      std::vector<pollfd> watched{{listener, POLLIN, 0}};
      for (auto [a, b] : links) {
        watched.push_back({a, POLLIN, 0});
        watched.push_back({b, POLLIN, 0});
      }
      if (poll(watched.data(), watched.size(), 20) <= 0) continue;
      if (watched[0].revents & POLLIN) {
        const int client = accept(listener, nullptr, nullptr);
        const int upstream = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(server));
        if (client >= 0 && upstream >= 0 && connect(upstream, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0) {
          links.emplace_back(client, upstream);
          ++connections;
          open.push_back(client);
          open.push_back(upstream);
        }
      }
      for (size_t i = 1; i < watched.size(); ++i) {
        if (!(watched[i].revents & (POLLIN | POLLHUP))) continue;
        const auto& link = links[(i - 1) / 2];
        char bytes[65536];
        const ssize_t got = read(watched[i].fd, bytes, sizeof(bytes));
        if (got > 0) (void)!write(watched[i].fd == link.first ? link.second : link.first, bytes, static_cast<size_t>(got));
      }
    }
  }
  int server;
  int listener = -1;
  std::thread relay;
  std::atomic<bool> ending{false};
  std::vector<int> open;
};

bool parse(QCommandLineParser& parser, const QStringList& arguments) {
  parser.addOption({"center", "", "NAME"});
  zavora::addDatabaseViewOptions(parser);
  return parser.parse(QStringList{"zavora"} + arguments);
}

TEST(DatabaseViewerTest, ShowsTheFetchedNeighbourhoodOnly) {
  ZAVORA_REQUIRE_SERVERS();
  std::string error;
  const zvr::test::GeneratedGraphShape shape{21, 400, 420, 0, false};
  std::unique_ptr<zvr::Graph> file(zvr::importGraphBytes(zvr::test::generatedDot(shape), "g.dot", error));
  ASSERT_TRUE(file) << error;
  auto connection = zvr::test::connectOrFail(TestServers::uri(testServers().single));
  zvr::db::GraphTables tables;
  ASSERT_TRUE(connection && zvr::db::GraphTables::forGraph("viewer", tables, error));
  ASSERT_TRUE(zvr::db::loadGraph(*connection, tables, file.get(), {}, error)) << error;

  zavora::ViewerOptions options;
  zavora::MainWindow window(options, false);
  const std::string uri = TestServers::uri(testServers().single, "viewer");
  for (const char* distance : {"1", "2", "3"}) {
    SCOPED_TRACE(distance);
    QCommandLineParser parser;
    ASSERT_TRUE(parse(parser, {"--center", "v7", "--distance", distance}));
    QString failure;
    ASSERT_TRUE(zavora::openDatabaseNeighborhood(window, uri, parser, "grid", failure)) << failure.toStdString();
    // Every node within the distance either way, and nothing else.
    NodeNeighborhoodView view(file.get(), zvr::node(7), NodeNeighborhoodView::IN_OUT_NEIGHBORS, std::stoi(distance));
    std::vector<zvr::node> shown;
    for (zvr::node n : zvr::iterate(window.graph()->getNodes())) shown.push_back(n);
    EXPECT_EQ(namesOf(window.graph(), shown), namesOf(file.get(), view.nodes()));
    EXPECT_LT(window.graph()->numberOfNodes(), file->numberOfNodes());
  }

  // A wheel turn over the view fetches one more ring, off the GUI thread, into the graph shown.
  {
    QCommandLineParser parser;
    ASSERT_TRUE(parse(parser, {"--center", "v7", "--distance", "1"}));
    QString failure;
    ASSERT_TRUE(zavora::openDatabaseNeighborhood(window, uri, parser, "grid", failure)) << failure.toStdString();
    auto* widget = window.findChild<zvr::GlMainWidget*>();
    ASSERT_NE(widget, nullptr);
    for (unsigned int distance = 2; distance <= 3; ++distance) {
      NodeNeighborhoodView view(file.get(), zvr::node(7), NodeNeighborhoodView::IN_OUT_NEIGHBORS, distance);
      const std::set<std::string> expected = namesOf(file.get(), view.nodes());
      QWheelEvent wheel(QPointF(10, 10), widget->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(widget, &wheel);
      EXPECT_TRUE(QTest::qWaitFor([&] { return window.graph()->numberOfNodes() == expected.size(); }, 10000))
          << window.graph()->numberOfNodes() << " nodes, expected " << expected.size();
      std::vector<zvr::node> shown;
      for (zvr::node n : zvr::iterate(window.graph()->getNodes())) shown.push_back(n);
      EXPECT_EQ(namesOf(window.graph(), shown), expected);
    }
  }

  // Failures: the graph shown stays.
  const unsigned int before = window.graph()->numberOfNodes();
  for (const QStringList& arguments : {QStringList{"--center", "nobody"}, QStringList{}, QStringList{"--center", "v7", "--distance", "0"}}) {
    QCommandLineParser parser;
    ASSERT_TRUE(parse(parser, arguments));
    QString failure;
    EXPECT_FALSE(zavora::openDatabaseNeighborhood(window, uri, parser, "grid", failure));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(window.graph()->numberOfNodes(), before);
  }
}

// A shard that stops while the graph is explored: the scene stays as it was and the status bar
// says so; once the shard is back the viewer reconnects by itself and the wheel grows it again.
TEST(DatabaseViewerTest, KeepsTheSceneWhileAShardIsDown) {
  ZAVORA_REQUIRE_SERVERS();
  const TestServers& s = testServers();
  std::string error;
  const zvr::test::GeneratedGraphShape shape{23, 400, 420, 0, false};
  std::unique_ptr<zvr::Graph> file(zvr::importGraphBytes(zvr::test::generatedDot(shape), "g.dot", error));
  ASSERT_TRUE(file) << error;
  {
    auto coordinator = zvr::test::connectOrFail(TestServers::uri(s.coordinator));
    auto shard1 = zvr::test::connectOrFail(TestServers::uri(s.shard1));
    auto shard2 = zvr::test::connectOrFail(TestServers::uri(s.shard2));
    ASSERT_TRUE(coordinator && shard1 && shard2);
    zvr::db::GraphTables tables;
    bool exists = false; // loaded already by an earlier run of this test (--gtest_repeat)
    ASSERT_TRUE(zvr::db::GraphTables::forGraph("viewer_sharded", tables, error) &&
                zvr::db::tableExists(*coordinator, tables.nodeTable, exists, error))
        << error;
    if (!exists) {
      ASSERT_TRUE(zvr::db::createShardedGraphTables(*coordinator, {{"shard1", shard1.get()}, {"shard2", shard2.get()}},
                                                    tables, error))
          << error;
      ASSERT_TRUE(zvr::db::loadGraph(*coordinator, tables, file.get(), {}, error)) << error;
    }
  }
  auto ring = [&](unsigned int distance) {
    NodeNeighborhoodView view(file.get(), zvr::node(7), NodeNeighborhoodView::IN_OUT_NEIGHBORS, distance);
    return namesOf(file.get(), view.nodes());
  };
  ASSERT_LT(ring(1).size(), ring(2).size()); // every wheel turn below brings new nodes
  ASSERT_LT(ring(2).size(), ring(3).size());

  zavora::ViewerOptions options;
  zavora::MainWindow window(options, false);
  const std::string uri = TestServers::uri(s.coordinator, "viewer_sharded");
  QCommandLineParser parser;
  ASSERT_TRUE(parse(parser, {"--center", "v7", "--distance", "1"}));
  QString failure;
  ASSERT_TRUE(zavora::openDatabaseNeighborhood(window, uri, parser, "grid", failure)) << failure.toStdString();
  ASSERT_EQ(shownNames(window.graph()), ring(1));
  const unsigned int nodes = window.graph()->numberOfNodes(), edges = window.graph()->numberOfEdges();
  // A second window, closed while it waits to reconnect.
  auto closing = std::make_unique<zavora::MainWindow>(options, false);
  ASSERT_TRUE(zavora::openDatabaseNeighborhood(*closing, uri, parser, "grid", failure)) << failure.toStdString();

  {
    StoppedShard down;
    ASSERT_TRUE(down.stopped);
    const QString uriShown = QString::fromStdString(uri);
    for (zavora::MainWindow* w : {&window, closing.get()}) {
      turnWheel(*w);
      EXPECT_TRUE(QTest::qWaitFor([&] {
        const QString line = w->statusBar()->currentMessage();
        return line.contains("lost") && line.contains(uriShown);
      }, 30000)) << w->statusBar()->currentMessage().toStdString();
      EXPECT_FALSE(w->statusBar()->currentMessage().contains('\n'));
    }
    closing.reset(); // stops its reconnect: returns, and nothing arrives for it later
    // A wheel turn while it reconnects asks for nothing more; the scene stays as it was.
    turnWheel(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.graph()->numberOfNodes(), nodes);
    EXPECT_EQ(window.graph()->numberOfEdges(), edges);
    EXPECT_EQ(shownNames(window.graph()), ring(1));
    ASSERT_TRUE(down.start());
  }

  // Reconnected, the ring asked for comes in; the next wheel turn brings one more.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.graph()->numberOfNodes() == ring(2).size(); }, 90000))
      << window.graph()->numberOfNodes() << " nodes, expected " << ring(2).size();
  EXPECT_EQ(shownNames(window.graph()), ring(2));
  EXPECT_TRUE(window.statusBar()->currentMessage().contains("Reconnected")) << window.statusBar()->currentMessage().toStdString();
  turnWheel(window);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.graph()->numberOfNodes() == ring(3).size(); }, 30000))
      << window.graph()->numberOfNodes() << " nodes, expected " << ring(3).size();
  EXPECT_EQ(shownNames(window.graph()), ring(3));
  EXPECT_GT(window.graph()->numberOfEdges(), edges);
}

// The wheel's fetches go through the session the first fetch opened. Closing the window while a
// wheel turn's fetch hangs on a network that has gone returns at once: the cancel request waits a
// moment at most, the fetch's thread is left to end by itself, and what it brings later goes
// nowhere.
TEST(DatabaseViewerTest, KeepsOneSessionAndClosesAtOnceOnADeadNetwork) {
  ZAVORA_REQUIRE_SERVERS();
  std::string error;
  const zvr::test::GeneratedGraphShape shape{29, 200, 220, 0, false};
  std::unique_ptr<zvr::Graph> file(zvr::importGraphBytes(zvr::test::generatedDot(shape), "g.dot", error));
  ASSERT_TRUE(file) << error;
  {
    auto connection = zvr::test::connectOrFail(TestServers::uri(testServers().single));
    zvr::db::GraphTables tables;
    ASSERT_TRUE(connection && zvr::db::GraphTables::forGraph("viewer_closing", tables, error));
    zvr::db::GraphLoadOptions replace;
    replace.replace = true;
    ASSERT_TRUE(zvr::db::loadGraph(*connection, tables, file.get(), replace, error)) << error;
  }
  auto relay = std::make_unique<Relay>(testServers().single);
  ASSERT_NE(relay->port, 0);
  zavora::ViewerOptions options;
  auto window = std::make_unique<zavora::MainWindow>(options, false);
  QCommandLineParser parser;
  ASSERT_TRUE(parse(parser, {"--center", "v7", "--distance", "1"}));
  QString failure;
  ASSERT_TRUE(zavora::openDatabaseNeighborhood(*window, TestServers::uri(relay->port, "viewer_closing"), parser, "grid", failure))
      << failure.toStdString();
  for (unsigned int distance = 2; distance <= 3; ++distance) {
    NodeNeighborhoodView view(file.get(), zvr::node(7), NodeNeighborhoodView::IN_OUT_NEIGHBORS, distance);
    const size_t expected = view.nodes().size();
    turnWheel(*window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->graph()->numberOfNodes() == expected; }, 10000))
        << window->graph()->numberOfNodes() << " nodes, expected " << expected;
  }
  EXPECT_EQ(relay->connections, 1);
  const unsigned int nodes = window->graph()->numberOfNodes();

  relay->dead = true;
  turnWheel(*window);
  QTest::qWait(300); // the ring's statement is on its way, and never answered
  EXPECT_EQ(window->graph()->numberOfNodes(), nodes);
  const auto closing = std::chrono::steady_clock::now();
  window.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(2));

  // The network back for good, then gone: the fetch's thread and the cancel request end (their
  // connections closed), and nothing they post finds the window.
  relay.reset();
  QTest::qWait(300);
}

} // namespace
