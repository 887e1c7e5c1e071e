/*
 * Turns the bytes of a graph file into a graph, choosing the importer mainly by content and using
 * the file name as a hint. importGraphFile reads the file and hands its bytes to importGraphBytes,
 * which inflates gzip data, drops a byte order mark, asks detectGraphFormat for the format and
 * dispatches to one importer. Detection looks at the first 4096 bytes only. Failures come back as
 * a null graph, and a graph that loads gets its degree properties before the caller receives it.
 */
#include "host/core/GraphFileFormat.h"

#include "host/core/CsvImport.h"
#include "host/core/DegreeProperties.h"
#include "host/core/DotImport.h"
#include "host/core/GexfImport.h"
#include "host/core/Graph.h"
#include "host/core/IgraphImport.h"
#include "host/core/JsonGraphImport.h"
#include "host/core/internal/GraphFileBytes.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace zvr {

namespace {

std::string lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can give for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/// The offset of the first character of `text` that is neither blank nor inside a comment of
/// the kinds DOT, GML and Pajek files start with (//, /* */, # and % lines).
size_t skipBlanksAndComments(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    if (isSpace(text[i])) {
      ++i;
    } else if (text[i] == '#' || text[i] == '%' || text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      // An unclosed comment swallows the rest of the text, so the result is text.size() and the
      // caller finds no first character to judge.
      i = end == std::string::npos ? text.size() : end + 2;
    } else {
      break;
    }
  }
  return i;
}

// Returns the word in lower case, or an empty string when `i` is at another character or at the
// end. '*' counts as a word character so that Pajek section names such as "*Vertices" come out
// whole.
std::string wordAt(const std::string& text, size_t i) {
  size_t j = i;
  while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '*')) ++j;
  return lower(text.substr(i, j - i));
}

} // namespace

std::string graphFormatName(GraphFormat format) {
  switch (format) {
  case GraphFormat::DOT: return "DOT";
  case GraphFormat::GRAPHML: return "GraphML";
  case GraphFormat::GML: return "GML";
  case GraphFormat::PAJEK: return "Pajek";
  case GraphFormat::GEXF: return "GEXF";
  case GraphFormat::JSON: return "JSON";
  case GraphFormat::CSV: return "CSV";
  case GraphFormat::UNKNOWN: break;
  }
  return "unknown";
}

std::string supportedGraphFormats() {
  return "DOT (.dot, .gv), GraphML (.graphml), GML (.gml), Pajek (.net), GEXF (.gexf), JSON node-link or "
         "Cytoscape (.json), CSV/TSV edge lists with a header row (.csv, .tsv); any of them gzip-compressed (.gz)";
}

GraphFormat graphFormatFromName(const std::string& fileName) {
  std::string name = lower(fileName);
  // Only the last ".gz" is dropped, so "Net.GraphML.gz" is matched as "net.graphml".
  if (endsWith(name, ".gz")) name.resize(name.size() - 3);
  struct Extension {
    const char* suffix;
    GraphFormat format;
  };
  static const Extension extensions[] = {
      {".dot", GraphFormat::DOT},   {".gv", GraphFormat::DOT},      {".graphml", GraphFormat::GRAPHML},
      {".xml", GraphFormat::GRAPHML}, {".gml", GraphFormat::GML},   {".net", GraphFormat::PAJEK},
      {".paj", GraphFormat::PAJEK}, {".gexf", GraphFormat::GEXF},   {".json", GraphFormat::JSON},
      {".cyjs", GraphFormat::JSON}, {".csv", GraphFormat::CSV},     {".tsv", GraphFormat::CSV},
      {".txt", GraphFormat::CSV},
  };
  // Each suffix begins at its only dot, so at most one can match and the order of the table does
  // not matter.
  for (const Extension& e : extensions)
    if (endsWith(name, e.suffix)) return e.format;
  return GraphFormat::UNKNOWN;
}

