#include "app/MemoryRelease.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zavora {

void releaseFreedMemory() {
#if defined(__GLIBC__)
  // 0: keep no slack at the top of the main heap; glibc also releases the whole free pages
  // inside every arena, the worker threads' ones included.
  malloc_trim(0);
#endif
}

} // namespace zavora
