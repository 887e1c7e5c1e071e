/*
 * Lets the format registry read and write graphs held in a database. Both directions start in
 * connect(), which parses the URI, derives the tables from its graph name and opens a connection;
 * readGraph or loadGraph then does the work, and the connection closes when the call returns. The
 * object keeps no state between calls, so one instance serves both URI schemes.
 */
#include "host/db/DatabaseGraphSource.h"

#include "host/core/Graph.h"
#include "host/core/formats/GraphSource.h"
#include "host/db/DatabaseConnection.h"
#include "host/db/DatabaseLocation.h"
#include "host/db/GraphLoader.h"
#include "host/db/GraphReader.h"
#include "host/db/GraphTables.h"

#include <memory>
#include <mutex>

namespace zvr::db {

namespace {

class DatabaseGraphSource final : public GraphSource {
public:
  Graph* read(const std::string& location, const GraphReadOptions&, std::string& error, GraphFileInfo& info) override {
    GraphTables tables;
    std::unique_ptr<DatabaseConnection> connection = connect(location, tables, error);
    if (!connection) return nullptr;
    return readGraph(*connection, tables, info, error);
  }

  bool write(Graph* graph, const std::string& location, std::string& error) override {
    GraphTables tables;
    std::unique_ptr<DatabaseConnection> connection = connect(location, tables, error);
    if (!connection) return false;
    GraphLoadOptions options;
    return loadGraph(*connection, tables, graph, options, error);
  }

private:
  // The URI and the graph name are checked before connecting, so a bad one fails without waiting
  // for the network.
  static std::unique_ptr<DatabaseConnection> connect(const std::string& uri, GraphTables& tables, std::string& error) {
    DatabaseLocation location;
    if (!parseDatabaseLocation(uri, location, error)) return nullptr;
    if (!GraphTables::forGraph(location.graph, tables, error)) {
      // The parser and open() already put the URI in their errors; here it is added.
      error = location.shownUri + ": " + error;
      return nullptr;
    }
    return DatabaseConnection::open(location, error);
  }
};

} // namespace

void registerDatabaseGraphSource() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto source = std::make_shared<DatabaseGraphSource>();
    registerGraphSource("postgresql", source);
    registerGraphSource("postgres", source);
  });
}

} // namespace zvr::db
