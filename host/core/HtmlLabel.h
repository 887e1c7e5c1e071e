#pragma once

#include "host/core/RecordLabel.h"

#include <string>
#include <string_view>
#include <vector>

namespace zvr {

/// What the drawing takes of an HTML-like DOT label (`label=<...>`): its text, and its table of
/// text cells when it is one. <TABLE>, <TR>, <TD> (a cell holding text or a table), <BR/> a line
/// break (its ALIGN: LEFT or RIGHT justifies the line it ends), and <B> <I> <U> <O> <S> <SUB>
/// <SUP> <FONT> <HR/> <VR/> as plain text; entities as XML has them. A table is read as a
/// record's fields: a column of rows, each a row of cells; or, when its rows have the same
/// number of cells, a row of columns, so that its columns line up (tables in cells turn at each
/// level, as a record's braces do).
struct HtmlLabel {
  bool isTable = false;
  RecordField table;         ///< when isTable: its fields (see above)
  std::string text;          ///< the label's text, lines parted by '\n' (a table's cells one per line)
  std::string justification; ///< 'l', 'r' or 'c' per line of `text`
  /// What could not be read: an element the drawing does not know, text where a table wants
  /// cells, a label that is not well formed. Each is said once; what could be read is kept (a
  /// label not well formed is its text as written).
  std::vector<std::string> problems;

  /// Reads `label`, the text between the outer angle brackets. Linear in its length.
  static HtmlLabel parse(std::string_view label);
};

} // namespace zvr
