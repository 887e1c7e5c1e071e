/*
 * Turns Pajek text into a graph in two stages: a single pass over the lines collects labels,
 * attribute columns and edge ends in plain vectors, and only when the whole text has been accepted
 * is the graph built from them. PajekLines cuts the text into tokens, and the section set by the
 * last line starting with a star decides how the following lines are read. The vertex count must
 * be known before edges or matrix rows, since their numbers are checked against it. Vertices are
 * numbered from 1 in the text and from 0 in the vectors.
 */
#include "host/core/PajekImport.h"

#include "host/core/Graph.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <string_view>

namespace zvr {

namespace {

// Line breaks are left out on purpose: PajekLines::next must see them itself to end a line.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char holding a non-ASCII byte may have.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

/// A whole token as a non-negative integer.
bool readCount(std::string_view text, unsigned long long& value) {
  if (text.empty()) return false;
  // Comparing r.ptr with the end refuses a number with trailing text such as "12a"; a sign is
  // refused too, and a number too large for the type fails through r.ec.
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool isNumber(std::string_view text) {
  double v;
  return internal::readFiniteNumber(std::string(text), v);
}

// Expects a word already in lower case. On a vertex line, a word not listed here is taken as the
// start of the key and value pairs instead.
bool isShape(const std::string& word) {
  static const char* const shapes[] = {"ellipse", "box", "diamond", "triangle", "cross", "empty", "man", "woman"};
  for (const char* s : shapes)
    if (word == s) return true;
  return false;
}

/// Splits the text into lines (LF, CR LF or CR) and each line into tokens (a quoted token may
/// hold blanks; Pajek has no escapes).
class PajekLines {
public:
  // Keeps a reference, and the tokens handed out are views into the same text, so the string must
  // outlive both this object and the tokens.
  explicit PajekLines(const std::string& text) : text(text) {}

  /// The next line's tokens; false at the end or on an unclosed quote (`error` set).
  bool next(std::vector<std::string_view>& tokens, size_t& line, std::string& error) {
    tokens.clear();
    if (offset >= text.size()) return false;
    line = lineNumber;
    const size_t size = text.size();
    size_t i = offset;
    while (i < size && text[i] != '\n' && text[i] != '\r') {
      if (isBlank(text[i])) {
        ++i;
      } else if (text[i] == '"') {
        // The token leaves out both quotes. A quote opens a label only at the start of a token:
        // ab"c stays one token, while "a"b gives two.
        const size_t begin = ++i;
        while (i < size && text[i] != '"' && text[i] != '\n' && text[i] != '\r') ++i;
        if (i >= size || text[i] != '"') {
          // The message carries its own line number, so the caller puts only the source name in
          // front.
          error = std::to_string(line) + ": a quoted label is never closed";
          return false;
        }
        tokens.emplace_back(text.data() + begin, i - begin);
        ++i;
      } else {
        const size_t begin = i;
        while (i < size && !isBlank(text[i]) && text[i] != '\n' && text[i] != '\r') ++i;
        tokens.emplace_back(text.data() + begin, i - begin);
      }
    }
    // One line break: LF, CR LF or CR.
    if (i < size && text[i] == '\r') {
      ++i;
      if (i < size && text[i] == '\n') ++i;
    } else if (i < size && text[i] == '\n') {
      ++i;
    }
    offset = i;
    ++lineNumber;
    return true;
  }

private:
  const std::string& text;
  size_t offset = 0;
  size_t lineNumber = 1;
};

} // namespace

// Returns a graph the caller owns, or null with errorMessage set; info is written only on success.
Graph* importPajek(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                   GraphFileInfo& info) {
  auto fail = [&](size_t line, const std::string& message) {
    errorMessage = sourceName + ":" + std::to_string(line) + ": " + message;
    return nullptr;
  };
  // No room is set aside for the declared vertices, yet each becomes a node: a few bytes
  // declaring a billion must not exhaust memory.
  const unsigned long long limit = std::max<unsigned long long>(1ull << 20, 16ull * bytes.size());
  enum class Section { NONE, VERTICES, ARCS, EDGES, ARCS_LIST, EDGES_LIST, MATRIX, OTHER } section = Section::NONE;
  unsigned long long vertexCount = 0;
  bool sawVertices = false;
  // labels and labelled run in parallel, indexed by vertex number minus one; labelled records that
  // the vertex had a line, even one without a label.
  std::vector<std::string> labels;
  std::vector<char> labelled;
  internal::AttributeColumns nodeColumns, edgeColumns;
  // ends and edgeDirected grow together, one entry per edge, so that the position in them is also
  // the row of the edge in edgeColumns.
  std::vector<std::pair<unsigned int, unsigned int>> ends;
  std::vector<char> edgeDirected;
  unsigned long long matrixRow = 0;
  bool warnedOther = false;
  std::string graphName;

  PajekLines lines(bytes);
  std::vector<std::string_view> tokens;
  size_t line = 0;
  std::string reason;
  // Turns a vertex number into its index, so "1" gives 0. The reason for a failure goes into
  // `message`, and the caller adds the line.
  auto vertexOf = [&](std::string_view token, unsigned int& index, std::string& message) {
    unsigned long long v;
    if (!readCount(token, v)) {
      message = "the vertex '" + std::string(token.substr(0, 64)) + "' is not a vertex number";
      return false;
    }
    if (v < 1 || v > vertexCount) {
      message = "an edge to the unknown node '" + std::string(token) + "' (the vertices are 1 to " + std::to_string(vertexCount) + ")";
      return false;
    }
    index = static_cast<unsigned int>(v - 1);
    return true;
  };
  // `key value` pairs from `first` on, as attributes of element `index`.
  auto readPairs = [&](internal::AttributeColumns& columns, size_t count, size_t index, size_t first) {
    for (size_t k = first; k + 1 < tokens.size(); k += 2)
      columns.column(std::string(tokens[k]), count).setText(index, std::string(tokens[k + 1]));
    // A key left without a value becomes "true": for 1 2 3.5 c Blue dashed, read from token 3, c
    // is "Blue" and dashed is "true".
    if ((tokens.size() - first) % 2 == 1) columns.column(std::string(tokens.back()), count).setText(index, "true");
  };
  auto addEdge = [&](unsigned int s, unsigned int t, bool arc) {
    ends.emplace_back(s, t);
    edgeDirected.push_back(arc);
  };

  while (lines.next(tokens, line, reason)) {
    if (tokens.empty() || tokens[0][0] == '%') continue;
    if (tokens[0][0] == '*') {
      const std::string keyword = lower(tokens[0]);
      if (keyword == "*network") {
        if (tokens.size() > 1) graphName = std::string(tokens[1]);
        section = Section::NONE;
      } else if (keyword == "*vertices") {
        if (sawVertices) return fail(line, "a second *Vertices; a file holds one graph");
        sawVertices = true;
        if (tokens.size() < 2 || !readCount(tokens[1], vertexCount))
          return fail(line, "*Vertices needs the number of vertices");
        // This check must stay ahead of the resize below, which allocates by the declared number.
        if (vertexCount > limit)
          return fail(line, "*Vertices " + std::to_string(vertexCount) + ": more vertices than a file of " +
                                std::to_string(bytes.size()) + " bytes is read with (at most " + std::to_string(limit) + ")");
        labels.resize(vertexCount);
        labelled.assign(vertexCount, 0);
        section = Section::VERTICES;
      } else if (keyword == "*arcs" || keyword == "*edges" || keyword == "*arcslist" || keyword == "*edgeslist" ||
                 keyword == "*matrix") {
        if (!sawVertices) return fail(line, keyword + " before *Vertices");
        section = keyword == "*arcs" ? Section::ARCS : keyword == "*edges" ? Section::EDGES
                : keyword == "*arcslist" ? Section::ARCS_LIST : keyword == "*edgeslist" ? Section::EDGES_LIST
                : Section::MATRIX;
        // Each *Matrix section starts again at the first vertex.
        matrixRow = 0;
      } else {
        // The lines of an unknown section are skipped until the next line with a star; only the
        // first such section is warned about.
        section = Section::OTHER;
        if (!warnedOther) {
          warnedOther = true;
          qWarning("%s:%zu: the section %s is not read", sourceName.c_str(), line, std::string(tokens[0]).c_str());
        }
      }
      continue;
    }
    std::string message;
    switch (section) {
    case Section::NONE: return fail(line, "a line before *Vertices");
    case Section::OTHER: break;
    case Section::VERTICES: {
      unsigned long long v;
      if (!readCount(tokens[0], v) || v < 1 || v > vertexCount)
        return fail(line, "the vertex '" + std::string(tokens[0].substr(0, 64)) + "' is not one of 1 to " + std::to_string(vertexCount));
      const size_t index = static_cast<size_t>(v - 1);
      if (labelled[index]) return fail(line, "the node id '" + std::string(tokens[0]) + "' is used twice");
      labelled[index] = 1;
      size_t k = 1;
      if (k < tokens.size()) labels[index] = std::string(tokens[k++]);
      const char* axes[3] = {"x", "y", "z"};
      // Up to three numbers are taken, stopping at the first token that is not one. In 1 "a" 0.1
      // 0.2 box ic Red, x and y are set, z is not, box becomes the shape and ic gets "Red".
      for (int a = 0; a < 3 && k < tokens.size() && isNumber(tokens[k]); ++a, ++k)
        nodeColumns.column(axes[a], vertexCount).setText(index, std::string(tokens[k]));
      if (k < tokens.size() && isShape(lower(tokens[k]))) nodeColumns.column("shape", vertexCount).setText(index, std::string(tokens[k++]));
      readPairs(nodeColumns, vertexCount, index, k);
      break;
    }
    case Section::ARCS:
    case Section::EDGES: {
      unsigned int s, t;
      if (tokens.size() < 2) return fail(line, "an edge line needs two vertices");
      if (!vertexOf(tokens[0], s, message) || !vertexOf(tokens[1], t, message)) return fail(line, message);
      const size_t index = ends.size();
      addEdge(s, t, section == Section::ARCS);
      size_t k = 2;
      // The total number of edges is not known yet, so the column is asked for with just enough
      // rows for this edge; the final size is set after the loop.
      if (k < tokens.size() && isNumber(tokens[k])) edgeColumns.column("weight", index + 1).setText(index, std::string(tokens[k++]));
      readPairs(edgeColumns, index + 1, index, k);
      break;
    }
    case Section::ARCS_LIST:
    case Section::EDGES_LIST: {
      unsigned int s, t;
      if (!vertexOf(tokens[0], s, message)) return fail(line, message);
      // The first vertex is joined to each of the others: 1 2 3 gives the edges 1 to 2 and 1 to 3,
      // and a vertex alone gives none.
      for (size_t k = 1; k < tokens.size(); ++k) {
        if (!vertexOf(tokens[k], t, message)) return fail(line, message);
        addEdge(s, t, section == Section::ARCS_LIST);
      }
      break;
    }
    case Section::MATRIX: {
      if (matrixRow >= vertexCount) return fail(line, "more matrix rows than vertices");
      if (tokens.size() != vertexCount) return fail(line, std::to_string(tokens.size()) + " values in a matrix row of " + std::to_string(vertexCount) + " vertices");
      for (size_t k = 0; k < tokens.size(); ++k) {
        double w;
        if (!internal::readFiniteNumber(std::string(tokens[k]), w)) return fail(line, "the matrix value '" + std::string(tokens[k]) + "' is not a number");
        // The row is the source and the column the target. With three vertices, the second row 1 0
        // 2.5 gives an arc from 2 to 1 without a weight and one from 2 to 3 with weight 2.5.
        if (w == 0) continue;
        const size_t index = ends.size();
        addEdge(static_cast<unsigned int>(matrixRow), static_cast<unsigned int>(k), true);
        if (w != 1) edgeColumns.column("weight", index + 1).setText(index, std::string(tokens[k]));
      }
      ++matrixRow;
      break;
    }
    }
  }
  // The loop also ends on an unclosed quote, so this must be checked before the collected data is
  // used.
  if (!reason.empty()) {
    errorMessage = sourceName + ":" + reason;
    return nullptr;
  }
  if (!sawVertices) return fail(1, "no *Vertices in the file");

  // The unique_ptr frees the graph if a later step throws; release() at the end passes it to the
  // caller.
  std::unique_ptr<Graph> graph(newGraph());
  graph->setName(graphName);
  std::vector<node> nodes;
  std::vector<edge> edges;
  internal::addIndexedElements(graph.get(), vertexCount, ends, nodes, edges);
  auto* names = graph->getLocalProperty<StringProperty>("name");
  // A vertex that had no line, no label or an empty label is named by its number in the file,
  // hence i + 1.
  for (size_t i = 0; i < nodes.size(); ++i) names->setNodeValue(nodes[i], labelled[i] && !labels[i].empty() ? labels[i] : std::to_string(i + 1));

  const bool anyArc = std::any_of(edgeDirected.begin(), edgeDirected.end(), [](char d) { return d != 0; });
  // The graph is undirected only when it has edges and none of them is an arc; one without edges
  // counts as directed.
  const bool directed = anyArc || ends.empty();
  // Brings the columns to the final counts before they are stored: an edge column is sized only as
  // far as the edge that last asked for it, and later edges may have no value there.
  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), directed, edges, edgeDirected);
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);
  info.directed = directed;
  info.hasPositions = internal::applyDrawingRoles(graph.get(), internal::RolesGiven(), sourceName);
  return graph.release();
}

} // namespace zvr
