// Every pair of formats that are both read and written (and of the writers an extension picks, such
// as JSON's .cyjs), A -> B -> A: a graph with attributes of
// every type, missing values, values all the type's default, colours, multi-edges, a self-loop and awkward names is written as A,
// read, written as B, read, written as A again and read, then compared element by element and
// attribute by attribute with the original. What each format may lose is declared in LOSSES below
// (and in the README's "What a round trip keeps"); any other difference fails.

#include "host/core/BooleanProperty.h"
#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/formats/GraphFormatRegistry.h"
#include "host/core/internal/AttributeColumns.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using zvr::Color;
using zvr::Coord;
using zvr::edge;
using zvr::Graph;
using zvr::GraphFormatModule;
using zvr::node;
namespace names = zvr::propertyNames;

namespace {

// ---- what a format may lose ---------------------------------------------------------------------

/// One kind of difference between the original and what came back.
enum Loss : unsigned {
  DIRECTION = 1u << 0,        // the file does not say the graph is undirected
  GRAPH_NAME = 1u << 1,       // the graph's own name
  INTEGER_TYPE = 1u << 2,     // integer attributes come back as numbers (doubles), same values
  BOOLEAN_TYPE = 1u << 3,     // boolean attributes come back as text or numbers, same meaning
  NUMBER_LIKE_TEXT = 1u << 4, // text that looks like a number ("007", "9007199254740993") comes back as one
  EDGE_COLORS = 1u << 5,      // edge colours
  NODE_SHAPE = 1u << 6,       // a node's width and height apart (one side is kept)
  OTHER = 1u << 7,            // anything else: never declared, always a failure
};

struct LossName {
  Loss loss;
  const char* text; // as the README's table says it
};
const LossName LOSS_NAMES[] = {
    {DIRECTION, "direction (an undirected graph comes back directed)"},
    {GRAPH_NAME, "the graph's name"},
    {INTEGER_TYPE, "the integer type (integers come back as doubles, same values)"},
    {BOOLEAN_TYPE, "the boolean type (booleans come back as text or numbers)"},
    {NUMBER_LIKE_TEXT, "text that looks like a number (`007` comes back as the number 7)"},
    {EDGE_COLORS, "edge colours"},
    {NODE_SHAPE, "a node's width apart from its height (one size)"},
};

/// What a round trip through the format may lose, whatever the other format is; a pair may lose
/// what either of its formats may.
struct FormatLosses {
  const char* format; // the module's name
  unsigned losses;
  const char* why;
};

// Every reader makes a number a double (an IntegerProperty comes back as a DoubleProperty holding
// the same values), hence INTEGER_TYPE throughout.
const std::vector<FormatLosses> LOSSES = {
    {"DOT", INTEGER_TYPE | BOOLEAN_TYPE | NUMBER_LIKE_TEXT,
     "attributes are untyped text, typed again when read: `true` stays text, `007` becomes 7"},
    {"GraphML", INTEGER_TYPE, "typed keys (`boolean`, `long`, `double`, `string`)"},
    {"GML", INTEGER_TYPE | BOOLEAN_TYPE, "integers, reals and strings; no booleans (written as the text `true`)"},
    {"GEXF", INTEGER_TYPE | GRAPH_NAME | NODE_SHAPE, "typed attributes; no graph name; `viz:size` is one value"},
    {"JSON", INTEGER_TYPE, "typed values"},
    {"CSV", INTEGER_TYPE | GRAPH_NAME,
     "untyped cells, typed again by the reader's value policy (`007` and `true` columns stay as written); no graph name"},
};

unsigned lossesOf(const std::string& format) {
  for (const FormatLosses& f : LOSSES)
    if (f.format == format) return f.losses;
  return OTHER; // a format missing from the table: every difference is reported
}

std::string lossText(unsigned losses) {
  std::string out;
  for (const LossName& name : LOSS_NAMES)
    if (losses & name.loss) out += (out.empty() ? "" : ", ") + std::string(name.text);
  return out.empty() ? "nothing" : out;
}

// ---- the fixture ---------------------------------------------------------------------------------

/// Names with a quote, a comma, a backslash, a newline, UTF-8 (two, three and four bytes), a
/// blank, and names that look like numbers.
const std::vector<std::string> NAMES = {"plain",        "quo\"te",       "com,ma",     "back\\slash",
                                        "new\nline",    "M\xc3\xbc" "ller \xe2\x82\xac \xf0\x9f\x98\x80",
                                        "two words",    "007",           "42"};

std::unique_ptr<Graph> fixtureGraph() {
  std::unique_ptr<Graph> g(zvr::newGraph());
  g->setName("fixture");
  std::vector<node> n;
  g->addNodes(NAMES.size(), &n);
  auto* nameProperty = g->getLocalProperty<zvr::StringProperty>("name");
  for (size_t i = 0; i < n.size(); ++i) nameProperty->setNodeValue(n[i], NAMES[i]);
  std::vector<edge> e{g->addEdge(n[0], n[1]), g->addEdge(n[0], n[1]), // a multi-edge
                      g->addEdge(n[2], n[2]),                         // a self-loop
                      g->addEdge(n[3], n[4]), g->addEdge(n[5], n[6]), g->addEdge(n[8], n[7])};

  // Node attributes of every type, each missing on some nodes.
  auto* flag = g->getLocalProperty<zvr::BooleanProperty>("flag");
  flag->setNodeValue(n[0], true);
  flag->setNodeValue(n[1], true);
  auto* rank = g->getLocalProperty<zvr::IntegerProperty>("rank");
  rank->setNodeValue(n[0], 7);
  rank->setNodeValue(n[2], -3);
  rank->setNodeValue(n[5], 2147483647);
  // Integers past 32 bits, held exactly by a double.
  auto* bytes = g->getLocalProperty<zvr::DoubleProperty>("bytes");
  bytes->setNodeValue(n[0], 1099511627777.0);
  bytes->setNodeValue(n[3], -4294967297.0);
  auto* ratio = g->getLocalProperty<zvr::DoubleProperty>("ratio");
  ratio->setNodeValue(n[0], 0.1);
  ratio->setNodeValue(n[1], -2.5e-7);
  ratio->setNodeValue(n[4], 1e300);
  ratio->setNodeValue(n[6], 0.5);
  auto* code = g->getLocalProperty<zvr::StringProperty>("code");
  code->setNodeValue(n[0], "007");
  code->setNodeValue(n[1], "9007199254740993"); // an integer past 2^53: a double would change it
  code->setNodeValue(n[2], "1e5");
  auto* note = g->getLocalProperty<zvr::StringProperty>("note");
  note->setNodeValue(n[0], "say \"hi\", then go");
  note->setNodeValue(n[1], "two\nlines");
  note->setNodeValue(n[5], "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\x9e & <b>");

  // Edge attributes of every type, each missing on some edges.
  auto* weight = g->getLocalProperty<zvr::DoubleProperty>("weight");
  weight->setEdgeValue(e[0], 2.5);
  weight->setEdgeValue(e[1], -1);
  weight->setEdgeValue(e[3], 1e-9);
  auto* hops = g->getLocalProperty<zvr::IntegerProperty>("hops");
  hops->setEdgeValue(e[0], 3);
  hops->setEdgeValue(e[2], -12);
  auto* tag = g->getLocalProperty<zvr::StringProperty>("tag");
  tag->setEdgeValue(e[0], "first, \"quoted\"");
  tag->setEdgeValue(e[2], "loop");
  tag->setEdgeValue(e[4], "3.0");
  auto* seen = g->getLocalProperty<zvr::BooleanProperty>("seen");
  seen->setEdgeValue(e[1], true);

  // Attributes every element of one kind gives as the type's default: every edge's zero=0, every
  // node's off=false. Only the missing markers (true on the kind without the attribute) tell
  // them from no attribute at all.
  g->getLocalProperty<zvr::DoubleProperty>("zero");
  auto* zeroMarker = g->getLocalProperty<zvr::BooleanProperty>(zvr::internal::missingMarkerName("zero"));
  zeroMarker->setAllNodeValue(true);
  g->getLocalProperty<zvr::BooleanProperty>("off");
  auto* offMarker = g->getLocalProperty<zvr::BooleanProperty>(zvr::internal::missingMarkerName("off"));
  offMarker->setAllEdgeValue(true);

  // The drawing: positions, sizes, some node and edge colours.
  auto* layout = g->getLocalProperty<zvr::LayoutProperty>(names::LAYOUT);
  for (size_t i = 0; i < n.size(); ++i) layout->setNodeValue(n[i], Coord(1.5f * i, -2.25f * i + 1, 0));
  auto* size = g->getLocalProperty<zvr::SizeProperty>(names::SIZE);
  size->setAllNodeValue(zvr::Size(1, 1, 1));
  size->setNodeValue(n[1], zvr::Size(3, 2, 1));
  auto* colors = g->getLocalProperty<zvr::ColorProperty>(names::COLOR);
  colors->setAllNodeValue(Color(126, 176, 222, 255));
  colors->setNodeValue(n[1], Color(255, 0, 0, 255));
  colors->setNodeValue(n[6], Color(0, 128, 64, 255));
  colors->setAllEdgeValue(Color(90, 90, 90, 255));
  colors->setEdgeValue(e[2], Color(200, 10, 20, 255));
  return g;
}

/// The attributes the fixture gives (not the drawing roles), by kind.
const std::vector<std::string> NODE_ATTRIBUTES = {"flag", "rank", "bytes", "ratio", "code", "note", "off"};
const std::vector<std::string> EDGE_ATTRIBUTES = {"weight", "hops", "tag", "seen", "zero"};

// ---- the comparison ------------------------------------------------------------------------------

struct Difference {
  Loss loss;
  std::string what;
};

using readertest::edgesOf;
using readertest::nodesOf;

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "'";
}

