#pragma once

#include "host/core/Coord.h"

#include <string>
#include <vector>

namespace zvr {

class Graph;

/// Whether `graph` has node positions: a LayoutProperty under propertyNames::LAYOUT with at least
/// one node away from the origin. Linear in the number of nodes at worst.
bool hasPositions(Graph* graph);

/// The layout engines the Graphviz installation offers ("dot", "neato", "sfdp", ...).
std::vector<std::string> graphvizLayoutEngines();

/// The engine layoutWithGraphviz takes for "": "dot" for a directed graph of fewer than 3000
/// nodes, "sfdp" from 3000 nodes on, "neato" for a smaller undirected graph.
std::string defaultGraphvizEngine(unsigned int numberOfNodes, bool directed);

/// The node size (inches, depth the smaller side) that fits `label` (lines split at '\n') set in a
/// font of `fontSizePoints`, as Graphviz sizes a node of the NodeShape `shape`: the text's box
/// with Graphviz's margins (0.11 by 0.055 inch), enlarged to the ellipse around it for round
/// shapes and to the square for a circle, never below `minimum`. The text is measured with
/// average glyph widths of a sans-serif face (narrow and wide letters told apart), so this
/// needs no font machinery and costs time linear in the label. For engines that do not measure
/// labels themselves.
Size labelFitSize(const std::string& label, double fontSizePoints, int shape = 0,
                  const Size& minimum = Size(0.75f, 0.5f, 0.5f));

/// Lays `graph` out with the Graphviz engine `engine` ("" chooses, see defaultGraphvizEngine)
/// and writes, under the names of propertyNames, the node positions into LAYOUT and the node
/// sizes into SIZE (in inches, as the DOT reader does; the y axis points up), and for "dot" the
/// edge bends (the control points of its splines between the two ends). The labels of LABEL,
/// when present, size the nodes: Graphviz measures them (multi-line labels as lines, in the
/// font size of FONT_SIZE and the shape of SHAPE when the graph has them, at least the size
/// SIZE had) for graphs under 3000 nodes; larger graphs get labelFitSize.
///
/// Returns false, changing nothing, with the reason in `errorMessage` when the engine is unknown
/// or the layout fails. Runs on the calling thread and takes the time the engine takes (seconds
/// for tens of thousands of nodes with sfdp, much longer with dot); concurrent calls and DOT
/// reads wait for one another.
bool layoutWithGraphviz(Graph* graph, const std::string& engine, std::string& errorMessage, bool directed = true);

} // namespace zvr
