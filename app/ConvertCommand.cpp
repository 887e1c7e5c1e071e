/*
 * Runs one conversion from IN to OUT, each a file, a standard stream or a database URI, and turns
 * its outcome into an exit code. The format, layout, header and overwrite checks come before any
 * graph is read. A plain edge list bound for a database then takes a streaming path of its own;
 * other input becomes a graph in memory, which is laid out if asked and handed to the file or the
 * database writer. The steps share one error string and an exit code that the database calls set.
 */
#include "app/Commands.h"
#include "app/DatabaseGraph.h"
#include "app/GraphFile.h"
#include "app/GraphStreams.h"

#include "host/core/CsvImport.h"
#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/formats/GraphFormatRegistry.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

namespace zavora {

int convertCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zavora convert");
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Reads a graph file in any readable format (" + readableFormatNames() +
      ") and writes it in the format --format names, else the one OUT's name asks for: " + writableFormatList() +
      "; .gz compresses. Attributes (with their types), positions and colours are kept. A CSV edge list is written "
      "with its node table beside it (OUT.nodes.csv). A plain edge list (the two ends and at most a column of "
      "numbers) written into a database goes in as it is read, whatever its size; other files are read whole first.");
  parser.addPositionalArgument("in", "The graph file to read; - reads standard input (the format from the content).");
  parser.addPositionalArgument("out", "The file to write; - writes standard output (give --format).");
  QCommandLineOption helpOption({"h", "help"}, "Shows this help.");
  QCommandLineOption layoutOption("layout",
                                  "Lays the graph out first with ENGINE (" + layoutEngines().join(", ") +
                                      ", or auto: chosen as the viewer chooses), whatever positions the file has.",
                                  "ENGINE");
  QCommandLineOption nodesOption("nodes", "For a CSV edge list: the node table (first column the node id).", "file");
  QCommandLineOption formatOption("format", "The format to write (" + writableFormatNames() + "), whatever OUT's name.",
                                  "NAME");
  parser.addOption(helpOption);
  parser.addOption(layoutOption);
  parser.addOption(nodesOption);
  parser.addOption({"header", "For a CSV edge list: whether its first row names the columns (yes, no; default auto: a first row is a header only when it names usual columns or tops a numeric column).", "yes|no|auto"});
  // The first flag leaves out --nodes, which is added above: one option serves both as the CSV
  // node table and, with --edges, as the database's node table, and the parser accepts a name
  // once.
  addDatabaseOptions(parser, false, true); // IN or OUT may be a database URI (app/DatabaseGraph.h)
  parser.addOption(formatOption);
  // parse() rather than process(), which would print its own message and exit with 1; bad
  // arguments must give 2 here. The help option is handled by hand for the same reason.
  if (!parser.parse(app.arguments())) {
    std::fprintf(stderr, "zavora convert: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(helpOption)) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) {
    std::fprintf(stderr, "zavora convert: give the file to read and the file to write (see --help)\n");
    return 2;
  }
  const std::string in = nativeArgument(files[0], argc, argv), out = nativeArgument(files[1], argc, argv);
  if (out.empty()) {
    std::fprintf(stderr, "zavora convert: the file to write needs a name\n");
    return 2;
  }
  const std::string format = parser.value(formatOption).toStdString();
  std::string error;
  if (!checkWritableFormat(format, error)) {
    std::fprintf(stderr, "zavora convert: %s\n", error.c_str());
    return 2;
  }
  // The name decides only without --format, and only for a file: a stream or a database URI has no
  // ending to go by. A format that is recognised but cannot be written is refused like an unknown
  // one.
  const zvr::GraphFormatModule* named = zvr::graphFormatForFileName(out);
  if (format.empty() && !isStandardStream(out) && !isDatabaseArgument(out) && (named == nullptr || !named->description().capabilities.write)) {
    std::fprintf(stderr, "zavora convert: %s: cannot tell the format to write from the name; use --format NAME or a "
                         "name ending in one of: %s (each optionally followed by .gz)\n",
                 out.c_str(), qPrintable(writableFormatList()));
    return 2;
  }
  if (isStandardStream(out) && format.empty()) {
    std::fprintf(stderr, "zavora convert: -: give the format to write with --format NAME (%s)\n",
                 qPrintable(writableFormatNames()));
    return 2;
  }
  QString engine;
  // From here on an empty engine means that no layout was asked for; "auto" is kept as a word of
  // its own until the layout call, which takes an empty name for it.
  if (parser.isSet(layoutOption)) {
    engine = parser.value(layoutOption);
    if (engine != "auto" && !layoutEngines().contains(engine)) {
      std::fprintf(stderr, "zavora convert: unknown layout engine '%s'; available: %s\n", qPrintable(engine),
                   qPrintable(layoutEngines().join(", ")));
      return 2;
    }
  }
  zvr::GraphReadOptions options;
  if (parser.isSet(nodesOption)) options.csvNodeTable = nativeArgument(parser.value(nodesOption), argc, argv);
  if (parser.isSet("header") && !zvr::parseCsvHeader(parser.value("header").toStdString(), options.csvHeader)) {
    std::fprintf(stderr, "zavora convert: --header takes yes, no or auto, not '%s'\n", qPrintable(parser.value("header")));
    return 2;
  }
  // Both inputs are compared with each output, since a CSV edge list brings a second file, its
  // node table, which could fall on the --nodes file. This has to come before the first write.
  const std::string overwritten = overwrittenInput(graphOutputFiles(out), {in, options.csvNodeTable});
  if (!overwritten.empty()) {
    std::fprintf(stderr, "zavora convert: %s\n", overwritten.c_str());
    return 2;
  }

  reportBrokenPipes();
  zvr::GraphFileInfo info;
  // Stays 1 unless a database call changes it, so it is also the exit code for a file that cannot
  // be read. A successful database read leaves it at 1 again, ready for a failing write.
  int databaseExit = 1;
  // A plain edge list goes into a database as it is read, in bounded memory: its graph is never
  // made (a hundred million edges would not fit). Anything else is read whole below.
  if (isDatabaseArgument(out) && !isDatabaseArgument(in) && !isStandardStream(in) && engine.isEmpty() &&
      options.csvNodeTable.empty() && zvr::startsAsPlainEdgeList(in, options.csvHeader)) {
    // Set when the file turns out not to be plain after all, although its start looked so. That is
    // no failure: control falls through and the same file is read whole. Any other false result
    // ends the command.
    bool notPlain = false;
    if (streamDatabaseEdgeList(in, options.csvHeader, out, parser, notPlain, error, databaseExit)) return 0;
    if (!notPlain) {
      std::fprintf(stderr, "zavora convert: %s\n", error.c_str());
      return databaseExit;
    }
  }
  std::unique_ptr<zvr::Graph> graph(isDatabaseArgument(in) ? readDatabaseGraph(in, parser, info, error, databaseExit)
                                                            : readGraphArgument(in, error, &info, options));
  if (!graph) {
    std::fprintf(stderr, "zavora convert: %s\n", error.c_str());
    return databaseExit;
  }
  // Laid out only when asked, positions of the file or not; otherwise written as read.
  // The viewer's own path (engine choice, spacing, outlines), so a converted file shows what the
  // viewer would.
  if (!engine.isEmpty()) {
    // Done before OUT is opened, so a layout that fails leaves the output untouched.
    const LayoutOutcome outcome = layOutForViewer(graph.get(), engine == "auto" ? QString() : engine, info.directed,
                                                  nullptr);
    if (outcome.status != LayoutOutcome::DONE) {
      std::fprintf(stderr, "zavora convert: cannot lay out the graph with %s: %s\n", qPrintable(outcome.engine),
                   qPrintable(outcome.error));
      return 1;
    }
  }
  zvr::GraphWriteOptions write;
  write.directed = info.directed;
  bool badArgument = false;
  // The two writers report a bad argument differently: the file writer through badArgument, the
  // database writer through databaseExit. badArgument stays false for a database, so one return
  // below serves both.
  if (isDatabaseArgument(out) ? !writeDatabaseGraph(graph.get(), out, parser, info.directed, error, databaseExit)
                              : !writeGraphArgument(graph.get(), out, format, write, error, badArgument)) {
    std::fprintf(stderr, "zavora convert: %s\n", error.c_str());
    return badArgument ? 2 : databaseExit;
  }
  return 0;
}

} // namespace zavora
