#pragma once

#include "host/db/DatabaseLocation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef struct pg_cancel PGcancel;

namespace zvr::db {

/// A query's result, freed with it.
struct ResultDeleter {
  void operator()(PGresult* result) const;
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

/// One open connection to a database server. Every statement that carries outside values sends
/// them as parameters (never spliced into the SQL), and every table or column name goes through
/// quoteIdentifier. Messages show the URI without its password. Not thread-safe, except cancel().
class DatabaseConnection {
public:
  /// Connects to `location` (libpq's URI rules; the password, when needed, from libpq's usual
  /// sources). Returns null with one line in `error`: "cannot connect to URI: reason", the URI
  /// without its password. Blocks until the server answers or libpq gives up.
  static std::unique_ptr<DatabaseConnection> open(const DatabaseLocation& location, std::string& error);
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;

  /// Runs `sql` with `parameters` ($1, $2, ...; nullopt is NULL), all as text. Returns the result,
  /// or null with "URI: message" in `error`. `binaryResult` asks for the columns in binary.
  Result run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters, std::string& error,
             bool binaryResult = false);
  /// run() for a statement that gives no rows; false with `error` on failure.
  bool execute(const std::string& sql, std::string& error,
               const std::vector<std::optional<std::string>>& parameters = {});

  /// Starts a read-only transaction on one snapshot (repeatable read), for exploring: every query
  /// until commit() or rollback() sees the same graph.
  bool beginReadOnly(std::string& error);
  /// Starts a read-write transaction.
  bool begin(std::string& error);
  bool commit(std::string& error);
  /// Ends the transaction in progress, if any, keeping nothing of it.
  void rollback();

  /// `name` as an SQL identifier, quoted (libpq's PQescapeIdentifier): quotes, semicolons and
  /// anything else in it stay part of the name. Empty with `error` when libpq refuses it (a name
  /// that is not valid text in the connection's encoding).
  std::string quoteIdentifier(const std::string& name, std::string& error) const;

  /// Asks the server to stop the statement running on this connection (libpq's PQcancel); that
  /// statement then fails with "canceling statement due to user request". Safe to call from any
  /// thread while another runs a statement; false with `error` when the request could not be sent.
  bool cancel(std::string& error);

  /// The URI for messages, without its password.
  const std::string& shownUri() const { return location.shownUri; }
  const DatabaseLocation& where() const { return location; }
  PGconn* handle() const { return connection; }
  /// The server's last message, first line only, in "URI: message" form.
  std::string lastError() const;
  /// Whether the last failure was the connection's rather than the statement's: the link to the
  /// server is broken, or the server reports one of its own links down (a foreign server, i.e. a
  /// shard, unreachable: SQLSTATE class 08) or that it is shutting down (57P01-57P03). Trying
  /// again later may then work.
  bool lost() const;

private:
  DatabaseConnection(PGconn* connection, DatabaseLocation location);
  PGconn* connection;
  PGcancel* canceller;
  DatabaseLocation location;
  std::string lastState; ///< the SQLSTATE of the last failed statement
};

} // namespace zvr::db
