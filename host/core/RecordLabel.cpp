/*
 * Reads a record node's label into a tree of RecordField values, writes such a tree back, and
 * works out where its fields sit. Each nested '{...}' is one more recursive call of the parser on
 * a shared cursor, and the writer escapes what that parser would fold, trim or take for structure.
 * Layout needs its three passes in order: sizes from the leaves up, spare room from the root down,
 * then positions from the final sizes. No state outlives a call except in the caller's tree.
 */
#include "host/core/RecordLabel.h"

#include "host/core/GlyphShapes.h"
#include "host/core/LabelSize.h"
#include "host/core/internal/DotLabelText.h"

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {

constexpr double POINTS_PER_INCH = 72.0;
// Deeper nesting than any drawing needs; it keeps a hostile label from exhausting the stack.
constexpr int MAX_DEPTH = 200;

bool isRecordSpecial(char c) { return c == '{' || c == '}' || c == '|' || c == '<' || c == '>'; }

/// DOT's label escapes in a field's text.
void resolveText(const std::string& raw, const std::string& nodeName, const std::string& graphName, RecordField& field) {
  field.text = internal::resolveDotLabel(raw, &nodeName, graphName, &field.justification);
}

// Keeps references to the caller's strings, so it must not outlive them. All levels of table()
// share `pos`: a nested call leaves it just past its '}', where the outer call goes on.
class Parser {
public:
  Parser(std::string_view label, const std::string& nodeName, const std::string& graphName, std::string& error)
      : label(label), nodeName(nodeName), graphName(graphName), error(error) {}

  /// One table: fields up to the end of the label (`top`) or up to its closing '}'.
  bool table(bool leftToRight, bool top, int depth, RecordField& out) {
    // The label itself is depth 0, so 200 nested braces are read and the 201st is refused.
    if (depth > MAX_DEPTH) return fail("fields nested too deeply");
    out.table = true;
    out.leftToRight = leftToRight;
    for (;;) {
      // Each turn reads one field and appends it even when empty, so "" gives one empty field and
      // "a|" gives two.
      RecordField field;
      std::string raw, port;
      bool hasPort = false, inPort = false, hasTable = false, inText = false;
      std::size_t keepEnd = 0; // raw up to here ends in a space that stays
      // A character of the field's text or port; `hard`: an escaped space, never dropped.
      auto add = [&](char c, bool hard) -> bool {
        if (hasTable && c != ' ') return fail("text after a '{...}' in the same field");
        if (inPort) {
          if (!(c == ' ' && !hard && (port.empty() || port.back() == ' '))) port += c;
          return true;
        }
        if (c != ' ' || hard) inText = true;
        if (inText && !(c == ' ' && !hard && !raw.empty() && raw.back() == ' ')) {
          raw += c;
          if (hard) keepEnd = raw.size();
        }
        return true;
      };
      bool endOfField = false, endOfTable = false;
      while (!endOfField) {
        if (pos == label.size()) {
          if (!top) return fail("a '{' is not closed");
          if (inPort) return fail("a port's '<' is not closed");
          endOfField = endOfTable = true;
          break;
        }
        const char c = label[pos];
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative where
        // char is signed.
        if (static_cast<unsigned char>(c) < ' ') { // line breaks and other controls are not text
          ++pos;
          continue;
        }
        switch (c) {
        case '<':
          if (hasPort || hasTable) return fail("a field has a second port or a port after its '{...}'");
          hasPort = inPort = true;
          ++pos;
          break;
        case '>':
          if (!inPort) return fail("a '>' without its '<'");
          inPort = false;
          ++pos;
          break;
        case '{':
          ++pos;
          if (hasPort || inText || hasTable) return fail("a '{' inside a field's text");
          if (pos == label.size()) return fail("a '{' is not closed");
          field = RecordField();
          // The direction flips at each level. The nested call consumes the matching '}' itself,
          // so this level goes on after it.
          if (!table(!leftToRight, false, depth + 1, field)) return false;
          hasTable = true;
          break;
        case '}':
          if (top) return fail("a '}' without its '{'");
          if (inPort) return fail("a port's '<' is not closed");
          ++pos;
          endOfField = endOfTable = true;
          break;
        case '|':
          if (inPort) return fail("a port's '<' is not closed");
          ++pos;
          endOfField = true;
          break;
        case '\\':
          if (pos + 1 < label.size()) {
            const char next = label[pos + 1];
            if (isRecordSpecial(next)) {
              pos += 2;
              if (!add(next, false)) return false;
              break;
            }
            if (next == ' ') {
              pos += 2;
              if (!add(' ', true)) return false;
              break;
            }
            // A DOT escape, resolved with the text: both characters kept.
            pos += 2;
            // Taking the pair at once keeps the second backslash of `\\` from escaping what
            // follows: `a\\|b` is two fields.
            if (!add('\\', false) || !add(next, false)) return false;
            break;
          }
          ++pos;
          if (!add('\\', false)) return false;
          break;
        default:
          ++pos;
          if (!add(c, false)) return false;
          break;
        }
      }
      if (!hasTable) {
        if (!raw.empty() && raw.back() == ' ' && raw.size() != keepEnd) raw.pop_back();
        // Resolved last, so that blanks in an inserted node or graph name are not folded or
        // trimmed here.
        resolveText(raw, nodeName, graphName, field);
      }
      if (!port.empty() && port.back() == ' ') port.pop_back();
      field.port = std::move(port);
      out.fields.push_back(std::move(field));
      if (endOfTable) return true;
    }
  }

  std::size_t position() const { return pos; }

private:
  bool fail(const char* what) {
    error = std::string(what) + " at character " + std::to_string(pos + 1);
    return false;
  }

  std::string_view label;
  const std::string& nodeName;
  const std::string& graphName;
  std::string& error;
  std::size_t pos = 0;
};

void writeField(const RecordField& f, std::string& out) {
  if (!f.port.empty()) {
    out += '<';
    for (char c : f.port) {
      // A backslash is not doubled here, unlike in a text: the parser keeps a port's escape pairs
      // unresolved, so doubling would add backslashes at each round trip.
      if (isRecordSpecial(c)) out += '\\';
      out += c;
    }
    out += '>';
  }
  // The direction is not written. The parser derives it from the depth, so a tree comes back equal
  // only if its nested tables alternate between row and column.
  if (f.table) {
    out += '{';
    for (std::size_t i = 0; i < f.fields.size(); ++i) {
      if (i > 0) out += '|';
      writeField(f.fields[i], out);
    }
    out += '}';
    return;
  }
  // Line by line, each ended by its justification's escape; every space escaped so that none
  // is folded or trimmed.
  std::size_t line = 0, start = 0;
  const std::size_t lines = static_cast<std::size_t>(std::count(f.text.begin(), f.text.end(), '\n')) + 1;
  for (std::size_t i = 0; i <= f.text.size(); ++i) {
    if (i < f.text.size() && f.text[i] != '\n') continue;
    for (std::size_t k = start; k < i; ++k) {
      const char c = f.text[k];
      if (c == ' ') out += "\\ ";
      else if (isRecordSpecial(c) || c == '\\') out += std::string("\\") + c;
      else out += c;
    }
    const char j = line < f.justification.size() ? f.justification[line] : 'c';
    const bool last = line + 1 == lines;
    // The last line's break is written only when it says something: a justification, or an
    // empty last line that would otherwise vanish.
    if (!last || j != 'c' || (lines > 1 && start == i)) {
      out += '\\';
      out += j == 'c' ? 'n' : j;
    }
    start = i + 1;
    ++line;
  }
}

// Children come first, since a table is the sum of its fields along its direction and the largest
// of them across it: 1 by 0.5 beside 2 by 0.75 makes 3 by 0.75.
void size(RecordField& f, double fontSizePoints) {
  if (!f.table) {
    const Size s = labelFitSize(f.text.empty() ? std::string(" ") : f.text, fontSizePoints, NodeShape::SQUARE,
                                Size(0.f, 0.f, 0.f));
    f.width = s[0];
    f.height = s[1];
    return;
  }
  f.width = f.height = 0.0;
  for (RecordField& c : f.fields) {
    size(c, fontSizePoints);
    if (f.leftToRight) {
      f.width += c.width;
      f.height = std::max(f.height, c.height);
    } else {
      f.height += c.height;
      f.width = std::max(f.width, c.width);
    }
  }
}

void resize(RecordField& f, double width, double height) {
  const double dx = width - f.width, dy = height - f.height;
  f.width = width;
  f.height = height;
  if (!f.table || f.fields.empty()) return;
  // The extra room in whole points, shared as Graphviz shares it.
  const double inc = (f.leftToRight ? dx : dy) * POINTS_PER_INCH / double(f.fields.size());
  for (std::size_t i = 0; i < f.fields.size(); ++i) {
    RecordField& c = f.fields[i];
    // Differences of truncated running totals give whole points without letting the rounding pile
    // up: 10 points over 3 fields are shared as 3, 3 and 4. A fraction of a point in the total is
    // not handed out.
    const double amount = (std::trunc(double(i + 1) * inc) - std::trunc(double(i) * inc)) / POINTS_PER_INCH;
    if (f.leftToRight) resize(c, c.width + amount, height);
    else resize(c, width, c.height + amount);
  }
}

void place(RecordField& f, double left, double top) {
  f.left = left;
  f.top = top;
  for (RecordField& c : f.fields) {
    place(c, left, top);
    if (f.leftToRight) left += c.width;
    else top -= c.height;
  }
}

// Must count the same leaves that placeAt() visits: placeFields() relies on the count to keep
// reads from `boxes` in range.
std::size_t textFields(const RecordField& f) {
  if (!f.table) return 1;
  std::size_t count = 0;
  for (const RecordField& c : f.fields) count += textFields(c);
  return count;
}

void placeAt(RecordField& f, const std::vector<double>& boxes, std::size_t& next) {
  if (f.table) {
    for (RecordField& c : f.fields) placeAt(c, boxes, next);
    return;
  }
  const double* b = &boxes[4 * next++];
  // The two corners may come in either order: (1, 0, -1, 0.5) gives left -1, top 0.5, width 2 and
  // height 0.5.
  f.left = std::min(b[0], b[2]);
  f.top = std::max(b[1], b[3]);
  f.width = std::abs(b[2] - b[0]);
  f.height = std::abs(b[3] - b[1]);
}

void collectText(const RecordField& f, std::string& out) {
  if (!f.table) {
    if (f.text.empty()) return;
    if (!out.empty()) out += '\n';
    out += f.text;
    return;
  }
  for (const RecordField& c : f.fields) collectText(c, out);
}

} // namespace

