#include "app/Commands.h"

#include <cstdio>

namespace zavora {

int renderCommand(int, char**) {
  std::fprintf(stderr, "zavora: the 'render' command is not available in this build yet\n");
  return 1;
}

} // namespace zavora
