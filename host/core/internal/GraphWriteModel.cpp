/*
 * Turns a graph into a format-neutral model: ids, end pairs, typed attribute columns and the
 * visual values (positions, colours, sizes, labels), ready to be written as text. gatherWriteModel
 * fixes the order of nodes and edges first, and every later array is parallel to that order, so
 * position i means the same element everywhere. Texts pass through writableText and numbers
 * through writtenNumber, so what cannot be written is repaired, zeroed or marked absent here.
 * addRoleColumns is a second step on a gathered model: it turns the positions, colours and sizes
 * into columns and removes the attribute columns whose names they take.
 */
#include "host/core/internal/GraphWriteModel.h"

#include "host/core/BooleanProperty.h"
#include "host/core/ColorProperty.h"
#include "host/core/DegreeProperties.h"
#include "host/core/DoubleProperty.h"
#include "host/core/GlyphShapes.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/internal/AttributeColumns.h"
#include "host/core/StringProperty.h"

#include <QtGlobal>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace zvr {
namespace internal {

namespace {

// A prefix test: compare looks at no more than the first 7 characters, the length of the prefix,
// and a shorter name simply compares unequal.
bool isRole(const std::string& name) { return name.compare(0, 7, "zavora.") == 0; }

// Encodes code points up to U+FFFF, in one to three bytes; there is no four-byte branch, and
// writableText passes nothing above U+2421. For example 0xE9 gives C3 A9: 0xE9 >> 6 is 3, and the
// low six bits are 0x29.
void appendUtf8(std::string& out, unsigned int code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

/// The length of the valid UTF-8 sequence at `i`, or 0.
size_t utf8Length(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  // The lead byte alone decides the length. 80 to BF are continuation bytes, C0 and C1 could only
  // start overlong forms, and F5 upwards would pass U+10FFFF, so all of these give 0.
  size_t length = c < 0x80                 ? 1
                  : c >= 0xC2 && c <= 0xDF ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  // Must come before the reads of byte(i + k) below: a sequence cut off by the end of the text is
  // rejected here.
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points beyond U+10FFFF are not valid.
  if (c == 0xE0 && byte(i + 1) < 0xA0) return 0;
  if (c == 0xED && byte(i + 1) >= 0xA0) return 0;
  if (c == 0xF0 && byte(i + 1) < 0x90) return 0;
  if (c == 0xF4 && byte(i + 1) >= 0x90) return 0;
  // U+FFFE and U+FFFF are no characters of XML.
  if (c == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE) return 0;
  return length;
}

// Chooses the node or the edge walk from the element type, so that ownValues can be written once.
// The unique_ptr takes over the iterator, which is deleted with it.
template <typename ELEMENT>
std::unique_ptr<Iterator<ELEMENT>> nonDefault(PropertyInterface* p, Graph* graph);
template <>
std::unique_ptr<Iterator<node>> nonDefault<node>(PropertyInterface* p, Graph* graph) {
  return std::unique_ptr<Iterator<node>>(p->getNonDefaultValuatedNodes(graph));
}
template <>
std::unique_ptr<Iterator<edge>> nonDefault<edge>(PropertyInterface* p, Graph* graph) {
  return std::unique_ptr<Iterator<edge>>(p->getNonDefaultValuatedEdges(graph));
}

/// Per element (by index in `elements`): 1 where it has a value of its own.
template <typename P> auto valueOf(P* p, node n);
// Both overloads are declared ahead because ownValues calls them. Their return type is deduced
// from the bodies further down, which are known by the time gatherWriteModel instantiates
// ownValues.
template <typename P> auto valueOf(P* p, edge e);

// The result is the union of two sources: elements whose value differs from the default, and,
// given a marker property, elements it does not mark. A marker never clears a flag, so a marked
// element with a non-default value still counts. indexOf must map the ids of `elements` to their
// positions; ids it lacks are ignored.
template <typename ELEMENT>
std::vector<char> ownValues(PropertyInterface* p, Graph* graph, const std::vector<ELEMENT>& elements,
                            const std::unordered_map<unsigned int, size_t>& indexOf, BooleanProperty* missing = nullptr) {
  std::vector<char> own(elements.size(), 0);
  auto it = nonDefault<ELEMENT>(p, graph);
  while (it->hasNext()) {
    auto found = indexOf.find(it->next().id);
    if (found != indexOf.end()) own[found->second] = 1;
  }
  // A reader marks the elements a file gave no value (missingMarkerName, every element of a kind
  // without the attribute): every element not marked has a value of its own, the default too.
  if (missing != nullptr)
    for (size_t i = 0; i < elements.size(); ++i)
      if (!valueOf(missing, elements[i])) own[i] = 1;
  return own;
}

template <typename P>
auto valueOf(P* p, node n) {
  return p->getNodeValue(n);
}
template <typename P>
auto valueOf(P* p, edge e) {
  return p->getEdgeValue(e);
}
std::string stringOf(PropertyInterface* p, node n) { return p->getNodeStringValue(n); }
std::string stringOf(PropertyInterface* p, edge e) { return p->getEdgeStringValue(e); }

// Builds a column parallel to `elements`. The kind must agree with the real type of p, since the
// casts below are unchecked; TEXT suits every property because it reads the string form. Elements
// without a value of their own keep an empty text and the number 0, and only `present` tells them
// from a real empty text or 0.
template <typename ELEMENT>
WriteColumn makeColumn(const std::string& name, ValueKind kind, PropertyInterface* p,
                       const std::vector<ELEMENT>& elements, const std::vector<char>& own) {
  WriteColumn c;
  c.name = writableText(name);
  c.kind = kind;
  c.typedNumber = kind != ValueKind::TEXT;
  c.typedText = kind == ValueKind::TEXT;
  c.texts.resize(elements.size());
  c.numbers.assign(elements.size(), 0.0);
  c.present = own;
  bool flushed = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!own[i]) continue;
    const ELEMENT e = elements[i];
    switch (kind) {
    case ValueKind::NUMBER: {
      double v = valueOf(static_cast<DoubleProperty*>(p), e);
      if (!std::isfinite(v)) {
        c.present[i] = 0; // nothing a reader takes stands for it
        continue;
      }
      // DBL_MIN is the smallest normal double, about 2.2e-308, so 1e-310 becomes 0. Testing v != 0
      // first keeps a true zero from raising the warning, which is given once per column, after
      // the loop.
      if (v != 0 && std::fabs(v) < DBL_MIN) {
        flushed = true;
        v = 0;
      }
      c.numbers[i] = v;
      c.texts[i] = writtenNumber(v);
      break;
    }
    case ValueKind::INTEGER: {
      const int v = valueOf(static_cast<IntegerProperty*>(p), e);
      c.numbers[i] = v;
      c.texts[i] = std::to_string(v);
      break;
    }
    case ValueKind::BOOLEAN: {
      const bool v = valueOf(static_cast<BooleanProperty*>(p), e);
      c.numbers[i] = v ? 1 : 0;
      c.texts[i] = v ? "true" : "false";
      break;
    }
    case ValueKind::TEXT: c.texts[i] = writableText(stringOf(p, e)); break;
    }
  }
  if (flushed)
    qWarning("the property '%s' has numbers too small for the readers (subnormal): written as 0", name.c_str());
  return c;
}

// Limits v to [low, high], with NaN and subnormal values becoming 0. `changed` is only ever set,
// never reset, so one flag can gather many calls. NaN sets it too, since 0 != NaN holds. With low
// 0, a v of -3 gives 0 and sets it.
float clamped(float v, float low, float high, bool& changed) {
  float out = std::isnan(v) ? 0.f : std::min(high, std::max(low, v));
  if (out != 0 && std::fabs(out) < FLT_MIN) out = 0;
  changed = changed || out != v;
  return out;
}

} // namespace

