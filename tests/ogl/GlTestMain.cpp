// The GL tests need a QGuiApplication (GL contexts, fonts for labels) for the whole run. Listing
// the tests (as the build's test discovery does) needs no display, so it makes none.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  std::unique_ptr<QGuiApplication> application;
  if (!listing) application = std::make_unique<QGuiApplication>(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
