#include "host/core/formats/DotFormat.h"

#include "host/core/ClusterDrawing.h"
#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/internal/ContentSniffing.h"
#include "host/core/internal/GraphWriteModel.h"

#include <QtGlobal>

#include <unordered_map>

namespace zvr {

namespace {

using namespace internal;

/// Whether Graphviz's scanner cannot read `text` back from a quoted string: it keeps a pair of
/// backslashes as it is, reads a backslash before a quote as the quote and drops a backslash
/// before a newline, so an odd run of backslashes before a quote, a newline or the closing
/// quote cannot be written there.
bool quotingLoses(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      ++i;
      continue;
    }
    size_t run = 0;
    while (i < text.size() && text[i] == '\\') ++run, ++i;
    if (run % 2 == 1 && (i == text.size() || text[i] == '"' || text[i] == '\n')) return true;
  }
  return false;
}

/// A DOT string that Graphviz's scanner reads back as `text`. In a quoted string only the quote
/// is escaped; every other backslash is kept as it is (none is doubled), and a newline is kept
/// inside the quotes (a label shows it as a line break, as "\n" would). What quoting cannot hold
/// (quotingLoses) is written as an HTML-like string <...> when the text has no angle brackets,
/// else quoted with a warning.
std::string dotQuoted(const std::string& text) {
  if (quotingLoses(text)) {
    if (text.find_first_of("<>") == std::string::npos) return "<" + text + ">";
    qWarning("a DOT string with a backslash before a quote, a newline or its end, and with '<' or '>', is written "
             "with one backslash more");
  }
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

/// `g`'s attributes as DOT statements "name=value;", each on its own line after `indent`; but
/// "charset": the text was read into UTF-8, which is what is written.
void writeGraphAttributes(const Graph& g, const std::string& indent, std::string& out) {
  for (const auto& attribute : g.getAttributes())
    if (attribute.first != "charset")
      out += indent + dotQuoted(attribute.first) + "=" + dotQuoted(attribute.second) + ";\n";
}

/// The clusters of `g` (isClusterGraph) as nested subgraphs with their attributes and nodes.
void writeClusters(const Graph& g, const GraphWriteModel& m, const std::unordered_map<unsigned int, std::size_t>& indexOf,
                   const std::string& indent, std::string& out) {
  for (Graph* sub : iterate(g.getSubGraphs())) {
    if (!isClusterGraph(*sub)) continue;
    out += indent + "subgraph " + dotQuoted(sub->getName()) + " {\n";
    writeGraphAttributes(*sub, indent + "  ", out);
    for (node n : iterate(sub->getNodes())) {
      const auto found = indexOf.find(n.id);
      if (found != indexOf.end()) out += indent + "  " + dotQuoted(m.ids[found->second]) + ";\n";
    }
    // Deep nesting is refused by the reader long before it could exhaust the stack here.
    writeClusters(*sub, m, indexOf, indent + "  ", out);
    out += indent + "}\n";
  }
}

std::string writeDot(const Graph& graph, GraphWriteModel m) {
  // Roles in DOT's own terms; the rest as attributes of their names.
  std::string out =
      std::string(m.directed ? "digraph " : "graph ") + (m.name.empty() ? "" : dotQuoted(m.name) + " ") + "{\n";
  writeGraphAttributes(graph, "  ", out);
  const char* arrow = m.directed ? " -> " : " -- ";
  if (m.hasLayout) dropColumns(m.nodeColumns, {"pos"});
  if (m.hasSize) dropColumns(m.nodeColumns, {"width", "height"});
  if (m.hasColor) dropColumns(m.nodeColumns, {"fillcolor"});
  if (m.hasEdgeColor) dropColumns(m.edgeColumns, {"color"});
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    out += "  " + dotQuoted(m.ids[i]) + " [";
    bool first = true;
    auto attribute = [&](const std::string& name, const std::string& value, bool html = false) {
      out += (first ? "" : ", ") + dotQuoted(name) + "=" + (html ? "<" + value + ">" : dotQuoted(value));
      first = false;
    };
    if (m.hasLayout) {
      const Coord& p = m.positions[i];
      attribute("pos", writtenNumber(p[0] * 72.0) + "," + writtenNumber(p[1] * 72.0) +
                           (m.hasZ ? "," + writtenNumber(p[2] * 72.0) : ""));
    }
    if (m.hasSize) {
      attribute("width", writtenNumber(m.sizes[i].getW()));
      attribute("height", writtenNumber(m.sizes[i].getH()));
    }
    // In DOT a fill shows only with style=filled: the style goes right after the fill colour, so
    // that a file written again from what it reads back is the same text.
    const WriteColumn* style = nullptr;
    for (const WriteColumn& c : m.nodeColumns)
      if (c.name == "style") style = &c;
    std::string styleText = style != nullptr && style->present[i] ? style->texts[i] : std::string();
    if (m.hasColor) {
      attribute("fillcolor", colorText(m.colors[i]));
      if (!m.unfilled[i] && styleText.find("filled") == std::string::npos)
        styleText = styleText.empty() ? "filled" : styleText + ",filled";
    }
    if (!styleText.empty()) attribute("style", styleText);
    for (const WriteColumn& c : m.nodeColumns)
      if (c.present[i] && &c != style) attribute(c.name, c.texts[i], !c.html.empty() && c.html[i]);
    out += "];\n";
  }
  if (graph.numberOfSubGraphs() > 0) {
    std::unordered_map<unsigned int, std::size_t> indexOf;
    for (std::size_t i = 0; i < m.nodes.size(); ++i) indexOf.emplace(m.nodes[i].id, i);
    writeClusters(graph, m, indexOf, "  ", out);
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    out += "  " + dotQuoted(m.ids[m.ends[i].first]) + arrow + dotQuoted(m.ids[m.ends[i].second]) + " [";
    bool first = true;
    if (m.hasEdgeColor) {
      out += "color=" + dotQuoted(colorText(m.edgeColors[i]));
      first = false;
    }
    // Our reader keeps "name" for the nodes' names: an edge attribute of that name gets a "_".
    for (const WriteColumn& c : m.edgeColumns)
      if (c.present[i]) {
        const bool html = !c.html.empty() && c.html[i];
        out += (first ? "" : ", ") + dotQuoted(c.name == "name" ? "name_" : c.name) + "=" +
               (html ? "<" + c.texts[i] + ">" : dotQuoted(c.texts[i]));
        first = false;
      }
    out += "];\n";
  }
  return out + "}\n";
}

