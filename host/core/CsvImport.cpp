#include "host/core/CsvImport.h"

#include "host/core/Graph.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"
#include "host/core/internal/GraphFileBytes.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <memory>
#include <string_view>

namespace zvr {

namespace {

/// Splits RFC 4180 records. Unquoted fields are views into the text; quoted ones with doubled
/// quotes are unescaped into storage that lives as long as the reader.
class CsvReader {
public:
  CsvReader(const std::string& text, char delimiter) : text(text), delimiter(delimiter) {}

  /// Reads the next non-empty record into `fields`; false at the end or on an error (then
  /// `error` is set). `line` is the record's first line.
  bool next(std::vector<std::string_view>& fields, size_t& line, std::string& error) {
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
        const size_t openedLine = lineNumber;
        size_t i = offset + 1;
        std::string* unescaped = nullptr;
        size_t start = i;
        while (true) {
          const char* quote = static_cast<const char*>(std::memchr(data + i, '"', size - i));
          if (quote == nullptr) {
            error = std::to_string(openedLine) + ": a quoted field is never closed";
            return false;
          }
          const size_t q = static_cast<size_t>(quote - data);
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
        if (end > offset && data[end - 1] == '\r') --end;
        fields.emplace_back(data + offset, end - offset);
        offset = i;
      }
      if (offset >= size) return true;
      if (data[offset] == '\n') {
        ++offset;
        ++lineNumber;
        return true;
      }
      ++offset; // the delimiter: another field follows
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

private:
  const std::string& text;
  char delimiter;
  size_t offset = 0;
  size_t lineNumber = 1;
  std::deque<std::string> storage;
};

char delimiterOf(const std::string& text) {
  const std::string firstLine = text.substr(0, text.find('\n'));
  if (firstLine.find('\t') != std::string::npos && firstLine.find(',') == std::string::npos) return '\t';
  return ',';
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

/// Reads a node table into ids (in order) and node columns.
bool readNodeTable(const std::string& path, absl::flat_hash_map<std::string, unsigned int>& indexOf,
                   std::vector<std::string>& ids, internal::AttributeColumns& columns, std::string& error) {
  std::string text;
  if (!internal::readGraphFileBytes(path, text, error)) return false;
  CsvReader reader(text, delimiterOf(text));
  std::vector<std::string_view> fields;
  size_t line = 0;
  std::string reason;
  if (!reader.next(fields, line, reason)) {
    error = path + (reason.empty() ? ": the node table is empty (its first row names the columns)" : ":" + reason);
    return false;
  }
  std::vector<std::string> header(fields.begin(), fields.end());
  for (size_t c = 1; c < header.size(); ++c) columns.column(header[c], 0);
  while (reader.next(fields, line, reason)) {
    if (fields.size() != header.size()) {
      error = path + ":" + std::to_string(line) + ": " + std::to_string(fields.size()) + " fields where the header has " +
              std::to_string(header.size());
      return false;
    }
    if (fields[0].empty()) {
      error = path + ":" + std::to_string(line) + ": a node without an id";
      return false;
    }
    std::string id(fields[0]);
    if (!indexOf.emplace(id, static_cast<unsigned int>(ids.size())).second) {
      error = path + ":" + std::to_string(line) + ": the node id '" + id + "' is listed twice";
      return false;
    }
    for (size_t c = 1; c < fields.size(); ++c)
      if (!fields[c].empty()) columns.column(header[c], ids.size() + 1).setText(ids.size(), std::string(fields[c]));
    ids.push_back(std::move(id));
  }
  if (!reason.empty()) {
    error = path + ":" + reason;
    return false;
  }
  return true;
}

} // namespace

Graph* importCsv(const std::string& bytes, const std::string& sourceName, const std::string& nodeTablePath,
                 std::string& errorMessage, GraphFileInfo& info) {
  absl::flat_hash_map<std::string, unsigned int> tableIndex;
  std::vector<std::string> tableIds;
  internal::AttributeColumns nodeColumns, edgeColumns;
  if (!nodeTablePath.empty() && !readNodeTable(nodeTablePath, tableIndex, tableIds, nodeColumns, errorMessage))
    return nullptr;

  CsvReader reader(bytes, delimiterOf(bytes));
  std::vector<std::string_view> fields;
  size_t line = 0;
  std::string reason;
  if (!reader.next(fields, line, reason)) {
    errorMessage = sourceName + (reason.empty() ? ": the file is empty (its first row names the columns)" : ":" + reason);
    return nullptr;
  }
  const std::vector<std::string> header(fields.begin(), fields.end());
  if (header.size() < 2) {
    errorMessage = sourceName + ":" + std::to_string(line) + ": the header names one column; an edge list needs a source and a target";
    return nullptr;
  }
  size_t sourceColumn = 0, targetColumn = 1;
  for (size_t c = 0; c < header.size(); ++c) {
    const std::string name = lower(header[c]);
    if (name == "source" || name == "from") sourceColumn = c;
    if (name == "target" || name == "to") targetColumn = c;
  }
  if (sourceColumn == targetColumn) targetColumn = sourceColumn == 0 ? 1 : 0;
  std::vector<size_t> attributeColumns;
  for (size_t c = 0; c < header.size(); ++c)
    if (c != sourceColumn && c != targetColumn) attributeColumns.push_back(c);
  std::vector<internal::AttributeColumn*> edgeAttribute(header.size(), nullptr);
  for (size_t c : attributeColumns) edgeColumns.column(header[c], 0);
  // Pointers taken once every column exists (the columns live in one vector).
  for (size_t c : attributeColumns) edgeAttribute[c] = &edgeColumns.column(header[c], 0);

  // Ids of nodes met in the edges: views into `bytes` (or into the reader's unescaped copies).
  // Ids of nodes met in the edges: views into `bytes` (or into the reader's unescaped copies).
  // Small decimal ids (no sign, no leading zero) index a vector; the others go through a hash
  // map: most edge lists number their nodes.
  absl::flat_hash_map<std::string_view, unsigned int> indexOf;
  std::vector<unsigned int> indexOfNumber; // id -> index + 1, 0 for none yet
  const unsigned long long denseLimit = std::max<unsigned long long>(1u << 16, bytes.size());
  std::vector<std::string_view> newIds;
  auto smallNumber = [&](std::string_view id, unsigned long long& value) {
    if (id.empty() || id.size() > 12 || (id[0] == '0' && id.size() > 1)) return false;
    value = 0;
    for (char c : id) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return value < denseLimit;
  };
  std::vector<std::pair<unsigned int, unsigned int>> ends;
  ends.reserve(bytes.size() / 16);
  auto lookUp = [&](std::string_view id, unsigned int fresh, bool& added) -> unsigned int {
    unsigned long long number;
    added = false;
    if (smallNumber(id, number)) {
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
  for (size_t i = 0; i < tableIds.size(); ++i) lookUp(tableIds[i], static_cast<unsigned int>(i), added);
  auto idOf = [&](std::string_view id) {
    const unsigned int index = lookUp(id, static_cast<unsigned int>(tableIds.size() + newIds.size()), added);
    if (added) newIds.push_back(id);
    return index;
  };
  while (reader.next(fields, line, reason)) {
    if (fields.size() != header.size()) {
      errorMessage = sourceName + ":" + std::to_string(line) + ": " + std::to_string(fields.size()) +
                     " fields where the header has " + std::to_string(header.size());
      return nullptr;
    }
    if (fields[sourceColumn].empty() || fields[targetColumn].empty()) {
      errorMessage = sourceName + ":" + std::to_string(line) + ": an edge without a " +
                     (fields[sourceColumn].empty() ? "source" : "target");
      return nullptr;
    }
    const unsigned int s = idOf(fields[sourceColumn]);
    const unsigned int t = idOf(fields[targetColumn]);
    for (size_t c : attributeColumns)
      if (!fields[c].empty()) edgeAttribute[c]->setText(ends.size(), std::string(fields[c]));
    ends.emplace_back(s, t);
  }
  if (!reason.empty()) {
    errorMessage = sourceName + ":" + reason;
    return nullptr;
  }

  std::unique_ptr<Graph> graph(newGraph());
  const size_t nodeCount = tableIds.size() + newIds.size();
  std::vector<node> nodes;
  graph->reserveNodes(static_cast<unsigned int>(nodeCount));
  graph->addNodes(static_cast<unsigned int>(nodeCount), &nodes);
  std::vector<std::pair<node, node>> pairs(ends.size());
  for (size_t i = 0; i < ends.size(); ++i) pairs[i] = {nodes[ends[i].first], nodes[ends[i].second]};
  ends = {};
  std::vector<edge> edges;
  graph->reserveEdges(static_cast<unsigned int>(pairs.size()));
  graph->addEdges(pairs, &edges);
  pairs = {};
  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (size_t i = 0; i < tableIds.size(); ++i) names->setNodeValue(nodes[i], tableIds[i]);
  for (size_t i = 0; i < newIds.size(); ++i) names->setNodeValue(nodes[tableIds.size() + i], std::string(newIds[i]));
  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), true);
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);
  info.directed = true;
  info.hasPositions = internal::applyDrawingRoles(graph.get(), internal::RolesGiven(), sourceName);
  return graph.release();
}

} // namespace zvr
