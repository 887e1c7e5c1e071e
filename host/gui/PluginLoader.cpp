#include "host/gui/PluginLoader.h"

#include "host/core/PluginLister.h"
#include "host/gui/internal/PluginFileCheck.h"

#include <absl/hash/hash.h>
#include <absl/strings/string_view.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unordered_map>

#include <signal.h>

namespace zvr {

QString PluginLoader::defaultPluginDirectory() {
  return QDir(QCoreApplication::applicationDirPath()).filePath("plugins");
}

namespace {

const char* const DISABLED_LIST = "disabled-plugins";
const char* const MARKER_PREFIX = "loading-";

/// The guard of this process (PluginLoader::guardLoading): its folder, the disabled libraries.
struct LoadGuard {
  QString folder; // empty: unguarded
  QSet<QString> disabled;
  QString marker() const { return QDir(folder).filePath(MARKER_PREFIX + QString::number(QCoreApplication::applicationPid())); }
};

LoadGuard& guard() {
  static LoadGuard state;
  return state;
}

QStringList readDisabled(const QString& folder) {
  QFile list(QDir(folder).filePath(DISABLED_LIST));
  QStringList files;
  QSet<QString> seen;
  if (list.open(QIODevice::ReadOnly))
    for (const QByteArray& line : list.readAll().split('\n')) {
      const QString file = QFile::decodeName(line);
      if (!file.isEmpty() && !seen.contains(file)) {
        seen.insert(file);
        files << file;
      }
    }
  return files;
}

// The library being opened, for the message of an exception that ends the process there (the
// system's loader either cannot pass it on, or passes it on with its lock still taken).
QString openingLibrary;

[[noreturn]] void reportEscapedException() {
  QString what = QStringLiteral("an exception");
  try {
    if (std::current_exception()) std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    what = QStringLiteral("the exception \"%1\"").arg(QString::fromLocal8Bit(e.what()));
  } catch (...) {
  }
  std::fprintf(stderr, "zavora: plug-in %s threw %s from its static initialisers while it was opened; the viewer "
                       "cannot go on%s\n",
               qPrintable(openingLibrary), qPrintable(what),
               guard().folder.isEmpty() ? "" : " (the plug-in is skipped from the next start on)");
  std::abort();
}

/// Why a library built with `stamp` must not be registered here, or "".
QString stampProblem(const PluginBuildStamp& stamp) {
  const QString release = QString::fromUtf8(stamp.release ? stamp.release : "");
  if (release == QLatin1String(ZAVORA_RELEASE) && stamp.pluginInterface == ZAVORA_PLUGIN_INTERFACE) return QString();
  return QStringLiteral("built against release %1 (plug-in interface %2), but this viewer is release %3 (plug-in "
                        "interface %4)")
      .arg(release.isEmpty() ? QStringLiteral("(none)") : release)
      .arg(stamp.pluginInterface)
      .arg(QLatin1String(ZAVORA_RELEASE))
      .arg(ZAVORA_PLUGIN_INTERFACE);
}

QString exceptionText(const char* what) {
  return what ? QStringLiteral("threw \"%1\" while registering; skipped").arg(QString::fromLocal8Bit(what))
              : QStringLiteral("threw an exception while registering; skipped");
}

} // namespace

bool PluginLoader::guardLoading(const QString& stateFolder) {
  LoadGuard& state = guard();
  state = LoadGuard();
  if (stateFolder.isEmpty()) return true;
  QDir folder(stateFolder);
  if (!folder.mkpath(".")) {
    qWarning("zavora: cannot write the plug-in state folder %s: plug-ins load unguarded", qPrintable(stateFolder));
    return false;
  }
  // A marker of a process that is gone: that process died opening the library it names.
  QFile list(folder.filePath(DISABLED_LIST));
  for (const QString& name : folder.entryList({QString(MARKER_PREFIX) + "*"}, QDir::Files | QDir::Hidden)) {
    bool number = false;
    const qint64 pid = name.mid(int(std::strlen(MARKER_PREFIX))).toLongLong(&number);
    if (!number || pid == QCoreApplication::applicationPid() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)) {
      QFile marker(folder.filePath(name));
      const QByteArray library = marker.open(QIODevice::ReadOnly) ? marker.readAll().trimmed() : QByteArray();
      marker.close();
      if (!library.isEmpty() && list.open(QIODevice::Append)) {
        list.write(library + '\n');
        list.close();
        qWarning("zavora: plug-in %s crashed the viewer at an earlier start; it is skipped until --plugins-reset",
                 library.constData());
      }
      marker.remove();
    }
  }
  state.folder = folder.absolutePath();
  for (const QString& file : readDisabled(state.folder)) state.disabled.insert(file);
  return true;
}

