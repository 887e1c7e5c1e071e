// GoogleTest entry point for the plug-in's tests: they need a toolkit GUI application (icons,
// widgets) and, for the views' tests, an X display with GL (run under Xvfb).
#include <QApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

namespace {
// Keeps every loaded library loaded until the process ends. A GL widget loads the GL driver as
// soon as it is made, even if it is never shown; the driver allocates memory it never frees and
// is unloaded when the display closes. Pinned, LeakSanitizer can still name it at exit, so that
// the suppressions (the driver's libraries only) apply.
int pinLibrary(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
} // namespace

int main(int argc, char** argv) {
  int status = 0;
  {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
    dl_iterate_phdr(pinLibrary, nullptr);
  }
  return status;
}
