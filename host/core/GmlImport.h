#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads GML `bytes` into a new root graph as importGraphFile describes, in time linear in the
/// size of the file. The node's "name" is its `name` (as our writer and igraph's put it beside a
/// label), else its `label`, else its `id`, as written; a label stays the attribute "label" too.
/// Each other scalar key of a node or edge becomes an attribute (numbers DoubleProperty, strings
/// text, `&quot;`-style entities decoded); `graphics [ x y w h fill ]` is the node's drawing and
/// `graphics [ fill width ]` the edge's; other nested lists are not kept (one warning). The
/// graph is directed when it says `directed 1`.
/// Returns null with "FILE:LINE: message" on a syntax error, a node without an id or with an id
/// used twice, an edge whose end is no node's id, or a second `graph [ ]`.
Graph* importGml(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                 GraphFileInfo& info);

} // namespace zvr
