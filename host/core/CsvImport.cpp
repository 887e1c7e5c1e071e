/*
 * Turns edge lists written as text (separated fields, blank-separated fields or LGL) into a graph,
 * or hands their edges over one by one. importCsv takes the whole text: it reads the node table if
 * one is given, works out layout and header, numbers the node ids as rows come in, and builds the
 * graph after the last row is accepted. streamEdgeList applies the same layout, header and row
 * readers to pieces of a file and answers NOT_PLAIN when the file needs the whole-text way. The
 * readers hand out views into their text, which must stay unchanged meanwhile.
 */
#include "host/core/CsvImport.h"

#include "host/core/Graph.h"
#include "host/core/StringProperty.h"
#include "host/core/formats/GraphFormatModule.h"
#include "host/core/formats/GraphFormatRegistry.h"
#include "host/core/internal/AttributeColumns.h"
#include "host/core/internal/GraphFileBytes.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <string_view>

namespace zvr {

namespace {

constexpr size_t MAX_COLUMNS = 4096; // each column becomes a property: a few KB each

// '\n' is left out on purpose: the callers skip blanks within one line and must stop at its end.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

/// Splits RFC 4180 records. Unquoted fields are views into the text; quoted ones with doubled
/// quotes are unescaped into storage that lives as long as the reader.
class CsvReader {
public:
  // Keeps a reference to `text`, so the string has to outlive the reader. `firstLine` is the
  // number of the line on which `start` lies; messages are right only if the two match.
  CsvReader(const std::string& text, char delimiter, size_t start = 0, size_t firstLine = 1)
      : text(text), delimiter(delimiter), offset(start), lineNumber(firstLine) {}

  /// Reads the next non-empty record into `fields`; false at the end or on an error (then
  /// `error` is set). `line` is the record's first line.
  bool next(std::vector<std::string_view>& fields, size_t& line, std::string& error) {
    // A false return means the end when `error` is still empty, so callers pass an empty string.
    // Messages start with the line number ("12: ...") because callers put the path and a colon in
    // front.
    fields.clear();
    // Blank lines separate nothing: skipped.
    while (offset < text.size() && (text[offset] == '\n' || text[offset] == '\r')) {
      if (text[offset] == '\n') ++lineNumber;
      ++offset;
    }
    if (offset >= text.size()) return false;
    line = lineNumber;
    const char* data = text.data();
    const size_t size = text.size();
    while (true) {
      if (offset < size && data[offset] == '"') {
        // `lineNumber` moves on with line breaks inside the quotes, so the opening line is
        // remembered: an unclosed quote is reported where it begins, not at the end of the text.
        const size_t openedLine = lineNumber;
        size_t i = offset + 1;
        std::string* unescaped = nullptr;
        size_t start = i;
        while (true) {
          // Jumps from quote to quote. For `"a""b"` the first stop is a doubled quote, so `a"`
          // goes to storage and the scan resumes at b; the next stop closes the field, b is
          // appended and the field is `a"b`. Without a doubled quote nothing is copied.
          const char* quote = static_cast<const char*>(std::memchr(data + i, '"', size - i));
          if (quote == nullptr) {
            error = std::to_string(openedLine) + ": a quoted field is never closed";
            return false;
          }
          const size_t q = static_cast<size_t>(quote - data);
          // Line breaks inside quotes belong to the field but still count as lines of the file.
          lineNumber += static_cast<size_t>(std::count(data + i, quote, '\n'));
          if (q + 1 < size && data[q + 1] == '"') {
            if (unescaped == nullptr) {
              storage.emplace_back();
              unescaped = &storage.back();
            }
            unescaped->append(data + start, q + 1 - start);
            i = start = q + 2;
            continue;
          }
          if (unescaped != nullptr) {
            unescaped->append(data + start, q - start);
            fields.emplace_back(*unescaped);
          } else {
            fields.emplace_back(data + start, q - start);
          }
          offset = q + 1;
          break;
        }
        // The '\r' of a "\r\n" line end follows the closing quote directly; it is stepped over so
        // that the check below sees the '\n'.
        if (offset < size && data[offset] == '\r') ++offset;
        if (offset < size && data[offset] != delimiter && data[offset] != '\n') {
          error = std::to_string(lineNumber) + ": text after the closing quote of a field";
          return false;
        }
      } else {
        size_t i = offset;
        while (i < size && data[i] != delimiter && data[i] != '\n') {
          if (data[i] == '"') {
            error = std::to_string(lineNumber) + ": a quote inside an unquoted field";
            return false;
          }
          ++i;
        }
        size_t end = i;
        // Here the '\r' has been taken in with the field, so it is cut off its end; otherwise the
        // last field of each "\r\n" row would carry it.
        if (end > offset && data[end - 1] == '\r') --end;
        fields.emplace_back(data + offset, end - offset);
        offset = i;
      }
      // The two extra fields are the source and the target, which do not become properties.
      if (fields.size() > MAX_COLUMNS + 2) {
        error = std::to_string(line) + ": more than " + std::to_string(MAX_COLUMNS + 2) + " fields in a row";
        return false;
      }
      // The last record may end without a line break; the next call then finds nothing left and
      // returns false.
      if (offset >= size) return true;
      if (data[offset] == '\n') {
        ++offset;
        ++lineNumber;
        return true;
      }
      ++offset; // the delimiter: another field follows
      // A delimiter at the end of a row opens one more, empty field: "a,b," has three fields, not
      // two.
      if (offset >= size || data[offset] == '\n') {
        fields.emplace_back();
        if (offset < size) {
          ++offset;
          ++lineNumber;
        }
        return true;
      }
    }
  }

