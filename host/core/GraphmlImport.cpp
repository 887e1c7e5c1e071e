/*
 * Reads a GraphML document in one pass of libxml2's SAX2 events and builds a graph from what the
 * pass collected. The callbacks reach the reading object through the parser context; a depth
 * counter and a few remembered depths tell it whether it is skipping, collecting text, or inside a
 * key or yEd graphics. Values are stored by position in the file, as an edge may name a node that
 * comes later. importGraphml sets up the parser, checks the outcome, resolves the open edge ends
 * and only then creates the graph, so a failed read returns none.
 */
#include "host/core/GraphmlImport.h"

#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/core/internal/AttributeColumns.h"
#include "host/core/internal/ValuePolicy.h"

#include <QString>
#include <QtGlobal>

#include <absl/container/flat_hash_map.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace zvr {

namespace {

// GRAPHICS marks a key whose data holds yEd's drawing elements instead of a value; it never
// becomes an attribute column.
enum class KeyType { TEXT, NUMBER, BOOLEAN, GRAPHICS };

// A <key> declaration. Nodes and edges have separate column sets, so a key for both needs two
// column indexes; SIZE_MAX means that no value has been stored through this key yet.
struct Key {
  std::string name;
  KeyType type = KeyType::TEXT;
  bool forNodes = true, forEdges = true, forGraph = false;
  bool hasDefault = false;
  std::string defaultValue;
  size_t nodeColumn = SIZE_MAX, edgeColumn = SIZE_MAX; // its column once it has one
};

/// The drawing yEd's graphics gave one node or edge.
struct Drawn {
  // Zero sizes and a zero lineWidth are not applied to the graph, so they also stand for values
  // the file did not give.
  double x = 0, y = 0, width = 0, height = 0;
  bool hasGeometry = false, hasColor = false;
  Color color;
  std::string label;
  bool hasLabel = false;
  double lineWidth = 0;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// yEd's "#RRGGBB" or "#RRGGBBAA".
bool readHexColor(const std::string& text, Color& color) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  // Alpha starts opaque and stays so when the text has only six digits.
  unsigned char v[4] = {0, 0, 0, 255};
  // i is the offset of a digit pair after the '#', so i / 2 is the channel. In "#FF8000", i = 2
  // reads '8' and '0' and stores 128 as green.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    v[i / 2] = static_cast<unsigned char>(high * 16 + low);
  }
  color = Color(v[0], v[1], v[2], v[3]);
  return true;
}

/// An edge as read: its ends' node indexes, or NO_NODE for an end not declared yet (a node may
/// come after its edges), looked up by name once the whole file is read.
struct PendingEdge {
  static constexpr unsigned int NO_NODE = ~0u;
  unsigned int source, target;
  // Where the start tag was read, kept because an unknown end is reported only after the parser
  // has finished.
  long line;
  // 1 or 0: the graph's edgedefault unless the edge has a "directed" attribute of its own.
  char directed;
};
// Names are kept apart from PendingEdge so that an edge whose ends are both known carries no
// strings. `edge` is the index in pending_.
struct ForwardEnds {
  size_t edge;
  std::string source, target; // "" for an end already known
};

/// A start tag's attributes as libxml2's SAX2 gives them: five pointers each (local name,
/// prefix, namespace, value, value's end). Only unprefixed names are looked up, as GraphML's are.
struct Attributes {
  // Belongs to libxml2 and is good only during the callback, as are the views that value()
  // returns; what must outlive the tag has to be copied.
  const xmlChar** at;
  int count;
  const xmlChar* const* find(const char* name) const {
    for (int i = 0; i < count; ++i) {
      // The third attribute, for example, starts at pointer 10; slot 0 is its name and slot 1 its
      // prefix.
      const xmlChar* const* a = at + 5 * i;
      if (a[1] == nullptr && std::strcmp(reinterpret_cast<const char*>(a[0]), name) == 0) return a;
    }
    return nullptr;
  }
  bool has(const char* name) const { return find(name) != nullptr; }
  std::string_view value(const char* name) const {
    const xmlChar* const* a = find(name);
    // A missing attribute and an empty one look the same here; has() tells them apart.
    if (a == nullptr) return {};
    // The value is not null-terminated, so its length comes from the end pointer in slot 4.
    return {reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3])};
  }
  std::string text(const char* name) const { return std::string(value(name)); }
};

bool named(const xmlChar* name, const char* expected) {
  return std::strcmp(reinterpret_cast<const char*>(name), expected) == 0;
}

