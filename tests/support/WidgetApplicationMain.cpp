// Entry point of the tests that need a QApplication (widgets, icons) and, for GL widgets, an X
// display (run under Xvfb, scripts/with-display.sh).
#include "tests/support/TestRunner.h"

#include <QApplication>

int main(int argc, char** argv) {
  auto application = std::make_unique<QApplication>(argc, argv);
  return zvr::test::runAllTests(argc, argv, std::move(application));
}
