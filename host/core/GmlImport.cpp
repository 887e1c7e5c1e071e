/*
 * Pulls tokens one at a time from a lexer, gathers nodes and edges in vectors, and builds the
 * graph once the whole text has been accepted. The current token's text and line are shared by the
 * reader and its helpers, so a key is copied before its value is fetched. Lists without a use here
 * are skipped, down to a fixed depth. Edges keep the texts of their end ids until the parse is
 * over, so they may come before their nodes. Drawing values are checked last, where a bad one
 * costs the element that value and not the import.
 */
#include "host/core/GmlImport.h"

#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"
#include "host/core/internal/ValuePolicy.h"

#include <QtGlobal>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace zvr {

namespace {

// BAD is either a string that is never closed, with an empty value, or a word that is neither a
// key nor a finite number, with the word as value.
enum class Token { KEY, NUMBER, STRING, OPEN, CLOSE, END, BAD };

/// GML's tokens: keys, numbers, "strings", [ and ]; `#` starts a comment line.
class GmlLexer {
public:
  // Keeps a reference, and the values handed out are views into it: the text must outlive both.
  explicit GmlLexer(const std::string& text) : text(text) {}

  // Sets line to where the token starts. At END, value still holds the token before, so callers
  // test for END before they quote it in a message.
  Token next(std::string_view& value, size_t& line) {
    const size_t size = text.size();
    while (offset < size) {
      const char c = text[offset];
      // A comment stops short of its newline, so that this branch counts it.
      if (c == '\n') {
        ++lineNumber;
        ++offset;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++offset;
      } else if (c == '#') {
        while (offset < size && text[offset] != '\n') ++offset;
      } else {
        break;
      }
    }
    line = lineNumber;
    if (offset >= size) return Token::END;
    const char c = text[offset];
    if (c == '[' || c == ']') {
      value = std::string_view(text.data() + offset++, 1);
      return c == '[' ? Token::OPEN : Token::CLOSE;
    }
    if (c == '"') {
      // A backslash has no special meaning: the next quote ends the string, and a quote inside it
      // has to be written as an entity.
      const size_t end = text.find('"', offset + 1);
      // offset stays on the opening quote, so asking again gives BAD again.
      if (end == std::string::npos) {
        value = std::string_view();
        return Token::BAD;
      }
      value = std::string_view(text.data() + offset + 1, end - offset - 1);
      // Counted after line was set: a string over several lines is reported at its first, and the
      // tokens after it have the right line.
      for (char k : value) lineNumber += k == '\n';
      offset = end + 1;
      return Token::STRING;
    }
    const size_t begin = offset;
    // A word also ends at a bracket or quote, so "node[" gives the key node and then OPEN. A #
    // inside a word belongs to it and starts no comment.
    while (offset < size && !std::isspace(static_cast<unsigned char>(text[offset])) && text[offset] != '[' &&
           text[offset] != ']' && text[offset] != '"')
      ++offset;
    value = std::string_view(text.data() + begin, offset - begin);
    // The first character alone decides, so words such as nan and inf are keys, never numbers.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return Token::KEY;
    double v;
    return internal::readFiniteNumber(std::string(value), v) ? Token::NUMBER : Token::BAD;
  }

private:
  const std::string& text;
  size_t offset = 0;
  size_t lineNumber = 1;
};

/// The text of a GML string: its character entities (&quot; &amp; &lt; &gt; &apos; &#N;)
/// decoded.
std::string decoded(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // One pass, in which decoded text is not looked at again: &amp;lt; becomes &lt; and stays so.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const size_t end = text.find(';', i);
    // An & without a ; in the next 10 characters is plain text, as in "R&D". The highest code,
    // &#1114111;, fits: its ; is 9 characters on.
    if (end == std::string_view::npos || end - i > 10) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name == "quot") out += '"';
    else if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#' && std::isdigit(static_cast<unsigned char>(name[1]))) {
      const unsigned long code = std::strtoul(std::string(name.substr(1)).c_str(), nullptr, 10);
      // 0 and codes beyond Unicode's last stay as written. i is moved here because continue skips
      // the assignment at the end of the loop.
      if (code == 0 || code > 0x10FFFF) {
        out += text.substr(i, end - i + 1);
        i = end;
        continue;
      }
      // Encoded as UTF-8 in one to four bytes. 233 is 0xE9 and takes two: 0xC0 | 3 = 0xC3, then
      // 0x80 | 0x29 = 0xA9.
      const char32_t c = static_cast<char32_t>(code);
      if (c < 0x80) out += static_cast<char>(c);
      else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      else if (c < 0x10000)
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
      else
        out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      // Unknown names stay as written, and so do hexadecimal codes such as &#x41;, since a digit
      // must follow the #.
      out += text.substr(i, end - i + 1);
    }
    i = end;
  }
  return out;
}

