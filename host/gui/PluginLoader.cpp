#include "host/gui/PluginLoader.h"

#include "host/core/PluginLister.h"
#include "host/gui/internal/PluginFileCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <map>

namespace zvr {

QString PluginLoader::defaultPluginDirectory() {
  return QDir(QCoreApplication::applicationDirPath()).filePath("plugins");
}

PluginLoader::Result PluginLoader::loadFile(const QString& file) {
  Result result;
  const QString path = QFileInfo(file).absoluteFilePath();
  auto fail = [&result, &path](const QString& message) {
    qWarning("zavora: plug-in %s skipped: %s", qPrintable(path), qPrintable(message));
    result.failures.push_back({path, message});
  };

  // Opening a library twice would run nothing new; a second request is neither a success nor
  // a failure.
  static QStringList openedFiles;
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (!canonical.isEmpty() && openedFiles.contains(canonical)) return result;

  // What the dynamic loader cannot take safely (a truncated file would kill the process inside
  // it) is refused before it sees the file.
  const QString problem = internal::pluginFileProblem(path);
  if (!problem.isEmpty()) {
    fail(problem);
    return result;
  }

  // A copy of a library already opened would register nothing (its plug-in names are taken):
  // name the file it copies instead. Libraries are small; hashing one costs a read of it.
  static std::map<QByteArray, QString> openedContents;
  QByteArray digest;
  {
    QFile content(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (content.open(QIODevice::ReadOnly) && hash.addData(&content)) digest = hash.result();
  }
  if (!digest.isEmpty()) {
    const auto copied = openedContents.find(digest);
    if (copied != openedContents.end()) {
      fail(QStringLiteral("a duplicate of %1, which is already loaded").arg(copied->second));
      return result;
    }
  }

  PluginLister* lister = PluginLister::instance();
  const std::vector<std::string> before = lister->availablePlugins();

  // Resolve every symbol now: a missing one must fail here, not when first called.
  QLibrary library(path);
  library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  if (!library.load()) {
    fail(library.errorString());
    return result;
  }
  openedFiles << canonical;
  if (!digest.isEmpty()) openedContents.emplace(digest, path);
  // The library stays loaded: its factories must outlive the objects they made. QLibrary's
  // destructor does not unload it.

  const std::vector<std::string> after = lister->availablePlugins();
  for (const std::string& name : after)
    if (std::find(before.begin(), before.end(), name) == before.end())
      result.registeredPlugins << QString::fromStdString(name);
  if (result.registeredPlugins.isEmpty()) {
    fail(QStringLiteral("the library registers no plug-in (none, or only names another file registered)"));
    return result;
  }
  result.loadedFiles << path;
  return result;
}

PluginLoader::Result PluginLoader::loadDirectory(const QString& directory) {
  Result result;
  const QFileInfo folder(directory);
  const QString path = folder.absoluteFilePath();
  if (!folder.isDir()) {
    // One library named instead of a folder: loaded alone, or refused by loadFile() with the reason.
    if (folder.exists()) return loadFile(path);
    const QString message = QStringLiteral("no such folder or file");
    qWarning("zavora: plug-in folder %s skipped: %s", qPrintable(path), qPrintable(message));
    result.failures.push_back({path, message});
    return result;
  }
  // Every entry named *.so, whatever it is: links, folders and special files are reported by
  // loadFile() rather than passed over without a word.
  const QFileInfoList files =
      QDir(directory).entryInfoList({"*.so"}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& info : files) {
    Result one = loadFile(info.absoluteFilePath());
    result.loadedFiles << one.loadedFiles;
    result.registeredPlugins << one.registeredPlugins;
    result.failures.insert(result.failures.end(), one.failures.begin(), one.failures.end());
  }
  return result;
}

PluginLoader::Result PluginLoader::loadDirectories(const QStringList& directories) {
  Result result;
  for (const QString& directory : directories) {
    Result one = loadDirectory(directory);
    result.loadedFiles << one.loadedFiles;
    result.registeredPlugins << one.registeredPlugins;
    result.failures.insert(result.failures.end(), one.failures.begin(), one.failures.end());
  }
  return result;
}

QString PluginLoader::summary(const Result& result) {
  QString text = QStringLiteral("%1 plug-in(s) loaded from %2 file(s)")
                     .arg(result.registeredPlugins.size())
                     .arg(result.loadedFiles.size());
  if (!result.failures.empty()) {
    QStringList names;
    for (const Failure& failure : result.failures)
      names << QFileInfo(failure.file).fileName();
    text += QStringLiteral("; %1 skipped: %2 (see the log)").arg(result.failures.size()).arg(names.join(", "));
  }
  return text;
}

} // namespace zvr
