#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;
class GraphFormatModule;

/// How a graph is written.
struct GraphWriteOptions {
  bool directed = true; ///< written as a directed graph (else undirected: the edges keep their ends)
};

/// Writes `graph` to `path` in `format` (any writable module of formats/GraphFormatRegistry.h;
/// UNKNOWN: the format the file name asks for), gzip-compressed when the name ends in ".gz"; a
/// "SCHEME://..." location whose scheme a GraphSource was registered for goes to that source.
/// What is kept: nodes and edges in id order (multi-edges and self-loops included), the node's
/// "name" as its id in the file (the node's id when names are missing or repeated), every other
/// property that is not a drawing role as an attribute of its name with its type (boolean,
/// integer, number, text), written only for the elements that have a value of their own (not the
/// property's default), and the drawing roles: positions as "x", "y" (and "z"; DOT: "pos" in
/// points), node and edge colours as "#rrggbbaa" text ("color"; GEXF: viz:color), sizes ("width",
/// "height"; GEXF: viz:size), labels ("label" when they differ from the name). An attribute whose
/// name the format keeps for its structure (JSON's node "id", CSV's "source", GML's "label", ...)
/// is written with a "_" after its name. Text the format cannot hold is repaired the same way in
/// every format (internal::writableText); names that the repair would make equal stay apart. The
/// degree properties are left out while they still hold the degrees. CSV writes the edges to
/// `path` and the nodes to a table beside it (see csvNodeTablePath). Each file appears whole or
/// not at all (written aside, then renamed). Returns false with "FILE: reason" in
/// `errorMessage`. Linear in the size of the graph.
bool exportGraph(Graph* graph, const std::string& path, std::string& errorMessage, GraphFormat format = GraphFormat::UNKNOWN,
                 const GraphWriteOptions& options = GraphWriteOptions());

/// The same in the format of `module`.
bool exportGraph(Graph* graph, const std::string& path, std::string& errorMessage, const GraphFormatModule& module,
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
