#include "host/core/DotImport.h"

#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/GraphFileBytes.h"
#include "host/core/internal/GraphvizSession.h"

#include <graphviz/cgraph.h>
#include <graphviz/color.h>

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

// Graphviz's colour translation is exported by libgvc but not declared in its public headers.
extern "C" int colorxlate(char* str, gvcolor_t* color, color_type_t target_type);

namespace zvr {

namespace {

constexpr float POINTS_PER_UNIT = 72.f; // DOT positions are in points; scene units are inches
const Size DEFAULT_NODE_SIZE(0.75f, 0.5f, 0.5f);
const Size DEFAULT_EDGE_SIZE(0.125f, 0.125f, 0.5f);
const Color DEFAULT_NODE_COLOR(126, 176, 222, 255);
const Color DEFAULT_EDGE_COLOR(150, 150, 150, 255);

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Reads the whole of [begin, end) (blanks around allowed) as a finite number.
bool readNumber(const char* begin, const char* end, double& value) {
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  if (begin < end && *begin == '+') ++begin;
  if (begin == end) return false;
  auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool readNumber(const std::string& text, double& value) { return readNumber(text.data(), text.data() + text.size(), value); }

/// "x,y" or "x,y,z", optionally followed by "!", in points.
bool readPoint(const char* begin, const char* end, Coord& point) {
  while (end > begin && (isBlank(end[-1]) || end[-1] == '!')) --end;
  double v[3] = {0, 0, 0};
  int count = 0;
  const char* start = begin;
  for (const char* p = begin; p <= end; ++p) {
    if (p == end || *p == ',') {
      if (count == 3 || !readNumber(start, p, v[count])) return false;
      ++count;
      start = p + 1;
    }
  }
  if (count < 2) return false;
  point = Coord(static_cast<float>(v[0] / POINTS_PER_UNIT), static_cast<float>(v[1] / POINTS_PER_UNIT),
                static_cast<float>(v[2] / POINTS_PER_UNIT));
  return true;
}

/// The control points of an edge's spline between its two ends; the "s," and "e," arrow points
/// and any spline after the first are left out.
bool readBends(const std::string& text, std::vector<Coord>& bends) {
  std::string first = text.substr(0, text.find(';'));
  std::vector<Coord> points;
  size_t i = 0;
  while (i < first.size()) {
    while (i < first.size() && isBlank(first[i])) ++i;
    size_t j = i;
    while (j < first.size() && !isBlank(first[j])) ++j;
    if (j > i) {
      const char* begin = first.data() + i;
      const char* end = first.data() + j;
      if ((*begin == 'e' || *begin == 's') && end - begin > 1 && begin[1] == ',') {
        // an arrow end point: not a bend
      } else {
        Coord p;
        if (!readPoint(begin, end, p)) return false;
        points.push_back(p);
      }
    }
    i = j;
  }
  bends.clear();
  if (points.size() > 2) bends.assign(points.begin() + 1, points.end() - 1);
  return true;
}

bool readColor(const std::string& text, Color& color) {
  // The first colour of a list "red;0.3:blue", without its weight.
  std::string first = text.substr(0, text.find(':'));
  first = first.substr(0, first.find(';'));
  if (first.empty()) return false;
  gvcolor_t translated;
  std::memset(&translated, 0, sizeof(translated));
  std::vector<char> buffer(first.begin(), first.end());
  buffer.push_back('\0');
  if (colorxlate(buffer.data(), &translated, RGBA_BYTE) != 0) return false; // 0: COLOR_OK
  color = Color(translated.u.rgba[0], translated.u.rgba[1], translated.u.rgba[2], translated.u.rgba[3]);
  return true;
}

/// A DOT label with its escapes resolved: \N the node name, \G the graph name, \n \l \r line
/// breaks (a final one dropped), \\ a backslash.
std::string readLabel(const std::string& text, const std::string& nodeName, const std::string& graphName) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
    case 'N': out += nodeName; break;
    case 'G': out += graphName; break;
    case 'n':
    case 'l':
    case 'r': out += '\n'; break;
    default: out += c; break;
    }
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool isReservedName(const std::string& name) {
  if (name == "name") return true;
  return name.compare(0, 7, "zavora.") == 0;
}

std::string cgraphText(char* text) { return text != nullptr ? std::string(text) : std::string(); }

/// One attribute name of the file, with the node and edge symbols that carry it.
struct Attribute {
  std::string name;
  Agsym_t* nodeSymbol = nullptr;
  Agsym_t* edgeSymbol = nullptr;
};

Graph* convert(Agraph_t* g, const std::string& sourceName, DotGraphInfo* info) {
  std::unique_ptr<Graph> graph(newGraph());
  std::string graphName = cgraphText(agnameof(g));
  if (!graphName.empty() && graphName[0] == '%') graphName.clear(); // Graphviz's name for an anonymous graph
  graph->setName(graphName);

  // Nodes in creation order, which is their order of first appearance.
  std::vector<Agnode_t*> dotNodes;
  for (Agnode_t* n = agfstnode(g); n != nullptr; n = agnxtnode(g, n)) dotNodes.push_back(n);
  std::unordered_map<Agnode_t*, unsigned int> indexOfNode;
  indexOfNode.reserve(dotNodes.size());
  for (unsigned int i = 0; i < dotNodes.size(); ++i) indexOfNode.emplace(dotNodes[i], i);

  // Edges in creation order: each edge is an output edge of its tail exactly once.
  std::vector<Agedge_t*> dotEdges;
  for (Agnode_t* n : dotNodes)
    for (Agedge_t* e = agfstout(g, n); e != nullptr; e = agnxtout(g, e)) dotEdges.push_back(e);
  std::sort(dotEdges.begin(), dotEdges.end(), [](Agedge_t* a, Agedge_t* b) { return AGSEQ(a) < AGSEQ(b); });

  std::vector<node> nodes;
  graph->reserveNodes(static_cast<unsigned int>(dotNodes.size()));
  graph->addNodes(static_cast<unsigned int>(dotNodes.size()), &nodes);
  std::vector<std::pair<node, node>> ends;
  ends.reserve(dotEdges.size());
  for (Agedge_t* e : dotEdges) ends.emplace_back(nodes[indexOfNode.at(agtail(e))], nodes[indexOfNode.at(aghead(e))]);
  std::vector<edge> edges;
  graph->reserveEdges(static_cast<unsigned int>(dotEdges.size()));
  graph->addEdges(ends, &edges);

  auto* names = graph->getLocalProperty<StringProperty>("name");
  std::vector<std::string> nodeNames(dotNodes.size());
  for (unsigned int i = 0; i < dotNodes.size(); ++i) {
    nodeNames[i] = cgraphText(agnameof(dotNodes[i]));
    names->setNodeValue(nodes[i], nodeNames[i]);
  }

  // The file's attributes, each as a property of its name.
  std::vector<Attribute> attributes;
  auto attributeNamed = [&](const std::string& name) -> Attribute& {
    for (Attribute& a : attributes)
      if (a.name == name) return a;
    attributes.push_back(Attribute{name});
    return attributes.back();
  };
  for (Agsym_t* sym = agnxtattr(g, AGNODE, nullptr); sym != nullptr; sym = agnxtattr(g, AGNODE, sym))
    attributeNamed(sym->name).nodeSymbol = sym;
  for (Agsym_t* sym = agnxtattr(g, AGEDGE, nullptr); sym != nullptr; sym = agnxtattr(g, AGEDGE, sym))
    attributeNamed(sym->name).edgeSymbol = sym;

  Agsym_t* nodePos = nullptr;
  Agsym_t* nodeWidth = nullptr;
  Agsym_t* nodeHeight = nullptr;
  Agsym_t* nodeColor = nullptr;
  Agsym_t* nodeFillColor = nullptr;
  Agsym_t* nodeLabel = nullptr;
  Agsym_t* nodeFontColor = nullptr;
  Agsym_t* edgePos = nullptr;
  Agsym_t* edgeColor = nullptr;
  Agsym_t* edgeLabel = nullptr;
  Agsym_t* edgeFontColor = nullptr;

  for (const Attribute& a : attributes) {
    if (a.nodeSymbol) {
      if (a.name == "pos") nodePos = a.nodeSymbol;
      if (a.name == "width") nodeWidth = a.nodeSymbol;
      if (a.name == "height") nodeHeight = a.nodeSymbol;
      if (a.name == "color") nodeColor = a.nodeSymbol;
      if (a.name == "fillcolor") nodeFillColor = a.nodeSymbol;
      if (a.name == "label") nodeLabel = a.nodeSymbol;
      if (a.name == "fontcolor") nodeFontColor = a.nodeSymbol;
    }
    if (a.edgeSymbol) {
      if (a.name == "pos") edgePos = a.edgeSymbol;
      if (a.name == "color") edgeColor = a.edgeSymbol;
      if (a.name == "label") edgeLabel = a.edgeSymbol;
      if (a.name == "fontcolor") edgeFontColor = a.edgeSymbol;
    }
    if (isReservedName(a.name)) {
      qWarning("%s: the attribute '%s' is reserved and was not read", sourceName.c_str(), a.name.c_str());
      continue;
    }
    bool numeric = true;
    bool anyValue = false;
    double unused;
    for (unsigned int i = 0; numeric && a.nodeSymbol && i < dotNodes.size(); ++i) {
      const char* text = agxget(dotNodes[i], a.nodeSymbol);
      if (text == nullptr || *text == '\0') continue;
      anyValue = true;
      numeric = readNumber(text, text + std::strlen(text), unused);
    }
    for (unsigned int i = 0; numeric && a.edgeSymbol && i < dotEdges.size(); ++i) {
      const char* text = agxget(dotEdges[i], a.edgeSymbol);
      if (text == nullptr || *text == '\0') continue;
      anyValue = true;
      numeric = readNumber(text, text + std::strlen(text), unused);
    }
    if (numeric && anyValue) {
      auto* p = graph->getLocalProperty<DoubleProperty>(a.name);
      double v;
      for (unsigned int i = 0; a.nodeSymbol && i < dotNodes.size(); ++i) {
        const char* text = agxget(dotNodes[i], a.nodeSymbol);
        if (text != nullptr && *text != '\0' && readNumber(text, text + std::strlen(text), v)) p->setNodeValue(nodes[i], v);
      }
      for (unsigned int i = 0; a.edgeSymbol && i < dotEdges.size(); ++i) {
        const char* text = agxget(dotEdges[i], a.edgeSymbol);
        if (text != nullptr && *text != '\0' && readNumber(text, text + std::strlen(text), v)) p->setEdgeValue(edges[i], v);
      }
    } else {
      auto* p = graph->getLocalProperty<StringProperty>(a.name);
      for (unsigned int i = 0; a.nodeSymbol && i < dotNodes.size(); ++i) {
        const char* text = agxget(dotNodes[i], a.nodeSymbol);
        if (text != nullptr && *text != '\0') p->setNodeValue(nodes[i], text);
      }
      for (unsigned int i = 0; a.edgeSymbol && i < dotEdges.size(); ++i) {
        const char* text = agxget(dotEdges[i], a.edgeSymbol);
        if (text != nullptr && *text != '\0') p->setEdgeValue(edges[i], text);
      }
    }
  }

  // Drawing roles.
  auto valueOf = [](void* object, Agsym_t* sym) -> std::string {
    if (sym == nullptr) return std::string();
    return cgraphText(agxget(object, sym));
  };

  bool hasPositions = false;
  auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
  auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
  sizes->setAllNodeValue(DEFAULT_NODE_SIZE);
  sizes->setAllEdgeValue(DEFAULT_EDGE_SIZE);
  auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  colors->setAllNodeValue(DEFAULT_NODE_COLOR);
  colors->setAllEdgeValue(DEFAULT_EDGE_COLOR);
  auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
  ColorProperty* labelColors = nullptr;
  if (nodeFontColor != nullptr || edgeFontColor != nullptr)
    labelColors = graph->getLocalProperty<ColorProperty>(propertyNames::LABEL_COLOR);

  unsigned int badPositions = 0, badColors = 0;
  for (unsigned int i = 0; i < dotNodes.size(); ++i) {
    Agnode_t* n = dotNodes[i];
    std::string text = valueOf(n, nodePos);
    if (!text.empty()) {
      Coord p;
      if (readPoint(text.data(), text.data() + text.size(), p)) {
        layout->setNodeValue(nodes[i], p);
        hasPositions = true;
      } else {
        ++badPositions;
      }
    }
    std::string width = valueOf(n, nodeWidth), height = valueOf(n, nodeHeight);
    if (!width.empty() || !height.empty()) {
      double w = DEFAULT_NODE_SIZE.getW(), h = DEFAULT_NODE_SIZE.getH();
      if (!width.empty() && !readNumber(width, w)) w = DEFAULT_NODE_SIZE.getW();
      if (!height.empty() && !readNumber(height, h)) h = DEFAULT_NODE_SIZE.getH();
      sizes->setNodeValue(nodes[i], Size(static_cast<float>(w), static_cast<float>(h), static_cast<float>(std::min(w, h))));
    }
    std::string fill = valueOf(n, nodeFillColor), outline = valueOf(n, nodeColor);
    Color c;
    if (!fill.empty() || !outline.empty()) {
      if ((!fill.empty() && readColor(fill, c)) || (!outline.empty() && readColor(outline, c)))
        colors->setNodeValue(nodes[i], c);
      else
        ++badColors;
    }
    std::string label = valueOf(n, nodeLabel);
    labels->setNodeValue(nodes[i], label.empty() ? nodeNames[i] : readLabel(label, nodeNames[i], graphName));
    std::string fontColor = valueOf(n, nodeFontColor);
    if (labelColors && !fontColor.empty() && readColor(fontColor, c)) labelColors->setNodeValue(nodes[i], c);
  }
  for (unsigned int i = 0; i < dotEdges.size(); ++i) {
    Agedge_t* e = dotEdges[i];
    std::string text = valueOf(e, edgePos);
    if (!text.empty()) {
      std::vector<Coord> bends;
      if (readBends(text, bends))
        layout->setEdgeValue(edges[i], bends);
      else
        ++badPositions;
    }
    std::string colorText = valueOf(e, edgeColor);
    Color c;
    if (!colorText.empty()) {
      if (readColor(colorText, c))
        colors->setEdgeValue(edges[i], c);
      else
        ++badColors;
    }
    std::string label = valueOf(e, edgeLabel);
    if (!label.empty()) labels->setEdgeValue(edges[i], readLabel(label, "", graphName));
    std::string fontColor = valueOf(e, edgeFontColor);
    if (labelColors && !fontColor.empty() && readColor(fontColor, c)) labelColors->setEdgeValue(edges[i], c);
  }
  if (badPositions > 0)
    qWarning("%s: %u positions could not be read and were left at the origin", sourceName.c_str(), badPositions);
  if (badColors > 0)
    qWarning("%s: %u colours could not be read; the default colour was kept", sourceName.c_str(), badColors);

  if (info != nullptr) {
    info->directed = agisdirected(g) != 0;
    info->strict = agisstrict(g) != 0;
    info->hasPositions = hasPositions;
  }
  return graph.release();
}

std::string failure(const std::string& sourceName, const internal::GraphvizSession& session) {
  std::string error = session.firstError();
  if (error.empty()) return sourceName + ": no graph in the file";
  return internal::graphvizMessageWithFile(sourceName, error);
}

/// Feeds the parser from memory one line at a time (as it reads a file), counting the lines
/// handed over, so that what follows the first graph can be located.
struct LineReader {
  const std::string* text = nullptr;
  size_t offset = 0;
  unsigned int linesGiven = 0;         // complete lines handed to the parser so far
  unsigned int firstContentLine = 0;   // set by watchContent: the first non-blank line handed over
  bool watchContent = false;

