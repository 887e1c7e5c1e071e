/*
 * Collects the neighbourhood of one node and prints it as text or JSON, or writes it out as a
 * graph file. neighborhoodCommand checks the arguments into a NeighborhoodRequest, gets the graph
 * from a file or fetches part of one from a database, and builds one NodeNeighborhoodView on it
 * that the outputs read. The distances of --then change that same view in place, so saving and
 * --bring have to run before the first of them. PrintedIds stands between the graph's numbering
 * and the ids shown, because a fetched graph is numbered anew.
 */
#include "app/Commands.h"
#include "app/DatabaseGraph.h"
#include "app/GraphStreams.h"
#include "app/NeighborhoodBring.h"

#include "host/core/DotImport.h"
#include "app/GraphFile.h"

#include "host/core/DegreeProperties.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/GraphCopy.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/StringProperty.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zavora {

namespace {

/// What the command line asks for.
struct NeighborhoodRequest {
  std::string file;
  std::string centreName;
  long long centreId = -1; // -1: by name
  unsigned int distance = 1;
  NodeNeighborhoodView::NeighborNodesType direction = NodeNeighborhoodView::IN_OUT_NEIGHBORS;
  bool reachable = false;
  std::string property;
  int count = 0;
  // Applied in the order given, neither sorted nor stripped of repeats: each entry is one more
  // step of the output.
  std::vector<unsigned int> then;
  bool json = false;
};

// Accepts a whole number from 1 to 1000000, spaces around it allowed. On failure `distance` is
// left as it was, so a caller's default survives.
bool readDistance(const QString& text, unsigned int& distance) {
  bool ok = false;
  // Parsed in 64 bits so that the range is checked before the value is narrowed: 4294967297 is
  // refused here, where a direct cast to 32 bits would have made it 1.
  qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok || value < 1 || value > 1000000) return false;
  distance = static_cast<unsigned int>(value);
  return true;
}

/// Reads the arguments; on a bad one, fills `error` (one line) and returns false.
bool parseRequest(QCommandLineParser& parser, NeighborhoodRequest& request, std::string& error) {
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) {
    error = "give exactly one graph file, or - for standard input (see --help)";
    return false;
  }
  request.file = files.front().toStdString();
  const bool byName = parser.isSet("center"), byId = parser.isSet("center-id");
  // Equal means both options or neither were given; exactly one must name the centre.
  if (byName == byId) {
    error = "give the centre with either --center NAME or --center-id ID";
    return false;
  }
  if (byName) request.centreName = parser.value("center").toStdString();
  if (byId) {
    bool ok = false;
    request.centreId = parser.value("center-id").toLongLong(&ok);
    // Negative ids are refused because -1 in centreId means that the centre is looked up by name.
    if (!ok || request.centreId < 0) {
      error = "--center-id wants a node id (a number from 0), not '" + parser.value("center-id").toStdString() + "'";
      return false;
    }
  }
  // Without the option the test stops at isSet and the distance keeps its default of 1.
  if (parser.isSet("distance") && !readDistance(parser.value("distance"), request.distance)) {
    error = "--distance wants a whole number of at least 1, not '" + parser.value("distance").toStdString() + "'";
    return false;
  }
  if (parser.isSet("direction")) {
    const QString direction = parser.value("direction");
    if (direction == "out")
      request.direction = NodeNeighborhoodView::OUT_NEIGHBORS;
    else if (direction == "in")
      request.direction = NodeNeighborhoodView::IN_NEIGHBORS;
    else if (direction == "all")
      request.direction = NodeNeighborhoodView::IN_OUT_NEIGHBORS;
    else {
      error = "--direction is out, in or all, not '" + direction.toStdString() + "'";
      return false;
    }
  }
  request.reachable = parser.isSet("reachable");
  // Empty when the option is absent; the code below takes an empty name as no ranking asked for.
  request.property = parser.value("property").toStdString();
  if (parser.isSet("count")) {
    bool ok = false;
    int count = parser.value("count").trimmed().toInt(&ok);
    if (!ok || count < 0 || count > 99) {
      error = "--count is a number of nodes from 0 to 99, not '" + parser.value("count").toStdString() + "'";
      return false;
    }
    request.count = count;
  }
  if (parser.isSet("then")) {
    // split keeps empty parts, so "2,,3" and "2,3," are refused by readDistance, while "2, 3"
    // passes because each part is trimmed.
    for (const QString& part : parser.value("then").split(',')) {
      unsigned int d = 0;
      if (!readDistance(part, d)) {
        error = "--then wants distances of at least 1 separated by commas, not '" + parser.value("then").toStdString() + "'";
        return false;
      }
      request.then.push_back(d);
    }
  }
  request.json = parser.isSet("json");
  return true;
}