/// One key of a node or edge with a scalar value, as read.
struct Scalar {
  std::string key, value;
  bool text; // a "string", else a number
};

// Graphics values as read, before any range check. The flags tell a given 0 from a missing key.
struct Drawn {
  double x = 0, y = 0, w = 0, h = 0, width = 0;
  bool hasX = false, hasY = false, hasW = false, hasH = false, hasColor = false;
  std::string fill;
};

} // namespace

// On failure the result is null, info is untouched and no graph has been made yet.
Graph* importGml(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                 GraphFileInfo& info) {
  GmlLexer lexer(bytes);
  // Shared with the lambdas below: each token read overwrites it and line.
  std::string_view value;
  size_t line = 0;
  // No file of ours or of the tools we read nests lists that deep: deeper is refused.
  constexpr int MAX_DEPTH = 64;
  bool tooDeep = false;
  // Once tooDeep is set, its message replaces the caller's. skipList can only answer false, and
  // its callers would otherwise report an unclosed list.
  auto fail = [&](size_t at, const std::string& message) {
    errorMessage = sourceName + ":" + std::to_string(at) + ": " +
                   (tooDeep ? "lists nested more than " + std::to_string(MAX_DEPTH) + " deep" : message);
    return nullptr;
  };
  internal::ValuePolicy policy(sourceName);

  bool sawGraph = false, directed = false, warnedNested = false;
  std::string graphName;
  std::vector<std::string> nodeIds;
  // Keyed by the id's text: 1 and "1" are the same id, while 1 and 01 are two.
  absl::flat_hash_map<std::string, unsigned int> indexOfNode;
  internal::AttributeColumns nodeColumns, edgeColumns;
  std::vector<std::pair<std::string, std::string>> edgeEnds;
  // The line of each edge's key, needed because unknown ends are found only after the parse.
  std::vector<size_t> edgeLines;
  std::vector<Drawn> nodeDrawn, edgeDrawn;
  std::vector<std::string> nodeNames;
  bool anyGraphics = false;

  // Skips a nested list whose [ was read; false on a syntax error.
  auto skipList = [&]() {
    // Brackets are counted, not recursed into, so nesting costs no stack. The skipped list itself
    // is depth 1, and opening a 65th level sets tooDeep.
    int depth = 1;
    while (depth > 0) {
      const Token t = lexer.next(value, line);
      if (t == Token::OPEN && ++depth > MAX_DEPTH) tooDeep = true;
      if (tooDeep) return false;
      if (t == Token::CLOSE) --depth;
      else if (t == Token::END || t == Token::BAD) return false;
    }
    return true;
  };
  // Reads the scalars of a node or edge list (its [ read); graphics into `drawn`.
  auto readElement = [&](std::vector<Scalar>& scalars, Drawn& drawn, const char* kind, std::string& problem) {
    // Returns true at the element's closing bracket. On false, problem holds the message and line
    // is that of the token where reading stopped.
    while (true) {
      Token t = lexer.next(value, line);
      if (t == Token::CLOSE) return true;
      if (t != Token::KEY) {
        problem = t == Token::END ? std::string("the file ends inside a ") + kind : "a key expected, not '" + std::string(value.substr(0, 32)) + "'";
        return false;
      }
      // Copied because reading the value overwrites the view.
      const std::string key(value);
      t = lexer.next(value, line);
      if (t == Token::OPEN) {
        if (key == "graphics") {
          std::string where = kind;
          while (true) {
            Token g = lexer.next(value, line);
            if (g == Token::CLOSE) break;
            if (g != Token::KEY) {
              problem = "a key expected in graphics";
              return false;
            }
            const std::string gkey(value);
            g = lexer.next(value, line);
            if (g == Token::OPEN) {
              if (!skipList()) {
                problem = "an unclosed list in graphics";
                return false;
              }
              continue;
            }
            if (g != Token::NUMBER && g != Token::STRING) {
              problem = "a value expected after '" + gkey + "'";
              return false;
            }
            const std::string text = g == Token::STRING ? decoded(value) : std::string(value);
            anyGraphics = true;
            // A fill may be a string or a number; the other keys count only as numbers, so x "12"
            // is passed over.
            if (gkey == "fill") {
              drawn.fill = text;
              drawn.hasColor = true;
            } else if (g == Token::NUMBER) {
              double v = 0;
              // The result needs no test: the lexer has already read this text as a finite number
              // before calling it NUMBER.
              internal::readFiniteNumber(text, v);
              if (gkey == "x") drawn.x = v, drawn.hasX = true;
              else if (gkey == "y") drawn.y = v, drawn.hasY = true;
              else if (gkey == "w") drawn.w = v, drawn.hasW = true;
              else if (gkey == "h") drawn.h = v, drawn.hasH = true;
              else if (gkey == "width") drawn.width = v;
            }
          }
        } else {
          // One warning per file, naming the first such list.
          if (!warnedNested) {
            warnedNested = true;
            qWarning("%s:%zu: the nested list '%s' is not kept (nor any other such list)", sourceName.c_str(), line, key.c_str());
          }
          if (!skipList()) {
            problem = "an unclosed list '" + key + "'";
            return false;
          }
        }
        continue;
      }
      if (t != Token::NUMBER && t != Token::STRING) {
        // Only an unclosed string gives BAD with an empty value; a bad word has at least one
        // character.
        problem = t == Token::BAD && value.empty() ? "a string is never closed" : "a value expected after '" + key + "'";
        return false;
      }
      // Repeated keys are all kept, in file order; the code that uses them takes the first id,
      // name, label, source or target.
      scalars.push_back(Scalar{key, t == Token::STRING ? decoded(value) : std::string(value), t == Token::STRING});
    }
  };

  std::vector<Scalar> scalars;
  std::string problem;
  // The top level is a run of keys with values, and the text may end only here, between two of
  // them.
  while (true) {
    Token t = lexer.next(value, line);
    if (t == Token::END) break;
    if (t != Token::KEY) return fail(line, t == Token::BAD && value.empty() ? "a string is never closed" : "a key expected, not '" + std::string(value.substr(0, 32)) + "'");
    const std::string key(value);
    // line moves on with the value, so the key's own line is kept for the message about a second
    // graph.
    const size_t keyLine = line;
    t = lexer.next(value, line);
    if (t != Token::OPEN) {
      if (t != Token::NUMBER && t != Token::STRING) return fail(line, "a value expected after '" + key + "'");
      continue; // Creator, Version, ...
    }
    if (key != "graph") {
      if (!skipList()) return fail(line, "an unclosed list '" + key + "'");
      continue;
    }
    if (sawGraph) return fail(keyLine, "a second graph; a file holds one graph");
    sawGraph = true;
    while (true) {
      t = lexer.next(value, line);
      if (t == Token::CLOSE) break;
      if (t == Token::END) return fail(line, "the file ends inside the graph");
      if (t != Token::KEY) return fail(line, t == Token::BAD && value.empty() ? "a string is never closed" : "a key expected, not '" + std::string(value.substr(0, 32)) + "'");
      const std::string graphKey(value);
      // For faults of the element as a whole: after readElement, line stands at its closing
      // bracket.
      const size_t elementLine = line;
      t = lexer.next(value, line);
      if (t == Token::OPEN && (graphKey == "node" || graphKey == "edge")) {
        const bool isNode = graphKey == "node";
        scalars.clear();
        Drawn drawn;
        if (!readElement(scalars, drawn, isNode ? "node" : "edge", problem)) return fail(line, problem);
        if (isNode) {
          // These point into scalars, which does not change until the next element clears it.
          const Scalar* id = nullptr;
          const Scalar* name = nullptr;
          const Scalar* label = nullptr;
          for (const Scalar& s : scalars) {
            if (s.key == "id" && !id) id = &s;
            if (s.key == "name" && !name) name = &s;
            if (s.key == "label" && !label) label = &s;
          }
          if (id == nullptr) return fail(elementLine, "a node without an id");
          const size_t index = nodeIds.size();
          // emplace looks up and inserts in one step and leaves an existing entry alone, so a
          // false second means a repeated id.
          if (!indexOfNode.emplace(id->value, static_cast<unsigned int>(index)).second)
            return fail(elementLine, "the node id '" + id->value + "' is used twice");
          nodeIds.push_back(id->value);
          // The name, else the label, else the id: a node with id 7 and label "Hub" is called Hub.
          nodeNames.push_back(name ? name->value : label ? label->value : id->value);
          nodeDrawn.push_back(drawn);
          for (const Scalar& s : scalars) {
            // Leaves out what is already kept as id or name. A label stays an attribute even when
            // it served as the name.
            if (s.key == "id" || (name && &s == name)) continue;
            internal::AttributeColumn& c = nodeColumns.column(s.key, index + 1);
            c.setText(index, s.value);
            // One quoted value marks the whole column as text, and later numbers do not undo it.
            if (s.text) c.typedText = true;
          }
        } else {
          const Scalar* source = nullptr;
          const Scalar* target = nullptr;
          for (const Scalar& s : scalars) {
            if (s.key == "source" && !source) source = &s;
            if (s.key == "target" && !target) target = &s;
          }
          if (source == nullptr || target == nullptr) return fail(elementLine, "an edge without a source or a target");
          const size_t index = edgeEnds.size();
          edgeEnds.emplace_back(source->value, target->value);
          edgeLines.push_back(elementLine);
          edgeDrawn.push_back(drawn);
          for (const Scalar& s : scalars) {
            // Compared by address, so only the entries that gave the ends are left out.
            if (&s == source || &s == target) continue;
            internal::AttributeColumn& c = edgeColumns.column(s.key, index + 1);
            c.setText(index, s.value);
            if (s.text) c.typedText = true;
          }
        }
        continue;
      }
      if (t == Token::OPEN) {
        if (!skipList()) return fail(line, "an unclosed list '" + graphKey + "'");
        continue;
      }
      if (t != Token::NUMBER && t != Token::STRING) return fail(line, "a value expected after '" + graphKey + "'");
      // Any value but 0 means directed; without this key the graph is undirected.
      if (graphKey == "directed") directed = value != "0";
      else if (graphKey == "name" && t == Token::STRING) graphName = decoded(value);
    }
  }
  if (!sawGraph) return fail(line, "no graph [ ] in the file");

  std::vector<std::pair<unsigned int, unsigned int>> ends;
  ends.reserve(edgeEnds.size());
  // All nodes are known by now, so an id not found here is nowhere in the file.
  for (size_t i = 0; i < edgeEnds.size(); ++i) {
    auto s = indexOfNode.find(edgeEnds[i].first), t = indexOfNode.find(edgeEnds[i].second);
    if (s == indexOfNode.end()) return fail(edgeLines[i], "an edge from the unknown node '" + edgeEnds[i].first + "'");
    if (t == indexOfNode.end()) return fail(edgeLines[i], "an edge to the unknown node '" + edgeEnds[i].second + "'");
    ends.emplace_back(s->second, t->second);
  }

  std::unique_ptr<Graph> graph(newGraph());
  graph->setName(graphName);
  std::vector<node> nodes;
  std::vector<edge> edges;
  // nodes[i] belongs to nodeIds[i] and edges[i] to ends[i], which the loops below rely on.
  internal::addIndexedElements(graph.get(), nodeIds.size(), ends, nodes, edges);
  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (size_t i = 0; i < nodes.size(); ++i) names->setNodeValue(nodes[i], nodeNames[i]);
  // A column was only asked to reach the last element that used it; storeColumns receives them at
  // full length.
  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  // Comes before the graphics are stored, so that the file's values replace the defaults.
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), directed);
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);

  internal::RolesGiven given;
  if (anyGraphics) {
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    Color color;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const Drawn& d = nodeDrawn[i];
      const std::string where = internal::nodeWhere(nodeNames[i]);
      double x, y;
      // Both coordinates are needed. The test stops at the first one refused, so a node gets at
      // most one warning for its position, and half a position is never stored. A y of 40 becomes
      // -40.
      if (d.hasX && d.hasY && policy.number(where, "graphics x", d.x, -internal::ValuePolicy::MAX_COORDINATE, internal::ValuePolicy::MAX_COORDINATE, x, "the node is left at the origin") &&
          policy.number(where, "graphics y", d.y, -internal::ValuePolicy::MAX_COORDINATE, internal::ValuePolicy::MAX_COORDINATE, y, "the node is left at the origin")) {
        // GML graphics are in screen coordinates: y points down.
        layout->setNodeValue(nodes[i], Coord(static_cast<float>(x), static_cast<float>(-y), 0.f));
        given.layout = true;
      }
      double w, h;
      // Width and height count only together. The depth is the smaller of them: 30 by 20 gives
      // (30, 20, 20).
      if (d.hasW && d.hasH && policy.number(where, "graphics w", d.w, 1e-9, internal::ValuePolicy::MAX_SIDE, w, "the node keeps the default size") &&
          policy.number(where, "graphics h", d.h, 1e-9, internal::ValuePolicy::MAX_SIDE, h, "the node keeps the default size")) {
        sizes->setNodeValue(nodes[i], Size(static_cast<float>(w), static_cast<float>(h), static_cast<float>(std::min(w, h))));
        given.size = true;
      }
      if (d.hasColor) {
        // A fill that cannot be read is reported with the node's name, and the node keeps its
        // default colour.
        if (internal::readColorName(d.fill, color)) {
          colors->setNodeValue(nodes[i], color);
          given.color = true;
        } else {
          policy.reject(where, "graphics fill", d.fill, "the node keeps the default colour");
        }
      }
    }
    for (size_t i = 0; i < edges.size(); ++i) {
      const Drawn& d = edgeDrawn[i];
      // For an edge, an unreadable fill is passed over without a warning, and a good one does not
      // mark the colour role as given.
      if (d.hasColor && internal::readColorName(d.fill, color)) colors->setEdgeValue(edges[i], color);
    }
  }
  info.directed = directed;
  // Needs given complete, so it follows both loops.
  info.hasPositions = internal::applyDrawingRoles(graph.get(), given, sourceName);
  return graph.release();
}

} // namespace zvr