  /// Reads the next record when it is two plain fields, neither empty nor quoted ("a,b"), as most
  /// rows of an edge list are, without a field vector; returns false, having read nothing, for
  /// any other record (next() then reads it, and says what is wrong with it).
  bool nextPair(std::string_view& first, std::string_view& second, size_t& line) {
    // Works on a local index and writes `offset` and `lineNumber` only once the record has been
    // accepted, so that after a false return next() starts at the same record. "a,b,c", "a,", a
    // blank line and a row with a quote in it are all turned down.
    const char* data = text.data();
    const size_t size = text.size();
    size_t i = offset;
    while (i < size && data[i] != delimiter) {
      if (data[i] == '"' || data[i] == '\n' || data[i] == '\r') return false;
      ++i;
    }
    // Either the first field is empty or the text ended before a delimiter was found.
    if (i == offset || i >= size) return false;
    const size_t split = i++;
    const size_t begin = i;
    while (i < size && data[i] != '\n') {
      if (data[i] == '"' || data[i] == delimiter) return false;
      ++i;
    }
    size_t end = i;
    if (end > begin && data[end - 1] == '\r') --end;
    if (end == begin) return false;
    first = std::string_view(data + offset, split - offset);
    second = std::string_view(data + begin, end - begin);
    line = lineNumber;
    if (i < size) {
      ++i;
      ++lineNumber;
    }
    offset = i;
    return true;
  }

  /// Where the next record starts, and its line (for a reader of a piece of a file).
  size_t position() const { return offset; }
  size_t currentLine() const { return lineNumber; }

private:
  const std::string& text;
  char delimiter;
  size_t offset = 0;
  size_t lineNumber = 1;
  // A deque, since adding at its end does not move the strings already there: views given out for
  // earlier fields point into them. A vector would leave those views dangling when it grows.
  std::deque<std::string> storage;
};

/// Splits a whitespace edge list: fields are runs of non-blanks; a field starting with "{"
/// starts networkx's attribute dict, which runs to the end of the line; `#` and `%` lines are
/// comments.
class WhitespaceReader {
public:
  WhitespaceReader(const std::string& text, size_t start, size_t firstLine) : text(text), offset(start), lineNumber(firstLine) {}

  // After a piece has been read to its end this is the number of the line that follows it, where
  // the reader of the next piece starts counting.
  size_t currentLine() const { return lineNumber; }

  bool next(std::vector<std::string_view>& fields, size_t& line, std::string& error, std::string_view& dict) {
    // Each line is a record of its own; quotes mean nothing here, so a name with a blank in it
    // becomes two fields. Lines skipped as blank or comment still raise `lineNumber`.
    fields.clear();
    dict = std::string_view();
    const size_t size = text.size();
    while (offset < size) {
      size_t end = text.find('\n', offset);
      if (end == std::string::npos) end = size;
      line = lineNumber++;
      size_t i = offset;
      // Set before the line is looked at, so `continue` and the returns below leave the reader on
      // the next line. It may be one past the end of the text, which the loop condition treats as
      // the end.
      offset = end + 1;
      while (i < end && isBlank(text[i])) ++i;
      if (i == end || text[i] == '#' || text[i] == '%') continue;
      while (i < end) {
        // Checked at the start of a field only: in "a{b" the brace is part of the name. A line
        // that begins with the dict gives no fields, and the callers turn it down for having fewer
        // than two.
        if (text[i] == '{') {
          size_t last = end;
          while (last > i && isBlank(text[last - 1])) --last;
          dict = std::string_view(text.data() + i, last - i);
          break;
        }
        const size_t begin = i;
        while (i < end && !isBlank(text[i])) ++i;
        fields.emplace_back(text.data() + begin, i - begin);
        if (fields.size() > MAX_COLUMNS + 2) {
          error = std::to_string(line) + ": more than " + std::to_string(MAX_COLUMNS + 2) + " fields in a row";
          return false;
        }
        while (i < end && isBlank(text[i])) ++i;
      }
      return true;
    }
    return false;
  }

private:
  const std::string& text;
  size_t offset;
  size_t lineNumber;
};

/// Reads networkx's `{'weight': 2, 'color': 'red', 'ok': True}` into key/value pairs (strings
/// unquoted, True/False as true/false). False when it is not such a dict.
bool readPythonDict(std::string_view text, std::vector<std::pair<std::string, std::string>>& pairs) {
  pairs.clear();
  // Starts after the opening brace, which the caller has already seen: WhitespaceReader makes a
  // dict only from text beginning with "{".
  size_t i = 1;
  auto skip = [&] {
    while (i < text.size() && isBlank(text[i])) ++i;
  };
  auto quoted = [&](std::string& out) {
    const char quote = text[i++];
    out.clear();
    while (i < text.size() && text[i] != quote) {
      // The backslash is dropped and the character after it taken as it stands, so `\'` does not
      // end a string quoted with '.
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      out += text[i++];
    }
    if (i >= text.size()) return false;
    ++i;
    return true;
  };
  skip();
  // An empty dict is accepted and gives no pairs, provided that nothing follows the brace.
  if (i < text.size() && text[i] == '}') return i + 1 == text.size();
  while (i < text.size()) {
    skip();
    std::string key, value;
    if (i >= text.size() || (text[i] != '\'' && text[i] != '"') || !quoted(key)) return false;
    skip();
    if (i >= text.size() || text[i] != ':') return false;
    ++i;
    skip();
    if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
      if (!quoted(value)) return false;
    } else {
      // An unquoted value runs to the next ',' or '}', so values holding either do not pass: "(1,
      // 2)" is cut to "(1" and what follows is no quoted key, while a nested dict leaves a second
      // brace behind.
      const size_t begin = i;
      while (i < text.size() && text[i] != ',' && text[i] != '}') ++i;
      size_t end = i;
      while (end > begin && isBlank(text[end - 1])) --end;
      value.assign(text.substr(begin, end - begin));
      if (value == "True") value = "true";
      else if (value == "False") value = "false";
      if (value.empty()) return false;
    }
    pairs.emplace_back(std::move(key), std::move(value));
    skip();
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    // The closing brace must be the last character. On a false return `pairs` may already hold the
    // entries read before the fault.
    return i < text.size() && text[i] == '}' && i + 1 == text.size();
  }
  return false;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The character is taken as unsigned char because std::tolower is undefined for negative values,
  // which bytes of UTF-8 text have where char is signed.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

/// How the fields of a file are split, and where its first row starts.
struct Layout {
  char delimiter = ',';
  bool whitespace = false;
  size_t start = 0; // after an Excel "sep=" line and leading comment lines
  size_t line = 1;
};

Layout layoutOf(const std::string& text) {
  Layout layout;
  size_t& i = layout.start;
  bool explicitSeparator = false;
  // "sep=;" names the delimiter outright. It counts only when exactly one character stands between
  // "sep=" and the line end, so "sep=ab" is taken as an ordinary first row.
  if (text.compare(0, 4, "sep=") == 0 && text.size() >= 5) {
    size_t end = text.find('\n');
    if (end == std::string::npos) end = text.size();
    size_t last = end;
    if (last > 5 && text[last - 1] == '\r') --last;
    if (last == 5) {
      layout.delimiter = text[4];
      explicitSeparator = true;
      // `i` is a reference to layout.start, so moving it moves the place where the readers begin;
      // layout.line is raised along with it to keep the line numbers of messages right.
      i = std::min(text.size(), end + 1);
      ++layout.line;
    }
  }
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && isBlank(text[j])) ++j;
    // Stops at the first line that holds something other than blanks or a comment. A last line of
    // blanks without a line break ends the text, and `start` then equals its size.
    if (j < text.size() && text[j] != '\n' && text[j] != '#' && text[j] != '%') break;
    size_t end = text.find('\n', j);
    i = end == std::string::npos ? text.size() : end + 1;
    ++layout.line;
  }
  // The first row is not examined when the file has named its delimiter, so ';' holds even if that
  // row contains commas.
  if (explicitSeparator) return layout;
  size_t end = text.find('\n', i);
  std::string_view first(text.data() + i, (end == std::string::npos ? text.size() : end) - i);
  // networkx's attribute dict has commas of its own: the fields are before it.
  const size_t dict = first.find(" {");
  // The blank before the brace is kept so that it can still mark the line as blank-separated: "1 2
  // {'w': 3, 'c': 4}" is cut to "1 2 ", where the commas of the dict no longer count.
  if (dict != std::string_view::npos && first.back() != '"') first = first.substr(0, dict + 1);
  // A comma wins over a tab, a tab over a semicolon and a semicolon over a blank, so "New
  // York;Paris" is split at the semicolon and its blank stays in the name. A row with none of them
  // keeps the comma and comes out as one field.
  const bool comma = first.find(',') != std::string_view::npos, tab = first.find('\t') != std::string_view::npos;
  if (tab && !comma) layout.delimiter = '\t';
  else if (!comma && first.find(';') != std::string_view::npos) layout.delimiter = ';';
  else if (!comma && first.find_first_of(" \f\v") != std::string_view::npos) layout.whitespace = true;
  return layout;
}

