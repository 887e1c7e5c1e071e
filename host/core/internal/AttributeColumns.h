#pragma once

#include "host/core/Color.h"
#include "host/core/Graph.h"
#include "host/core/Node.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace zvr {

class Graph;

namespace internal {

/// One attribute of a graph file's nodes or edges, gathered while reading: a value per element
/// (as a number when the format says so, else as text), or none.
struct AttributeColumn {
  std::string name;
  bool typedNumber = false;        // the file declared it numeric: `numbers` holds the values
  bool typedText = false;          // the file declared it text: never turned into numbers
  bool typedBoolean = false;       // the file declared it boolean: texts "true" / "false"
  std::vector<double> numbers;
  std::vector<std::string> texts;
  std::vector<char> present;       // per element: 1 when a value was given

  void resize(size_t count);
  void setText(size_t index, std::string value);
  void setNumber(size_t index, double value);
};

/// The columns of one kind of element, found by name in constant expected time.
class AttributeColumns {
public:
  /// The column `name`, made (with room for `count` elements) on first use.
  AttributeColumn& column(const std::string& name, size_t count);
  std::vector<AttributeColumn>& all() { return columns; }
  void resize(size_t count);

private:
  std::vector<AttributeColumn> columns;
  std::unordered_map<std::string, size_t> indexOf;
};

/// Reads a colour as "#rrggbb[aa]" or a colour name (Graphviz's names).
bool readColorName(const std::string& text, Color& color);

/// Reads the whole of `text` (blanks around allowed) as a finite number.
bool readFiniteNumber(const std::string& text, double& value);

/// Whether `text` reads as a number that a double keeps as written (what makes a column a
/// DoubleProperty): no leading zero before another digit (an identifier like "01234"), no
/// integer past 2^53 ("9007199254740993").
bool isPlainNumber(const std::string& text);

/// `value` as text that reads back to it: integers below 2^53 in plain digits ("3"), others in
/// the shortest form (`1.5`, `1e+308`).
std::string numberText(double value);

/// The property that holds a file's own attribute called "name": the StringProperty "name" is
/// the node's id in the file, which no attribute may replace. Writers write it back as "name".
inline constexpr const char* NAME_ATTRIBUTE = "name.attribute";

/// The BooleanProperty that marks, for attribute property `name`, the elements whose file gave
/// no value ("zavora.missing.NAME"; true: missing): those of a kind that has the attribute but
/// no value of it, and every element of a kind that does not have it. It exists only when some
/// value is missing or some given value is the property's default (every edge's w="0" say),
/// which would otherwise read as no value. Writers write an element's value where it is not
/// marked or not the default; readers of the model tell "missing" from "set to the default"
/// with isMissing().
std::string missingMarkerName(const std::string& name);
bool isMissing(const Graph* graph, const std::string& name, node n);

/// Turns each column into a property of its name on `graph`: a BooleanProperty when the file
/// typed it boolean or every value is true/false; a DoubleProperty when the file typed it
/// numeric or every given value reads as a finite number (none written with a leading zero,
/// like "01234", and no integer past 2^53 that a double would change); a StringProperty
/// otherwise. A column called "name" becomes NAME_ATTRIBUTE; values not given are marked with
/// missingMarkerName(). Names reserved for the drawing roles ("zavora.*") are skipped with a
/// warning naming `sourceName`. Linear in the number of values.
void storeColumns(Graph* graph, const std::vector<node>& nodes, const std::vector<edge>& edges,
                  std::vector<AttributeColumn>& nodeColumns, std::vector<AttributeColumn>& edgeColumns,
                  const std::string& sourceName);

/// The drawing roles from the properties a graph file gave: LABEL from "label" (else the node's
/// "name"), LAYOUT from numeric "x", "y" (and "z"), COLOR from a "color" text ("#rrggbb[aa]" or a
/// colour name) or numeric "r", "g", "b", SIZE from numeric "size" (a side) or "width"/"height";
/// defaults as for DOT files otherwise. Roles already set by the reader (`keepLayout`, ...) are
/// left. Returns whether some node has a position. Linear in the size of the graph.
struct RolesGiven {
  bool layout = false;
  bool color = false;
  bool size = false;
};
bool applyDrawingRoles(Graph* graph, const RolesGiven& given, const std::string& sourceName);

/// The defaults for elements whose file gives no size or colour (those of the DOT reader).
void setDefaultDrawing(Graph* graph);

/// The edge BooleanProperty that tells each edge's direction when a file mixes directed and
/// undirected edges (Pajek's *Arcs beside *Edges, a Gephi CSV's Type column): true for a
/// directed edge. Absent when every edge follows the graph's direction.
inline constexpr const char* EDGE_DIRECTED = "zavora.directed";

/// Heads as the DOT reader draws them: none at the source, an arrow at the target of a directed
/// edge and none on an undirected one. `edgeDirected`, when not empty, gives each of `edges` its
/// own direction (1: directed) and fills EDGE_DIRECTED where it differs from `directed`.
/// Linear in the number of edges.
void setEdgeHeads(Graph* graph, bool directed, const std::vector<edge>& edges = {},
                  const std::vector<char>& edgeDirected = {});

/// Adds `nodeCount` nodes to the empty `graph`, then an edge for each (source, target) pair of node
/// indexes in `ends`, in one bulk call each (the readers' common last step): `nodes` and `edges`
/// get the new elements in order. Linear in the nodes and the pairs.
template <class Ends>
void addIndexedElements(Graph* graph, size_t nodeCount, const Ends& ends, std::vector<node>& nodes,
                        std::vector<edge>& edges) {
  graph->reserveNodes(static_cast<unsigned int>(nodeCount));
  graph->addNodes(static_cast<unsigned int>(nodeCount), &nodes);
  std::vector<std::pair<node, node>> pairs;
  pairs.reserve(ends.size());
  for (const auto& e : ends) pairs.emplace_back(nodes[e.first], nodes[e.second]);
  graph->reserveEdges(static_cast<unsigned int>(ends.size()));
  graph->addEdges(pairs, &edges);
}

} // namespace internal
} // namespace zvr