bool looksLikeNumber(const std::string& text) {
  std::istringstream in(text);
  double value;
  return (in >> value) && in.eof();
}

/// The loss that an attribute coming back as `found` (a property type) instead of `wanted` is.
Loss typeLoss(const std::string& wanted, const std::string& found, const std::vector<std::string>& texts) {
  if (wanted == "int" && found == "double") return INTEGER_TYPE;
  if (wanted == "bool") return BOOLEAN_TYPE;
  if (wanted == "string" && (found == "double" || found == "int")) {
    for (const std::string& text : texts)
      if (!looksLikeNumber(text)) return OTHER;
    return NUMBER_LIKE_TEXT;
  }
  return OTHER;
}

/// The values `g` gives its elements of one kind, with whether each is the element's own (else
/// missing), as the writers take them: the values that are not the property's default, and,
/// where a reader marked the elements its file gave no value (missingMarkerName), every element
/// not marked.
template <class Element>
std::vector<std::pair<bool, std::string>> valuesOf(Graph* g, zvr::PropertyInterface* p, const std::vector<Element>& elements,
                                                   const std::string& name) {
  constexpr bool isNode = std::is_same_v<Element, node>;
  auto given = [&](zvr::PropertyInterface* q) {
    std::set<unsigned> ids;
    zvr::Iterator<Element>* it = nullptr;
    if constexpr (isNode) it = q->getNonDefaultValuatedNodes();
    else it = q->getNonDefaultValuatedEdges();
    for (Element x : zvr::iterate(it)) ids.insert(x.id);
    return ids;
  };
  const std::set<unsigned> own = given(p);
  auto* marker = dynamic_cast<zvr::BooleanProperty*>(g->getProperty(zvr::internal::missingMarkerName(name)));
  std::vector<std::pair<bool, std::string>> out;
  for (Element x : elements) {
    bool unmarked = false;
    if constexpr (isNode) unmarked = marker != nullptr && !marker->getNodeValue(x);
    else unmarked = marker != nullptr && !marker->getEdgeValue(x);
    const bool has = own.count(x.id) > 0 || unmarked;
    if constexpr (isNode) out.emplace_back(has, p->getNodeStringValue(x));
    else out.emplace_back(has, p->getEdgeStringValue(x));
  }
  return out;
}

