#pragma once

#include "host/core/RecordLabel.h"

#include <string>

namespace zvr {
namespace test {

// The tree in a compact form: a table as ( ) side by side or [ ] stacked, fields parted by
// ',', a port as name= before its field, a text as it is (lines parted by '/', each with its
// justification letter when not centred).
inline std::string fieldTree(const RecordField& f) {
  std::string out = f.port.empty() ? std::string() : f.port + "=";
  if (f.table) {
    out += f.leftToRight ? '(' : '[';
    for (std::size_t i = 0; i < f.fields.size(); ++i) out += (i ? "," : "") + fieldTree(f.fields[i]);
    out += f.leftToRight ? ')' : ']';
    return out;
  }
  std::size_t line = 0;
  for (std::size_t i = 0; i <= f.text.size(); ++i) {
    if (i < f.text.size() && f.text[i] != '\n') {
      out += f.text[i];
      continue;
    }
    const char j = line < f.justification.size() ? f.justification[line] : '?';
    if (j != 'c') out += std::string("~") + j;
    if (i < f.text.size()) out += '/';
    ++line;
  }
  return out;
}

} // namespace test
} // namespace zvr
