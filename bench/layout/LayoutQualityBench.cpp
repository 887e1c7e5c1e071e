// The multilevel layout against sfdp on the graph shapes of GraphShapes.h, in one run: the time of
// each engine alone (sfdp in a child process with a generous timeout, its time measured there),
// and the normalised stress of both drawings on the same graph. Prints one row per shape and size,
// with the target each ratio is held to and MISSED with the reason where it is not met, then the
// same rows as the README's table.
//
//   layout_quality_table [--sizes 1000,10000,200000] [--shapes ring,grid,...] [--timeout SECONDS]

#include "host/core/Graph.h"
#include "host/core/GraphShapes.h"
#include "host/core/GraphvizLayout.h"
#include "host/core/LayoutProperty.h"
#include "host/core/LayoutQuality.h"
#include "host/core/MultilevelLayout.h"
#include "host/core/PropertyNames.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Empty pieces are dropped, so "1000,,200000" gives two entries and an empty text gives none, in
// which case main's loops print no rows.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// Crossings are counted only up to this many edges: the count is quadratic on dense drawings.
const std::size_t CROSSING_EDGE_LIMIT = 20000;

// The child sends this struct through a pipe as raw bytes, so it must stay trivially copyable: no
// strings, vectors or pointers. The defaults mean "no result", and crossings stays at -1 when they
// were not counted.
struct Measure {
  bool finished = false;
  double seconds = 0, stress = 0;
  long long crossings = -1;
};

// Fills in stress and, for small enough graphs, crossings, leaving seconds and finished to the
// caller. Callers stop their clock first, so this work is not charged to the engine.
void qualityOf(const zvr::ShapeGraph& shape, const std::vector<zvr::Coord>& positions, Measure& m) {
  m.stress = zvr::layoutQuality::normalisedStress(positions, shape.edges);
  if (shape.edges.size() <= CROSSING_EDGE_LIMIT)
    m.crossings = (long long)zvr::layoutQuality::edgeCrossings(positions, shape.edges);
}

