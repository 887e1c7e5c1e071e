// The explorer's kept session (DatabaseSession): one server session for many fetches, on one
// server and on the coordinator (whose postgres_fdw connections to the shards last as long), a
// session ended under it opened anew, a failed or cancelled statement leaving it usable.
#include "tests/db/TestServers.h"

#include "host/db/DatabaseConnection.h"
#include "host/db/DatabaseSession.h"
#include "host/db/GraphTables.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <thread>

namespace {

using zvr::db::DatabaseConnection;
using zvr::db::DatabaseSession;
using zvr::db::QuotedGraphTables;
using zvr::test::querySql;
using zvr::test::TestServers;
using zvr::test::testServers;

std::unique_ptr<DatabaseSession> sessionAt(int port) {
  zvr::db::DatabaseLocation location;
  zvr::db::GraphTables tables;
  std::string error;
  EXPECT_TRUE(zvr::db::parseDatabaseLocation(TestServers::uri(port, "session"), location, error) &&
              zvr::db::GraphTables::forGraph("session", tables, error))
      << error;
  return std::make_unique<DatabaseSession>(location, tables);
}

/// Runs `sql` in one explore(); its first value, or "" with `error` when it fails.
std::string valueOf(DatabaseSession& session, const std::string& sql, std::string& error, bool& lost) {
  std::string value;
  const bool ok = session.explore(
      [&](DatabaseConnection& c, const QuotedGraphTables&, std::string& e) {
        zvr::db::Result r = c.run(sql, {}, e);
        if (r && PQntuples(r.get()) > 0) value = PQgetvalue(r.get(), 0, 0);
        return r != nullptr;
      },
      error, lost);
  return ok ? value : std::string();
}

std::string backendOf(DatabaseSession& session) {
  std::string error;
  bool lost = false;
  const std::string pid = valueOf(session, "SELECT pg_backend_pid()", error, lost);
  EXPECT_FALSE(pid.empty()) << error;
  return pid;
}

/// The shard's backends that serve a coordinator (postgres_fdw names its connections so).
std::string fdwBackends(int shard) {
  return querySql(TestServers::uri(shard),
                  "SELECT coalesce(string_agg(pid::text, ',' ORDER BY pid), '') FROM pg_stat_activity "
                  "WHERE application_name = 'postgres_fdw'");
}

/// Whether every entry of the list `some` is one of the list `all` (comma-separated).
bool within(const std::string& some, const std::string& all) {
  const std::string padded = "," + all + ",";
  std::stringstream in(some);
  for (std::string pid; std::getline(in, pid, ',');)
    if (padded.find("," + pid + ",") == std::string::npos) return false;
  return true;
}

struct Where {
  const char* name;
  bool coordinator;
};

class SessionTest : public ::testing::TestWithParam<Where> {
public:
  // Graph "session", empty, on the single server and sharded over the coordinator's two shards.
  static void SetUpTestSuite() {
    if (!testServers().running) return;
    zvr::db::GraphTables tables;
    std::string error;
    ASSERT_TRUE(zvr::db::GraphTables::forGraph("session", tables, error)) << error;
    auto single = zvr::test::connectOrFail(TestServers::uri(testServers().single));
    auto coordinator = zvr::test::connectOrFail(TestServers::uri(testServers().coordinator));
    auto shard1 = zvr::test::connectOrFail(TestServers::uri(testServers().shard1));
    auto shard2 = zvr::test::connectOrFail(TestServers::uri(testServers().shard2));
    ASSERT_TRUE(single && coordinator && shard1 && shard2);
    bool exists = false;
    ASSERT_TRUE(zvr::db::tableExists(*single, tables.nodeTable, exists, error)) << error;
    if (exists) return;
    ASSERT_TRUE(zvr::db::createGraphTables(*single, tables, error)) << error;
    ASSERT_TRUE(zvr::db::createShardedGraphTables(*coordinator, {{"shard1", shard1.get()}, {"shard2", shard2.get()}},
                                                  tables, error))
        << error;
  }

protected:
  int port() const { return GetParam().coordinator ? testServers().coordinator : testServers().single; }
};

const char* const READ_BOTH_TABLES = "SELECT (SELECT count(*) FROM session_nodes) + (SELECT count(*) FROM session_edges)";

// Every fetch is a transaction of its own, read-only on one snapshot, on the same server session;
// through a coordinator the shards' sessions that serve it stay the same too (postgres_fdw keeps
// them across transactions: its servers' keep_connections, on unless set off).
TEST_P(SessionTest, ManyFetchesOneSession) {
  ZAVORA_REQUIRE_SERVERS();
  auto session = sessionAt(port());
  std::string error;
  bool lost = false;
  EXPECT_EQ(valueOf(*session, READ_BOTH_TABLES, error, lost), "0") << error;
  const std::string first = backendOf(*session);
  const std::string shard1 = fdwBackends(testServers().shard1), shard2 = fdwBackends(testServers().shard2);
  if (GetParam().coordinator) {
    EXPECT_FALSE(shard1.empty() || shard2.empty()) << "no postgres_fdw session on a shard";
  }
  EXPECT_EQ(valueOf(*session,
                    "SELECT current_setting('transaction_read_only') || ' ' || current_setting('transaction_isolation')",
                    error, lost),
            "on repeatable read")
      << error;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(valueOf(*session, READ_BOTH_TABLES, error, lost), "0") << error;
    EXPECT_EQ(backendOf(*session), first);
  }
  // No new one on a shard (one of an earlier test's session may have ended meanwhile).
  EXPECT_TRUE(within(fdwBackends(testServers().shard1), shard1)) << shard1;
  EXPECT_TRUE(within(fdwBackends(testServers().shard2), shard2)) << shard2;
  if (GetParam().coordinator) {
    EXPECT_EQ(valueOf(*session,
                      "SELECT string_agg(server_name || ' ' || valid, ', ' ORDER BY server_name) "
                      "FROM postgres_fdw_get_connections()",
                      error, lost),
              "shard1 true, shard2 true")
        << error;
  }
  EXPECT_EQ(session->opened(), 1u);
}

