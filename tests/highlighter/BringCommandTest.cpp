// `zavora neighborhood ... --bring`: the circle layout of the highlighter on a file's own positions
// and sizes, as JSON.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "host/ogl/LegibleColor.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using zvr::Color;
using zvr::compositeOver;
using zvr::legibleColor;

struct CommandRun {
  int exitCode = -1;
  QJsonObject json;
  QString out, err;
};

CommandRun zavora(const QStringList& arguments) {
  QProcess process;
  process.start(ZAVORA_EXECUTABLE, arguments);
  CommandRun run;
  if (!process.waitForFinished(60000)) return run;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  run.json = QJsonDocument::fromJson(run.out.toUtf8()).object();
  return run;
}

QString writeDot(QTemporaryDir& dir, const char* name, const char* text) {
  const QString path = dir.filePath(name);
  std::ofstream(path.toStdString()) << text;
  return path;
}

QJsonArray point(double x, double y, double z) { return QJsonArray{x, y, z}; }

// The worked example with c joined to both a and b (positions in points: 72 to the inch).
const char* const workedExample = R"(digraph worked {
  c [pos="0,0", width=2, height=2];
  a [pos="576,0", width=1, height=1];
  b [pos="1152,0", width=1, height=1];
  c -> a [pos="0,0 288,216 576,0"];
  c -> b;
  a -> b [pos="576,0 720,72 864,72 1152,0"];
})";

TEST(BringCommand, WorkedExample) {
  QTemporaryDir dir;
  const CommandRun run = zavora({"neighborhood", writeDot(dir, "worked.dot", workedExample), "--center", "c", "--direction",
                          "out", "--bring", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject bring = run.json["bring"].toObject();
  const QJsonObject positions = bring["positions"].toObject();
  EXPECT_EQ(positions["0"].toArray(), point(0, 0, 0));
  EXPECT_EQ(positions["1"].toArray(), point(2, 0, 0));
  EXPECT_EQ(positions["2"].toArray(), point(4, 0, 0)); // (2,0,0) overlaps a, (3,0,0) touches it
  EXPECT_EQ(positions.size(), 3);
  const QJsonObject bends = bring["bends"].toObject();
  EXPECT_EQ(bends["0"].toArray(), QJsonArray{point(1, 0, 0)}); // c->a: half-way to a
  EXPECT_EQ(bends["1"].toArray(), QJsonArray());               // c->b has no bends
  EXPECT_FALSE(bends.contains("2"));                           // a->b is not in the view at distance 1
  EXPECT_EQ(bring["radius"].toObject()["original"].toDouble(), 17.0);
  EXPECT_EQ(bring["radius"].toObject()["circle"].toDouble(), 5.0);
  EXPECT_EQ(bring["boxes"].toObject()["original"].toArray(), (QJsonArray{point(-17, -17, 0), point(17, 17, 0)}));
  EXPECT_EQ(bring["boxes"].toObject()["circle"].toArray(), (QJsonArray{point(-5, -5, 0), point(5, 5, 0)}));
  EXPECT_TRUE(run.json.contains("steps")); // the view's own output is still there
}

TEST(BringCommand, WithoutPositionsEveryNeighbourStillGetsAPlace) {
  // No "pos": every node at the origin, on the centre: the degenerate case must end.
  QTemporaryDir dir;
  const CommandRun run = zavora({"neighborhood", writeDot(dir, "flat.dot", "digraph { h -> x; h -> y; h -> z; w -> h; }"),
                          "--center", "h", "--bring", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject positions = run.json["bring"].toObject()["positions"].toObject();
  ASSERT_EQ(positions.size(), 5);
  QSet<QString> distinct;
  for (auto it = positions.begin(); it != positions.end(); ++it) {
    const QJsonArray p = it.value().toArray();
    ASSERT_EQ(p.size(), 3);
    for (const QJsonValue& v : p) EXPECT_TRUE(v.isDouble()) << it.key().toStdString(); // finite numbers
    distinct.insert(QString::fromUtf8(QJsonDocument(p).toJson(QJsonDocument::Compact)));
  }
  EXPECT_EQ(distinct.size(), 5);
}

TEST(BringCommand, RefusedAtAnotherDistance) {
  QTemporaryDir dir;
  const CommandRun run = zavora({"neighborhood", writeDot(dir, "worked.dot", workedExample), "--center", "c", "--distance",
                          "2", "--bring", "--json"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("--bring"));
}

TEST(BringCommand, TextOutputListsTheBroughtNodes) {
  QTemporaryDir dir;
  const CommandRun run = zavora({"neighborhood", writeDot(dir, "worked.dot", workedExample), "--center", "c", "--direction",
                          "out", "--bring"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.contains("brought b to (4, 0, 0)")) << run.out.toStdString();
}

// ---- `zavora render` driving the highlighter in the viewer's real window (needs a display)

const char* const star = R"(digraph star {
  node [style=filled, fillcolor="#dddddd"];
  c [pos="0,0", width=1, height=1, fillcolor="#cc2222"];
  a [pos="720,0", width=1, height=1];
  b [pos="0,720", width=1, height=1];
  d [pos="-720,0", width=1, height=1];
  e [pos="1440,0", width=1, height=1];
  c -> a; c -> b; d -> c; a -> e;
})";

int countPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
  return count;
}

TEST(RenderCommand, HoverLockAndBringThroughTheViewersWindow) {
  QTemporaryDir dir;
  const QString frames = dir.filePath("frames");
  const CommandRun run = zavora({"render", writeDot(dir, "star.dot", star), "--size", "500x400", "--interactor",
                                 "NeighborhoodHighlighterInteractor", "--actions",
                                 "hover c; click c; hover c; click c; hover a", "--frames", frames, "--out",
                                 dir.filePath("shot.png")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList pictures = QDir(frames).entryList({"frame-*.png"}, QDir::Files, QDir::Name);
  ASSERT_EQ(pictures.size(), 5);
  const QImage hovered(QDir(frames).filePath(pictures[0]));
  const QImage locked(QDir(frames).filePath(pictures[2]));
  const QImage brought(QDir(frames).filePath(pictures[4]));
  ASSERT_FALSE(hovered.isNull());
  // Only a locked centre under the pointer is painted blue (lightened to read on the disc), a
  // neighbour pure green.
  const Color blue = legibleColor(Color(0, 0, 255), compositeOver(Color(0, 0, 0, 200), Color(255, 255, 255)), 3.0);
  EXPECT_EQ(countPixels(hovered, qRgb(blue[0], blue[1], blue[2])), 0);
  EXPECT_GT(countPixels(locked, qRgb(blue[0], blue[1], blue[2])), 20);
  EXPECT_GT(countPixels(brought, qRgb(0, 255, 0)), 20); // the brought neighbour a, under the pointer
  // The disc dims the white background: about 55 under alpha 200.
  EXPECT_GT(countPixels(hovered, qRgb(55, 55, 55)) + countPixels(hovered, qRgb(54, 54, 54)) +
                countPixels(hovered, qRgb(56, 56, 56)),
            1000);
  EXPECT_FALSE(QImage(dir.filePath("shot.png")).isNull());
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
