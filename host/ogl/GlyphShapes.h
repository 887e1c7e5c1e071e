#pragma once

namespace zvr {

/// Values of the shape role (GlGraphInputData::VIEW_SHAPE) for nodes, and of the edge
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
};
} // namespace NodeShape

/// Edge extremity shapes: NONE draws nothing; any other value is a NodeShape drawn at the
/// extremity, pointing along the edge (TRIANGLE is the usual arrow head).
namespace EdgeExtremityShape {
enum Shape { NONE = -1, ARROW = NodeShape::TRIANGLE };
} // namespace EdgeExtremityShape

/// Values of the label position role (VIEW_LABELPOSITION): where a node's label lies with
/// respect to the node. An unknown value centres it.
namespace LabelPosition {
enum Position { CENTER = 0, TOP = 1, BOTTOM = 2, LEFT = 3, RIGHT = 4 };
} // namespace LabelPosition

} // namespace zvr
