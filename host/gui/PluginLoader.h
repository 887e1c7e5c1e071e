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
/// fails here, not later. Before a file is opened its entry and ELF structure are checked: a
/// dangling link, a link loop, a folder, a FIFO or device, a file that is not a shared library of
/// this machine, or one truncated (headers or segments past its end) is refused with the reason,
/// never handed to the dynamic loader. A byte-for-byte copy of a library already opened from
/// another path is refused as "a duplicate of" that file. A file that cannot be opened, or that
/// opens but registers no plug-in, is reported too. Every refusal goes to qWarning() and into
/// the result, and the file is skipped; nothing else happens to it. A file this loader has
/// already opened (the same file, by its canonical path) is skipped silently (it is in neither list).
///
/// A library's plug-ins are registered only after it has loaded and only when every one of them
/// was built against this release and plug-in interface (PluginBuildStamp); otherwise none is,
/// and the failure names both releases. An exception thrown while a plug-in registers (its
/// constructor, its information) is reported and that plug-in skipped. One that escapes a
/// library's static initialisers cannot be caught (the system's loader ends the process): it is
/// named on the way out, and guardLoading() skips the library from the next start on.
///
/// Loading is linear in the number of files and in their sizes.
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

  /// Opens every entry named `*.so` of `directory`, in name order (see the class comment for
  /// what is refused). `directory` may also name one library file, which is then loaded alone.
  /// A missing folder is reported as one failure. Linear in the number of files and their sizes
  /// (each is read once to find copies).
  static Result loadDirectory(const QString& directory);
  /// Opens one library; see the class comment.
  static Result loadFile(const QString& file);
  /// Loads each folder in turn and merges the results.
  static Result loadDirectories(const QStringList& directories);
  /// Makes the loads of this process survive a plug-in that kills it while it loads (the viewer
  /// calls it once, before loading). Before a library is opened, its path is written to a
  /// marker of this process in `stateFolder`, removed once the library is loaded or refused. A
  /// marker whose process is gone names the library that killed it: the library joins the
  /// folder's list of disabled plug-ins, which every later load skips with a failure saying
  /// so, until resetDisabledPlugins(). Returns false (with a warning) when the folder cannot be
  /// written; loads then go unguarded. An empty `stateFolder` turns the guard off.
  static bool guardLoading(const QString& stateFolder);
  /// The libraries `stateFolder` lists as disabled (canonical paths).
  static QStringList disabledPlugins(const QString& stateFolder);
  /// Empties that list, so that the next start tries them again; returns what it held.
  static QStringList resetDisabledPlugins(const QString& stateFolder);

  /// A one-line summary such as "3 plug-ins loaded; 1 file skipped (see the log)".
  static QString summary(const Result& result);
};

} // namespace zvr