/// Text trimmed of white space as QString::trimmed() does (its Unicode spaces too, rare enough
/// to take the slow way).
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\n\r\v\f"), last = text.find_last_not_of(" \t\n\r\v\f");
  if (first == std::string::npos) return std::string();
  std::string t = text.substr(first, last - first + 1);
  // A first or last byte of 0x80 or more belongs to a multi-byte UTF-8 character, which may be a
  // Unicode space; other text needs no conversion.
  if (static_cast<unsigned char>(t.front()) >= 0x80 || static_cast<unsigned char>(t.back()) >= 0x80)
    return QString::fromUtf8(t.data(), static_cast<int>(t.size())).trimmed().toStdString();
  return t;
}

/// One GraphML read: libxml2's SAX2 events turned into nodes, edges and attribute columns.
class GraphmlReading {
public:
  GraphmlReading(xmlParserCtxtPtr ctxt, const std::string& sourceName) : ctxt_(ctxt), policy_(sourceName) {}

  void startElement(const xmlChar* name, Attributes a);
  void endElement();
  void characters(const xmlChar* text, int length) {
    // libxml2 may deliver one run of text in several calls, so the pieces are appended. Text
    // outside a collected element is dropped.
    if (collect_ != NOTHING && skipDepth_ == 0) text_.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  }
  /// An external entity: refused (stops the read with a message).
  void refuse(const xmlChar* name) {
    fail(std::string("the external entity '") + reinterpret_cast<const char*>(name) + "' is not read");
  }
  bool stopped() const { return !error_.empty(); }
  /// libxml2's first fatal error; one found in an entity's text is placed at the reference.
  void parseError(void* ctx, const char* message, long line) {
    // The first message stands, so an error that follows from stopping the parser cannot hide the
    // reason for the stop.
    if (!error_.empty()) return;
    error_ = message != nullptr ? message : "malformed XML";
    while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' ')) error_.pop_back();
    errorLine_ = ctx == ctxt_ ? line : this->line();
  }

  // Doubles as the stop flag: a non-empty text means the read has failed, so a failure must never
  // set an empty message.
  std::string error_;
  long errorLine_ = 0;

  // What the read found, for the graph built once it ends.
  std::unordered_map<std::string, Key> keys_;
  // The addresses stay good while keys_ grows, because unordered_map does not move its elements.
  // key_ and lastKeys_ rely on this too, so a flat map cannot take its place.
  std::vector<const Key*> keyOrder_; // the keys in the file's order
  std::vector<std::string> unknownTypes_;
  internal::AttributeColumns nodeColumns_, edgeColumns_;
  // The position in this list is the node's index, used alike by the columns, nodeDrawn_ and the
  // edge ends; indexOfNode_ is the way back from id to index.
  std::vector<std::string> nodeIds_;
  absl::flat_hash_map<std::string, unsigned int> indexOfNode_;
  std::vector<PendingEdge> pending_;
  std::vector<ForwardEnds> forward_;
  // Only the elements that have yEd graphics get a Drawn (these vectors stop at the last one).
  std::vector<Drawn> nodeDrawn_, edgeDrawn_;
  bool anyGeometry_ = false, anyColor_ = false, anyEdgeColor_ = false, anyLineWidth_ = false;
  bool sawRoot_ = false, sawGraph_ = false, directed_ = true;
  std::string graphName_;
  unsigned long hyperedges_ = 0, ports_ = 0, nestedGraphs_ = 0;

private:
  enum Current { NONE, NODE, EDGE };
  enum Collect { NOTHING, DATA, DEFAULT, LABEL };

  long line() const { return xmlSAX2GetLineNumber(ctxt_); }
  // Stops the parser, but the handlers still test stopped() in case an event arrives afterwards.
  // It uses ctxt_, so it may be called only while the parser context exists.
  void fail(const std::string& message) {
    if (!error_.empty()) return;
    error_ = message;
    errorLine_ = line();
    xmlStopParser(ctxt_);
  }
  std::string where() const;
  // Grows the list up to the current element, so elements before it without graphics get an empty
  // Drawn. The reference is good until the list grows again.
  Drawn& drawnOf(std::vector<Drawn>& drawn) {
    if (drawn.size() <= currentIndex_) drawn.resize(currentIndex_ + 1);
    return drawn[currentIndex_];
  }
  // Remembers the depth of the element whose start tag was just counted; endElement finishes the
  // collection at the end tag of the same depth, so text of children is included.
  void startCollecting(Collect what) {
    collect_ = what;
    collectDepth_ = depth_;
    text_.clear();
  }
  void startGraphics(const xmlChar* name, const Attributes& a);
  void startKey(const Attributes& a);
  void startData(const Attributes& a);
  void endData();

  xmlParserCtxtPtr ctxt_;
  internal::ValuePolicy policy_;
  int depth_ = 0;          // of the element being read
  int skipDepth_ = 0;      // of the element skipped whole, or 0
  int keyDepth_ = 0;       // of the <key> being read, or 0
  int graphicsDepth_ = 0;  // of the <data> holding yEd graphics, or 0
  Collect collect_ = NOTHING;
  int collectDepth_ = 0;   // of the element whose text (its children's included) is collected
  std::string text_;
  Key* key_ = nullptr;     // the <key> being read, or the <data>'s key
  std::string dataKeyId_;  // the <data>'s key id when no <key> declared it
  // The two keys used last, the latest first. A null pointer marks an empty slot or a key id that
  // no <key> has declared.
  std::pair<std::string, Key*> lastKeys_[2] = {{std::string(), nullptr}, {std::string(), nullptr}};
  Current current_ = NONE;
  // Used as a flag: 1 inside the <graph>, 0 outside.
  int graphDepth_ = 0;
  size_t currentIndex_ = 0;
  std::string sourceText_, targetText_; // room reused from one edge to the next
};

