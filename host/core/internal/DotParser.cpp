#include "host/core/internal/DotParser.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace zvr {
namespace internal {

namespace {

using TextId = DotDocument::TextId;

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

enum class TokenType {
  END, // the end of the text, a '\0' or an '@' (Graphviz's own end mark)
  ID,
  QUOTED, // "..." (value already decoded)
  HTML,   // <...>
  EDGE_OP,
  PUNCT, // any other single character (or a misplaced "->" / "--", as '-')
  STRICT,
  GRAPH,
  DIGRAPH,
  NODE,
  EDGE,
  SUBGRAPH
};

struct Token {
  TokenType type = TokenType::END;
  char punct = 0;
  unsigned int line = 1;
  // The text: a slice of the source, or (when `copied`) the parser's scratch buffer.
  std::size_t offset = 0, size = 0;
  bool copied = false;
  // Where the text after it starts (for a parser that carries on from it).
  const char* after = nullptr;
  unsigned int afterLine = 1;
  // For END: the text ended inside a quoted (1) or HTML (2) string, opened in `line`. Graphviz
  // takes that as the end of the text: an error only where the graph is not complete.
  int unclosed = 0;
};

/// A name or value read but not yet kept: a slice of the source or a text built aside.
struct Atom {
  std::size_t offset = 0, size = 0;
  bool copied = false;
  bool html = false; // written as <...>
  std::string built; // when copied
};

class Failure {}; // thrown inside the parser only, caught in parse()

class Parser {
public:
  Parser(DotDocument& doc, const std::string& sourceName)
      : doc(doc), sourceName(sourceName), src(doc.source().data()), end(src + doc.source().size()),
        nodeIndex(0, NodeNameHash{&names}, NodeNameEq{&names}) {
    p = src;
  }

  bool run(std::string& errorMessage) {
    try {
      next();
      if (token.type == TokenType::END) fail(0, "no graph in the file");
      parseGraph(true);
      if (token.type != TokenType::END) {
        // Graphviz would read a second graph here: a well-formed one is refused as such, any
        // other text as the syntax error it is.
        const unsigned int line = token.line;
        // Graphviz starts each graph afresh: its own keyword decides its edge operator.
        digraphSeen = token.type == TokenType::DIGRAPH;
        graphSeen = token.type == TokenType::GRAPH;
        dropLookahead(); // lexed under the first graph's edge operator
        parseGraph(false);
        fail(line, "a second graph after the first; a file holds one graph");
      }
      return true;
    } catch (const Failure&) {
      errorMessage = message;
      return false;
    }
  }

private:
  // ---- errors ----
  [[noreturn]] void fail(unsigned int line, const std::string& what) {
    message = sourceName + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what;
    throw Failure();
  }
  [[noreturn]] void syntaxError() {
    std::string near;
    switch (token.type) {
    case TokenType::END:
      if (token.unclosed == 1) fail(token.line, "syntax error: a quoted string is not closed");
      if (token.unclosed == 2) fail(token.line, "syntax error: an HTML string is not closed (a '>' is missing)");
      fail(token.line, "syntax error near the end of the text");
    case TokenType::PUNCT: near.assign(1, token.punct); break;
    case TokenType::EDGE_OP: near = doc.directed ? "->" : "--"; break;
    default: near = std::string(tokenText()); break;
    }
    if (near.size() > 40) near = near.substr(0, 40) + "...";
    std::string shown;
    for (char c : near) shown += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    fail(token.line, "syntax error near '" + shown + "'");
  }

  // ---- lexer ----
  std::string_view tokenText() const {
    return token.copied ? std::string_view(scratch.data() + token.offset, token.size)
                        : std::string_view(src + token.offset, token.size);
  }

  void skipBlanks() {
    for (;;) {
      if (p == end) return;
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c == ' ' || c == '\t' || c == '\r') {
        ++p;
      } else if (c == '\n') {
        ++line;
        ++p;
      } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        p = nl ? static_cast<const char*>(nl) : end;
      } else if (c == '/' && p + 1 < end && p[1] == '*') {
        const char* q = p + 2;
        for (;;) {
          if (q + 1 >= end) {
            // Unclosed: the comment runs to the end.
            for (; q < end; ++q) line += *q == '\n';
            p = end;
            return;
          }
          if (*q == '*' && q[1] == '/') break;
          line += *q == '\n';
          ++q;
        }
        p = q + 2;
      } else if (c == 0xEF && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBB &&
                 static_cast<unsigned char>(p[2]) == 0xBF &&
                 (end - p == 3 || !(isLetter(static_cast<unsigned char>(p[3])) || isDigit(static_cast<unsigned char>(p[3]))))) {
        p += 3; // a byte-order mark on its own is a blank
      } else {
        return;
      }
    }
  }