bool RecordLabel::parse(std::string_view label, bool leftToRight, RecordField& root, std::string& error,
                        const std::string& nodeName, const std::string& graphName) {
  root = RecordField();
  Parser parser(label, nodeName, graphName, error);
  if (parser.table(leftToRight, true, 0, root)) return true;
  root = RecordField();
  return false;
}

std::string RecordLabel::write(const RecordField& root) {
  std::string out;
  if (!root.table) {
    writeField(root, out);
    return out;
  }
  // The root's fields go without braces, because a label as a whole is already a table; braces
  // would add a level and flip the direction.
  for (std::size_t i = 0; i < root.fields.size(); ++i) {
    if (i > 0) out += '|';
    writeField(root.fields[i], out);
  }
  return out;
}

std::pair<double, double> RecordLabel::layOut(RecordField& root, double width, double height, double fontSizePoints) {
  size(root, fontSizePoints);
  const double w = std::max(root.width, std::isfinite(width) ? width : 0.0);
  const double h = std::max(root.height, std::isfinite(height) ? height : 0.0);
  resize(root, w, h);
  place(root, -w / 2, h / 2);
  return {w, h};
}

bool RecordLabel::placeFields(RecordField& root, const std::vector<double>& boxes) {
  if (boxes.size() != 4 * textFields(root)) return false;
  std::size_t next = 0;
  placeAt(root, boxes, next);
  return true;
}

std::string RecordLabel::plainText(const RecordField& root) {
  std::string out;
  collectText(root, out);
  return out;
}

// Appends without clearing `segments`. A table of n fields adds n - 1 lines, each at the leading
// edge of the later field and spanning the table.
void RecordLabel::separators(const RecordField& root, std::vector<double>& segments) {
  if (!root.table) return;
  for (std::size_t i = 0; i < root.fields.size(); ++i) {
    const RecordField& c = root.fields[i];
    if (i > 0) {
      if (root.leftToRight) segments.insert(segments.end(), {c.left, root.top, c.left, root.top - root.height});
      else segments.insert(segments.end(), {root.left, c.top, root.left + root.width, c.top});
    }
    separators(c, segments);
  }
}

} // namespace zvr
