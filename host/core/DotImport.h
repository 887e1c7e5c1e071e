#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zvr {

class Graph;

/// A cluster of a DOT file: a subgraph whose name starts with "cluster" (or with cluster=true),
/// which Graphviz's layouts draw as a box around its nodes.
struct DotCluster {
  std::string name;
  int parent = -1; ///< index of the nearest enclosing cluster, -1 for one at the top
  /// Its graph attributes with a value ("label", "color", "style", ...), by name: those set in it
  /// and those it took, when opened, from the graph and subgraphs around it (as Graphviz does).
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<unsigned int> nodes; ///< ids of the nodes in it or in its subgraphs, increasing
};

/// What a DOT file said about the graph as a whole.
struct DotGraphInfo {
  bool directed = true;      ///< "digraph" (an undirected "graph" is read as directed edges)
  bool strict = false;       ///< "strict": repeated edges were merged, as Graphviz does
  bool hasPositions = false; ///< some node had a "pos" attribute
  std::vector<DotCluster> clusters; ///< in their order of opening (a cluster after those around it)
  /// For each node id, the innermost cluster holding it (the deepest; of two as deep, the one
  /// opened first), or -1; the node's chain of clusters follows DotCluster::parent from there.
  /// Empty when the file has no cluster.
  std::vector<int> nodeCluster;
};

/// Reads the graph of a DOT file into a new root graph, which the caller deletes. The file is read
/// by our own parser (internal/DotParser), which gives it the meaning Graphviz's parser does (a
/// differential test holds the two together). Returns null and explains why in `errorMessage`
/// ("FILE: reason", or "FILE:LINE: reason" naming the line of the token at fault, e.g.
/// "FILE:4: syntax error near '}'") when the file is missing, not a regular file, unreadable or
/// malformed; nothing is printed. Malformed includes subgraphs nested more than 1000 deep, and a
/// second graph or anything but comments after the first ('\0' or '@' end the text, as they do
/// for Graphviz). A gzip-compressed file is inflated and a UTF-8 byte-order mark skipped.
///
/// What the graph holds:
/// - nodes and edges get ids in their order of first appearance in the file; multi-edges and
///   self-loops are kept; an undirected edge goes from the end written first to the other; an edge
///   statement with subgraph operands ("a -> {b c}", "{a b} -> {c d}") makes its edges as Graphviz
///   does (operand by operand, a subgraph's nodes in their order of first appearance); a "strict"
///   graph merges an edge repeated between the same ends, and a "key" merges edges that share it;
///   ports ("a:p:n -> b:q") become the edge attributes "tailport" and "headport";
/// - StringProperty "name": each node's name; the graph's name is the file's graph name (empty
///   for an anonymous graph);
/// - the root graph's attributes ("label", "bgcolor", "bb", ...) as the graph's attributes
///   (Graph::getAttribute), as text; each cluster as a sub-graph of the cluster around it (of the
///   graph for one at the top), named as in the file, holding its nodes (not its edges) and its
///   graph attributes, those it took from around it included (see ClusterDrawing.h for how they
///   are drawn);
/// - each node or edge attribute of the file becomes a property of its name: a DoubleProperty
///   when every value given reads as a finite number, a StringProperty otherwise (elements
///   without a value keep the default). Names reserved by the reader ("name" and those of
///   propertyNames) are not taken from the file;
/// - the drawing roles of propertyNames, in scene units of one inch (DOT positions are points,
///   1/72 inch; the y axis points up, as in DOT):
///   LAYOUT: node "pos", and edge bends (the points of an edge's "pos" between its two ends);
///   SIZE: node "width" and "height" (Graphviz's default 0.75 by 0.5 when absent; a circle,
///   doublecircle, square or point as wide as high), the depth being the smaller of the two;
///   edges get (0.125, 0.125, 0.125);
///   SHAPE: "shape" (ellipse, circle, box, point, plaintext, diamond, triangle, hexagon,
///   doublecircle, ...; others as their nearest kin, with one warning per shape name);
///   COLOR: the fill, white (the background) unless the node is filled ("style=filled": its
///   "fillcolor", else "color", else light grey); edge "color" (X11 names, "#rrggbb",
///   "#rrggbbaa", HSV triples; the first of a colour list), else a dark grey; a plain colour
///   name is looked up in the element's "colorscheme" (else the graph's; "/scheme/name" names its
///   own), then in X11;
///   BORDER_COLOR, BORDER_WIDTH: node "color" (black) and "penwidth" (1, 2 when bold);
///   STYLE: ElementStyle flags from "style" (invis, dashed, dotted; UNFILLED for nodes not
///   filled; SPLINE for edges whose "pos" is a Graphviz spline); PEN_WIDTH: edge "penwidth" (1, 2 when bold), in pixels;
///   SRC_ANCHOR_SHAPE, TGT_ANCHOR_SHAPE: the heads "dir" asks for (forward in a digraph, none in
///   a graph) of the "arrowhead" / "arrowtail" shapes; SRC/TGT_ANCHOR_SIZE: 10 points by 7,
///   times "arrowsize", longer for wide pens;
///   LABEL: node "label" (with \N, \G replaced and \n, \l, \r made line breaks; a label given
///   empty is empty), else the name; a record's fields' texts one per line; an HTML-like
///   label's text (see HtmlLabel; what it cannot read is one warning naming the element);
///   RECORD_LABEL: the fields of "record" and "Mrecord" nodes (see RecordLabel; the graph's
///   "rankdir" turns their top level; the node grows to them unless Graphviz placed them, its
///   "rects" then kept) and of HTML-like tables; a malformed record label is one warning and
///   the node's text; HTML_LABEL: the elements whose label was HTML-like;
///   edge "label"; EDGE_LABEL_POSITION: edge "lp"; FONT_SIZE: "fontsize" (14); FONT: "fontname" when given;
///   StringProperty "zavora.labelJustification", made only when some label has a line ended by
///   \l or \r: for such a label, one letter per line of LABEL, 'l' (left), 'r' (right) or 'c'
///   (centred: ended by \n or by the end of the label); "" for the other elements;
///   LABEL_COLOR: "fontcolor", else black or white, whichever contrasts with the node's fill.
///   the layout's intent (LayoutIntent.h): the graph's "layout" and "rankdir" among its attributes
///   (an unknown rankdir is warned about), and RANK_GROUP for the
///   nodes of each outermost "rank=same" subgraph, one group number per subgraph.
/// A number the drawing cannot hold (not finite, negative where a size is meant, or beyond
/// 1e7 inches) is refused with one warning naming the element, the attribute and the value, and
/// the default is used.
///
/// A graph whose "charset" is Latin-1 ("latin1", "ISO-8859-1", ...) has its names and values
/// turned from Latin-1 into UTF-8.
///
/// Cost: linear in the size of the file; the file's bytes and the parsed form are freed before
/// the call returns.
Graph* importDotFile(const std::string& path, std::string& errorMessage, DotGraphInfo* info = nullptr);

/// The same for DOT text; `sourceName` stands for the file name in messages.
Graph* importDotString(const std::string& text, std::string& errorMessage, DotGraphInfo* info = nullptr,
                       const std::string& sourceName = "<text>");

} // namespace zvr