// Names the current element for messages, so a node or an edge must be open: with neither, the
// edge branch would index pending_ with a stale position.
std::string GraphmlReading::where() const {
  if (current_ == NODE) return internal::nodeWhere(nodeIds_[currentIndex_]);
  const PendingEdge& e = pending_[currentIndex_];
  std::string source, target;
  if (e.source != PendingEdge::NO_NODE) source = nodeIds_[e.source];
  if (e.target != PendingEdge::NO_NODE) target = nodeIds_[e.target];
  // The current edge is the last one in pending_, so if it has an open end its entry is the last
  // in forward_.
  if (!forward_.empty() && forward_.back().edge == currentIndex_) {
    if (source.empty()) source = forward_.back().source;
    if (target.empty()) target = forward_.back().target;
  }
  return internal::edgeWhere(source, target, e.directed != 0);
}

// yEd's graphics inside a <data>.
void GraphmlReading::startGraphics(const xmlChar* name, const Attributes& a) {
  Drawn& d = drawnOf(current_ == NODE ? nodeDrawn_ : edgeDrawn_);
  if (current_ == NODE && named(name, "Geometry")) {
    // The first two values are coordinates and may be negative; the other two are lengths from 0
    // up. One unusable value ends the loop and drops the whole geometry, so a node never gets a
    // half-read box.
    double v[4] = {0, 0, 0, 0};
    const char* axes[4] = {"x", "y", "width", "height"};
    bool usable = true;
    for (int i = 0; i < 4 && usable; ++i)
      usable = policy_.number(where(), std::string("y:Geometry ") + axes[i], a.text(axes[i]),
                              i < 2 ? -internal::ValuePolicy::MAX_COORDINATE : 0,
                              i < 2 ? internal::ValuePolicy::MAX_COORDINATE : internal::ValuePolicy::MAX_SIDE, v[i],
                              i < 2 ? "the node is left at the origin" : "the node keeps the default size");
    if (usable) {
      d.x = v[0];
      d.y = v[1];
      d.width = v[2];
      d.height = v[3];
      d.hasGeometry = anyGeometry_ = true;
    }
  } else if (current_ == NODE && named(name, "Fill") && a.value("transparent") != "true" && a.has("color")) {
    const std::string text = a.text("color");
    if (readHexColor(text, d.color)) d.hasColor = anyColor_ = true;
    else policy_.reject(where(), "y:Fill color", text, "the node keeps the default colour");
  } else if (current_ == NODE && named(name, "NodeLabel") && !d.hasLabel) {
    // hasLabel is set when this text ends, so the first label counts and later ones are passed
    // over.
    startCollecting(LABEL);
  } else if (current_ == EDGE && named(name, "LineStyle")) {
    if (a.has("color")) {
      const std::string text = a.text("color");
      if (readHexColor(text, d.color)) d.hasColor = anyEdgeColor_ = true;
      else policy_.reject(where(), "y:LineStyle color", text, "the edge keeps the default colour");
    }
    double w;
    // Widths outside 0 to 1000 are refused by the policy, and the edge then keeps its default.
    if (a.has("width") &&
        policy_.number(where(), "y:LineStyle width", a.text("width"), 0, 1000, w, "the edge keeps the default width")) {
      d.lineWidth = w;
      anyLineWidth_ = true;
    }
  }
}

