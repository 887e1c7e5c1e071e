#include "host/core/IgraphImport.h"

#include "host/core/Graph.h"
#include "host/core/GmlImport.h"
#include "host/core/GraphmlImport.h"
#include "host/core/PajekImport.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"

#include <igraph.h>

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <regex>

namespace zvr {

namespace {

std::mutex igraphMutex;
std::string* firstIgraphError = nullptr;

void captureError(const char* reason, const char* /*file*/, int /*line*/, igraph_error_t code) {
  if (firstIgraphError != nullptr && firstIgraphError->empty())
    *firstIgraphError = reason != nullptr && *reason != '\0' ? reason : igraph_strerror(code);
  IGRAPH_FINALLY_FREE(); // as igraph's own handlers do: the caller's clean-up stack is released
}

void captureWarning(const char* reason, const char* /*file*/, int /*line*/) {
  if (reason != nullptr) qWarning("igraph: %s", reason);
}

/// igraph's global handlers, set for the time of one read and put back after.
class IgraphSession {
public:
  explicit IgraphSession(std::string& error) : lock(igraphMutex) {
    firstIgraphError = &error;
    previousAttributes = igraph_set_attribute_table(&igraph_cattribute_table);
    previousError = igraph_set_error_handler(captureError);
    previousWarning = igraph_set_warning_handler(captureWarning);
  }
  ~IgraphSession() {
    igraph_set_warning_handler(previousWarning);
    igraph_set_error_handler(previousError);
    igraph_set_attribute_table(previousAttributes);
    firstIgraphError = nullptr;
  }

private:
  std::unique_lock<std::mutex> lock;
  igraph_attribute_table_t* previousAttributes = nullptr;
  igraph_error_handler_t* previousError = nullptr;
  igraph_warning_handler_t* previousWarning = nullptr;
};

/// "FILE:LINE: message" when igraph names the line ("line 3", "Line 3:"), else "FILE: message".
/// igraph sets aside room for a Pajek file's declared vertex count before it reads a vertex, so
/// a few bytes declaring a billion vertices would exhaust memory instead of failing. A count
/// is accepted up to a million, or sixteen per byte of the file beyond that. Linear in the file.
bool pajekVertexCountFits(const std::string& bytes, const std::string& sourceName, std::string& errorMessage) {
  const unsigned long long limit = std::max<unsigned long long>(1ull << 20, 16ull * bytes.size());
  size_t line = 1;
  for (size_t start = 0; start < bytes.size(); ++line) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    size_t i = start;
    while (i < end && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    static const char keyword[] = "*vertices";
    const size_t length = sizeof keyword - 1;
    bool matches = end - i > length;
    for (size_t k = 0; matches && k < length; ++k)
      matches = std::tolower(static_cast<unsigned char>(bytes[i + k])) == keyword[k];
    if (matches && (bytes[i + length] == ' ' || bytes[i + length] == '\t')) {
      const std::string count = bytes.substr(i + length, end - i - length);
      const unsigned long long declared = std::strtoull(count.c_str(), nullptr, 10);
      if (declared > limit) {
        errorMessage = sourceName + ":" + std::to_string(line) + ": *Vertices " + std::to_string(declared) +
                       ": more vertices than a file of " + std::to_string(bytes.size()) + " bytes is read with (at most " +
                       std::to_string(limit) + ")";
        return false;
      }
    }
    start = end + 1;
  }
  return true;
}

std::string withFile(const std::string& sourceName, const std::string& message) {
  static const std::regex inLine("^(.*?)[, ]*\\(?[Ll]ine ([0-9]+)\\)?:? *(.*)$");
  std::smatch match;
  if (std::regex_match(message, match, inLine)) {
    std::string text = match[1].str();
    std::string detail = match[3].str();
    if (detail.size() >= 2 && detail.front() == '(' && detail.back() == ')') detail = detail.substr(1, detail.size() - 2);
    if (!detail.empty()) text += (text.empty() ? "" : ": ") + detail;
    return sourceName + ":" + match[2].str() + ": " + text;
  }
  return sourceName + ": " + message;
}

struct IgraphGraph {
  igraph_t graph;
  bool made = false;
  ~IgraphGraph() {
    if (made) igraph_destroy(&graph);
  }
};

/// Reads the attributes of one kind of element into columns.
bool readAttributes(const igraph_t* g, bool vertices, igraph_strvector_t* names, igraph_vector_int_t* types,
                    size_t count, std::vector<internal::AttributeColumn>& columns) {
  for (igraph_integer_t a = 0; a < igraph_strvector_size(names); ++a) {
    const char* name = igraph_strvector_get(names, a);
    internal::AttributeColumn column;
    column.name = name;
    const auto type = static_cast<igraph_attribute_type_t>(VECTOR(*types)[a]);
    if (type == IGRAPH_ATTRIBUTE_NUMERIC) {
      igraph_vector_t values;
      igraph_vector_init(&values, 0);
      const igraph_error_t r = vertices ? igraph_cattribute_VANV(g, name, igraph_vss_all(), &values)
                                        : igraph_cattribute_EANV(g, name, igraph_ess_all(IGRAPH_EDGEORDER_ID), &values);
      if (r != IGRAPH_SUCCESS) {
        igraph_vector_destroy(&values);
        return false;
      }
      column.typedNumber = true;
      column.numbers.assign(VECTOR(values), VECTOR(values) + igraph_vector_size(&values));
      column.present.resize(column.numbers.size());
      // igraph marks a missing numeric value as NaN.
      for (size_t i = 0; i < column.numbers.size(); ++i) column.present[i] = std::isfinite(column.numbers[i]) ? 1 : 0;
      igraph_vector_destroy(&values);
    } else if (type == IGRAPH_ATTRIBUTE_STRING) {
      igraph_strvector_t values;
      igraph_strvector_init(&values, 0);
      const igraph_error_t r = vertices ? igraph_cattribute_VASV(g, name, igraph_vss_all(), &values)
                                        : igraph_cattribute_EASV(g, name, igraph_ess_all(IGRAPH_EDGEORDER_ID), &values);
      if (r != IGRAPH_SUCCESS) {
        igraph_strvector_destroy(&values);
        return false;
      }
      const igraph_integer_t n = igraph_strvector_size(&values);
      column.typedText = true;
      column.texts.resize(static_cast<size_t>(n));
      column.present.resize(static_cast<size_t>(n));
      for (igraph_integer_t i = 0; i < n; ++i) {
        column.texts[i] = igraph_strvector_get(&values, i);
        column.present[i] = column.texts[i].empty() ? 0 : 1;
      }
      igraph_strvector_destroy(&values);
    } else if (type == IGRAPH_ATTRIBUTE_BOOLEAN) {
      igraph_vector_bool_t values;
      igraph_vector_bool_init(&values, 0);
      const igraph_error_t r = vertices ? igraph_cattribute_VABV(g, name, igraph_vss_all(), &values)
                                        : igraph_cattribute_EABV(g, name, igraph_ess_all(IGRAPH_EDGEORDER_ID), &values);
      if (r != IGRAPH_SUCCESS) {
        igraph_vector_bool_destroy(&values);
        return false;
      }
      column.typedBoolean = true;
      const igraph_integer_t n = igraph_vector_bool_size(&values);
      column.texts.resize(static_cast<size_t>(n));
      column.present.assign(static_cast<size_t>(n), 1);
      for (igraph_integer_t i = 0; i < n; ++i) column.texts[i] = VECTOR(values)[i] ? "true" : "false";
      igraph_vector_bool_destroy(&values);
    } else {
      continue; // igraph keeps no other kind from these formats
    }
    column.resize(count);
    columns.push_back(std::move(column));
  }
  return true;
}

} // namespace

Graph* importWithIgraph(GraphFormat format, const std::string& bytes, const std::string& sourceName,
                        std::string& errorMessage, GraphFileInfo& info) {
  if (bytes.empty()) {
    errorMessage = sourceName + ": the file is empty";
    return nullptr;
  }
  // igraph's GraphML reader joins text in time quadratic in its length, merges repeated ids and
  // makes the nodes an edge names: GraphML is read by our own reader.
  if (format == GraphFormat::GRAPHML) return importGraphml(bytes, sourceName, errorMessage, info);
  // Its Pajek reader is quadratic in a label's length, reserves the declared vertex count
  // before reading a vertex, keeps one direction for the graph and the last of a repeated
  // vertex: Pajek is read by our own reader too.
  if (format == GraphFormat::PAJEK) return importPajek(bytes, sourceName, errorMessage, info);
  // Its GML lexer is quadratic in a string's length, truncates numeric labels and drops a
  // second graph silently: GML is read by our own reader as well.
  if (format == GraphFormat::GML) return importGml(bytes, sourceName, errorMessage, info);
  if (format == GraphFormat::PAJEK && !pajekVertexCountFits(bytes, sourceName, errorMessage)) return nullptr;
  std::string igraphError;
  IgraphSession session(igraphError);
  std::unique_ptr<FILE, int (*)(FILE*)> stream(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
  if (!stream) {
    errorMessage = sourceName + ": cannot read the file from memory";
    return nullptr;
  }
  IgraphGraph read;
  igraph_error_t status = IGRAPH_SUCCESS;
  switch (format) {
  case GraphFormat::GRAPHML: status = igraph_read_graph_graphml(&read.graph, stream.get(), 0); break;
  case GraphFormat::GML: status = igraph_read_graph_gml(&read.graph, stream.get()); break;
  case GraphFormat::PAJEK: status = igraph_read_graph_pajek(&read.graph, stream.get()); break;
  default: status = IGRAPH_EINVAL; break;
  }
  if (status != IGRAPH_SUCCESS) {
    errorMessage = withFile(sourceName, igraphError.empty() ? igraph_strerror(status) : igraphError);
    return nullptr;
  }
  read.made = true;
  const igraph_t* g = &read.graph;
  const size_t nodeCount = static_cast<size_t>(igraph_vcount(g));
  const size_t edgeCount = static_cast<size_t>(igraph_ecount(g));

  igraph_strvector_t gnames, vnames, enames;
  igraph_vector_int_t gtypes, vtypes, etypes;
  igraph_strvector_init(&gnames, 0);
  igraph_strvector_init(&vnames, 0);
  igraph_strvector_init(&enames, 0);
  igraph_vector_int_init(&gtypes, 0);
  igraph_vector_int_init(&vtypes, 0);
  igraph_vector_int_init(&etypes, 0);
  std::vector<internal::AttributeColumn> nodeColumns, edgeColumns;
  bool ok = igraph_cattribute_list(g, &gnames, &gtypes, &vnames, &vtypes, &enames, &etypes) == IGRAPH_SUCCESS &&
            readAttributes(g, true, &vnames, &vtypes, nodeCount, nodeColumns) &&
            readAttributes(g, false, &enames, &etypes, edgeCount, edgeColumns);
  std::string graphName;
  for (igraph_integer_t a = 0; ok && a < igraph_strvector_size(&gnames); ++a)
    if (std::string(igraph_strvector_get(&gnames, a)) == "name" && VECTOR(gtypes)[a] == IGRAPH_ATTRIBUTE_STRING)
      graphName = igraph_cattribute_GAS(g, "name");
  igraph_strvector_destroy(&gnames);
  igraph_strvector_destroy(&vnames);
  igraph_strvector_destroy(&enames);
  igraph_vector_int_destroy(&gtypes);
  igraph_vector_int_destroy(&vtypes);
  igraph_vector_int_destroy(&etypes);
  igraph_vector_int_t ends;
  igraph_vector_int_init(&ends, 0);
  ok = ok && igraph_get_edgelist(g, &ends, false) == IGRAPH_SUCCESS;
  if (!ok) {
    igraph_vector_int_destroy(&ends);
    errorMessage = withFile(sourceName, igraphError.empty() ? "igraph could not hand over the graph" : igraphError);
    return nullptr;
  }

  std::unique_ptr<Graph> graph(newGraph());
  graph->setName(graphName);
  std::vector<node> nodes;
  graph->reserveNodes(static_cast<unsigned int>(nodeCount));
  graph->addNodes(static_cast<unsigned int>(nodeCount), &nodes);
  std::vector<std::pair<node, node>> pairs(edgeCount);
  for (size_t i = 0; i < edgeCount; ++i) pairs[i] = {nodes[VECTOR(ends)[2 * i]], nodes[VECTOR(ends)[2 * i + 1]]};
  igraph_vector_int_destroy(&ends);
  std::vector<edge> edges;
  graph->reserveEdges(static_cast<unsigned int>(edgeCount));
  graph->addEdges(pairs, &edges);
  pairs = {};

  // The node's name: its id in GraphML, its label in Pajek; in GML its "name" (as our writer and
  // igraph's write it beside a label), else its label, else its numeric id. A GML label stays an
  // attribute of its own too.
  std::vector<std::string> nameSources = {"id"};
  if (format == GraphFormat::GML) nameSources = {"name", "label", "id"};
  if (format == GraphFormat::PAJEK) nameSources = {"name", "id"};
  internal::AttributeColumn* nameColumn = nullptr;
  for (const std::string& source : nameSources)
    for (internal::AttributeColumn& c : nodeColumns)
      if (nameColumn == nullptr && c.name == source) nameColumn = &c;
  auto* names = graph->getLocalProperty<StringProperty>("name");
  if (nameColumn != nullptr) {
    for (size_t i = 0; i < nodeCount; ++i) {
      if (!nameColumn->present[i]) continue;
      if (nameColumn->typedNumber) names->setNodeValue(nodes[i], internal::numberText(nameColumn->numbers[i]));
      else names->setNodeValue(nodes[i], nameColumn->texts[i]);
    }
    if (nameColumn->name != "label") nameColumn->name.clear(); // held by "name"
  } else {
    for (size_t i = 0; i < nodeCount; ++i) names->setNodeValue(nodes[i], std::to_string(i));
  }
  // GML's numeric ids only number the nodes for the edges.
  if (format == GraphFormat::GML)
    for (internal::AttributeColumn& c : nodeColumns)
      if (c.name == "id") c.name.clear();
  nodeColumns.erase(std::remove_if(nodeColumns.begin(), nodeColumns.end(), [](const internal::AttributeColumn& c) { return c.name.empty(); }),
                    nodeColumns.end());

  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), igraph_is_directed(g));
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns, edgeColumns, sourceName);
  info.directed = igraph_is_directed(g);
  info.hasPositions = internal::applyDrawingRoles(graph.get(), internal::RolesGiven(), sourceName);
  return graph.release();
}

} // namespace zvr
