#include "app/Commands.h"

#include <cstdio>

namespace zavora {

int viewCommand(int, char**) {
  std::fprintf(stderr, "zavora: the 'view' command is not available in this build yet\n");
  return 1;
}

} // namespace zavora
