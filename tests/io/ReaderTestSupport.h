#pragma once

// Helpers shared by the reader tests: files written into a temporary folder, gzip, and the
// graph read back as short strings that a failing assertion prints whole.

#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/StringProperty.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <zlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace readertest {

/// The warnings (qWarning) given while it lives, one string each.
class WarningLog {
public:
  WarningLog() { previous = qInstallMessageHandler(&WarningLog::collect); }
  ~WarningLog() { qInstallMessageHandler(previous); }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
  }
  /// The warnings that contain `part`.
  static size_t count(const std::string& part) {
    size_t n = 0;
    for (const std::string& line : lines()) n += line.find(part) != std::string::npos;
    return n;
  }

private:
  static void collect(QtMsgType, const QMessageLogContext&, const QString& message) { lines().push_back(message.toStdString()); }
  QtMessageHandler previous;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string gzipped(const std::string& text, int level = Z_DEFAULT_COMPRESSION) {
  z_stream s{};
  deflateInit2(&s, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, text.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

/// A file written into its own temporary folder and read back.
struct ReadResult {
  std::unique_ptr<zvr::Graph> graph;
  std::string error;
  zvr::GraphFileInfo info;
};

/// `nodeTable`, when not empty, is written beside as the CSV node table of the read.
inline ReadResult readAs(const std::string& fileName, const std::string& bytes, const std::string& nodeTable = "") {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/" + fileName;
  writeFile(path, bytes);
  zvr::GraphReadOptions options;
  if (!nodeTable.empty()) {
    options.csvNodeTable = dir.path().toStdString() + "/nodes.csv";
    writeFile(options.csvNodeTable, nodeTable);
  }
  ReadResult r;
  r.graph.reset(zvr::importGraphFile(path, r.error, &r.info, options));
  return r;
}

inline std::string nameOf(zvr::Graph* g, zvr::node n) {
  return g->getProperty<zvr::StringProperty>("name")->getNodeValue(n);
}

/// "a b c": the nodes' names in order.
inline std::string nodeList(zvr::Graph* g) {
  std::string out;
  for (zvr::node n : zvr::iterate(g->getNodes())) out += (out.empty() ? "" : " ") + nameOf(g, n);
  return out;
}

/// "a>b a>a": the edges by their ends' names, in order.
inline std::string edgeList(zvr::Graph* g) {
  std::string out;
  for (zvr::edge e : zvr::iterate(g->getEdges()))
    out += (out.empty() ? "" : " ") + nameOf(g, g->source(e)) + ">" + nameOf(g, g->target(e));
  return out;
}

/// The nodes' string values of property `name` ("-" for none), or "no property".
inline std::string nodeTexts(zvr::Graph* g, const std::string& name) {
  if (!g->existProperty(name)) return "no property";
  zvr::PropertyInterface* p = g->getProperty(name);
  std::string out;
  for (zvr::node n : zvr::iterate(g->getNodes())) out += (out.empty() ? "" : " ") + p->getNodeStringValue(n);
  return out;
}

/// The graph's nodes and edges, in its order.
inline std::vector<zvr::node> nodesOf(zvr::Graph* g) {
  std::vector<zvr::node> v;
  for (zvr::node n : zvr::iterate(g->getNodes())) v.push_back(n);
  return v;
}
inline std::vector<zvr::edge> edgesOf(zvr::Graph* g) {
  std::vector<zvr::edge> v;
  for (zvr::edge e : zvr::iterate(g->getEdges())) v.push_back(e);
  return v;
}

/// The lines of the project's README after the line holding `marker`, up to the next empty line,
/// each ended by a line break: a table the README keeps that a test compares with its source.
inline std::string readmeBlockAfter(const std::string& marker) {
  std::string readme = __FILE__;
  readme = readme.substr(0, readme.rfind("/tests/")) + "/README.md";
  std::ifstream in(readme);
  std::string line, block;
  bool inBlock = false;
  while (std::getline(in, line)) {
    if (!inBlock && line.find(marker) != std::string::npos) {
      inBlock = true;
      continue;
    }
    if (inBlock && line.empty()) break;
    if (inBlock) block += line + "\n";
  }
  return block;
}

} // namespace readertest
