#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads a CSV (or, when its header has tabs and no commas, TSV) edge list `bytes` into a new
/// root graph as importGraphFile describes. The first row names the columns (RFC 4180 quoting,
/// "" for a quote inside a quoted field); the columns "source" and "target" (or "from" and "to",
/// any case; else the first two) hold the ends, the others become edge properties. Nodes are
/// named by the ids in the file, numbered in order of first appearance; with `nodeTablePath`, a
/// table of the same kind whose first column is the node id and whose other columns become node
/// properties numbers its nodes first, in its order. Edges are directed.
/// Returns null with "FILE:LINE: message" on an unterminated quote, a quote inside an unquoted
/// field, a row with more or fewer fields than the header, or an empty end.
/// Linear in the size of the files.
Graph* importCsv(const std::string& bytes, const std::string& sourceName, const std::string& nodeTablePath,
                 std::string& errorMessage, GraphFileInfo& info);

} // namespace zvr
