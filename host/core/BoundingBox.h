#pragma once

#include "host/core/Coord.h"

#include <algorithm>

namespace zvr {

/// An axis-aligned box: the minimum corner ([0]) then the maximum corner ([1]).
/// A default box is empty (invalid) until a point is added with expand().
class BoundingBox {
public:
  BoundingBox() : corners{Coord(1.f, 1.f, 1.f), Coord(-1.f, -1.f, -1.f)} {}
  BoundingBox(const Coord& min, const Coord& max) : corners{min, max} {}

  Coord& operator[](unsigned int i) { return corners[i]; }
  const Coord& operator[](unsigned int i) const { return corners[i]; }

  /// True when the minimum corner is not above the maximum corner on any axis.
  bool isValid() const {
    return corners[0][0] <= corners[1][0] && corners[0][1] <= corners[1][1] && corners[0][2] <= corners[1][2];
  }

  /// Grows the box to hold `point`; an invalid box becomes the point itself.
  void expand(const Coord& point) {
    if (!isValid()) {
      corners[0] = corners[1] = point;
      return;
    }
    for (unsigned int i = 0; i < 3; ++i) {
      corners[0][i] = std::min(corners[0][i], point[i]);
      corners[1][i] = std::max(corners[1][i], point[i]);
    }
  }

  void expand(const BoundingBox& box) {
    if (!box.isValid()) return;
    expand(box[0]);
    expand(box[1]);
  }

  Coord center() const { return (corners[0] + corners[1]) / 2.f; }
  float width() const { return corners[1][0] - corners[0][0]; }
  float height() const { return corners[1][1] - corners[0][1]; }
  float depth() const { return corners[1][2] - corners[0][2]; }

  /// True when `point` lies inside or on the box, on all three axes.
  bool contains(const Coord& point) const {
    for (unsigned int i = 0; i < 3; ++i)
      if (point[i] < corners[0][i] || point[i] > corners[1][i]) return false;
    return true;
  }

private:
  Coord corners[2];
};

} // namespace zvr
