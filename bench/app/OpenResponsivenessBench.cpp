// How well the viewer's window keeps answering while it opens a large file: a generated
// 1,000,000-node CSV edge list without positions (a random tree plus as many random edges again,
// about 2,000,000 edges), opened through MainWindow::openFile as File > Open does, with the grid
// engine for its first layout. Measured: the worst lateness of a 10 ms timer on the GUI thread
// from the start of the open to the graph laid out and its first frame whole (a large graph is
// drawn in slices between events), and in which step of the open
// that worst gap began (the status bar's messages mark the steps).
//
// Baseline: the tightest plain code that reads the same file while the GUI thread answers: the
// reader (zvr::importGraphFile) on a std::thread, the GUI thread in a bare event loop quit by the
// thread's end, the same timer; checked to read the same numbers of nodes and edges. Target: a
// worst gap of at most 100 ms. Needs a display: run it under scripts/with-display.sh. A node count
// as the first argument scales the graph down for a quick run.
#include "app/MainWindow.h"
#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/NavigationInteractor.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlScene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const int TICK_MS = 10;
const double TARGET_MS = 100;

/// The worst lateness of a TICK_MS timer on the calling thread while it runs, and when it began.
class GapMeter {
public:
  GapMeter() {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(TICK_MS);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.nsecsElapsed();
      const double late = double(now - last) / 1e6 - TICK_MS;
      if (late > worst) {
        worst = late;
        worstStart = double(last) / 1e6;
      }
      if (late > TARGET_MS) over.push_back({double(last) / 1e6, late});
      last = now;
    });
  }
  void start() {
    clock.start();
    last = 0;
    worst = 0;
    timer.start();
  }
  void stop() {
    // The gap up to now counts too (a step that blocked until the end).
    const double late = double(clock.nsecsElapsed() - last) / 1e6 - TICK_MS;
    if (late > worst) {
      worst = late;
      worstStart = double(last) / 1e6;
    }
    if (late > TARGET_MS) over.push_back({double(last) / 1e6, late});
    timer.stop();
  }
  double elapsedMs() const { return double(clock.nsecsElapsed()) / 1e6; }
  double worst = 0;      // ms
  double worstStart = 0; // ms from start()
  struct Gap {
    double start, late; // ms
  };
  std::vector<Gap> over; // every gap beyond the target, in order

private:
  QTimer timer;
  QElapsedTimer clock;
  qint64 last = 0;
};

