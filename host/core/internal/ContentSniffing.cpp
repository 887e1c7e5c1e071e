/*
 * Guesses at a file's format from its name and its opening text. firstWord and firstCharacter both
 * let skipBlanksAndComments find where the content starts, then read from that offset. Words and
 * file names pass through lowerText, so callers compare against lower-case strings. Nothing is
 * kept between calls.
 */
#include "host/core/internal/ContentSniffing.h"

#include <algorithm>
#include <cctype>

namespace zvr {
namespace internal {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string lowerText(std::string text) {
  // Bytes from 0x80 up pass through unchanged, so UTF-8 sequences survive in any C locale.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c < 0x80 ? std::tolower(c) : c; });
  return text;
}

bool hasExtension(const std::string& fileName, const std::vector<std::string>& extensions) {
  std::string name = lowerText(fileName);
  // "Net.DOT.gz" is matched as "net.dot"; only one ".gz" is cut.
  if (endsWith(name, ".gz")) name.resize(name.size() - 3);
  for (const std::string& extension : extensions)
    if (endsWith(name, "." + extension)) return true;
  return false;
}

size_t skipBlanksAndComments(const std::string& text, size_t i) {
  while (i < text.size()) {
    if (isSpace(text[i])) {
      ++i;
    } else if (text[i] == '#' || text[i] == '%' || text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
    } else {
      break;
    }
  }
  return i;
}

std::string wordAt(const std::string& text, size_t i) {
  size_t j = i;
  while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '*'))
    ++j;
  return lowerText(text.substr(i, j - i));
}

std::string firstWord(const std::string& text, size_t* after) {
  const size_t start = skipBlanksAndComments(text);
  std::string word = wordAt(text, start);
  // Lower-casing keeps the length, so the word's size is also its extent in `text`.
  if (after) *after = start + word.size();
  return word;
}

char firstCharacter(const std::string& text) {
  const size_t start = skipBlanksAndComments(text);
  return start < text.size() ? text[start] : '\0';
}

} // namespace internal
} // namespace zvr