std::string writtenNumber(double value) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, r.ptr);
}

// Red, green, blue, then alpha, two hex digits each: 255, 128, 0, 255 gives "#ff8000ff".
std::string colorText(const Color& c) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x%02x", c.getR(), c.getG(), c.getB(), c.getA());
  return buffer;
}

// Repairs text so that it is valid UTF-8 without control characters other than tab, line feed and
// carriage return. Text that is already so comes back unchanged, hence a second pass does nothing.
// Different inputs can meet: the lone byte E9 and the sequence C3 A9 both give C3 A9, which is why
// gatherWriteModel checks repaired ids for clashes.
std::string writableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = utf8Length(text, i);
    if (length == 0) {
      // Only this one byte is consumed, so whatever follows a broken sequence is examined afresh
      // and no later character is lost.
      appendUtf8(out, c); // Latin-1
      ++i;
    } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      // U+2400 plus the code is Unicode's visible picture of that control character: 0x1B becomes
      // U+241B. Delete (0x7F) lies outside that row and has its own picture, U+2421, below.
      appendUtf8(out, 0x2400 + c);
      ++i;
    } else if (c == 0x7F) {
      appendUtf8(out, 0x2421);
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

// Compares the names as they will be written, so the file's own name attribute is known here as
// "name". The remaining columns keep their order, and names without a column are ignored.
void dropColumns(std::vector<WriteColumn>& columns, std::initializer_list<const char*> names) {
  columns.erase(std::remove_if(columns.begin(), columns.end(),
                               [&](const WriteColumn& c) {
                                 for (const char* name : names)
                                   if (c.name == name) return true;
                                 return false;
                               }),
                columns.end());
}

// Reads the graph into a new model. The order of steps matters: ids are needed to decide whether
// labels differ from them, and the attribute columns must exist before the label step flags or
// replaces them.
GraphWriteModel gatherWriteModel(Graph* graph, bool directed) {
  GraphWriteModel m;
  m.name = writableText(graph->getName());
  m.directed = directed;
  for (node n : iterate(graph->getNodes())) m.nodes.push_back(n);
  for (edge e : iterate(graph->getEdges())) m.edges.push_back(e);
  // Ids may have holes and a sub-graph holds just some of them, so a map translates an id into a
  // position in m.nodes or m.edges.
  std::unordered_map<unsigned int, size_t> nodeIndex, edgeIndex;
  nodeIndex.reserve(m.nodes.size());
  edgeIndex.reserve(m.edges.size());
  for (size_t i = 0; i < m.nodes.size(); ++i) nodeIndex.emplace(m.nodes[i].id, i);
  for (size_t i = 0; i < m.edges.size(); ++i) edgeIndex.emplace(m.edges[i].id, i);
  std::set<std::pair<size_t, size_t>> seenEnds;
  for (edge e : m.edges) {
    // `at` throws if an end is not among the gathered nodes, so this relies on the graph holding
    // both ends of each of its edges.
    std::pair<size_t, size_t> ends(nodeIndex.at(graph->source(e).id), nodeIndex.at(graph->target(e).id));
    m.ends.push_back(ends);
    // The swap comes after the push: m.ends keeps source and target as they are, and only the key
    // used to find duplicates is ordered. Edges 0 to 1 and 1 to 0 are thus parallel when
    // undirected but distinct when directed.
    if (!directed && ends.first > ends.second) std::swap(ends.first, ends.second);
    m.hasMultiEdges = m.hasMultiEdges || !seenEnds.insert(ends).second;
  }

  // Ids: the names when they are all given and distinct. A name the formats cannot hold as it
  // is gets repaired (writableText); should two repaired names meet, the later one gets "~2", "~3",
  // ... so that distinct nodes stay distinct.
  auto* names = dynamic_cast<StringProperty*>(graph->getProperty("name"));
  // All or nothing: a single empty or repeated name stops the loop, and every node then takes its
  // numeric id. When the names are used, `seen` ends up holding all of them, unrepaired, which the
  // renaming below depends on.
  bool useNames = names != nullptr;
  std::unordered_set<std::string> seen;
  for (size_t i = 0; useNames && i < m.nodes.size(); ++i) {
    const std::string& name = names->getNodeValue(m.nodes[i]);
    useNames = !name.empty() && seen.insert(name).second;
  }
  std::unordered_set<std::string> taken;
  bool renamed = false;
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    if (!useNames) {
      m.ids.push_back(std::to_string(m.nodes[i].id));
      continue;
    }
    const std::string& name = names->getNodeValue(m.nodes[i]);
    std::string id = writableText(name);
    if (id != name) {
      // A repaired id must avoid both the ids already given out and every original name, including
      // those of later nodes. With a lone byte E9 followed by a node properly named "é", the first
      // becomes "é~2" and the second keeps its name. Names that need no repair therefore never get
      // a suffix.
      for (int k = 2; taken.count(id) || seen.count(id); ++k) id = writableText(name) + "~" + std::to_string(k);
      renamed = renamed || id != writableText(name);
    }
    taken.insert(id);
    m.ids.push_back(std::move(id));
  }
  if (renamed) qWarning("some node names differ only in bytes the formats cannot hold: a suffix ~N keeps them apart");

  // The node's name is its id; the edges' values of "name" (a reader's edge column of that name)
  // are an edge attribute.
  // (A file's own "name" attribute is NAME_ATTRIBUTE, written back under "name" below.)
  PropertyInterface* fileNames = graph->getProperty(NAME_ATTRIBUTE);
  // When the file's own name attribute has edge values, the loop below writes them as an edge
  // column "name"; adding this one as well would give two columns of the same name.
  if (names != nullptr && (fileNames == nullptr || !nonDefault<edge>(fileNames, graph)->hasNext())) {
    const std::vector<char> ownEdges = ownValues<edge>(names, graph, m.edges, edgeIndex);
    if (std::find(ownEdges.begin(), ownEdges.end(), 1) != ownEdges.end())
      m.edgeColumns.push_back(makeColumn("name", ValueKind::TEXT, names, m.edges, ownEdges));
  }
  for (const std::string& name : iterate(graph->getProperties())) {
    if (name == "name" || isRole(name)) continue;
    PropertyInterface* p = graph->getProperty(name);
    if (p == nullptr || holdsDegrees(graph, name)) continue;
    const std::string type = p->getTypename();
    // TEXT is the fallback for every other property type, written through its string form. The
    // three typed kinds are set only on an exact type match, which is what makeColumn's casts
    // require.
    ValueKind kind = ValueKind::TEXT;
    if (type == DoubleProperty::propertyTypename)
      kind = ValueKind::NUMBER;
    else if (type == IntegerProperty::propertyTypename)
      kind = ValueKind::INTEGER;
    else if (type == BooleanProperty::propertyTypename)
      kind = ValueKind::BOOLEAN;
    // A property read from a file holds values for the kind of element the file gave it to.
    auto* missing = dynamic_cast<BooleanProperty*>(graph->getProperty(missingMarkerName(name)));
    const std::vector<char> ownNodes = ownValues<node>(p, graph, m.nodes, nodeIndex, missing);
    const std::vector<char> ownEdges = ownValues<edge>(p, graph, m.edges, edgeIndex, missing);
    const std::string written = name == NAME_ATTRIBUTE ? std::string("name") : name;
    const bool forNodes = std::find(ownNodes.begin(), ownNodes.end(), 1) != ownNodes.end();
    const bool forEdges = std::find(ownEdges.begin(), ownEdges.end(), 1) != ownEdges.end();
    // A property without any value of its own still gets a node column, with nothing present, so
    // the attribute itself is not lost. One with values on edges alone gets just the edge column.
    if (forNodes || !forEdges) m.nodeColumns.push_back(makeColumn(written, kind, p, m.nodes, ownNodes));
    if (forEdges) m.edgeColumns.push_back(makeColumn(written, kind, p, m.edges, ownEdges));
  }

  bool clampedAny = false;
  if (auto* layout = dynamic_cast<LayoutProperty*>(graph->getProperty(propertyNames::LAYOUT))) {
    const float limit = static_cast<float>(MAX_WRITTEN_COORDINATE);
    for (node n : m.nodes) {
      const Coord p = layout->getNodeValue(n);
      const Coord q(clamped(p[0], -limit, limit, clampedAny), clamped(p[1], -limit, limit, clampedAny),
                    clamped(p[2], -limit, limit, clampedAny));
      m.positions.push_back(q);
      // A layout with every node at the origin counts as none, and addRoleColumns then leaves the
      // file's own x, y and z alone. The test uses the clamped position, so a node given only NaN
      // coordinates is at the origin too.
      m.hasLayout = m.hasLayout || q != Coord(0, 0, 0);
      m.hasZ = m.hasZ || q[2] != 0;
    }
  }
  if (clampedAny) qWarning("positions beyond %g inches (or not numbers) are written clamped", MAX_WRITTEN_COORDINATE);
  if (auto* colors = dynamic_cast<ColorProperty*>(graph->getProperty(propertyNames::COLOR))) {
    // Every element's colour is stored, defaults included, to keep the arrays parallel; the two
    // flags below decide whether they get written.
    for (node n : m.nodes) m.colors.push_back(colors->getNodeValue(n));
    for (edge e : m.edges) m.edgeColors.push_back(colors->getEdgeValue(e));
    // Colours are written where some element has one of its own; node and edge colours apart.
    const std::vector<char> ownNodes = ownValues<node>(colors, graph, m.nodes, nodeIndex);
    const std::vector<char> ownEdges = ownValues<edge>(colors, graph, m.edges, edgeIndex);
    m.hasColor = std::find(ownNodes.begin(), ownNodes.end(), 1) != ownNodes.end();
    m.hasEdgeColor = std::find(ownEdges.begin(), ownEdges.end(), 1) != ownEdges.end();
  }
  // Sized even when there is no style property, so it can be indexed by node in either case.
  m.unfilled.assign(m.nodes.size(), false);
  if (auto* styles = dynamic_cast<IntegerProperty*>(graph->getProperty(propertyNames::STYLE)))
    for (size_t i = 0; i < m.nodes.size(); ++i)
      m.unfilled[i] = (styles->getNodeValue(m.nodes[i]) & ElementStyle::UNFILLED) != 0;
  if (auto* sizes = dynamic_cast<SizeProperty*>(graph->getProperty(propertyNames::SIZE))) {
    // Kept apart from clampedAny because this warning also depends on hasSize: clamping default
    // sizes that will not be written is not worth a message.
    bool clampedSize = false;
    const float limit = static_cast<float>(MAX_WRITTEN_SIZE);
    for (node n : m.nodes) {
      const Size s = sizes->getNodeValue(n);
      m.sizes.push_back(Size(clamped(s[0], 0, limit, clampedSize), clamped(s[1], 0, limit, clampedSize),
                             clamped(s[2], 0, limit, clampedSize)));
    }
    std::unique_ptr<Iterator<node>> own(sizes->getNonDefaultValuatedNodes(graph));
    m.hasSize = own->hasNext();
    if (clampedSize && m.hasSize)
      qWarning("node sizes beyond %g inches or below 0 are written clamped", MAX_WRITTEN_SIZE);
  }
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL));
  if (labels != nullptr) {
    bool differs = false;
    // Labels that all equal their node's id add nothing, so no column is made for them. The
    // comparison uses the repaired label because ids are repaired as well; an id with a "~2"
    // suffix therefore counts as different.
    for (size_t i = 0; i < m.nodes.size() && !differs; ++i)
      differs = writableText(labels->getNodeValue(m.nodes[i])) != m.ids[i];
    // Records and HTML-like tables show their fields' texts, but the file's own label is what
    // holds the fields: that one is written for them (none when the file had none).
    StringProperty* records = graph->existProperty(propertyNames::RECORD_LABEL)
                                  ? dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::RECORD_LABEL))
                                  : nullptr;
    PropertyInterface* fileLabels = graph->existProperty("label") ? graph->getProperty("label") : nullptr;
    // So do HTML-like labels, which are written as such.
    BooleanProperty* html = graph->existProperty(propertyNames::HTML_LABEL)
                                ? dynamic_cast<BooleanProperty*>(graph->getProperty(propertyNames::HTML_LABEL))
                                : nullptr;
    std::vector<char> fields(m.nodes.size(), 0), markup(m.nodes.size(), 0);
    for (size_t i = 0; i < m.nodes.size(); ++i) {
      markup[i] = html != nullptr && html->getNodeValue(m.nodes[i]);
      fields[i] = markup[i] || (records != nullptr && !records->getNodeValue(m.nodes[i]).empty());
      // One node with fields is enough to need the label column, even if every shown label equals
      // its id.
      differs = differs || fields[i];
    }
    if (html != nullptr)
      for (WriteColumn& c : m.edgeColumns)
        if (c.name == "label") {
          c.html.assign(m.edges.size(), 0);
          // An edge without a label of its own is not flagged as HTML, whatever the property says.
          for (size_t i = 0; i < m.edges.size(); ++i) c.html[i] = c.present[i] && html->getEdgeValue(m.edges[i]);
        }
    // The label shown wins over the file's own "label" (which may hold escapes).
    dropColumns(m.nodeColumns, {"label"});
    if (differs) {
      // Every node counts as having a label here, the default or empty one too: leaving one out
      // would lose the fact that it differs from the id.
      std::vector<char> all(m.nodes.size(), 1);
      WriteColumn column = makeColumn("label", ValueKind::TEXT, labels, m.nodes, all);
      for (size_t i = 0; i < m.nodes.size(); ++i) {
        if (!fields[i]) continue;
        // Read from the property and not from the column, which has just been dropped. An empty
        // result makes the cell absent instead of leaving the shown text there.
        const std::string own = fileLabels != nullptr ? stringOf(fileLabels, m.nodes[i]) : std::string();
        column.texts[i] = writableText(own);
        column.present[i] = !own.empty();
      }
      if (html != nullptr) column.html = std::move(markup);
      m.nodeColumns.push_back(std::move(column));
    }
  }
  return m;
}

