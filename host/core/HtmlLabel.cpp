#include "host/core/HtmlLabel.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace zvr {

namespace {

// Deeper nesting than any label needs; it keeps a hostile one from exhausting the stack.
constexpr int MAX_DEPTH = 200;

/// A text as HTML lays it out: runs of blanks one space, none at a line's ends.
struct Lines {
  std::string text, justification;
  bool pendingSpace = false, any = false;
  void add(const QString& piece) {
    for (const QChar c : piece) {
      if (c.isSpace() && c != QChar::Nbsp) { // a no-break space is text
        pendingSpace = !text.empty() && text.back() != '\n';
        continue;
      }
      if (pendingSpace) text += ' ';
      pendingSpace = false;
      text += QString(c).toStdString();
      any = true;
    }
  }
  void lineBreak(char align) {
    text += '\n';
    justification += align;
    pendingSpace = false;
    any = true;
  }
  void finish() { justification += 'c'; }
};

bool isInline(const std::string& name) {
  static const char* const names[] = {"b", "i", "u", "o", "s", "sub", "sup", "font"};
  return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == n; }) != std::end(names);
}

/// A table whose rows all have the same number of cells, read column by column: laid out as a
/// record, its columns then line up as Graphviz lines up a table's cells.
void alignColumns(RecordField& table) {
  for (RecordField& row : table.fields)
    for (RecordField& cell : row.fields)
      if (cell.table) alignColumns(cell);
  if (table.fields.size() < 2) return;
  const std::size_t columns = table.fields[0].fields.size();
  if (columns < 2) return;
  for (const RecordField& row : table.fields)
    if (row.fields.size() != columns) return;
  RecordField grid;
  grid.table = true;
  grid.leftToRight = true;
  grid.fields.resize(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    grid.fields[c].table = true;
    grid.fields[c].leftToRight = false;
    for (RecordField& row : table.fields) grid.fields[c].fields.push_back(std::move(row.fields[c]));
  }
  table = std::move(grid);
}

/// Nested tables turn at each level, as a record's braces do: one that runs as the table around
/// it is wrapped in a table of one field running the other way (which lays out the same).
void alternate(RecordField& table) {
  for (RecordField& child : table.fields) {
    if (!child.table) continue;
    if (child.leftToRight == table.leftToRight) {
      RecordField wrapper;
      wrapper.table = true;
      wrapper.leftToRight = !table.leftToRight;
      wrapper.fields.push_back(std::move(child));
      child = std::move(wrapper);
    }
    alternate(child);
  }
}

class Reader {
public:
  Reader(const QString& text, HtmlLabel& out) : xml(text), out(out) {}

  bool read() {
    // The wrapper element: the label's content is a list of items, not one element.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    if (xml.tokenType() != QXmlStreamReader::StartElement) return false;
    Lines lines;
    RecordField table;
    bool hasTable = false;
    readInline(lines, &table, hasTable, 0);
    while (!xml.atEnd() && !failed) xml.readNext(); // anything after the wrapper is an error too
    if (xml.hasError() || failed) return false;
    if (hasTable) {
      out.isTable = true;
      out.text = RecordLabel::plainText(table); // row by row
      out.justification = std::string(std::size_t(std::count(out.text.begin(), out.text.end(), '\n')) + 1, 'c');
      alignColumns(table);
      alternate(table);
      out.table = std::move(table);
      if (lines.any) problem("text beside the table is not drawn");
    } else {
      lines.finish();
      out.text = std::move(lines.text);
      out.justification = std::move(lines.justification);
    }
    return true;
  }

  QString errorString() const { return failed ? QStringLiteral("nested too deeply") : xml.errorString(); }

private:
  void problem(const std::string& what) {
    if (std::find(out.problems.begin(), out.problems.end(), what) == out.problems.end()) out.problems.push_back(what);
  }
  std::string nameOf() const { return xml.name().toString().toLower().toStdString(); }
  bool tooDeep(int depth) {
    if (depth <= MAX_DEPTH) return false;
    failed = true;
    return true;
  }

