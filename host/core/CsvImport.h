#pragma once

#include "host/core/GraphFileFormat.h"

#include <functional>
#include <string>
#include <string_view>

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

/// An edge of a plain edge list as streamEdgeList reads it; the views last for the call.
struct EdgeListRow {
  std::string_view source, target;
  std::string_view value; ///< the third column's text
  double number = 0;      ///< its value
  size_t line = 0;
};

/// How streamEdgeList ended.
enum class EdgeListRead {
  READ,      ///< every edge was given
  FAILED,    ///< a malformed row, an unreadable file or a refusal of the caller's: see the message
  NOT_PLAIN, ///< not a plain edge list (see streamEdgeList): importCsv has to read it whole
};

/// Reads the edge-list file `path` as importCsv would read it without a node table, in pieces
/// of a few MiB, giving each edge to `row` in file order (the caller numbers the nodes), when it
/// is a plain one: a CSV or whitespace edge list, uncompressed UTF-8, with the two ends and at
/// most one other column (its name in `valueColumn`, "" for none: a name of letters, digits and
/// underscores that has no drawing role; in every row a number that a double keeps as written,
/// so that it is a double property), no Type column, no networkx attribute dict and not LGL; for any other, NOT_PLAIN, possibly after some rows were
/// given. A CSV field with a line break inside its quotes may cross a piece. FAILED with the
/// message importCsv gives ("FILE:LINE: message") on a malformed row, or with `row`'s own when
/// it returns false. Memory: the piece being read, whatever the file's size.
EdgeListRead streamEdgeList(const std::string& path, CsvHeader header, std::string& valueColumn,
                            const std::function<bool(const EdgeListRow&, std::string&)>& row,
                            std::string& errorMessage);

/// Whether streamEdgeList would start to read `path` rather than say NOT_PLAIN at once (it may
/// still say so at a later row): reads the first piece only. A file whose first rows are
/// malformed counts as plain (the streamed reading then says what is wrong).
bool startsAsPlainEdgeList(const std::string& path, CsvHeader header);

} // namespace zvr