  static bool sameWord(const char* text, std::size_t size, const char* keyword) {
    if (std::strlen(keyword) != size) return false;
    for (std::size_t i = 0; i < size; ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != keyword[i]) return false;
    }
    return true;
  }

  /// Moves on to the next token. The lexer runs LOOKAHEAD tokens ahead of the parser so that the
  /// slots of the node names it meets are fetched from memory well before they are looked up
  /// (the lookups, most of them cache misses, are what a large file's parse waits for).
  void next() {
    while (aheadCount < LOOKAHEAD && !(aheadCount > 0 && lastAheadEnded)) lexAhead();
    token = ahead[aheadFirst];
    if (token.copied) scratch.swap(aheadText[aheadFirst]);
    aheadFirst = (aheadFirst + 1) % LOOKAHEAD;
    --aheadCount;
  }

  void lexAhead() {
    const std::size_t slot = (aheadFirst + aheadCount) % LOOKAHEAD;
    Token& t = ahead[slot];
    lex(t, aheadText[slot]);
    t.after = p;
    t.afterLine = line;
    ++aheadCount;
    lastAheadEnded = t.type == TokenType::END;
    // Outside attribute lists and not after '=', an ID or a plain quoted string is most likely a
    // node name.
    if (t.type == TokenType::PUNCT) {
      if (t.punct == '[') inAttributeList = true;
      else if (t.punct == ']') inAttributeList = false;
    } else if ((t.type == TokenType::ID || (t.type == TokenType::QUOTED && !t.copied)) && !inAttributeList && !afterEquals) {
      nodeIndex.prefetch(std::string_view(src + t.offset, t.size));
    }
    afterEquals = t.type == TokenType::PUNCT && t.punct == '=';
  }

  /// Drops the tokens read ahead: the lexer carries on after the current token.
  void dropLookahead() {
    p = token.after;
    line = token.afterLine;
    aheadCount = 0;
    lastAheadEnded = false;
  }

  /// Cuts the token at `p` into `t` (its decoded text, when it has one of its own, into `text`).
  void lex(Token& t, std::string& text) {
    skipBlanks();
    t = Token();
    t.line = line;
    if (p == end || *p == '\0' || *p == '@') {
      t.type = TokenType::END;
      return;
    }
    const char* start = p;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (isLetter(c)) {
      ++p;
      while (p < end && (isLetter(static_cast<unsigned char>(*p)) || isDigit(static_cast<unsigned char>(*p)))) ++p;
      t.type = TokenType::ID;
      t.offset = static_cast<std::size_t>(start - src);
      t.size = static_cast<std::size_t>(p - start);
      const std::size_t n = t.size;
      const char first = static_cast<char>(c | 0x20); // lower case for letters
      if (n >= 4 && n <= 8 && (first == 'n' || first == 'e' || first == 'g' || first == 'd' || first == 's')) {
        if (sameWord(start, n, "node")) t.type = TokenType::NODE;
        else if (sameWord(start, n, "edge")) t.type = TokenType::EDGE;
        else if (sameWord(start, n, "graph")) {
          t.type = TokenType::GRAPH;
          if (!graphSeen && !digraphSeen) graphSeen = true;
        } else if (sameWord(start, n, "digraph")) {
          t.type = TokenType::DIGRAPH;
          if (!graphSeen && !digraphSeen) digraphSeen = true;
        } else if (sameWord(start, n, "strict")) t.type = TokenType::STRICT;
        else if (sameWord(start, n, "subgraph")) t.type = TokenType::SUBGRAPH;
      }
      return;
    }
    if (c == '-' && p + 1 < end && (p[1] == '>' || p[1] == '-')) {
      const bool arrow = p[1] == '>';
      p += 2;
      if ((arrow && digraphSeen) || (!arrow && graphSeen)) {
        t.type = TokenType::EDGE_OP;
      } else {
        t.type = TokenType::PUNCT;
        t.punct = '-';
      }
      return;
    }
    if (isDigit(c) || ((c == '-' || c == '.') && p + 1 < end)) {
      // A numeral: -?(D+(.D*)?|.D+); what follows it (a letter, a second '.') starts the next t.
      const char* q = p;
      if (*q == '-') ++q;
      const char* digits = q;
      while (q < end && isDigit(static_cast<unsigned char>(*q))) ++q;
      bool number = false;
      if (q > digits) {
        number = true;
        if (q < end && *q == '.') {
          ++q;
          while (q < end && isDigit(static_cast<unsigned char>(*q))) ++q;
        }
      } else if (q < end && *q == '.' && q + 1 < end && isDigit(static_cast<unsigned char>(q[1]))) {
        number = true;
        ++q;
        while (q < end && isDigit(static_cast<unsigned char>(*q))) ++q;
      }
      if (number) {
        p = q;
        t.type = TokenType::ID;
        t.offset = static_cast<std::size_t>(start - src);
        t.size = static_cast<std::size_t>(p - start);
        return;
      }
    }
    if (c == '"') {
      lexQuoted(t, text);
      return;
    }
    if (c == '<') {
      lexHtml(t, text);
      return;
    }
    ++p;
    t.type = TokenType::PUNCT;
    t.punct = static_cast<char>(c);
  }

  /// Appends a run of a string's text as Graphviz's scanner does: up to its first '\0' (it keeps
  /// strings as C strings).
  static void appendRun(std::string& text, const char* begin, const char* stop) {
    const void* nul = std::memchr(begin, '\0', static_cast<std::size_t>(stop - begin));
    text.append(begin, nul ? static_cast<const char*>(nul) : stop);
  }

  void endInsideString(Token& t, unsigned int startLine, int kind) {
    t.type = TokenType::END;
    t.unclosed = kind;
    t.line = startLine;
    p = end;
  }

  void lexQuoted(Token& t, std::string& text) {
    const unsigned int startLine = line;
    const char* begin = ++p;
    bool plain = true; // no backslash, no '\0': the text is the slice itself
    const char* q = begin;
    for (;; ++q) {
      if (q >= end) {
        endInsideString(t, startLine, 1);
        return;
      }
      if (*q == '"') break;
      if (*q == '\\') {
        plain = false;
        if (q + 1 < end) ++q; // the escaped character (a quote does not close the string)
      }
      if (*q == '\n') ++line;
      else if (*q == '\0') plain = false;
    }
    t.type = TokenType::QUOTED;
    if (plain && !(q - begin == 1 && *begin == '\n')) {
      t.offset = static_cast<std::size_t>(begin - src);
      t.size = static_cast<std::size_t>(q - begin);
      p = q + 1;
      return;
    }
    // The scanner's rules one by one: \" a quote, \\ two backslashes, backslash-newline nothing,
    // another backslash itself, a run of other characters (a newline alone between two of those
    // counts as no text).
    t.copied = true;
    text.clear(); // only the current token's text lives there
    t.offset = 0;
    for (const char* r = begin; r < q;) {
      if (*r == '\\') {
        const char after = r + 1 < q ? r[1] : '\0';
        if (r + 1 < q && after == '"') text += '"', r += 2;
        else if (r + 1 < q && after == '\\') text += "\\\\", r += 2;
        else if (r + 1 < q && after == '\n') r += 2;
        else text += '\\', r += 1;
        continue;
      }
      const char* run = r;
      while (r < q && *r != '\\') ++r;
      if (!(r - run == 1 && *run == '\n')) appendRun(text, run, r);
    }
    t.size = text.size();
    p = q + 1;
  }

  void lexHtml(Token& t, std::string& text) {
    const unsigned int startLine = line;
    const char* begin = ++p;
    int depth = 1;
    bool plain = true;
    const char* q = begin;
    for (;; ++q) {
      if (q >= end) {
        endInsideString(t, startLine, 2);
        return;
      }
      if (*q == '<') ++depth;
      else if (*q == '>' && --depth == 0) break;
      else if (*q == '\n') ++line;
      else if (*q == '\0') plain = false;
    }
    t.type = TokenType::HTML;
    if (plain) {
      t.offset = static_cast<std::size_t>(begin - src);
      t.size = static_cast<std::size_t>(q - begin);
    } else {
      // Runs between brackets and newlines, each up to its '\0', as the scanner keeps them.
      t.copied = true;
      text.clear();
      t.offset = 0;
      for (const char* r = begin; r < q;) {
        if (*r == '<' || *r == '>' || *r == '\n') {
          text += *r++;
          continue;
        }
        const char* run = r;
        while (r < q && *r != '<' && *r != '>' && *r != '\n') ++r;
        appendRun(text, run, r);
      }
      t.size = text.size();
    }
    p = q + 1;
  }

  bool atPunct(char c) const { return token.type == TokenType::PUNCT && token.punct == c; }
  void expectPunct(char c) {
    if (!atPunct(c)) syntaxError();
    next();
  }
  bool atAtom() const {
    return token.type == TokenType::ID || token.type == TokenType::QUOTED || token.type == TokenType::HTML;
  }

  /// An ID, or quoted strings joined by '+'.
  void readAtom(Atom& atom) {
    if (!atAtom()) syntaxError();
    const bool quoted = token.type != TokenType::ID;
    atom.html = token.type == TokenType::HTML;
    atom.copied = token.copied;
    atom.offset = token.offset;
    atom.size = token.size;
    atom.built.clear();
    if (atom.copied) atom.built.assign(tokenText());
    next();
    if (!quoted) return;
    while (atPunct('+')) {
      if (!atom.copied) {
        atom.built.assign(src + atom.offset, atom.size);
        atom.copied = true;
      }
      next();
      if (token.type != TokenType::QUOTED && token.type != TokenType::HTML) syntaxError();
      atom.built.append(tokenText());
      next();
    }
  }

  std::string_view view(const Atom& atom) const {
    return atom.copied ? std::string_view(atom.built) : std::string_view(src + atom.offset, atom.size);
  }
  TextId keep(const Atom& atom) {
    const TextId id = copyAll ? doc.copyText(view(atom))
                              : atom.copied ? doc.copyText(atom.built) : doc.sliceText(atom.offset, atom.size);
    if (atom.html) doc.markHtml(id);
    return id;
  }

  // ---- scopes and defaults ----
  struct Scope {
    absl::flat_hash_map<int, TextId> locals[3];          // defaults set by statements in it
    std::vector<std::pair<int, TextId>> effective[3];     // with those of its enclosing ones
    std::uint64_t effectiveVersion[3] = {~0ull, ~0ull, ~0ull};
    absl::flat_hash_map<std::string, int> children;       // its named subgraphs
    absl::flat_hash_set<std::uint32_t> members;
    absl::flat_hash_map<std::uint64_t, std::uint32_t> strictPairs; // strict graphs: tail, head -> its first edge
  };

  const std::vector<std::pair<int, TextId>>& defaults(int scope, DotDocument::Kind kind) {
    Scope& s = scopes[static_cast<std::size_t>(scope)];
    if (s.effectiveVersion[kind] == defaultsVersion[kind]) return s.effective[kind];
    std::vector<int> chain;
    for (int i = scope; i >= 0; i = doc.subgraphs[static_cast<std::size_t>(i)].parent) chain.push_back(i);
    absl::flat_hash_map<int, TextId> merged;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      for (const auto& local : scopes[static_cast<std::size_t>(*it)].locals[kind]) merged[local.first] = local.second;
    s.effective[kind].assign(merged.begin(), merged.end());
    std::sort(s.effective[kind].begin(), s.effective[kind].end());
    s.effectiveVersion[kind] = defaultsVersion[kind];
    return s.effective[kind];
  }

  void join(std::uint32_t node) {
    for (int s = current; s > 0; s = doc.subgraphs[static_cast<std::size_t>(s)].parent) {
      if (!scopes[static_cast<std::size_t>(s)].members.insert(node).second) return; // its parents have it too
      doc.subgraphs[static_cast<std::size_t>(s)].nodes.push_back(node);
    }
  }

  std::uint32_t nodeNamed(const Atom& atom) {
    const std::string_view name = view(atom);
    auto found = nodeIndex.find(name);
    if (found != nodeIndex.end()) {
      if (current > 0) join(found->node);
      return found->node;
    }
    const auto node = static_cast<std::uint32_t>(doc.nodeNames.size());
    doc.nodeNames.push_back(keep(atom));
    nodeIndex.insert(entryFor(node, name));
    for (const auto& d : defaults(current, DotDocument::NODE)) doc.setValue(DotDocument::NODE, d.first, node, d.second);
    if (current > 0) join(node);
    return node;
  }

  int openSubgraph(const Atom* name) {
    if (name != nullptr) {
      const std::string_view wanted = view(*name);
      auto found = scopes[static_cast<std::size_t>(current)].children.find(absl::string_view(wanted.data(), wanted.size()));
      if (found != scopes[static_cast<std::size_t>(current)].children.end()) return found->second;
    }
    const int index = static_cast<int>(doc.subgraphs.size());
    doc.subgraphs.emplace_back();
    doc.subgraphs.back().parent = current;
    scopes.emplace_back();
    if (name != nullptr) {
      doc.subgraphs.back().name = keep(*name);
      scopes[static_cast<std::size_t>(current)].children.emplace(std::string(view(*name)), index);
    }
    for (const auto& d : defaults(current, DotDocument::GRAPH))
      doc.setValue(DotDocument::GRAPH, d.first, static_cast<std::uint32_t>(index), d.second);
    return index;
  }

  // ---- statements ----
  struct AttributeItem {
    std::string name;
    TextId value;
  };
  struct Operand {
    int subgraph = -1; // else nodes [first, last) of `operandNodes`
    std::size_t first = 0, last = 0;
  };
  struct Statement {
    std::vector<Operand> operands;
    std::vector<std::pair<std::uint32_t, TextId>> nodes; // node, port
    std::vector<AttributeItem> attributes;
  };

  void readAttributeLists(std::vector<AttributeItem>& items) {
    if (!atPunct('[')) syntaxError();
    Atom name, value;
    while (atPunct('[')) {
      next();
      while (!atPunct(']')) {
        readAtom(name);
        expectPunct('=');
        readAtom(value);
        items.push_back(AttributeItem{std::string(view(name)), keep(value)});
        if (atPunct(',') || atPunct(';')) next();
      }
      next();
    }
  }

  /// Declares the attributes of a statement, as Graphviz does even when it applies them to
  /// nothing; returns their columns (-1 for an edge's "key", which is no attribute).
  void bind(DotDocument::Kind kind, const std::vector<AttributeItem>& items, std::vector<int>& columns) {
    columns.clear();
    for (const AttributeItem& item : items)
      columns.push_back(kind == DotDocument::EDGE && item.name == "key" ? -1 : doc.declareAttribute(kind, item.name));
  }

  void attributeStatement(DotDocument::Kind kind, const std::vector<AttributeItem>& items) {
    std::vector<int> columns;
    bind(kind, items, columns);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (columns[i] < 0) continue;
      scopes[static_cast<std::size_t>(current)].locals[kind][columns[i]] = items[i].value;
      ++defaultsVersion[kind];
      if (kind == DotDocument::GRAPH) doc.setValue(kind, columns[i], static_cast<std::uint32_t>(current), items[i].value);
    }
  }

  void readNodeList(Statement& st, Atom* first) {
    Operand operand;
    operand.first = st.nodes.size();
    Atom name, port, compass;
    for (bool more = true; more;) {
      if (first != nullptr) {
        name = std::move(*first);
        first = nullptr;
      } else {
        readAtom(name);
      }
      TextId portText = DotDocument::NO_TEXT;
      bool hasPort = false;
      if (atPunct(':')) {
        next();
        readAtom(port);
        hasPort = true;
        if (atPunct(':')) {
          next();
          readAtom(compass);
          std::string joined(view(port));
          joined += ':';
          joined.append(view(compass));
          port.copied = true;
          port.built = std::move(joined);
        }
      }
      const std::uint32_t node = nodeNamed(name);
      if (hasPort) portText = keep(port);
      st.nodes.emplace_back(node, portText);
      more = atPunct(',');
      if (more) next();
    }
    operand.last = st.nodes.size();
    st.operands.push_back(operand);
  }

  void readSubgraph(Statement& st) {
    int index;
    if (token.type == TokenType::SUBGRAPH) {
      next();
      if (atAtom()) {
        Atom name;
        readAtom(name);
        index = openSubgraph(&name);
      } else {
        index = openSubgraph(nullptr);
      }
    } else {
      index = openSubgraph(nullptr);
    }
    const int outer = current;
    current = index;
    readBody();
    current = outer;
    Operand operand;
    operand.subgraph = index;
    st.operands.push_back(operand);
  }

  void readSimple(Statement& st, Atom* first) {
    if (first != nullptr || atAtom()) readNodeList(st, first);
    else if (token.type == TokenType::SUBGRAPH || atPunct('{')) readSubgraph(st);
    else syntaxError();
  }

  void readStatement() {
    DotDocument::Kind kind = DotDocument::GRAPH;
    switch (token.type) {
    case TokenType::GRAPH:
    case TokenType::NODE:
    case TokenType::EDGE: {
      kind = token.type == TokenType::GRAPH ? DotDocument::GRAPH
                                            : (token.type == TokenType::NODE ? DotDocument::NODE : DotDocument::EDGE);
      next();
      if (atAtom()) { // "node x = [...]": a macro name Graphviz ignores
        Atom unused;
        readAtom(unused);
        expectPunct('=');
      }
      std::vector<AttributeItem> items;
      readAttributeLists(items);
      attributeStatement(kind, items);
      return;
    }
    case TokenType::ID:
    case TokenType::QUOTED:
    case TokenType::HTML: {
      Atom first;
      readAtom(first);
      if (atPunct('=')) {
        next();
        Atom value;
        readAtom(value);
        attributeStatement(DotDocument::GRAPH, {AttributeItem{std::string(view(first)), keep(value)}});
        return;
      }
      readCompound(&first);
      return;
    }
    case TokenType::SUBGRAPH: readCompound(nullptr); return;
    default:
      if (atPunct('{')) {
        readCompound(nullptr);
        return;
      }
      syntaxError();
    }
  }

  void readCompound(Atom* first) {
    // One statement per nesting depth, its buffers kept from one statement to the next.
    if (statements.size() <= static_cast<std::size_t>(depth)) statements.resize(static_cast<std::size_t>(depth) + 1);
    Statement& st = statements[static_cast<std::size_t>(depth)];
    st.operands.clear();
    st.nodes.clear();
    st.attributes.clear();
    readSimple(st, first);
    bool edges = false;
    while (token.type == TokenType::EDGE_OP) {
      next();
      edges = true;
      readSimple(st, nullptr);
    }
    if (atPunct('[')) readAttributeLists(st.attributes);
    if (edges) endEdges(st);
    else endNodes(st);
  }

  void endNodes(const Statement& st) {
    if (st.attributes.empty()) return;
    bind(DotDocument::NODE, st.attributes, nodeColumns);
    for (const auto& n : st.nodes)
      for (std::size_t i = 0; i < nodeColumns.size(); ++i)
        doc.setValue(DotDocument::NODE, nodeColumns[i], n.first, st.attributes[i].value);
  }

  void operandNodes(const Statement& st, const Operand& operand, std::vector<std::pair<std::uint32_t, TextId>>& out) {
    out.clear();
    if (operand.subgraph < 0) {
      out.assign(st.nodes.begin() + static_cast<std::ptrdiff_t>(operand.first),
                 st.nodes.begin() + static_cast<std::ptrdiff_t>(operand.last));
      return;
    }
    // Graphviz walks a subgraph's nodes in their order of creation.
    std::vector<std::uint32_t> members = doc.subgraphs[static_cast<std::size_t>(operand.subgraph)].nodes;
    std::sort(members.begin(), members.end());
    for (std::uint32_t n : members) out.emplace_back(n, DotDocument::NO_TEXT);
  }

  void endEdges(const Statement& st) {
    bind(DotDocument::EDGE, st.attributes, edgeColumns);
    const TextId* key = nullptr;
    for (std::size_t i = 0; i < st.attributes.size(); ++i)
      if (edgeColumns[i] < 0) key = &st.attributes[i].value;
    for (std::size_t o = 0; o + 1 < st.operands.size(); ++o) {
      operandNodes(st, st.operands[o], tails);
      operandNodes(st, st.operands[o + 1], heads);
      for (const auto& t : tails)
        for (const auto& h : heads) addEdge(t.first, t.second, h.first, h.second, key, st.attributes);
    }
  }

  static std::uint64_t pairKey(std::uint32_t t, std::uint32_t h) { return (std::uint64_t(t) << 32) | h; }
  std::string keyedKey(std::uint32_t t, std::uint32_t h, TextId key) const {
    std::string k(reinterpret_cast<const char*>(&t), sizeof t);
    k.append(reinterpret_cast<const char*>(&h), sizeof h);
    k.append(doc.text(key));
    return k;
  }

  void addEdge(std::uint32_t t, TextId tailPort, std::uint32_t h, TextId headPort, const TextId* key,
               const std::vector<AttributeItem>& attributes) {
    std::int64_t e = -1;
    if (key != nullptr) {
      auto found = keyedEdges.find(keyedKey(t, h, *key));
      if (found == keyedEdges.end() && !doc.directed) found = keyedEdges.find(keyedKey(h, t, *key));
      if (found != keyedEdges.end()) e = found->second;
    } else if (doc.strict) {
      // As Graphviz looks: the subgraph's own edges first (either way round), then the root's.
      const auto lookIn = [&](const absl::flat_hash_map<std::uint64_t, std::uint32_t>& pairs) {
        auto found = pairs.find(pairKey(t, h));
        if (found == pairs.end() && !doc.directed) found = pairs.find(pairKey(h, t));
        if (found != pairs.end()) e = found->second;
      };
      if (current != 0) lookIn(scopes[static_cast<std::size_t>(current)].strictPairs);
      if (e < 0) lookIn(pairEdges);
    }
    if (e < 0) {
      // A strict graph has one edge from t to h; Graphviz asks the subgraph the statement is in.
      if (doc.strict && (current == 0 ? pairEdges.count(pairKey(t, h))
                                      : scopes[static_cast<std::size_t>(current)].strictPairs.count(pairKey(t, h))) != 0)
        return;
      e = static_cast<std::int64_t>(doc.edges.size());
      const auto id = static_cast<std::uint32_t>(e);
      doc.edges.push_back(DotDocument::Edge{t, h});
      if (key != nullptr) {
        doc.edgeKeys.resize(doc.edges.size(), DotDocument::NO_TEXT);
        doc.edgeKeys[id] = *key;
        keyedEdges.emplace(keyedKey(t, h, *key), id);
      }
      if (doc.strict) pairEdges.emplace(pairKey(t, h), id);
      for (const auto& d : defaults(current, DotDocument::EDGE)) doc.setValue(DotDocument::EDGE, d.first, id, d.second);
    }
    const auto id = static_cast<std::uint32_t>(e);
    const DotDocument::Edge& made = doc.edges[id];
    if (doc.strict)
      for (int s = current; s > 0; s = doc.subgraphs[static_cast<std::size_t>(s)].parent)
        if (!scopes[static_cast<std::size_t>(s)].strictPairs.emplace(pairKey(made.tail, made.head), id).second) break;
    if (made.tail != made.head && made.head == t) std::swap(tailPort, headPort); // met the other way round
    if (tailPort != DotDocument::NO_TEXT) doc.setValue(DotDocument::EDGE, doc.declareAttribute(DotDocument::EDGE, "tailport"), id, tailPort);
    if (headPort != DotDocument::NO_TEXT) doc.setValue(DotDocument::EDGE, doc.declareAttribute(DotDocument::EDGE, "headport"), id, headPort);
    for (std::size_t i = 0; i < attributes.size(); ++i)
      if (edgeColumns[i] >= 0) doc.setValue(DotDocument::EDGE, edgeColumns[i], id, attributes[i].value);
  }

  void readBody() {
    if (!atPunct('{')) syntaxError();
    if (++depth > DotParser::MAX_NESTING)
      fail(token.line, "syntax error: subgraphs nested more than " + std::to_string(DotParser::MAX_NESTING) + " deep");
    next();
    while (!atPunct('}')) {
      readStatement();
      if (atPunct(';')) next();
    }
    --depth;
    next();
  }

  void parseGraph(bool keep) {
    bool strict = false;
    if (token.type == TokenType::STRICT) {
      strict = true;
      next();
    }
    if (token.type != TokenType::GRAPH && token.type != TokenType::DIGRAPH) syntaxError();
    const bool directed = token.type == TokenType::DIGRAPH;
    next();
    Atom name;
    bool named = false;
    if (atAtom()) {
      readAtom(name);
      named = true;
    }
    if (!keep) {
      // Only its well-formedness matters: read it into a document of its own.
      DotDocument other;
      other.strict = strict;
      other.directed = directed;
      Parser inner(other, sourceName, *this);
      try {
        inner.readBody();
      } catch (const Failure&) {
        message = inner.message;
        throw;
      }
      token = inner.token;
      scratch = inner.scratch;
      dropLookahead();
      return;
    }
    doc.strict = strict;
    doc.directed = directed;
    if (named) doc.name.assign(view(name));
    scopes.emplace_back();
    current = 0;
    readBody();
  }

  /// A parser that carries on over the same text (for the graph after the first).
  Parser(DotDocument& other, const std::string& sourceName, const Parser& outer)
      : doc(other), sourceName(sourceName), src(outer.src), end(outer.end),
        nodeIndex(0, NodeNameHash{&names}, NodeNameEq{&names}) {
    p = outer.token.after; // the outer one's lookahead is not this one's
    line = outer.token.afterLine;
    token = outer.token;
    scratch = outer.scratch;
    copyAll = true; // the text belongs to the outer document
    graphSeen = outer.graphSeen;
    digraphSeen = outer.digraphSeen;
    scopes.emplace_back();
  }

  // Node names are looked up in a copy of their own, packed: a name's bytes are then near the
  // table rather than anywhere in the file (the lookups are what the parse waits for).
  struct NameStore {
    std::string bytes; // each name: its length (4 bytes), then its bytes
    std::uint32_t add(std::string_view name) {
      const auto at = static_cast<std::uint32_t>(bytes.size());
      const auto size = static_cast<std::uint32_t>(name.size());
      bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
      bytes.append(name.data(), name.size());
      return at;
    }
    std::string_view at(std::uint32_t offset) const {
      std::uint32_t size;
      std::memcpy(&size, bytes.data() + offset, sizeof size);
      return std::string_view(bytes.data() + offset + sizeof size, size);
    }
  };
  /// A short name is kept in the table's own slot (no further memory to fetch), a longer one in
  /// the store.
  struct NameEntry {
    static constexpr std::size_t INLINE = 11;
    std::uint32_t node;
    std::uint8_t size;       // INLINE + 1: in the store, at the offset written in `text`
    char text[INLINE];       // 16 bytes in all: a slot never straddles two cache lines
    std::string_view name(const NameStore& store) const {
      if (size <= INLINE) return std::string_view(text, size);
      std::uint32_t offset;
      std::memcpy(&offset, text, sizeof offset);
      return store.at(offset);
    }
  };
  NameEntry entryFor(std::uint32_t node, std::string_view name) {
    NameEntry e;
    e.node = node;
    if (name.size() <= NameEntry::INLINE) {
      e.size = static_cast<std::uint8_t>(name.size());
      std::memcpy(e.text, name.data(), name.size());
    } else {
      e.size = NameEntry::INLINE + 1;
      const std::uint32_t offset = names.add(name);
      std::memcpy(e.text, &offset, sizeof offset);
    }
    return e;
  }
  struct NodeNameHash {
    using is_transparent = void;
    const NameStore* store;
    std::size_t operator()(std::string_view s) const { return absl::Hash<absl::string_view>()(absl::string_view(s.data(), s.size())); }
    std::size_t operator()(const NameEntry& e) const { return (*this)(e.name(*store)); }
  };
  struct NodeNameEq {
    using is_transparent = void;
    const NameStore* store;
    bool operator()(const NameEntry& a, const NameEntry& b) const { return a.node == b.node; }
    bool operator()(const NameEntry& a, std::string_view b) const { return a.name(*store) == b; }
    bool operator()(std::string_view a, const NameEntry& b) const { return a == b.name(*store); }
  };

  DotDocument& doc;
  const std::string& sourceName;
  const char* src;
  const char* end;
  const char* p = nullptr;
  unsigned int line = 1;
  bool graphSeen = false, digraphSeen = false; // the first of "graph" and "digraph" met decides the edge operator
  bool copyAll = false;
  Token token;
  std::string scratch; // decoded quoted strings of the current token(s)
  static constexpr std::size_t LOOKAHEAD = 32;
  Token ahead[LOOKAHEAD]; // a ring: aheadCount tokens from aheadFirst
  std::string aheadText[LOOKAHEAD];
  std::size_t aheadFirst = 0, aheadCount = 0;
  bool lastAheadEnded = false, inAttributeList = false, afterEquals = false;
  std::string message;

  NameStore names;
  absl::flat_hash_set<NameEntry, NodeNameHash, NodeNameEq> nodeIndex;
  std::vector<Scope> scopes; // one per subgraph, 0 the root graph
  int current = 0;
  int depth = 0;
  std::deque<Statement> statements; // by nesting depth (a deque: deeper ones are added while a statement is open)
  std::vector<int> nodeColumns;
  std::vector<std::pair<std::uint32_t, TextId>> tails, heads;
  std::uint64_t defaultsVersion[3] = {0, 0, 0};
  std::vector<int> edgeColumns;
  absl::flat_hash_map<std::uint64_t, std::uint32_t> pairEdges;     // strict graphs: tail, head -> edge
  absl::flat_hash_map<std::string, std::uint32_t> keyedEdges;      // tail, head, key -> edge
};

} // namespace

bool DotParser::parse(std::string_view text, const std::string& sourceName, DotDocument& document,
                      std::string& errorMessage) {
  document.setSource(text);
  // Room from the size of the text, generous (untouched room costs no memory) so that the large
  // arrays do not grow by copying: a node statement or an edge takes a dozen bytes or more.
  document.edges.reserve(text.size() / 16);
  document.nodeNames.reserve(text.size() / 32);
  document.reserveTexts(text.size() / 16);
  Parser parser(document, sourceName);
  return parser.run(errorMessage);
}

} // namespace internal
} // namespace zvr
