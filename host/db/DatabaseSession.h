#pragma once

#include "host/db/DatabaseLocation.h"
#include "host/db/GraphTables.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zvr::db {

class DatabaseConnection;

/// One server session kept open between the read-only fetches of an explorer, so that opening it
/// (on a coordinator, its own postgres_fdw connections to every shard too, which the coordinator
/// then keeps across transactions: postgres_fdw.keep_connections) is paid once, not per fetch.
/// Each explore() is a transaction of its own (read-only, repeatable read) on that session.
///
/// The session opens at the first explore(). A kept session found gone when its transaction
/// starts (the server restarted, the administrator ended it, an idle timeout) is opened anew at
/// once, one time; any other loss is the caller's to retry (explore()'s `lost`). explore() runs on
/// one thread at a time; cancel() and stop() may come from any other.
class DatabaseSession {
public:
  /// What a fetch does inside the transaction; false with `error` when it fails.
  using Work = std::function<bool(DatabaseConnection& connection, const QuotedGraphTables& tables, std::string& error)>;

  DatabaseSession(DatabaseLocation location, GraphTables tables);
  ~DatabaseSession();
  DatabaseSession(const DatabaseSession&) = delete;
  DatabaseSession& operator=(const DatabaseSession&) = delete;

  /// Runs `work` in a read-only repeatable-read transaction on the kept session (opened first when
  /// there is none), then ends the transaction. False with `error` ("URI: reason", the URI without
  /// its password); `lost` then says whether the connection, or a shard behind it, failed rather
  /// than the statement (trying again later may work). After stop(), false at once.
  bool explore(const Work& work, std::string& error, bool& lost);

  /// Asks the server to stop the statement running in explore() (DatabaseConnection::cancel);
  /// true when nothing runs. Blocks while the request reaches the server, which on a network that
  /// has gone may be for ever: a thread that must not wait uses cancelWithin().
  bool cancel(std::string& error);
  /// Makes every later explore() fail at once; a statement running is left to cancel().
  void stop();
  bool stopped() const;

  /// Sessions opened so far: 1 while the first one lasts.
  unsigned int opened() const;
  const DatabaseLocation& where() const { return location; }
  const GraphTables& graphTables() const { return tables; }

private:
  /// Opens a new session; `lost` when the server could not be reached.
  bool open(std::string& error, bool& lost);
  void drop();

  const DatabaseLocation location;
  const GraphTables tables;
  mutable std::mutex guard; ///< for `halted` and `opens`
  std::mutex linkGuard;     ///< for `connection` as cancel() sees it (held while a cancel is sent)
  std::unique_ptr<DatabaseConnection> connection; ///< replaced only by the thread in explore()
  QuotedGraphTables quoted; ///< quoted by `connection` (its encoding)
  bool halted = false;
  unsigned int opens = 0;
};

/// `session`->cancel() that waits at most `limit` for the request to reach the server: the request
/// goes on from a thread of its own, which holds `session` until it is sent or fails. True when it
/// was sent within `limit`.
bool cancelWithin(const std::shared_ptr<DatabaseSession>& session, std::chrono::milliseconds limit);

} // namespace zvr::db
