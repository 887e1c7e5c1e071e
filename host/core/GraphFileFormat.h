#pragma once

#include <string>
#include <vector>

namespace zvr {

class Graph;

/// The graph file formats built in, by the names older callers know them. The formats themselves
/// are the modules of formats/GraphFormatRegistry.h; a module added later may have none of these
/// values (UNKNOWN) and is known by its name (GraphFileInfo::formatName).
enum class GraphFormat { UNKNOWN, DOT, GRAPHML, GML, PAJEK, GEXF, JSON, CSV };

/// The format's usual name ("DOT", "GraphML", ...).
std::string graphFormatName(GraphFormat format);
/// The format that a file name's extension suggests (".gz" looked through), UNKNOWN when none.
GraphFormat graphFormatFromName(const std::string& fileName);
/// The format of a file that starts with `head` (already inflated), with `nameHint` (the file
/// name) deciding only between formats the content cannot tell apart. UNKNOWN when the content
/// matches none. Constant time in the size of the file (looks at its start only).
GraphFormat detectGraphFormat(const std::string& head, const std::string& nameHint);
/// One line listing the readable formats, for messages.
std::string supportedGraphFormats();

/// What the file said about the graph as a whole.
struct GraphFileInfo {
  GraphFormat format = GraphFormat::UNKNOWN;
  std::string formatName;    ///< the name of the format module that read it ("GraphML")
  bool compressed = false;   ///< the file was gzip-compressed
  bool directed = true;      ///< the file's edges are directed (undirected ones are read as directed
                             ///< edges from the end written first)
  bool hasPositions = false; ///< some node had a position
};

/// Options of a read.
/// Whether the first row of a CSV edge list names its columns.
enum class CsvHeader {
  AUTO, ///< decided from the rows: see importCsv
  YES,
  NO,
};

struct GraphReadOptions {
  std::string csvNodeTable; ///< for a CSV edge list: a node table (first column the id), or ""
  CsvHeader csvHeader = CsvHeader::AUTO; ///< for a CSV edge list: whether its first row is a header
};

/// Reads a `--header` value ("yes", "no", "auto") into `header`; false for anything else.
bool parseCsvHeader(const std::string& text, CsvHeader& header);

/// Reads the graph file `path` (or, for "SCHEME://..." locations whose scheme a GraphSource was
/// registered for, that source's graph) whatever its format (DOT, GraphML, GML, Pajek, GEXF, node-link or
/// Cytoscape-style JSON, CSV/TSV edge lists; any of them gzip-compressed), detected from its
/// content, into a new root graph that the caller deletes. A UTF-8 byte-order mark is skipped.
///
/// The graph: nodes and edges in file order, multi-edges and self-loops kept; StringProperty
/// "name" the node's id in the file; each attribute a property of its name (DoubleProperty when
/// every value is a finite number, StringProperty otherwise); the drawing roles of
/// propertyNames from the positions, sizes, colours and labels of the file; the double
/// properties "degree", "indegree" and "outdegree" unless the file has properties of those names.
///
/// Returns null with one line in `errorMessage` when the file is missing, not a regular file, of
/// no known format or malformed ("FILE:LINE: message", or "FILE: byte N: message" where the
/// format has no lines); nothing of a malformed file is returned. Linear in the size of the file.
Graph* importGraphFile(const std::string& path, std::string& errorMessage, GraphFileInfo* info = nullptr,
                       const GraphReadOptions& options = GraphReadOptions());

/// The same for the contents of a file (inflated when compressed); `sourceName` stands for the
/// file in messages and hints at the format.
Graph* importGraphBytes(std::string bytes, const std::string& sourceName, std::string& errorMessage,
                        GraphFileInfo* info = nullptr, const GraphReadOptions& options = GraphReadOptions());

} // namespace zvr
