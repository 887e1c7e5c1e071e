/*
 * Starts the database servers through a shell script before the first test, and gives tests their
 * addresses and simple ways to query them. A global GoogleTest environment fills one shared record
 * from the files the script leaves in a scratch folder, and tests read that record through a const
 * reference. Its values are there only once the environment's set-up has run, so code that runs
 * before main must not rely on them.
 */
#include "tests/db/TestServers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvr::test {

namespace {

TestServers servers;

class ServersEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Under /tmp, which the servers' system user can reach when we run as root.
    scratchParent = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zavora-db-XXXXXX");
    if (!scratchParent->isValid()) {
      servers.skipReason = "cannot make a scratch folder";
      return;
    }
    // QTemporaryDir makes the folder for its owner only; 0711 lets other users pass through to
    // known paths inside without listing it.
    chmod(QFile::encodeName(scratchParent->path()).constData(), 0711);
    servers.scratch = scratchParent->path().toStdString() + "/servers";
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start("bash", {ZAVORA_CLUSTER_SCRIPT, "start", QString::fromStdString(servers.scratch),
                         QString::number(getpid())});
    start.waitForFinished(180000);
    const QString output = QString::fromUtf8(start.readAll());
    if (start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
      servers.skipReason = "database servers not started: " + output.trimmed().toStdString();
      // Missing server programs (exit 3) skip the tests; anything else is a failure of the set-up.
      if (start.exitCode() != 3) ADD_FAILURE() << servers.skipReason;
      return;
    }
    QFile ports(QString::fromStdString(servers.scratch + "/ports"));
    ports.open(QIODevice::ReadOnly);
    // Expects fields such as "single=5001 shard1=5002", parted by single spaces. A port that is
    // not a number becomes 0, which leaves running false below.
    for (const QByteArray& field : ports.readAll().trimmed().split(' ')) {
      const QList<QByteArray> kv = field.split('=');
      if (kv.size() != 2) continue;
      const int port = kv[1].toInt();
      if (kv[0] == "single") servers.single = port;
      if (kv[0] == "coordinator") servers.coordinator = port;
      if (kv[0] == "shard1") servers.shard1 = port;
      if (kv[0] == "shard2") servers.shard2 = port;
    }
    QFile password(QString::fromStdString(servers.scratch + "/locked-password"));
    password.open(QIODevice::ReadOnly);
    servers.lockedPassword = password.readAll().trimmed().toStdString();
    servers.running = servers.single && servers.coordinator && servers.shard1 && servers.shard2;
    if (!servers.running) ADD_FAILURE() << "database servers started but their ports are unknown: " << output.toStdString();
  }
  void TearDown() override {
    // The path is set before the start is tried, so stop also runs after a failed start. It must
    // finish before the reset below deletes the folder under the servers.
    if (!servers.scratch.empty()) {
      QProcess::execute("bash", {ZAVORA_CLUSTER_SCRIPT, "stop", QString::fromStdString(servers.scratch)});
    }
    servers.running = false;
    scratchParent.reset();
  }

private:
  std::unique_ptr<QTemporaryDir> scratchParent;
};

// Initialised before main, so the environment is known before the tests run; GoogleTest owns and
// deletes it.
const bool registered = (::testing::AddGlobalTestEnvironment(new ServersEnvironment), true);

} // namespace

std::string TestServers::uri(int port, const std::string& graph) {
  std::string text = "postgresql://zavora_admin@127.0.0.1:" + std::to_string(port) + "/graphs";
  if (!graph.empty()) text += "?graph=" + QByteArray::fromStdString(graph).toPercentEncoding().toStdString();
  return text;
}

std::string TestServers::shardOption(int which) const {
  return "shard" + std::to_string(which) + "=" + uri(which == 1 ? shard1 : shard2);
}

const TestServers& testServers() {
  (void)registered;
  return servers;
}

// The failure recorded here does not end the test, so callers must check for null.
std::unique_ptr<zvr::db::DatabaseConnection> connectOrFail(const std::string& uri) {
  zvr::db::DatabaseLocation location;
  std::string error;
  if (!zvr::db::parseDatabaseLocation(uri, location, error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  auto connection = zvr::db::DatabaseConnection::open(location, error);
  if (!connection) ADD_FAILURE() << error;
  return connection;
}

// Opens a new connection for each call, so session settings do not carry over. An SQL error is
// only returned as text, while a failed connection also fails the test.
std::string querySql(const std::string& uri, const std::string& sql) {
  auto connection = connectOrFail(uri);
  if (!connection) return "ERROR: no connection";
  std::string error;
  zvr::db::Result r = connection->run(sql, {}, error);
  if (!r) return "ERROR: " + error;
  if (PQntuples(r.get()) == 0 || PQnfields(r.get()) == 0) return std::string();
  // The text belongs to the result and is copied into the string before that is freed; an SQL NULL
  // also reads as "".
  return PQgetvalue(r.get(), 0, 0);
}

} // namespace zvr::test