/// The ids printed: the graph's own, or for a neighbourhood fetched from a database the
/// database's (the graph then holds only what was fetched, numbered anew).
struct PrintedIds {
  // Null means that the graph's own ids are printed. The vectors are borrowed, not owned, so
  // whatever holds them must outlive the last output.
  const std::vector<long long>* nodes = nullptr;
  const std::vector<long long>* edges = nullptr;
  // The graph's id is the index into the vector: if nodes holds {812, 97}, node 0 prints as 812
  // and node 1 as 97. The vector therefore needs an entry for every node of the graph.
  qint64 of(zvr::node n) const { return nodes ? (*nodes)[n.id] : static_cast<qint64>(n.id); }
  qint64 of(zvr::edge e) const { return edges ? (*edges)[e.id] : static_cast<qint64>(e.id); }
};

/// The version of the --json document; it grows when members are added, and no member goes.
constexpr int NEIGHBORHOOD_JSON_VERSION = 2;

// Serves nodes and edges alike, through the two overloads of PrintedIds::of, and keeps the order
// of the view's list.
template <class T> QJsonArray idsOf(const std::vector<T>& elements, const PrintedIds& printed) {
  QJsonArray ids;
  for (const T& x : elements) ids.append(printed.of(x));
  return ids;
}

// JSON member names are strings, and QJsonObject sorts them as such: level "10" comes before level
// "2". A reader has to go by the key, not by the position.
template <class T> QJsonObject ringsOf(const std::map<unsigned int, std::vector<T>>& rings, const PrintedIds& printed) {
  QJsonObject object;
  for (const auto& ring : rings) object[QString::number(ring.first)] = idsOf(ring.second, printed);
  return object;
}

/// One step of the JSON output: the view as it stands after a construction or a distance change.
QJsonObject stepToJson(const NodeNeighborhoodView& view, const PrintedIds& printed) {
  QJsonObject step;
  // The cast picks one QJsonValue constructor; an unsigned int converts equally well to several of
  // them and would not compile.
  step["distance"] = static_cast<qint64>(view.getCurrentDist());
  step["nodes"] = idsOf(view.nodes(), printed);
  step["edges"] = idsOf(view.edges(), printed);
  step["nodesAtDist"] = ringsOf(view.ringsOfNodes(), printed);
  step["edgesAtDist"] = ringsOf(view.ringsOfEdges(), printed);
  return step;
}

// Prints the totals first, then every node and edge, then the same elements level by level. Each
// item brings its own leading space, so an empty list leaves just its heading. Without a "name"
// property nodes show as their ids in the graph, and an edge shows as source->target, such as
// "a->b".
void printStep(const NodeNeighborhoodView& view, zvr::Graph* graph, zvr::StringProperty* names) {
  auto nameOf = [&](zvr::node n) { return names ? names->getNodeValue(n) : std::to_string(n.id); };
  auto nodeText = [&](const std::vector<zvr::node>& nodes) {
    std::string text;
    for (zvr::node n : nodes) text += " " + nameOf(n);
    return text;
  };
  auto edgeText = [&](const std::vector<zvr::edge>& edges) {
    std::string text;
    for (zvr::edge e : edges) text += " " + nameOf(graph->source(e)) + "->" + nameOf(graph->target(e));
    return text;
  };
  std::printf("distance %u: %zu nodes, %zu edges\n", view.getCurrentDist(), view.nodes().size(), view.edges().size());
  std::printf("  nodes:%s\n", nodeText(view.nodes()).c_str());
  std::printf("  edges:%s\n", edgeText(view.edges()).c_str());
  for (const auto& ring : view.ringsOfNodes()) std::printf("  level %u nodes:%s\n", ring.first, nodeText(ring.second).c_str());
  for (const auto& ring : view.ringsOfEdges()) std::printf("  level %u edges:%s\n", ring.first, edgeText(ring.second).c_str());
}