  /// Text and inline elements up to the end of the current element; a <TABLE> first in it goes
  /// to `table` when one is allowed there.
  void readInline(Lines& lines, RecordField* table, bool& hasTable, int depth) {
    if (tooDeep(depth)) return;
    while (!xml.atEnd() && !failed) {
      const QXmlStreamReader::TokenType token = xml.readNext();
      if (token == QXmlStreamReader::EndElement) return;
      if (token == QXmlStreamReader::Characters) {
        if (hasTable && !xml.isWhitespace()) problem("text beside a table is not drawn");
        else lines.add(xml.text().toString());
        continue;
      }
      if (token != QXmlStreamReader::StartElement) continue;
      const std::string name = nameOf();
      if (name == "br") {
        const QString align = attribute("align").toLower();
        lines.lineBreak(align == "left" ? 'l' : align == "right" ? 'r' : 'c');
        xml.skipCurrentElement();
      } else if (isInline(name)) {
        readInline(lines, table, hasTable, depth + 1);
      } else if (name == "hr" || name == "vr") {
        xml.skipCurrentElement();
      } else if (name == "table" && table != nullptr && !hasTable && !lines.any) {
        readTable(*table, depth + 1);
        hasTable = true;
      } else {
        problem("<" + xml.name().toString().toStdString() + "> is not drawn (its text is)");
        readInline(lines, nullptr, hasTable, depth + 1);
      }
    }
  }

  /// Skips an element the table cannot hold, naming it.
  void refuse(const char* where) {
    problem("<" + xml.name().toString().toStdString() + "> in " + where + " is not drawn");
    xml.skipCurrentElement();
  }

  void readTable(RecordField& table, int depth) {
    if (tooDeep(depth)) return;
    table.table = true;
    table.leftToRight = false;
    while (!xml.atEnd() && !failed) {
      const QXmlStreamReader::TokenType token = xml.readNext();
      if (token == QXmlStreamReader::EndElement) return;
      if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) problem("text outside a cell is not drawn");
      if (token != QXmlStreamReader::StartElement) continue;
      const std::string name = nameOf();
      if (name == "tr") {
        table.fields.emplace_back();
        readRow(table.fields.back(), depth + 1);
      } else if (name == "hr") {
        xml.skipCurrentElement();
      } else {
        refuse("a table");
      }
    }
  }

  void readRow(RecordField& row, int depth) {
    if (tooDeep(depth)) return;
    row.table = true;
    row.leftToRight = true;
    while (!xml.atEnd() && !failed) {
      const QXmlStreamReader::TokenType token = xml.readNext();
      if (token == QXmlStreamReader::EndElement) return;
      if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) problem("text outside a cell is not drawn");
      if (token != QXmlStreamReader::StartElement) continue;
      const std::string name = nameOf();
      if (name == "td") {
        RecordField cell;
        Lines lines;
        bool hasTable = false;
        readInline(lines, &cell, hasTable, depth + 1);
        if (!hasTable) {
          lines.finish();
          cell.text = std::move(lines.text);
          cell.justification = std::move(lines.justification);
        }
        row.fields.push_back(std::move(cell));
      } else if (name == "vr") {
        xml.skipCurrentElement();
      } else {
        refuse("a row");
      }
    }
    // A row without cells still takes a line.
    if (row.fields.empty()) {
      row.fields.emplace_back();
      row.fields.back().justification = "c";
    }
  }

  QString attribute(const char* name) const {
    for (const QXmlStreamAttribute& a : xml.attributes())
      if (a.name().toString().toLower() == QLatin1String(name)) return a.value().toString();
    return QString();
  }

  QXmlStreamReader xml;
  HtmlLabel& out;
  bool failed = false;
};

} // namespace

HtmlLabel HtmlLabel::parse(std::string_view label) {
  HtmlLabel out;
  const QString text = QString::fromUtf8(label.data(), int(std::min<std::size_t>(label.size(), 1u << 30)));
  // HTML's no-break space, which XML does not name, and a wrapper element around the content.
  Reader reader(QStringLiteral("<!DOCTYPE label [<!ENTITY nbsp \"&#160;\">]><label>") + text + QStringLiteral("</label>"),
                out);
  if (!reader.read()) {
    HtmlLabel raw;
    raw.problems.push_back("it is not well formed (" + reader.errorString().toStdString() + ")");
    raw.text = std::string(label);
    raw.justification = std::string(std::size_t(std::count(raw.text.begin(), raw.text.end(), '\n')) + 1, 'c');
    return raw;
  }
  return out;
}

} // namespace zvr
