/*
 * Reads one graph from a file or standard input, lays it out again when asked, and prints it as a
 * plain listing or as a JSON document. The JSON side first sorts the properties into node and edge
 * attributes, declares them, then turns one element at a time into a small object and writes it
 * out. Layout has to come before printing, since both printers take the positions from the graph's
 * layout property. The directed flag found by the reader goes to the layout and to both printers.
 */
#include "app/Commands.h"

#include "app/GraphFile.h"
#include "app/GraphStreams.h"

#include "host/core/GraphFileFormat.h"
#include "app/LayoutRunner.h"

#include "host/core/BooleanProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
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
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zavora {

namespace {

// A float as the double with its shortest decimal form, so that 0.1f prints as 0.1.
double jsonNumber(float value) {
  // A plain cast of 0.1f would give 0.10000000149011612. The shortest text that reads back as the
  // same float is "0.1", and parsing that as a double keeps it short. The buffer is ample for a
  // float, and to_chars adds no terminating zero, hence the string built from the two ends.
  char text[32];
  auto result = std::to_chars(text, text + sizeof(text), value);
  return std::strtod(std::string(text, result.ptr).c_str(), nullptr);
}

QJsonArray jsonVector(const zvr::Coord& v) { return QJsonArray{jsonNumber(v[0]), jsonNumber(v[1]), jsonNumber(v[2])}; }

/// One attribute of the file, as --json declares it and gives its values.
struct Attribute {
  // Also the key under which the element's value appears in its attributes object.
  std::string name;
  // One of the literals of attributeType, so there is nothing to free.
  const char* type;
  // Borrowed from the graph: the list must not be used after the graph is gone.
  zvr::PropertyInterface* property;
};

// Property types without a JSON counterpart here fall through to "string", and typedValue then
// gives their text form, so the declared type and the values agree.
const char* attributeType(zvr::PropertyInterface* p) {
  const std::string type = p->getTypename();
  if (type == zvr::DoubleProperty::propertyTypename) return "double";
  if (type == zvr::IntegerProperty::propertyTypename) return "integer";
  if (type == zvr::BooleanProperty::propertyTypename) return "boolean";
  return "string";
}

/// The node and the edge attributes: every property but the name and the drawing roles, for the
/// kind of element that has values of it (nodes when neither has).
void gatherAttributes(zvr::Graph* graph, std::vector<Attribute>& nodeAttributes, std::vector<Attribute>& edgeAttributes) {
  for (const std::string& name : zvr::iterate(graph->getProperties())) {
    // compare cuts its count to the length of the name, so a name shorter than the seven
    // characters of the prefix is simply unequal.
    if (name == "name" || name.compare(0, 7, "zavora.") == 0) continue;
    zvr::PropertyInterface* p = graph->getProperty(name);
    // Only hasNext is asked of these iterators: one value that differs from the default is enough
    // to tell. They are owned here and freed on each round.
    std::unique_ptr<zvr::Iterator<zvr::node>> nodes(p->getNonDefaultValuatedNodes(graph));
    std::unique_ptr<zvr::Iterator<zvr::edge>> edges(p->getNonDefaultValuatedEdges(graph));
    const bool forNodes = nodes->hasNext(), forEdges = edges->hasNext();
    // A property with values on both kinds goes into both lists, one with edge values alone only
    // into the edge list, and one without values into the node list, so that it is still declared.
    if (forNodes || !forEdges) nodeAttributes.push_back({name, attributeType(p), p});
    if (forEdges) edgeAttributes.push_back({name, attributeType(p), p});
  }
}

QJsonArray declarations(const std::vector<Attribute>& attributes) {
  QJsonArray out;
  for (const Attribute& a : attributes) out.append(QJsonObject{{"name", QString::fromStdString(a.name)}, {"type", a.type}});
  return out;
}

// The type picks which of the four values counts; callers pass zero or false for those that do not
// apply. JSON has no infinity or NaN, so such a double is given as its text, and a reader must be
// ready for a string under a "double" attribute.
QJsonValue typedValue(const std::string& type, const std::string& text, double number, int integer, bool boolean) {
  if (type == "double") return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QString::fromStdString(text));
  if (type == "integer") return static_cast<qint64>(integer);
  if (type == "boolean") return boolean;
  return QString::fromStdString(text);
}

/// The values the element has of its own (not the property's default), typed.
template <typename ELEMENT>
QJsonObject attributesOf(ELEMENT element, const std::vector<Attribute>& attributes);
// The comparison with the default is made on the text form, which works for every property type. A
// value set explicitly to the default therefore looks unset and is left out. At most one of the
// casts below succeeds; when none does, the text is used.
template <>
QJsonObject attributesOf(zvr::node n, const std::vector<Attribute>& attributes) {
  QJsonObject out;
  for (const Attribute& a : attributes) {
    const std::string text = a.property->getNodeStringValue(n);
    if (text == a.property->getNodeDefaultStringValue()) continue;
    auto* d = dynamic_cast<zvr::DoubleProperty*>(a.property);
    auto* i = dynamic_cast<zvr::IntegerProperty*>(a.property);
    auto* b = dynamic_cast<zvr::BooleanProperty*>(a.property);
    out[QString::fromStdString(a.name)] =
        typedValue(a.type, text, d ? d->getNodeValue(n) : 0, i ? i->getNodeValue(n) : 0, b ? b->getNodeValue(n) : false);
  }
  return out;
}
// The twin for edges, which compares with the edge default, as a property keeps that apart from
// its node default. A change to the typing rules belongs in both versions.
template <>
QJsonObject attributesOf(zvr::edge e, const std::vector<Attribute>& attributes) {
  QJsonObject out;
  for (const Attribute& a : attributes) {
    const std::string text = a.property->getEdgeStringValue(e);
    if (text == a.property->getEdgeDefaultStringValue()) continue;
    auto* d = dynamic_cast<zvr::DoubleProperty*>(a.property);
    auto* i = dynamic_cast<zvr::IntegerProperty*>(a.property);
    auto* b = dynamic_cast<zvr::BooleanProperty*>(a.property);
    out[QString::fromStdString(a.name)] =
        typedValue(a.type, text, d ? d->getEdgeValue(e) : 0, i ? i->getEdgeValue(e) : 0, b ? b->getEdgeValue(e) : false);
  }
  return out;
}

// Any of the three properties may be null: the name is then empty, the position is a default Coord
// and the size is the default of SizeType. The members are present in each case, so readers need
// not test for them.
QJsonObject nodeToJson(zvr::node n, zvr::StringProperty* names, zvr::LayoutProperty* layout, zvr::SizeProperty* sizes,
                       const std::vector<Attribute>& attributes) {
  QJsonObject object;
  object["id"] = static_cast<qint64>(n.id);
  object["name"] = QString::fromStdString(names ? names->getNodeValue(n) : std::string());
  object["position"] = jsonVector(layout ? layout->getNodeValue(n) : zvr::Coord());
  object["size"] = jsonVector(sizes ? sizes->getNodeValue(n) : zvr::SizeType::defaultValue());
  object["attributes"] = attributesOf(n, attributes);
  return object;
}

QJsonObject edgeToJson(zvr::Graph* graph, zvr::edge e, zvr::LayoutProperty* layout, const std::vector<Attribute>& attributes) {
  QJsonObject object;
  object["id"] = static_cast<qint64>(e.id);
  object["source"] = static_cast<qint64>(graph->source(e).id);
  object["target"] = static_cast<qint64>(graph->target(e).id);
  QJsonArray bends;
  // Without a layout the array stays empty, but the member is still written.
  if (layout)
    for (const zvr::Coord& bend : layout->getEdgeValue(e)) bends.append(jsonVector(bend));
  object["bends"] = bends;
  object["attributes"] = attributesOf(e, attributes);
  return object;
}

// Compact output has no line breaks or padding, which lets the pieces join into the same bytes as
// one whole document.
void writeJson(const QJsonObject& object, std::FILE* out) {
  const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out);
}

