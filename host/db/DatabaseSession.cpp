/*
 * Keeps one connection open between fetches and runs the caller's work on it in a read-only
 * transaction. explore() connects on demand and afterwards either rolls back or drops a broken
 * link. linkGuard covers replacing the connection, so that cancel() can use it from another
 * thread; explore() reads it without that lock, so its calls must not overlap. guard covers the
 * halted flag and the count of opens. stop() sets the flag without interrupting a running query.
 */
#include "host/db/DatabaseSession.h"

#include "host/db/DatabaseConnection.h"

#include <libpq-fe.h>

#include <future>
#include <thread>

namespace zvr::db {

namespace {

bool broken(const DatabaseConnection& c) { return PQstatus(c.handle()) == CONNECTION_BAD; }

} // namespace

DatabaseSession::DatabaseSession(DatabaseLocation l, GraphTables t) : location(std::move(l)), tables(std::move(t)) {}

DatabaseSession::~DatabaseSession() = default;

bool DatabaseSession::open(std::string& error, bool& lost) {
  // Connecting may take up to the connect timeout: cancel() must not wait for it meanwhile.
  std::unique_ptr<DatabaseConnection> fresh = DatabaseConnection::open(location, error);
  // Only a failed connect counts as lost here; a name that cannot be quoted, or a stopped session,
  // leaves it false.
  lost = !fresh;
  if (!fresh) return false;
  QuotedGraphTables q;
  if (!q.quote(*fresh, tables, error)) return false;
  {
    std::lock_guard<std::mutex> lock(guard);
    // stop() may have come while connecting: the new connection then closes on return and is not
    // counted.
    if (halted) {
      error = location.shownUri + ": closed";
      return false;
    }
    ++opens;
  }
  std::lock_guard<std::mutex> lock(linkGuard);
  connection = std::move(fresh);
  quoted = std::move(q);
  return true;
}

void DatabaseSession::drop() {
  // Declared before the lock and so destroyed after it: the connection closes once linkGuard is
  // free, and cancel() does not wait for that.
  std::unique_ptr<DatabaseConnection> gone;
  std::lock_guard<std::mutex> lock(linkGuard);
  gone = std::move(connection);
}

bool DatabaseSession::explore(const Work& work, std::string& error, bool& lost) {
  lost = false;
  if (stopped()) {
    error = location.shownUri + ": closed";
    return false;
  }
  // At most two rounds: `kept` can be true in the first alone, so a link opened during this call
  // gets no second try.
  for (bool kept = connection != nullptr;; kept = false) {
    if (!connection && !open(error, lost)) return false;
    if (connection->beginReadOnly(error)) break;
    lost = connection->lost();
    if (!broken(*connection)) {
      connection->rollback();
      return false;
    }
    drop();
    if (!kept) return false;
    // The kept session went while idle: a new one at once, the user sees nothing of it.
  }
  lost = false;
  const bool ok = work(*connection, quoted, error);
  // Asked before the drop below, which leaves no connection to ask.
  if (!ok) lost = connection->lost();
  if (broken(*connection)) drop();
  else connection->rollback(); // read-only: nothing to keep; the session stays for the next fetch
  return ok;
}

bool DatabaseSession::cancel(std::string& error) {
  std::lock_guard<std::mutex> lock(linkGuard);
  // Without a connection there is nothing to cancel, which counts as success.
  return connection == nullptr || connection->cancel(error);
}

void DatabaseSession::stop() {
  std::lock_guard<std::mutex> lock(guard);
  halted = true;
}

bool DatabaseSession::stopped() const {
  std::lock_guard<std::mutex> lock(guard);
  return halted;
}

unsigned int DatabaseSession::opened() const {
  std::lock_guard<std::mutex> lock(guard);
  return opens;
}

bool cancelWithin(const std::shared_ptr<DatabaseSession>& session, std::chrono::milliseconds limit) {
  auto sent = std::make_shared<std::promise<bool>>();
  std::future<bool> outcome = sent->get_future();
  // The detached thread shares ownership of the session and the promise, so both outlive a caller
  // that stops waiting. After a timeout the result is false, though the request may still go out.
  std::thread([session, sent] {
    std::string ignored;
    sent->set_value(session->cancel(ignored));
  }).detach();
  return outcome.wait_for(limit) == std::future_status::ready && outcome.get();
}

} // namespace zvr::db
