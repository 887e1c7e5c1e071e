#pragma once

#include "host/core/BoundingBox.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zvr {

/// A multi-level uniform grid of items (unsigned ids) over the scene's x-y plane.
///
/// Level l has square cells of side base * 2^l. A box goes to the finest level whose cells are
/// at least as large as the box, so it lies in at most 2 x 2 cells there; a segment goes to the
/// finest level whose cells are at least an eighth of its length, in the cells it crosses (at
/// most about 18). Items too large for the coarsest level, or with coordinates that are not
/// finite, are returned by every query. An item may have several parts (the segments of a polyline). Insertion and
/// removal cost the number of cells an item lies in, times the occupancy of those cells; a query
/// visits, on each non-empty level, the cells the query box meets.
class SpatialGrid {
public:
  /// An empty grid; `baseCell` must be positive and finite (1 is used otherwise).
  explicit SpatialGrid(float baseCell = 1.f);

  void clear(float baseCell);
  void reserveItems(std::size_t maxId);

  /// Adds (or replaces) item `id` lying in `box` (x-y plane).
  void insertBox(unsigned int id, const BoundingBox& box);
  /// Adds (or replaces) item `id` as the polyline through `points`.
  void insertPolyline(unsigned int id, const std::vector<Coord>& points);
  /// Removes item `id` (nothing when absent).
  void remove(unsigned int id);
  bool contains(unsigned int id) const { return id < items.size() && items[id].present; }
  std::size_t size() const { return itemCount; }

  /// Appends to `out` every item lying in a cell that meets `box`, each once (a superset of the
  /// items meeting it; the caller tests them exactly).
  void query(const BoundingBox& box, std::vector<unsigned int>& out);

private:
  struct Slot {
    bool present = false;
    bool everywhere = false;         // too large (or not finite) for any level: in every query
    std::vector<std::uint64_t> keys; // the cells the item lies in
  };
  std::uint64_t key(int level, std::int64_t ix, std::int64_t iy) const;
  std::int64_t cellIndex(float v, int level) const;
  void addToCell(std::uint64_t k, unsigned int id, int level);
  void placeSegment(unsigned int id, const Coord& a, const Coord& b, Slot& slot);
  void placeEverywhere(unsigned int id, Slot& slot);
  Slot& prepare(unsigned int id);

  float base;
  std::unordered_map<std::uint64_t, std::vector<unsigned int>> cells;
  std::vector<Slot> items;
  std::vector<std::size_t> levelCounts; // number of (item, cell) entries per level
  std::vector<unsigned int> everywhere;  // items returned by every query
  std::size_t itemCount = 0;
  std::vector<unsigned int> stamps;
  unsigned int stamp = 0;
};

} // namespace zvr