bool isNumber(std::string_view text) {
  double v;
  return internal::readFiniteNumber(std::string(text), v);
}

/// The usual names of an edge table's columns (Gephi's, networkx's, Cytoscape's, R's).
bool isColumnName(std::string_view field) {
  static const char* const names[] = {"source", "target", "from", "to", "src", "dst", "node1", "node2",
                                      "id", "weight", "type", "label", "source node", "target node"};
  const std::string name = lower(field);
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

/// Reads a node table into ids (in order) and node columns.
bool readNodeTable(const std::string& path, absl::flat_hash_map<std::string, unsigned int>& indexOf,
                   std::vector<std::string>& ids, internal::AttributeColumns& columns, std::string& error) {
  std::string text;
  if (!internal::readGraphFileBytes(path, text, error)) return false;
  const Layout layout = layoutOf(text);
  // A node table is never split at blanks: a header such as "node name" is one column there.
  CsvReader reader(text, layout.whitespace ? ',' : layout.delimiter, layout.start, layout.line);
  std::vector<std::string_view> fields;
  size_t line = 0;
  std::string reason;
  if (!reader.next(fields, line, reason)) {
    error = path + (reason.empty() ? ": the node table is empty (its first row names the columns)" : ":" + reason);
    return false;
  }
  std::vector<std::string> header(fields.begin(), fields.end());
  // Gephi's node table: "Id" anywhere, "Label" the label.
  size_t idColumn = 0;
  for (size_t c = 0; c < header.size(); ++c)
    if (lower(header[c]) == "id") {
      idColumn = c;
      break;
    }
  // Renamed only when no column is called "label" yet, since that would give two columns the same
  // name.
  if (std::find(header.begin(), header.end(), "label") == header.end())
    for (std::string& name : header)
      if (name == "Label") name = "label";
  // Asks for the columns in header order before any row is read, so the order does not depend on
  // which cells happen to be filled.
  for (size_t c = 0; c < header.size(); ++c)
    if (c != idColumn) columns.column(header[c], 0);
  while (reader.next(fields, line, reason)) {
    if (fields.size() != header.size()) {
      error = path + ":" + std::to_string(line) + ": " + std::to_string(fields.size()) + " fields where the header has " +
              std::to_string(header.size());
      return false;
    }
    if (fields[idColumn].empty()) {
      error = path + ":" + std::to_string(line) + ": a node without an id";
      return false;
    }
    std::string id(fields[idColumn]);
    // A node's index is its row's position in the table, counted from 0. importCsv relies on this
    // when it gives the table's ids the indexes 0, 1, 2 and so on.
    if (!indexOf.emplace(id, static_cast<unsigned int>(ids.size())).second) {
      error = path + ":" + std::to_string(line) + ": the node id '" + id + "' is used twice";
      return false;
    }
    // ids.size() is still the index of the current row here, so the id must be appended after its
    // cells are stored. Empty cells are left unset rather than stored as empty text.
    for (size_t c = 0; c < fields.size(); ++c)
      if (c != idColumn && !fields[c].empty()) columns.column(header[c], ids.size() + 1).setText(ids.size(), std::string(fields[c]));
    ids.push_back(std::move(id));
  }
  // The loop above also ends on a malformed record; only the message tells that from the end of
  // the table.
  if (!reason.empty()) {
    error = path + ":" + reason;
    return false;
  }
  return true;
}

/// The tokens of `text`'s line [begin, end) split by blanks (at most `most` + 1 kept).
size_t tokensOf(const std::string& text, size_t begin, size_t end, std::string_view* out, size_t most) {
  // `out` needs room for `most` + 1 views. The return value counts the tokens past that limit too,
  // which lets callers tell "exactly one" from "one and more words".
  size_t count = 0;
  size_t i = begin;
  while (i < end) {
    while (i < end && isBlank(text[i])) ++i;
    if (i >= end) break;
    const size_t start = i;
    while (i < end && !isBlank(text[i])) ++i;
    if (count <= most) out[std::min(count, most)] = std::string_view(text.data() + start, i - start);
    ++count;
  }
  return count;
}

/// Whether `text` is igraph's LGL: "# vertex" lines (one name after the #), each followed by
/// lines of a neighbour and an optional weight, the first line a "# vertex" one. SNAP's and
/// others' comments have more words after the #. Linear in the text.
bool isLgl(const std::string& text) {
  bool sawVertex = false;
  std::string_view tokens[4];
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    size_t i = begin;
    while (i < end && isBlank(text[i])) ++i;
    if (i < end) {
      if (text[i] == '#') {
        // A comment such as "# Nodes: 5 Edges: 7" has several words and rules LGL out at once, as
        // does a bare "#".
        if (tokensOf(text, i + 1, end, tokens, 2) != 1) return false;
        sawVertex = true;
      } else if (!sawVertex || text[i] == '%' || text[i] == ',') {
        return false;
      } else {
        const size_t n = tokensOf(text, i, end, tokens, 3);
        // A line under a vertex is a neighbour with or without a weight; three or more words mean
        // some other blank-separated list.
        if (n < 1 || n > 2) return false;
        if (std::string_view(text.data() + i, end - i).find(',') != std::string_view::npos) return false;
      }
    }
    begin = end + 1;
  }
  return sawVertex;
}

