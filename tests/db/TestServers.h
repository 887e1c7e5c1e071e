#pragma once

// The throw-away database servers of the database tests (scripts/db-test-cluster.sh): started
// once per test program by a GoogleTest environment, stopped after the last test (and by the
// script's watcher if the program dies first).
#include "host/db/DatabaseConnection.h"

#include <memory>
#include <string>

namespace zvr::test {

/// Where the servers listen; set while the environment runs.
struct TestServers {
  bool running = false;
  std::string skipReason;  ///< why the servers are not there (the server programs are missing)
  std::string scratch;     ///< the folder that holds them
  int single = 0, coordinator = 0, shard1 = 0, shard2 = 0; ///< their ports on 127.0.0.1
  std::string lockedPassword; ///< zavora_locked's password

  /// postgresql://zavora_admin@127.0.0.1:PORT/graphs, with "?graph=NAME" when `graph` is given
  /// (percent-encoded).
  static std::string uri(int port, const std::string& graph = std::string());
  /// The shard options of `zavora convert` / createShardedGraphTables for this cluster.
  std::string shardOption(int which) const;
};

/// The running servers (or why they do not run).
const TestServers& testServers();

/// A connection to `uri`; fails the calling test when it cannot be made.
std::unique_ptr<zvr::db::DatabaseConnection> connectOrFail(const std::string& uri);

/// Runs `sql` (no parameters) on `uri`; returns the first column of the first row, or "" when
/// there are none; "ERROR: ..." when it fails.
std::string querySql(const std::string& uri, const std::string& sql);

} // namespace zvr::test

/// Skips the test when the servers are not running, saying why.
#define ZAVORA_REQUIRE_SERVERS()                                                                                       \
  do {                                                                                                                 \
    if (!zvr::test::testServers().running) GTEST_SKIP() << zvr::test::testServers().skipReason;                       \
  } while (0)
