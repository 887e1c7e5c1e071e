#pragma once

#include <mutex>
#include <string>

namespace zvr {
namespace internal {

/// Serialises the use of Graphviz (its parser and layouts keep global state) and captures the
/// messages it would print: while a session lives, errors and warnings go to messages() instead
/// of the standard error stream. Sessions do not nest.
class GraphvizSession {
public:
  GraphvizSession();
  ~GraphvizSession();
  GraphvizSession(const GraphvizSession&) = delete;
  GraphvizSession& operator=(const GraphvizSession&) = delete;

  /// The captured messages, one per line, without the "Error: " / "Warning: " prefixes.
  std::string messages() const;
  /// The first captured error line, or "" when there was none.
  std::string firstError() const;

private:
  std::unique_lock<std::mutex> lock;
};

/// Formats a Graphviz message about `fileName` as "fileName:LINE: message" when the message
/// says "in line LINE", else as "fileName: message".
std::string graphvizMessageWithFile(const std::string& fileName, const std::string& message);

} // namespace internal
} // namespace zvr