/// The version of the --json document; it grows when members are added, and no member goes.
constexpr int GRAPH_JSON_VERSION = 2;

/// Writes the document {"attributes", "directed", "edges", "graph", "nodes", "version"} one
/// element at a time, so that memory does not grow with the graph: the bytes are those of the
/// whole document serialised at once (keys in Qt's sorted order, each element through Qt's own
/// writer).
void streamGraphJson(zvr::Graph* graph, bool directed, std::FILE* out) {
  // A property of another type under one of these names makes the cast give null, and nodeToJson
  // and edgeToJson then use their fallbacks.
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(graph->getProperty(zvr::propertyNames::LAYOUT));
  auto* sizes = dynamic_cast<zvr::SizeProperty*>(graph->getProperty(zvr::propertyNames::SIZE));
  std::vector<Attribute> nodeAttributes, edgeAttributes;
  // Gathered before anything is written: the declarations open the document, and the elements must
  // use the same lists to match them.
  gatherAttributes(graph, nodeAttributes, edgeAttributes);
  std::fputs("{\"attributes\":", out);
  // QJsonObject sorts its own keys, but the outer ones are written by hand, so a new top-level
  // member has to go in at its alphabetical place.
  writeJson(QJsonObject{{"edge", declarations(edgeAttributes)},
                        {"graph", QJsonArray{QJsonObject{{"name", "name"}, {"type", "string"}}}},
                        {"node", declarations(nodeAttributes)}},
            out);
  std::fputs(directed ? ",\"directed\":true,\"edges\":[" : ",\"directed\":false,\"edges\":[", out);
  bool first = true;
  for (zvr::edge e : zvr::iterate(graph->getEdges())) {
    // The comma goes before each element but the first, so a graph without edges gives a valid
    // "[]".
    if (!first) std::fputc(',', out);
    first = false;
    writeJson(edgeToJson(graph, e, layout, edgeAttributes), out);
  }
  std::fputs("],\"graph\":", out);
  writeJson(QJsonObject{{"name", QString::fromStdString(graph->getName())}}, out);
  std::fputs(",\"nodes\":[", out);
  // The flag is shared with the edge loop and must start afresh, or the node array would open with
  // a comma.
  first = true;
  for (zvr::node n : zvr::iterate(graph->getNodes())) {
    if (!first) std::fputc(',', out);
    first = false;
    writeJson(nodeToJson(n, names, layout, sizes, nodeAttributes), out);
  }
  std::fprintf(out, "],\"version\":%d}", GRAPH_JSON_VERSION);
}

