#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// How a graph is written.
struct GraphWriteOptions {
  bool directed = true; ///< written as a directed graph (else undirected: the edges keep their ends)
};

/// Writes `graph` to `path` in `format` (DOT, GraphML, GML, GEXF, node-link JSON or CSV; UNKNOWN:
/// the format the file name asks for), gzip-compressed when the name ends in ".gz". What is kept:
/// nodes and edges in id order (multi-edges and self-loops included), the node's "name" as its
/// id in the file (the node's id when names are missing or repeated), every other property that
/// is not a drawing role as an attribute of its name (numbers as numbers), and the drawing
/// roles: positions as "x", "y" (and "z"; DOT: "pos" in points), colours as "#rrggbbaa" text
/// ("color"; GEXF: viz:color), sizes ("width", "height"; GEXF: viz:size), labels ("label" when
/// they differ from the name). The degree properties are left out while they still hold the
/// degrees. CSV writes the edges to `path` and the nodes to a table beside it (see
/// csvNodeTablePath). The file appears whole or not at all (written aside, then renamed).
/// Returns false with "FILE: reason" in `errorMessage`. Linear in the size of the graph.
bool exportGraph(Graph* graph, const std::string& path, std::string& errorMessage, GraphFormat format = GraphFormat::UNKNOWN,
                 const GraphWriteOptions& options = GraphWriteOptions());

/// The text of `graph` in `format` (uncompressed), as exportGraph writes it; for CSV the edge
/// list, with the node table in `nodeTable` when given.
std::string graphText(Graph* graph, GraphFormat format, const GraphWriteOptions& options = GraphWriteOptions(),
                      std::string* nodeTable = nullptr);

/// The node table written beside the CSV edge list `path`: "edges.csv" -> "edges.nodes.csv".
std::string csvNodeTablePath(const std::string& path);

/// The formats exportGraph writes.
bool isWritableGraphFormat(GraphFormat format);

} // namespace zvr
