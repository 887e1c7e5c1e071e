/*
 * Stores a colour as four bytes that can be reached by index, by channel name, or as floats for
 * OpenGL. All of these views read the same array, and equality compares alpha too.
 */
#pragma once

#include <ostream>

namespace zvr {

/// Four unsigned bytes: red, green, blue, alpha.
class Color {
public:
  Color() : array{0, 0, 0, 255} {}
  Color(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) : array{r, g, b, a} {}

  // The index is not checked: it must be 0 to 3, in the order red, green, blue, alpha.
  unsigned char& operator[](unsigned int i) { return array[i]; }
  unsigned char operator[](unsigned int i) const { return array[i]; }

  unsigned char getR() const { return array[0]; }
  unsigned char getG() const { return array[1]; }
  unsigned char getB() const { return array[2]; }
  unsigned char getA() const { return array[3]; }
  void setR(unsigned char v) { array[0] = v; }
  void setG(unsigned char v) { array[1] = v; }
  void setB(unsigned char v) { array[2] = v; }
  void setA(unsigned char v) { array[3] = v; }

  // Maps 0..255 onto 0..1: 255 gives 1.0 and 51 gives 0.2.
  float getRGL() const { return array[0] / 255.f; }
  float getGGL() const { return array[1] / 255.f; }
  float getBGL() const { return array[2] / 255.f; }
  float getAGL() const { return array[3] / 255.f; }

  bool operator==(const Color& o) const {
    return array[0] == o.array[0] && array[1] == o.array[1] && array[2] == o.array[2] && array[3] == o.array[3];
  }
  bool operator!=(const Color& o) const { return !(*this == o); }

private:
  unsigned char array[4];
};

// The casts to int make the channels print as numbers; an unsigned char would be written as a
// character.
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << '(' << int(c[0]) << ',' << int(c[1]) << ',' << int(c[2]) << ',' << int(c[3]) << ')';
}

} // namespace zvr