/// Values compared as their types compare them: numbers by value, booleans by meaning.
bool sameValue(const std::string& wantedType, const std::string& wanted, const std::string& found) {
  if (wanted == found) return true;
  if (wantedType == "bool") return (wanted == "true") == (found == "true" || found == "1");
  if (wantedType == "int" || wantedType == "double") {
    try {
      return std::stod(wanted) == std::stod(found);
    } catch (...) {
      return false;
    }
  }
  return false;
}

template <class Element>
void compareAttribute(Graph* original, Graph* back, const std::string& name, const std::vector<Element>& a,
                      const std::vector<Element>& b, const char* kind, std::vector<Difference>& out) {
  zvr::PropertyInterface* want = original->getProperty(name);
  zvr::PropertyInterface* got = back->getProperty(name);
  if (got == nullptr) {
    out.push_back({OTHER, std::string(kind) + " attribute '" + name + "' is gone"});
    return;
  }
  const auto wanted = valuesOf(original, want, a, name);
  const auto found = valuesOf(back, got, b, name);
  if (want->getTypename() != got->getTypename()) {
    std::vector<std::string> texts;
    for (const auto& v : wanted)
      if (v.first) texts.push_back(v.second);
    out.push_back({typeLoss(want->getTypename(), got->getTypename(), texts),
                   std::string(kind) + " attribute '" + name + "' is " + got->getTypename() + ", was " + want->getTypename()});
  }
  for (size_t i = 0; i < wanted.size(); ++i) {
    const std::string where = std::string(kind) + " " + std::to_string(i) + " '" + name + "'";
    if (wanted[i].first != found[i].first)
      out.push_back({OTHER, where + (wanted[i].first ? ": the value " + quoted(wanted[i].second) + " is missing"
                                                     : ": missing, came back as " + quoted(found[i].second))});
    else if (wanted[i].first && !sameValue(want->getTypename(), wanted[i].second, found[i].second))
      out.push_back({want->getTypename() == "string" && looksLikeNumber(wanted[i].second) ? NUMBER_LIKE_TEXT : OTHER,
                     where + ": " + quoted(found[i].second) + ", was " + quoted(wanted[i].second)});
  }
}