/// Writes the neighbourhood as a graph of its own, each node with its ring (its distance from
/// the centre) as the DoubleProperty "ring"; the degrees are those within the neighbourhood.
bool saveNeighborhood(zvr::Graph* graph, const NodeNeighborhoodView& view, const std::string& path,
                      const std::string& format, bool directed, std::string& error, bool& badArgument) {
  // Set first so that the early return below counts as a bad argument. The caller turns the flag
  // into the exit code: 2 when it is true, 1 when it is false.
  badArgument = true;
  if (path.empty()) {
    error = "--save needs a file name";
    return false;
  }
  std::vector<zvr::node> copies;
  // `copies` runs parallel to view.nodes(): entry i is the copy of the view's node i. The map
  // below and the ring values depend on that order, since the copies have ids of their own.
  std::unique_ptr<zvr::Graph> part(zvr::copyGraphPart(graph, view.nodes(), view.edges(), &copies));
  std::unordered_map<unsigned int, zvr::node> copyOf;
  for (size_t i = 0; i < copies.size(); ++i) copyOf.emplace(view.nodes()[i].id, copies[i]);
  // Degrees copied from the whole graph would be wrong in the part, where many edges are gone, so
  // they are dropped before addDegreeProperties counts again. The test on the source graph spares
  // an attribute that merely has one of these names and holds something else.
  for (const char* name : {"degree", "indegree", "outdegree"})
    if (zvr::holdsDegrees(graph, name)) part->delLocalProperty(name);
  zvr::addDegreeProperties(part.get());
  auto* ring = part->getLocalProperty<zvr::DoubleProperty>("ring");
  // The centre's ring 0 is a value of its own (not the default), so that the writers write it.
  ring->setAllNodeValue(-1);
  // Every copy starts at 0 and the levels then overwrite it, which leaves the centre at 0 if no
  // level lists it. With centre a, level 1 holding b and c and level 2 holding d, the values are a
  // 0, b 1, c 1, d 2.
  for (zvr::node n : copies) ring->setNodeValue(n, 0);
  for (const auto& level : view.ringsOfNodes())
    for (zvr::node n : level.second) {
      // The levels are keyed by the source graph's nodes, so each is translated to its copy; one
      // that view.nodes() does not hold has no copy and is skipped.
      auto it = copyOf.find(n.id);
      if (it != copyOf.end()) ring->setNodeValue(it->second, level.first);
    }
  zvr::GraphWriteOptions options;
  options.directed = directed;
  return writeGraphArgument(part.get(), path, format, options, error, badArgument);
}

} // namespace

