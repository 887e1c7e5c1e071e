#pragma once

#include <string>

namespace zvr::db {

/// Where a graph lives in a database: `postgresql://[user[:password]@]host[:port]/database?graph=NAME`
/// (or `postgres://`). The `graph` parameter is ours; everything else is libpq's URI, handed to
/// it as written (so passwords, service names and other settings come from libpq's usual sources:
/// the URI itself, the password file, the service file, the environment).
struct DatabaseLocation {
  std::string connectionUri; ///< the URI without the graph parameter, for libpq
  std::string graph;         ///< the graph's name (percent-decoded), empty when the URI names none
  std::string shownUri;      ///< the URI for messages: the password (in the user part or as a
                             ///< parameter) left out
};

/// Whether `text` is a database URI rather than a file name: it starts with "postgresql://" or
/// "postgres://".
bool isDatabaseUri(const std::string& text);

/// Reads `uri` into `location`. Fails, with one line in `error` that shows the URI without its
/// password, when it is not a database URI, when libpq cannot read what is left after taking out
/// the graph parameter, or when the graph parameter is given twice. Linear in the URI's length.
bool parseDatabaseLocation(const std::string& uri, DatabaseLocation& location, std::string& error);

/// `uri` with any password taken out ("postgresql://ann:secret@h/db" -> "postgresql://ann@h/db",
/// "...?password=secret&x=1" -> "...?x=1"). Works on malformed URIs too.
std::string uriWithoutPassword(const std::string& uri);

/// `message` with every password of `uri` replaced by "***" (and any URI in it shown without its
/// password): for passing on what libpq says about a connection.
std::string withoutPasswords(std::string message, const std::string& uri);

} // namespace zvr::db
