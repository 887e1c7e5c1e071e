// What goes wrong with a database: a server down, a refused login, a malformed URI, a missing
// table, hostile names, a slow query. One clear message each (the URI without its password),
// nothing lost, no crash.
#include "tests/db/TestServers.h"
#include "tests/support/ZavoraRun.h"

#include "host/db/DatabaseConnection.h"
#include "host/db/GraphTables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using zvr::test::querySql;
using zvr::test::TestServers;
using zvr::test::testServers;

// A loopback port with no server behind it (tcpmux: nothing listens there on a test machine).
const int CLOSED_PORT = 1;

struct FaultCase {
  const char* name;
  std::string uri;          // %P: the single server's port; %W: the locked role's real password
  std::vector<std::string> more; // further arguments
  int exitCode;
  const char* message;      // part of the one line printed
};

std::string expand(std::string text) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"%P", std::to_string(testServers().single)},
                            {"%W", testServers().lockedPassword},
                            {"%C", std::to_string(CLOSED_PORT)}})
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, key.size(), value);
  return text;
}

class FaultTest : public ::testing::TestWithParam<FaultCase> {
public:
  // The graph "faults", whose tables the column case names.
  static void SetUpTestSuite() {
    if (!testServers().running) return;
    auto connection = zvr::test::connectOrFail(TestServers::uri(testServers().single));
    zvr::db::GraphTables tables;
    std::string error;
    bool exists = false;
    ASSERT_TRUE(connection && zvr::db::GraphTables::forGraph("faults", tables, error) &&
                zvr::db::tableExists(*connection, tables.nodeTable, exists, error))
        << error;
    if (!exists) {
      ASSERT_TRUE(zvr::db::createGraphTables(*connection, tables, error)) << error;
    }
  }
};

