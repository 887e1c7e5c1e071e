#pragma once

// `zavora view URI --center NAME`: the viewer on a graph kept in a database, showing only a
// neighbourhood fetched from it.
#include <QString>

#include <string>

class QCommandLineParser;

namespace zavora {

class MainWindow;

/// Adds `zavora view`'s options for a database URI: --distance D (the rings fetched, default 3),
/// --direction out|in|all (which edges they follow, default all) and the table options
/// (addDatabaseOptions).
void addDatabaseViewOptions(QCommandLineParser& parser);

/// Fetches the neighbourhood of --center in the graph at `uri` off the GUI thread (a progress
/// dialog with Cancel appears after half a second over `window`; Cancel asks the server to stop
/// the statement running), lays it out and shows it in `window`: only what was fetched, so the
/// highlighter's wheel widens it up to --distance. False with one line in `error` (a bad URI or
/// option, a server that fails, an unknown centre, a cancel); `window` then keeps what it showed.
bool openDatabaseNeighborhood(MainWindow& window, const std::string& uri, const QCommandLineParser& parser,
                              const QString& layoutEngine, QString& error);

} // namespace zavora
