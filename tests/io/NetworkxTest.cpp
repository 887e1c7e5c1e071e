// Files that no one here wrote: networkx (Debian's python3-networkx) writes GraphML, GEXF, GML
// and node-link JSON of its own graphs, which are read here; and networkx reads what
// `zavora convert` writes. Missing python3 or networkx fails the test: it is part of the set-up.

#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/StringProperty.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using zvr::edge;
using zvr::Graph;
using zvr::node;

namespace {

/// Runs python3 with `script` and `arguments`; fails the test when it cannot.
bool runPython(const QString& script, const QStringList& arguments, QByteArray& output) {
  // QProcess keeps the two output channels apart by default, so a warning that Python prints to
  // standard error cannot spoil the JSON on standard output.
  QProcess python;
  // With -c the script text is the program and sys.argv[0] is "-c", so the first of `arguments`
  // reaches the script as sys.argv[1].
  python.start("python3", QStringList{"-c", script} + arguments);
  // A failed start is recorded with ADD_FAILURE because the ASSERT macros need a function
  // returning void. The false returned here lets the caller's ASSERT_TRUE end the test.
  if (!python.waitForStarted(10000)) {
    ADD_FAILURE() << "python3 does not start: install python3 and python3-networkx (scripts/install-deps.sh)";
    return false;
  }
  python.waitForFinished(120000);
  output = python.readAllStandardOutput();
  // An uncaught Python exception, such as a failed import of networkx, ends with exit code 1 and
  // its traceback on standard error, which becomes the failure message.
  if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
    ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

// Writes each graph in each format and prints what it holds, as networkx sees it.
const char* const WRITE_SCRIPT = R"(
import json, sys
import networkx as nx
out = sys.argv[1]

karate = nx.karate_club_graph()
for n in karate:
    karate.nodes[n]['score'] = n * 0.5 + 0.25
directed = nx.gnp_random_graph(30, 0.12, seed=3, directed=True)
for n in directed:
    directed.nodes[n]['rank'] = (n * 7) % 11
    directed.nodes[n]['tag'] = 'tag %d' % (n % 4)
for i, (u, v) in enumerate(directed.edges()):
    directed.edges[u, v]['w'] = i / 8.0
multi = nx.MultiDiGraph()
multi.add_node('x', kind='hub', size=2.5)
multi.add_node('y', kind='leaf', size=1.0)
multi.add_node('z w', kind='leaf', size=0.5)
multi.add_edge('x', 'y', w=1.0)
multi.add_edge('x', 'y', w=2.0)
multi.add_edge('y', 'y', w=3.0)
multi.add_edge('z w', 'x', w=4.0)

writers = {
    'graphml': nx.write_graphml,
    'gexf': nx.write_gexf,
    'gml': nx.write_gml,
    'json': lambda g, p: json.dump(nx.node_link_data(g, edges='links'), open(p, 'w')),
}
manifest = []
for name, g in (('karate', karate), ('directed', directed), ('multi', multi)):
    for fmt, write in writers.items():
        path = '%s/%s.%s' % (out, name, fmt)
        write(g, path)
        nodes = [str(n) for n in g.nodes()]
        edges = [[str(u), str(v)] for u, v in g.edges()]
        node_attrs = {}
        for n, data in g.nodes(data=True):
            for k, v in data.items():
                node_attrs.setdefault(k, {})[str(n)] = v
        edge_attrs = {}
        for i, (u, v, data) in enumerate(g.edges(data=True)):
            for k, val in data.items():
                edge_attrs.setdefault(k, {})[str(i)] = val
        manifest.append({'file': path, 'directed': g.is_directed(), 'nodes': nodes, 'edges': edges,
                         'nodeAttributes': node_attrs, 'edgeAttributes': edge_attrs})
print(json.dumps(manifest))
)";

// Reads each file given and prints its nodes, edges and node attributes as networkx sees them.
const char* const READ_SCRIPT = R"(
import json, sys
import networkx as nx
result = []
for path in sys.argv[1:]:
    if path.endswith('.graphml'):
        g = nx.read_graphml(path)
    elif path.endswith('.gexf'):
        g = nx.read_gexf(path)
    elif path.endswith('.gml'):
        g = nx.read_gml(path, label=None)
        g = nx.relabel_nodes(g, {n: d.get('name', d.get('label')) for n, d in g.nodes(data=True)})
    else:
        g = nx.node_link_graph(json.load(open(path)), edges='links')
    result.append({'file': path, 'directed': g.is_directed(), 'multigraph': g.is_multigraph(),
                   'nodes': [str(n) for n in g.nodes()],
                   'edges': sorted([str(u), str(v)] for u, v in g.edges()),
                   'nodeAttributes': {str(n): {k: v for k, v in d.items() if isinstance(v, (int, float, str))}
                                      for n, d in g.nodes(data=True)}})
print(json.dumps(result))
)";

