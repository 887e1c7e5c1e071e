#pragma once

namespace zvr::db {

/// Registers the database as a graph source of the format registry for "postgresql://" and
/// "postgres://" locations: importGraphFile reads the whole graph the URI's `graph` parameter
/// names (our schema, read-only), exportGraph loads a graph into it with COPY (a graph of that
/// name that holds rows is refused, as `convert` without --replace). Once per process; further
/// calls do nothing. Commands that map a user's own tables (--nodes/--edges/--column) or fetch
/// only a neighbourhood use the library's own calls instead.
void registerDatabaseGraphSource();

} // namespace zvr::db
