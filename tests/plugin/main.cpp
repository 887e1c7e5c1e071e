// GoogleTest entry point for the plug-in's tests: they need a toolkit GUI application (icons,
// widgets) and, for the views' tests, an X display with GL (run under Xvfb).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
