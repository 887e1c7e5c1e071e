// Plug-in loading from a folder: a real plug-in registers its interactor, which the node-link
// view then offers; broken and foreign files are reported and skipped.
#include "host/core/PluginLister.h"
#include "host/gui/Interactor.h"
#include "host/gui/NodeLinkDiagramView.h"
#include "host/gui/PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zvr::test {
namespace {

void copyInto(const QTemporaryDir& dir, const char* source, const QString& name) {
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(source), dir.filePath(name))) << source;
}

void writeRandomBytes(const QString& path, int count) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray bytes(count, '\0');
  QRandomGenerator generator(1234);
  for (char& byte : bytes)
    byte = char(generator.bounded(256));
  file.write(bytes);
}

const PluginLoader::Failure* failureFor(const PluginLoader::Result& result, const QString& fileName) {
  for (const PluginLoader::Failure& failure : result.failures)
    if (failure.file.endsWith("/" + fileName)) return &failure;
  return nullptr;
}

// One test, because a library is loaded once per process: the order of the checks matters.
TEST(PluginLoader, LoadsPluginsOfAFolderAndSkipsWhatIsNotOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  copyInto(dir, ZAVORA_TEST_PLUGIN, "libtestinteractorplugin.so");
  copyInto(dir, ZAVORA_TEST_UNRESOLVED_PLUGIN, "libunresolved.so");
  copyInto(dir, ZAVORA_TEST_NO_PLUGIN_LIBRARY, "libnoplugin.so");
  writeRandomBytes(dir.filePath("libbroken.so"), 4096);
  writeRandomBytes(dir.filePath("notes.txt"), 64); // not a library name: not even tried
  ASSERT_FALSE(PluginLister::instance()->pluginExists("LoadedTestInteractor"));

  const PluginLoader::Result result = PluginLoader::loadDirectory(dir.path());

  EXPECT_EQ(result.registeredPlugins, QStringList{"LoadedTestInteractor"});
  ASSERT_EQ(result.loadedFiles.size(), 1);
  EXPECT_TRUE(result.loadedFiles.front().endsWith("/libtestinteractorplugin.so"));
  EXPECT_TRUE(PluginLister::instance()->pluginExists("LoadedTestInteractor"));

  ASSERT_EQ(result.failures.size(), 3u);
  const PluginLoader::Failure* broken = failureFor(result, "libbroken.so");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->message.isEmpty());
  const PluginLoader::Failure* unresolved = failureFor(result, "libunresolved.so");
  ASSERT_NE(unresolved, nullptr);
  EXPECT_TRUE(unresolved->message.contains("zavoraTestSymbolDefinedNowhere")) << qPrintable(unresolved->message);
  const PluginLoader::Failure* noPlugin = failureFor(result, "libnoplugin.so");
  ASSERT_NE(noPlugin, nullptr);
  EXPECT_TRUE(noPlugin->message.contains("registers no plug-in")) << qPrintable(noPlugin->message);
  EXPECT_EQ(failureFor(result, "notes.txt"), nullptr);

  const QString summary = PluginLoader::summary(result);
  EXPECT_TRUE(summary.contains("libbroken.so")) << qPrintable(summary);
  EXPECT_TRUE(summary.contains("1 plug-in")) << qPrintable(summary);

  // The node-link view offers the loaded interactor.
  NodeLinkDiagramView view;
  view.loadInteractors();
  bool offered = false;
  for (Interactor* interactor : view.interactors())
    offered = offered || interactor->name() == "LoadedTestInteractor";
  EXPECT_TRUE(offered);

  // Loading the same folder again opens nothing new and reports only the bad files again.
  const PluginLoader::Result again = PluginLoader::loadDirectory(dir.path());
  EXPECT_TRUE(again.registeredPlugins.isEmpty());
  EXPECT_TRUE(again.loadedFiles.isEmpty());
  EXPECT_EQ(failureFor(again, "libtestinteractorplugin.so"), nullptr);
  EXPECT_NE(failureFor(again, "libbroken.so"), nullptr);
}

TEST(PluginLoader, MissingFolderIsOneFailure) {
  const PluginLoader::Result result = PluginLoader::loadDirectory("no-such-plugin-folder-here");
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_TRUE(result.failures.front().message.contains("no such folder"));
  EXPECT_TRUE(result.loadedFiles.isEmpty());
}

TEST(PluginLoader, DefaultFolderIsNextToTheExecutable) {
  EXPECT_EQ(PluginLoader::defaultPluginDirectory(), QDir(QCoreApplication::applicationDirPath()).filePath("plugins"));
}

} // namespace
} // namespace zvr::test