QStringList PluginLoader::disabledPlugins(const QString& stateFolder) { return readDisabled(stateFolder); }

QStringList PluginLoader::resetDisabledPlugins(const QString& stateFolder) {
  const QStringList files = readDisabled(stateFolder);
  QFile::remove(QDir(stateFolder).filePath(DISABLED_LIST));
  if (!guard().folder.isEmpty() && QDir(guard().folder) == QDir(stateFolder)) guard().disabled.clear();
  return files;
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
  static QSet<QString> openedFiles;
  // Opened but refused (built against another release): refused again, without reopening.
  static QHash<QString, QString> refusedOpenedFiles;
  const QString canonical = QFileInfo(path).canonicalFilePath();
  const auto refused = refusedOpenedFiles.constFind(canonical);
  if (refused != refusedOpenedFiles.constEnd()) {
    fail(refused.value());
    return result;
  }
  if (!canonical.isEmpty() && openedFiles.contains(canonical)) return result;
  const LoadGuard& state = guard();
  if (!canonical.isEmpty() && state.disabled.contains(canonical)) {
    fail(QStringLiteral("it crashed the viewer while loading at an earlier start; --plugins-reset tries it again"));
    return result;
  }

  // What the dynamic loader cannot take safely (a truncated file would kill the process inside
  // it) is refused before it sees the file.
  const QString problem = internal::pluginFileProblem(path);
  if (!problem.isEmpty()) {
    fail(problem);
    return result;
  }

  // A copy of a library already opened would register nothing (its plug-in names are taken):
  // name the file it copies instead. Found by a fast hash of the bytes and confirmed byte for
  // byte, so that a folder of thousands of libraries costs about one read of each.
  static std::unordered_multimap<size_t, QString> openedContents;
  QByteArray bytes;
  {
    QFile content(path);
    if (content.open(QIODevice::ReadOnly)) bytes = content.readAll();
  }
  const size_t digest = absl::Hash<absl::string_view>()(absl::string_view(bytes.constData(), size_t(bytes.size())));
  const auto sameHash = openedContents.equal_range(digest);
  for (auto it = sameHash.first; !bytes.isEmpty() && it != sameHash.second; ++it) {
    QFile other(it->second);
    if (other.open(QIODevice::ReadOnly) && other.size() == bytes.size() && other.readAll() == bytes) {
      fail(QStringLiteral("a duplicate of %1, which is already loaded").arg(it->second));
      return result;
    }
  }

  // The marker names the library should the process die before it is removed.
  QFile marker(state.folder.isEmpty() ? QString() : state.marker());
  if (!state.folder.isEmpty() && marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    marker.write(QFile::encodeName(canonical.isEmpty() ? path : canonical));
    marker.close();
  }
  struct MarkerRemoval {
    QFile& marker;
    ~MarkerRemoval() {
      if (!marker.fileName().isEmpty()) marker.remove();
    }
  } removeMarker{marker};

  // Resolve every symbol now: a missing one must fail here, not when first called. The
  // library's factories are only held while it opens: none of its plug-ins' code runs there.
  PluginLister* lister = PluginLister::instance();
  QLibrary library(path);
  library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  lister->holdRegistrations();
  openingLibrary = path;
  const std::terminate_handler previousHandler = std::set_terminate(reportEscapedException);
  bool loaded = false;
  try {
    loaded = library.load();
  } catch (...) {
    // Caught, it would leave the system loader's lock taken: the next library opened by another
    // thread would hang the viewer. Named, and the guard skips the library from the next start.
    reportEscapedException();
  }
  std::set_terminate(previousHandler);
  std::vector<HeldRegistration> held = lister->takeHeldRegistrations();
  if (!loaded) {
    fail(library.errorString());
    return result;
  }
  openedFiles.insert(canonical);
  if (!bytes.isEmpty()) openedContents.emplace(digest, path);
  bytes.clear();
  // The library stays loaded: its factories must outlive the objects they made. QLibrary's
  // destructor does not unload it.

  for (const HeldRegistration& registration : held) {
    const QString stamp = stampProblem(registration.stamp);
    if (!stamp.isEmpty()) {
      refusedOpenedFiles.insert(canonical, stamp);
      fail(stamp);
      return result;
    }
  }
  for (const HeldRegistration& registration : held) {
    try {
      if (const PluginDescription* description = lister->registerPlugin(registration.factory, registration.stamp))
        result.registeredPlugins << QString::fromStdString(description->name);
    } catch (const std::exception& e) {
      fail(exceptionText(e.what()));
    } catch (...) {
      fail(exceptionText(nullptr));
    }
  }
  if (result.registeredPlugins.isEmpty()) {
    if (result.failures.empty())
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