std::vector<Difference> differences(Graph* original, bool directed, Graph* back, const zvr::GraphFileInfo& info) {
  std::vector<Difference> out;
  if (info.directed != directed)
    out.push_back({DIRECTION, std::string("read as ") + (info.directed ? "directed" : "undirected")});
  if (back->getName() != original->getName())
    out.push_back({GRAPH_NAME, "graph name " + quoted(back->getName()) + ", was " + quoted(original->getName())});

  const auto a = nodesOf(original), b = nodesOf(back);
  const auto ea = edgesOf(original), eb = edgesOf(back);
  if (a.size() != b.size() || ea.size() != eb.size()) {
    out.push_back({OTHER, std::to_string(b.size()) + " nodes and " + std::to_string(eb.size()) + " edges, were " +
                              std::to_string(a.size()) + " and " + std::to_string(ea.size())});
    return out;
  }
  auto* nameA = original->getProperty<zvr::StringProperty>("name");
  auto* nameB = back->getProperty<zvr::StringProperty>("name");
  for (size_t i = 0; i < a.size(); ++i)
    if (nameA->getNodeValue(a[i]) != nameB->getNodeValue(b[i]))
      out.push_back({OTHER, "node " + std::to_string(i) + " named " + quoted(nameB->getNodeValue(b[i])) + ", was " +
                                quoted(nameA->getNodeValue(a[i]))});
  for (size_t i = 0; i < ea.size(); ++i) {
    const auto ends = [](Graph* g, edge e) { return std::make_pair(g->source(e).id, g->target(e).id); };
    // Node ids match by position: both graphs number their nodes from 0 in order.
    const auto wanted = ends(original, ea[i]), found = ends(back, eb[i]);
    const bool flipped = found.first == wanted.second && found.second == wanted.first;
    if (found != wanted && !(flipped && !directed))
      out.push_back({OTHER, "edge " + std::to_string(i) + " joins " + std::to_string(found.first) + "-" +
                                std::to_string(found.second) + ", joined " + std::to_string(wanted.first) + "-" +
                                std::to_string(wanted.second)});
  }

  for (const std::string& name : NODE_ATTRIBUTES) compareAttribute(original, back, name, a, b, "node", out);
  for (const std::string& name : EDGE_ATTRIBUTES) compareAttribute(original, back, name, ea, eb, "edge", out);

  // The drawing.
  auto* layoutA = original->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  auto* layoutB = back->getProperty<zvr::LayoutProperty>(names::LAYOUT);
  auto* sizeA = original->getProperty<zvr::SizeProperty>(names::SIZE);
  auto* sizeB = back->getProperty<zvr::SizeProperty>(names::SIZE);
  auto* colorA = original->getProperty<zvr::ColorProperty>(names::COLOR);
  auto* colorB = back->getProperty<zvr::ColorProperty>(names::COLOR);
  for (size_t i = 0; i < a.size(); ++i) {
    if (layoutA->getNodeValue(a[i]) != layoutB->getNodeValue(b[i]))
      out.push_back({OTHER, "node " + std::to_string(i) + " position " + layoutB->getNodeStringValue(b[i]) + ", was " +
                                layoutA->getNodeStringValue(a[i])});
    // The files hold a width and a height; the depth follows from them when read.
    const zvr::Size wantedSize = sizeA->getNodeValue(a[i]), foundSize = sizeB->getNodeValue(b[i]);
    if (wantedSize.getW() != foundSize.getW() || wantedSize.getH() != foundSize.getH())
      out.push_back({foundSize.getW() == foundSize.getH() && wantedSize.getW() != wantedSize.getH() ? NODE_SHAPE : OTHER, "node " + std::to_string(i) + " size " + sizeB->getNodeStringValue(b[i]) + ", was " +
                                sizeA->getNodeStringValue(a[i])});
    if (colorA->getNodeValue(a[i]) != colorB->getNodeValue(b[i]))
      out.push_back({OTHER, "node " + std::to_string(i) + " colour " + colorB->getNodeStringValue(b[i]) + ", was " +
                                colorA->getNodeStringValue(a[i])});
  }
  for (size_t i = 0; i < ea.size(); ++i)
    if (colorA->getEdgeValue(ea[i]) != colorB->getEdgeValue(eb[i]))
      out.push_back({EDGE_COLORS, "edge " + std::to_string(i) + " colour " + colorB->getEdgeStringValue(eb[i]) +
                                      ", was " + colorA->getEdgeStringValue(ea[i])});
  return out;
}

