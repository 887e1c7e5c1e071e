// Leaks on purpose, one way per mode, so that the sanitizer tests can check what tests/lsan.supp
// hides: Graphviz's own leak in the dot layout, and not a leak of ours.
#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/GraphvizLayout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void* volatile kept = nullptr;

// A leak of this program's own code.
__attribute__((noinline)) void leakOfOurOwn() {
  kept = std::malloc(100);
  kept = nullptr;
}

// The project's dot layout of a labelled graph with a cycle (ranking it makes virtual edges),
// everything of ours released: what remains is Graphviz's own leak, which the suppressions hide.
__attribute__((noinline)) void dotLayout() {
  std::string error;
  std::unique_ptr<zvr::Graph> graph(zvr::importDotString(
      "digraph { a [label=\"a rather long label\"]; a -> b; a -> c; b -> d; c -> d; d -> a }", error));
  if (!graph || !zvr::layoutWithGraphviz(graph.get(), "dot", error)) {
    std::fprintf(stderr, "layout failed: %s\n", error.c_str());
    std::exit(3);
  }
}

} // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (!std::strcmp(mode, "own")) {
    leakOfOurOwn();
  } else if (!std::strcmp(mode, "dot-layout")) {
    dotLayout();
  } else if (!std::strcmp(mode, "dot-layout-and-own")) {
    dotLayout();
    leakOfOurOwn();
  } else {
    std::fprintf(stderr, "usage: lsan-probe own|dot-layout|dot-layout-and-own\n");
    return 2;
  }
  std::puts("probe done");
  return 0;
}