void GraphmlReading::startKey(const Attributes& a) {
  Key key;
  const std::string id = a.text("id");
  if (id.empty()) return fail("a <key> without an id");
  // Without attr.name the id serves as the attribute's name.
  key.name = a.text(a.has("attr.name") ? "attr.name" : "id");
  const std::string_view kind = a.value("for");
  // A key without "for" applies to nodes and edges, but not to the graph.
  key.forNodes = kind.empty() || kind == "node" || kind == "all";
  key.forEdges = kind.empty() || kind == "edge" || kind == "all";
  key.forGraph = kind == "graph" || kind == "all";
  const std::string_view type = a.value("attr.type");
  // Tested before attr.type, so a key with yfiles.type is graphics whatever else it declares. A
  // type not listed below stays TEXT and is reported once the read is over.
  if (a.has("yfiles.type")) key.type = KeyType::GRAPHICS;
  else if (type == "int" || type == "long" || type == "float" || type == "double") key.type = KeyType::NUMBER;
  else if (type == "boolean") key.type = KeyType::BOOLEAN;
  else if (!type.empty() && type != "string") unknownTypes_.push_back(key.name + " (" + std::string(type) + ")");
  // A key declared again takes the place of the first (its <data> so far keep their column).
  auto stored = keys_.find(id);
  if (stored == keys_.end()) {
    stored = keys_.emplace(id, key).first;
    keyOrder_.push_back(&stored->second);
  } else {
    // Assigned in place, so pointers to this key stay right. Its column indexes return to
    // SIZE_MAX, and the next value looks its column up by name.
    stored->second = key;
  }
  key_ = &stored->second;
  keyDepth_ = depth_;
}

void GraphmlReading::startData(const Attributes& a) {
  const std::string_view keyRef = a.value("key");
  // The key of the last <data> is most often this one's too (or the one before it).
  if (lastKeys_[0].second == nullptr || keyRef != lastKeys_[0].first) std::swap(lastKeys_[0], lastKeys_[1]);
  // Slot 0 now holds the older key. If that does not match either, it is the one replaced, and the
  // latest key stays in slot 1. Data that alternates between two declared keys thus needs no map
  // lookup after the first of each.
  if (lastKeys_[0].second == nullptr || keyRef != lastKeys_[0].first) {
    auto found = keys_.find(std::string(keyRef));
    lastKeys_[0] = {std::string(keyRef), found != keys_.end() ? &found->second : nullptr};
    if (found == keys_.end()) lastKeys_[0].first.clear(); // not kept: a later <key> may declare it
  }
  key_ = lastKeys_[0].second;
  // An undeclared key is no error: its id becomes the attribute's name and its value is taken as
  // text.
  if (key_ == nullptr) dataKeyId_.assign(keyRef.data(), keyRef.size());
  if (key_ != nullptr && key_->type == KeyType::GRAPHICS) {
    // Graphics are read only inside a node or an edge; elsewhere there is no element to draw, so
    // the whole <data> is skipped.
    if (current_ != NONE) graphicsDepth_ = depth_;
    else skipDepth_ = depth_;
    return;
  }
  startCollecting(DATA);
}

// Stores the collected text of a <data> for the open node or edge. It runs at the end tag, when
// text_ is complete and key_ still is the key that startData found.
void GraphmlReading::endData() {
  const std::string& titleText = key_ != nullptr ? key_->name : dataKeyId_;
  if (current_ == NONE) {
    // Of the data outside nodes and edges, only the value called "name" is kept; it becomes the
    // graph's name.
    if (titleText == "name") graphName_ = text_;
    return;
  }
  std::string text = text_;
  if (key_ != nullptr && key_->type == KeyType::NUMBER) {
    double v;
    // The number is parsed just to check it; the column receives the text. A value that is not a
    // finite number ends the whole read.
    if (!internal::readFiniteNumber(text, v))
      return fail("the value '" + text.substr(0, 64) + "' of the numeric attribute '" + titleText + "' is not a number");
  } else if (key_ != nullptr && key_->type == KeyType::BOOLEAN) {
    // XML allows 1 and 0 for booleans, so both spellings are brought to one. Other text passes
    // unchanged.
    if (text == "1") text = "true";
    else if (text == "0") text = "false";
  }
  auto& columns = current_ == NODE ? nodeColumns_ : edgeColumns_;
  // The open element is already in its list, so currentIndex_ is below this count.
  const size_t count = current_ == NODE ? nodeIds_.size() : pending_.size();
  size_t* known = key_ == nullptr ? nullptr : current_ == NODE ? &key_->nodeColumn : &key_->edgeColumn;
  internal::AttributeColumn* column;
  // After its first value a key goes straight to its column. The index is remembered and not the
  // address, because adding another column may move the columns in memory.
  if (known != nullptr && *known != SIZE_MAX) {
    column = &columns.all()[*known];
  } else {
    column = &columns.column(titleText, count);
    if (known != nullptr) *known = static_cast<size_t>(column - columns.all().data());
  }
  column->setText(currentIndex_, std::move(text));
}

