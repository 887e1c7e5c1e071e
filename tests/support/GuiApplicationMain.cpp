// Entry point of the GL tests that need a QGuiApplication (GL contexts, fonts for labels) for the
// whole run. Listing the tests needs no display, so it makes none.
#include "tests/support/TestRunner.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
  std::unique_ptr<QCoreApplication> application;
  if (!zvr::test::onlyListsTests(argc, argv)) application = std::make_unique<QGuiApplication>(argc, argv);
  return zvr::test::runAllTests(argc, argv, std::move(application));
}
