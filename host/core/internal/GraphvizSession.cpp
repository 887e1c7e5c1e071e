/*
 * Redirects Graphviz's diagnostics into memory for as long as a session object lives. The
 * constructor takes a process-wide mutex and installs a callback, which assembles text pieces into
 * tagged lines that the accessors read back. A separate helper rewrites a message to start with a
 * file name and line.
 */
#include "host/core/internal/GraphvizSession.h"

#include <graphviz/cgraph.h>

#include <regex>
#include <sstream>
#include <vector>

namespace zvr {
namespace internal {

namespace {

// Guards the shared capture pointer as well as Graphviz's own global state.
std::mutex graphvizMutex;

// Graphviz hands a message over in pieces ("Error", ": ", "text\n"); the pieces are put back
// together and split into lines, each tagged with its level.
struct Captured {
  std::string pending;
  std::vector<std::pair<bool, std::string>> lines; // (is an error, text)
  bool pendingIsError = false;
};
Captured* captured = nullptr;

int receive(char* text) {
  if (captured == nullptr || text == nullptr) return 0;
  std::string piece(text);
  // Level words count only at the start of a message. "Error", ": ", "bad token\n" is stored as
  // (true, "bad token"), and the level holds until another level word arrives.
  if (captured->pending.empty() && (piece == "Error" || piece == "Warning")) {
    captured->pendingIsError = piece == "Error";
    return 0;
  }
  if (captured->pending.empty() && piece == ": ") return 0;
  captured->pending += piece;
  size_t newline;
  while ((newline = captured->pending.find('\n')) != std::string::npos) {
    std::string line = captured->pending.substr(0, newline);
    captured->pending.erase(0, newline + 1);
    if (!line.empty()) captured->lines.emplace_back(captured->pendingIsError, line);
  }
  return 0;
}

} // namespace

// The lock is taken before the body runs, so the global pointer is set under the mutex, and before
// the callback that uses it is installed.
GraphvizSession::GraphvizSession() : lock(graphvizMutex) {
  captured = new Captured();
  agseterrf(receive);
  agseterr(AGWARN);
  agreseterrors();
}

// The callback is withdrawn before its buffer is freed; the mutex is released after this body,
// when the member lock is destroyed.
GraphvizSession::~GraphvizSession() {
  agseterrf(nullptr);
  delete captured;
  captured = nullptr;
}

std::string GraphvizSession::messages() const {
  std::string all;
  for (const auto& line : captured->lines) all += line.second + "\n";
  // Text that has not yet received its newline is included too.
  if (!captured->pending.empty()) all += captured->pending + "\n";
  return all;
}

std::string GraphvizSession::firstError() const {
  for (const auto& line : captured->lines)
    if (line.first) return line.second;
  if (captured->pendingIsError) return captured->pending;
  return std::string();
}

std::string graphvizMessageWithFile(const std::string& fileName, const std::string& message) {
  static const std::regex inLine("^(.*?) in line ([0-9]+)(.*)$");
  std::smatch match;
  if (std::regex_match(message, match, inLine))
    return fileName + ":" + match[2].str() + ": " + match[1].str() + match[3].str();
  return fileName + ": " + message;
}

} // namespace internal
} // namespace zvr
