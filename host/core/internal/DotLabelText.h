#pragma once

#include <string>

namespace zvr {
namespace internal {

/// A DOT label with its escapes resolved: \N the node name (none given: an N), \G the graph name,
/// \n \l \r line breaks (a final one dropped), any other escaped character itself.
/// `justification`, when given, gets one letter per line of the result: 'l' or 'r' for a line
/// ended by \l or \r, 'c' for one ended by \n or by the end of the label.
std::string resolveDotLabel(const std::string& text, const std::string* nodeName, const std::string& graphName,
                            std::string* justification = nullptr);

} // namespace internal
} // namespace zvr
