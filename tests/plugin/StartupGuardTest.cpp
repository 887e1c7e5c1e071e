// The viewer and a plug-in that kills it while it loads (`zavora render --plugins ...`): the next
// start names the plug-in, skips it and draws; --plugins-reset tries it again.
#include "tests/support/ZavoraRun.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zvr::test {
namespace {

TEST(StartupGuard, PluginThatCrashedAStartIsSkippedUntilReset) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString graph = dir.filePath("g.dot"), shot = dir.filePath("shot.png"), plugins = dir.filePath("plugins");
  ASSERT_TRUE(writeFile(graph, "digraph { a [pos=\"0,0\"]; b [pos=\"100,0\"]; a -> b }"));
  ASSERT_TRUE(QDir().mkpath(plugins));
  ASSERT_TRUE(QFile::copy(ZAVORA_BOUNDARY_CRASHING, QDir(plugins).filePath("libcrashing.so")));
  // The viewer's own state (the list of disabled plug-ins) in a folder of this test only.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_DATA_HOME", dir.filePath("data"));
  const QStringList render{"render", graph, "--plugins", plugins, "--out", shot};

  const ZavoraRun crashed = runZavora(render, environment);
  EXPECT_NE(crashed.exitCode, 0);
  EXPECT_FALSE(QFile::exists(shot));

  const ZavoraRun guarded = runZavora(render, environment);
  EXPECT_EQ(guarded.exitCode, 0) << guarded.err.toStdString();
  EXPECT_TRUE(QFile::exists(shot));
  EXPECT_TRUE(guarded.err.contains("libcrashing.so crashed the viewer at an earlier start")) << guarded.err.toStdString();
  EXPECT_TRUE(guarded.err.contains("--plugins-reset")) << guarded.err.toStdString();

  ASSERT_TRUE(QFile::remove(shot));
  const ZavoraRun retried = runZavora(QStringList(render) << "--plugins-reset", environment);
  EXPECT_NE(retried.exitCode, 0) << "the reset plug-in is loaded, and crashes again";
  EXPECT_FALSE(QFile::exists(shot));
}

} // namespace
} // namespace zvr::test