// Both tests identify a node by its "name" property, since that is where networkx's str(n) has to
// arrive: the integer node 5 is compared as "5".
std::string nameOf(Graph* g, node n) { return g->getProperty<zvr::StringProperty>("name")->getNodeValue(n); }

/// The value of `property` on an element as JSON, to compare with what networkx holds.
QJsonValue valueOf(zvr::PropertyInterface* property, bool isNode, unsigned int id) {
  // Only a DoubleProperty gives a JSON number. QJsonValue finds a number and a string unequal, so
  // 0.75 kept here as the text "0.75" fails the comparison as well as a wrong value does.
  if (auto* d = dynamic_cast<zvr::DoubleProperty*>(property))
    return isNode ? d->getNodeValue(node(id)) : d->getEdgeValue(edge(id));
  return QString::fromStdString(isNode ? property->getNodeStringValue(node(id)) : property->getEdgeStringValue(edge(id)));
}

// WRITE_SCRIPT writes the files and prints a manifest of what networkx holds; each file is then
// imported and checked for direction, nodes, edges and attributes in turn. The ASSERT checks guard
// the indexing and pointers after them, and one that fails ends the whole test, leaving the
// remaining files unread.
TEST(Networkx, filesItWritesAreReadWithTheirNodesEdgesAndAttributes) {
  QTemporaryDir dir;
  QByteArray output;
  ASSERT_TRUE(runPython(WRITE_SCRIPT, {dir.path()}, output));
  const QJsonArray manifest = QJsonDocument::fromJson(output).array();
  // Three graphs times four writers make 12 entries. Output that is not valid JSON parses to an
  // empty array, so it fails here too, with the raw text shown.
  ASSERT_EQ(manifest.size(), 12) << output.toStdString();
  for (const QJsonValue& entry : manifest) {
    const QJsonObject expected = entry.toObject();
    const std::string path = expected["file"].toString().toStdString();
    SCOPED_TRACE(path);
    std::string error;
    zvr::GraphFileInfo info;
    std::unique_ptr<Graph> g(zvr::importGraphFile(path, error, &info));
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(info.directed, expected["directed"].toBool());

    std::vector<node> nodes;
    for (node n : zvr::iterate(g->getNodes())) nodes.push_back(n);
    const QJsonArray expectedNodes = expected["nodes"].toArray();
    ASSERT_EQ(nodes.size(), static_cast<size_t>(expectedNodes.size()));
    // The manifest keys node attributes by name, not by position, so this map leads from a name
    // back to the node read.
    std::map<std::string, node> byName;
    for (size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_EQ(nameOf(g.get(), nodes[i]), expectedNodes[static_cast<int>(i)].toString().toStdString());
      byName[nameOf(g.get(), nodes[i])] = nodes[i];
    }
    // Edges are matched by position because names cannot tell parallel ones apart: `multi` has two
    // edges from x to y, with w 1.0 at index 0 and 2.0 at index 1.
    std::vector<edge> edges;
    for (edge e : zvr::iterate(g->getEdges())) edges.push_back(e);
    const QJsonArray expectedEdges = expected["edges"].toArray();
    ASSERT_EQ(edges.size(), static_cast<size_t>(expectedEdges.size()));
    for (size_t i = 0; i < edges.size(); ++i) {
      std::pair<std::string, std::string> read{nameOf(g.get(), g->source(edges[i])), nameOf(g.get(), g->target(edges[i]))};
      const QJsonArray pair = expectedEdges[static_cast<int>(i)].toArray();
      std::pair<std::string, std::string> written{pair[0].toString().toStdString(), pair[1].toString().toStdString()};
      // Sorting both pairs makes ("33", "2") and ("2", "33") equal. The order is that of text, so
      // "10" comes before "2", which does no harm as both sides use it. Directed edges skip this,
      // and a reversed one fails.
      if (!info.directed) { // the ends of an undirected edge in either order
        if (read.first > read.second) std::swap(read.first, read.second);
        if (written.first > written.second) std::swap(written.first, written.second);
      }
      EXPECT_EQ(read, written) << "edge " << i;
    }

    const QJsonObject nodeAttributes = expected["nodeAttributes"].toObject();
    for (auto attribute = nodeAttributes.begin(); attribute != nodeAttributes.end(); ++attribute) {
      if (attribute.key() == "label") continue; // GML's label is the name
      zvr::PropertyInterface* property = g->getProperty(attribute.key().toStdString());
      ASSERT_NE(property, nullptr) << "node attribute " << attribute.key().toStdString();
      const QJsonObject values = attribute.value().toObject();
      for (auto v = values.begin(); v != values.end(); ++v) {
        // For node "5" of `directed`, rank is (5 * 7) % 11 = 2 and must come back as a number,
        // while tag is 'tag 1' and must come back as text. at() throws on a name that was not read
        // instead of adding an entry for it.
        const QJsonValue read = valueOf(property, true, byName.at(v.key().toStdString()).id);
        EXPECT_EQ(read, v.value()) << attribute.key().toStdString() << " of " << v.key().toStdString();
      }
    }
    const QJsonObject edgeAttributes = expected["edgeAttributes"].toObject();
    for (auto attribute = edgeAttributes.begin(); attribute != edgeAttributes.end(); ++attribute) {
      zvr::PropertyInterface* property = g->getProperty(attribute.key().toStdString());
      ASSERT_NE(property, nullptr) << "edge attribute " << attribute.key().toStdString();
      const QJsonObject values = attribute.value().toObject();
      for (auto v = values.begin(); v != values.end(); ++v) {
        // The key is the edge's index in networkx's order, written as text: "3" in `directed`
        // selects edges[3], whose w is 3 / 8 = 0.375. Eighths are exact in binary, so comparing
        // without a tolerance works.
        const QJsonValue read = valueOf(property, false, edges[v.key().toUInt()].id);
        EXPECT_EQ(read, v.value()) << attribute.key().toStdString() << " of edge " << v.key().toStdString();
      }
    }
  }
}

