/*
 * Recognises GraphML by its root element, hands reading to igraph's importer and writes GraphML
 * through Qt's XML writer. A write gathers the graph into a column model and turns it into one
 * document: key declarations first, then the graph with its nodes, then its edges. Keys and data
 * are tied together only by ids made from a letter and a column index, so the columns must not
 * change between the two passes. The finished bytes are returned as one output file; nothing is
 * written to disk here.
 */
#include "host/core/formats/GraphmlFormat.h"

#include "host/core/IgraphImport.h"
#include "host/core/internal/ContentSniffing.h"
#include "host/core/internal/GraphWriteModel.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

namespace zvr {

namespace {

using namespace internal;

// The key types networkx, igraph and graphology read.
const char* keyType(ValueKind kind) {
  switch (kind) {
  case ValueKind::NUMBER: return "double";
  case ValueKind::INTEGER: return "long";
  case ValueKind::BOOLEAN: return "boolean";
  case ValueKind::TEXT: break;
  }
  return "string";
}

// Works on its own copy of the model. addRoleColumns has to run before any key is written, so that
// the columns it adds are both declared and filled.
std::string writeGraphml(GraphWriteModel m) {
  addRoleColumns(m, true);
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("graphml");
  xml.writeDefaultNamespace("http://graphml.graphdrawing.org/xmlns");
  // The id is the first letter of the kind and the column index: the third node column is "n2",
  // the first edge column "e0". The data lambda below builds the same ids, so the two must change
  // together.
  auto key = [&](const char* kind, size_t index, const WriteColumn& c) {
    xml.writeStartElement("key");
    xml.writeAttribute("id", QString("%1%2").arg(kind[0]).arg(index));
    xml.writeAttribute("for", kind);
    // igraph keeps the element ids in an attribute "id": an attribute of that name gets a "_".
    xml.writeAttribute("attr.name", QString::fromStdString(c.name == "id" ? "id_" : c.name));
    xml.writeAttribute("attr.type", keyType(c.kind));
    xml.writeEndElement();
  };
  if (!m.name.empty()) {
    xml.writeStartElement("key");
    // Cannot clash with a column's id, since those start with "n" or "e".
    xml.writeAttribute("id", "g0");
    xml.writeAttribute("for", "graph");
    xml.writeAttribute("attr.name", "name");
    xml.writeAttribute("attr.type", "string");
    xml.writeEndElement();
  }
  for (size_t i = 0; i < m.nodeColumns.size(); ++i) key("node", i, m.nodeColumns[i]);
  for (size_t i = 0; i < m.edgeColumns.size(); ++i) key("edge", i, m.edgeColumns[i]);
  xml.writeStartElement("graph");
  xml.writeAttribute("edgedefault", m.directed ? "directed" : "undirected");
  // Repeats the condition under which g0 was declared, so the data element never refers to a
  // missing key.
  if (!m.name.empty()) {
    xml.writeStartElement("data");
    xml.writeAttribute("key", "g0");
    xml.writeCharacters(QString::fromStdString(m.name));
    xml.writeEndElement();
  }
  auto data = [&](char kind, size_t index, const WriteColumn& c, size_t i) {
    // An absent value gets no element at all, which keeps it distinct from an empty text.
    if (!c.present[i]) return;
    xml.writeStartElement("data");
    xml.writeAttribute("key", QString("%1%2").arg(kind).arg(index));
    // Uses texts for each kind, so the model must fill it for numbers too. writeCharacters escapes
    // markup characters.
    xml.writeCharacters(QString::fromStdString(c.texts[i]));
    xml.writeEndElement();
  };
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    xml.writeStartElement("node");
    xml.writeAttribute("id", QString::fromStdString(m.ids[i]));
    for (size_t c = 0; c < m.nodeColumns.size(); ++c) data('n', c, m.nodeColumns[c], i);
    xml.writeEndElement();
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    xml.writeStartElement("edge");
    // The ends are indices into the node list; going through m.ids gives the same id that the node
    // element carries.
    xml.writeAttribute("source", QString::fromStdString(m.ids[m.ends[i].first]));
    xml.writeAttribute("target", QString::fromStdString(m.ids[m.ends[i].second]));
    for (size_t c = 0; c < m.edgeColumns.size(); ++c) data('e', c, m.edgeColumns[c], i);
    xml.writeEndElement();
  }
  // Also closes the graph and graphml elements, which are still open here.
  xml.writeEndDocument();
  return bytes.toStdString();
}

class GraphmlFormat : public GraphFormatModule {
public:
  const GraphFormatDescription& description() const override {
    using C = GraphFormatCapabilities;
    static const GraphFormatDescription d{"GraphML",
                                          {"graphml", "xml"},
                                          "GraphML (with yEd's graphics), read by our own reader",
                                          C(C::READ | C::WRITE | C::POSITIONS | C::COLORS | C::SIZES |
                                            C::GRAPH_ATTRIBUTES | C::TYPED_ATTRIBUTES | C::DIRECTION),
                                          GraphFormat::GRAPHML};
    return d;
  }

  int detect(const std::string& head, const std::string& nameHint) const override {
    if (firstCharacter(head) != '<') return 0;
    const std::string text = lowerText(head);
    const size_t graphml = text.find("<graphml"), gexf = text.find("<gexf");
    // Whichever tag comes first is taken as the root: "<graphml" at 40 with "<gexf" at 900 gives
    // 100, the reverse gives 0.
    if (graphml != std::string::npos && (gexf == std::string::npos || graphml < gexf)) return 100;
    // XML that shows neither tag within the head, for instance after a long leading comment, is
    // claimed only on its extension, and at 50 so that a surer module wins.
    if (graphml == std::string::npos && gexf == std::string::npos && hasExtension(nameHint, description().extensions))
      return 50;
    return 0;
  }

  Graph* read(const std::string& bytes, const std::string& sourceName, const GraphReadOptions&, std::string& error,
              GraphFileInfo& info) const override {
    return importWithIgraph(GraphFormat::GRAPHML, bytes, sourceName, error, info);
  }

  bool write(Graph* graph, const GraphWriteOptions& options, const std::string& path,
             std::vector<GraphOutputFile>& files, std::string&) const override {
    files.push_back({path, writeGraphml(gatherWriteModel(graph, options.directed))});
    return true;
  }
};

} // namespace

const GraphFormatModule& graphmlFormat() {
  static const GraphmlFormat module;
  return module;
}

} // namespace zvr
