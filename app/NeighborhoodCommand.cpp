#include "app/Commands.h"

#include <cstdio>

namespace zavora {

int neighborhoodCommand(int, char**) {
  std::fprintf(stderr, "zavora: the 'neighborhood' command is not available in this build yet\n");
  return 1;
}

} // namespace zavora
