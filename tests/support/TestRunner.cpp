#include "tests/support/TestRunner.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace zvr::test {

namespace {

int pinLibrary(dl_phdr_info* info, size_t, void*) {
  // RTLD_NOLOAD: only what is loaded already; RTLD_NODELETE marks it never to be unloaded.
  if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

} // namespace

void pinLoadedLibraries() {
  dl_iterate_phdr(pinLibrary, nullptr);
}

bool onlyListsTests(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

int runAllTests(int& argc, char** argv, std::unique_ptr<QCoreApplication> application) {
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  pinLoadedLibraries(); // before the application closes the display and the driver with it
  application.reset();
  return status;
}

} // namespace zvr::test
