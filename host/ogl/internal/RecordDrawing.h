#pragma once

#include "host/core/Coord.h"
#include "host/ogl/internal/ElementGeometry.h"

#include <string>
#include <vector>

namespace zvr {

class Graph;
class StringProperty;

/// The fields of record nodes as drawn: the graph's propertyNames::RECORD_LABEL (the DOT reader
/// sets it on `record` and `Mrecord` nodes) laid out in the node's box by RecordLabel, giving the
/// separators to draw with the outline and one text per field.
class RecordDrawing {
public:
  /// The graph's RECORD_LABEL, when it has one of that type, else null: read by the drawing, so
  /// watched with it.
  static StringProperty* labelsOf(Graph* graph);

  struct FieldText {
    Coord center;                 ///< the field's centre, scene units
    float halfWidth, halfHeight;  ///< half extents of the room for the text (the field less its margins), scene units
    std::string text, justification;
  };
  /// Lays `label` (empty: not a record) out in the node's box `g`, the fields sized by their text
  /// in `fontSizePoints`; appends the separators (two scene points each) and the fields with text.
  /// A layout larger than the box is squeezed into it; a node of no outline of its own (a table
  /// of an HTML-like label on a plain node) gets the box's sides too. False when there is no
  /// record to draw.
  /// Linear in the label's length.
  static bool layOut(const std::string& label, const NodeGeometry& g, double fontSizePoints,
                     std::vector<Coord>& separators, std::vector<FieldText>& texts);
};

} // namespace zvr
