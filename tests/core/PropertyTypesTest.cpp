/*
 * Checks the property type classes through their static functions, with no graph involved. Each
 * type turns a value into text and back by two routes: write and read on a stream, and toString
 * and fromString on a whole string. The tests pin down that both routes keep the value, that a
 * stream read takes one value and leaves the rest, and that a refused conversion leaves the
 * caller's variable as it was.
 */
#include "host/core/PropertyTypes.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace zvr {
namespace {

// Writing then reading gives the value back, for the stream and the text forms.
template <typename TYPE> void roundTrip(const typename TYPE::RealType& value) {
  std::ostringstream os;
  TYPE::write(os, value);
  std::istringstream is(os.str());
  typename TYPE::RealType back = TYPE::defaultValue();
  ASSERT_TRUE(TYPE::read(is, back)) << os.str();
  EXPECT_EQ(back, value) << os.str();
  typename TYPE::RealType fromText = TYPE::defaultValue();
  ASSERT_TRUE(TYPE::fromString(fromText, TYPE::toString(value))) << TYPE::toString(value);
  EXPECT_EQ(fromText, value);
}

TEST(PropertyTypes, ValuesSurviveTheirTextForms) {
  roundTrip<BooleanType>(true);
  roundTrip<BooleanType>(false);
  roundTrip<IntegerType>(std::numeric_limits<int>::min());
  roundTrip<DoubleType>(0.1);
  roundTrip<DoubleType>(-1e-300);
  roundTrip<DoubleType>(1.0 / 3.0);
  roundTrip<ColorType>(Color(0, 128, 255, 7));
  roundTrip<PointType>(Coord(0.1f, -2.5f, 1e7f));
  roundTrip<SizeType>(Size(1, 2, 3));
  roundTrip<LineType>({});
  roundTrip<LineType>({Coord(1, 2, 3), Coord(0.3f, 0, -4)});
  roundTrip<StringType>("with \"quotes\" and \\ backslash");
}

TEST(PropertyTypes, StreamReadsStopAtTheValue) {
  std::istringstream is("(1,2,3,4) (5,6,7) \"a b\" rest");
  Color c;
  Coord p;
  std::string s;
  ASSERT_TRUE(ColorType::read(is, c));
  ASSERT_TRUE(PointType::read(is, p));
  ASSERT_TRUE(StringType::read(is, s));
  EXPECT_EQ(c, Color(1, 2, 3, 4));
  EXPECT_EQ(p, Coord(5, 6, 7));
  EXPECT_EQ(s, "a b");
  // A string whose closing quote is missing is refused, and s keeps "a b" from the read before it.
  std::istringstream unterminated("\"abc");
  EXPECT_FALSE(StringType::read(unterminated, s));
  EXPECT_EQ(s, "a b");
}

TEST(PropertyTypes, FailedConversionsLeaveTheValue) {
  struct Row {
    const char* text;
  };
  // The last text starts with a complete color; fromString refuses it because of the trailing x,
  // whereas a stream read may stop after the value.
  for (const char* text : {"", "(", "(1,2,3,4", "(1,2,3,4,5)", "1,2,3,4", "(a,b,c,d)", "(1,2,3,4) x"}) {
    Color c(9, 9, 9, 9);
    EXPECT_FALSE(ColorType::fromString(c, text)) << text;
    EXPECT_EQ(c, Color(9, 9, 9, 9)) << text;
  }
  for (const char* text : {"", "((1,2,3)", "(1,2,3)", "((1,2,3),)", "((1,2,3)(4,5,6))"}) {
    // The line starts with one point so that a partial parse would show: clearing it or appending
    // to it would change the size.
    std::vector<Coord> line{Coord(9, 9, 9)};
    EXPECT_FALSE(LineType::fromString(line, text)) << text;
    EXPECT_EQ(line.size(), 1u) << text;
  }
  Coord p(9, 9, 9);
  EXPECT_TRUE(PointType::fromString(p, "(1,2)")); // z may be left out
  EXPECT_EQ(p, Coord(1, 2, 0));
  double d = 4;
  EXPECT_FALSE(DoubleType::fromString(d, "1.5x"));
  EXPECT_EQ(d, 4);
  int i = 4;
  // 99999999999 does not fit in a 32-bit int, so the conversion must fail rather than store a
  // wrapped or clamped number.
  EXPECT_FALSE(IntegerType::fromString(i, "99999999999"));
  EXPECT_EQ(i, 4);
}

} // namespace
} // namespace zvr
