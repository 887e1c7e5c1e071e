#pragma once

namespace zvr {

/// Values of the shape role (GlGraphInputData::VIEW_SHAPE, propertyNames::SHAPE) for nodes, and of the edge
/// extremity roles (VIEW_SRCANCHORSHAPE, VIEW_TGTANCHORSHAPE). A node shape fills the node's
/// box (its size), rotated by its rotation. An unknown value draws a circle.
namespace NodeShape {
enum Shape {
  CIRCLE = 0,   ///< an ellipse inscribed in the box
  SQUARE = 1,   ///< the box itself
  TRIANGLE = 2, ///< pointing up (+y); as an edge extremity, the arrow head
  DIAMOND = 3,  ///< the box's edge midpoints joined
  PENTAGON = 4,
  HEXAGON = 5,
  DOUBLE_CIRCLE = 6,  ///< an ellipse with a second outline inside
  ROUNDED_SQUARE = 7, ///< the box with rounded corners
  PLAIN = 8,          ///< nothing but the label (picked as the box)
  INV_TRIANGLE = 9,   ///< pointing down (-y)
  VEE = 10,           ///< an arrow head with a notch at its base (an edge extremity)
  EMPTY_TRIANGLE = 11, ///< TRIANGLE's outline only (an edge extremity)
  EMPTY_CIRCLE = 12,   ///< CIRCLE's outline only (an edge extremity)
  EMPTY_SQUARE = 13,   ///< SQUARE's outline only (an edge extremity)
  EMPTY_DIAMOND = 14,  ///< DIAMOND's outline only (an edge extremity)
};
} // namespace NodeShape

/// Edge extremity shapes: NONE draws nothing; any other value is a NodeShape drawn at the
/// extremity, pointing along the edge (TRIANGLE is the usual arrow head).
namespace EdgeExtremityShape {
enum Shape {
  NONE = -1,
  ARROW = NodeShape::TRIANGLE,
  DOT = NodeShape::CIRCLE,
  INV = NodeShape::INV_TRIANGLE,
  VEE = NodeShape::VEE,
  EMPTY_ARROW = NodeShape::EMPTY_TRIANGLE,
  BOX = NodeShape::SQUARE,
  DIAMOND = NodeShape::DIAMOND,
  EMPTY_DOT = NodeShape::EMPTY_CIRCLE,
  EMPTY_BOX = NodeShape::EMPTY_SQUARE,
  EMPTY_DIAMOND = NodeShape::EMPTY_DIAMOND,
};

/// Whether an extremity shape is drawn as its outline only (open heads: "empty", "odot", ...).
inline bool isOpenExtremity(int shape) {
  return shape == EdgeExtremityShape::EMPTY_ARROW || shape == EdgeExtremityShape::EMPTY_DOT ||
         shape == EdgeExtremityShape::EMPTY_BOX || shape == EdgeExtremityShape::EMPTY_DIAMOND;
}
} // namespace EdgeExtremityShape

/// Flags of the style property (propertyNames::STYLE) of nodes and edges; 0 is a plain solid
/// drawing. Filling, boldness and rounding are said by the colour, the widths and the shape.
namespace ElementStyle {
enum Flag {
  INVISIBLE = 1,
  DASHED = 2,
  DOTTED = 4,
  /// The node is not filled (its colour is the background's): when too small on screen for its
  /// outline it is drawn in the outline's colour, so that it still shows.
  UNFILLED = 8,
  /// The edge's bends are the control points of cubic Bezier pieces (3k - 1 of them, between
  /// the two ends): the edge is drawn along the curve.
  SPLINE = 16,
};
} // namespace ElementStyle

/// Values of the label position role (VIEW_LABELPOSITION): where a node's label lies with
/// respect to the node. An unknown value centres it.
namespace LabelPosition {
enum Position { CENTER = 0, TOP = 1, BOTTOM = 2, LEFT = 3, RIGHT = 4 };
} // namespace LabelPosition

} // namespace zvr
