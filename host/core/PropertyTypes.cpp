/*
 * Converts property values to and from text in two forms: write() and read() work on a stream,
 * where a value may be one item among others, while toString() and fromString() handle a whole
 * string. Except for strings, whose plain form is the raw value, the second pair wraps the first
 * through writeToString() and parseWhole(). Readers assign their target only once the value is
 * complete, so a failed read leaves it unchanged, though the stream may have advanced.
 */
#include "host/core/PropertyTypes.h"

#include <cctype>
#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

namespace zvr {

namespace {

// Shortest text that reads back as the same number.
template <typename T> void writeNumber(std::ostream& os, T v) {
  // The shortest form of a double needs at most 24 characters, so the buffer is large enough and
  // result.ec goes unchecked.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
  os.write(buffer, result.ptr - buffer);
}

// Skips blanks, then consumes c only if it comes next; otherwise that character stays in the
// stream and failbit is set.
bool expect(std::istream& is, char c) {
  is >> std::ws;
  if (is.peek() != c) {
    is.setstate(std::ios::failbit);
    return false;
  }
  is.get();
  return true;
}

bool readFloat(std::istream& is, float& v) {
  double d;
  if (!(is >> d)) return false;
  v = static_cast<float>(d);
  return true;
}

bool readCoord(std::istream& is, Coord& v) {
  Coord c;
  if (!expect(is, '(') || !readFloat(is, c[0]) || !expect(is, ',') || !readFloat(is, c[1])) return false;
  is >> std::ws;
  // The third number is optional: "(1,2)" leaves c[2] as Coord's default constructor set it, while
  // "(1,2,)" fails because a second comma must be followed by a number.
  if (is.peek() == ',') {
    is.get();
    if (!readFloat(is, c[2])) return false;
  }
  if (!expect(is, ')')) return false;
  v = c;
  return true;
}

void writeCoord(std::ostream& os, const Coord& v) {
  os << '(';
  writeNumber(os, v[0]);
  os << ',';
  writeNumber(os, v[1]);
  os << ',';
  writeNumber(os, v[2]);
  os << ')';
}

// fromString through the stream form: the whole text must be consumed (blanks aside).
template <typename TYPE> bool parseWhole(typename TYPE::RealType& v, const std::string& s) {
  std::istringstream is(s);
  typename TYPE::RealType value = v;
  if (!TYPE::read(is, value)) return false;
  is >> std::ws;
  // Reading "12" may already reach the end, after which skipping blanks can set failbit, so the
  // end is tested and not the stream's success. "12 x" stops at x and is refused.
  if (!is.eof() && is.peek() != std::char_traits<char>::eof()) return false;
  v = value;
  return true;
}

template <typename TYPE> std::string writeToString(const typename TYPE::RealType& v) {
  std::ostringstream os;
  TYPE::write(os, v);
  return os.str();
}

} // namespace

// ---- bool ------------------------------------------------------------------------------
void BooleanType::write(std::ostream& os, const RealType& v) { os << (v ? "true" : "false"); }

bool BooleanType::read(std::istream& is, RealType& v) {
  is >> std::ws;
  // The whole run of letters and digits is taken before comparing, so "TRUE" is accepted and "10"
  // is refused instead of being read as 1.
  std::string word;
  while (std::isalnum(is.peek())) word.push_back(static_cast<char>(std::tolower(is.get())));
  if (word == "true" || word == "1") {
    v = true;
    return true;
  }
  if (word == "false" || word == "0") {
    v = false;
    return true;
  }
  is.setstate(std::ios::failbit);
  return false;
}

std::string BooleanType::toString(const RealType& v) { return writeToString<BooleanType>(v); }
bool BooleanType::fromString(RealType& v, const std::string& s) { return parseWhole<BooleanType>(v, s); }

// ---- int -------------------------------------------------------------------------------
void IntegerType::write(std::ostream& os, const RealType& v) { os << v; }

bool IntegerType::read(std::istream& is, RealType& v) {
  int value;
  // For "12.5" this takes 12 and leaves ".5" in the stream, which fromString() then refuses; a
  // number too large for int fails at once.
  if (!(is >> value)) return false;
  v = value;
  return true;
}

std::string IntegerType::toString(const RealType& v) { return writeToString<IntegerType>(v); }
bool IntegerType::fromString(RealType& v, const std::string& s) { return parseWhole<IntegerType>(v, s); }

// ---- double ----------------------------------------------------------------------------
void DoubleType::write(std::ostream& os, const RealType& v) { writeNumber(os, v); }

bool DoubleType::read(std::istream& is, RealType& v) {
  double value;
  if (!(is >> value)) return false;
  v = value;
  return true;
}

std::string DoubleType::toString(const RealType& v) { return writeToString<DoubleType>(v); }
bool DoubleType::fromString(RealType& v, const std::string& s) { return parseWhole<DoubleType>(v, s); }

// ---- string ----------------------------------------------------------------------------
void StringType::write(std::ostream& os, const RealType& v) {
  os << '"';
  for (char c : v) {
    // Quotes and backslashes get a backslash in front, so that read() can tell the closing quote
    // from one inside the text.
    if (c == '"' || c == '\\') os << '\\';
    os << c;
  }
  os << '"';
}

bool StringType::read(std::istream& is, RealType& v) {
  if (!expect(is, '"')) return false;
  std::string value;
  for (;;) {
    int c = is.get();
    if (c == std::char_traits<char>::eof()) {
      is.setstate(std::ios::failbit);
      return false;
    }
    if (c == '"') break;
    // The character after a backslash is taken literally, whatever it is, so \n gives the letter n
    // and not a line break.
    if (c == '\\') {
      c = is.get();
      if (c == std::char_traits<char>::eof()) {
        is.setstate(std::ios::failbit);
        return false;
      }
    }
    value.push_back(static_cast<char>(c));
  }
  v = value;
  return true;
}

// Unlike write(), this adds no quotes or escapes, so fromString() takes any text as it is and
// always returns true.
std::string StringType::toString(const RealType& v) { return v; }
bool StringType::fromString(RealType& v, const std::string& s) {
  v = s;
  return true;
}

// ---- Color -----------------------------------------------------------------------------
void ColorType::write(std::ostream& os, const RealType& v) { os << v; }

bool ColorType::read(std::istream& is, RealType& v) {
  // Read as ints because >> into an unsigned char would take a single character, and because the
  // range test must come before the narrowing: 256 would otherwise become 0.
  int c[4];
  if (!expect(is, '(')) return false;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !expect(is, ',')) return false;
    if (!(is >> c[i])) return false;
    if (c[i] < 0 || c[i] > 255) {
      is.setstate(std::ios::failbit);
      return false;
    }
  }
  if (!expect(is, ')')) return false;
  v = Color(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]), static_cast<unsigned char>(c[2]),
            static_cast<unsigned char>(c[3]));
  return true;
}

