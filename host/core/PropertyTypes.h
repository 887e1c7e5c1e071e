#pragma once

#include "host/core/Color.h"
#include "host/core/Coord.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace zvr {

// Value types of the node/edge properties. Each one names its C++ type (RealType), its default
// and its text form:
// - write/read: the form used in streams (files); read returns false and may leave the stream
//   in a failed state when the text does not parse, and never changes `value` then.
// - toString/fromString: the form shown to and typed by users; fromString returns false and
//   leaves `value` unchanged when the whole text does not parse (surrounding blanks allowed).
//
// Text forms: bool "true"/"false" (read also accepts "1"/"0", any letter case); int and double
// in decimal (double written with enough digits to read back the same value); Color
// "(r,g,b,a)" with each component 0..255; Coord and Size "(x,y,z)"; a Coord list
// "((x,y,z),(x,y,z))", "()" when empty. Strings: toString/fromString use the text itself; write
// puts it between double quotes with \" and \\ escaped, and read expects that quoted form.

struct BooleanType {
  typedef bool RealType;
  static RealType defaultValue() { return false; }
  static void write(std::ostream& os, const RealType& v);
  static bool read(std::istream& is, RealType& v);
  static std::string toString(const RealType& v);
  static bool fromString(RealType& v, const std::string& s);
};

struct IntegerType {
  typedef int RealType;
  static RealType defaultValue() { return 0; }
  static void write(std::ostream& os, const RealType& v);
  static bool read(std::istream& is, RealType& v);
  static std::string toString(const RealType& v);
  static bool fromString(RealType& v, const std::string& s);
};

struct DoubleType {
  typedef double RealType;
  static RealType defaultValue() { return 0.0; }
  static void write(std::ostream& os, const RealType& v);
  static bool read(std::istream& is, RealType& v);
  static std::string toString(const RealType& v);
  static bool fromString(RealType& v, const std::string& s);
};

struct StringType {
  typedef std::string RealType;
  static RealType defaultValue() { return std::string(); }
  static void write(std::ostream& os, const RealType& v);
  static bool read(std::istream& is, RealType& v);
  static std::string toString(const RealType& v);
  static bool fromString(RealType& v, const std::string& s);
};

/// Colours; the default is opaque black (0, 0, 0, 255).
struct ColorType {
  typedef Color RealType;
  static RealType defaultValue() { return Color(0, 0, 0, 255); }
  static void write(std::ostream& os, const RealType& v);
  static bool read(std::istream& is, RealType& v);
  static std::string toString(const RealType& v);
  static bool fromString(RealType& v, const std::string& s);
};

/// Positions; the default is the origin.
struct PointType {
  typedef Coord RealType;
  static RealType defaultValue() { return Coord(0.f, 0.f, 0.f); }
  static void write(std::ostream& os, const RealType& v);
  static bool read(std::istream& is, RealType& v);
  static std::string toString(const RealType& v);
  static bool fromString(RealType& v, const std::string& s);
};

/// Sizes (width, height, depth); the default is (1, 1, 0).
struct SizeType {
  typedef Size RealType;
  static RealType defaultValue() { return Size(1.f, 1.f, 0.f); }
  static void write(std::ostream& os, const RealType& v);
  static bool read(std::istream& is, RealType& v);
  static std::string toString(const RealType& v);
  static bool fromString(RealType& v, const std::string& s);
};

/// Lists of positions (edge bends); the default is the empty list.
struct LineType {
  typedef std::vector<Coord> RealType;
  static RealType defaultValue() { return RealType(); }
  static void write(std::ostream& os, const RealType& v);
  static bool read(std::istream& is, RealType& v);
  static std::string toString(const RealType& v);
  static bool fromString(RealType& v, const std::string& s);
};

} // namespace zvr
