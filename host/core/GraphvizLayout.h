#pragma once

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

/// Lays `graph` out with the Graphviz engine `engine` ("" chooses, see defaultGraphvizEngine)
/// and writes, under the names of propertyNames, the node positions into LAYOUT and the node
/// sizes into SIZE (in inches, as the DOT reader does; the y axis points up), and for "dot" the
/// edge bends (the control points of its splines between the two ends). The labels of LABEL,
/// when present, size the nodes of graphs under 3000 nodes.
///
/// Returns false, changing nothing, with the reason in `errorMessage` when the engine is unknown
/// or the layout fails. Runs on the calling thread and takes the time the engine takes (seconds
/// for tens of thousands of nodes with sfdp, much longer with dot); concurrent calls and DOT
/// reads wait for one another.
bool layoutWithGraphviz(Graph* graph, const std::string& engine, std::string& errorMessage, bool directed = true);

} // namespace zvr