void GraphmlReading::startElement(const xmlChar* name, Attributes a) {
  // Counted before any early return, as endElement subtracts for each end tag; a return above this
  // line would put the remembered depths out of step.
  ++depth_;
  if (stopped() || skipDepth_ != 0 || collect_ != NOTHING) return; // skipped, or text collected across it
  // Inside a <key> nothing but its <default> matters; a <desc>, for example, is passed over.
  if (keyDepth_ != 0) {
    if (named(name, "default")) startCollecting(DEFAULT);
    return;
  }
  if (graphicsDepth_ != 0) return startGraphics(name, a);
  if (!sawRoot_) {
    if (!named(name, "graphml")) return fail("not a GraphML file (the root element is not <graphml>)");
    sawRoot_ = true;
  } else if (named(name, "key")) {
    startKey(a);
  } else if (named(name, "graph")) {
    // A graph inside a node, an edge or the open graph is counted for the warning and skipped with
    // everything in it. A second graph after the first has closed is an error instead.
    if (current_ != NONE || graphDepth_ > 0) {
      ++nestedGraphs_;
      skipDepth_ = depth_;
      return;
    }
    if (sawGraph_) return fail("a second <graph>; a file holds one graph");
    sawGraph_ = true;
    graphDepth_ = 1;
    // Anything but "undirected", a missing edgedefault included, counts as directed.
    directed_ = a.value("edgedefault") != "undirected";
  } else if (named(name, "node") && graphDepth_ > 0) {
    std::string id = a.text("id");
    if (id.empty()) return fail("a <node> without an id");
    // The number of nodes so far is the index the new node will get, so the id must be entered
    // before it is pushed onto nodeIds_. A failed insert means the id was there already.
    if (!indexOfNode_.emplace(id, static_cast<unsigned int>(nodeIds_.size())).second)
      return fail("the node id '" + id + "' is used twice");
    currentIndex_ = nodeIds_.size();
    nodeIds_.push_back(std::move(id));
    current_ = NODE;
  } else if (named(name, "edge") && graphDepth_ > 0) {
    const std::string_view source = a.value("source"), target = a.value("target");
    if (source.empty() || target.empty()) return fail("an <edge> without a source or a target");
    // The map is searched by std::string; reusing these two saves an allocation for most edges
    // with longer ids.
    sourceText_.assign(source.data(), source.size());
    targetText_.assign(target.data(), target.size());
    auto s = indexOfNode_.find(sourceText_), t = indexOfNode_.find(targetText_);
    PendingEdge e{s != indexOfNode_.end() ? s->second : PendingEdge::NO_NODE,
                  t != indexOfNode_.end() ? t->second : PendingEdge::NO_NODE, line(), static_cast<char>(directed_)};
    // pending_.size() is the index this edge gets when it is pushed below, so nothing may be added
    // to pending_ in between. An end that is known leaves an empty string.
    if (e.source == PendingEdge::NO_NODE || e.target == PendingEdge::NO_NODE)
      forward_.push_back(ForwardEnds{pending_.size(), e.source == PendingEdge::NO_NODE ? sourceText_ : std::string(),
                                     e.target == PendingEdge::NO_NODE ? targetText_ : std::string()});
    if (a.has("directed")) {
      const std::string_view d = a.value("directed");
      if (d == "true" || d == "1") e.directed = 1;
      else if (d == "false" || d == "0") e.directed = 0;
      else return fail("directed=\"" + std::string(d) + "\" is neither true nor false");
    }
    currentIndex_ = pending_.size();
    pending_.push_back(e);
    current_ = EDGE;
  } else if (named(name, "hyperedge")) {
    ++hyperedges_;
    skipDepth_ = depth_;
  } else if (named(name, "port")) {
    ++ports_;
    skipDepth_ = depth_;
  } else if (named(name, "data")) {
    startData(a);
  }
}

void GraphmlReading::endElement() {
  // Keeps the depth of the element that is ending while the member already returns to its
  // parent's.
  const int depth = depth_--;
  if (stopped()) return;
  // The tests follow the order of those in startElement. Skipping ends only at the element that
  // began it; the end tags within it are ignored.
  if (skipDepth_ != 0) {
    if (depth == skipDepth_) skipDepth_ = 0;
    return;
  }
  if (collect_ != NOTHING) {
    // The end of a child inside the collected element; its text has been added and collecting goes
    // on.
    if (depth != collectDepth_) return;
    const Collect what = collect_;
    // Cleared before the text is used, so the next start tag is handled normally again. For a
    // label, graphicsDepth_ is still set and the remaining graphics are read as before.
    collect_ = NOTHING;
    if (what == DEFAULT) {
      key_->defaultValue = text_;
      key_->hasDefault = true;
    } else if (what == LABEL) {
      Drawn& d = drawnOf(current_ == NODE ? nodeDrawn_ : edgeDrawn_);
      d.label = trimmed(text_);
      d.hasLabel = true;
    } else {
      endData();
    }
    return;
  }
  if (keyDepth_ != 0) {
    if (depth == keyDepth_) keyDepth_ = 0;
    return;
  }
  if (graphicsDepth_ != 0) {
    if (depth == graphicsDepth_) graphicsDepth_ = 0;
    return;
  }
  const xmlChar* name = ctxt_->name; // the element ending
  if (name == nullptr) return;
  if (named(name, "node") || named(name, "edge")) current_ = NONE;
  else if (named(name, "graph")) graphDepth_ = 0;
}

