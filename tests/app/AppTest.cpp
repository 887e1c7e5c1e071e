// Runs the built `zavora` as a user would and checks its exit codes, its messages and the
// pictures it saves.
#include "tests/support/ZavoraRun.h"

#include "host/ogl/LegibleColor.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace zvr::test;
using zvr::Color;
using zvr::legibleColor;

// Four nodes at known DOT positions (points), each filled with its own colour; the pixels of
// each colour must form a blob whose centre is where the framing puts the node.
const char* const POSITIONED_GRAPH = R"(digraph positioned {
  node [shape=ellipse, style=filled, width=0.6, height=0.6];
  red    [pos="0,0",     fillcolor="#d02020"];
  green  [pos="360,0",   fillcolor="#20a030"];
  blue   [pos="0,216",   fillcolor="#2040c0"];
  yellow [pos="360,216", fillcolor="#e0c000"];
  red -> green; red -> blue; green -> yellow; blue -> yellow;
}
)";

// Reads one pixel in four, from (0, 0) on in steps of two, so the result is a lower bound: a
// colour found only in odd rows or columns is not counted. A 200x100 picture is read at 100 * 50 =
// 5000 points. A picture that failed to load has no rows and gives 0, so the "greater than" checks
// of the callers fail on it too.
int distinctColors(const QImage& image) {
  std::map<QRgb, int> colors;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      ++colors[image.pixel(x, y)];
  return int(colors.size());
}

// Gives each test its own temporary folder with the positioned graph in it. `shot` is only a path:
// no picture is there until a run saves one, which is what lets the error cases check that none
// was written.
class Render : public ::testing::Test {
protected:
  // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs the program on
  // a graph that could not be written.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    graphFile = dir.filePath("positioned.dot");
    ASSERT_TRUE(writeFile(graphFile, POSITIONED_GRAPH));
    shot = dir.filePath("shot.png");
  }
  // Removed with its contents when the fixture goes, after each test. Declared first, it outlives
  // the two paths that point into it.
  QTemporaryDir dir;
  QString graphFile;
  QString shot;
};

// Measures the picture instead of comparing it with a stored one: the centres of the four coloured
// blobs must form the rectangle of the DOT positions, scaled and centred.
TEST_F(Render, NodesAreDrawnInTheirColoursWhereTheLayoutPutsThem) {
  const ZavoraRun run = runZavora({"render", graphFile, "--out", shot, "--size", "640x480"});
  ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
  const QImage image(shot);
  ASSERT_EQ(image.size(), QSize(640, 480));

  // These four colours are the fillcolor values of POSITIONED_GRAPH, byte by byte; a change there
  // has to be made here as well.
  const Blob red = findColor(image, qRgb(0xd0, 0x20, 0x20));
  const Blob green = findColor(image, qRgb(0x20, 0xa0, 0x30));
  const Blob blue = findColor(image, qRgb(0x20, 0x40, 0xc0));
  const Blob yellow = findColor(image, qRgb(0xe0, 0xc0, 0x00));
  // The centre of a blob of few or no pixels says nothing about where a node is, so this check
  // ends the test before the coordinates are used.
  for (const Blob* b : {&red, &green, &blue, &yellow})
    ASSERT_GT(b->count, 200) << "a node colour is missing";

  // One scale for both axes, y pointing down on screen (up in DOT): the layout's 360 by 216
  // points rectangle is seen undistorted.
  const double scaleX = (green.x - red.x) / 360.0;
  // `blue` is 216 points above `red` in DOT, so its y on screen is the smaller one and the
  // difference is positive. If `red` and `green` are 420 pixels apart, scaleX is 420 / 360 = 1.167
  // and the rows should be 216 * 1.167 = 252 pixels apart.
  const double scaleY = (red.y - blue.y) / 216.0;
  // The ratio below would also be 1 if both axes were mirrored, since the signs cancel; this rules
  // that out, and a division by zero with it.
  EXPECT_GT(scaleX, 0);
  EXPECT_NEAR(scaleY / scaleX, 1.0, 0.03);
  // The two scales use three of the nodes. These three lines bring in the fourth and catch a
  // slanted or turned rectangle, which the scales alone would let through.
  EXPECT_NEAR(yellow.x - blue.x, green.x - red.x, 2.0);
  EXPECT_NEAR(green.y, red.y, 2.0);
  EXPECT_NEAR(yellow.y, blue.y, 2.0);
  // The framing centres the graph and uses most of the picture's width.
  EXPECT_NEAR((red.x + green.x) / 2, 320, 3);
  // The middle of a 640x480 picture is (320, 240). Averages of opposite nodes are used because no
  // node stands in the middle of the graph.
  EXPECT_NEAR((red.y + blue.y) / 2, 240, 3);
  EXPECT_GT(green.x - red.x, 640 * 0.6);

  // The background is white.
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}

