#pragma once

#include "host/core/Color.h"
#include "host/core/Coord.h"

#include <string>

namespace zvr {

class Graph;

/// How a cluster (a sub-graph drawn as a box around its nodes) or the graph's own label is
/// drawn, read from the graph's attributes (Graph::getAttribute) as Graphviz reads them.
struct ClusterDrawing {
  /// style=filled (fillcolor, else color, else bgcolor, else light grey), or a cluster that is
  /// not filled but has a bgcolor (that colour).
  bool filled = false;
  Color fill{211, 211, 211, 255};
  bool outlined = true;        ///< false for peripheries=0, and for the root graph
  Color pen{0, 0, 0, 255};     ///< pencolor, else color, else black
  float penWidth = 1.f;        ///< penwidth (2 when bold), points
  int style = 0;               ///< ElementStyle flags: INVISIBLE, DASHED, DOTTED
  bool rounded = false;        ///< style=rounded: the box's corners are rounded
  std::string label;           ///< escapes resolved (\G the graph's name; \n \l \r line breaks)
  std::string justification;   ///< a letter per line ended by \l or \r ('l', 'r'), else 'c'
  char labelJust = 'c';        ///< labeljust: 'l', 'r' or 'c'
  char labelLoc = 't';         ///< labelloc: 't' or 'b' ('b' by default for the root graph)
  double fontSize = 14.0;      ///< points
  Color fontColor{0, 0, 0, 255};
  std::string fontName;        ///< "" for the default face
  bool hasBox = false;         ///< "bb" was given and read
  float box[4] = {0.f, 0.f, 0.f, 0.f}; ///< "bb": x0, y0, x1, y1 in inches, y up
  bool hasLabelPosition = false;       ///< "lp" was given and read
  Coord labelPosition;                 ///< "lp": the label's centre, inches
};

/// Whether `g` is a cluster: a sub-graph whose name starts with "cluster", or with
/// cluster=true. Constant time.
bool isClusterGraph(const Graph& g);

/// The drawing of `g`'s box and label; with `root`, of the graph as a whole (no box; the label
/// at the bottom unless labelloc says otherwise). Unreadable values keep their defaults.
/// Linear in the attributes' length.
ClusterDrawing clusterDrawing(const Graph& g, bool root = false);

/// The graph's "bgcolor" as an opaque colour (a translucent one as it shows over white): false
/// when it has none, none that reads, or a wholly transparent one ("transparent").
bool graphBackgroundColor(const Graph& g, Color& color);

} // namespace zvr