/// Reads igraph's LGL: each "# vertex" line names a vertex, the lines after it its neighbours
/// (an undirected edge to each, with the weight that follows). Linear in the text.
Graph* importLgl(const std::string& text, const std::string& sourceName, std::string& errorMessage, GraphFileInfo& info) {
  // The keys are views into `text`, so ids are not copied until the nodes get their names, and
  // `text` must live until then.
  absl::flat_hash_map<std::string_view, unsigned int> indexOf;
  std::vector<std::string_view> ids;
  auto idOf = [&](std::string_view id) {
    auto inserted = indexOf.emplace(id, static_cast<unsigned int>(ids.size()));
    if (inserted.second) ids.push_back(id);
    return inserted.first->second;
  };
  std::vector<std::pair<unsigned int, unsigned int>> ends;
  internal::AttributeColumns edgeColumns;
  std::string_view tokens[4];
  // The 0 is not used as a vertex as long as isLgl has accepted the text, which puts a "# vertex"
  // line before the first neighbour. With "# a", "b 2", "c", the ids become a=0, b=1, c=2 and the
  // edges (0,1) with weight 2 and (0,2) without one.
  unsigned int current = 0;
  size_t line = 1;
  for (size_t begin = 0; begin < text.size(); ++line) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    size_t i = begin;
    while (i < end && isBlank(text[i])) ++i;
    if (i < end && text[i] == '#') {
      tokensOf(text, i + 1, end, tokens, 2);
      current = idOf(tokens[0]);
    } else if (i < end) {
      const size_t n = tokensOf(text, i, end, tokens, 3);
      // Taken before the edge is appended, so it is this edge's own index and the row of its
      // weight.
      const size_t index = ends.size();
      ends.emplace_back(current, idOf(tokens[0]));
      if (n == 2) {
        double w;
        if (!internal::readFiniteNumber(std::string(tokens[1]), w)) {
          errorMessage = sourceName + ":" + std::to_string(line) + ": the weight '" + std::string(tokens[1].substr(0, 64)) +
                         "' is not a number";
          return nullptr;
        }
        edgeColumns.column("weight", index + 1).setText(index, std::string(tokens[1]));
      }
    }
    begin = end + 1;
  }
  std::unique_ptr<Graph> graph(newGraph());
  std::vector<node> nodes;
  std::vector<edge> edges;
  internal::addIndexedElements(graph.get(), ids.size(), ends, nodes, edges);
  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (size_t i = 0; i < nodes.size(); ++i) names->setNodeValue(nodes[i], std::string(ids[i]));
  edgeColumns.resize(edges.size());
  std::vector<internal::AttributeColumn> none;
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), false);
  internal::storeColumns(graph.get(), nodes, edges, none, edgeColumns.all(), sourceName);
  info.directed = false;
  info.hasPositions = internal::applyDrawingRoles(graph.get(), internal::RolesGiven(), sourceName);
  return graph.release();
}

/// Whether the first row `first` names the columns (see importCsv); `csv` and `blanks` are the
/// readers just after it (copied to look ahead).
bool firstRowIsHeader(const std::vector<std::string>& first, CsvHeader header, const Layout& layout, const CsvReader& csv,
                      const WhitespaceReader& blanks) {
  // An explicit choice is followed without looking at the rows; the guessing below is for AUTO.
  bool hasHeader = header == CsvHeader::YES;
  if (header == CsvHeader::AUTO) {
    // One known name in any position is enough, so a first row "a,id" counts as a header.
    hasHeader = std::any_of(first.begin(), first.end(), [](const std::string& f) { return isColumnName(f); });
    if (!hasHeader) {
      // A column of numbers under a first field that is not one: the first row names it.
      CsvReader csvAhead = csv;
      WhitespaceReader blanksAhead = blanks;
      std::vector<char> numeric(first.size(), 1);
      std::vector<std::string_view> row;
      std::string_view aheadDict;
      size_t rows = 0, aheadLine = 0;
      std::string aheadReason;
      // Looks at up to 1000 rows through the copies, so the real readers stay just after the first
      // row. A malformed row simply ends the look-ahead; the real reader meets it again and
      // reports it.
      while (rows < 1000 && (layout.whitespace ? blanksAhead.next(row, aheadLine, aheadReason, aheadDict)
                                               : csvAhead.next(row, aheadLine, aheadReason))) {
        ++rows;
        for (size_t c = 0; c < first.size(); ++c)
          if (c >= row.size() || (!row[c].empty() && !isNumber(row[c]))) numeric[c] = 0;
      }
      // With "a,b,score" over "x,y,3" the third column is numeric and "score" is not a number, so
      // the row is a header. With "1,2" over "3,4" the first row is numeric itself and stays an
      // edge. Without a row below there is nothing to compare with, hence rows > 0.
      for (size_t c = 0; c < first.size() && rows > 0 && !hasHeader; ++c)
        hasHeader = numeric[c] && !first[c].empty() && !isNumber(first[c]);
    }
  }
  return hasHeader;
}

