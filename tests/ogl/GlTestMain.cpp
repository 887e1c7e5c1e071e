// The GL tests need a QGuiApplication (GL contexts, fonts for labels) for the whole run. Listing
// the tests (as the build's test discovery does) needs no display, so it makes none.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <memory>

namespace {
// Keeps a loaded library loaded until the process ends. The GL driver allocates memory it
// never frees and is unloaded when the display closes; pinned, LeakSanitizer can still name it
// at exit, so that the suppressions file (which lists the driver's libraries only) applies.
int pinLibrary(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
} // namespace

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  std::unique_ptr<QGuiApplication> application;
  if (!listing) application = std::make_unique<QGuiApplication>(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  dl_iterate_phdr(pinLibrary, nullptr);
  return status;
}
