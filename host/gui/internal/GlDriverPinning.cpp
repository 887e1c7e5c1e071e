/*
 * Finds the loaded graphics driver libraries by name and reopens each with a flag that keeps it in
 * memory until the process ends.
 */
#include "host/gui/internal/GlDriverPinning.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace zvr::internal {

namespace {

bool isDriverLibrary(const char* path) {
  static const char* const patterns[] = {"_dri.so", "libgallium", "libLLVM", "libGLX_mesa", "libglapi"};
  for (const char* pattern : patterns)
    if (std::strstr(path, pattern)) return true;
  return false;
}

// Returning 0 continues the walk; any other value would stop it. Objects without a name are passed
// over.
int collect(dl_phdr_info* info, size_t, void* data) {
  if (info->dlpi_name && *info->dlpi_name && isDriverLibrary(info->dlpi_name))
    static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
  return 0;
}

} // namespace

void pinGlDriverLibraries() {
  std::vector<std::string> libraries;
  // Names are only copied during the walk; dlopen() runs after it, outside the loader's callback.
  dl_iterate_phdr(collect, &libraries);
  // RTLD_NOLOAD: only what is loaded already; RTLD_NODELETE marks it never to be unloaded.
  for (const std::string& library : libraries)
    dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace zvr::internal
