#include "host/core/formats/GmlFormat.h"

#include "host/core/IgraphImport.h"
#include "host/core/internal/ContentSniffing.h"
#include "host/core/internal/GraphWriteModel.h"

#include <cctype>
#include <cstdlib>

namespace zvr {

namespace {

using namespace internal;

/// A GML key: ASCII letters, digits and '_', starting with a letter.
std::string gmlKey(const std::string& name) {
  std::string key;
  for (char c : name)
    key += std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80 ? c : '_';
  if (key.empty() || !std::isalpha(static_cast<unsigned char>(key[0]))) key = "a" + key;
  return key;
}

/// A GML string: ASCII only; the quote and the ampersand as "&quot;" and "&amp;", everything else
/// that is not printable ASCII (line breaks too) as a character reference "&#NNNN;", which
/// networkx and our reader (fromCharacterReferences) decode. `text` is valid UTF-8.
std::string gmlString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned int code = c;
    size_t length = 1;
    if (c >= 0xF0)
      code = c & 0x07, length = 4;
    else if (c >= 0xE0)
      code = c & 0x0F, length = 3;
    else if (c >= 0xC0)
      code = c & 0x1F, length = 2;
    for (size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    if (code == '"')
      out += "&quot;";
    else if (code == '&')
      out += "&amp;";
    else if (code >= 0x20 && code < 0x7F)
      out += static_cast<char>(code);
    else
      out += "&#" + std::to_string(code) + ";";
  }
  return out + "\"";
}

/// A real as GML's grammar has it: a mantissa with a decimal point, then an optional exponent
/// ("3.0E-4", "12.5", "-0.0"), which igraph and networkx both read.
std::string gmlReal(double value) {
  std::string text = writtenNumber(value);
  std::string mantissa = text, exponent;
  const size_t e = text.find_first_of("eE");
  if (e != std::string::npos) {
    mantissa = text.substr(0, e);
    exponent = "E" + std::to_string(std::atoi(text.c_str() + e + 1));
  }
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  return mantissa + exponent;
}

void appendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

/// The GML text with the numeric character references inside its strings ("&#252;", "&#xFC;")
/// turned into the UTF-8 characters, as the named ones are, which igraph's reader decodes
/// itself: a quote or an ampersand become "&quot;" and "&amp;" again. Linear in the size.
std::string fromCharacterReferences(const std::string& bytes) {
  if (bytes.find("&#") == std::string::npos) return bytes;
  std::string out;
  out.reserve(bytes.size());
  bool inString = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '"') inString = !inString;
    if (inString && c == '&' && i + 2 < bytes.size() && bytes[i + 1] == '#') {
      const bool hex = bytes[i + 2] == 'x' || bytes[i + 2] == 'X';
      size_t j = i + (hex ? 3 : 2);
      unsigned long code = 0;
      const size_t digits = j;
      while (j < bytes.size() && j - digits < 8 && std::isxdigit(static_cast<unsigned char>(bytes[j])) &&
             (hex || std::isdigit(static_cast<unsigned char>(bytes[j])))) {
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(bytes[j]))
                                                                       ? bytes[j] - '0'
                                                                       : std::tolower(bytes[j]) - 'a' + 10);
        ++j;
      }
      if (j > digits && j < bytes.size() && bytes[j] == ';' && code > 0 && code <= 0x10FFFF &&
          (code < 0xD800 || code > 0xDFFF)) {
        if (code == '"')
          out += "&quot;";
        else if (code == '&')
          out += "&amp;";
        else
          appendUtf8(out, code);
        i = j;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string value(const WriteColumn& c, size_t i) {
  switch (c.kind) {
  case ValueKind::NUMBER: return gmlReal(c.numbers[i]);
  case ValueKind::INTEGER: return c.texts[i];
  case ValueKind::BOOLEAN:
  case ValueKind::TEXT: break; // GML has no booleans: "true" and "false" as text
  }
  return gmlString(c.texts[i]);
}

/// The key of an attribute; the names GML keeps for the structure get a "_" after them.
std::string attributeKey(const std::string& name, bool forNode) {
  const std::string key = gmlKey(name);
  if (forNode ? key == "id" || key == "label" : key == "id" || key == "source" || key == "target") return key + "_";
  return key;
}

std::string writeGml(GraphWriteModel m) {
  addRoleColumns(m, true);
  std::string out = "graph [\n  directed " + std::string(m.directed ? "1" : "0") + "\n";
  if (m.hasMultiEdges) out += "  multigraph 1\n";
  if (!m.name.empty()) out += "  name " + gmlString(m.name) + "\n";
  // GML ids are integers: the node's own id is its label, where igraph and networkx look for it.
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    out += "  node [\n    id " + std::to_string(i) + "\n    label " + gmlString(m.ids[i]) + "\n";
    for (const WriteColumn& c : m.nodeColumns)
      if (c.present[i]) out += "    " + attributeKey(c.name, true) + " " + value(c, i) + "\n";
    out += "  ]\n";
  }
  for (size_t i = 0; i < m.edges.size(); ++i) {
    out += "  edge [\n    source " + std::to_string(m.ends[i].first) + "\n    target " +
           std::to_string(m.ends[i].second) + "\n";
    for (const WriteColumn& c : m.edgeColumns)
      if (c.present[i]) out += "    " + attributeKey(c.name, false) + " " + value(c, i) + "\n";
    out += "  ]\n";
  }
  return out + "]\n";
}

class GmlFormat : public GraphFormatModule {
public:
  const GraphFormatDescription& description() const override {
    using C = GraphFormatCapabilities;
    static const GraphFormatDescription d{"GML",
                                          {"gml"},
                                          "Graph Modelling Language (with graphics blocks), read by our own reader",
                                          C(C::READ | C::WRITE | C::POSITIONS | C::COLORS | C::SIZES |
                                            C::GRAPH_ATTRIBUTES | C::TYPED_ATTRIBUTES | C::DIRECTION),
                                          GraphFormat::GML};
    return d;
  }

  int detect(const std::string& head, const std::string&) const override {
    // Key value pairs, among them graph [ ... ]
    size_t after = 0;
    const std::string word = firstWord(head, &after);
    if (word == "graph" || word == "digraph") {
      while (after < head.size() &&
             (head[after] == ' ' || head[after] == '\t' || head[after] == '\n' || head[after] == '\r'))
        ++after;
      return after < head.size() && head[after] == '[' ? 100 : 0;
    }
    return word == "creator" || word == "version" || word == "comment" ? 90 : 0;
  }

  Graph* read(const std::string& bytes, const std::string& sourceName, const GraphReadOptions&, std::string& error,
              GraphFileInfo& info) const override {
    return importWithIgraph(GraphFormat::GML, fromCharacterReferences(bytes), sourceName, error, info);
  }

  bool write(Graph* graph, const GraphWriteOptions& options, const std::string& path,
             std::vector<GraphOutputFile>& files, std::string&) const override {
    files.push_back({path, writeGml(gatherWriteModel(graph, options.directed))});
    return true;
  }
};

} // namespace

const GraphFormatModule& gmlFormat() {
  static const GmlFormat module;
  return module;
}

} // namespace zvr