std::string ColorType::toString(const RealType& v) { return writeToString<ColorType>(v); }
bool ColorType::fromString(RealType& v, const std::string& s) { return parseWhole<ColorType>(v, s); }

// ---- Coord, Size -----------------------------------------------------------------------
void PointType::write(std::ostream& os, const RealType& v) { writeCoord(os, v); }
bool PointType::read(std::istream& is, RealType& v) { return readCoord(is, v); }
std::string PointType::toString(const RealType& v) { return writeToString<PointType>(v); }
bool PointType::fromString(RealType& v, const std::string& s) { return parseWhole<PointType>(v, s); }

void SizeType::write(std::ostream& os, const RealType& v) { writeCoord(os, v); }
bool SizeType::read(std::istream& is, RealType& v) { return readCoord(is, v); }
std::string SizeType::toString(const RealType& v) { return writeToString<SizeType>(v); }
bool SizeType::fromString(RealType& v, const std::string& s) { return parseWhole<SizeType>(v, s); }

// ---- lists of Coord --------------------------------------------------------------------
void LineType::write(std::ostream& os, const RealType& v) {
  os << '(';
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) os << ',';
    writeCoord(os, v[i]);
  }
  os << ')';
}

bool LineType::read(std::istream& is, RealType& v) {
  if (!expect(is, '(')) return false;
  RealType value;
  is >> std::ws;
  // An empty list needs its own branch, since the loop below expects at least one point.
  if (is.peek() == ')') {
    is.get();
    v.swap(value);
    return true;
  }
  for (;;) {
    Coord c;
    if (!readCoord(is, c)) return false;
    value.push_back(c);
    is >> std::ws;
    // After a comma another point is required, so "((1,2,3),)" fails in readCoord() and v keeps
    // its old list.
    if (is.peek() == ',') {
      is.get();
      continue;
    }
    if (!expect(is, ')')) return false;
    break;
  }
  v.swap(value);
  return true;
}

std::string LineType::toString(const RealType& v) { return writeToString<LineType>(v); }
bool LineType::fromString(RealType& v, const std::string& s) { return parseWhole<LineType>(v, s); }

} // namespace zvr
