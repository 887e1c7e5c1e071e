// The plug-in loader at the boundary with plug-in code: libraries built against another release,
// plug-ins that throw, libraries that end the process while they open (and the guard that skips
// them at the next start), and folders of thousands of plug-ins.
#include "host/core/PluginLister.h"
#include "host/gui/PluginLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace zvr::test {
namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A copy of the named fixture library whose plug-in is called `name` (same length as the
/// placeholder), so that every copy is a library of its own.
bool writeNamedCopy(const QByteArray& library, const QByteArray& name, const QString& path) {
  static const QByteArray placeholder = "ZVR-BOUNDARY-PLUGIN-000000";
  QByteArray bytes = library;
  const int at = bytes.indexOf(placeholder);
  if (at < 0 || name.size() != placeholder.size()) return false;
  bytes.replace(at, name.size(), name);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct RefusedLibrary {
  const char* label;
  const char* file;
  std::vector<const char*> reasons; // all in the failure message
};

void PrintTo(const RefusedLibrary& c, std::ostream* os) { *os << c.label; }

class ForeignLibrary : public ::testing::TestWithParam<RefusedLibrary> {};

// Nothing of the library is registered, and the message names both releases; asked again, the
// loader gives the same answer.
TEST_P(ForeignLibrary, IsRefusedBeforeAnythingIsRegistered) {
  const std::vector<std::string> before = PluginLister::instance()->availablePlugins();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const PluginLoader::Result result = PluginLoader::loadFile(GetParam().file);
    EXPECT_TRUE(result.registeredPlugins.isEmpty());
    EXPECT_TRUE(result.loadedFiles.isEmpty());
    ASSERT_EQ(result.failures.size(), 1u) << attempt;
    for (const char* reason : GetParam().reasons)
      EXPECT_TRUE(result.failures.front().message.contains(reason)) << qPrintable(result.failures.front().message);
  }
  EXPECT_EQ(PluginLister::instance()->availablePlugins(), before);
}

INSTANTIATE_TEST_SUITE_P(
    PluginLoader, ForeignLibrary,
    ::testing::Values(RefusedLibrary{"OtherRelease", ZAVORA_BOUNDARY_OTHER_RELEASE,
                                     {"built against release 3.9.0", "this viewer is release " ZAVORA_VERSION}},
                      RefusedLibrary{"OtherInterface", ZAVORA_BOUNDARY_OTHER_INTERFACE,
                                     {"release " ZAVORA_VERSION " (plug-in interface 2)", "(plug-in interface 1)"}}),
    [](const ::testing::TestParamInfo<RefusedLibrary>& info) { return std::string(info.param.label); });

// The plug-in whose constructor throws is skipped with the exception's text; its neighbour in the
// same library registers, and the viewer goes on.
TEST(PluginLoader, ThrowingConstructorSkipsThatPluginOnly) {
  const PluginLoader::Result result = PluginLoader::loadFile(ZAVORA_BOUNDARY_THROWING_CONSTRUCTOR);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_TRUE(result.failures.front().message.contains("threw \"no licence file\" while registering"))
      << qPrintable(result.failures.front().message);
  EXPECT_EQ(result.registeredPlugins, QStringList{"ZVR-BOUNDARY-PLUGIN-000000"});
  EXPECT_EQ(result.loadedFiles.size(), 1);
  PluginLister::instance()->removePlugin("ZVR-BOUNDARY-PLUGIN-000000");
}

// An exception out of a static initialiser leaves the system's loader locked (or never gets out
// of it): the process ends, but says which library did it and what it threw.
TEST(PluginLoaderDeathTest, ExceptionFromAStaticInitialiserIsNamed) {
  EXPECT_DEATH(PluginLoader::loadFile(ZAVORA_BOUNDARY_THROWING_STATIC),
               "boundary-throwing-static.so threw the exception \"static boom\" from its static initialisers");
}

// A library that kills the process while it opens is disabled at the next guarded start, skipped
// with a message, and tried again after a reset.
TEST(PluginLoaderDeathTest, LibraryThatCrashedAStartIsSkippedUntilReset) {
  QTemporaryDir state;
  ASSERT_TRUE(state.isValid());
  const QString crashing = QFileInfo(ZAVORA_BOUNDARY_CRASHING).canonicalFilePath();
  EXPECT_DEATH(
      {
        PluginLoader::guardLoading(state.path());
        PluginLoader::loadFile(crashing);
      },
      "");

  // A marker of a process still running (the first one) is another viewer loading: left alone.
  ASSERT_TRUE(QFile(state.filePath("loading-1")).open(QIODevice::WriteOnly));
  ASSERT_TRUE(PluginLoader::guardLoading(state.path()));
  EXPECT_EQ(PluginLoader::disabledPlugins(state.path()), QStringList{crashing});
  EXPECT_TRUE(QFile::exists(state.filePath("loading-1")));

  const PluginLoader::Result skipped = PluginLoader::loadFile(crashing);
  ASSERT_EQ(skipped.failures.size(), 1u);
  EXPECT_TRUE(skipped.failures.front().message.contains("crashed the viewer")) << qPrintable(skipped.failures.front().message);
  EXPECT_TRUE(skipped.failures.front().message.contains("--plugins-reset"));

  EXPECT_EQ(PluginLoader::resetDisabledPlugins(state.path()), QStringList{crashing});
  EXPECT_TRUE(PluginLoader::disabledPlugins(state.path()).isEmpty());
  EXPECT_DEATH(PluginLoader::loadFile(crashing), ""); // tried again
  PluginLoader::guardLoading(QString());               // unguarded again for the other tests
}

// A folder of many plug-ins, each its own library: every one registers, under its own name, and
// nothing is reported. (The time per file is the benchmark's business: bench/gui.)
TEST(PluginLoader, FolderOfManyPluginsRegistersEachOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray library = readAll(ZAVORA_BOUNDARY_NAMED);
  ASSERT_FALSE(library.isEmpty());
  const int count = 300;
  QSet<QString> expected;
  for (int i = 0; i < count; ++i) {
    const QByteArray name = "ZVR-BOUNDARY-MANYPL-" + QByteArray::number(i).rightJustified(6, '0');
    ASSERT_TRUE(writeNamedCopy(library, name, dir.filePath(QStringLiteral("libmany%1.so").arg(i))));
    expected.insert(QString::fromLatin1(name));
  }
  const PluginLoader::Result result = PluginLoader::loadDirectory(dir.path());
  EXPECT_TRUE(result.failures.empty()) << (result.failures.empty() ? "" : qPrintable(result.failures.front().message));
  EXPECT_EQ(result.loadedFiles.size(), count);
  EXPECT_EQ(result.registeredPlugins.size(), count);
  EXPECT_EQ(QSet<QString>(result.registeredPlugins.begin(), result.registeredPlugins.end()), expected);
  for (const QString& name : expected) EXPECT_TRUE(PluginLister::instance()->pluginExists(name.toStdString()));
}

} // namespace
} // namespace zvr::test