// _private must point at the reading before parsing starts, since the callbacks do not test it.
GraphmlReading& readingOf(void* ctx) {
  return *static_cast<GraphmlReading*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void onStartElement(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes) {
  readingOf(ctx).startElement(localName, Attributes{attributes, attributeCount});
}
void onEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { readingOf(ctx).endElement(); }
void onCharacters(void* ctx, const xmlChar* text, int length) { readingOf(ctx).characters(text, length); }

// Entities declared in the file's own DTD are expanded (within libxml2's limits on expansion);
// one naming another file is refused rather than read.
xmlEntityPtr onGetEntity(void* ctx, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  // The file's own declarations come first, then XML's built-in ones such as &amp;.
  xmlEntityPtr entity = ctxt->myDoc != nullptr ? xmlGetDocEntity(ctxt->myDoc, name) : nullptr;
  if (entity == nullptr) entity = xmlGetPredefinedEntity(name);
  // Only entities whose text is in the document itself or built into XML pass; the external and
  // unparsed kinds stop the read.
  if (entity != nullptr && entity->etype != XML_INTERNAL_GENERAL_ENTITY && entity->etype != XML_INTERNAL_PREDEFINED_ENTITY) {
    readingOf(ctx).refuse(name);
    return nullptr;
  }
  return entity;
}
xmlEntityPtr onGetParameterEntity(void* ctx, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  xmlEntityPtr entity = ctxt->myDoc != nullptr ? xmlGetParameterEntity(ctxt->myDoc, name) : nullptr;
  if (entity != nullptr && entity->etype != XML_INTERNAL_PARAMETER_ENTITY) {
    readingOf(ctx).refuse(name);
    return nullptr;
  }
  return entity;
}
// Returning null gives the parser no input to open, whatever external identifier is asked for.
xmlParserInputPtr onResolveEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }

// libxml2's first fatal error is the read's; warnings and namespace slips are not printed.
void onError(void* ctx, xmlErrorPtr error) {
  // Errors that libxml2 can recover from do not fail the read.
  if (error == nullptr || error->level != XML_ERR_FATAL) return;
  readingOf(ctx).parseError(ctx, error->message, error->line);
}

} // namespace

