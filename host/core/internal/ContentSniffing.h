#pragma once

#include <string>
#include <vector>

namespace zvr {
namespace internal {

/// What the formats' detection looks at in a file's first bytes.

/// `text` in lower case (ASCII letters only).
std::string lowerText(std::string text);
/// Whether `fileName` (".gz" looked through, any case) ends in ".EXT" for one of `extensions`.
bool hasExtension(const std::string& fileName, const std::vector<std::string>& extensions);
/// The offset of the first character of `text` that is neither blank nor inside a comment of
/// the kinds DOT, GML and Pajek files start with (//, /* */, # and % lines).
size_t skipBlanksAndComments(const std::string& text, size_t from = 0);
/// The word (letters, digits, '_' and '*') at `i`, in lower case.
std::string wordAt(const std::string& text, size_t i);
/// The first word of the file after blanks and comments, and the offset just after it.
std::string firstWord(const std::string& text, size_t* after = nullptr);
/// The first character after blanks and comments, or '\0'.
char firstCharacter(const std::string& text);

} // namespace internal
} // namespace zvr
