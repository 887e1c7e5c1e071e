/*
 * Wraps one libpq connection from connect to close. The statements of execute(), begin(),
 * beginReadOnly() and commit() go through run(), while rollback() talks to libpq directly. A
 * failed run() leaves the SQLSTATE, if there is one, in lastState, which lost() combines with the
 * connection's status to tell a broken link from a refused statement. Errors are cut to one line
 * and carry the URI in its shown form.
 */
#include "host/db/DatabaseConnection.h"

#include <libpq-fe.h>

namespace zvr::db {

namespace {

// Cuts at the first newline, then strips trailing blanks, the severity prefix and leading blanks:
// "ERROR:  no such table\nLINE 1" becomes "no such table". The prefix takes one space with it, so
// the second one is left for the last loop.
std::string firstLine(std::string text) {
  const size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  if (text.compare(0, 7, "ERROR: ") == 0) text.erase(0, 7);
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

} // namespace

void ResultDeleter::operator()(PGresult* result) const { PQclear(result); }

// The cancel handle is taken up front, so that cancel() can work from another thread without
// touching the connection in use. It may be null, which cancel() reports.
DatabaseConnection::DatabaseConnection(PGconn* c, DatabaseLocation l)
    : connection(c), canceller(PQgetCancel(c)), location(std::move(l)) {}

DatabaseConnection::~DatabaseConnection() {
  if (canceller != nullptr) PQfreeCancel(canceller);
  PQfinish(connection);
}

std::unique_ptr<DatabaseConnection> DatabaseConnection::open(const DatabaseLocation& location, std::string& error) {
  // A network that has gone must fail a connect or a statement in seconds (so that the viewer can
  // say so and try again), not after the system's defaults of minutes or hours; the URI's own
  // settings, expanded after these, win.
  const char* const keywords[] = {"connect_timeout", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                  "dbname", nullptr};
  // Paired with the keywords by position: ten seconds to connect, then a first keepalive probe
  // after ten idle seconds, one every five after that, and three unanswered ones end the link, so
  // a dead idle link is noticed after about 25 seconds.
  const char* const values[] = {"10", "10", "5", "3", location.connectionUri.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keywords, values, 1);
  if (c == nullptr) {
    error = "cannot connect to " + location.shownUri + ": out of memory";
    return nullptr;
  }
  if (PQstatus(c) != CONNECTION_OK) {
    error = "cannot connect to " + location.shownUri + ": " +
            withoutPasswords(firstLine(PQerrorMessage(c)), location.connectionUri);
    // A failed connect still hands back a PGconn, which has to be freed here, after its message
    // has been read.
    PQfinish(c);
    return nullptr;
  }
  // The server's notices ("table does not exist, skipping") are not for the user of a command.
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<DatabaseConnection>(new DatabaseConnection(c, location));
}

std::string DatabaseConnection::lastError() const {
  return location.shownUri + ": " + withoutPasswords(firstLine(PQerrorMessage(connection)), location.connectionUri);
}

bool DatabaseConnection::lost() const {
  if (PQstatus(connection) == CONNECTION_BAD) return true;
  return lastState.compare(0, 2, "08") == 0 || lastState == "57P01" || lastState == "57P02" || lastState == "57P03";
}

Result DatabaseConnection::run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters,
                               std::string& error, bool binaryResult) {
  lastState.clear();
  std::vector<const char*> values;
  values.reserve(parameters.size());
  // The pointers borrow from `parameters`, which outlives the call; a null pointer is how libpq
  // takes NULL, as distinct from an empty string.
  for (const auto& p : parameters) values.push_back(p ? p->c_str() : nullptr);
  Result result(PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.empty() ? nullptr : values.data(), nullptr, nullptr, binaryResult ? 1 : 0));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    // libpq gives no result at all when, for example, the statement could not be sent. The message
    // then comes from the connection and lastState stays empty, leaving lost() to go by the
    // connection's status.
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    lastState = state ? state : "";
    error = result ? location.shownUri + ": " + firstLine(PQresultErrorMessage(result.get())) : lastError();
    return nullptr;
  }
  return result;
}

bool DatabaseConnection::execute(const std::string& sql, std::string& error,
                                 const std::vector<std::optional<std::string>>& parameters) {
  return run(sql, parameters, error) != nullptr;
}

bool DatabaseConnection::beginReadOnly(std::string& error) {
  return execute("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY", error);
}

bool DatabaseConnection::begin(std::string& error) { return execute("BEGIN", error); }

bool DatabaseConnection::commit(std::string& error) { return execute("COMMIT", error); }

void DatabaseConnection::rollback() {
  // Outside a transaction a ROLLBACK would just draw a warning. Going past run() leaves lastState
  // as it was, so lost() still answers for the statement that failed before.
  if (PQtransactionStatus(connection) == PQTRANS_IDLE) return;
  PGresult* r = PQexec(connection, "ROLLBACK");
  PQclear(r);
}

std::string DatabaseConnection::quoteIdentifier(const std::string& name, std::string& error) const {
  char* quoted = PQescapeIdentifier(connection, name.c_str(), name.size());
  if (quoted == nullptr) {
    error = lastError();
    return std::string();
  }
  std::string text(quoted);
  PQfreemem(quoted);
  return text;
}

bool DatabaseConnection::cancel(std::string& error) {
  char buffer[256] = {0};
  // Success means the request was sent, not that a statement was stopped; on failure PQcancel
  // writes its reason into the buffer.
  if (canceller != nullptr && PQcancel(canceller, buffer, sizeof(buffer))) return true;
  error = location.shownUri + ": cannot cancel the query: " + (canceller ? firstLine(buffer) : std::string("no cancel handle"));
  return false;
}

} // namespace zvr::db
