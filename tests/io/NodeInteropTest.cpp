// graphology and Cytoscape.js (npm packages, tests/io/node/): the files they write read here, and
// ours read by them, compared attribute by attribute with what the other side holds. The packages
// are installed into the build folder by the node_interop_packages test; without them (no npm, no
// registry) every test is skipped, saying why.

#include "host/core/BooleanProperty.h"
#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using zvr::Color;
using zvr::Coord;
using zvr::edge;
using zvr::Graph;
using zvr::node;
namespace names = zvr::propertyNames;

namespace {

bool packagesInstalled() {
  for (const char* package : {"graphology", "graphology-gexf", "graphology-graphml", "cytoscape"})
    if (!QFileInfo::exists(QString(ZAVORA_NODE_PREFIX "/node_modules/") + package + "/package.json")) return false;
  return true;
}

#define SKIP_WITHOUT_PACKAGES()                                                                                        \
  if (!packagesInstalled())                                                                                            \
  GTEST_SKIP() << "the npm packages graphology and cytoscape are not installed in " ZAVORA_NODE_PREFIX                 \
                  " (node_interop_packages installs them; it found no npm or no registry: see its output)"

/// Runs tests/io/node/interop.js with `arguments`; its standard output, or a failure.
std::string runNode(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("NODE_PATH", ZAVORA_NODE_PREFIX "/node_modules");
  process.setProcessEnvironment(environment);
  process.start("node", QStringList{ZAVORA_NODE_SCRIPT} + arguments);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << "node interop.js " << arguments.join(' ').toStdString() << " failed:\n"
                  << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput().toStdString();
}

QJsonObject jsonOf(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

std::string readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

using readertest::edgesOf;
using readertest::nodesOf;

/// Whether `g` gives its element a value of its own for attribute `name`, as the writers decide
/// it: not the property's default, or not marked missing by a reader.
template <class Element>
bool hasOwnValue(Graph* g, zvr::PropertyInterface* p, const std::string& name, Element x) {
  auto* marker = dynamic_cast<zvr::BooleanProperty*>(g->getProperty(zvr::internal::missingMarkerName(name)));
  if constexpr (std::is_same_v<Element, node>)
    return p->getNodeStringValue(x) != p->getNodeDefaultStringValue() || (marker && !marker->getNodeValue(x));
  else
    return p->getEdgeStringValue(x) != p->getEdgeDefaultStringValue() || (marker && !marker->getEdgeValue(x));
}

template <class Element>
std::string valueText(zvr::PropertyInterface* p, Element x) {
  if constexpr (std::is_same_v<Element, node>) return p->getNodeStringValue(x);
  else return p->getEdgeStringValue(x);
}

/// The JSON value and our attribute agree in type and value: a number is a double, text is text,
/// a boolean a boolean.
template <class Element>
std::string disagreement(Graph* g, const std::string& name, Element x, const QJsonValue& js) {
  zvr::PropertyInterface* p = g->getProperty(name);
  if (p == nullptr) return "no attribute '" + name + "' here";
  if (!hasOwnValue(g, p, name, x)) return "'" + name + "' is missing here";
  const std::string ours = valueText(p, x);
  if (js.isDouble()) {
    auto* d = dynamic_cast<zvr::DoubleProperty*>(p);
    if (d == nullptr) return "'" + name + "' is " + p->getTypename() + " here, a number there";
    double value;
    if constexpr (std::is_same_v<Element, node>) value = d->getNodeValue(x);
    else value = d->getEdgeValue(x);
    return value == js.toDouble() ? "" : "'" + name + "' is " + ours + " here";
  }
  if (js.isBool()) {
    if (p->getTypename() != "bool") return "'" + name + "' is " + p->getTypename() + " here, a boolean there";
    return ours == (js.toBool() ? "true" : "false") ? "" : "'" + name + "' is " + ours + " here";
  }
  if (js.isString()) {
    if (p->getTypename() != "string") return "'" + name + "' is " + p->getTypename() + " here, text there";
    return ours == js.toString().toStdString() ? "" : "'" + name + "' is '" + ours + "' here";
  }
  return "'" + name + "' has a JSON value of another kind there";
}

/// A colour as the libraries write it: "#rrggbb[aa]" or "rgba(r,g,b,a)" (a from 0 to 1).
Color colorOf(const std::string& text) {
  Color color(0, 0, 0, 0);
  int r, g, b;
  double a;
  if (std::sscanf(text.c_str(), "rgba(%d,%d,%d,%lf)", &r, &g, &b, &a) == 4)
    return Color(r, g, b, static_cast<unsigned char>(a * 255 + 0.5));
  zvr::internal::readColorName(text, color);
  return color;
}

/// What a JS library holds ({directed, nodes: [{key, attributes, position}], edges: [{source,
/// target, attributes}]}) against our graph, element by element. The JS attributes x, y, z,
/// size, width, height and color are held to the drawing (position, size, colour), and label to
/// the label where no attribute of that name exists.
void expectSameGraph(Graph* g, const zvr::GraphFileInfo& info, const QJsonObject& js, bool screenPosition) {
  EXPECT_EQ(info.directed, js.value("directed").toBool());
  const auto n = nodesOf(g);
  const auto e = edgesOf(g);
  const QJsonArray jsNodes = js.value("nodes").toArray(), jsEdges = js.value("edges").toArray();
  ASSERT_EQ(n.size(), static_cast<size_t>(jsNodes.size()));
  ASSERT_EQ(e.size(), static_cast<size_t>(jsEdges.size()));
  auto* nameProperty = g->getProperty<zvr::StringProperty>("name");
  auto* layout = g->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  auto* sizes = g->getProperty<zvr::SizeProperty>(names::SIZE);
  auto* colors = g->getProperty<zvr::ColorProperty>(names::COLOR);
  for (size_t i = 0; i < n.size(); ++i) {
    const QJsonObject jsNode = jsNodes[static_cast<int>(i)].toObject();
    const std::string key = jsNode.value("key").toString().toStdString();
    EXPECT_EQ(nameProperty->getNodeValue(n[i]), key);
    SCOPED_TRACE("node '" + key + "'");
    const QJsonObject attributes = jsNode.value("attributes").toObject();
    Coord position = layout->getNodeValue(n[i]);
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
      const std::string name = it.key().toStdString();
      if (name == "x") EXPECT_EQ(position.getX(), static_cast<float>(it->toDouble()));
      else if (name == "y") EXPECT_EQ(position.getY(), static_cast<float>(it->toDouble()));
      else if (name == "z") EXPECT_EQ(position.getZ(), static_cast<float>(it->toDouble()));
      else if ((name == "size" || name == "width"))
        EXPECT_EQ(sizes->getNodeValue(n[i]).getW(), static_cast<float>(it->toDouble()));
      else if (name == "height")
        EXPECT_EQ(sizes->getNodeValue(n[i]).getH(), static_cast<float>(it->toDouble()));
      else if (g->getProperty(name) == nullptr && name == "label") {
        // A node without a label of its own shows its name.
        const std::string label = g->getProperty<zvr::StringProperty>(names::LABEL)->getNodeValue(n[i]);
        EXPECT_EQ(label.empty() ? key : label, it->toString().toStdString());
      }
      else if (name == "color")
        EXPECT_EQ(colors->getNodeValue(n[i]), colorOf(it->toString().toStdString())) << it->toString().toStdString();
      else
        EXPECT_EQ(disagreement(g, name, n[i], *it), "");
    }
    if (jsNode.contains("position")) {
      const QJsonObject p = jsNode.value("position").toObject();
      const float y = static_cast<float>(p.value("y").toDouble());
      EXPECT_EQ(position, Coord(static_cast<float>(p.value("x").toDouble()), screenPosition ? -y : y, 0));
    }
  }
  for (size_t i = 0; i < e.size(); ++i) {
    SCOPED_TRACE("edge " + std::to_string(i));
    const QJsonObject jsEdge = jsEdges[static_cast<int>(i)].toObject();
    EXPECT_EQ(nameProperty->getNodeValue(g->source(e[i])), jsEdge.value("source").toString().toStdString());
    EXPECT_EQ(nameProperty->getNodeValue(g->target(e[i])), jsEdge.value("target").toString().toStdString());
    const QJsonObject attributes = jsEdge.value("attributes").toObject();
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
      EXPECT_EQ(disagreement(g, it.key().toStdString(), e[i], *it), "");
  }
}

// ---- their files read here -------------------------------------------------------------------------

struct TheirFile {
  const char* name;
  const char* file;         // as interop.js writes it
  const char* format;       // the module that must read it
  bool screenPosition;      // y points down (Cytoscape.js)
};

class TheirFiles : public ::testing::TestWithParam<TheirFile> {};

TEST_P(TheirFiles, areReadWithEveryAttributeTheLibraryHolds) {
  SKIP_WITHOUT_PACKAGES();
  QTemporaryDir dir;
  runNode({"write", dir.path()});
  const QString path = dir.filePath(GetParam().file);
  const QJsonObject holds = jsonOf(readAll(path + ".expected.json"));
  ASSERT_FALSE(holds.isEmpty()) << "interop.js wrote no " << GetParam().file << ".expected.json";
  std::string error;
  zvr::GraphFileInfo info;
  std::unique_ptr<Graph> g(zvr::importGraphFile(path.toStdString(), error, &info));
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(info.formatName, GetParam().format);
  expectSameGraph(g.get(), info, holds, GetParam().screenPosition);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TheirFiles,
                         ::testing::Values(TheirFile{"graphologyGexf", "graphology.gexf", "GEXF", false},
                                           TheirFile{"graphologyJson", "graphology.json", "JSON", false},
                                           TheirFile{"cytoscapeJson", "cytoscape.cyjs", "JSON", true}),
                         [](const ::testing::TestParamInfo<TheirFile>& info) { return std::string(info.param.name); });

// ---- our files read there ------------------------------------------------------------------------

/// Names and attributes both sides must agree on: awkward names, every type, missing values,
/// colours, a multi-edge and a self-loop.
std::unique_ptr<Graph> ourGraph() {
  std::unique_ptr<Graph> g(zvr::newGraph());
  std::vector<node> n;
  const std::vector<std::string> ids = {"plain", "quo\"te", "com,ma", "amp & <tag>", "new\nline",
                                        "M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80", "007"};
  g->addNodes(ids.size(), &n);
  auto* nameProperty = g->getLocalProperty<zvr::StringProperty>("name");
  for (size_t i = 0; i < n.size(); ++i) nameProperty->setNodeValue(n[i], ids[i]);
  std::vector<edge> e{g->addEdge(n[0], n[1]), g->addEdge(n[0], n[1]), g->addEdge(n[2], n[2]), g->addEdge(n[5], n[6])};
  auto* score = g->getLocalProperty<zvr::DoubleProperty>("score");
  score->setNodeValue(n[0], 0.1);
  score->setNodeValue(n[2], -2.5e-7);
  score->setNodeValue(n[4], 1099511627777.0);
  auto* flag = g->getLocalProperty<zvr::BooleanProperty>("flag");
  flag->setNodeValue(n[1], true);
  auto* code = g->getLocalProperty<zvr::StringProperty>("code");
  code->setNodeValue(n[0], "007");
  code->setNodeValue(n[3], "say \"hi\", then go\nnext line");
  auto* weight = g->getLocalProperty<zvr::DoubleProperty>("weight");
  weight->setEdgeValue(e[0], 2.5);
  weight->setEdgeValue(e[3], -1);
  auto* relation = g->getLocalProperty<zvr::StringProperty>("relation");
  relation->setEdgeValue(e[1], "3.0");
  relation->setEdgeValue(e[2], "loop");
  auto* layout = g->getLocalProperty<zvr::LayoutProperty>(names::LAYOUT);
  for (size_t i = 0; i < n.size(); ++i) layout->setNodeValue(n[i], Coord(1.5f * i, -2.25f * i, 0));
  auto* colors = g->getLocalProperty<zvr::ColorProperty>(names::COLOR);
  colors->setAllNodeValue(Color(126, 176, 222, 255));
  colors->setNodeValue(n[1], Color(255, 0, 0, 255));
  return g;
}

struct OurFile {
  const char* name;
  const char* file;
  const char* kind;    // interop.js's reader: gexf, graphml, cytoscape
  bool screenPosition; // y points down (Cytoscape.js)
};

class OurFiles : public ::testing::TestWithParam<OurFile> {};

TEST_P(OurFiles, areReadThereWithEveryAttributeWeHold) {
  SKIP_WITHOUT_PACKAGES();
  QTemporaryDir dir;
  const std::string path = dir.filePath(GetParam().file).toStdString();
  auto g = ourGraph();
  std::string error;
  ASSERT_TRUE(zvr::exportGraph(g.get(), path, error)) << error;
  const QJsonObject holds = jsonOf(runNode({"read", GetParam().kind, QString::fromStdString(path)}));
  ASSERT_FALSE(holds.isEmpty());
  // Their side against ours: every attribute they hold is ours, with its type and value.
  zvr::GraphFileInfo info;
  info.directed = true;
  expectSameGraph(g.get(), info, holds, GetParam().screenPosition);
  // Ours against theirs: every value of ours is there, and no missing one.
  const QJsonArray jsNodes = holds.value("nodes").toArray();
  const auto n = nodesOf(g.get());
  for (const char* name : {"score", "flag", "code"}) {
    zvr::PropertyInterface* p = g->getProperty(name);
    for (size_t i = 0; i < n.size(); ++i)
      EXPECT_EQ(jsNodes[static_cast<int>(i)].toObject().value("attributes").toObject().contains(name),
                hasOwnValue(g.get(), p, name, n[i]))
          << name << " of node " << i;
  }
  const QJsonArray jsEdges = holds.value("edges").toArray();
  const auto e = edgesOf(g.get());
  for (const char* name : {"weight", "relation"}) {
    zvr::PropertyInterface* p = g->getProperty(name);
    for (size_t i = 0; i < e.size(); ++i)
      EXPECT_EQ(jsEdges[static_cast<int>(i)].toObject().value("attributes").toObject().contains(name),
                hasOwnValue(g.get(), p, name, e[i]))
          << name << " of edge " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, OurFiles,
                         ::testing::Values(OurFile{"gexfByGraphology", "ours.gexf", "gexf", false},
                                           OurFile{"graphmlByGraphology", "ours.graphml", "graphml", false},
                                           OurFile{"cytoscapeJsonByCytoscape", "ours.cyjs", "cytoscape", true}),
                         [](const ::testing::TestParamInfo<OurFile>& info) { return std::string(info.param.name); });

} // namespace
