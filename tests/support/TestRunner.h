#pragma once

// The shared body of the test programs' entry points.
#include <QCoreApplication>

#include <memory>

namespace zvr::test {

/// Keeps every library the process has loaded loaded until it ends. The GL driver allocates
/// memory it never frees and is unloaded when the display closes (a GL widget loads it as soon
/// as it is made, even if never shown); pinned, LeakSanitizer can still name it at exit, so that
/// the suppressions file (which lists the driver's libraries only) applies. Linear in the number
/// of loaded libraries.
void pinLoadedLibraries();

/// Whether the command line only asks GoogleTest for the list of tests (the build's test
/// discovery does), which needs no application and no display.
bool onlyListsTests(int argc, char** argv);

/// Runs every registered test while `application` lives (it may be null), pins the loaded
/// libraries, then deletes the application. `argc` and `argv` are the ones the application was
/// made with: GoogleTest reads what the toolkit left of them. Returns the tests' exit status.
int runAllTests(int& argc, char** argv, std::unique_ptr<QCoreApplication> application);

} // namespace zvr::test