/// The columns of the edges' ends and of Gephi's Type (SIZE_MAX for none) among `names`.
void findEndColumns(const std::vector<std::string>& names, bool hasHeader, size_t& sourceColumn, size_t& targetColumn,
                    size_t& typeColumn) {
  // The first two columns are the ends unless names say otherwise. If several columns carry a name
  // for the same end, the last one wins.
  sourceColumn = 0;
  targetColumn = 1;
  typeColumn = SIZE_MAX;
  for (size_t c = 0; c < names.size(); ++c) {
    const std::string name = lower(names[c]);
    if (name == "source" || name == "from" || name == "src" || name == "node1" || name == "source node") sourceColumn = c;
    if (name == "target" || name == "to" || name == "dst" || name == "node2" || name == "target node") targetColumn = c;
    if (name == "type" && hasHeader) typeColumn = c;
  }
  // Keeps the two ends apart when a name lands on the other end's default: for "x,source" the
  // source is column 1, which is also the default target, so the target moves to column 0.
  if (sourceColumn == targetColumn) targetColumn = sourceColumn == 0 ? 1 : 0;
}

/// The column names of a file without a header.
std::vector<std::string> unnamedColumns(size_t count) {
  std::vector<std::string> names;
  for (size_t c = 0; c < count; ++c)
    names.push_back(c == 0 ? "source" : c == 1 ? "target" : c == 2 ? "weight" : "column" + std::to_string(c + 1));
  return names;
}

} // namespace