Graph* importGraphml(const std::string& bytes, const std::string& sourceName, std::string& errorMessage,
                     GraphFileInfo& info) {
  // Returns nullptr so that a caller can set the message and leave in one statement.
  auto failAt = [&](long line, const std::string& message) {
    errorMessage = sourceName + ":" + std::to_string(line) + ": " + message;
    return nullptr;
  };
  // libxml2 takes the length as an int, so a longer buffer could not be passed on whole.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return failAt(1, "larger than 2 GiB; libxml2 reads no more in one piece");
  if (bytes.empty()) return failAt(1, "the file is empty; not a GraphML file");
  xmlInitParser();
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(
      xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())), [](xmlParserCtxtPtr c) {
        // xmlFreeParserCtxt does not free the document that holds the entity declarations, so it
        // goes first.
        if (c->myDoc != nullptr) xmlFreeDoc(c->myDoc);
        c->myDoc = nullptr;
        xmlFreeParserCtxt(c);
      });
  if (!ctxt) return failAt(1, "out of memory");
  // The entities the file declares are expanded in place; no network, no DTD fetched, no
  // external entity, and libxml2's own limits (no "huge" documents) against expansion bombs.
  xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
  // Only some of libxml2's handlers are replaced. Those that start the document and record entity
  // declarations stay, as they fill myDoc, where onGetEntity looks; those that would build a tree
  // of elements are the ones taken over.
  xmlSAXHandler* sax = ctxt->sax;
  sax->startElementNs = onStartElement;
  sax->endElementNs = onEndElement;
  sax->startElement = nullptr;
  sax->endElement = nullptr;
  sax->characters = onCharacters;
  sax->cdataBlock = onCharacters;
  // White space counts as text too, so a value made of blanks is not lost.
  sax->ignorableWhitespace = onCharacters;
  sax->comment = nullptr;
  sax->processingInstruction = nullptr;
  sax->reference = nullptr;
  sax->getEntity = onGetEntity;
  sax->getParameterEntity = onGetParameterEntity;
  sax->resolveEntity = onResolveEntity;
  sax->externalSubset = nullptr;
  sax->warning = nullptr;
  sax->error = nullptr;
  sax->fatalError = nullptr;
  sax->serror = onError;
  // Uses the context without owning it. Its address goes into the context on the next line, so it
  // must stay in place while parsing runs.
  GraphmlReading r(ctxt.get(), sourceName);
  ctxt->_private = &r;
  xmlParseDocument(ctxt.get());
  // The result of xmlParseDocument is not used; the recorded message is tested first because it
  // says more than the wellFormed flag.
  if (!r.error_.empty()) return failAt(r.errorLine_, r.error_);
  // Taken while the context still exists, for failures that belong to the file as a whole.
  const long endLine = xmlSAX2GetLineNumber(ctxt.get());
  if (!ctxt->wellFormed) return failAt(endLine, "malformed XML");
  // The parser is no longer needed and its memory is given back before the graph is built. From
  // here on `r` holds a dangling context pointer, so none of its methods that ask for a line or
  // stop the parser may be called.
  ctxt.reset();

  auto& nodeIds = r.nodeIds_;
  auto& indexOfNode = r.indexOfNode_;
  auto& pending = r.pending_;
  auto& forward = r.forward_;
  auto& nodeColumns = r.nodeColumns_;
  auto& edgeColumns = r.edgeColumns_;
  auto& nodeDrawn = r.nodeDrawn_;
  auto& edgeDrawn = r.edgeDrawn_;
  const auto& unknownTypes = r.unknownTypes_;
  const bool directed = r.directed_;
  const bool anyGeometry = r.anyGeometry_, anyColor = r.anyColor_, anyEdgeColor = r.anyEdgeColor_,
             anyLineWidth = r.anyLineWidth_;
  const unsigned long hyperedges = r.hyperedges_, ports = r.ports_, nestedGraphs = r.nestedGraphs_;
  const std::string& graphName = r.graphName_;
  auto fail = [&](const std::string& message) { return failAt(endLine, message); };
  const bool sawRoot = r.sawRoot_, sawGraph = r.sawGraph_;
  if (!sawRoot) return fail("not a GraphML file (no <graphml> element)");
  if (!sawGraph) return fail("no <graph> in the file");
  if (!unknownTypes.empty()) {
    std::string list;
    for (const std::string& t : unknownTypes) list += (list.empty() ? "" : ", ") + t;
    qWarning("%s: attributes of types this reader does not know are read as text: %s", sourceName.c_str(), list.c_str());
  }
  if (hyperedges + ports + nestedGraphs > 0)
    qWarning("%s: not kept: %lu hyperedges, %lu ports, %lu nested graphs", sourceName.c_str(), hyperedges, ports,
             nestedGraphs);

  std::vector<std::pair<unsigned int, unsigned int>> ends;
  ends.reserve(pending.size());
  std::vector<char> edgeDirected;
  edgeDirected.reserve(pending.size());
  // With the whole file read, the ends that were unknown at their edge can be looked up. An id
  // still missing fails with the line of its edge.
  for (const ForwardEnds& f : forward) {
    PendingEdge& e = pending[f.edge];
    if (e.source == PendingEdge::NO_NODE) {
      auto s = indexOfNode.find(f.source);
      if (s == indexOfNode.end()) return failAt(e.line, "an edge from the unknown node '" + f.source + "'");
      e.source = s->second;
    }
    if (e.target == PendingEdge::NO_NODE) {
      auto t = indexOfNode.find(f.target);
      if (t == indexOfNode.end()) return failAt(e.line, "an edge to the unknown node '" + f.target + "'");
      e.target = t->second;
    }
  }
  for (const PendingEdge& e : pending) {
    ends.emplace_back(e.source, e.target);
    edgeDirected.push_back(e.directed);
  }
  pending = {};
  forward = {};

  std::unique_ptr<Graph> graph(newGraph());
  graph->setName(graphName);
  std::vector<node> nodes;
  std::vector<edge> edges;
  // Fills `nodes` and `edges` in file order, so position i matches nodeIds[i] and the i-th edge
  // read. The columns and drawings below depend on that.
  internal::addIndexedElements(graph.get(), nodeIds.size(), ends, nodes, edges);
  auto* names = graph->getLocalProperty<StringProperty>("name");
  for (size_t i = 0; i < nodes.size(); ++i) names->setNodeValue(nodes[i], nodeIds[i]);

  // Declared keys: their type, and their <default> where an element gives no value.
  auto declare = [&](internal::AttributeColumns& columns, bool forNodes, size_t count) {
    // Goes through keyOrder_ and not keys_, whose order is unspecified, so the result does not
    // depend on hashing.
    for (const Key* key : r.keyOrder_) {
      const Key& k = *key;
      if (k.type == KeyType::GRAPHICS || !(forNodes ? k.forNodes : k.forEdges)) continue;
      if (k.hasDefault) {
        internal::AttributeColumn& c = columns.column(k.name, count);
        for (size_t i = 0; i < count; ++i)
          if (!c.present[i]) c.setText(i, k.defaultValue);
      }
    }
    for (internal::AttributeColumn& c : columns.all())
      for (const Key* key : r.keyOrder_)
        if (const Key& k = *key; k.name == c.name && (forNodes ? k.forNodes : k.forEdges)) {
          if (k.type == KeyType::TEXT) c.typedText = true;
          if (k.type == KeyType::BOOLEAN) c.typedBoolean = true;
        }
  };
  // A column was sized for the elements known when it was last used, so it may be shorter than the
  // final count. It must be extended before `declare` tests present[i] for all of them.
  nodeColumns.resize(nodes.size());
  edgeColumns.resize(edges.size());
  declare(nodeColumns, true, nodes.size());
  declare(edgeColumns, false, edges.size());
  const bool allUndirected = !edgeDirected.empty() && std::none_of(edgeDirected.begin(), edgeDirected.end(), [](char d) { return d != 0; });
  // Without edges the graph's edgedefault decides. With edges, all undirected gives false and all
  // directed gives true; a mix follows edgedefault. Three edges of which one says directed="true"
  // thus make an undirected graph under edgedefault="undirected" and a directed one otherwise.
  const bool graphDirected = edgeDirected.empty() ? directed : !allUndirected && (directed || std::all_of(edgeDirected.begin(), edgeDirected.end(), [](char d) { return d != 0; }));
  // Comes before the file's columns and yEd graphics, which put their own values on top.
  internal::setDefaultDrawing(graph.get());
  internal::setEdgeHeads(graph.get(), graphDirected, edges, edgeDirected);
  internal::storeColumns(graph.get(), nodes, edges, nodeColumns.all(), edgeColumns.all(), sourceName);

  // Records which drawing roles the yEd graphics supplied, for applyDrawingRoles below.
  internal::RolesGiven given;
  if (anyGeometry) {
    // yEd: the top-left corner in screen coordinates (y down); the drawing takes centres, y up.
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    auto* sizes = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
    // nodeDrawn may be shorter than `nodes`, as it stops at the last node with graphics, so its
    // own size bounds the loop.
    for (size_t i = 0; i < nodeDrawn.size(); ++i) {
      const Drawn& d = nodeDrawn[i];
      if (!d.hasGeometry) continue;
      // A box at x 100, y 50 with width 30 and height 20 has its centre at (115, -60).
      layout->setNodeValue(nodes[i], Coord(static_cast<float>(d.x + d.width / 2), static_cast<float>(-(d.y + d.height / 2)), 0.f));
      // A box without area still gives a position, but the node keeps its default size. The third
      // dimension is the smaller side, 20 for a box of 30 by 20.
      if (d.width > 0 && d.height > 0)
        sizes->setNodeValue(nodes[i], Size(static_cast<float>(d.width), static_cast<float>(d.height),
                                           static_cast<float>(std::min(d.width, d.height))));
    }
    given.layout = given.size = true;
  }
  if (anyColor || anyEdgeColor) {
    auto* colors = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
    for (size_t i = 0; i < nodeDrawn.size(); ++i)
      if (nodeDrawn[i].hasColor) colors->setNodeValue(nodes[i], nodeDrawn[i].color);
    for (size_t i = 0; i < edgeDrawn.size(); ++i)
      if (edgeDrawn[i].hasColor) colors->setEdgeValue(edges[i], edgeDrawn[i].color);
    // Edge colours alone do not mark the role as given; only a node's colour does.
    given.color = anyColor;
  }
  if (anyLineWidth) {
    auto* penWidths = graph->getLocalProperty<DoubleProperty>(propertyNames::PEN_WIDTH);
    // Must come before the loop: it sets the width of edges without one of their own, and run
    // later it would overwrite the values from the file.
    penWidths->setAllEdgeValue(1.0);
    for (size_t i = 0; i < edgeDrawn.size(); ++i)
      if (edgeDrawn[i].lineWidth > 0) penWidths->setEdgeValue(edges[i], edgeDrawn[i].lineWidth);
  }
  info.directed = graphDirected;
  info.hasPositions = internal::applyDrawingRoles(graph.get(), given, sourceName);
  // yEd's label is the node's label unless a "label" attribute says otherwise.
  if (!graph->existProperty("label")) {
    auto* labels = graph->getLocalProperty<StringProperty>(propertyNames::LABEL);
    for (size_t i = 0; i < nodeDrawn.size(); ++i)
      if (nodeDrawn[i].hasLabel) labels->setNodeValue(nodes[i], nodeDrawn[i].label);
  }
  // Ownership passes to the caller here; a return before this point frees the graph.
  return graph.release();
}

} // namespace zvr
