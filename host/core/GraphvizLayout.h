#pragma once

#include "host/core/Coord.h"
#include "host/core/LabelSize.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zvr {

class Graph;

/// The layout engines the Graphviz installation offers ("dot", "neato", "sfdp", ...).
std::vector<std::string> graphvizLayoutEngines();

/// The engine layoutWithGraphviz takes for "": "dot" for a directed graph of fewer than 3000
/// nodes, "sfdp" from 3000 nodes on, "neato" for a smaller undirected graph.
std::string defaultGraphvizEngine(unsigned int numberOfNodes, bool directed);

/// Lays `graph` out with the Graphviz engine `engine` ("" chooses, see defaultGraphvizEngine)
/// and writes, under the names of propertyNames, the node positions into LAYOUT and the node
/// sizes into SIZE (in inches, as the DOT reader does; the y axis points up), and for "dot" the
/// edge bends (the control points of its splines between the two ends). The labels of LABEL,
/// when present, size the nodes: Graphviz measures them (multi-line labels as lines, in the
/// font size of FONT_SIZE and the shape of SHAPE when the graph has them, at least the size
/// SIZE had) for graphs under 3000 nodes; larger graphs get labelFitSize.
///
/// Returns false, changing nothing, with the reason in `errorMessage` when the engine is unknown
/// or the layout fails. Runs on the calling thread, in this process, and takes the time the
/// engine takes (seconds for tens of thousands of nodes with sfdp, much longer with dot) without
/// a way to stop it; concurrent calls and DOT reads wait for one another. The layout registry
/// (LayoutEngines.h) runs Graphviz in a worker process instead (GraphvizEngine.h).
bool layoutWithGraphviz(Graph* graph, const std::string& engine, std::string& errorMessage, bool directed = true);

/// The worker process's half of a Graphviz layout (see GraphvizEngine.h): reads graphs in DOT
/// from `in` one after another, nodes named by their indices, lays each out with `engine` and
/// writes for each to `out`, flushed once the graph is done:
///   graph NODES EDGES
///   n NAME X Y WIDTH HEIGHT        one line per node, inches, y up
///   e ID COUNT X Y X Y ...         for "dot", each edge with an `id` attribute and bends
///   c K X0 Y0 X1 Y1 [LX LY]        each cluster named "cluster_K" (nested ones too): its box
///                                  and its label's centre, inches
///   end
/// False with the reason in `errorMessage` for an unknown engine, a graph Graphviz cannot read
/// or a failed layout. Takes the engine's time.
bool layOutDotGraphs(const std::string& engine, std::FILE* in, std::FILE* out, std::string& errorMessage);

} // namespace zvr
