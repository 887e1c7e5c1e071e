// Entry point of the highlighter's GL tests: a toolkit application on an X display (Xvfb under
// scripts/with-display.sh).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