  static int read(void* channel, char* buffer, int size) {
    auto* self = static_cast<LineReader*>(channel);
    const std::string& text = *self->text;
    if (self->offset >= text.size() || size <= 1) return 0;
    size_t end = text.find('\n', self->offset);
    end = end == std::string::npos ? text.size() : end + 1;
    end = std::min(end, self->offset + static_cast<size_t>(size - 1));
    const size_t count = end - self->offset;
    std::memcpy(buffer, text.data() + self->offset, count);
    if (self->watchContent && self->firstContentLine == 0)
      for (size_t i = self->offset; i < end; ++i)
        if (!isBlank(text[i])) {
          // A line comment is no content.
          if (text[i] != '#' && text.compare(i, 2, "//") != 0) self->firstContentLine = self->linesGiven + 1;
          break;
        }
    if (text[end - 1] == '\n') ++self->linesGiven;
    self->offset = end;
    return static_cast<int>(count);
  }
};

/// Parses the one graph of a DOT text. Any error the parser reports fails the read, even when it
/// returned a graph (a nesting too deep for its stack ends as "memory exhausted" with part of the
/// graph); so does anything but blanks and comments after the first graph.
Graph* parseDot(std::string text, const std::string& sourceName, std::string& errorMessage, DotGraphInfo* info) {
  internal::skipByteOrderMark(text);
  internal::GraphvizSession session;
  LineReader reader;
  reader.text = &text;
  Agiodisc_t io = AgIoDisc;
  io.afread = &LineReader::read;
  Agdisc_t discipline = {&AgMemDisc, &AgIdDisc, &io};
  // The parser keeps its line count and its read-ahead between reads: the count starts again
  // here, and every read ends with the parser having given up the rest of the text (it does so
  // only when a read returns no graph), so that nothing of this text reaches the next read.
  auto drain = [&] {
    while (Agraph_t* rest = agread(&reader, &discipline)) agclose(rest);
  };
  agreadline(1);
  Agraph_t* g = agread(&reader, &discipline);
  if (g == nullptr || !session.firstError().empty()) {
    if (g != nullptr) {
      agclose(g);
      drain();
    }
    errorMessage = failure(sourceName, session);
    return nullptr;
  }
  // The line the first graph ended in (the parser may have read one token further).
  const unsigned int endLine = reader.linesGiven + (reader.offset > 0 && text[reader.offset - 1] != '\n' ? 1 : 0);
  reader.watchContent = true;
  Agraph_t* next = agread(&reader, &discipline);
  if (next != nullptr || !session.firstError().empty()) {
    if (next != nullptr) {
      agclose(next);
      drain();
      const unsigned int line = reader.firstContentLine != 0 ? reader.firstContentLine : std::max(endLine, 1u);
      errorMessage = sourceName + ":" + std::to_string(line) + ": a second graph after the first; a file holds one graph";
    } else {
      errorMessage = failure(sourceName, session);
    }
    agclose(g);
    return nullptr;
  }
  Graph* graph = convert(g, sourceName, info);
  agclose(g);
  return graph;
}

} // namespace

Graph* importDotFile(const std::string& path, std::string& errorMessage, DotGraphInfo* info) {
  std::string text;
  if (!internal::readGraphFileBytes(path, text, errorMessage)) return nullptr;
  return parseDot(std::move(text), path, errorMessage, info);
}

Graph* importDotString(const std::string& text, std::string& errorMessage, DotGraphInfo* info,
                       const std::string& sourceName) {
  return parseDot(text, sourceName, errorMessage, info);
}

} // namespace zvr
