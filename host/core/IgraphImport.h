#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads GraphML, GML or Pajek `bytes` (`format` says which) with igraph's readers and its C
/// attribute handler, into a new root graph as importGraphFile describes: the node's "name" is
/// its GraphML/Pajek id or its GML label (else its GML id); the file's other attributes become
/// properties (numeric ones DoubleProperty, boolean and text ones StringProperty); numeric "x",
/// "y" (and "z") are the positions. Returns null with "FILE:LINE: message" (the line as igraph
/// names it) when igraph refuses the file. igraph keeps global state: reads are serialised.
/// Cost: igraph's parse plus a pass over the attributes.
Graph* importWithIgraph(GraphFormat format, const std::string& bytes, const std::string& sourceName,
                        std::string& errorMessage, GraphFileInfo& info);

} // namespace zvr