// Returns a graph that the caller owns, or nullptr with `errorMessage` set. Nothing is built
// before the rows have been read, so a malformed row leaves no partial graph behind.
Graph* importCsv(const std::string& bytes, const std::string& sourceName, const std::string& nodeTablePath,
                 std::string& errorMessage, GraphFileInfo& info, CsvHeader header) {
  absl::flat_hash_map<std::string, unsigned int> tableIndex;
  std::vector<std::string> tableIds;
  internal::AttributeColumns nodeColumns, edgeColumns;
  if (!nodeTablePath.empty() && !readNodeTable(nodeTablePath, tableIndex, tableIds, nodeColumns, errorMessage))
    return nullptr;

  // LGL is tried only when nothing speaks against it: a node table or an explicit header choice
  // means that the caller expects columns.
  if (nodeTablePath.empty() && header == CsvHeader::AUTO && isLgl(bytes)) return importLgl(bytes, sourceName, errorMessage, info);
  const Layout layout = layoutOf(bytes);
  CsvReader csv(bytes, layout.delimiter, layout.start, layout.line);
  WhitespaceReader blanks(bytes, layout.start, layout.line);
  std::string_view dict;
  auto next = [&](std::vector<std::string_view>& fields, size_t& line, std::string& reason) {
    return layout.whitespace ? blanks.next(fields, line, reason, dict) : csv.next(fields, line, reason);
  };
  std::vector<std::string_view> fields;
  size_t line = 0;
  std::string reason;
  if (!next(fields, line, reason)) {
    errorMessage = sourceName + (reason.empty() ? ": the file is empty (no edge and no header)" : ":" + reason);
    return nullptr;
  }
  const std::vector<std::string> first(fields.begin(), fields.end());
  const size_t firstLine = line;
  const std::string_view firstDict = dict;

  const bool hasHeader = firstRowIsHeader(first, header, layout, csv, blanks);
  std::vector<std::string> names;
  if (hasHeader) {
    names = first;
  } else {
    names = unnamedColumns(first.size());
  }
  if (names.size() < 2) {
    errorMessage = sourceName + ":" + std::to_string(firstLine) +
                   (hasHeader ? ": the header names one column; an edge list needs a source and a target"
                              : ": a row of one field; an edge list needs a source and a target");
    return nullptr;
  }
  size_t sourceColumn = 0, targetColumn = 1, typeColumn = SIZE_MAX;
  findEndColumns(names, hasHeader, sourceColumn, targetColumn, typeColumn);
  // Maps a file column to its position in edgeColumns, with SIZE_MAX for the two ends. A position
  // is kept and not a reference because attribute dicts can add columns later, which may move the
  // array.
  std::vector<size_t> columnIndex(names.size(), SIZE_MAX);
  for (size_t c = 0; c < names.size(); ++c)
    if (c != sourceColumn && c != targetColumn) {
      internal::AttributeColumn& column = edgeColumns.column(names[c], 0);
      columnIndex[c] = static_cast<size_t>(&column - edgeColumns.all().data());
    }

  // Ids of nodes met in the edges: views into `bytes` (or into the reader's unescaped copies).
  // Small decimal ids (no sign, no leading zero) index a vector; the others go through a hash
  // map: most edge lists number their nodes.
  absl::flat_hash_map<std::string_view, unsigned int> indexOf;
  std::vector<unsigned int> indexOfNumber; // id -> index + 1, 0 for none yet
  // Bounds the direct table by the size of the file: in a 1000-byte file the id 70000 is above
  // 65536 and goes to the hash map, instead of making a table of 70001 entries for one node.
  const unsigned long long denseLimit = std::max<unsigned long long>(1u << 16, bytes.size());
  std::vector<std::string_view> newIds;
  std::deque<std::string> firstIds; // the first row's ids, copied out of `first`
  auto smallNumber = [&](std::string_view id, unsigned long long& value) {
    // "007" and "7" are different ids, so a leading zero sends an id to the hash map; "0" itself
    // is fine. Twelve digits at most keep `value` far from overflow.
    if (id.empty() || id.size() > 12 || (id[0] == '0' && id.size() > 1)) return false;
    value = 0;
    for (char c : id) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return value < denseLimit;
  };
  // The edges' ends as node indexes until the nodes exist, then made into those nodes in place
  // (one array of the edges, not two). Room for the shortest rows ("1,2"): untouched room costs
  // no memory, and growing by copying would cost the time of a second pass.
  std::vector<std::pair<node, node>> ends;
  ends.reserve(bytes.size() / 4);
  // Gives the index of `id`, or enters it with index `fresh` and sets `added`. An id takes the
  // same one of the two tables each time, as the choice depends on its text and the fixed
  // denseLimit, so it cannot be entered twice.
  auto lookUp = [&](std::string_view id, unsigned int fresh, bool& added) -> unsigned int {
    unsigned long long number;
    added = false;
    if (smallNumber(id, number)) {
      // Grows at least twofold, so ids that rise by one do not resize the table each time.
      if (number >= indexOfNumber.size()) indexOfNumber.resize(std::max<size_t>(number + 1, indexOfNumber.size() * 2), 0);
      unsigned int& slot = indexOfNumber[number];
      if (slot == 0) {
        slot = fresh + 1;
        added = true;
      }
      return slot - 1;
    }
    auto inserted = indexOf.emplace(id, fresh);
    added = inserted.second;
    return inserted.first->second;
  };
  bool added;
  // The table's nodes must be entered before the first edge: they take the indexes 0 to
  // tableIds.size() - 1, and idOf numbers new ids from there on.
  for (size_t i = 0; i < tableIds.size(); ++i) lookUp(tableIds[i], static_cast<unsigned int>(i), added);
  auto idOf = [&](std::string_view id) {
    // With two nodes in the table, the first id that is not among them gets index 2 and lands at
    // newIds[0]; the nodes are named by this same rule at the end.
    const unsigned int index = lookUp(id, static_cast<unsigned int>(tableIds.size() + newIds.size()), added);
    if (added) newIds.push_back(id);
    return index;
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  auto addEdge = [&](const std::vector<std::string_view>& row, size_t rowLine, std::string_view rowDict) {
    // Separated rows need exactly as many fields as the first row. Blank-separated ones may have
    // fewer, down to two, since an empty field cannot be written there.
    const bool fits = layout.whitespace ? row.size() >= 2 && row.size() <= names.size() : row.size() == names.size();
    if (!fits) {
      errorMessage = sourceName + ":" + std::to_string(rowLine) + ": " + std::to_string(row.size()) + " fields where the " +
                     (hasHeader ? "header has " : "first row has ") + std::to_string(names.size());
      return false;
    }
    if (row[sourceColumn].empty() || row[targetColumn].empty()) {
      errorMessage = sourceName + ":" + std::to_string(rowLine) + ": an edge without a " +
                     (row[sourceColumn].empty() ? "source" : "target");
      return false;
    }
    // The edge is appended at the end of this function, so until then ends.size() is its index,
    // under which its attributes are stored.
    const size_t index = ends.size();
    // The source is looked up before the target, so new nodes are numbered in the order source,
    // target, row after row.
    const unsigned int s = idOf(row[sourceColumn]);
    const unsigned int t = idOf(row[targetColumn]);
    for (size_t c = 0; c < row.size(); ++c)
      if (columnIndex[c] != SIZE_MAX && !row[c].empty()) edgeColumns.all()[columnIndex[c]].setText(index, std::string(row[c]));
    if (!rowDict.empty()) {
      if (!readPythonDict(rowDict, pairs)) {
        errorMessage = sourceName + ":" + std::to_string(rowLine) + ": the attributes '" + std::string(rowDict.substr(0, 64)) +
                       "' are not a dict like {'weight': 2}";
        return false;
      }
      for (auto& pair : pairs) edgeColumns.column(pair.first, index + 1).setText(index, std::move(pair.second));
      // The keys of the dicts add up over the rows, so the limit is checked after each dict and
      // not once on the first row.
      if (edgeColumns.all().size() > MAX_COLUMNS) {
        errorMessage = sourceName + ":" + std::to_string(rowLine) + ": more than " + std::to_string(MAX_COLUMNS) +
                       " attributes; each becomes a property";
        return false;
      }
    }
    ends.emplace_back(node(s), node(t));
    return true;
  };
  if (!hasHeader) {
    for (const std::string& f : first) firstIds.push_back(f);
    std::vector<std::string_view> row(firstIds.begin(), firstIds.end());
    if (!addEdge(row, firstLine, firstDict)) return nullptr;
  }
  // With two columns there is no attribute to store, and without blank-separation there is no
  // dict, so such rows can skip addEdge. nextPair has already made sure that both ends are
  // non-empty.
  const bool pairsOnly = !layout.whitespace && names.size() == 2;
  for (;;) {
    std::string_view source, target;
    if (pairsOnly && csv.nextPair(source, target, line)) {
      const unsigned int s = idOf(sourceColumn == 0 ? source : target);
      const unsigned int t = idOf(sourceColumn == 0 ? target : source);
      ends.emplace_back(node(s), node(t));
      continue;
    }
    // Takes whatever nextPair turned down: blank lines, quoted fields, malformed rows and the end
    // of the text. The loop returns to the quick way with the row after it.
    if (!next(fields, line, reason)) break;
    if (!addEdge(fields, line, dict)) return nullptr;
  }
  if (!reason.empty()) {
    errorMessage = sourceName + ":" + reason;
    return nullptr;
  }

  // A Gephi "Type" column whose every value is a direction gives each edge its own.
  std::vector<char> edgeDirected;
  if (typeColumn != SIZE_MAX && columnIndex[typeColumn] != SIZE_MAX) { // not when it holds an end
    internal::AttributeColumn& types = edgeColumns.all()[columnIndex[typeColumn]];
    bool directions = true;
    for (size_t i = 0; i < types.present.size() && directions; ++i) {
      // A missing type counts as directed. One word outside the three, such as "road", makes the
      // whole column an ordinary attribute.
      const std::string word = types.present[i] ? lower(types.texts[i]) : std::string("directed");
      directions = word == "directed" || word == "undirected" || word == "mutual";
    }
    if (directions) {
      // Edges start as directed and "undirected" ones are cleared, so a "mutual" edge stays a
      // single directed edge.
      edgeDirected.assign(ends.size(), 1);
      for (size_t i = 0; i < types.present.size(); ++i)
        if (types.present[i] && lower(types.texts[i]) == "undirected") edgeDirected[i] = 0;
      // Clearing the name marks the column for removal below, as its content now lives in
      // edgeDirected.
      types.name.clear();
    }
  }
  auto& all = edgeColumns.all();
  // Also drops columns whose header field was empty. The removal shifts positions, so columnIndex
  // must not be used after it.
  all.erase(std::remove_if(all.begin(), all.end(), [](const internal::AttributeColumn& c) { return c.name.empty(); }), all.end());

  std::unique_ptr<Graph> graph(newGraph());
  const size_t nodeCount = tableIds.size() + newIds.size();
  std::vector<node> nodes;
  graph->reserveNodes(static_cast<unsigned int>(nodeCount));
  graph->addNodes(static_cast<unsigned int>(nodeCount), &nodes);
  // Until here the ids in `ends` are indexes into the nodes to come; each is replaced by the node
  // actually created at that index.
  for (std::pair<node, node>& e : ends) e = {nodes[e.first.id], nodes[e.second.id]};
  std::vector<edge> edges;
  graph->reserveEdges(static_cast<unsigned int>(ends.size()));
  graph->addEdges(ends, &edges);
  ends = {};
  auto* idNames = graph->getLocalProperty<StringProperty>("name");
  // The order must match the numbering in lookUp and idOf: the table's nodes first, then the ids
  // first met in edges.
  for (size_t i = 0; i < tableIds.size(); ++i) idNames->setNodeValue(nodes[i], tableIds[i]);
  for (size_t i = 0; i < newIds.size(); ++i) idNames->setNodeValue(nodes[tableIds.size() + i], std::string(newIds[i]));
  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  // With no usable Type column edgeDirected is empty and the graph counts as directed; a single
  // directed edge is enough for that too.
  const bool allUndirected =
      !edgeDirected.empty() && std::none_of(edgeDirected.begin(), edgeDirected.end(), [](char d) { return d != 0; });
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), !allUndirected, edges, edgeDirected);
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);
  info.directed = !allUndirected;
  // Comes after storeColumns because it is handed the graph and not the columns: what it works on
  // has to be in there already.
  info.hasPositions = internal::applyDrawingRoles(graph.get(), internal::RolesGiven(), sourceName);
  return graph.release();
}

} // namespace zvr

