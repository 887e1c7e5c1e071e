/*
 * Plugs GEXF into the graph format modules: it recognises the format, hands reading to
 * importGexf() and writes through QXmlStreamWriter. The writer works on a gathered model whose
 * arrays run parallel, so one index picks a node's id, colour, position, size and column values.
 * Attributes are declared first, and each node or edge then refers to them by column index, which
 * makes the column order fixed for the whole of a write.
 */
#include "host/core/formats/GexfFormat.h"

#include "host/core/GexfImport.h"
#include "host/core/internal/ContentSniffing.h"
#include "host/core/internal/GraphWriteModel.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

namespace zvr {

namespace {

using namespace internal;

// Text, and any kind without a case of its own, is declared as "string".
const char* attributeType(ValueKind kind) {
  switch (kind) {
  case ValueKind::NUMBER: return "double";
  case ValueKind::INTEGER: return "long";
  case ValueKind::BOOLEAN: return "boolean";
  case ValueKind::TEXT: break;
  }
  return "string";
}

QString number(double v) { return QString::fromStdString(writtenNumber(v)); }

void writeColor(QXmlStreamWriter& xml, const QString& viz, const Color& c) {
  xml.writeStartElement(viz, "color");
  xml.writeAttribute("r", QString::number(c.getR()));
  xml.writeAttribute("g", QString::number(c.getG()));
  xml.writeAttribute("b", QString::number(c.getB()));
  // GEXF's alpha runs from 0 to 1 while the other channels stay at 0 to 255: 51 is written as 0.2.
  // Dividing by 255.0 avoids integer division.
  xml.writeAttribute("a", number(c.getA() / 255.0));
  xml.writeEndElement();
}

// GEXF 1.2 in the namespace networkx's reader looks for (Gephi and graphology read it too).
std::string writeGexf(GraphWriteModel m) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  const QString viz = "http://www.gexf.net/1.2draft/viz";
  // Called before the first element is started, so the declaration lands on <gexf> and the prefix
  // is "viz" throughout. The default namespace below is declared after the start and goes on the
  // same element.
  xml.writeNamespace(viz, "viz");
  xml.writeStartElement("gexf");
  xml.writeDefaultNamespace("http://www.gexf.net/1.2draft");
  xml.writeAttribute("version", "1.2");
  xml.writeStartElement("graph");
  xml.writeAttribute("defaultedgetype", m.directed ? "directed" : "undirected");
  xml.writeAttribute("mode", "static");
  // The label is an attribute of the node element; the others are declared.
  WriteColumn* labels = nullptr;
  // `labels` points into `m.nodeColumns`, so that vector must not be resized from here on. An edge
  // column named "label" never matches the pointer and is written as an ordinary attribute.
  for (WriteColumn& c : m.nodeColumns)
    if (c.name == "label") labels = &c;
  auto declare = [&](const char* kind, std::vector<WriteColumn>& columns) {
    xml.writeStartElement("attributes");
    xml.writeAttribute("class", kind);
    for (size_t i = 0; i < columns.size(); ++i) {
      if (&columns[i] == labels) continue;
      xml.writeStartElement("attribute");
      // The id is the column's index, and the skipped label leaves a gap: with columns "label" and
      // "weight", "weight" gets id 1. The lambda `values` below uses the same index in "for", so
      // the two must number alike. Nodes and edges both count from 0, kept apart by "class".
      xml.writeAttribute("id", QString::number(i));
      xml.writeAttribute("title", QString::fromStdString(columns[i].name));
      xml.writeAttribute("type", attributeType(columns[i].kind));
      xml.writeEndElement();
    }
    xml.writeEndElement();
  };
  declare("node", m.nodeColumns);
  declare("edge", m.edgeColumns);
  auto values = [&](std::vector<WriteColumn>& columns, size_t i) {
    bool any = false;
    // Looks ahead so that no empty <attvalues> element is written.
    for (size_t c = 0; c < columns.size(); ++c) any = any || (&columns[c] != labels && columns[c].present[i]);
    if (!any) return;
    xml.writeStartElement("attvalues");
    for (size_t c = 0; c < columns.size(); ++c) {
      if (&columns[c] == labels || !columns[c].present[i]) continue;
      xml.writeStartElement("attvalue");
      xml.writeAttribute("for", QString::number(c));
      xml.writeAttribute("value", QString::fromStdString(columns[c].texts[i]));
      xml.writeEndElement();
    }
    xml.writeEndElement();
  };
  xml.writeStartElement("nodes");
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    xml.writeStartElement("node");
    xml.writeAttribute("id", QString::fromStdString(m.ids[i]));
    // A node without a label value shows its id instead; a label that is present but empty stays
    // empty.
    xml.writeAttribute("label", QString::fromStdString(labels && labels->present[i] ? labels->texts[i] : m.ids[i]));
    values(m.nodeColumns, i);
    if (m.hasColor) writeColor(xml, viz, m.colors[i]);
    if (m.hasLayout) {
      const Coord& p = m.positions[i];
      xml.writeStartElement(viz, "position");
      xml.writeAttribute("x", number(p[0]));
      xml.writeAttribute("y", number(p[1]));
      xml.writeAttribute("z", number(p[2]));
      xml.writeEndElement();
    }
    // GEXF sizes are positive: a node without one reads back with the default.
    if (m.hasSize && m.sizes[i].getW() > 0) {
      xml.writeStartElement(viz, "size");
      // The format has one number for a size, so only the width is kept: a node of 3 by 1 is
      // written as 3.
      xml.writeAttribute("value", number(m.sizes[i].getW()));
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeStartElement("edges");
  for (size_t i = 0; i < m.edges.size(); ++i) {
    xml.writeStartElement("edge");
    xml.writeAttribute("id", QString::number(i));
    xml.writeAttribute("source", QString::fromStdString(m.ids[m.ends[i].first]));
    xml.writeAttribute("target", QString::fromStdString(m.ids[m.ends[i].second]));
    values(m.edgeColumns, i);
    if (m.hasEdgeColor) writeColor(xml, viz, m.edgeColors[i]);
    xml.writeEndElement();
  }
  xml.writeEndElement();
  // Also closes <graph> and <gexf>, which are still open here.
  xml.writeEndDocument();
  return bytes.toStdString();
}

class GexfFormat : public GraphFormatModule {
public:
  const GraphFormatDescription& description() const override {
    using C = GraphFormatCapabilities;
    static const GraphFormatDescription d{
        "GEXF",
        {"gexf"},
        "GEXF 1.1 to 1.3 with viz:position, viz:color and viz:size (written as 1.2)",
        C(C::READ | C::WRITE | C::POSITIONS | C::COLORS | C::SIZES | C::TYPED_ATTRIBUTES | C::DIRECTION),
        GraphFormat::GEXF};
    return d;
  }

