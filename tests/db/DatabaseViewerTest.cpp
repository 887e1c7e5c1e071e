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
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <set>

namespace {

using zvr::test::TestServers;
using zvr::test::testServers;

std::set<std::string> namesOf(zvr::Graph* graph, const std::vector<zvr::node>& nodes) {
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  std::set<std::string> result;
  for (zvr::node n : nodes) result.insert(names->getNodeValue(n));
  return result;
}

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

} // namespace