GraphFormat detectGraphFormat(const std::string& bytes, const std::string& nameHint) {
  const std::string head = bytes.substr(0, 4096);
  const size_t start = skipBlanksAndComments(head);
  if (start < head.size()) {
    const char first = head[start];
    if (first == '<') {
      const std::string text = lower(head.substr(start));
      const size_t graphml = text.find("<graphml"), gexf = text.find("<gexf");
      // When both tags occur, the earlier one wins, as the other may be mere text further on. XML
      // with neither tag in the head is accepted only if the name asks for an XML format.
      if (graphml != std::string::npos && (gexf == std::string::npos || graphml < gexf)) return GraphFormat::GRAPHML;
      if (gexf != std::string::npos) return GraphFormat::GEXF;
      const GraphFormat hinted = graphFormatFromName(nameHint);
      if (hinted == GraphFormat::GRAPHML || hinted == GraphFormat::GEXF) return hinted;
      return GraphFormat::UNKNOWN;
    }
    if (first == '{' || first == '[') return GraphFormat::JSON;
    if (first == '*') {
      const std::string word = wordAt(head, start);
      if (word == "*vertices" || word == "*network" || word == "*arcs" || word == "*edges" || word == "*arcslist" ||
          word == "*edgeslist" || word == "*matrix")
        return GraphFormat::PAJEK;
    }
    // DOT: [strict] (graph|digraph) [ID] {   GML: key value pairs, among them graph [ ... ]
    std::string word = wordAt(head, start);
    size_t after = start + word.size();
    if (word == "strict") {
      // The skip is relative to the substring, so `after` is added back. For "strict digraph {",
      // `after` goes from 6 to 7, the word becomes "digraph" and `after` ends at 14.
      after = skipBlanksAndComments(head.substr(after)) + after;
      word = wordAt(head, after);
      after += word.size();
    }
    if (word == "graph" || word == "digraph") {
      size_t next = after;
      while (next < head.size() && isSpace(head[next])) ++next;
      // Both formats can open with "graph"; a bracket right after it, as in "graph [", means GML,
      // while "graph {" or "graph G {" means DOT.
      if (next < head.size() && head[next] == '[') return GraphFormat::GML;
      return GraphFormat::DOT;
    }
    if (word == "creator" || word == "version" || word == "comment") return GraphFormat::GML;
  }
  // Of the names, only a CSV one decides here, since plain rows have no signature. Content that
  // does not look like DOT stays unrecognised even when named ".dot".
  const GraphFormat hinted = graphFormatFromName(nameHint);
  if (hinted == GraphFormat::CSV) return GraphFormat::CSV;
  // An edge list with a header row: a first line of at least two fields.
  const size_t lineEnd = head.find('\n');
  const std::string firstLine = head.substr(0, lineEnd);
  if (lineEnd != std::string::npos && (firstLine.find(',') != std::string::npos || firstLine.find('\t') != std::string::npos))
    return GraphFormat::CSV;
  return GraphFormat::UNKNOWN;
}

Graph* importGraphBytes(std::string bytes, const std::string& sourceName, std::string& errorMessage, GraphFileInfo* info,
                        const GraphReadOptions& options) {
  GraphFileInfo local;
  GraphFileInfo& out = info ? *info : local;
  // Clears what an earlier import left in the caller's struct, so fields that are not set below
  // keep their defaults.
  out = GraphFileInfo();
  if (internal::isGzip(bytes)) {
    std::string inflated, reason;
    if (!internal::gunzip(bytes, inflated, reason)) {
      errorMessage = sourceName + ": " + reason;
      return nullptr;
    }
    bytes.swap(inflated);
    out.compressed = true;
  }
  // Must follow inflation and precede detection: a leading mark would otherwise be taken for the
  // first character and hide a '<' or '{'.
  internal::skipByteOrderMark(bytes);
  out.format = detectGraphFormat(bytes, sourceName);
  std::unique_ptr<Graph> graph;
  switch (out.format) {
  case GraphFormat::DOT: {
    // The DOT importer reports through its own struct, so its results are copied over; the other
    // importers fill `out` themselves.
    DotGraphInfo dot;
    graph.reset(importDotString(bytes, errorMessage, &dot, sourceName));
    out.directed = dot.directed;
    out.hasPositions = dot.hasPositions;
    break;
  }
  case GraphFormat::GRAPHML:
  case GraphFormat::GML:
  case GraphFormat::PAJEK: graph.reset(importWithIgraph(out.format, bytes, sourceName, errorMessage, out)); break;
  case GraphFormat::GEXF: graph.reset(importGexf(bytes, sourceName, errorMessage, out)); break;
  case GraphFormat::JSON: graph.reset(importJsonGraph(bytes, sourceName, errorMessage, out)); break;
  case GraphFormat::CSV: graph.reset(importCsv(bytes, sourceName, options.csvNodeTable, errorMessage, out)); break;
  case GraphFormat::UNKNOWN:
    errorMessage = sourceName + ": not a graph file of a known format; readable are " + supportedGraphFormats();
    return nullptr;
  }
  // The importer was given `errorMessage` to explain the failure, so nothing is added here.
  if (!graph) return nullptr;
  addDegreeProperties(graph.get());
  // Ownership passes to the caller, who must delete the graph.
  return graph.release();
}

Graph* importGraphFile(const std::string& path, std::string& errorMessage, GraphFileInfo* info,
                       const GraphReadOptions& options) {
  std::string bytes;
  bool compressed = false;
  if (!internal::readGraphFileBytes(path, bytes, errorMessage, &compressed)) return nullptr;
  Graph* graph = importGraphBytes(std::move(bytes), path, errorMessage, info, options);
  // Set after the import because importGraphBytes resets `info`; a value stored earlier would be
  // lost.
  if (graph && info) info->compressed = compressed;
  return graph;
}

} // namespace zvr