// The listing is for reading by eye: %g keeps six significant digits, so 1234.5678 prints as
// 1234.57. Without a usable name property the node id stands in for the name, where the JSON
// leaves the name empty.
void printListing(zvr::Graph* graph, bool directed) {
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
  auto* layout = dynamic_cast<zvr::LayoutProperty*>(graph->getProperty(zvr::propertyNames::LAYOUT));
  auto nameOf = [&](zvr::node n) { return names ? names->getNodeValue(n) : std::to_string(n.id); };
  std::printf("%s graph '%s': %u nodes, %u edges\n", directed ? "directed" : "undirected", graph->getName().c_str(),
              graph->numberOfNodes(), graph->numberOfEdges());
  for (zvr::node n : zvr::iterate(graph->getNodes())) {
    zvr::Coord p = layout ? layout->getNodeValue(n) : zvr::Coord();
    std::printf("node %u %s at (%g, %g, %g)\n", n.id, nameOf(n).c_str(), p[0], p[1], p[2]);
  }
  // The ends are given by name alone, so nodes that share a name can be told apart only in the
  // node lines or in the JSON.
  for (zvr::edge e : zvr::iterate(graph->getEdges()))
    std::printf("edge %u %s -> %s\n", e.id, nameOf(graph->source(e)).c_str(), nameOf(graph->target(e)).c_str());
}

} // namespace

