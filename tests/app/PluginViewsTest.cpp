// The highlighter plug-in in each of the viewer's three views, end to end through
// `zavora render`: the tool is offered, a hover draws the neighbourhood on its dark disc, and a
// click on the locked centre brings the neighbours around it.
#include "tests/support/ZavoraRun.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace zvr::test;

// A hub with three neighbours and one unrelated node. The numeric attributes place them apart
// in the histogram (x) and the scatter plot (x, y) as the positions do in the node-link view.
const char* const STAR_GRAPH = R"(digraph star {
  node [shape=ellipse, style=filled, width=0.5, height=0.5];
  hub [pos="180,108", fillcolor="#d02020", x=5, y=5];
  a   [pos="0,0",     fillcolor="#e07000", x=1, y=9];
  b   [pos="360,0",   fillcolor="#00a0a0", x=9, y=1];
  c   [pos="0,216",   fillcolor="#e0c000", x=2, y=2];
  far [pos="360,216", fillcolor="#a040a0", x=8, y=8];
  hub -> a; hub -> b; c -> hub;
}
)";

class PluginInView : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    // The plug-in is part of the build: not finding it is a fault, not a reason to skip.
    ASSERT_FALSE(QDir(ZAVORA_PLUGIN_FOLDER).entryList({"libneighborhoodhighlighterinteractor*"}, QDir::Files).isEmpty())
        << "no highlighter plug-in in " << ZAVORA_PLUGIN_FOLDER;
    ASSERT_TRUE(dir.isValid());
    graphFile = dir.filePath("star.dot");
    ASSERT_TRUE(writeFile(graphFile, STAR_GRAPH));
  }
  int render(const QStringList& arguments, QString& err) {
    const ZavoraRun run = runZavora(arguments);
    err = run.err;
    return run.exitCode;
  }
  QTemporaryDir dir;
  QString graphFile;
};

TEST_P(PluginInView, HoverDrawsTheNeighbourhoodAndABringMovesTheNeighbours) {
  const QString frames = dir.filePath("frames");
  QString err;
  // The same action text in every view: the wrappers show the main interactor's action.
  ASSERT_EQ(render({"render", graphFile, "--view", GetParam(), "--out", dir.filePath("shot.png"), "--size", "640x480",
                    "--interactor", "Highlight node neighborhood", "--actions", "hover hub; click hub; click hub",
                    "--frames", frames},
                   err),
            0)
      << qPrintable(err);
  const QImage hovered(QDir(frames).filePath("frame-001.png"));
  const QImage locked(QDir(frames).filePath("frame-002.png"));
  const QImage brought(QDir(frames).filePath("frame-003.png"));
  ASSERT_FALSE(hovered.isNull());
  ASSERT_FALSE(brought.isNull());
  // The disc: alpha 200 of black over the white background.
  EXPECT_GT(findColor(hovered, qRgb(55, 55, 55), 3).count, 2000);
  // The neighbourhood is drawn on it in the nodes' own colours.
  for (QRgb neighbour : {qRgb(0xe0, 0x70, 0x00), qRgb(0x00, 0xa0, 0xa0), qRgb(0xe0, 0xc0, 0x00)})
    EXPECT_GT(findColor(hovered, neighbour, 6).count, 30) << qRed(neighbour) << "," << qGreen(neighbour);
  // A bring moves each neighbour (towards the centre, and the camera onto them).
  for (QRgb neighbour : {qRgb(0xe0, 0x70, 0x00), qRgb(0x00, 0xa0, 0xa0), qRgb(0xe0, 0xc0, 0x00)}) {
    const Blob before = findColor(locked, neighbour, 6);
    const Blob after = findColor(brought, neighbour, 6);
    ASSERT_GT(before.count, 30);
    ASSERT_GT(after.count, 30);
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 5.0)
        << "neighbour " << qRed(neighbour) << "," << qGreen(neighbour) << " did not move";
  }
}

INSTANTIATE_TEST_SUITE_P(Views, PluginInView,
                         ::testing::Values("Node Link Diagram view", "Histogram view", "Scatter Plot 2D view"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

} // namespace
