#pragma once

#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/core/Node.h"
#include "host/core/SizeProperty.h"
#include "host/core/internal/AttributeColumns.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zvr {

class Graph;

namespace internal {

/// The type an attribute is written with (the property's type).
enum class ValueKind { NUMBER, INTEGER, BOOLEAN, TEXT };

/// One attribute as written: the readers' column (a value per element, `present` where the
/// element has one of its own) with the type of the property it came from. `texts` holds every
/// value as text; `numbers` the value of numeric kinds.
struct WriteColumn : AttributeColumn {
  ValueKind kind = ValueKind::TEXT;
  std::vector<char> html; // per element: the value is an HTML-like string (DOT writes <...>); empty: none is
};

/// What every writer needs, gathered once from the graph. All text is valid UTF-8 without
/// control characters other than tab, newline and return (see writableText).
struct GraphWriteModel {
  std::string name;
  bool directed = true;
  bool hasMultiEdges = false;
  std::vector<node> nodes;
  std::vector<edge> edges;
  std::vector<std::string> ids;                      // per node: its id in the file, all distinct
  std::vector<std::pair<size_t, size_t>> ends;       // per edge: indexes into nodes
  std::vector<WriteColumn> nodeColumns, edgeColumns; // file attributes, in writing order
  bool hasLayout = false, hasZ = false;
  std::vector<Coord> positions;
  std::vector<Color> colors, edgeColors;
  bool hasColor = false, hasEdgeColor = false; // some node (edge) has a colour of its own
  std::vector<bool> unfilled;                  // by node: the style role says the fill is not drawn
  std::vector<Size> sizes;
  bool hasSize = false;
};

/// Gathers `graph`. Ids are the nodes' names when every node has one and no two are equal
/// (else the node ids); an attribute value is present only where the element has a value of its
/// own (the property's non-default elements). Positions and sizes that a reader would refuse
/// are clamped with one warning (see clampedPosition). Linear in the size of the graph.
GraphWriteModel gatherWriteModel(Graph* graph, bool directed);

/// The drawing roles as plain columns ("x", "y", "z", "color", "width", "height"), for the formats
/// without drawing elements of their own; they replace file attributes of the same names.
void addRoleColumns(GraphWriteModel& model, bool withSizes);

/// Drops the columns of these names.
void dropColumns(std::vector<WriteColumn>& columns, std::initializer_list<const char*> names);

/// The shortest text that reads back as `value` ("0.1", "1e-300").
std::string writtenNumber(double value);
/// "#rrggbbaa".
std::string colorText(const Color& color);

/// `text` as valid UTF-8 that every format written can hold: a byte that is not part of valid
/// UTF-8 is read as Latin-1 (so "M\xfcller" becomes "Müller"), and a control character other than
/// tab, newline and return becomes its control picture (U+2400 + code: NUL becomes U+2400).
/// Linear in the length of the text.
std::string writableText(const std::string& text);

/// The largest position coordinate written (inches): what every reader takes.
constexpr double MAX_WRITTEN_COORDINATE = 1e7;
/// The largest node side written (inches).
constexpr double MAX_WRITTEN_SIZE = 1e6;

} // namespace internal
} // namespace zvr
