// zavora-layout-worker ENGINE: lays out the DOT graphs of its standard input with the Graphviz
// engine ENGINE and writes their positions to its standard output (the format is
// zvr::layOutDotGraphs's). The viewer runs Graphviz layouts here, in a process of their own that
// a cancel kills, instead of on a thread of its own that could not be stopped.
#include "host/core/GraphvizLayout.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zavora-layout-worker ENGINE < GRAPHS.dot\n");
    return 2;
  }
  std::string error;
  const bool ok = zvr::layOutDotGraphs(argv[1], stdin, stdout, error);
  if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
  // The process ends here and the system takes back its memory: no exit handlers, which would
  // only tear down Graphviz's plug-ins (and, in a sanitizer build, count the memory Graphviz's
  // layouts never free against the exit code the viewer reads).
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(ok ? 0 : 1);
}
