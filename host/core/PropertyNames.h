#pragma once

// Names under which a graph keeps the properties that say how it is drawn. The prefix keeps
// them apart from the attributes a graph file brings (a file's "color" or "shape" attribute is
// user data; these are the drawing roles).
namespace zvr {
namespace propertyNames {
inline constexpr const char* LAYOUT = "zavora.layout";              // LayoutProperty
inline constexpr const char* COLOR = "zavora.color";                // ColorProperty
inline constexpr const char* LABEL_COLOR = "zavora.labelColor";     // ColorProperty
inline constexpr const char* SIZE = "zavora.size";                  // SizeProperty
inline constexpr const char* LABEL_POSITION = "zavora.labelPosition"; // IntegerProperty
inline constexpr const char* SHAPE = "zavora.shape";                // IntegerProperty
inline constexpr const char* ROTATION = "zavora.rotation";          // DoubleProperty, degrees
inline constexpr const char* SELECTED = "zavora.selected";          // BooleanProperty
inline constexpr const char* FONT = "zavora.font";                  // StringProperty
inline constexpr const char* FONT_SIZE = "zavora.fontSize";         // IntegerProperty
inline constexpr const char* LABEL = "zavora.label";                // StringProperty
inline constexpr const char* TEXTURE = "zavora.texture";            // StringProperty
inline constexpr const char* BORDER_COLOR = "zavora.borderColor";   // ColorProperty
inline constexpr const char* BORDER_WIDTH = "zavora.borderWidth";   // DoubleProperty
inline constexpr const char* SRC_ANCHOR_SHAPE = "zavora.srcAnchorShape"; // IntegerProperty
inline constexpr const char* SRC_ANCHOR_SIZE = "zavora.srcAnchorSize";   // SizeProperty
inline constexpr const char* TGT_ANCHOR_SHAPE = "zavora.tgtAnchorShape"; // IntegerProperty
inline constexpr const char* TGT_ANCHOR_SIZE = "zavora.tgtAnchorSize";   // SizeProperty
inline constexpr const char* ANIMATION_FRAME = "zavora.animationFrame";  // IntegerProperty
// Read by the drawer from the drawn graph by name (not roles of the input data, so that any
// view of the graph, the neighbourhood overlay's included, draws them alike).
inline constexpr const char* STYLE = "zavora.style";        // IntegerProperty, ElementStyle flags
inline constexpr const char* PEN_WIDTH = "zavora.penWidth"; // DoubleProperty, edge line width in pixels
inline constexpr const char* LABEL_JUSTIFICATION = "zavora.labelJustification"; // StringProperty: l, r or c (centred) per label line
// What the file asked of the layout (LayoutIntent.h); its graph-wide values are graph attributes.
inline constexpr const char* RANK_GROUP = "zavora.rankGroup"; // IntegerProperty: nodes of one non-zero group share a layer
// StringProperty: a record node's fields, as RecordLabel::write() gives them for a top level
// laid out left to right ("" for a node that is not a record); when Graphviz placed them, a
// second line lists their boxes ("x0,y0,x1,y1 ..." inches from the node's centre, reading order).
inline constexpr const char* RECORD_LABEL = "zavora.recordLabel";
// LayoutProperty: an edge's label centre as Graphviz placed it (its only point; none: not placed).
inline constexpr const char* EDGE_LABEL_POSITION = "zavora.edgeLabelPosition";
// BooleanProperty: the element's label was an HTML-like string (the file's "label" attribute
// holds its markup; LABEL the text drawn), written back as one.
inline constexpr const char* HTML_LABEL = "zavora.htmlLabel";
} // namespace propertyNames
} // namespace zvr
