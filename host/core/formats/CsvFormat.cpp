/*
 * Plugs delimited edge lists into the graph format modules. Reading is handed to importCsv();
 * writing gathers the graph into one model and turns it into two files, an edge table and a node
 * table, which belong together because both name nodes by the same ids. Detection gives low
 * scores, so that a module that recognises its own syntax wins.
 */
#include "host/core/formats/CsvFormat.h"

#include "host/core/CsvImport.h"
#include "host/core/internal/ContentSniffing.h"
#include "host/core/internal/GraphWriteModel.h"

#include <QtGlobal>

namespace zvr {

namespace {

using namespace internal;

// Quotes a field only when it holds a separator, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". A tab counts too, since tables may be tab-separated.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r\t") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

/// The header of an attribute; the names the table keeps for the structure get a "_" after them.
std::string header(const std::string& name, bool forNode) {
  // The conditional covers the whole `||` chain, so "id" is renamed only for nodes and the other
  // three names only for edges. The comparison is case-sensitive.
  if (forNode ? name == "id" : name == "source" || name == "target" || name == "Type") return csvField(name + "_");
  return csvField(name);
}

// The direction in Gephi's "Type" column, which Gephi reads (a table without it is directed).
std::string writeCsvEdges(const GraphWriteModel& m) {
  std::string out = "source,target";
  for (const WriteColumn& c : m.edgeColumns) out += "," + header(c.name, false);
  if (!m.directed) out += ",Type";
  out += "\n";
  for (size_t i = 0; i < m.edges.size(); ++i) {
    out += csvField(m.ids[m.ends[i].first]) + "," + csvField(m.ids[m.ends[i].second]);
    // The comma is written even for an absent value, to keep the row in step with the header. An
    // absent value and an empty text look the same in the file.
    for (const WriteColumn& c : m.edgeColumns) out += "," + (c.present[i] ? csvField(c.texts[i]) : std::string());
    if (!m.directed) out += ",Undirected";
    out += "\n";
  }
  return out;
}

std::string writeCsvNodes(const GraphWriteModel& m) {
  std::string out = "id";
  for (const WriteColumn& c : m.nodeColumns) out += "," + header(c.name, true);
  out += "\n";
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    out += csvField(m.ids[i]);
    for (const WriteColumn& c : m.nodeColumns) out += "," + (c.present[i] ? csvField(c.texts[i]) : std::string());
    out += "\n";
  }
  return out;
}

class CsvFormat : public GraphFormatModule {
public:
  const GraphFormatDescription& description() const override {
    using C = GraphFormatCapabilities;
    static const GraphFormatDescription d{
        "CSV",
        {"csv", "tsv", "txt"},
        "CSV/TSV and whitespace edge lists (a header row source,target[,attributes...] told apart from an edge, or "
        "--header; # and % comments, SNAP, ncol and lgl files, Gephi's Type and Id/Label columns), optionally with a "
        "node table; written as the edges in OUT and the nodes in OUT.nodes.csv",
        C(C::READ | C::WRITE | C::POSITIONS | C::COLORS | C::SIZES | C::MULTI_FILE),
        GraphFormat::CSV};
    return d;
  }

  // The extension alone gives 20, whatever the text holds. Without it, 10 needs a complete first
  // line with a comma or tab in it; a `head` that stops before the first newline gives 0.
  int detect(const std::string& head, const std::string& nameHint) const override {
    // The last choice: nothing else claims the content.
    if (firstCharacter(head) == '<') return 0;
    if (hasExtension(nameHint, description().extensions)) return 20;
    // An edge list with a header row: a first line of at least two fields.
    const size_t lineEnd = head.find('\n');
    const std::string firstLine = head.substr(0, lineEnd);
    return lineEnd != std::string::npos && firstLine.find_first_of(",\t") != std::string::npos ? 10 : 0;
  }

  Graph* read(const std::string& bytes, const std::string& sourceName, const GraphReadOptions& options,
              std::string& error, GraphFileInfo& info) const override {
    return importCsv(bytes, sourceName, options.csvNodeTable, error, info, options.csvHeader);
  }

  bool write(Graph* graph, const GraphWriteOptions& options, const std::string& path,
             std::vector<GraphOutputFile>& files, std::string&) const override {
    GraphWriteModel m = gatherWriteModel(graph, options.directed);
    // Done before either table is written, so that both come from the same finished model.
    addRoleColumns(m, true);
    files.push_back({path, writeCsvEdges(m)});
    files.push_back({csvNodeTablePath(path), writeCsvNodes(m)});
    return true;
  }
};

} // namespace

const GraphFormatModule& csvFormat() {
  static const CsvFormat module;
  return module;
}

} // namespace zvr