void writeGraph(const std::string& path, unsigned int n) {
  std::mt19937_64 rng(11);
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fprintf(out, "source,target\n");
  for (unsigned int v = 1; v < n; ++v) std::fprintf(out, "n%u,n%u\n", v, unsigned(rng() % v));
  for (unsigned int k = 0; k < n; ++k) std::fprintf(out, "n%u,n%u\n", unsigned(rng() % n), unsigned(rng() % n));
  std::fclose(out);
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  QStandardPaths::setTestModeEnabled(true); // the window's settings and recent files stay out of the user's
  QApplication application(argc, argv);
  const bool counted = argc > 1 && argv[1][0] >= '1' && argv[1][0] <= '9';
  const unsigned int nodes = counted ? unsigned(std::atoi(argv[1])) : 1000000u;
  char folder[] = "/tmp/zavora-open-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/graph.csv";
  writeGraph(path, nodes);
  zvr::registerHostInteractors();

  // Baseline: the reader on a thread, a bare event loop answering.
  unsigned int baselineNodes = 0, baselineEdges = 0;
  GapMeter baseline;
  {
    std::unique_ptr<zvr::Graph> graph;
    std::string error;
    QEventLoop loop;
    baseline.start();
    std::thread reader([&] {
      graph.reset(zvr::importGraphFile(path, error));
      QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    baseline.stop();
    if (!graph) {
      std::fprintf(stderr, "bench_open_responsiveness: the baseline read failed: %s\n", error.c_str());
      return 1;
    }
    baselineNodes = graph->numberOfNodes();
    baselineEdges = graph->numberOfEdges();
  }
  const double baselineMs = baseline.elapsedMs();

  // Ours: the window's open path, shown as a user sees it.
  zavora::ViewerOptions options;
  options.layoutEngine = "grid";
  zavora::MainWindow window(options, true);
  window.resize(1280, 800);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "bench_open_responsiveness: the window was not exposed\n");
  struct Step {
    double at;
    QString message;
  };
  std::vector<Step> steps;
  GapMeter ours;
  QObject::connect(window.statusBar(), &QStatusBar::messageChanged, [&](const QString& message) {
    if (!message.isEmpty()) steps.push_back({ours.elapsedMs(), message});
  });
  ours.start();
  QString error;
  const bool opened = window.openFile(QString::fromStdString(path), &error);
  // The first frame of the laid-out graph; a large graph's is drawn in slices, one per turn of
  // the event loop: until it is whole.
  bool whole = false;
  if (zvr::GlMainWidget* widget = window.currentGlWidget()) {
    QObject::connect(widget, &zvr::GlMainWidget::frameDrawn, widget, [&, widget] { whole = !widget->isDrawingInSlices(); });
    QCoreApplication::processEvents();
    while (!whole && widget->isDrawingInSlices())
      QCoreApplication::processEvents(QEventLoop::AllEvents, TICK_MS);
  } else {
    QCoreApplication::processEvents();
  }
  ours.stop();
  const double oursMs = ours.elapsedMs();
  std::remove(path.c_str());
  std::remove(folder);
  if (!opened || !window.graph()) {
    std::fprintf(stderr, "bench_open_responsiveness: the window could not open the file: %s\n", qPrintable(error));
    return 1;
  }
  if (window.graph()->numberOfNodes() != baselineNodes || window.graph()->numberOfEdges() != baselineEdges) {
    std::fprintf(stderr, "bench_open_responsiveness: the window read %u nodes and %u edges, the baseline %u and %u\n",
                 window.graph()->numberOfNodes(), window.graph()->numberOfEdges(), baselineNodes, baselineEdges);
    return 1;
  }
  // One frame of the whole graph drawn anew, for what the worst gap is made of.
  double frameMs = 0, buildMs = 0;
  if (zvr::GlMainWidget* widget = window.currentGlWidget()) {
    widget->setSceneCaching(false);
    QElapsedTimer frame;
    frame.start();
    widget->redraw();
    frameMs = double(frame.nsecsElapsed()) / 1e6;
    if (zvr::GlGraphComposite* composite = widget->getScene()->getGlGraphComposite())
      buildMs = composite->getLastDrawStatistics().buildSeconds * 1e3;
  }
  const auto stepAt = [&](double at) {
    QString step = "the start of the open";
    for (const Step& s : steps)
      if (s.at <= at) step = s.message;
    return step;
  };
  const QString step = stepAt(ours.worstStart);

  std::printf("open a %u-node, %u-edge CSV file (no positions, grid layout) through the window\n", baselineNodes,
              baselineEdges);
  std::printf("  window's open path: %.0f ms in all, GUI thread's worst gap %.1f ms, from %.0f ms (after \"%s\")\n",
              oursMs, ours.worst, ours.worstStart, qPrintable(step));
  for (const GapMeter::Gap& gap : ours.over)
    std::printf("    a gap of %.0f ms from %.0f ms (after \"%s\")\n", gap.late, gap.start, qPrintable(stepAt(gap.start)));
  std::printf("  one frame of the whole graph drawn anew: %.0f ms (%.0f ms of it preparing the vertex arrays)\n",
              frameMs, buildMs);
  std::printf("  baseline (reader on a thread, bare event loop): %.0f ms, worst gap %.1f ms\n", baselineMs,
              baseline.worst);
  std::printf("worst gap ratio: %.1fx the baseline's\n", ours.worst / std::max(baseline.worst, 1.0));
  if (ours.worst <= TARGET_MS)
    std::printf("target: worst gap at most %.0f ms: met\n", TARGET_MS);
  else
    std::printf("target: worst gap at most %.0f ms: MISSED (%.0f ms): the step after \"%s\" runs on the GUI thread "
                "in one piece: showing the graph (the views' composites and their framing, the find index's start) "
                "is linear in the graph and not split or moved to a worker; the read, the quick placement and "
                "the layout's copy run on workers, the layout's writes and the drawing (its preparation too) go in "
                "slices between events\n",
                TARGET_MS, ours.worst, qPrintable(step));
  return 0;
}