// ---- the matrix ------------------------------------------------------------------------------------

std::vector<const GraphFormatModule*> roundTripFormats() {
  std::vector<const GraphFormatModule*> out;
  for (const GraphFormatModule* module : zvr::graphFormatModules())
    if (module->description().capabilities.read && module->description().capabilities.write) out.push_back(module);
  return out;
}

/// A module with the extension its file gets: an extension whose writer writes other bytes than
/// the usual one (JSON's .cyjs: Cytoscape-style) is a writer of its own in the matrix.
struct Writer {
  const GraphFormatModule* module;
  std::string extension;
  std::string name() const {
    const std::string& usual = module->description().extensions.front();
    return module->description().name + (extension == usual ? "" : " (." + extension + ")");
  }
};

std::vector<Writer> roundTripWriters() {
  std::vector<Writer> out;
  auto graph = fixtureGraph();
  for (const GraphFormatModule* module : roundTripFormats()) {
    std::set<std::string> seen;
    for (const std::string& extension : module->description().extensions) {
      std::vector<zvr::GraphOutputFile> files;
      std::string error;
      if (!module->write(graph.get(), zvr::GraphWriteOptions(), "x." + extension, files, error) || files.empty()) continue;
      if (seen.insert(files.front().bytes).second) out.push_back({module, extension});
    }
  }
  return out;
}

struct Pair {
  Writer a;
  Writer b;
};

std::vector<Pair> everyPair() {
  std::vector<Pair> out;
  for (const Writer& a : roundTripWriters())
    for (const Writer& b : roundTripWriters()) out.push_back({a, b});
  return out;
}

