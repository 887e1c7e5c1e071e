// `--version` of the program and of each command: the CMake project version, printed without a
// display (the view and render commands would otherwise need one to start).
#include "host/core/Plugin.h"
#include "host/core/PluginLister.h"
#include "host/core/Version.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <string>
#include <vector>

namespace {

class Version : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Version, PrintsTheProjectVersionWithoutADisplay) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "xcb"); // a toolkit start would fail here
  process.setProcessEnvironment(environment);
  QStringList arguments;
  for (const std::string& argument : GetParam()) arguments << QString::fromStdString(argument);
  process.start(ZAVORA_EXECUTABLE, arguments);
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), std::string("zavora ") + ZAVORA_EXPECTED_VERSION + "\n");
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Version,
                         ::testing::Values(std::vector<std::string>{"--version"},
                                           std::vector<std::string>{"view", "--version"},
                                           std::vector<std::string>{"render", "examples/sample.dot", "--version"},
                                           std::vector<std::string>{"graph", "--version"},
                                           std::vector<std::string>{"neighborhood", "--version"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                           return info.param.size() == 1 ? std::string("Program") : info.param.front();
                         });

// What the registry tells of a plug-in built with this tree (the core's own algorithm) is the
// project's version as CMake has it, not a number kept by hand somewhere.
TEST(Version, ARegisteredPluginReportsTheProjectVersion) {
  const zvr::PluginDescription* description = zvr::PluginLister::instance()->getPluginDescription("Reachable Sub-Graph");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->zavoraRelease, ZAVORA_EXPECTED_VERSION);
}

} // namespace