TEST_P(FaultTest, SaysWhatWentWrongOnce) {
  ZAVORA_REQUIRE_SERVERS();
  const FaultCase& c = GetParam();
  QTemporaryDir folder;
  const std::string uri = expand(c.uri);
  for (const char* command : {"neighborhood", "convert"}) {
    SCOPED_TRACE(command);
    QStringList arguments{command, QString::fromStdString(uri)};
    if (std::string(command) == "neighborhood") arguments << "--center" << "hub";
    else arguments << folder.filePath("out.json");
    for (const std::string& m : c.more) arguments << QString::fromStdString(expand(m));
    const zvr::test::ZavoraRun run = zvr::test::runZavora(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromStdString(expand(c.message)))) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("wrong-password")) << run.err.toStdString();
    if (!testServers().lockedPassword.empty()) {
      EXPECT_FALSE(run.err.contains(QString::fromStdString(testServers().lockedPassword))) << run.err.toStdString();
    }
    EXPECT_TRUE(run.out.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{"serverDown", "postgresql://zavora_admin:wrong-password@127.0.0.1:%C/graphs?graph=g", {}, 1,
                  "cannot connect to postgresql://zavora_admin@127.0.0.1:%C/graphs?graph=g"},
        FaultCase{"refusedLogin", "postgresql://zavora_locked:wrong-password@127.0.0.1:%P/graphs?graph=g", {}, 1,
                  "password authentication failed"},
        FaultCase{"refusedLoginPasswordParameter", "postgresql://zavora_locked@127.0.0.1:%P/graphs?password=wrong-password&graph=g",
                  {}, 1, "cannot connect to postgresql://zavora_locked@127.0.0.1:%P/graphs?graph=g"},
        FaultCase{"malformed", "postgresql://zavora_admin:wrong-password@127.0.0.1:%P/graphs?graph=g&bogus=1", {}, 2,
                  "malformed database URI"},
        FaultCase{"noGraphNamed", "postgresql://zavora_admin@127.0.0.1:%P/graphs", {}, 2, "add ?graph=NAME"},
        FaultCase{"missingTable", "postgresql://zavora_admin@127.0.0.1:%P/graphs?graph=nosuch", {}, 1,
                  "relation \"nosuch_"},
        FaultCase{"missingColumn", "postgresql://zavora_admin@127.0.0.1:%P/graphs?graph=faults",
                  {"--column", "node.name=ti\"tle; DROP TABLE faults_nodes; --"}, 1, "does not exist"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The right password, from the URI, does open the locked role's door: the refusal above is the
// password's, not the set-up's.
TEST(LoginTest, TheRightPasswordConnects) {
  ZAVORA_REQUIRE_SERVERS();
  zvr::db::DatabaseLocation location;
  std::string error;
  ASSERT_TRUE(zvr::db::parseDatabaseLocation(
      "postgresql://zavora_locked:" + testServers().lockedPassword + "@127.0.0.1:" + std::to_string(testServers().single) +
          "/graphs?graph=g",
      location, error));
  EXPECT_EQ(location.shownUri, "postgresql://zavora_locked@127.0.0.1:" + std::to_string(testServers().single) + "/graphs?graph=g");
  EXPECT_TRUE(zvr::db::DatabaseConnection::open(location, error)) << error;
}

// A hostile graph name is a name: its tables are made, filled and read under it, and nothing
// else changes.
TEST(HostileNameTest, ChangesNothingButTheNames) {
  ZAVORA_REQUIRE_SERVERS();
  QTemporaryDir folder;
  const QString file = folder.filePath("g.dot");
  ASSERT_TRUE(zvr::test::writeFile(file, "digraph { a -> b; b -> c; c -> a; a -> a; }"));
  const std::string base = TestServers::uri(testServers().single);
  ASSERT_EQ(querySql(base, "CREATE TABLE IF NOT EXISTS bystander (x int)"), "");
  const std::string hostile = "x\"; DROP TABLE bystander; --'";
  const QString uri = QString::fromStdString(TestServers::uri(testServers().single, hostile));
  const zvr::test::ZavoraRun load = zvr::test::runZavora({"convert", file, uri});
  ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
  EXPECT_EQ(querySql(base, "SELECT to_regclass('bystander') IS NOT NULL"), "t");
  EXPECT_EQ(querySql(base, "SELECT count(*) FROM \"x\"\"; DROP TABLE bystander; --'_edges\""), "4");
  const zvr::test::ZavoraRun near = zvr::test::runZavora({"neighborhood", uri, "--center", "a", "--direction", "out"});
  EXPECT_EQ(near.exitCode, 0) << near.err.toStdString();
  EXPECT_TRUE(near.out.contains("nodes: a b")) << near.out.toStdString();
  // A hostile node name goes in as a parameter: no node of that name, and nothing else happens.
  const zvr::test::ZavoraRun missing =
      zvr::test::runZavora({"neighborhood", uri, "--center", "a' OR '1'='1"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.err.contains("no node named")) << missing.err.toStdString();
  EXPECT_EQ(querySql(base, "SELECT to_regclass('bystander') IS NOT NULL"), "t");
}

// A slow statement stops at cancel(), asked from another thread, with the server's word for it.
TEST(CancelTest, StopsASlowQuery) {
  ZAVORA_REQUIRE_SERVERS();
  auto connection = zvr::test::connectOrFail(TestServers::uri(testServers().single));
  ASSERT_TRUE(connection);
  const auto started = std::chrono::steady_clock::now();
  std::future<std::string> slow = std::async(std::launch::async, [&] {
    std::string error;
    zvr::db::Result r = connection->run("SELECT pg_sleep(60)", {}, error);
    return r ? std::string("finished") : error;
  });
  // Cancelled until it takes: the statement may not have reached the server at the first try.
  std::string error;
  while (slow.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) ASSERT_TRUE(connection->cancel(error)) << error;
  const std::string outcome = slow.get();
  EXPECT_NE(outcome.find("canceling statement due to user request"), std::string::npos) << outcome;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  // The connection goes on working.
  EXPECT_TRUE(connection->execute("SELECT 1", error)) << error;
}

// lost() tells a connection that went from a statement that failed on a working one: only the
// first is worth trying again later.
TEST(LostConnectionTest, TellsTheLinkFromTheStatement) {
  ZAVORA_REQUIRE_SERVERS();
  const struct {
    const char* name;
    const char* sql;
    bool lost;
  } cases[] = {
      {"division by zero", "SELECT 1/0", false},
      {"syntax error", "SELEC 1", false},
      {"missing table", "SELECT * FROM no_such_table", false},
      {"server ends the session", "SELECT pg_terminate_backend(pg_backend_pid())", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = zvr::test::connectOrFail(TestServers::uri(testServers().single));
    ASSERT_TRUE(connection);
    std::string error;
    EXPECT_FALSE(connection->run(c.sql, {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(connection->lost(), c.lost) << error;
  }
}

} // namespace