// Returns 2 for a wrong use of the command and 1 when reading, layout or output fails. Messages go
// to stderr, which leaves stdout to the graph alone.
int graphCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zavora graph");
  QCommandLineParser parser;
  parser.setApplicationDescription("Prints the nodes and edges of a graph file (any readable format) as the viewer reads them.");
  parser.addPositionalArgument("file", "The graph file to read: " + readableFormatNames() +
                                          " (told apart by their content; .gz too); - reads standard input.");
  QCommandLineOption helpOption({"h", "help"}, "Shows this help.");
  QCommandLineOption jsonOption(
      "json", "Prints JSON (version 2): directed; nodes (id, name, position, size, attributes), edges (id, source, "
              "target, bends, attributes), in the graph's order, positions and sizes in inches; graph (name); "
              "attributes: the node, edge and graph attributes declared with their type (double, integer, boolean, "
              "string). An element's attributes hold only the values it has of its own, typed.");
  QCommandLineOption layoutOption("layout",
                                  "Lays the graph out first with ENGINE (" + layoutEngines().join(", ") +
                                      ", or auto: chosen as the viewer chooses), whatever positions the file has.",
                                  "ENGINE");
  parser.addOption(helpOption);
  parser.addOption(jsonOption);
  parser.addOption({"nodes", "For a CSV edge list: the node table (first column the node id).", "file"});
  parser.addOption({"header", "For a CSV edge list: whether its first row names the columns (yes, no; default auto: a first row is a header only when it names usual columns or tops a numeric column).", "yes|no|auto"});
  parser.addOption(layoutOption);
  if (!parser.parse(app.arguments())) {
    std::fprintf(stderr, "zavora graph: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  // Tested before the file count, so that --help works without a file.
  if (parser.isSet(helpOption)) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  if (parser.positionalArguments().size() != 1) {
    std::fprintf(stderr, "zavora graph: give exactly one graph file, or - for standard input (see --help)\n");
    return 2;
  }
  std::string error;
  zvr::GraphFileInfo info;
  zvr::GraphReadOptions options;
  if (parser.isSet("nodes")) options.csvNodeTable = nativeArgument(parser.value("nodes"), argc, argv);
  // The header option is parsed only when given; otherwise options keeps its default. A wrong word
  // ends the command before the input is opened.
  if (parser.isSet("header") && !zvr::parseCsvHeader(parser.value("header").toStdString(), options.csvHeader)) {
    std::fprintf(stderr, "zavora graph: --header takes yes, no or auto, not '%s'\n", qPrintable(parser.value("header")));
    return 2;
  }
  reportBrokenPipes();
  // The returned graph is owned here from now on, and info is filled in by the same call.
  std::unique_ptr<zvr::Graph> graph(
      readGraphArgument(nativeArgument(parser.positionalArguments().front(), argc, argv), error, &info, options));
  if (!graph) {
    std::fprintf(stderr, "zavora graph: %s\n", error.c_str());
    return 1;
  }
  if (parser.isSet(layoutOption)) {
    // "auto" becomes an empty engine name, which the check below counts as known. A failed
    // automatic layout thus exits with 1, while a name that findLayoutEngine does not know exits
    // with 2.
    const QString engine = parser.value(layoutOption) == "auto" ? QString() : parser.value(layoutOption);
    const LayoutOutcome outcome = layOutForViewer(graph.get(), engine, info.directed, nullptr);
    if (outcome.status != LayoutOutcome::DONE) {
      std::fprintf(stderr, "zavora graph: %s\n", qPrintable(outcome.error));
      const bool knownEngine = engine.isEmpty() || zvr::findLayoutEngine(engine.toStdString()) != nullptr;
      return knownEngine ? 1 : 2; // a bad argument, or a layout that failed
    }
  }
  if (parser.isSet(jsonOption)) {
    streamGraphJson(graph.get(), info.directed, stdout);
    // streamGraphJson ends at the closing brace, so the line is finished here.
    std::fputc('\n', stdout);
  } else {
    printListing(graph.get(), info.directed);
  }
  // The results of the single writes are not looked at, so this is where a failed output, such as
  // a full disk, turns into an error message and exit code 1.
  if (!finishStandardOutput(error)) {
    std::fprintf(stderr, "zavora graph: standard output: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

} // namespace zavora
