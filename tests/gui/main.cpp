// GoogleTest entry point for the GUI library's tests: they need a toolkit application and, for
// the GL tests, an X display (run under Xvfb).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
