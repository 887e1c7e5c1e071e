/*
 * Prints a graph file on standard output, either as a readable listing or as one JSON document.
 * The command imports the file, lays it out if asked, and gives the graph and its direction flag
 * to one of two printers. Both printers fetch the name and layout properties with a dynamic_cast
 * and use a fallback when the result is null. The JSON printer builds a small object for an edge
 * or node, writes it and drops it before the next. Messages about failures go to standard error,
 * so they do not mix with the printed graph.
 */
#include "app/Commands.h"

#include "app/GraphFile.h"

#include "host/core/GraphFileFormat.h"
#include "app/LayoutRunner.h"

#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/LayoutEngines.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

namespace zavora {

namespace {

// A float as the double with its shortest decimal form, so that 0.1f prints as 0.1.
double jsonNumber(float value) {
  // Without a precision, to_chars writes the shortest text that reads back as the same float, and
  // strtod turns that text into the nearest double. Widening 0.1f directly would print
  // 0.10000000149011612. 32 characters hold the shortest form of any float. to_chars adds no
  // terminating zero, so the string is cut at result.ptr.
  char text[32];
  auto result = std::to_chars(text, text + sizeof(text), value);
  return std::strtod(std::string(text, result.ptr).c_str(), nullptr);
}

QJsonArray jsonVector(const zvr::Coord& v) { return QJsonArray{jsonNumber(v[0]), jsonNumber(v[1]), jsonNumber(v[2])}; }

// The three properties may be null: the name is then empty, the position a default Coord and the
// size the default of SizeType. The keys are therefore present for each node, whatever the file
// had.
QJsonObject nodeToJson(zvr::node n, zvr::StringProperty* names, zvr::LayoutProperty* layout, zvr::SizeProperty* sizes) {
  QJsonObject object;
  object["id"] = static_cast<qint64>(n.id);
  object["name"] = QString::fromStdString(names ? names->getNodeValue(n) : std::string());
  object["position"] = jsonVector(layout ? layout->getNodeValue(n) : zvr::Coord());
  object["size"] = jsonVector(sizes ? sizes->getNodeValue(n) : zvr::SizeType::defaultValue());
  return object;
}

// "bends" is written even without a layout property, as an empty array, so a reader can rely on
// the key. Source and target are node ids, matching "id" in the node objects.
QJsonObject edgeToJson(zvr::Graph* graph, zvr::edge e, zvr::LayoutProperty* layout) {
  QJsonObject object;
  object["id"] = static_cast<qint64>(e.id);
  object["source"] = static_cast<qint64>(graph->source(e).id);
  object["target"] = static_cast<qint64>(graph->target(e).id);
  QJsonArray bends;
  if (layout)
    for (const zvr::Coord& bend : layout->getEdgeValue(e)) bends.append(jsonVector(bend));
  object["bends"] = bends;
  return object;
}

void writeJson(const QJsonObject& object, std::FILE* out) {
  // The compact form has no line breaks or indentation, so these pieces can be joined with literal
  // commas and brackets and still equal a document serialised in one go.
  const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out);
}

/// Writes the document {"directed", "edges", "nodes"} one element at a time, so that memory does
/// not grow with the graph: the bytes are those of the whole document serialised at once (keys
/// in Qt's sorted order, each element through Qt's own writer).
void streamGraphJson(zvr::Graph* graph, bool directed, std::FILE* out) {
  // A property that has this name but another type gives null here, and the element writers then
  // use their defaults.
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(graph->getProperty(zvr::propertyNames::LAYOUT));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(graph->getProperty(zvr::propertyNames::SIZE));
  // Edges are written before nodes because "edges" sorts before "nodes". A new top-level key has
  // to go in its alphabetical place to keep the output equal to Qt's.
  std::fputs(directed ? "{\"directed\":true,\"edges\":[" : "{\"directed\":false,\"edges\":[", out);
  bool first = true;
  for (zvr::edge e : zvr::iterate(graph->getEdges())) {
    // The comma precedes an element instead of following it, so the count need not be known. An
    // undirected graph without elements gives {"directed":false,"edges":[],"nodes":[]}.
    if (!first) std::fputc(',', out);
    first = false;
    writeJson(edgeToJson(graph, e, layout), out);
  }
  std::fputs("],\"nodes\":[", out);
  first = true;
  for (zvr::node n : zvr::iterate(graph->getNodes())) {
    if (!first) std::fputc(',', out);
    first = false;
    writeJson(nodeToJson(n, names, layout, sizes), out);
  }
  std::fputs("]}", out);
}

void printListing(zvr::Graph* graph, bool directed) {
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(graph->getProperty(zvr::propertyNames::LAYOUT));
  // Falls back to the node id when there is no name property, where the JSON output leaves the
  // name empty.
  auto nameOf = [&](zvr::node n) { return names ? names->getNodeValue(n) : std::to_string(n.id); };
  std::printf("%s graph '%s': %u nodes, %u edges\n", directed ? "directed" : "undirected", graph->getName().c_str(),
              graph->numberOfNodes(), graph->numberOfEdges());
  for (zvr::node n : zvr::iterate(graph->getNodes())) {
    zvr::Coord p = layout ? layout->getNodeValue(n) : zvr::Coord();
    // %g keeps six significant digits, so 1234.5678 is listed as 1234.57. The JSON output is the
    // one that keeps the full float.
    std::printf("node %u %s at (%g, %g, %g)\n", n.id, nameOf(n).c_str(), p[0], p[1], p[2]);
  }
  // The arrow is printed for undirected graphs as well and then shows just the stored order of the
  // ends; the heading tells which kind of graph it is.
  for (zvr::edge e : zvr::iterate(graph->getEdges()))
    std::printf("edge %u %s -> %s\n", e.id, nameOf(graph->source(e)).c_str(), nameOf(graph->target(e)).c_str());
}

} // namespace

int graphCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zavora graph");
  QCommandLineParser parser;
  parser.setApplicationDescription("Prints the nodes and edges of a graph file (any readable format) as the viewer reads them.");
  parser.addPositionalArgument("file", "The graph file to read (DOT, GraphML, GML, Pajek, GEXF, JSON, CSV; .gz too).");
  QCommandLineOption helpOption({"h", "help"}, "Shows this help.");
  QCommandLineOption jsonOption("json", "Prints JSON: directed, nodes (id, name, position, size), edges (id, source, "
                                        "target, bends), in the graph's order; positions and sizes in inches.");
  QCommandLineOption layoutOption("layout",
                                  "Lays the graph out first with ENGINE (" + layoutEngines().join(", ") +
                                      ", or auto: chosen as the viewer chooses), whatever positions the file has.",
                                  "ENGINE");
  parser.addOption(helpOption);
  parser.addOption(jsonOption);
  parser.addOption({"nodes", "For a CSV edge list: the node table (first column the node id).", "file"});
  parser.addOption(layoutOption);
  if (!parser.parse(app.arguments())) {
    std::fprintf(stderr, "zavora graph: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(helpOption)) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  if (parser.positionalArguments().size() != 1) {
    std::fprintf(stderr, "zavora graph: give exactly one DOT file (see --help)\n");
    return 2;
  }
  std::string error;
  zvr::GraphFileInfo info;
  zvr::GraphReadOptions options;
  if (parser.isSet("nodes")) options.csvNodeTable = nativeArgument(parser.value("nodes"), argc, argv);
  std::unique_ptr<zvr::Graph> graph(
      zvr::importGraphFile(nativeArgument(parser.positionalArguments().front(), argc, argv), error, &info, options));
  if (!graph) {
    std::fprintf(stderr, "zavora graph: %s\n", error.c_str());
    return 1;
  }
  if (parser.isSet(layoutOption)) {
    // The engine name is not compared with the list here: runLayout looks it up and reports an
    // unknown one as FAILED, with a message ready to print.
    const QString engine = parser.value(layoutOption) == "auto" ? QString() : parser.value(layoutOption);
    const LayoutOutcome outcome = layOutForViewer(graph.get(), engine, info.directed, nullptr);
    if (outcome.status != LayoutOutcome::DONE) {
      std::fprintf(stderr, "zavora graph: %s\n", qPrintable(outcome.error));
      // FAILED covers both an unknown name and an engine that gave up, so the name is looked up
      // once more to pick the exit code. An empty name stands for the automatic choice and counts
      // as known.
      const bool knownEngine = engine.isEmpty() || zvr::findLayoutEngine(engine.toStdString()) != nullptr;
      return knownEngine ? 1 : 2; // a bad argument, or a layout that failed
    }
  }
  if (parser.isSet(jsonOption)) {
    streamGraphJson(graph.get(), info.directed, stdout);
    std::fputc('\n', stdout);
  } else {
    printListing(graph.get(), info.directed);
  }
  return 0;
}

} // namespace zavora
