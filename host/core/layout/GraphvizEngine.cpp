#include "host/core/layout/GraphvizEngine.h"

#include "host/core/LayoutControl.h"

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace zvr {

namespace {

// How often a waiting layout looks at its cancel flag.
const int POLL_MS = 50;
// Graphviz measures labels up to this length; longer ones would be unreadable anyway.
const std::size_t LABEL_LIMIT = 200;
// A record's label is sent whole (a cut one would not read); beyond this it goes as its text.
const std::size_t RECORD_LABEL_LIMIT = 4000;

/// `label` as the inside of a quoted DOT string that Graphviz reads back as the same lines:
/// backslashes kept, line breaks as centred-line escapes, quotes escaped, cut to LABEL_LIMIT
/// bytes at a character boundary.
std::string dotLabel(const std::string& label) {
  std::size_t length = std::min(label.size(), LABEL_LIMIT);
  while (length < label.size() && length > 0 && (static_cast<unsigned char>(label[length]) & 0xC0) == 0x80) --length;
  std::string out;
  out.reserve(length + 8);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = label[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else if (c == '\r' || c == '\0') continue;
    else out += c;
  }
  return out;
}

const char* rankdirValue(RankDirection direction) {
  switch (direction) {
  case RankDirection::LEFT_TO_RIGHT: return "LR";
  case RankDirection::BOTTOM_TO_TOP: return "BT";
  case RankDirection::RIGHT_TO_LEFT: return "RL";
  default: return "TB";
  }
}

/// A size as a DOT number, or "" when Graphviz could not take it.
std::string inches(float value) {
  if (!std::isfinite(value) || value < 0.f || value > 1e7f) return std::string();
  char number[32];
  std::snprintf(number, sizeof(number), "%g", double(value));
  return number;
}

/// The clusters of `input` as nested DOT subgraphs "cluster_K", each listing its nodes.
void appendClusters(std::string& dot, const LayoutInput& input) {
  const std::size_t count = input.clusters.size();
  std::vector<std::vector<std::size_t>> children(count);
  std::vector<std::size_t> top;
  for (std::size_t c = 0; c < count; ++c) {
    const int parent = input.clusters[c].parent;
    if (parent >= 0 && std::size_t(parent) < c) children[std::size_t(parent)].push_back(c);
    else top.push_back(c);
  }
  // Depth first without recursion: a file may nest its clusters deeply.
  std::vector<std::pair<std::size_t, std::size_t>> open; // cluster, next child
  for (std::size_t root : top) {
    open.emplace_back(root, 0);
    bool entered = false;
    while (!open.empty()) {
      auto& [c, next] = open.back();
      if (!entered) {
        const LayoutCluster& cluster = input.clusters[c];
        dot += "subgraph cluster_" + std::to_string(c) + " {\n";
        if (!cluster.label.empty()) dot += "label=\"" + dotLabel(cluster.label) + "\";\n";
        for (unsigned int i : cluster.nodes)
          if (i < input.numberOfNodes) dot += std::to_string(i) + ";\n";
      }
      if (next < children[c].size()) {
        const std::size_t child = children[c][next++];
        open.emplace_back(child, 0);
        entered = false;
        continue;
      }
      dot += "}\n";
      open.pop_back();
      entered = true;
    }
  }
}

/// A record label as the inside of a quoted DOT string: its backslashes are the record's own
/// escapes and stay; quotes are escaped, line breaks dropped.
std::string dotRecordLabel(const std::string& label) {
  std::string out;
  out.reserve(label.size() + 8);
  for (const char c : label) {
    if (c == '"') out += "\\\"";
    else if (c != '\n' && c != '\r' && c != '\0') out += c;
  }
  return out;
}

/// The graph as DOT, with the file's intent that Graphviz understands: its rankdir, its point
/// nodes (at their size), its rank=same groups (one subgraph each) and, with `clusters`, its
/// clusters.
void appendDot(std::string& dot, const LayoutInput& input, bool clusters) {
  const char* arrow = input.directed ? " -> " : " -- ";
  dot += input.directed ? "digraph {\nnode [label=\"\"];\n" : "graph {\nnode [label=\"\"];\n";
  if (input.rankDirectionGiven) dot += std::string("rankdir=") + rankdirValue(input.rankDirection) + ";\n";
  for (unsigned int i = 0; i < input.numberOfNodes; ++i) {
    dot += std::to_string(i);
    const bool point = i < input.points.size() && input.points[i];
    const std::string* record =
        input.recordLabels.size() == input.numberOfNodes && !input.recordLabels[i].empty() &&
                input.recordLabels[i].size() <= RECORD_LABEL_LIMIT
            ? &input.recordLabels[i]
            : nullptr;
    if (point) {
      dot += " [shape=point";
      const Size size = i < input.sizes.size() ? input.sizes[i] : Size(0.05f, 0.05f, 0.05f);
      const std::string width = inches(size[0]), height = inches(size[1]);
      if (!width.empty()) dot += ",width=" + width;
      if (!height.empty()) dot += ",height=" + height;
      dot += "]";
    } else if (record) {
      dot += " [shape=record, label=\"" + dotRecordLabel(*record) + "\"]";
    } else if (!input.labels.empty() && !input.labels[i].empty()) {
      dot += " [label=\"" + dotLabel(input.labels[i]) + "\"]";
    }
    dot += ";\n";
  }
  if (input.rankGroups.size() == input.numberOfNodes) {
    std::map<unsigned int, std::vector<unsigned int>> groups;
    for (unsigned int i = 0; i < input.numberOfNodes; ++i)
      if (input.rankGroups[i] != 0) groups[input.rankGroups[i]].push_back(i);
    for (const auto& group : groups) {
      dot += "{rank=same;";
      for (unsigned int i : group.second) dot += " " + std::to_string(i);
      dot += "}\n";
    }
  }
  // After the nodes, which keep their order for dot's first ordering of the ranks.
  if (clusters) appendClusters(dot, input);
  for (std::size_t i = 0; i < input.edges.size(); ++i) {
    dot += std::to_string(input.edges[i].first);
    dot += arrow;
    dot += std::to_string(input.edges[i].second);
    dot += " [id=" + std::to_string(i) + "];\n";
  }
  dot += "}\n";
}

/// The worker: next to the running executable (the viewer's folder once installed, bin/ in a
/// build), else in the viewer's folder beside the core library. "" when neither has it.
QString workerPath() {
  const QFileInfo self(QStringLiteral("/proc/self/exe"));
  const QFileInfo besideExecutable(QFileInfo(self.canonicalFilePath()).absolutePath() + '/' +
                                   GraphvizEngine::workerName());
  if (besideExecutable.isExecutable()) return besideExecutable.absoluteFilePath();
  Dl_info library;
  if (dladdr(reinterpret_cast<void*>(&workerPath), &library) != 0 && library.dli_fname != nullptr) {
    const QFileInfo beside(QFileInfo(QString::fromLocal8Bit(library.dli_fname)).canonicalPath() + "/zavora/" +
                           GraphvizEngine::workerName());
    if (beside.isExecutable()) return beside.absoluteFilePath();
  }
  return QString();
}

/// Reads the worker's answer for the graphs of `inputs`, line by line as it comes.
class AnswerReader {
public:
  AnswerReader(const std::vector<LayoutInput>& inputs, std::vector<LayoutResult>& results)
      : inputs(inputs), results(results) {}

  /// False with the reason in `error` for a line that does not fit.
  bool read(const QByteArray& line, std::string& error) {
    std::istringstream in(line.toStdString());
    std::string tag;
    in >> tag;
    if (tag == "graph") {
      if (current < inputs.size() && open) return fail("a graph's answer did not end", error);
      if (graphsDone >= inputs.size()) return fail("more graphs than were sent", error);
      current = graphsDone;
      open = true;
      LayoutResult& r = results[current];
      r.positions.assign(inputs[current].numberOfNodes, Coord(0.f, 0.f, 0.f));
      r.sizes = inputs[current].sizes;
      r.bends.clear();
      r.clusterBoxes.clear();
      seen.assign(inputs[current].numberOfNodes, false);
      return true;
    }
    if (!open) return fail("an answer outside a graph", error);
    LayoutResult& r = results[current];
    if (tag == "n") {
      unsigned long index;
      float x, y, w, h;
      if (!(in >> index >> x >> y >> w >> h) || index >= seen.size() || seen[index])
        return fail("a node line that does not fit", error);
      seen[index] = true;
      r.positions[index] = Coord(x, y, 0.f);
      r.sizes[index] = Size(w, h, std::min(w, h));
      return true;
    }
    if (tag == "e") {
      unsigned long index, count;
      if (!(in >> index >> count) || index >= inputs[current].edges.size() || count > 100000)
        return fail("an edge line that does not fit", error);
      if (r.bends.empty()) r.bends.resize(inputs[current].edges.size());
      std::vector<Coord>& bends = r.bends[index];
      bends.clear();
      for (unsigned long k = 0; k < count; ++k) {
        float x, y;
        if (!(in >> x >> y)) return fail("an edge line that does not fit", error);
        bends.emplace_back(x, y, 0.f);
      }
      return true;
    }
    if (tag == "c") {
      unsigned long index;
      LayoutResult::ClusterBox box;
      if (!(in >> index >> box.x0 >> box.y0 >> box.x1 >> box.y1) || index >= inputs[current].clusters.size())
        return fail("a cluster line that does not fit", error);
      float x, y;
      if (in >> x >> y) {
        box.labelled = true;
        box.label = Coord(x, y, 0.f);
      }
      r.clusterBoxes.resize(inputs[current].clusters.size());
      r.clusterBoxes[index] = box;
      return true;
    }
    if (tag == "end") {
      if (std::find(seen.begin(), seen.end(), false) != seen.end()) return fail("a node without a position", error);
      open = false;
      ++graphsDone;
      return true;
    }
    return fail("an unknown line", error);
  }

  std::size_t done() const { return graphsDone; }

private:
  static bool fail(const char* what, std::string& error) {
    error = std::string("The layout worker answered ") + what;
    return false;
  }

  const std::vector<LayoutInput>& inputs;
  std::vector<LayoutResult>& results;
  std::vector<bool> seen;
  std::size_t current = 0, graphsDone = 0;
  bool open = false;
};

} // namespace

GraphvizEngine::GraphvizEngine(std::string graphvizName) : engineName(std::move(graphvizName)) {}

LayoutFeatures GraphvizEngine::features() const {
  LayoutFeatures f;
  f.directed = engineName == "dot";
  f.weights = engineName == "dot" || engineName == "neato" || engineName == "fdp" || engineName == "sfdp";
  f.fixedPositions = engineName == "neato" || engineName == "fdp";
  f.clusters = engineName == "dot" || engineName == "fdp" || engineName == "osage" || engineName == "patchwork";
  f.nodeSizes = true;
  // Graphviz reads rankdir and rank=same in dot's layers only; every engine draws points.
  f.rankDirection = engineName == "dot";
  f.sameRank = engineName == "dot";
  f.pointNodes = true;
  return f;
}

LayoutCost GraphvizEngine::cost() const {
  // Measured with bench/layout's engine table: dot's network simplex and splines grow fast
  // with the nodes, neato's stress majorisation and circo are quadratic in time and memory,
  // sfdp is the multilevel one.
  LayoutCost cost;
  if (engineName == "sfdp") {
    cost.growth = LayoutCost::N_LOG_N;
  } else if (engineName == "dot") {
    cost.growth = LayoutCost::QUADRATIC;
    cost.maxNodes = 1000;
  } else if (engineName == "twopi" || engineName == "osage" || engineName == "patchwork") {
    cost.growth = LayoutCost::LINEAR;
    cost.maxNodes = 20000;
  } else {
    cost.growth = LayoutCost::QUADRATIC;
    cost.maxNodes = 2000;
  }
  return cost;
}

bool GraphvizEngine::layOut(const LayoutInput& input, LayoutControl* control, LayoutResult& result,
                            std::string& error) const {
  std::vector<LayoutResult> results;
  if (!layOutEach({input}, control, results, error)) return false;
  result = std::move(results.front());
  return true;
}

bool GraphvizEngine::layOutEach(const std::vector<LayoutInput>& inputs, LayoutControl* control,
                                std::vector<LayoutResult>& results, std::string& error) const {
  results.assign(inputs.size(), LayoutResult());
  if (inputs.empty()) return true;
  if (control != nullptr && control->cancelled()) {
    error = "cancelled";
    return false;
  }
  const QString worker = workerPath();
  if (worker.isEmpty()) {
    error = std::string("The Graphviz layout worker '") + workerName() +
            "' is missing: it belongs next to the zavora executable";
    return false;
  }
  std::string dot;
  const bool clusters = features().clusters;
  for (const LayoutInput& input : inputs) appendDot(dot, input, clusters);

  QProcess process;
  process.setProgram(worker);
  process.setArguments({QString::fromStdString(engineName)});
  process.start(QIODevice::ReadWrite);
  if (!process.waitForStarted()) {
    error = "The Graphviz layout worker did not start: " + process.errorString().toStdString();
    return false;
  }
  process.write(dot.data(), qint64(dot.size()));
  process.closeWriteChannel();
  dot = std::string();

  AnswerReader reader(inputs, results);
  std::string answerError;
  bool cancelled = false;
  for (;;) {
    const bool finished = process.waitForFinished(POLL_MS) || process.state() == QProcess::NotRunning;
    while (answerError.empty() && process.canReadLine())
      if (reader.read(process.readLine().trimmed(), answerError) && control != nullptr)
        control->setProgress(int(1000 * reader.done() / inputs.size()));
    if (finished) break;
    if (!answerError.empty() || (control != nullptr && control->cancelled())) {
      cancelled = answerError.empty();
      process.kill();
      process.waitForFinished(-1);
      break;
    }
  }
  if (cancelled) {
    error = "cancelled";
    return false;
  }
  if (!answerError.empty()) {
    error = answerError;
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (reason.isEmpty())
      reason = process.exitStatus() == QProcess::CrashExit ? QStringLiteral("the worker crashed")
                                                            : QStringLiteral("exit code %1").arg(process.exitCode());
    error = "The layout engine '" + engineName + "' failed: " + reason.toStdString();
    return false;
  }
  if (reader.done() != inputs.size()) {
    error = "The layout engine '" + engineName + "' answered for fewer graphs than it was given";
    return false;
  }
  if (control != nullptr && control->cancelled()) {
    error = "cancelled";
    return false;
  }
  return true;
}

} // namespace zvr
