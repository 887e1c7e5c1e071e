#pragma once

#include "host/core/GraphFileFormat.h"

#include <string>

namespace zvr {

class Graph;

/// Reads JSON `bytes` (with Qt's JSON parser) into a new root graph as importGraphFile
/// describes. Two layouts are understood:
/// - node-link: {"directed": bool, "graph": {...}, "nodes": [{"id": ID, ...}], "links" (or
///   "edges"): [{"source": ID, "target": ID, ...}]};
/// - Cytoscape-style: {"elements": {"nodes": [{"data": {"id": ID, ...}, "position": {"x", "y"}}],
///   "edges": [{"data": {"source": ID, "target": ID, ...}}]}} (or "elements" one array of both,
///   told apart by "group" or by a "source");
/// - graphology's: {"options": {"type": "directed"|"undirected"|"mixed"}, "attributes": {...},
///   "nodes": [{"key": ID, "attributes": {...}}], "edges": [{"source": ID, "target": ID,
///   "attributes": {...}}]} (the edges' generated keys are dropped).
/// The node's "name" is its id (a number as its text); other members become properties (numbers
/// DoubleProperty; text, booleans, and objects or arrays as compact JSON, StringProperty).
/// Returns null with "FILE:LINE: message" on malformed JSON, and "FILE: nodes[3]: message" (the
/// place in the document) on a link to an unknown node, a repeated or missing id.
/// Linear in the size of the file.
Graph* importJsonGraph(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                       GraphFileInfo& info);

} // namespace zvr
