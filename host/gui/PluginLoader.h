#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zvr {

/// Opens plug-in libraries so that their static initialisers register their factories with the
/// PluginLister.
///
/// A library is opened once and never closed (its factories must outlive every object they
/// made). Symbols are resolved when the library is opened, so a library with a missing symbol
/// fails here, not later. A file that cannot be opened, or that opens but registers no plug-in,
/// is reported with qWarning() and in the result, and skipped; nothing else happens to it. A
/// file this loader has already opened is skipped silently (it is in neither list).
class PluginLoader {
public:
  struct Failure {
    QString file;    // absolute path
    QString message; // human-readable, e.g. the loader's error text
  };
  struct Result {
    QStringList loadedFiles;           // libraries that registered at least one plug-in
    QStringList registeredPlugins;     // names of the plug-ins they registered, in order
    std::vector<Failure> failures;
  };

  /// `<folder of the running executable>/plugins`.
  static QString defaultPluginDirectory();

  /// Opens every shared library (`*.so`) of `directory`, in name order. A missing folder is
  /// reported as one failure. Linear in the number of files.
  static Result loadDirectory(const QString& directory);
  /// Opens one library; see the class comment.
  static Result loadFile(const QString& file);
  /// Loads each folder in turn and merges the results.
  static Result loadDirectories(const QStringList& directories);
  /// A one-line summary such as "3 plug-ins loaded; 1 file skipped (see the log)".
  static QString summary(const Result& result);
};

} // namespace zvr
