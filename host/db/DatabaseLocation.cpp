/*
 * Splits a database URI into the part libpq gets, the graph name and a form for messages.
 * parseDatabaseLocation builds the shown form first, so that its errors can use it, then takes the
 * graph parameter out and has libpq parse the remainder without connecting. withoutPasswords works
 * the other way, on text that comes back from libpq, by searching it for the passwords found in
 * the URI.
 */
#include "host/db/DatabaseLocation.h"

#include <QByteArray>
#include <libpq-fe.h>

#include <vector>

namespace zvr::db {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0; }

// Empty pieces are kept: "a&&b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Percent-decoding as libpq decodes its URIs ('+' stays '+').
std::string decoded(const std::string& text) {
  return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

// The name is decoded before it is compared, so "pass%77ord=x" counts as a password too. Without
// an '=' the whole parameter is the name.
std::string keyOf(const std::string& parameter) { return decoded(parameter.substr(0, parameter.find('='))); }

/// The passwords written in `uri` (its user part, its password parameters), raw and decoded, so
/// that a message quoting parts of the URI can have them taken out.
std::vector<std::string> passwordsIn(const std::string& uri) {
  std::vector<std::string> passwords;
  const size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return passwords;
  size_t authorityEnd = uri.find_first_of("/?", scheme + 3);
  if (authorityEnd == std::string::npos) authorityEnd = uri.size();
  const std::string authority = uri.substr(scheme + 3, authorityEnd - scheme - 3);
  // The last '@' ends the user part, so a bare '@' inside a password stays in it: "ann:p@ss@h"
  // yields "p@ss".
  const size_t at = authority.rfind('@');
  // The colon must come before the '@': in "ann@h:5432" it stands at 5 and the '@' at 3, so the
  // port is not taken for a password.
  if (at != std::string::npos && authority.find(':') < at) passwords.push_back(authority.substr(authority.find(':') + 1, at - authority.find(':') - 1));
  const size_t query = uri.find('?');
  if (query != std::string::npos)
    for (const std::string& parameter : split(uri.substr(query + 1), '&'))
      if (keyOf(parameter) == "password" && parameter.find('=') != std::string::npos) passwords.push_back(parameter.substr(parameter.find('=') + 1));
  // The count is fixed first because the loop appends to the vector it reads. A raw "p%40ss" gains
  // the entry "p@ss", since a message may quote either form.
  const size_t raw = passwords.size();
  for (size_t i = 0; i < raw; ++i) passwords.push_back(decoded(passwords[i]));
  return passwords;
}

} // namespace

std::string withoutPasswords(std::string message, const std::string& uri) {
  message = uriWithoutPassword(message);
  for (const std::string& password : passwordsIn(uri)) {
    // An empty password, as in "ann:@h", would match at the same place again and again, and the
    // loop below would not end.
    if (password.empty()) continue;
    for (size_t at = message.find(password); at != std::string::npos; at = message.find(password, at))
      message.replace(at, password.size(), "***");
  }
  return message;
}

bool isDatabaseUri(const std::string& text) { return startsWith(text, "postgresql://") || startsWith(text, "postgres://"); }

std::string uriWithoutPassword(const std::string& uri) {
  const size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  const size_t authorityStart = scheme + 3;
  size_t authorityEnd = uri.find_first_of("/?", authorityStart);
  if (authorityEnd == std::string::npos) authorityEnd = uri.size();
  std::string shown = uri.substr(0, authorityStart);
  const std::string authority = uri.substr(authorityStart, authorityEnd - authorityStart);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    const std::string user = authority.substr(0, at);
    // The second piece starts at the '@' itself: "ann:secret@h:5432" becomes "ann" plus "@h:5432".
    // A user part without a colon is kept whole.
    shown += user.substr(0, user.find(':')) + authority.substr(at);
  } else {
    shown += authority;
  }
  const std::string rest = uri.substr(authorityEnd);
  const size_t query = rest.find('?');
  shown += rest.substr(0, query);
  if (query == std::string::npos) return shown;
  std::string kept;
  for (const std::string& parameter : split(rest.substr(query + 1), '&'))
    if (keyOf(parameter) != "password") kept += (kept.empty() ? "" : "&") + parameter;
  // The '?' returns only if a parameter is left: "?password=s" disappears entirely, while
  // "?password=s&x=1" becomes "?x=1".
  if (!kept.empty()) shown += "?" + kept;
  return shown;
}

bool parseDatabaseLocation(const std::string& uri, DatabaseLocation& location, std::string& error) {
  // Cleared first, so that a reused location keeps nothing of an earlier URI.
  location = DatabaseLocation();
  location.shownUri = uriWithoutPassword(uri);
  if (!isDatabaseUri(uri)) {
    error = location.shownUri + ": not a database URI (postgresql://[user@]host[:port]/database?graph=NAME)";
    return false;
  }
  const size_t query = uri.find('?');
  location.connectionUri = uri.substr(0, query);
  bool graphSeen = false;
  if (query != std::string::npos) {
    std::string kept;
    for (const std::string& parameter : split(uri.substr(query + 1), '&')) {
      // libpq refuses URI parameters it does not know, so this one must not reach it. The others
      // are passed on undecoded, as libpq does its own decoding.
      if (keyOf(parameter) != "graph") {
        kept += (kept.empty() ? "" : "&") + parameter;
        continue;
      }
      // A flag, not a test for an empty name, so that "graph=&graph=a" is still refused as a
      // repeat.
      if (graphSeen) {
        error = location.shownUri + ": the graph parameter is given twice";
        return false;
      }
      graphSeen = true;
      const size_t equals = parameter.find('=');
      // A bare "graph" and "graph=" both give the empty name, the same as a URI without the
      // parameter.
      location.graph = equals == std::string::npos ? std::string() : decoded(parameter.substr(equals + 1));
    }
    if (!kept.empty()) location.connectionUri += "?" + kept;
  }
  // libpq's own reading of what is left, so that a malformed URI is refused before any connection.
  char* parseError = nullptr;
  PQconninfoOption* options = PQconninfoParse(location.connectionUri.c_str(), &parseError);
  if (options == nullptr) {
    // The message is libpq's allocation and may be null, for instance when memory runs out; it is
    // copied before being freed.
    std::string reason = parseError != nullptr ? parseError : "cannot read it";
    if (parseError != nullptr) PQfreemem(parseError);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    // libpq quotes the URI in some messages: show ours, without the password, instead.
    error = location.shownUri + ": malformed database URI (" + withoutPasswords(reason, uri) + ")";
    return false;
  }
  PQconninfoFree(options);
  return true;
}

} // namespace zvr::db