// The executable converts one sample into four formats, a single Python run reads them all, and
// each result is held against the same sample imported directly in this process.
TEST(Networkx, readsWhatConvertWrites) {
  QTemporaryDir dir;
  // The macro must expand to a string literal, as it is joined to "/sample.dot" at compile time.
  const QString sample = QStringLiteral(ZAVORA_EXAMPLES_DIR "/sample.dot");
  QStringList written;
  for (const char* extension : {"graphml", "gexf", "gml", "json"}) {
    const QString out = dir.filePath(QString("sample.") + extension);
    QProcess convert;
    convert.start(ZAVORA_EXECUTABLE, {"convert", sample, out});
    // waitForFinished also returns false when the program could not be started, so the exit code
    // is looked at only after a real run.
    ASSERT_TRUE(convert.waitForFinished(60000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    written << out;
  }
  QByteArray output;
  ASSERT_TRUE(runPython(READ_SCRIPT, written, output));
  const QJsonArray result = QJsonDocument::fromJson(output).array();
  // READ_SCRIPT appends one entry for each path it is given, so the counts must match; unreadable
  // output counts as zero entries.
  ASSERT_EQ(result.size(), written.size()) << output.toStdString();

  std::string error;
  std::unique_ptr<Graph> g(zvr::importGraphFile(sample.toStdString(), error));
  ASSERT_TRUE(g) << error;
  // Nodes stay in import order and are compared as an array, so a format that reorders them fails.
  QJsonArray nodes;
  std::vector<std::pair<std::string, std::string>> edges;
  for (node n : zvr::iterate(g->getNodes())) nodes.append(QString::fromStdString(nameOf(g.get(), n)));
  for (edge e : zvr::iterate(g->getEdges())) edges.emplace_back(nameOf(g.get(), g->source(e)), nameOf(g.get(), g->target(e)));
  // READ_SCRIPT sorts its edges by source and then target, and pairs sort the same way here. Byte
  // order of UTF-8 agrees with Python's code point order, and repeated edges are kept, so their
  // number is checked too.
  std::sort(edges.begin(), edges.end());
  for (const QJsonValue& entry : result) {
    const QJsonObject read = entry.toObject();
    SCOPED_TRACE(read["file"].toString().toStdString());
    EXPECT_TRUE(read["directed"].toBool());
    EXPECT_EQ(read["nodes"].toArray(), nodes);
    std::vector<std::pair<std::string, std::string>> readEdges;
    for (const QJsonValue& pair : read["edges"].toArray())
      readEdges.emplace_back(pair.toArray()[0].toString().toStdString(), pair.toArray()[1].toString().toStdString());
    EXPECT_EQ(readEdges, edges);
    // Numbers stay numbers and text stays text.
    const QJsonObject attributes = read["nodeAttributes"].toObject();
    for (node n : zvr::iterate(g->getNodes())) {
      const QJsonObject mine = attributes[QString::fromStdString(nameOf(g.get(), n))].toObject();
      for (const char* name : {"age", "score", "weight"})
        EXPECT_EQ(mine[name].toDouble(-1), g->getProperty<zvr::DoubleProperty>(name)->getNodeValue(n)) << name;
      EXPECT_EQ(mine["group"].toString().toStdString(), g->getProperty<zvr::StringProperty>("group")->getNodeValue(n));
      // networkx keeps GEXF positions in a nested "viz" dictionary, which READ_SCRIPT drops
      // because it passes on only numbers and strings; hence x is not demanded of that format.
      EXPECT_TRUE(mine["x"].isDouble() || read["file"].toString().endsWith(".gexf")) << "positions as numbers";
    }
  }
}

} // namespace