// Returns 0 on success or for --help, 2 for arguments that cannot be used and 1 when reading or
// writing fails; a failed database fetch passes on its own code. What can be checked from the
// arguments alone is mostly checked before the graph is read, so that a typing error does not cost
// a long load.
int neighborhoodCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zavora neighborhood");
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Prints the neighbourhood of a node as the highlighter collects it: built at --distance, then changed to each "
      "distance of --then in turn. Rings are the levels at which nodes and edges were first found.");
  parser.addPositionalArgument("file", "The graph file to read: " + readableFormatNames() +
                                          " (told apart by their content; .gz too); - reads standard input.");
  QCommandLineOption helpOption({"h", "help"}, "Shows this help.");
  parser.addOption(helpOption);
  parser.addOption({"center", "The central node, by name.", "name"});
  parser.addOption({"center-id", "The central node, by id.", "id"});
  parser.addOption({"distance", "The distance to build at (default 1).", "d"});
  parser.addOption({"direction", "out, in or all (default all).", "direction"});
  parser.addOption({"reachable", "Let the host's reachable-subgraph algorithm decide the neighbourhood."});
  parser.addOption({"property", "The numeric node property that ranks the nodes for --count.", "name"});
  parser.addOption({"count", "Keep only this many nodes besides the centre, 0 to 99 (0: all).", "k"});
  parser.addOption({"then", "Distances to change to in turn, separated by commas.", "d2,d3,..."});
  parser.addOption({"json", "Prints JSON (version 2): center (its id), centerName, steps (distance, nodes, edges, "
                            "nodesAtDist, edgesAtDist: ids), names (node id to name) and ends (edge id to [source, "
                            "target] ids) of every node and edge in the steps."});
  parser.addOption({"save", "Also writes the neighbourhood as built (before any --then) as a graph file, in the format "
                            "--format names, else the one its name asks for (" + writableFormatNames() +
                            "), with a node attribute \"ring\": the distance from the centre; - writes it to "
                            "standard output (instead of the listing).", "file"});
  parser.addOption({"format", "The format --save writes (" + writableFormatNames() + ").", "NAME"});
  parser.addOption({"bring", "Also gives where the highlighter brings the neighbours (distance 1 only): JSON "
                              "\"bring\" (positions, bends, radius, boxes) with --json, else one line per node."});
  addDatabaseOptions(parser, true, false); // FILE may be a database URI (app/DatabaseGraph.h)
  // parse() leaves errors and --help to the code below, which returns an exit code; process()
  // would end the program itself.
  if (!parser.parse(app.arguments())) {
    std::fprintf(stderr, "zavora neighborhood: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  // Tested before parseRequest, which would otherwise refuse a plain --help for lacking a file and
  // a centre.
  if (parser.isSet(helpOption)) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  NeighborhoodRequest request;
  std::string error;
  if (!parseRequest(parser, request, error)) {
    std::fprintf(stderr, "zavora neighborhood: %s\n", error.c_str());
    return 2;
  }
  const bool bring = parser.isSet("bring");
  // Only the distance the view is built at matters here. --then may still name others, because the
  // positions are computed before those steps.
  if (bring && request.distance != 1) {
    std::fprintf(stderr, "zavora neighborhood: --bring works at distance 1 only, as the highlighter brings\n");
    return 2;
  }

  const std::string format = parser.value("format").toStdString();
  if (!checkWritableFormat(format, error)) {
    std::fprintf(stderr, "zavora neighborhood: %s\n", error.c_str());
    return 2;
  }
  // The native form is what gets read and compared with the output files; request.file stays in
  // use for messages and for telling a database from a file.
  const std::string input = nativeArgument(QString::fromStdString(request.file), argc, argv);
  const std::string savePath = parser.isSet("save") ? nativeArgument(parser.value("save"), argc, argv) : std::string();
  // The graph written to standard output takes the place of the listing.
  const bool savedToOutput = parser.isSet("save") && isStandardStream(savePath);
  if (savedToOutput && request.json) {
    std::fprintf(stderr, "zavora neighborhood: --save - and --json both want the standard output\n");
    return 2;
  }
  // Refused before anything is written, since saving over the input would destroy it. An empty
  // --save name passes here and is refused by saveNeighborhood.
  if (!savePath.empty() && !savedToOutput) {
    const std::string overwritten = overwrittenInput(graphOutputFiles(savePath), {input});
    if (!overwritten.empty()) {
      std::fprintf(stderr, "zavora neighborhood: %s\n", overwritten.c_str());
      return 2;
    }
  }
  reportBrokenPipes();
  // Filled when a file is read. A database graph leaves it at its defaults, and --save takes its
  // `directed` from here in both cases.
  zvr::GraphFileInfo fileInfo;
  std::unique_ptr<zvr::Graph> graph;
  // Starts out invalid, and the search by name below relies on that to tell that nothing was
  // found.
  zvr::node centre;
  PrintedIds printed;
  // A database graph: only the rings the walks read are fetched (app/DatabaseGraph.h).
  zvr::db::FetchedNeighborhood fetched;
  if (isDatabaseArgument(request.file)) {
    // --property without a --count above 0 is let through, because it then ranks nothing.
    if (bring || (!request.property.empty() && request.count > 0)) {
      std::fprintf(stderr, "zavora neighborhood: --bring and --property read a graph file, not a database\n");
      return 2;
    }
    // One fetch has to serve all the steps, so it goes as deep as the largest distance: --distance
    // 2 --then 1,4 fetches to depth 4.
    unsigned int depth = request.distance;
    for (unsigned int d : request.then) depth = std::max(depth, d);
    // --reachable is tested first, so the fetch then follows EITHER whatever --direction says.
    const zvr::db::Follow follow = request.reachable ? zvr::db::Follow::EITHER
                                   : request.direction == NodeNeighborhoodView::OUT_NEIGHBORS ? zvr::db::Follow::OUT
                                   : request.direction == NodeNeighborhoodView::IN_NEIGHBORS  ? zvr::db::Follow::IN
                                                                                              : zvr::db::Follow::BOTH;
    const int failed = fetchDatabaseNeighborhood(request.file, parser, request.centreName, request.centreId, follow, depth,
                                                 fetched, error);
    if (failed) {
      std::fprintf(stderr, "zavora neighborhood: %s\n", error.c_str());
      return failed;
    }
    // Only the graph is moved out. `fetched` keeps the id vectors that `printed` points into, and
    // it is declared outside this block so that they last until the output is done.
    graph = std::move(fetched.graph);
    centre = fetched.centre;
    printed.nodes = &fetched.nodeIds;
    printed.edges = &fetched.edgeIds;
  } else {
    graph.reset(readGraphArgument(input, error, &fileInfo));
    if (!graph) {
      std::fprintf(stderr, "zavora neighborhood: %s\n", error.c_str());
      return 1;
    }
    auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));
    if (request.centreId >= 0) {
      // Node ids are 32 bits wide, so a larger number must not be narrowed: 4294967296 would
      // become 0 and quietly pick another node. Out of range, the centre stays unset for the check
      // below.
      if (request.centreId < static_cast<long long>(UINT_MAX)) centre = zvr::node(static_cast<unsigned int>(request.centreId));
      if (!graph->isElement(centre)) {
        std::fprintf(stderr, "zavora neighborhood: %s has no node of id %lld\n", request.file.c_str(), request.centreId);
        return 2;
      }
    } else {
      // A linear search in which the first match in node order wins; another node of the same name
      // can be reached with --center-id. A graph without a "name" string property matches nothing
      // and ends in the error below.
      for (zvr::node n : zvr::iterate(graph->getNodes()))
        if (names != nullptr && names->getNodeValue(n) == request.centreName) {
          centre = n;
          break;
        }
      if (!centre.isValid()) {
        std::fprintf(stderr, "zavora neighborhood: %s has no node named '%s'\n", request.file.c_str(),
                     request.centreName.c_str());
        return 2;
      }
    }
  }
  // Looked up again for both sources, as the pointer above belongs to the file branch. It is null
  // when the graph has no string property "name", so each use below tests it.
  auto* names = dynamic_cast<zvr::StringProperty*>(graph->getProperty("name"));

  // The view accepts any name (an unknown one becomes a property of equal values), so say what the
  // ranking then does.
  if (!request.property.empty() && request.count > 0 && !request.reachable) {
    // Has to come before the view is built: once the view has turned an unknown name into a
    // property, the null test could no longer tell that it was missing.
    zvr::PropertyInterface* ranking = graph->getProperty(request.property);
    if (ranking == nullptr)
      std::fprintf(stderr, "zavora neighborhood: warning: %s has no node property '%s': every node ranks equal, so "
                           "--count keeps the first nodes found\n", request.file.c_str(), request.property.c_str());
    else if (dynamic_cast<zvr::DoubleProperty*>(ranking) == nullptr)
      std::fprintf(stderr, "zavora neighborhood: warning: '%s' is not a numeric property: it ranks nothing, so --count "
                           "keeps the first nodes found\n", request.property.c_str());
  }
  // The view works on the graph through a plain pointer. `graph` is declared earlier and so is
  // destroyed after it.
  NodeNeighborhoodView view(graph.get(), centre, request.direction, request.distance, request.reachable, request.property,
                            request.count);
  bool badArgument = false;
  if (parser.isSet("save") && !saveNeighborhood(graph.get(), view, savePath, format, fileInfo.directed, error, badArgument)) {
    std::fprintf(stderr, "zavora neighborhood: %s\n", error.c_str());
    return badArgument ? 2 : 1;
  }
  // Standard output already holds the graph, so nothing more may be printed there; --bring and
  // --then have no effect in this case.
  if (savedToOutput) return 0;
  // Computed on the view as built, before any --then step.
  const QJsonObject brought = bring ? bringToJson(graph.get(), view) : QJsonObject();
  if (request.json) {
    // Names and ends of every node and edge of the steps, by the printed ids (a database's own for
    // a fetched neighbourhood).
    QJsonObject nodeNames, edgeEnds;
    // Run after every step, so the two objects gather the union of all steps. With --distance 2
    // --then 1 the nodes of level 2 are gone from the view at the end, yet the first step still
    // lists their ids and needs their names. An element met again just overwrites its entry with
    // the same value.
    auto addStep = [&]() {
      for (zvr::node n : view.nodes())
        nodeNames[QString::number(printed.of(n))] = QString::fromStdString(names ? names->getNodeValue(n) : std::string());
      for (zvr::edge e : view.edges())
        edgeEnds[QString::number(printed.of(e))] = QJsonArray{printed.of(graph->source(e)), printed.of(graph->target(e))};
    };
    QJsonArray steps;
    steps.append(stepToJson(view, printed));
    addStep();
    for (unsigned int d : request.then) {
      // Changes the view in place, so the step has to be recorded before the next distance
      // replaces it.
      view.updateWithDistance(d);
      steps.append(stepToJson(view, printed));
      addStep();
    }
    QJsonObject document;
    document["version"] = NEIGHBORHOOD_JSON_VERSION;
    document["center"] = printed.of(centre);
    document["centerName"] = QString::fromStdString(names ? names->getNodeValue(centre) : std::string());
    document["steps"] = steps;
    document["names"] = nodeNames;
    document["ends"] = edgeEnds;
    if (bring) document["bring"] = brought;
    // Compact form has no line breaks, so the whole document is one line, closed by the newline
    // below.
    QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
  } else {
    std::printf("centre %s (id %lld)\n", names ? names->getNodeValue(centre).c_str() : "",
                static_cast<long long>(printed.of(centre)));
    printStep(view, graph.get(), names);
    if (bring) {
      // The text form lists just the positions; bends, radius and boxes are in the JSON. Lines
      // come in the string order of the ids, 10 before 2.
      const QJsonObject positions = brought["positions"].toObject();
      for (auto it = positions.begin(); it != positions.end(); ++it) {
        const QJsonArray p = it.value().toArray();
        // The keys are the graph's own ids, so they convert straight back to nodes. No database
        // ids can occur, since --bring is refused for a database.
        const zvr::node n(it.key().toUInt());
        std::printf("  brought %s to (%g, %g, %g)\n", names ? names->getNodeValue(n).c_str() : qPrintable(it.key()),
                    p[0].toDouble(), p[1].toDouble(), p[2].toDouble());
      }
    }
    for (unsigned int d : request.then) {
      view.updateWithDistance(d);
      printStep(view, graph.get(), names);
    }
  }
  // The results of the prints above are not checked, and buffered output may fail only when it is
  // flushed, on a full disk for example. Checking once here turns such a loss into exit code 1.
  if (!finishStandardOutput(error)) {
    std::fprintf(stderr, "zavora neighborhood: standard output: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

} // namespace zavora
