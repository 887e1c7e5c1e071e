/*
 * Turns the first command-line argument into a call of one of the command functions. The table of
 * commands drives both the usage text and the dispatch, so an entry added there appears in each.
 * Help and version requests are answered first, then the database source is registered, and last
 * the chosen command runs and its result becomes the exit status.
 */
#include "app/Commands.h"
#include "host/core/Version.h"
#include "host/db/DatabaseGraphSource.h"

#include <cstdio>
#include <cstring>

namespace {

struct Command {
  const char* name;
  const char* summary;
  int (*run)(int, char**);
};

const Command commands[] = {
    {"view", "open a graph file in the viewer (the bundled sample when no file is given)", zavora::viewCommand},
    {"render", "draw a graph file off screen, optionally driving an interactor, and save a PNG", zavora::renderCommand},
    {"graph", "print a graph file's nodes and edges (--json)", zavora::graphCommand},
    {"neighborhood", "print the neighbourhood of a node as the highlighter collects it", zavora::neighborhoodCommand},
    {"convert", "convert a graph file to another format (--layout ENGINE lays it out first)", zavora::convertCommand},
    {"formats", "list the graph file formats (--markdown: the README's table)", zavora::formatsCommand},
};

void printUsage(FILE* out) {
  std::fprintf(out, "Usage: zavora COMMAND [ARGS...]\n\nCommands:\n");
  // Names are padded to 14 columns; the longest, "neighborhood", takes 12, and one over 14 would
  // push its summary out of line.
  for (const Command& c : commands)
    std::fprintf(out, "  %-14s %s\n", c.name, c.summary);
  std::fprintf(out, "\nRun 'zavora COMMAND --help' for the arguments of a command.\n");
}

// `zavora --version` and `zavora COMMAND ... --version`: answered before any command starts its
// toolkit, so that it needs no display.
bool asksForVersion(int argc, char** argv) {
  // Stops at a bare "--", so in "zavora view -- --version" the last word is left to the command.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--"); ++i)
    if (!std::strcmp(argv[i], "--version")) return true;
  return false;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return 2;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    printUsage(stdout);
    return 0;
  }
  if (asksForVersion(argc, argv)) {
    std::printf("zavora %s\n", ZAVORA_VERSION);
    return 0;
  }
  // Database URIs open wherever a graph file does.
  zvr::db::registerDatabaseGraphSource();
  // The command gets its own name as argv[0]: "zavora graph a.csv" arrives with argc 2 as "graph",
  // "a.csv".
  for (const Command& c : commands)
    if (!std::strcmp(argv[1], c.name))
      return c.run(argc - 1, argv + 1);
  std::fprintf(stderr, "zavora: unknown command '%s'\n", argv[1]);
  printUsage(stderr);
  return 2;
}
