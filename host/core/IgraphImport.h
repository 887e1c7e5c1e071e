#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads GraphML, GML or Pajek `bytes` (`format` says which) with the reader of that format
/// (importGraphml, importGml, importPajek), into a new root graph as importGraphFile describes.
/// These formats were once read through igraph's readers, whose lexers are quadratic in a
/// value's length and whose answers to repeated ids, undeclared ends and second graphs differ
/// from ours; the entry point stays for the format registry. Returns null with
/// "FILE:LINE: message" on a malformed file, and for an empty one or another format.
Graph* importWithIgraph(GraphFormat format, const std::string& bytes, const std::string& sourceName,
                        std::string& errorMessage, GraphFileInfo& info);

} // namespace zvr
