// Opening a graph in the window off the GUI thread: the window answers events during the read,
// Cancel keeps the graph shown before, a malformed file is one line naming it, and a graph
// without positions is shown on the grid while its layout runs.
#include "app/MainWindow.h"
#include "app/ViewPanel.h"
#include "app/ViewerOptions.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/NodeSpacing.h"
#include "host/core/PropertyNames.h"
#include "host/core/formats/GraphSource.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/View.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace zavora {
namespace {

/// Locations "held://NAME": a read that waits until the test releases it, then returns a grid
/// graph of `side` by `side` nodes without positions (the node count says which read it was).
class HeldSource : public zvr::GraphSource {
public:
  zvr::Graph* read(const std::string&, const zvr::GraphReadOptions&, std::string&, zvr::GraphFileInfo& info) override {
    std::unique_lock<std::mutex> lock(guard);
    ++started;
    released.wait(lock, [this] { return open; });
    info.directed = false;
    zvr::Graph* graph = zvr::newGraph();
    std::vector<zvr::node> nodes;
    graph->addNodes(side * side, &nodes);
    std::vector<std::pair<zvr::node, zvr::node>> ends;
    for (unsigned int i = 0; i < nodes.size(); ++i) {
      if (i % side + 1 < side) ends.emplace_back(nodes[i], nodes[i + 1]);
      if (i + side < nodes.size()) ends.emplace_back(nodes[i], nodes[i + side]);
    }
    graph->addEdges(ends);
    return graph;
  }
  bool write(zvr::Graph*, const std::string&, std::string& error) override {
    error = "read only";
    return false;
  }
  void release() {
    std::lock_guard<std::mutex> lock(guard);
    open = true;
    released.notify_all();
  }
  void hold(unsigned int nodesPerSide) {
    std::lock_guard<std::mutex> lock(guard);
    open = false;
    side = nodesPerSide;
  }

private:
  std::mutex guard;
  std::condition_variable released;
  bool open = true;
  unsigned int side = 2;
  int started = 0;
};

class OpenFile : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_shared<HeldSource>();
    zvr::registerGraphSource("held", source);
  }
  static void TearDownTestSuite() {
    source->release();
    zvr::registerGraphSource("held", nullptr);
  }
  QString write(const char* name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
  }
  /// Clicks Cancel in the first visible progress dialog whose text starts with `label`.
  static void cancelDialog(QTimer& poll, MainWindow& window, const QString& label, bool& clicked,
                           std::function<void()> before = nullptr) {
    QObject::connect(&poll, &QTimer::timeout, [&window, label, &clicked, before] {
      if (clicked) return;
      for (QProgressDialog* dialog : window.findChildren<QProgressDialog*>()) {
        if (!dialog->isVisible() || !dialog->labelText().startsWith(label)) continue;
        if (auto* cancel = dialog->findChild<QPushButton*>()) {
          if (before) before();
          clicked = true;
          QTest::mouseClick(cancel, Qt::LeftButton);
          return;
        }
      }
    });
  }
  static std::shared_ptr<HeldSource> source;
  QTemporaryDir dir;
};

std::shared_ptr<HeldSource> OpenFile::source;

TEST_F(OpenFile, CancelDuringTheReadKeepsTheGraphShownAndTheWindowAnswersMeanwhile) {
  MainWindow window(ViewerOptions{}, true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.openFile(write("small.dot", "digraph { a -> b -> c }\n")));
  zvr::Graph* shown = window.graph();

  source->hold(3);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(10);
  bool clicked = false;
  QTimer poll;
  cancelDialog(poll, window, "Reading", clicked);
  poll.start(20);
  QString error;
  EXPECT_FALSE(window.openFile("held://big", &error));
  poll.stop();
  ticker.stop();
  source->release(); // the abandoned read ends now, its graph deleted on its thread

  EXPECT_TRUE(clicked);
  EXPECT_TRUE(error.contains("cancelled")) << qPrintable(error);
  EXPECT_GT(ticks, 20) << "the window's timers ran during the read";
  EXPECT_EQ(window.graph(), shown);
  ASSERT_EQ(window.panels().size(), 1u);
  EXPECT_EQ(window.panels().front()->view()->graph(), shown);
  EXPECT_EQ(window.findChildren<QProgressDialog*>().size(), 0);
}

// Each malformed or missing file: false, one line naming the file, the graph shown kept.
TEST_F(OpenFile, AFileThatCannotBeReadIsOneLineNamingItAndTheGraphStays) {
  MainWindow window(ViewerOptions{}, false);
  ASSERT_TRUE(window.openFile(write("small.dot", "digraph { a -> b -> c }\n")));
  zvr::Graph* shown = window.graph();
  struct Case {
    const char* file;
    QByteArray text; // null: not written
  };
  const std::vector<Case> cases = {{"broken.dot", "digraph { a -> ; }"},
                                   {"broken.json", "{\"nodes\": [ {\"id\": 1}, "},
                                   {"broken.gml", "graph [ node [ id 1 ] edge [ source 1 target ]"},
                                   {"missing.dot", QByteArray()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = c.text.isNull() ? dir.filePath(c.file) : write(c.file, c.text);
    QString error;
    EXPECT_FALSE(window.openFile(path, &error));
    EXPECT_TRUE(error.contains(c.file)) << qPrintable(error);
    EXPECT_FALSE(error.contains('\n')) << qPrintable(error);
    EXPECT_EQ(window.graph(), shown);
    EXPECT_EQ(window.panels().size(), 1u);
  }
}

// A graph without positions whose layout (DrL on 22,500 nodes) takes many seconds: while it
// runs, the window shows the new graph on the grid, drawn.
TEST_F(OpenFile, TheGridIsShownWhileTheFirstLayoutRuns) {
  ViewerOptions options;
  options.layoutEngine = "drl";
  MainWindow window(options, true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const unsigned int side = 150;
  source->hold(side);
  source->release();
  bool clicked = false, onGrid = false, drawn = false, shownNew = false;
  QTimer poll;
  cancelDialog(poll, window, "Laying out", clicked, [&] {
    zvr::Graph* graph = window.graph();
    zvr::GlMainWidget* widget = window.currentGlWidget();
    shownNew = graph && graph->numberOfNodes() == side * side && widget && widget->getGraph() == graph;
    if (!shownNew) return;
    auto* layout = graph->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
    int index = 0, misplaced = 0;
    for (zvr::node n : zvr::iterate(graph->getNodes())) {
      const zvr::Coord expected((index % side) * zvr::QUICK_PLACEMENT_SPACING,
                                -float(index / side) * zvr::QUICK_PLACEMENT_SPACING, 0.f);
      if (layout->getNodeValue(n) != expected) ++misplaced;
      ++index;
    }
    onGrid = misplaced == 0;
    // Something is drawn: the view is not all background.
    const QImage image = widget->renderToImage();
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height() && !drawn; y += 3)
      for (int x = 0; x < image.width() && !drawn; x += 3)
        drawn = image.pixel(x, y) != background;
  });
  poll.start(50);
  QString error;
  EXPECT_TRUE(window.openFile("held://grid", &error)) << qPrintable(error);
  poll.stop();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(shownNew) << "the new graph was in the view during its layout";
  EXPECT_TRUE(onGrid);
  EXPECT_TRUE(drawn);
}

} // namespace
} // namespace zavora