// No size is given here, so this also pins the default picture size, 800x600. The expected colours
// are read from the sample file itself: editing the sample's colours needs no change here.
TEST_F(Render, SampleGraphGivesANonBlankPictureWithItsNodeColours) {
  ASSERT_TRUE(QFile::exists(ZAVORA_SAMPLE_GRAPH)) << ZAVORA_SAMPLE_GRAPH;
  const ZavoraRun run = runZavora({"render", ZAVORA_SAMPLE_GRAPH, "--out", shot});
  ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
  const QImage image(shot);
  ASSERT_EQ(image.size(), QSize(800, 600));
  EXPECT_GT(distinctColors(image), 8);

  // Every fill colour the file gives its nodes shows up in the picture.
  QFile sample(ZAVORA_SAMPLE_GRAPH);
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(sample.readAll());
  // Takes six-digit hexadecimal colours in double quotes and captures them with their `#`, the
  // form QColor reads. From `fillcolor = "#20a030"` it captures `#20a030`; a named colour such as
  // `red` does not match and is not compared.
  QRegularExpression fill("fillcolor\\s*=\\s*\"(#[0-9a-fA-F]{6})\"");
  int checked = 0;
  // A colour used by several nodes is looked up again for each of them, so `checked` counts
  // matching attributes, not different colours.
  for (auto it = fill.globalMatch(text); it.hasNext();) {
    const QColor color(it.next().captured(1));
    EXPECT_GT(findColor(image, color.rgb()).count, 20) << qPrintable(color.name());
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no fill colour found in " << ZAVORA_SAMPLE_GRAPH; // else nothing was compared
  // Stored in GoogleTest's report, where a drop in the number of compared colours can be seen
  // although the test still passes.
  RecordProperty("fill colours checked", checked);
}

// With --window the picture still has exactly the size asked for. A single node colour is looked
// for, with a lower bound than in the plain render: it shows that the graph is drawn somewhere in
// the window's picture, not where.
TEST_F(Render, WindowShotShowsTheWholeViewer) {
  const ZavoraRun run = runZavora({"render", graphFile, "--out", shot, "--window", "--size", "1000x700"});
  ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
  const QImage image(shot);
  EXPECT_EQ(image.size(), QSize(1000, 700));
  EXPECT_GT(findColor(image, qRgb(0xd0, 0x20, 0x20)).count, 100);
}

// Three actions must give three frames, also for those that act on empty space. Frame 001 is the
// state right after the wheel, before the two later actions, so the zoom is measured on it and not
// on `shot`.
TEST_F(Render, ActionsOfTheNavigatorZoomAndFramesAreSavedAfterEachAction) {
  const QString frames = dir.filePath("frames");
  const ZavoraRun run = runZavora({"render", graphFile, "--out", shot, "--size", "640x480", "--interactor",
                             "InteractorNavigation", "--actions", "wheel red +2; hover-empty; click-empty", "--frames",
                             frames});
  ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
  // The numbers are padded with zeros, so sorting by name gives the order of the actions.
  const QStringList saved = QDir(frames).entryList({"*.png"}, QDir::Files, QDir::Name);
  EXPECT_EQ(saved, (QStringList{"frame-001.png", "frame-002.png", "frame-003.png"}));

  // A second run without actions gives the picture to compare with. It must have the same size,
  // because the framing scales the graph to the picture.
  const ZavoraRun plain = runZavora({"render", graphFile, "--out", dir.filePath("plain.png"), "--size", "640x480"});
  ASSERT_EQ(plain.exitCode, 0);
  const Blob before = findColor(QImage(dir.filePath("plain.png")), qRgb(0xd0, 0x20, 0x20));
  // A blob's count is an area. Two notches scale lengths by 1.25 * 1.25 = 1.5625 and areas by
  // about 2.44, so a node of 1000 pixels should come to about 2440, with 250 either way accepted.
  const Blob after = findColor(QImage(QDir(frames).filePath("frame-001.png")), qRgb(0xd0, 0x20, 0x20));
  // Two notches of 1.25 each: the node's area grows by 1.25^4, and it stays under the pointer.
  EXPECT_NEAR(double(after.count) / before.count, std::pow(1.25, 4), 0.25);
  // This tells a zoom about the pointer from one about the picture's centre. The framing test puts
  // `red` at least 192 pixels left of the centre at this size; a zoom about the centre would move
  // it by 192 * 0.5625 = 108 pixels.
  EXPECT_NEAR(after.x, before.x, 3);
  EXPECT_NEAR(after.y, before.y, 3);
}

TEST_F(Render, OfNodesAtOnePlaceTheOneDrawnOnTopCanBeHovered) {
  // The later node of the file is drawn over the earlier: it is hovered, the earlier refused.
  const QString file = dir.filePath("stacked.dot");
  // Sizes are in inches and positions in points, 72 to the inch. `twin` has exactly the place and
  // size of `small` and comes later, so no part of `small` stays visible. `big` is far larger but
  // comes first, so it lies under both.
  ASSERT_TRUE(writeFile(file, R"(digraph stacked {
    node [shape=box, style=filled];
    big [pos="0,0", width=2, height=2]; small [pos="0,0", width=0.3, height=0.3]; twin [pos="0,0", width=0.3, height=0.3];
    far [pos="400,300"];
  })"));
  const ZavoraRun top = runZavora({"render", file, "--out", shot, "--actions", "hover twin; click twin"});
  EXPECT_EQ(top.exitCode, 0) << qPrintable(top.err);
  // Exit code 2 is the one for refused requests, as in the error table below. The message must
  // name the hidden node and also the one covering it.
  const ZavoraRun under = runZavora({"render", file, "--out", shot, "--actions", "hover small"});
  EXPECT_EQ(under.exitCode, 2);
  EXPECT_TRUE(under.err.contains("node small is hidden under twin")) << qPrintable(under.err);
}

TEST_F(Render, GraphWithoutPositionsIsLaidOut) {
  const QString file = dir.filePath("plain.dot");
  ASSERT_TRUE(writeFile(file, "graph { a -- b; b -- c; c -- a; c -- d; }\n"));
  // Without --layout the program has to choose a layout by itself; `circo` is one asked for by
  // name. A blank page has a single colour, so more than three mean that something was drawn.
  for (const QStringList& extra : {QStringList{}, QStringList{"--layout", "circo"}}) {
    const ZavoraRun run = runZavora(QStringList{"render", file, "--out", shot} + extra);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_GT(distinctColors(QImage(shot)), 3);
  }
}

// Edge labels are off unless asked for; asked for, one is drawn where Graphviz placed it ("lp"),
// well above its edge here.
TEST_F(Render, EdgeLabelsOnlyWithTheirFlagAndAtTheirPlace) {
  const QString file = dir.filePath("labelled.dot");
  // The nodes have empty labels and none is red, so any red in the picture comes from the edge
  // label. `a` and `c` stand in one column, 216 points apart, and serve as the ruler for the
  // label's height.
  ASSERT_TRUE(writeFile(file, R"(digraph {
    node [shape=circle, width=0.5, label="", style=filled];
    a [pos="0,0", fillcolor="#2040c0"]; b [pos="360,0"]; c [pos="0,216", fillcolor="#20a030"]; d [pos="360,216"];
    a -> b [label="MMMM", fontsize=40, fontcolor="#d02020", lp="180,72"];
  })"));
  for (const bool on : {false, true}) {
    QStringList arguments{"render", file, "--out", shot, "--size", "640x480"};
    if (on) arguments << "--edge-labels";
    const ZavoraRun run = runZavora(arguments);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QImage image(shot);
    const Blob label = findColor(image, qRgb(0xd0, 0x20, 0x20), 40);
    // The run without the flag must give no red pixel at all. That also shows that the blob
    // measured in the other run is the label and nothing else.
    if (!on) {
      EXPECT_EQ(label.count, 0);
      continue;
    }
    ASSERT_GT(label.count, 50);
    // The label's height is taken as a share of the distance from `a` to `c`, so the picture's
    // scale does not matter. With `a` at y = 400 and `c` at y = 80 the label belongs at 400 - 320
    // / 3, about 293. Both blobs must exist first, or the division would mean nothing.
    const Blob a = findColor(image, qRgb(0x20, 0x40, 0xc0)), c = findColor(image, qRgb(0x20, 0xa0, 0x30));
    ASSERT_GT(a.count, 20);
    ASSERT_GT(c.count, 20);
    // 72 of the 216 points from a's row up to c's, and half way across.
    EXPECT_NEAR((a.y - label.y) / (a.y - c.y), 72.0 / 216.0, 0.06);
    EXPECT_NEAR(label.x, 320, 10); // the framing centres the drawing
  }
}

// With no node there is nothing to frame, yet the run must succeed and save a picture of the size
// asked for.
TEST_F(Render, EmptyGraphGivesABlankPicture) {
  const QString file = dir.filePath("empty.dot");
  ASSERT_TRUE(writeFile(file, "digraph empty {}\n"));
  const ZavoraRun run = runZavora({"render", file, "--out", shot, "--size", "200x100"});
  ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
  const QImage image(shot);
  ASSERT_EQ(image.size(), QSize(200, 100));
  // One sampled colour, together with the white pixel in the middle, means that the sampled points
  // are white throughout.
  EXPECT_EQ(distinctColors(image), 1);
  EXPECT_EQ(image.pixel(100, 50), qRgb(255, 255, 255));
}

// The graph's bgcolor is the picture's background (the fault: white edges vanished into a white
// page); a transparent one leaves the page white.
struct BackgroundCase {
  // Ends the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Put in place of %1 in the graph's text, as a colour name or as `#` and digits.
  const char* bgcolor;
  QRgb page;
  // Chooses which bound on the number of white pixels applies: few of them on a dark page, most of
  // the picture on a white one.
  bool whiteEdgesShow;
};

class RenderBackground : public Render, public ::testing::WithParamInterface<BackgroundCase> {};

// White edges and a white text are drawn on the page. The number of white pixels then tells a
// painted background, where they stand out, from a white one, where they are lost in the page.
TEST_P(RenderBackground, GraphBgcolorPaintsThePage) {
  const QString file = dir.filePath("dark.dot");
  // `t` resets the style to empty, so it has no red box and adds just its white letters. Edges
  // have no arrowheads, which keeps the expected white to lines and letters.
  ASSERT_TRUE(writeFile(file, QString(R"(digraph { bgcolor="%1"; edge [color=white, penwidth=3, arrowhead=none];
  node [shape=box, style=filled, fillcolor="#d02020", color="#d02020", width=0.4, height=0.4, label=""];
  a [pos="0,0"]; b [pos="360,0"]; c [pos="0,216"]; a -> b; a -> c;
  t [shape=plaintext, style="", label="WWWW", fontcolor=white, pos="360,216"] })")
                                  .arg(GetParam().bgcolor)
                                  .toUtf8()));
  const ZavoraRun run = runZavora({"render", file, "--out", shot, "--size", "640x480"});
  ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
  const QImage image(shot);
  // A corner pixel, away from the graph, must have the background's exact colour, with no
  // tolerance.
  EXPECT_EQ(image.pixel(2, 2), GetParam().page);
  EXPECT_GT(findColor(image, qRgb(0xd0, 0x20, 0x20)).count, 100);
  const int white = findColor(image, qRgb(255, 255, 255), 30).count;
  // The picture has 640 * 480 = 307200 pixels. On a dark page white must stay under 76800, which a
  // page left white would exceed by far; on a transparent one it must pass 153600, since the page
  // itself is counted.
  if (GetParam().whiteEdgesShow) {
    EXPECT_GT(white, 400); // two edges of about 200 pixels, and the label
    EXPECT_LT(white, 640 * 480 / 4);
  } else {
    EXPECT_GT(white, 640 * 480 / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderBackground,
                         ::testing::Values(BackgroundCase{"black", "black", qRgb(0, 0, 0), true},
                                           BackgroundCase{"navy", "#000080", qRgb(0, 0, 0x80), true},
                                           BackgroundCase{"transparent", "transparent", qRgb(255, 255, 255), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One command line that must be refused. In the table below, code 1 goes with an input file that
// cannot be read or parsed, and code 2 with arguments or actions that are not accepted.
struct ErrorCase {
  const char* name;
  QStringList arguments; // FILE is replaced by the positioned graph, OUT by the picture path
  int exitCode;
  // A part of the expected error text, not the whole of it: the word or name the user needs to
  // find the mistake.
  const char* message;
};

class RenderErrors : public Render, public ::testing::WithParamInterface<ErrorCase> {};

// Besides the code and the message, each case checks two things that must hold after a refusal: no
// picture was saved, and the input file still has its bytes.
TEST_P(RenderErrors, ExitCodeAndOneLineMessage) {
  const ErrorCase& c = GetParam();
  QStringList arguments;
  // The table is built before any fixture exists, so it cannot hold paths in the temporary folder
  // and uses these words instead. A word is replaced only when it is the whole argument: `FILE`
  // is, while `wheel red` passes through unchanged.
  const std::map<QString, QString> places = {
      {"FILE", graphFile},
      {"OUT", shot},
      {"BROKEN", dir.filePath("broken.dot")},
      {"COVERED", dir.filePath("covered.dot")},
      {"LINK", dir.filePath("link.dot")},                        // a symbolic link to FILE
      {"FILE_AGAIN", dir.path() + "/./sub/../positioned.dot"}}; // FILE by another path
  for (const QString& a : c.arguments)
    arguments << (places.count(a) ? places.at(a) : a);
  // The edge has no second node, which is a syntax error. The extra files are written for each
  // case, whether its arguments use them or not.
  ASSERT_TRUE(writeFile(dir.filePath("broken.dot"), "digraph { a -> ; }\n"));
  // A small node at the place of a big one drawn after it, so over it.
  ASSERT_TRUE(writeFile(dir.filePath("covered.dot"), R"(digraph covered {
    node [shape=box, style=filled];
    small [pos="0,0", width=0.3, height=0.3]; big [pos="0,0", width=2, height=2]; far [pos="400,300"];
  })"));
  // FILE_AGAIN goes through `sub/..`, and the system follows a path step by step: without this
  // folder the path would lead nowhere instead of back to the graph.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
  ASSERT_TRUE(QFile::link(graphFile, dir.filePath("link.dot")));
  const ZavoraRun run = runZavora(arguments);
  EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
  EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
  EXPECT_FALSE(QFile::exists(shot)) << "no picture after an error";
  // Matters most for the cases whose --out is the graph itself, directly, through a link or by
  // another path: saving a picture there would destroy the user's file.
  QFile input(graphFile);
  ASSERT_TRUE(input.open(QIODevice::ReadOnly));
  EXPECT_EQ(input.readAll(), QByteArray(POSITIONED_GRAPH)) << "the input file is untouched";
}

// The three wheel cases cross different limits. -2147483648 fits a 32-bit integer, but its size is
// one more than 2147483647; 99999999999 needs 64 bits; the longest number does not fit 64 bits
// either. The refusal must be the same for each. In the cases with two actions the first is valid,
// so an error in a later action counts as well.
INSTANTIATE_TEST_SUITE_P(
    Render, RenderErrors,
    ::testing::Values(
        ErrorCase{"MissingFile", {"render", "no-such-file.dot", "--out", "OUT"}, 1, "no-such-file.dot"},
        ErrorCase{"MalformedFile", {"render", "BROKEN", "--out", "OUT"}, 1, "broken.dot"},
        ErrorCase{"NoOut", {"render", "FILE"}, 2, "--out"},
        ErrorCase{"NoFile", {"render", "--out", "OUT"}, 2, "FILE"},
        ErrorCase{"BadSize", {"render", "FILE", "--out", "OUT", "--size", "12"}, 2, "--size"},
        ErrorCase{"TinySize", {"render", "FILE", "--out", "OUT", "--size", "10x10"}, 2, "--size"},
        ErrorCase{"UnknownAction", {"render", "FILE", "--out", "OUT", "--actions", "hover red; jump"}, 2, "jump"},
        ErrorCase{"WheelWithoutAmount", {"render", "FILE", "--out", "OUT", "--actions", "wheel red"}, 2, "wheel red"},
        ErrorCase{"BadDirection", {"render", "FILE", "--out", "OUT", "--actions", "set direction up"}, 2, "direction"},
        ErrorCase{"UnknownNode", {"render", "FILE", "--out", "OUT", "--actions", "hover red; click purple"}, 2,
                  "purple"},
        ErrorCase{"UnknownInteractor", {"render", "FILE", "--out", "OUT", "--interactor", "Nothing"}, 2, "Nothing"},
        ErrorCase{"ControlTheToolLacks",
                  {"render", "FILE", "--out", "OUT", "--interactor", "InteractorNavigation", "--actions",
                   "set animation 2"},
                  2, "bagAnimation2"},
        ErrorCase{"UnknownView", {"render", "FILE", "--out", "OUT", "--view", "Pie chart view"}, 2, "Pie chart view"},
        ErrorCase{"UnknownLayout", {"render", "FILE", "--out", "OUT", "--layout", "scribble"}, 2, "scribble"},
        ErrorCase{"EmptyOut", {"render", "FILE", "--out", ""}, 2, "--out needs a file name"},
        ErrorCase{"OutIsTheInput", {"render", "FILE", "--out", "FILE"}, 2, "is the input file"},
        ErrorCase{"OutIsTheInputThroughALink", {"render", "FILE", "--out", "LINK"}, 2, "is the input file"},
        ErrorCase{"OutIsTheInputByAnotherPath", {"render", "FILE", "--out", "FILE_AGAIN"}, 2, "is the input file"},
        ErrorCase{"InputIsALinkToTheOut", {"render", "LINK", "--out", "FILE"}, 2, "is the input file"},
        ErrorCase{"WheelBelowTheRange", {"render", "FILE", "--out", "OUT", "--actions", "wheel red -2147483648"}, 2,
                  "at most 2147483647 notches"},
        ErrorCase{"WheelFarBeyondTheRange", {"render", "FILE", "--out", "OUT", "--actions", "wheel red +99999999999"},
                  2, "at most 2147483647 notches"},
        ErrorCase{"WheelBeyondAnyInteger",
                  {"render", "FILE", "--out", "OUT", "--actions", "wheel red +99999999999999999999999999"}, 2,
                  "at most 2147483647 notches"},
        ErrorCase{"HoverOnAWhollyCoveredNode", {"render", "COVERED", "--out", "OUT", "--actions", "hover small"}, 2,
                  "node small is hidden under big"},
        ErrorCase{"ClickOnAWhollyCoveredNode", {"render", "COVERED", "--out", "OUT", "--actions", "click small"}, 2,
                  "node small is hidden under big"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// ---- zavora graph --layout: the viewer's layout for scripts -----------------------------------

std::vector<std::pair<double, double>> printedPositions(const QString& json) {
  // The pairs keep the order in which the program prints its nodes, so two results can be compared
  // directly. Text that is not valid JSON gives an empty list, which the callers' comparisons with
  // four positions then reject.
  std::vector<std::pair<double, double>> positions;
  const QJsonArray nodes = QJsonDocument::fromJson(json.toUtf8()).object()["nodes"].toArray();
  for (const QJsonValue& n : nodes) {
    const QJsonArray p = n.toObject()["position"].toArray();
    positions.emplace_back(p[0].toDouble(), p[1].toDouble());
  }
  return positions;
}

// Each engine is run twice as a separate process, and the coordinates are compared exactly, with
// no tolerance. A layout that depends on the time, on a random seed or on memory addresses would
// fail.
TEST_F(Render, GraphLayoutPrintsNewPositionsTheSameOnEveryRun) {
  // Without --layout the command prints the positions of the file; they are what the new ones must
  // differ from.
  const ZavoraRun asRead = runZavora({"graph", graphFile, "--json"});
  ASSERT_EQ(asRead.exitCode, 0) << qPrintable(asRead.err);
  for (const char* engine : {"fr", "multilevel", "dot", "auto"}) {
    const ZavoraRun first = runZavora({"graph", graphFile, "--json", "--layout", engine});
    ASSERT_EQ(first.exitCode, 0) << engine << ": " << qPrintable(first.err);
    const auto positions = printedPositions(first.out);
    ASSERT_EQ(positions.size(), 4u) << engine;
    // Laid out again, whatever positions the file has.
    EXPECT_NE(positions, printedPositions(asRead.out)) << engine;
    // A set keeps equal pairs once, so four entries remain only when no two nodes share a place.
    const std::set<std::pair<double, double>> distinct(positions.begin(), positions.end());
    EXPECT_EQ(distinct.size(), 4u) << engine;
    // The exit code needs no check of its own: a failed run prints no positions, and an empty list
    // differs from the four found before.
    const ZavoraRun second = runZavora({"graph", graphFile, "--json", "--layout", engine});
    EXPECT_EQ(printedPositions(second.out), positions) << engine;
  }
  // The refusal has to name the unknown engine and also the ones the user can choose from.
  const ZavoraRun unknown = runZavora({"graph", graphFile, "--layout", "scribble"});
  EXPECT_EQ(unknown.exitCode, 2);
  for (const char* name : {"scribble", "dot", "sfdp", "fr", "kk", "multilevel"})
    EXPECT_TRUE(unknown.err.contains(name)) << name << " in " << qPrintable(unknown.err);
}

TEST_F(Render, EveryRegisteredViewCanBeOpenedFirst) {
  for (const char* view : {"Node Link Diagram view", "Histogram view", "Scatter Plot 2D view"}) {
    // The rounds share one path. Without this, the picture of the previous view could pass the
    // check for a view that saved none.
    QFile::remove(shot);
    const ZavoraRun run = runZavora({"render", graphFile, "--out", shot, "--view", view});
    ASSERT_EQ(run.exitCode, 0) << view << ": " << qPrintable(run.err);
    EXPECT_GT(distinctColors(QImage(shot)), 3) << view;
  }
}

TEST_F(Render, BrokenPluginFileIsReportedAndSkipped) {
  const QString plugins = dir.filePath("plugins");
  ASSERT_TRUE(QDir().mkpath(plugins));
  // 2048 equal bytes do not begin with the header of a shared library, so loading must fail,
  // although the name ends like a plug-in's.
  ASSERT_TRUE(writeFile(plugins + "/libbroken.so", QByteArray(2048, '\x5a')));
  const ZavoraRun run = runZavora({"render", graphFile, "--out", shot, "--plugins", plugins});
  // A plug-in that cannot be loaded is a warning on stderr: the run still succeeds and still saves
  // its picture.
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
  EXPECT_TRUE(run.err.contains("libbroken.so")) << qPrintable(run.err);
  EXPECT_TRUE(QFile::exists(shot));
}

TEST_F(Render, HighlighterPluginDimsTheSceneAroundTheHoveredNodeInEachView) {
  // Without a plug-in the runs below would fail with an unknown interactor; stopping here names
  // the folder to look in.
  ASSERT_FALSE(QDir(ZAVORA_PLUGIN_FOLDER).entryList({"*.so"}, QDir::Files).isEmpty()) << "no plug-in in " << ZAVORA_PLUGIN_FOLDER;
  // Each view has its own highlighter, so the name of the interactor has to change together with
  // the view's.
  const std::pair<const char*, const char*> views[] = {
      {"Node Link Diagram view", "NeighborhoodHighlighterInteractor"},
      {"Histogram view", "HistogramNeighborhoodHighlighterInteractor"},
      {"Scatter Plot 2D view", "ScatterPlotNeighborhoodHighlighterInteractor"}};
  // Distinct widths and heights, so that the plots (which place nodes by numeric properties)
  // keep the nodes apart.
  const QString file = dir.filePath("plotted.dot");
  ASSERT_TRUE(writeFile(file, R"(digraph plotted {
    node [shape=ellipse, style=filled];
    red    [pos="0,0",     width=0.5, height=0.8, fillcolor="#d02020"];
    green  [pos="360,0",   width=0.6, height=0.5, fillcolor="#20a030"];
    blue   [pos="0,216",   width=0.7, height=0.7, fillcolor="#2040c0"];
    yellow [pos="360,216", width=0.8, height=0.6, fillcolor="#e0c000"];
    red -> green; red -> blue; green -> yellow; blue -> yellow;
  })"));
  for (const auto& [view, interactor] : views) {
    const QString frames = dir.filePath(QString("frames-%1").arg(interactor));
    // Frame 001 shows the state while `red` is hovered. `shot` is saved after the last action, so
    // it shows the view once the pointer is on empty space, and the last check reads it. Each view
    // gets its own frames folder, so no frame of another view is read.
    const ZavoraRun run = runZavora({"render", file, "--out", shot, "--size", "640x480", "--view", view,
                                     "--interactor", interactor, "--actions", "hover red; hover-empty", "--frames",
                                     frames});
    ASSERT_EQ(run.exitCode, 0) << view << ": " << qPrintable(run.err);
    // Hovering: a translucent black disc (alpha 200 over white gives grey 55) lies under the
    // neighbourhood; the node keeps its hue on top, lightened to read on the disc.
    const QImage hovered(QDir(frames).filePath("frame-001.png"));
    EXPECT_GT(findColor(hovered, qRgb(55, 55, 55), 3).count, 2000) << view;
    // The expected colour is computed with the host's own function from the node's fill and the
    // grey of the disc, so the test follows a change of that rule; the ratio 3.0 must agree with
    // the one used for drawing.
    const Color red = legibleColor(Color(0xd0, 0x20, 0x20), Color(55, 55, 55), 3.0);
    EXPECT_GT(findColor(hovered, qRgb(red[0], red[1], red[2])).count, 20) << view;
    // Moving to empty space leaves no node under the pointer: the disc goes.
    EXPECT_LT(findColor(QImage(shot), qRgb(55, 55, 55), 3).count, 50) << view;
  }
}

TEST(View, WithoutADisplayItSaysSoAndExitsCleanly) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  // A test environment may set this to a platform that needs no display. Qt could then start, and
  // the command would open its window and wait instead of giving the message.
  environment.remove("QT_QPA_PLATFORM");
  const ZavoraRun run = runZavora({"view"}, environment);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
  EXPECT_TRUE(run.out.contains("No display available")) << qPrintable(run.out);
}

// Both command lines fail before there is a window: two files where one is expected, and a view
// that does not exist. The process must end by itself, with code 2.
TEST(View, BadArgumentsAreRefusedBeforeAnyWindowOpens) {
  const ZavoraRun run = runZavora({"view", "a.dot", "b.dot"});
  EXPECT_EQ(run.exitCode, 2);
  const ZavoraRun view = runZavora({"view", "--view", "Pie chart view"});
  EXPECT_EQ(view.exitCode, 2);
  EXPECT_TRUE(view.err.contains("Pie chart view")) << qPrintable(view.err);
}

// The message quotes the name as it was given. The `view` case of the file name tests below relies
// on this same refusal as its sign that the graph was opened.
TEST(View, CenterOnAnUnknownNodeIsRefused) {
  ASSERT_TRUE(QFile::exists(ZAVORA_SAMPLE_GRAPH)) << "no examples/sample.dot";
  const ZavoraRun run = runZavora({"view", "--center", "no-such-node"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("no node named 'no-such-node'")) << qPrintable(run.err);
}

// A file name that is not valid UTF-8 opens by its bytes, as `graph` and `convert` do. The shell
// makes the name from an octal escape, as a user's would; view shows the graph and then refuses
// the unknown --center node (had the file not opened, its error dialog would keep it waiting).
struct UndecodableNameCase {
  // Also read by the test itself: the case called `render` gets the extra check of its picture.
  const char* name;
  const char* script; // run by /bin/sh in the file's folder, $0 the program
  int exitCode;
  const char* error;  // in stderr; "" for none expected
};

class UndecodableFileName : public ::testing::TestWithParam<UndecodableNameCase> {};

TEST_P(UndecodableFileName, Opens) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The literal is split because a hexadecimal escape takes in the hexadecimal digits that follow:
  // `\xffaf` would be read as one number too large for a character. The byte 0xff occurs in no
  // valid UTF-8 text.
  const QByteArray odd = QFile::encodeName(dir.path()) + "/gr\xff" "af.dot";
  // The standard stream takes the name as plain bytes. The temporary stream closes at the end of
  // the statement, so the graph is on disk before the program starts.
  std::ofstream(odd.constData()) << "digraph { a -> b; b -> c; }\n";
  QProcess process;
  // The scripts use relative names, for the graph and for `shot.png`, so they depend on this
  // folder.
  process.setWorkingDirectory(dir.path());
  // With `-c`, the argument after the script becomes `$0`, so the program's path needs no quoting
  // inside the script. `exec` replaces the shell, which makes the exit code read below the
  // program's own.
  process.start("/bin/sh", {"-c", GetParam().script, ZAVORA_EXECUTABLE});
  ASSERT_TRUE(process.waitForFinished(120000)) << "still running: the file did not open";
  const QString err = QString::fromUtf8(process.readAllStandardError());
  EXPECT_EQ(process.exitCode(), GetParam().exitCode) << qPrintable(err);
  EXPECT_TRUE(err.contains(GetParam().error)) << qPrintable(err);
  EXPECT_FALSE(err.contains("No such file")) << qPrintable(err);
  if (std::string(GetParam().name) == "render") {
    EXPECT_GT(distinctColors(QImage(dir.filePath("shot.png"))), 1);
  }
  std::remove(odd.constData()); // the temporary folder cannot name it
}

// The C++ literal turns `\\377` into `\377`, which printf writes as one byte: 3 * 64 + 7 * 8 + 7 =
// 255, the 0xff of the file created by the test. The quotes around the substitution keep the name
// one argument.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndecodableFileName,
    ::testing::Values(UndecodableNameCase{"render", "exec \"$0\" render \"$(printf 'gr\\377af.dot')\" --out shot.png", 0, ""},
                      UndecodableNameCase{"view",
                                          "exec \"$0\" view \"$(printf 'gr\\377af.dot')\" --center no-such-node", 2,
                                          "no node named 'no-such-node'"}),
    [](const ::testing::TestParamInfo<UndecodableNameCase>& info) { return std::string(info.param.name); });

} // namespace