/// sfdp in a child process: the child builds the graph, times layoutWithGraphviz alone and
/// writes the time and the quality to a pipe; the parent waits at most `timeout` seconds.
Measure sfdpInChild(const zvr::ShapeGraph& shape, double timeout) {
  // Stays at its defaults, finished being false, on every path where the child delivers no
  // complete result.
  Measure m;
  int channel[2];
  if (pipe(channel) != 0) return m;
  const pid_t child = fork();
  if (child < 0) return m;
  if (child == 0) {
    close(channel[0]);
    std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
    std::vector<zvr::node> nodes;
    // nodes[i] is the graph's node for index i of the shape. The edges are added through this
    // mapping and the positions are read back in the same order, as qualityOf pairs them with
    // shape.edges by index.
    graph->addNodes(shape.numberOfNodes, &nodes);
    for (const auto& e : shape.edges)
      graph->addEdge(nodes[e.first], nodes[e.second]);
    std::string error;
    // The clock starts once the graph is built and stops before the positions are copied out,
    // matching what multilevel() times.
    const auto start = Clock::now();
    // _exit rather than exit: the child holds a copy of the parent's stdio buffers, and flushing
    // them here would print pending output twice.
    if (!zvr::layoutWithGraphviz(graph.get(), "sfdp", error, false)) _exit(1);
    Measure result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto* layout = graph->getProperty<zvr::LayoutProperty>(zvr::propertyNames::LAYOUT);
    std::vector<zvr::Coord> positions;
    positions.reserve(nodes.size());
    for (zvr::node n : nodes)
      positions.push_back(layout->getNodeValue(n));
    qualityOf(shape, positions, result);
    result.finished = true;
    // The struct is far smaller than a pipe's buffer, so this write completes although the parent
    // reads only after the child has ended.
    if (write(channel[1], &result, sizeof result) != ssize_t(sizeof result)) _exit(1);
    _exit(0);
  }
  // With the parent's write end closed, the child holds the only one, so a read after its exit
  // meets end of file instead of blocking.
  close(channel[1]);
  // This clock only enforces the timeout and covers the child's whole life, including graph
  // building and quality. The reported seconds come from the child's own clock, so the 20 ms
  // polling step does not blur them.
  const auto start = Clock::now();
  int status = 0;
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (std::chrono::duration<double>(Clock::now() - start).count() > timeout) {
      kill(child, SIGKILL);
      // Blocks until the killed child is reaped, so no zombie is left behind for the following
      // rows.
      waitpid(child, &status, 0);
      close(channel[0]);
      return m;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The pipe is read only after a normal exit with status 0, which the child reaches after a full
  // write. A short read may have overwritten part of m, hence the reset.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && read(channel[0], &m, sizeof m) != ssize_t(sizeof m))
    m = Measure();
  close(channel[0]);
  return m;
}

// Runs in this process with no timeout. A failed layout returns with finished still false.
Measure multilevel(const zvr::ShapeGraph& shape) {
  Measure m;
  std::vector<zvr::Coord> positions;
  std::string error;
  const auto start = Clock::now();
  if (!zvr::computeMultilevelLayout(shape.numberOfNodes, shape.edges, nullptr, positions, error)) return m;
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.finished = true;
  qualityOf(shape, positions, m);
  return m;
}

std::string crossingsText(long long c) { return c < 0 ? "-" : std::to_string(c); }

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sizes{"1000", "10000", "200000"};
  std::vector<std::string> shapes;
  double timeout = 900;
  for (const auto& shape : zvr::graphShapes()) shapes.push_back(shape.first);
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--sizes") sizes = split(value);
    else if (option == "--shapes") shapes = split(value);
    else if (option == "--timeout") timeout = std::atof(value.c_str());
    else {
      std::fprintf(stderr, "usage: %s [--sizes N,...] [--shapes NAME,...] [--timeout SECONDS]\n", argv[0]);
      return 2;
    }
  }
  std::vector<std::string> table;
  int missed = 0;
  for (const std::string& size : sizes)
    for (const std::string& name : shapes) {
      const zvr::GraphShape* shape = nullptr;
      for (const auto& known : zvr::graphShapes())
        if (known.first == name) shape = &known.second;
      if (shape == nullptr) {
        std::fprintf(stderr, "unknown shape %s\n", name.c_str());
        return 2;
      }
      const zvr::ShapeGraph graph = zvr::makeShapeGraph(*shape, unsigned(std::atol(size.c_str())), 3);
      const Measure ours = multilevel(graph);
      const Measure sfdp = sfdpInChild(graph, timeout);
      char row[512];
      // Without our own time and stress there is nothing to compare, so the row counts as missed
      // and stays out of the final table.
      if (!ours.finished) {
        std::printf("%s %u: multilevel failed MISSED\n", name.c_str(), graph.numberOfNodes);
        ++missed;
        continue;
      }
      // A row without sfdp's figures has no ratio to judge, so it does not add to missed. It still
      // fills all nine columns of the table header, with dashes for the unknown cells.
      if (!sfdp.finished) {
        std::snprintf(row, sizeof row, "| %s %u / %zu | %.2f s | did not finish in %.0f s | - | %.4f | - | - | %s | - |",
                      name.c_str(), graph.numberOfNodes, graph.edges.size(), ours.seconds, timeout, ours.stress,
                      crossingsText(ours.crossings).c_str());
        std::printf("%s %u: multilevel %.2f s stress %.4f; sfdp did not finish in %.0f s (no ratio)\n", name.c_str(),
                    graph.numberOfNodes, ours.seconds, ours.stress, timeout);
        table.push_back(row);
        std::fflush(stdout);
        continue;
      }
      const double timeRatio = ours.seconds / sfdp.seconds;
      // Both ratios are ours over sfdp's, so below 1 favours multilevel. A zero sfdp stress would
      // divide by zero; 1.0 stands in and passes the limit.
      const double stressRatio = sfdp.stress > 0 ? ours.stress / sfdp.stress : 1.0;
      // The targets go by the size asked for (a grid rounds 200,000 down to 199,809 nodes).
      const long requested = std::atol(size.c_str());
      // 0.0 means no time target. At 10,000 nodes an sfdp time of 5 s allows 1 s; at 200,000 it
      // allows 0.5 s.
      const double timeTarget = requested >= 200000 ? 0.1 : requested >= 10000 ? 0.2 : 0.0;
      std::string verdict;
      if (stressRatio > 1.1) verdict += " MISSED: stress ratio above 1.1;";
      // to_string(0.2) yields "0.200000", and its first three characters give "0.2". A target with
      // more decimals would be cut short.
      if (timeTarget > 0 && timeRatio > timeTarget)
        verdict += " MISSED: time ratio above " + std::to_string(timeTarget).substr(0, 3) + ";";
      // A row that misses both targets is counted once.
      if (verdict.empty()) verdict = " met";
      else ++missed;
      std::printf("%s %u / %zu: multilevel %.3f s, sfdp %.3f s (measured), time ratio %.3f (target %s); stress %.4f vs "
                  "%.4f, ratio %.2f (target 1.1); crossings %s vs %s;%s\n",
                  name.c_str(), graph.numberOfNodes, graph.edges.size(), ours.seconds, sfdp.seconds, timeRatio,
                  timeTarget > 0 ? std::to_string(timeTarget).substr(0, 3).c_str() : "none", ours.stress, sfdp.stress,
                  stressRatio, crossingsText(ours.crossings).c_str(), crossingsText(sfdp.crossings).c_str(),
                  verdict.c_str());
      std::fflush(stdout);
      std::snprintf(row, sizeof row, "| %s %u / %zu | %.2f | %.2f | %.3f | %.4f | %.4f | %.2f | %s | %s |", name.c_str(),
                    graph.numberOfNodes, graph.edges.size(), ours.seconds, sfdp.seconds, timeRatio, ours.stress,
                    sfdp.stress, stressRatio, crossingsText(ours.crossings).c_str(),
                    crossingsText(sfdp.crossings).c_str());
      table.push_back(row);
    }
  std::printf("\n| shape (nodes / edges) | multilevel s | sfdp s | time ratio | multilevel stress | sfdp stress | "
              "stress ratio | multilevel crossings | sfdp crossings |\n|---|---|---|---|---|---|---|---|---|\n");
  for (const std::string& row : table)
    std::printf("%s\n", row.c_str());
  // Misses are only reported: the exit status stays 0, while bad options or an unknown shape
  // return 2.
  std::printf("%d row(s) MISSED a target\n", missed);
  return 0;
}