class DotFormat : public GraphFormatModule {
public:
  const GraphFormatDescription& description() const override {
    using C = GraphFormatCapabilities;
    static const GraphFormatDescription d{
        "DOT",
        {"dot", "gv"},
        "Graphviz's graph language, one graph per file",
        C(C::READ | C::WRITE | C::POSITIONS | C::COLORS | C::SIZES | C::GRAPH_ATTRIBUTES | C::DIRECTION),
        GraphFormat::DOT};
    return d;
  }

  int detect(const std::string& head, const std::string&) const override {
    // [strict] (graph|digraph) [ID] {   (GML's "graph [" is not DOT)
    size_t after = 0;
    std::string word = firstWord(head, &after);
    if (word == "strict") {
      after = skipBlanksAndComments(head, after);
      word = wordAt(head, after);
      after += word.size();
    }
    if (word != "graph" && word != "digraph") return 0;
    while (after < head.size() &&
           (head[after] == ' ' || head[after] == '\t' || head[after] == '\n' || head[after] == '\r'))
      ++after;
    return after < head.size() && head[after] == '[' ? 0 : 100;
  }

  Graph* read(const std::string& bytes, const std::string& sourceName, const GraphReadOptions&, std::string& error,
              GraphFileInfo& info) const override {
    DotGraphInfo dot;
    Graph* graph = importDotString(bytes, error, &dot, sourceName);
    info.directed = dot.directed;
    info.hasPositions = dot.hasPositions;
    return graph;
  }

  bool write(Graph* graph, const GraphWriteOptions& options, const std::string& path,
             std::vector<GraphOutputFile>& files, std::string&) const override {
    files.push_back({path, writeDot(*graph, gatherWriteModel(graph, options.directed))});
    return true;
  }
};

} // namespace

const GraphFormatModule& dotFormat() {
  static const DotFormat module;
  return module;
}

} // namespace zvr
