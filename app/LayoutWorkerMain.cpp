// zavora-layout-worker ENGINE: lays out the DOT graphs of its standard input with the Graphviz
// engine ENGINE and writes their positions to its standard output (the format is
// zvr::layOutDotGraphs's). The viewer runs Graphviz layouts here, in a process of their own that
// a cancel kills, instead of on a thread of its own that could not be stopped.
#include "host/core/GraphvizLayout.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zavora-layout-worker ENGINE < GRAPHS.dot\n");
    return 2;
  }
  std::string error;
  if (!zvr::layOutDotGraphs(argv[1], stdin, stdout, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
