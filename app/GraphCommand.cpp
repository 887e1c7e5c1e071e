#include "app/Commands.h"

#include <cstdio>

namespace zavora {

int graphCommand(int, char**) {
  std::fprintf(stderr, "zavora: the 'graph' command is not available in this build yet\n");
  return 1;
}

} // namespace zavora
