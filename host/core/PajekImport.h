#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads Pajek `bytes` (Pajek's own files and networkx's write_pajek) into a new root graph as
/// importGraphFile describes. The node's "name" is its label (else its number); numbers after
/// the label are its x, y (and z); a shape word and `key value` pairs after them (Pajek's
/// `ic Red`, networkx's attributes) become attributes; on an edge line the number after the ends
/// is its "weight" and pairs follow. *Arcs and *Arcslist edges are directed, *Edges and
/// *Edgeslist ones undirected: a file with both gives each edge its own direction (see
/// internal::EDGE_DIRECTED); *Matrix rows give an arc per non-zero entry. Lines may end in LF,
/// CR LF or CR alone; any blank separates fields.
/// Returns null with "FILE:LINE: message" on a vertex listed twice, a vertex number or edge end
/// outside 1..N, an end that is not a number, an unclosed quote, or more vertices declared than
/// a file of its size is read with (a million, or sixteen per byte beyond that).
/// Linear in the size of the file.
Graph* importPajek(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                   GraphFileInfo& info);

} // namespace zvr