// Expects a model from gatherWriteModel, whose flags say which visual values are worth writing.
// The old columns go first and the new ones are appended after, so each of these names occurs
// once. Without withSizes, the file's own width and height stay.
void addRoleColumns(GraphWriteModel& m, bool withSizes) {
  // The file's z goes even when the layout is flat and no new z is written; otherwise an old z
  // would stand beside new x and y.
  if (m.hasLayout) dropColumns(m.nodeColumns, {"x", "y", "z"});
  if (m.hasColor) dropColumns(m.nodeColumns, {"color"});
  if (m.hasEdgeColor) dropColumns(m.edgeColumns, {"color"});
  if (withSizes && m.hasSize) dropColumns(m.nodeColumns, {"width", "height"});
  // Every element counts as present, since the visual arrays hold a value for each of them.
  auto numbers = [](const char* name, const std::vector<double>& values) {
    WriteColumn c;
    c.name = name;
    c.kind = ValueKind::NUMBER;
    c.typedNumber = true;
    c.numbers = values;
    for (double v : values) c.texts.push_back(writtenNumber(v));
    c.present.assign(values.size(), 1);
    return c;
  };
  auto colors = [](const std::vector<Color>& values) {
    WriteColumn c;
    c.name = "color";
    c.typedText = true;
    for (const Color& color : values) c.texts.push_back(colorText(color));
    // Zeros keep `numbers` as long as `texts`, as in the columns from makeColumn.
    c.numbers.assign(values.size(), 0.0);
    c.present.assign(values.size(), 1);
    return c;
  };
  if (m.hasLayout) {
    const char* axes[] = {"x", "y", "z"};
    for (int a = 0; a < (m.hasZ ? 3 : 2); ++a) {
      // Coordinates were clamped as floats and are widened here, so the text shows the float's
      // exact neighbourhood: 0.1f is written as 0.10000000149011612.
      std::vector<double> values;
      for (const Coord& p : m.positions) values.push_back(p[a]);
      m.nodeColumns.push_back(numbers(axes[a], values));
    }
  }
  if (m.hasColor) m.nodeColumns.push_back(colors(m.colors));
  if (m.hasEdgeColor) m.edgeColumns.push_back(colors(m.edgeColors));
  if (withSizes && m.hasSize) {
    // Only width and height become columns; the third size component stays in m.sizes.
    std::vector<double> widths, heights;
    for (const Size& s : m.sizes) {
      widths.push_back(s.getW());
      heights.push_back(s.getH());
    }
    m.nodeColumns.push_back(numbers("width", widths));
    m.nodeColumns.push_back(numbers("height", heights));
  }
}

} // namespace internal
} // namespace zvr
