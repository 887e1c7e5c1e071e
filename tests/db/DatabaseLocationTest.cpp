// Reading database URIs and table names, without a server.
#include "host/db/DatabaseLocation.h"
#include "host/db/GraphTables.h"

#include <gtest/gtest.h>

namespace {

using zvr::db::DatabaseLocation;

struct LocationCase {
  const char* name;
  const char* uri;
  bool ok;
  const char* connectionUri; // what libpq gets
  const char* graph;
  const char* shown;         // in messages
};

class LocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(LocationTest, ReadsTheUri) {
  const LocationCase& c = GetParam();
  DatabaseLocation location;
  std::string error;
  EXPECT_EQ(zvr::db::parseDatabaseLocation(c.uri, location, error), c.ok) << error;
  EXPECT_EQ(location.shownUri, c.shown);
  EXPECT_EQ(location.shownUri.find("s3cret"), std::string::npos);
  EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
  if (!c.ok) {
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(location.connectionUri, c.connectionUri);
  EXPECT_EQ(location.graph, c.graph);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, LocationTest,
    ::testing::Values(
        LocationCase{"plain", "postgresql://ann@db.example:5433/graphs?graph=roads", true,
                     "postgresql://ann@db.example:5433/graphs", "roads", "postgresql://ann@db.example:5433/graphs?graph=roads"},
        LocationCase{"shortScheme", "postgres://h/d?graph=g", true, "postgres://h/d", "g", "postgres://h/d?graph=g"},
        LocationCase{"otherParametersKept", "postgresql://h/d?sslmode=disable&graph=g&connect_timeout=3", true,
                     "postgresql://h/d?sslmode=disable&connect_timeout=3", "g",
                     "postgresql://h/d?sslmode=disable&graph=g&connect_timeout=3"},
        LocationCase{"percentEncodedGraph", "postgresql://h/d?graph=a%22b%3B%20c+d", true, "postgresql://h/d", "a\"b; c+d",
                     "postgresql://h/d?graph=a%22b%3B%20c+d"},
        LocationCase{"noGraph", "postgresql://h/d", true, "postgresql://h/d", "", "postgresql://h/d"},
        LocationCase{"passwordInUserPart", "postgresql://ann:s3cret@h:1/d?graph=g", true, "postgresql://ann:s3cret@h:1/d",
                     "g", "postgresql://ann@h:1/d?graph=g"},
        LocationCase{"passwordParameter", "postgresql://h/d?password=s3cret&graph=g", true, "postgresql://h/d?password=s3cret",
                     "g", "postgresql://h/d?graph=g"},
        LocationCase{"graphTwice", "postgresql://h/d?graph=a&graph=b", false, "", "", "postgresql://h/d?graph=a&graph=b"},
        LocationCase{"notAUri", "graphs.dot", false, "", "", "graphs.dot"},
        LocationCase{"unknownParameter", "postgresql://ann:s3cret@h/d?graph=g&nosuch=1", false, "", "",
                     "postgresql://ann@h/d?graph=g&nosuch=1"},
        LocationCase{"unclosedAddress", "postgresql://ann:s3cret@[::1/d", false, "", "", "postgresql://ann@[::1/d"},
        LocationCase{"badPercentEncoding", "postgresql://ann:s3cret@h/d%zz", false, "", "", "postgresql://ann@h/d%zz"}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

struct TableNameCase {
  const char* name;
  std::string graph;
  bool ok;
};

class GraphNameTest : public ::testing::TestWithParam<TableNameCase> {};

TEST_P(GraphNameTest, DerivesTheTables) {
  zvr::db::GraphTables tables;
  std::string error;
  ASSERT_EQ(zvr::db::GraphTables::forGraph(GetParam().graph, tables, error), GetParam().ok) << error;
  if (!GetParam().ok) {
    EXPECT_FALSE(error.empty());
    return;
  }
  // The names stay as given: quoting is the connection's job, as identifiers.
  EXPECT_EQ(tables.nodeTable, GetParam().graph + "_nodes");
  EXPECT_EQ(tables.edgeTable, GetParam().graph + "_edges");
  EXPECT_EQ(tables.graphTable, GetParam().graph + "_graph");
}

INSTANTIATE_TEST_SUITE_P(
    Names, GraphNameTest,
    ::testing::Values(TableNameCase{"plain", "roads", true}, TableNameCase{"hostile", "x\"; DROP TABLE t; --", true},
                      TableNameCase{"longest", std::string(55, 'a'), true},
                      TableNameCase{"tooLong", std::string(56, 'a'), false}, TableNameCase{"empty", "", false},
                      TableNameCase{"nulByte", std::string("a\0b", 3), false}),
    [](const ::testing::TestParamInfo<TableNameCase>& info) { return std::string(info.param.name); });

TEST(GraphTablesTest, MapsColumnsByRoleAndRefusesTheRest) {
  zvr::db::GraphTables tables;
  std::string error;
  EXPECT_TRUE(tables.mapColumn("node.name", "ti\"tle", error));
  EXPECT_EQ(tables.nodeName, "ti\"tle");
  EXPECT_TRUE(tables.mapColumn("node.label", "", error)); // no label column
  EXPECT_EQ(tables.nodeLabel, "");
  EXPECT_FALSE(tables.mapColumn("edge.source", "", error)); // an end cannot be left out
  EXPECT_FALSE(tables.mapColumn("node.colour", "c", error));
  EXPECT_NE(error.find("unknown column role"), std::string::npos);
}

} // namespace
