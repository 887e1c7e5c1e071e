#pragma once

#include <cmath>
#include <ostream>

namespace zvr {

/// A vector of three single-precision floats, with the usual arithmetic.
/// All arithmetic is done in float, component by component.
class Vec3f {
public:
  Vec3f() : array{0.f, 0.f, 0.f} {}
  Vec3f(float x, float y, float z = 0.f) : array{x, y, z} {}

  float& operator[](unsigned int i) { return array[i]; }
  float operator[](unsigned int i) const { return array[i]; }

  float getX() const { return array[0]; }
  float getY() const { return array[1]; }
  float getZ() const { return array[2]; }
  void setX(float v) { array[0] = v; }
  void setY(float v) { array[1] = v; }
  void setZ(float v) { array[2] = v; }
  // Size reading: width, height, depth.
  float getW() const { return array[0]; }
  float getH() const { return array[1]; }
  float getD() const { return array[2]; }
  void setW(float v) { array[0] = v; }
  void setH(float v) { array[1] = v; }
  void setD(float v) { array[2] = v; }
  void set(float x, float y, float z) { array[0] = x; array[1] = y; array[2] = z; }

  Vec3f& operator+=(const Vec3f& o) { for (int i = 0; i < 3; ++i) array[i] += o.array[i]; return *this; }
  Vec3f& operator-=(const Vec3f& o) { for (int i = 0; i < 3; ++i) array[i] -= o.array[i]; return *this; }
  Vec3f& operator*=(float f) { for (int i = 0; i < 3; ++i) array[i] *= f; return *this; }
  Vec3f& operator/=(float f) { for (int i = 0; i < 3; ++i) array[i] /= f; return *this; }
  Vec3f& operator*=(const Vec3f& o) { for (int i = 0; i < 3; ++i) array[i] *= o.array[i]; return *this; }

  friend Vec3f operator+(Vec3f a, const Vec3f& b) { return a += b; }
  friend Vec3f operator-(Vec3f a, const Vec3f& b) { return a -= b; }
  friend Vec3f operator-(const Vec3f& a) { return Vec3f(-a[0], -a[1], -a[2]); }
  friend Vec3f operator*(Vec3f a, float f) { return a *= f; }
  friend Vec3f operator*(float f, Vec3f a) { return a *= f; }
  friend Vec3f operator*(Vec3f a, const Vec3f& b) { return a *= b; }
  friend Vec3f operator/(Vec3f a, float f) { return a /= f; }

  bool operator==(const Vec3f& o) const {
    return array[0] == o.array[0] && array[1] == o.array[1] && array[2] == o.array[2];
  }
  bool operator!=(const Vec3f& o) const { return !(*this == o); }
  /// Lexicographic order, so that vectors can key ordered containers.
  bool operator<(const Vec3f& o) const {
    for (int i = 0; i < 3; ++i) {
      if (array[i] < o.array[i]) return true;
      if (o.array[i] < array[i]) return false;
    }
    return false;
  }

  /// Euclidean length, in single precision.
  float norm() const { return std::sqrt(array[0] * array[0] + array[1] * array[1] + array[2] * array[2]); }
  /// Euclidean distance to another vector (x, y and z), in single precision.
  float dist(const Vec3f& o) const { return (*this - o).norm(); }

private:
  float array[3];
};

inline std::ostream& operator<<(std::ostream& os, const Vec3f& v) {
  return os << '(' << v[0] << ',' << v[1] << ',' << v[2] << ')';
}

/// A position in the scene.
using Coord = Vec3f;
/// A size: width, height, depth.
using Size = Vec3f;

} // namespace zvr
