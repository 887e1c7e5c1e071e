#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads GEXF `bytes` (1.1 to 1.3, with Qt's XML stream reader) into a new root graph as
/// importGraphFile describes: the node's "name" is its id, its "label" a property; declared
/// attributes (attvalues) become properties, numeric types DoubleProperty; an edge's weight is
/// the property "weight"; viz:position, viz:color and viz:size are the drawing roles. Returns null
/// with "FILE:LINE: message" on malformed XML, an edge to an unknown node or a repeated node id.
/// Linear in the size of the file.
Graph* importGexf(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                  GraphFileInfo& info);

} // namespace zvr
