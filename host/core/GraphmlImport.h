#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads GraphML `bytes` into a new root graph as importGraphFile describes, streamed with libxml2's
/// SAX2 parser (linear in the size of the file, however long a value). The node's "name" is its
/// id; each <key> becomes a property of its attr.name (int, long, float and double numeric,
/// boolean a BooleanProperty, string text; an unknown type, graph-tool's vector_float say, is
/// read as text with one warning), its <default> standing in where an element has no <data>.
/// yEd's node graphics (Geometry, Fill, NodeLabel) and edge graphics (LineStyle) are the drawing;
/// an edge's directed="true|false" its own direction. Hyperedges, ports and nested graphs are
/// not kept: one warning counts them. Returns null with "FILE:LINE: message" on malformed XML, a
/// node id declared twice, an edge whose end is no node's id, a second <graph>, or a numeric
/// value that is not a number.
Graph* importGraphml(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                     GraphFileInfo& info);

} // namespace zvr
