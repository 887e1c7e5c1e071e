#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvr {

/// One field of a record node's label: either a text (a leaf) or a row or column of fields.
/// Positions are in inches from the record's centre, y upwards, once RecordLabel::layOut() has
/// placed them.
struct RecordField {
  bool table = false;       ///< a row or column of `fields` (else a text)
  bool leftToRight = true;  ///< a table's fields side by side (else stacked, the first on top)
  std::vector<RecordField> fields;
  std::string text;          ///< a text field's lines, joined by '\n' (escapes resolved)
  std::string justification; ///< a text field's 'l', 'r' or 'c' per line (DOT's \l, \r, \n)
  std::string port;          ///< the field's <port> name, "" without one
  double width = 0.0, height = 0.0; ///< the field's size, inches
  double left = 0.0, top = 0.0;     ///< its top-left corner, inches from the record's centre

  bool operator==(const RecordField& o) const {
    return table == o.table && leftToRight == o.leftToRight && fields == o.fields && text == o.text &&
           justification == o.justification && port == o.port;
  }
};

/// The label of a `record` or `Mrecord` node read as Graphviz reads it: fields parted by '|',
/// `{...}` a row or column across the direction of the one around it, `<name>` a field's port,
/// `\{ \} \| \< \>` and `\ ` (a space that stays) the characters themselves; a field's text
/// then has DOT's label escapes (\N \G \n \l \r \\). Runs of blanks in a text or a port are
/// one space, and blanks at their ends go.
class RecordLabel {
public:
  /// Parses `label` into the field tree `root` (a table; its fields side by side when
  /// `leftToRight`: a graph laid out top to bottom). False, with `error` saying what is wrong,
  /// when the label is malformed (braces that do not pair, a port not closed or given twice,
  /// text after a `{...}` in the same field). Linear in the label's length.
  static bool parse(std::string_view label, bool leftToRight, RecordField& root, std::string& error,
                    const std::string& nodeName = std::string(), const std::string& graphName = std::string());

  /// The label that parse() (with the root's direction) reads back as `root`; texts and ports
  /// escaped so that they survive as they are.
  static std::string write(const RecordField& root);

  /// Sizes each field by its text (set in `fontSizePoints`, with Graphviz's margins around it),
  /// then stretches the fields to fill a record of `width` by `height` inches or their own size
  /// if larger, sharing the extra room evenly among a table's fields as Graphviz does, and
  /// places them. Returns the record's size (width, height) as laid out.
  static std::pair<double, double> layOut(RecordField& root, double width, double height, double fontSizePoints);

  /// Places the text fields at `boxes` (x0, y0, x1, y1 each, inches from the record's centre,
  /// the fields in reading order, as Graphviz's "rects" lists them) instead of laying them out:
  /// Graphviz's own measure of the texts. False, changing nothing, when the count differs.
  static bool placeFields(RecordField& root, const std::vector<double>& boxes);

  /// The fields' texts in reading order, one per line: what the record says, for searches and
  /// views that draw no fields.
  static std::string plainText(const RecordField& root);

  /// The separators between neighbouring fields as segments (x0, y0, x1, y1 each, inches from
  /// the record's centre), for a laid-out tree.
  static void separators(const RecordField& root, std::vector<double>& segments);
};

} // namespace zvr