std::string identifier(const std::string& name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

class RoundTripMatrix : public ::testing::TestWithParam<Pair> {
protected:
  /// `graph` written by `writer` and read back; null (with a failure) when either fails.
  std::unique_ptr<Graph> through(Graph* graph, const Writer& writer, bool directed, const std::string& step,
                                 zvr::GraphFileInfo& info) {
    const std::string path = dir.filePath(QString::fromStdString(step + "." + writer.extension)).toStdString();
    zvr::GraphWriteOptions options;
    options.directed = directed;
    std::string error;
    if (!zvr::exportGraph(graph, path, error, *writer.module, options)) {
      ADD_FAILURE() << step << ": " << error;
      return nullptr;
    }
    zvr::GraphReadOptions read;
    if (writer.module->description().capabilities.multiFile) read.csvNodeTable = zvr::csvNodeTablePath(path);
    std::unique_ptr<Graph> back(zvr::importGraphFile(path, error, &info, read));
    if (!back) ADD_FAILURE() << step << ": " << error;
    return back;
  }
  QTemporaryDir dir;
};

TEST_P(RoundTripMatrix, losesOnlyWhatTheTableDeclares) {
  const Writer& a = GetParam().a;
  const Writer& b = GetParam().b;
  const unsigned allowed = lossesOf(a.module->description().name) | lossesOf(b.module->description().name);
  for (bool directed : {true, false}) {
    SCOPED_TRACE(directed ? "directed" : "undirected");
    auto original = fixtureGraph();
    zvr::GraphFileInfo info;
    auto first = through(original.get(), a, directed, "first", info);
    ASSERT_TRUE(first);
    // Each step writes the graph as its reader took it, with the direction the file said.
    auto second = through(first.get(), b, info.directed, "second", info);
    ASSERT_TRUE(second);
    auto last = through(second.get(), a, info.directed, "last", info);
    ASSERT_TRUE(last);
    unsigned lost = 0;
    std::string undeclared;
    size_t undeclaredCount = 0;
    for (const Difference& d : differences(original.get(), directed, last.get(), info)) {
      lost |= d.loss;
      if (d.loss & allowed) continue;
      if (++undeclaredCount <= 12) undeclared += "\n  " + d.what + " (" + (d.loss == OTHER ? "" : lossText(d.loss)) + ")";
    }
    EXPECT_EQ(undeclaredCount, 0u) << a.name() << " -> " << b.name() << " -> " << a.name() << " lost what the table does not declare:" << undeclared
                                   << (undeclaredCount > 12 ? "\n  and " + std::to_string(undeclaredCount - 12) + " more" : "");
    // A format's own round trip shows each of its declared losses, so that the table stays true.
    if (a.module == b.module && a.extension == b.extension && !directed) {
      EXPECT_EQ(lost & allowed, allowed) << a.name() << " keeps what LOSSES says it loses: "
                                         << lossText(allowed & ~lost) << "; take it out of the table and the README";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripMatrix, ::testing::ValuesIn(everyPair()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                           return identifier(info.param.a.name()) + "_" + identifier(info.param.b.name());
                         });

// Every format that is read and written is in the table, and the README lists the table.
TEST(RoundTripLosses, everyFormatIsDeclaredAndTheReadmeListsTheTable) {
  std::string expected = "| format | what a round trip through it may lose | why |\n|---|---|---|\n";
  for (const GraphFormatModule* module : roundTripFormats()) {
    const std::string& name = module->description().name;
    EXPECT_NE(lossesOf(name), static_cast<unsigned>(OTHER)) << name << " has no row in LOSSES";
    for (const FormatLosses& f : LOSSES)
      if (f.format == name) expected += "| " + name + " | " + lossText(f.losses) + " | " + f.why + " |\n";
  }
  const std::string table = readertest::readmeBlockAfter("made from LOSSES in tests/io/RoundTripMatrixTest.cpp");
  EXPECT_EQ(table, expected) << "the README's \"What a round trip keeps\" table is not LOSSES; paste this below its "
                                "marker line:\n"
                             << expected;
}

} // namespace