namespace zvr {

namespace {

// 8 MiB, the amount asked for in one read. A piece can be longer when text was kept back or a line
// does not end within it.
constexpr size_t STREAM_PIECE = 8 << 20;

/// Whether a third column called `name` becomes nothing but an edge attribute of that name (no
/// drawing role, no clash with the degree properties or the node's name).
bool isPlainAttributeName(const std::string& name) {
  // "Size" is caught as well, since the comparison is made in lower case. streamEdgeList leaves a
  // file with such a value column to the whole-file reader.
  static const char* const special[] = {"name", "label", "color", "colour", "size", "width", "x", "y", "z",
                                        "shape", "degree", "indegree", "outdegree", "penwidth", "style"};
  if (name.empty()) return false;
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  std::string lower(name);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const char* word : special)
    if (lower == word) return false;
  return true;
}


/// A file read in pieces that end after a line break (the last one where the file ends).
class PieceReader {
public:
  explicit PieceReader(std::FILE* file) : file(file) {}
  /// Reads the next piece (after what was kept back) into `piece`; false at the end of the file
  /// or on a read error (then `failed`).
  bool next(std::string& piece) {
    // The rest kept from the last call goes first. The swap also overwrites the previous piece, so
    // views into that one are no longer valid after this call.
    piece.swap(kept);
    kept.clear();
    while (!ended) {
      const size_t old = piece.size();
      piece.resize(old + STREAM_PIECE);
      const size_t got = std::fread(&piece[old], 1, STREAM_PIECE, file);
      piece.resize(old + got);
      // A short read means the end of the file or an error, and ferror tells which. The text read
      // so far is then the last piece, with or without a line break at its end.
      if (got < STREAM_PIECE) {
        ended = true;
        failed = std::ferror(file) != 0;
        break;
      }
      const size_t lineEnd = piece.rfind('\n');
      // The break must lie in the newly read part. A quoted record put back by keepBack holds
      // breaks of its own; cutting there again would return the same incomplete text, so the loop
      // reads on instead.
      if (lineEnd != std::string::npos && lineEnd >= old) {
        kept.assign(piece, lineEnd + 1, std::string::npos);
        piece.resize(lineEnd + 1);
        break;
      }
    }
    return !piece.empty() && !failed;
  }
  /// Puts `text` (the end of the piece just read) back before what comes next.
  void keepBack(std::string_view text) { kept.insert(0, text.data(), text.size()); }
  // False while text is still kept, even if the file has been read to its end: another call to
  // next() then returns that text.
  bool atEnd() const { return ended && kept.empty(); }
  bool failed = false;

private:
  std::FILE* file;
  std::string kept;
  bool ended = false;
};

} // namespace

