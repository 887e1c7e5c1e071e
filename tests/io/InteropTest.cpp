// Files igraph (Debian's python3-igraph) and networkx write: GraphML, GML, Pajek, ncol, LGL
// and edgelist as igraph writes them, directed and undirected, and networkx's Pajek and edge
// lists with attribute dicts. Each must read with the edges, weights and direction the writer
// holds. A missing python3, igraph or networkx fails the test: they are part of the set-up
// (scripts/install-deps.sh).

#include "ReaderTestSupport.h"

#include "host/core/DoubleProperty.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <charconv>

namespace {

const char* const WRITE_SCRIPT = R"(
import json, sys
import igraph as ig, networkx as nx
out = sys.argv[1]
manifest = []
# An undirected edge's ends are compared unordered: igraph writes them in an order of its own.
def entry(path, directed, names, edges, weights, ordered=True):
    ends = lambda u, v: (names[u], names[v]) if ordered else tuple(sorted((names[u], names[v])))
    manifest.append({'file': path, 'directed': directed, 'ordered': ordered,
                     'edges': sorted('%s>%s=%s' % (ends(u, v) + (w,)) for (u, v), w in zip(edges, weights))})
edges = [(0, 1), (1, 2), (2, 0), (2, 3), (0, 0), (0, 1)]
weights = [1.0, 2.5, 3.0, 4.0, 5.0, 6.5]
for directed in (True, False):
    g = ig.Graph(edges, directed=directed)
    g.vs['name'] = ['a', 'b', 'c_d', 'e']
    g.vs['score'] = [0.5, 1.5, 2.5, 3.5]
    g.es['weight'] = weights
    tag = 'd' if directed else 'u'
    for fmt, ext, names in (('graphml', 'graphml', g.vs['name']), ('gml', 'gml', g.vs['name']),
                            ('pajek', 'net', ['1', '2', '3', '4']), ('ncol', 'txt', g.vs['name'])):
        path = '%s/igraph-%s.%s' % (out, tag, ext)
        if fmt == 'ncol': path = '%s/igraph-%s.ncol.txt' % (out, tag)
        g.write(path, format=fmt)
        entry(path, directed or fmt == 'ncol', names, edges, weights, directed)
    path = '%s/igraph-%s.lgl.txt' % (out, tag)
    g.write(path, format='lgl')
    entry(path, False, g.vs['name'], edges, weights, False)
    path = '%s/igraph-%s.edgelist.txt' % (out, tag)
    g.write(path, format='edgelist')
    entry(path, True, ['0', '1', '2', '3'], edges, ['-'] * len(edges), directed)
h = nx.MultiDiGraph()
h.add_edge('a', 'b', weight=2.0, color='red')
h.add_edge('b', 'c d', weight=3.5)
h.add_edge('c d', 'a', weight=1.0)
names = {n: n for n in h}
nx.write_pajek(h, out + '/networkx.net')
manifest.append({'file': out + '/networkx.net', 'directed': True,
                 'edges': sorted('%s>%s=%s' % (u, v, d['weight']) for u, v, d in h.edges(data=True))})
simple = nx.DiGraph([('a', 'b', {'weight': 2.0}), ('b', 'c', {'weight': 3.5})])
nx.write_edgelist(simple, out + '/networkx.edgelist.txt')
nx.write_weighted_edgelist(simple, out + '/networkx.weighted.txt')
for path in (out + '/networkx.edgelist.txt', out + '/networkx.weighted.txt'):
    manifest.append({'file': path, 'directed': True,
                     'edges': sorted('%s>%s=%s' % (u, v, d['weight']) for u, v, d in simple.edges(data=True))})
print(json.dumps(manifest))
)";

/// Runs the script with a python3 that has igraph and networkx: the first on PATH, else
/// Debian's own (a Python of one's own, earlier on PATH, may lack Debian's modules).
bool runPython(const QString& script, const QStringList& arguments, QByteArray& output, std::string& error) {
  for (const QString& interpreter : {QString("python3"), QString("/usr/bin/python3")}) {
    QProcess python;
    python.start(interpreter, QStringList{"-c", script} + arguments);
    if (!python.waitForStarted(10000)) continue;
    python.waitForFinished(120000);
    output = python.readAllStandardOutput();
    if (python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0) return true;
    error = python.readAllStandardError().toStdString();
  }
  return false;
}

/// "a>b=1" per edge, sorted (the ends too unless `ordered`): the ends' names (a file's own "name" attribute where it has one, as
/// igraph's GraphML keeps names beside its ids) and the weight ("-" for none).
std::string edgesWithWeights(zvr::Graph* g, bool ordered) {
  auto* shown = dynamic_cast<zvr::StringProperty*>(g->getProperty("name.attribute"));
  auto* names = g->getProperty<zvr::StringProperty>("name");
  auto* weights = dynamic_cast<zvr::DoubleProperty*>(g->getProperty("weight"));
  auto nameOf = [&](zvr::node n) { return shown ? shown->getNodeValue(n) : names->getNodeValue(n); };
  std::vector<std::string> all;
  for (zvr::edge e : zvr::iterate(g->getEdges())) {
    std::string w = "-";
    if (weights) {
      const double v = weights->getEdgeValue(e);
      char buffer[32];
      auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
      w = std::string(buffer, r.ptr);
      if (w.find_first_of(".e") == std::string::npos) w += ".0"; // as Python prints floats
    }
    std::string from = nameOf(g->source(e)), to = nameOf(g->target(e));
    if (!ordered && to < from) std::swap(from, to);
    all.push_back(from + ">" + to + "=" + w);
  }
  std::sort(all.begin(), all.end());
  std::string out;
  for (const std::string& s : all) out += (out.empty() ? "" : " ") + s;
  return out;
}

TEST(Interop, filesIgraphAndNetworkxWriteAreReadWithTheirEdgesWeightsAndDirection) {
  QTemporaryDir dir;
  QByteArray output;
  std::string error;
  ASSERT_TRUE(runPython(WRITE_SCRIPT, {dir.path()}, output, error))
      << "python3 with igraph and networkx is needed (scripts/install-deps.sh): " << error;
  const QJsonArray manifest = QJsonDocument::fromJson(output).array();
  ASSERT_GE(manifest.size(), 15);
  for (const QJsonValue& item : manifest) {
    const QJsonObject file = item.toObject();
    const std::string path = file.value("file").toString().toStdString();
    SCOPED_TRACE(path);
    zvr::GraphFileInfo info;
    std::unique_ptr<zvr::Graph> g(zvr::importGraphFile(path, error, &info));
    ASSERT_TRUE(g) << error;
    std::string expected;
    for (const QJsonValue& e : file.value("edges").toArray())
      expected += (expected.empty() ? "" : " ") + e.toString().toStdString();
    EXPECT_EQ(edgesWithWeights(g.get(), file.value("ordered").toBool(true)), expected);
    EXPECT_EQ(info.directed, file.value("directed").toBool());
  }
}

} // namespace