  // When both root tags occur, the earlier one decides, so a GraphML file that mentions "<gexf"
  // further on is not claimed. The extension counts only when neither tag is in `head`, as after a
  // long prologue, and then gives 50 rather than 100. The search is on lower-cased text, so the
  // case of the tag does not matter.
  int detect(const std::string& head, const std::string& nameHint) const override {
    if (internal::firstCharacter(head) != '<') return 0;
    const std::string text = lowerText(head);
    const size_t graphml = text.find("<graphml"), gexf = text.find("<gexf");
    if (gexf != std::string::npos && (graphml == std::string::npos || gexf < graphml)) return 100;
    if (graphml == std::string::npos && gexf == std::string::npos && hasExtension(nameHint, description().extensions))
      return 50;
    return 0;
  }

  Graph* read(const std::string& bytes, const std::string& sourceName, const GraphReadOptions&, std::string& error,
              GraphFileInfo& info) const override {
    return importGexf(bytes, sourceName, error, info);
  }

  bool write(Graph* graph, const GraphWriteOptions& options, const std::string& path,
             std::vector<GraphOutputFile>& files, std::string&) const override {
    files.push_back({path, writeGexf(gatherWriteModel(graph, options.directed))});
    return true;
  }
};

} // namespace

const GraphFormatModule& gexfFormat() {
  static const GexfFormat module;
  return module;
}

} // namespace zvr
