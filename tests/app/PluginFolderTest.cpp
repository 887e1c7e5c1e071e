// The viewer given hostile plug-in folder entries (`zavora render --plugins ...`): each is named in
// the log with its reason and skipped, and the viewer goes on to save its picture. A truncated
// library used to kill it with SIGBUS inside the dynamic loader.
#include "tests/support/ZavoraRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace zvr::test {
namespace {

QByteArray highlighterPlugin() {
  const QStringList found = QDir(ZAVORA_PLUGIN_FOLDER).entryList({"libneighborhoodhighlighterinteractor*.so"}, QDir::Files);
  if (found.isEmpty()) return QByteArray();
  QFile file(QDir(ZAVORA_PLUGIN_FOLDER).filePath(found.front()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct FolderEntry {
  const char* label;
  const char* name;
  std::function<bool(const QDir& dir, const QString& path)> make;
  const char* reason; // part of the log line naming the entry
};

void PrintTo(const FolderEntry& entry, std::ostream* out) { *out << entry.label; }

const FolderEntry folderEntries[] = {
    {"TruncatedPlugin", "libcut.so",
     [](const QDir&, const QString& path) { const QByteArray p = highlighterPlugin(); return !p.isEmpty() && writeFile(path, p.left(p.size() / 3)); },
     "truncated"},
    {"DuplicateOfTheInstalledPlugin", "libcopy.so",
     [](const QDir&, const QString& path) { const QByteArray p = highlighterPlugin(); return !p.isEmpty() && writeFile(path, p); },
     "a duplicate of"},
    {"DanglingLink", "libdangling.so", [](const QDir& dir, const QString& path) { return QFile::link(dir.filePath("gone.so"), path); },
     "dangling symbolic link"},
    {"Folder", "libfolder.so", [](const QDir& dir, const QString& path) { return dir.mkdir(QFileInfo(path).fileName()); }, "a folder"},
    {"Fifo", "libfifo.so", [](const QDir&, const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
     "not a regular file"},
};

class PluginFolder : public ::testing::TestWithParam<FolderEntry> {};

TEST_P(PluginFolder, EntryIsReportedAndTheViewerGoesOn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString graph = dir.filePath("g.dot");
  ASSERT_TRUE(writeFile(graph, "digraph { a [pos=\"0,0\"]; b [pos=\"100,0\"]; a -> b }"));
  const QString plugins = dir.filePath("plugins");
  ASSERT_TRUE(QDir().mkpath(plugins));
  const FolderEntry& entry = GetParam();
  const QString path = QDir(plugins).filePath(entry.name);
  ASSERT_TRUE(entry.make(QDir(plugins), path)) << "cannot make " << qPrintable(path);
  const QString shot = dir.filePath("shot.png");

  // Once as a folder, once named directly (--plugins FILE), unless it is a folder itself.
  std::vector<QString> given{plugins};
  if (!QFileInfo(path).isDir() && QFileInfo::exists(path)) given.push_back(path);
  for (const QString& plugin : given) {
    QFile::remove(shot);
    const ZavoraRun run = runZavora({"render", graph, "--out", shot, "--plugins", plugin});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(plugin) << ": " << qPrintable(run.err);
    EXPECT_TRUE(QFile::exists(shot)) << qPrintable(plugin);
    bool named = false;
    for (const QString& line : run.err.split('\n'))
      named = named || (line.contains(entry.name) && line.contains(entry.reason));
    EXPECT_TRUE(named) << qPrintable(plugin) << ": " << qPrintable(run.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Viewer, PluginFolder, ::testing::ValuesIn(folderEntries),
                         [](const ::testing::TestParamInfo<FolderEntry>& info) { return std::string(info.param.label); });

} // namespace
} // namespace zvr::test
