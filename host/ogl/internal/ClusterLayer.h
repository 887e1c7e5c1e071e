#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/ClusterDrawing.h"
#include "host/core/Color.h"
#include "host/core/Coord.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zvr {

class Graph;
class GlGraphInputData;

/// The layer under a graph's edges and nodes: the boxes of its clusters (sub-graphs that
/// isClusterGraph() names, nested ones inside the cluster around them) and the graph's own label.
/// Only a root graph's clusters are drawn (a view of part of a graph, such as a neighbourhood,
/// draws none), so that what a file grouped frames the whole drawing.
///
/// A cluster's box is its "bb" when every one of its nodes lies within it (the positions a
/// Graphviz layout gave it); otherwise, after a layout of ours or once a node moved out, the box
/// around its nodes and inner clusters with Graphviz's margin (8 points), and room for its
/// label. Its label sits at "lp" when the box is "bb", else inside the box at its top (or bottom,
/// labelloc), left, centred or right (labeljust). The graph's label lies below the drawing
/// (above with labelloc=t), or at the root's "lp" when its "bb" holds every node.
class ClusterLayer {
public:
  /// One cluster's box (scene units) and how it is drawn; `depth` 0 for a cluster at the top.
  struct Box {
    float x0, y0, x1, y1;
    int depth;
    ClusterDrawing drawing;
  };
  /// A label to lay out with the others: its text, centre and size (points, as fontsize).
  struct Label {
    std::string text;
    std::string justification; // a letter per line, as LABEL_JUSTIFICATION
    std::string fontName;
    Coord center;
    double fontSize;
    Color color;
    float width, height; // the label's box, scene units (an estimate: for framing the drawing)
  };

  /// The boxes of `graph`'s clusters, parents before their children, and the labels of the
  /// clusters and of the graph. Nothing for a graph that is not its own root. Linear in the
  /// clusters' nodes, summed over the clusters.
  static void collect(Graph* graph, const GlGraphInputData& data, std::vector<Box>& boxes, std::vector<Label>& labels);

  /// Prepares the vertex arrays of the boxes seen in `visible`: the fills in order (a nested box
  /// after the box around it), then the outlines by pen width in pixels and dash. `zoom`: pixels
  /// per scene unit, for the pen widths (points).
  void build(const std::vector<Box>& boxes, double zoom, const BoundingBox& visible);
  void clear();
  /// Issues the draws (the caller has set up client-side vertex and colour arrays and blending).
  void draw() const;

  using LineKey = std::pair<float, int>; // width in pixels, dash pattern (0: solid)
  std::vector<float> fillXy;
  std::vector<unsigned char> fillRgba;
  struct Lines {
    std::vector<float> xy;
    std::vector<unsigned char> rgba;
  };
  std::map<LineKey, Lines> outlines;
};

} // namespace zvr
