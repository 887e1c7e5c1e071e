#pragma once

#include "host/core/Color.h"

namespace zvr {

/// How a GlGraphComposite draws its graph: a plain copyable value.
///
/// Stencil values: each kind of element is drawn with glStencilFunc(GL_LEQUAL, value, 0xFFFF)
/// and glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE): an element only draws where the stencil buffer
/// holds at least its value, and writes its value there. So elements drawn with a lower value
/// win over those drawn later with a higher one; 0xFFFF (the default) loses against everything
/// and draws wherever the buffer was cleared to 0xFFFF.
class GlGraphRenderingParameters {
public:
  GlGraphRenderingParameters() = default;

  bool isDisplayNodes() const { return displayNodes; }
  void setDisplayNodes(bool b) { displayNodes = b; }
  bool isDisplayEdges() const { return displayEdges; }
  void setDisplayEdges(bool b) { displayEdges = b; }
  /// Node labels (on by default).
  bool isViewNodeLabel() const { return viewNodeLabel; }
  void setViewNodeLabel(bool b) { viewNodeLabel = b; }
  /// Edge labels, at the middle of the edge's polyline (off by default).
  bool isViewEdgeLabel() const { return viewEdgeLabel; }
  void setViewEdgeLabel(bool b) { viewEdgeLabel = b; }
  /// Edge extremities (arrows). On by default: the graphs are directed. An undirected graph
  /// turns them off here, or gives its edges the target shape EdgeExtremityShape::NONE.
  bool isEdgeArrows() const { return edgeArrows; }
  void setEdgeArrows(bool b) { edgeArrows = b; }
  /// Selected elements are drawn in the selection colour with a thicker outline.
  bool isDisplaySelection() const { return displaySelection; }
  void setDisplaySelection(bool b) { displaySelection = b; }
  Color getSelectionColor() const { return selectionColor; }
  void setSelectionColor(const Color& c) { selectionColor = c; }

  /// Edge line width in pixels (1 by default; values below 1 are drawn as 1).
  float getEdgeWidth() const { return edgeWidth; }
  void setEdgeWidth(float w) { edgeWidth = w; }
  /// Smooth (antialiased) lines and outlines. Applied to frames of at most 100,000 edge
  /// segments; denser frames, where aliasing hardly shows, are drawn aliased, which halves a
  /// software renderer's frame time.
  bool isAntialiased() const { return antialiased; }
  void setAntialiased(bool b) { antialiased = b; }

  /// Labels are drawn only when their text is at least this many pixels high (4 by default).
  float getMinLabelPixelSize() const { return minLabelPixelSize; }
  void setMinLabelPixelSize(float s) { minLabelPixelSize = s; }
  /// Labels keep their font size in pixels whatever the zoom (true, the default), or grow and
  /// shrink with the drawing (false: a font size f is f times getLabelFontUnit() scene units
  /// high, and a label centred in a shape is shrunk to fit inside it, or left out when that
  /// makes it smaller than getMinLabelPixelSize()).
  bool isLabelsFixedSize() const { return labelsFixedSize; }
  void setLabelsFixedSize(bool b) { labelsFixedSize = b; }
  /// Scene units per font size unit for labels that scale with the drawing (1 by default; 1/72
  /// for DOT font sizes in points on a drawing in inches).
  float getLabelFontUnit() const { return labelFontUnit; }
  void setLabelFontUnit(float sceneUnitsPerFontUnit) { labelFontUnit = sceneUnitsPerFontUnit; }
  /// A node's label is drawn only when the node is at least this many pixels high on screen,
  /// so that overviews of large graphs stay readable (10 by default; 0 draws every label).
  float getLabelMinNodePixelSize() const { return labelMinNodePixelSize; }
  void setLabelMinNodePixelSize(float s) { labelMinNodePixelSize = s; }

  /// Draws every colour legible on `backdrop` (opaque: what lies under the graph), at a
  /// contrast ratio of at least `minContrast`: an element whose colour already reads keeps it,
  /// the others are moved in lightness as little as reaches it (see legibleColor()). A label
  /// inside a filled shape reads on the fill instead. Off by default.
  void setLegibleOn(const Color& backdrop, double minContrast = 3.0) {
    legibleOn = true;
    legibilityBackdrop = backdrop;
    legibilityContrast = minContrast;
  }
  void setLegibleAnywhere() { legibleOn = false; }
  bool isLegibleOn() const { return legibleOn; }
  Color getLegibilityBackdrop() const { return legibilityBackdrop; }
  double getLegibilityContrast() const { return legibilityContrast; }
  /// Labels that do not lie on their node's opaque fill get a translucent plate of
  /// `plateColor` behind them, so that whatever was drawn below (another graph) cannot make
  /// them unreadable; a label on such a plate reads on the plate's colour. Off by default.
  void setLabelPlates(bool on, const Color& plateColor = Color(0, 0, 0, 220)) {
    labelPlates = on;
    labelPlateColor = plateColor;
  }
  bool isLabelPlates() const { return labelPlates; }
  Color getLabelPlateColor() const { return labelPlateColor; }

  int getNodesStencil() const { return nodesStencil; }
  void setNodesStencil(int s) { nodesStencil = s; }
  int getEdgesStencil() const { return edgesStencil; }
  void setEdgesStencil(int s) { edgesStencil = s; }
  int getNodesLabelStencil() const { return nodesLabelStencil; }
  void setNodesLabelStencil(int s) { nodesLabelStencil = s; }
  int getEdgesLabelStencil() const { return edgesLabelStencil; }
  void setEdgesLabelStencil(int s) { edgesLabelStencil = s; }

private:
  bool displayNodes = true;
  bool displayEdges = true;
  bool viewNodeLabel = true;
  bool viewEdgeLabel = false;
  bool edgeArrows = true;
  bool displaySelection = true;
  Color selectionColor{255, 102, 0, 255};
  float edgeWidth = 1.0f;
  bool antialiased = true;
  float minLabelPixelSize = 4.0f;
  bool labelsFixedSize = true;
  float labelFontUnit = 1.0f;
  float labelMinNodePixelSize = 10.0f;
  bool legibleOn = false;
  Color legibilityBackdrop{255, 255, 255, 255};
  double legibilityContrast = 3.0;
  bool labelPlates = false;
  Color labelPlateColor{0, 0, 0, 220};
  int nodesStencil = 0xFFFF;
  int edgesStencil = 0xFFFF;
  int nodesLabelStencil = 0xFFFF;
  int edgesLabelStencil = 0xFFFF;
};

} // namespace zvr
