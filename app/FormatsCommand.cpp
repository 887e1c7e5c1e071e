/*
 * Prints one aligned line for each format module of the registry, or with --markdown the table
 * that graphFormatTable builds. The arguments are settled first and every outcome returns at once:
 * 2 for a bad option or a stray file, 0 otherwise. No format is named here, so the listing follows
 * the registry.
 */
#include "app/Commands.h"

#include "host/core/formats/GraphFormatRegistry.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace zavora {

int formatsCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zavora formats");
  QCommandLineParser parser;
  parser.setApplicationDescription("Lists the graph file formats: their names (for --format), extensions, and whether "
                                   "they are read and written.");
  QCommandLineOption helpOption({"h", "help"}, "Shows this help.");
  QCommandLineOption markdownOption("markdown", "Prints the README's table of the formats and what each holds.");
  parser.addOption(helpOption);
  parser.addOption(markdownOption);
  // parse, unlike QCommandLineParser::process, leaves errors to the caller, which keeps the exit
  // code 2 and the command's own prefix.
  if (!parser.parse(app.arguments())) {
    std::fprintf(stderr, "zavora formats: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(helpOption)) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "zavora formats: takes no file (see --help)\n");
    return 2;
  }
  if (parser.isSet(markdownOption)) {
    std::printf("%s", zvr::graphFormatTable().c_str());
    return 0;
  }
  for (const zvr::GraphFormatModule* module : zvr::graphFormatModules()) {
    const zvr::GraphFormatDescription& d = module->description();
    std::string extensions;
    // Extensions are held without their dot: "a" and "b" become ".a .b", and an empty list leaves
    // the column blank.
    for (const std::string& extension : d.extensions) extensions += (extensions.empty() ? "." : " .") + extension;
    const char* access = d.capabilities.read && d.capabilities.write ? "read, written"
                         : d.capabilities.read                        ? "read"
                                                                      : "written";
    // The widths are minimums, so a longer name shifts its row to the right instead of being cut.
    std::printf("%-10s %-22s %-14s %s\n", d.name.c_str(), extensions.c_str(), access, d.description.c_str());
  }
  return 0;
}

} // namespace zavora