EdgeListRead streamEdgeList(const std::string& path, CsvHeader header, std::string& valueColumn,
                            const std::function<bool(const EdgeListRow&, std::string&)>& row,
                            std::string& errorMessage) {
  // NOT_PLAIN can also come after rows have been given out, for instance when a value far down is
  // missing, so a caller must be ready to discard what `row` received. FAILED comes with
  // `errorMessage` set, unless `row` itself refused without giving one.
  valueColumn.clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return EdgeListRead::NOT_PLAIN; // the whole-file reader says why
  PieceReader pieces(file.get());
  std::string piece;
  if (!pieces.next(piece)) return EdgeListRead::NOT_PLAIN;
  internal::skipByteOrderMark(piece);
  // Compressed or wide text, another format, or LGL: read whole.
  const unsigned char b0 = piece.empty() ? 0 : static_cast<unsigned char>(piece[0]);
  if (internal::isGzip(piece) || b0 == 0xFF || b0 == 0xFE || b0 == 0) return EdgeListRead::NOT_PLAIN;
  // Format, LGL, layout and header are judged on the first piece alone and then hold for the rest
  // of the file.
  const GraphFormatModule* format = detectGraphFormatModule(piece, path);
  if (format == nullptr || format->description().format != GraphFormat::CSV) return EdgeListRead::NOT_PLAIN;
  if (header == CsvHeader::AUTO && isLgl(piece)) return EdgeListRead::NOT_PLAIN;

  const Layout layout = layoutOf(piece);
  size_t start = layout.start, startLine = layout.line;
  std::vector<std::string_view> fields;
  std::string_view dict;
  std::string reason;
  size_t line = 0;
  std::vector<std::string> names;
  size_t sourceColumn = 0, targetColumn = 1, typeColumn = SIZE_MAX, valueIndex = SIZE_MAX;
  bool hasHeader = false, first = true;
  EdgeListRow edge;
  auto give = [&](const std::vector<std::string_view>& r, size_t rowLine, std::string_view rowDict) -> EdgeListRead {
    const bool fits = layout.whitespace ? r.size() >= 2 && r.size() <= names.size() : r.size() == names.size();
    if (!fits) {
      errorMessage = path + ":" + std::to_string(rowLine) + ": " + std::to_string(r.size()) + " fields where the " +
                     (hasHeader ? "header has " : "first row has ") + std::to_string(names.size());
      return EdgeListRead::FAILED;
    }
    if (r[sourceColumn].empty() || r[targetColumn].empty()) {
      errorMessage = path + ":" + std::to_string(rowLine) + ": an edge without a " +
                     (r[sourceColumn].empty() ? "source" : "target");
      return EdgeListRead::FAILED;
    }
    // Attribute dicts can bring in any number of columns, so the first non-empty one sends the
    // file to the whole-text way.
    if (!rowDict.empty()) return EdgeListRead::NOT_PLAIN;
    edge.source = r[sourceColumn];
    edge.target = r[targetColumn];
    // SIZE_MAX is not below any row size, so a file without a value column gives an empty value
    // here, and so does a blank-separated row that is too short to reach it.
    edge.value = valueIndex < r.size() ? r[valueIndex] : std::string_view();
    edge.line = rowLine;
    // A missing value or one that is not a plain number makes the column another kind.
    if (valueIndex != SIZE_MAX) {
      const std::string value(edge.value);
      if (!internal::isPlainNumber(value) || !internal::readFiniteNumber(value, edge.number)) return EdgeListRead::NOT_PLAIN;
    }
    return row(edge, errorMessage) ? EdgeListRead::READ : EdgeListRead::FAILED;
  };
  do {
    // New readers for each piece, as they are bound to its text; `start` and `startLine` carry the
    // place over. Unescaped fields go with the reader, so `row` must not hold on to text from it.
    CsvReader csv(piece, layout.delimiter, start, startLine);
    WhitespaceReader blanks(piece, start, startLine);
    auto next = [&](std::vector<std::string_view>& f, size_t& l, std::string& r) {
      return layout.whitespace ? blanks.next(f, l, r, dict) : csv.next(f, l, r);
    };
    if (first) {
      first = false;
      if (!next(fields, line, reason)) {
        errorMessage = path + (reason.empty() ? ": the file is empty (no edge and no header)" : ":" + reason);
        return EdgeListRead::FAILED;
      }
      const std::vector<std::string> firstRow(fields.begin(), fields.end());
      hasHeader = firstRowIsHeader(firstRow, header, layout, csv, blanks);
      names = hasHeader ? firstRow : unnamedColumns(firstRow.size());
      if (names.size() < 2) {
        errorMessage = path + ":" + std::to_string(line) +
                       (hasHeader ? ": the header names one column; an edge list needs a source and a target"
                                  : ": a row of one field; an edge list needs a source and a target");
        return EdgeListRead::FAILED;
      }
      findEndColumns(names, hasHeader, sourceColumn, targetColumn, typeColumn);
      // Edge directions and further attributes have no place in EdgeListRow, which carries two
      // ends and one value.
      if (typeColumn != SIZE_MAX || names.size() > 3) return EdgeListRead::NOT_PLAIN;
      for (size_t c = 0; c < names.size(); ++c)
        if (c != sourceColumn && c != targetColumn) valueIndex = c;
      if (valueIndex != SIZE_MAX) {
        valueColumn = names[valueIndex];
        if (!isPlainAttributeName(valueColumn)) return EdgeListRead::NOT_PLAIN;
      }
      if (!hasHeader) {
        const EdgeListRead given = give(fields, line, dict);
        if (given != EdgeListRead::READ) return given;
      }
    }
    const bool pairsOnly = !layout.whitespace && names.size() == 2;
    for (;;) {
      std::string_view a, b;
      if (pairsOnly && csv.nextPair(a, b, line)) {
        edge.source = sourceColumn == 0 ? a : b;
        edge.target = sourceColumn == 0 ? b : a;
        edge.line = line;
        if (!row(edge, errorMessage)) return EdgeListRead::FAILED;
        continue;
      }
      // Taken before the read, since a failed next() has already moved on. nextPair leaves the
      // position alone when it returns false, so this is where the record starts.
      const size_t before = csv.position(), beforeLine = csv.currentLine();
      if (!next(fields, line, reason)) {
        // A quoted field that goes on in the next piece: that record is read again with it.
        if (!reason.empty() && !layout.whitespace && !pieces.atEnd() &&
            reason.find("never closed") != std::string::npos) {
          pieces.keepBack(std::string_view(piece).substr(before));
          startLine = beforeLine;
          reason.clear();
        } else {
          startLine = layout.whitespace ? blanks.currentLine() : csv.currentLine();
        }
        break;
      }
      const EdgeListRead given = give(fields, line, dict);
      if (given != EdgeListRead::READ) return given;
    }
    if (!reason.empty()) {
      errorMessage = path + ":" + reason;
      return EdgeListRead::FAILED;
    }
    // Only the first piece has a preamble to step over; later ones begin with a record.
    start = 0;
  } while (pieces.next(piece));
  if (pieces.failed) {
    errorMessage = path + ": " + std::strerror(errno);
    return EdgeListRead::FAILED;
  }
  return EdgeListRead::READ;
}

bool startsAsPlainEdgeList(const std::string& path, CsvHeader header) {
  std::string column, error;
  // The callback refuses the first edge, so reading stops there with FAILED. True therefore means
  // that the opening did not call for the whole-file reader, not that the file is well formed: a
  // malformed first row also gives FAILED, and later rows have not been looked at as edges.
  const EdgeListRead read =
      streamEdgeList(path, header, column, [](const EdgeListRow&, std::string&) { return false; }, error);
  return read != EdgeListRead::NOT_PLAIN;
}

} // namespace zvr