// A session that the server ended between two fetches is opened anew by the next one, which works
// as if nothing had happened; one ended during a fetch fails that fetch as lost, and the next
// one opens a new session.
TEST_P(SessionTest, ReopensASessionEndedUnderIt) {
  ZAVORA_REQUIRE_SERVERS();
  auto session = sessionAt(port());
  const std::string first = backendOf(*session);
  ASSERT_EQ(querySql(TestServers::uri(port()), "SELECT pg_terminate_backend(" + first + ", 5000)"), "t");
  std::string error;
  bool lost = false;
  EXPECT_EQ(valueOf(*session, READ_BOTH_TABLES, error, lost), "0") << error;
  EXPECT_FALSE(lost);
  const std::string second = backendOf(*session);
  EXPECT_NE(second, first);
  EXPECT_EQ(session->opened(), 2u);

  EXPECT_EQ(valueOf(*session, "SELECT pg_terminate_backend(pg_backend_pid())", error, lost), "");
  EXPECT_TRUE(lost) << error;
  EXPECT_NE(backendOf(*session), second);
  EXPECT_EQ(session->opened(), 3u);
}

// A statement that fails, or that is cancelled, leaves the session as it was for the next fetch.
TEST_P(SessionTest, KeepsTheSessionAfterAFailedStatement) {
  ZAVORA_REQUIRE_SERVERS();
  auto session = sessionAt(port());
  const std::string first = backendOf(*session);
  std::string error;
  bool lost = true;
  EXPECT_EQ(valueOf(*session, "SELECT 1/0", error, lost), "");
  EXPECT_FALSE(lost);
  EXPECT_NE(error.find("division by zero"), std::string::npos) << error;

  std::future<std::string> slow = std::async(std::launch::async, [&] {
    std::string e;
    bool l = false;
    return valueOf(*session, "SELECT pg_sleep(60)", e, l).empty() ? e : std::string("finished");
  });
  // Cancelled until it takes: the statement may not have reached the server at the first try.
  while (slow.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) ASSERT_TRUE(session->cancel(error)) << error;
  const std::string outcome = slow.get();
  EXPECT_NE(outcome.find("canceling statement due to user request"), std::string::npos) << outcome;
  EXPECT_EQ(backendOf(*session), first);
  EXPECT_EQ(session->opened(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, SessionTest, ::testing::Values(Where{"single", false}, Where{"coordinator", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that is not there: lost (worth trying again later), the URI in the message; after
// stop(), nothing is tried.
TEST(SessionFaultTest, ServerDownIsLostAndStopEndsIt) {
  ZAVORA_REQUIRE_SERVERS();
  zvr::db::DatabaseLocation location;
  zvr::db::GraphTables tables;
  std::string error;
  ASSERT_TRUE(zvr::db::parseDatabaseLocation("postgresql://zavora_admin:secret@127.0.0.1:1/graphs?graph=g", location, error) &&
              zvr::db::GraphTables::forGraph("g", tables, error));
  DatabaseSession session(location, tables);
  bool lost = false;
  EXPECT_EQ(valueOf(session, "SELECT 1", error, lost), "");
  EXPECT_TRUE(lost);
  EXPECT_NE(error.find("cannot connect to postgresql://zavora_admin@127.0.0.1:1/graphs"), std::string::npos) << error;
  EXPECT_EQ(error.find("secret"), std::string::npos) << error;
  session.stop();
  EXPECT_EQ(valueOf(session, "SELECT 1", error, lost), "");
  EXPECT_FALSE(lost);
  EXPECT_EQ(session.opened(), 0u);
}

} // namespace
