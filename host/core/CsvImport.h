#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads an edge list `bytes` into a new root graph as importGraphFile describes.
///
/// The fields: CSV (RFC 4180 quoting, "" for a quote inside a quoted field) split by commas, by
/// tabs when the first row has tabs and no comma, or by semicolons when it has only those; an
/// Excel `sep=X` first line names the separator. A first row with none of these is a whitespace
/// edge list (networkx's write_edgelist, igraph's ncol and edgelist, SNAP): fields split by
/// blanks, a trailing Python dict (`{'weight': 2}`) read as edge attributes, and `#` or `%`
/// comment lines skipped anywhere (in CSV only before the first row). igraph's LGL ("# vertex"
/// lines, each followed by its neighbours and their weights) is read as undirected edges.
///
/// The header: with AUTO, the first row names the columns only when one of its fields is a usual
/// column name (source, target, from, to, src, dst, node1, node2, id, weight, type, label,
/// any case) or when a column holds numbers in every later row (of the first thousand) but not
/// in the first one; else the first row is an edge. Without a header the columns are "source",
/// "target", "weight", then "column4", ... The columns "source" and "target" (or "from" and "to",
/// ...; else the first two) hold the ends, a Gephi "Type" column (Directed / Undirected) each
/// edge's direction, the others become edge properties. Nodes are named by the ids in the file,
/// numbered in order of first appearance; with `nodeTablePath`, a table whose "Id" column (any
/// case; else the first) is the node id and whose other columns become node properties numbers
/// its nodes first, in its order. Edges are directed unless the Type column says otherwise.
///
/// Returns null with "FILE:LINE: message" on an unterminated quote, a quote inside an unquoted
/// field, a row with more fields than the header (fewer in a whitespace list are missing values;
/// in CSV an error), an empty end, or more than 4096 columns (each column becomes a property).
/// Linear in the size of the files.
Graph* importCsv(const std::string& bytes, const std::string& sourceName, const std::string& nodeTablePath,
                 std::string& errorMessage, GraphFileInfo& info, CsvHeader header = CsvHeader::AUTO);

} // namespace zvr
