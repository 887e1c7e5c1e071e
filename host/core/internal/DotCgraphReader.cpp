#include "host/core/internal/DotCgraphReader.h"

#include "host/core/internal/GraphvizSession.h"

#include <graphviz/cgraph.h>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zvr {
namespace internal {

namespace {

/// Feeds the parser from memory one line at a time (as it reads a file), counting the lines
/// handed over, so that what follows the first graph can be located.
struct LineReader {
  const std::string* text = nullptr;
  size_t offset = 0;
  unsigned int linesGiven = 0;

  static int read(void* channel, char* buffer, int size) {
    auto* self = static_cast<LineReader*>(channel);
    const std::string& text = *self->text;
    if (self->offset >= text.size() || size <= 1) return 0;
    size_t end = text.find('\n', self->offset);
    end = end == std::string::npos ? text.size() : end + 1;
    end = std::min(end, self->offset + static_cast<size_t>(size - 1));
    const size_t count = end - self->offset;
    std::memcpy(buffer, text.data() + self->offset, count);
    if (text[end - 1] == '\n') ++self->linesGiven;
    self->offset = end;
    return static_cast<int>(count);
  }
};

std::string failure(const std::string& sourceName, const GraphvizSession& session) {
  std::string error = session.firstError();
  if (error.empty()) return sourceName + ": no graph in the file";
  return graphvizMessageWithFile(sourceName, error);
}

template <class OBJECT>
bool bySequence(OBJECT* a, OBJECT* b) {
  return AGSEQ(a) < AGSEQ(b);
}

void copyValues(DotDocument& doc, Agraph_t* g, DotDocument::Kind kind, int cgraphKind, const std::vector<void*>& objects) {
  for (Agsym_t* sym = agnxtattr(g, cgraphKind, nullptr); sym != nullptr; sym = agnxtattr(g, cgraphKind, sym)) {
    const int column = doc.declareAttribute(kind, sym->name);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const char* text = agxget(objects[i], sym);
      if (text == nullptr || *text == '\0') continue;
      const DotDocument::TextId id = doc.copyText(text);
      if (aghtmlstr(const_cast<char*>(text))) doc.markHtml(id);
      doc.setValue(kind, column, static_cast<std::uint32_t>(i), id);
    }
  }
}

void fill(DotDocument& doc, Agraph_t* g) {
  doc.strict = agisstrict(g) != 0;
  doc.directed = agisdirected(g) != 0;
  doc.name = agnameof(g) ? agnameof(g) : "";

  std::vector<Agnode_t*> nodes;
  for (Agnode_t* n = agfstnode(g); n != nullptr; n = agnxtnode(g, n)) nodes.push_back(n);
  std::sort(nodes.begin(), nodes.end(), bySequence<Agnode_t>);
  absl::flat_hash_map<Agnode_t*, std::uint32_t> index;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    index[nodes[i]] = static_cast<std::uint32_t>(i);
    doc.nodeNames.push_back(doc.copyText(agnameof(nodes[i])));
  }
  std::vector<Agedge_t*> edges;
  for (Agnode_t* n : nodes)
    for (Agedge_t* e = agfstout(g, n); e != nullptr; e = agnxtout(g, e)) edges.push_back(e);
  std::stable_sort(edges.begin(), edges.end(), bySequence<Agedge_t>);
  bool keys = false;
  for (Agedge_t* e : edges) {
    doc.edges.push_back(DotDocument::Edge{index[agtail(e)], index[aghead(e)]});
    keys = keys || agnameof(e) != nullptr;
  }
  if (keys)
    for (Agedge_t* e : edges) doc.edgeKeys.push_back(agnameof(e) ? doc.copyText(agnameof(e)) : DotDocument::NO_TEXT);

  // Subgraphs in their order of creation, each after its parent.
  std::vector<Agraph_t*> subgraphs;
  std::vector<Agraph_t*> open{g};
  while (!open.empty()) {
    Agraph_t* s = open.back();
    open.pop_back();
    for (Agraph_t* c = agfstsubg(s); c != nullptr; c = agnxtsubg(c)) {
      subgraphs.push_back(c);
      open.push_back(c);
    }
  }
  std::sort(subgraphs.begin(), subgraphs.end(), bySequence<Agraph_t>);
  absl::flat_hash_map<Agraph_t*, int> subgraphIndex{{g, 0}};
  for (std::size_t i = 0; i < subgraphs.size(); ++i) subgraphIndex[subgraphs[i]] = static_cast<int>(i + 1);
  for (Agraph_t* s : subgraphs) {
    DotDocument::Subgraph sub;
    const char* name = agnameof(s);
    sub.name = name != nullptr && name[0] != '%' ? doc.copyText(name) : DotDocument::NO_TEXT;
    sub.parent = subgraphIndex[agparent(s)];
    for (Agnode_t* n = agfstnode(s); n != nullptr; n = agnxtnode(s, n)) sub.nodes.push_back(index[n]);
    doc.subgraphs.push_back(std::move(sub));
  }

  std::vector<void*> objects(nodes.begin(), nodes.end());
  copyValues(doc, g, DotDocument::NODE, AGNODE, objects);
  objects.assign(edges.begin(), edges.end());
  copyValues(doc, g, DotDocument::EDGE, AGEDGE, objects);
  objects.assign(1, g);
  for (Agraph_t* s : subgraphs) objects.push_back(s);
  copyValues(doc, g, DotDocument::GRAPH, AGRAPH, objects);
}

/// Graphviz's scanner keeps its state between reads: a text that ends inside a quoted string, an
/// HTML string or a comment leaves it there, and the next text would be read from inside it. This
/// text brings it back from any of those: the '>'s close an HTML string however deeply nested (and
/// are tokens or text elsewhere), "*/" a comment, and '"' a quoted string, while outside one the
/// "//" makes the quote part of a line comment.
void resetScanner(const std::string& text, Agdisc_t& discipline, LineReader& reader) {
  std::string reset(static_cast<std::size_t>(std::count(text.begin(), text.end(), '<')) + 1, '>');
  reset += "\n*///\"\n";
  reader.text = &reset;
  reader.offset = 0;
  while (Agraph_t* rest = agread(&reader, &discipline)) agclose(rest);
  // Even when this ended in an error: its last line leaves the scanner outside any token.
}

} // namespace

bool DotCgraphReader::read(const std::string& input, const std::string& sourceName, DotDocument& document,
                           std::string& errorMessage) {
  std::string text = input;
  GraphvizSession session;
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
  struct Reset {
    const std::string& text;
    Agdisc_t& discipline;
    LineReader& reader;
    ~Reset() { resetScanner(text, discipline, reader); }
  } reset{text, discipline, reader};
  agreadline(1);
  Agraph_t* g = agread(&reader, &discipline);
  if (g == nullptr || !session.firstError().empty()) {
    if (g != nullptr) {
      agclose(g);
      drain();
    }
    errorMessage = failure(sourceName, session);
    return false;
  }
  Agraph_t* next = agread(&reader, &discipline);
  if (next != nullptr || !session.firstError().empty()) {
    if (next != nullptr) {
      agclose(next);
      drain();
      errorMessage = sourceName + ": a second graph after the first; a file holds one graph";
    } else {
      errorMessage = failure(sourceName, session);
    }
    agclose(g);
    return false;
  }
  fill(document, g);
  agclose(g);
  return true;
}

} // namespace internal
} // namespace zvr
