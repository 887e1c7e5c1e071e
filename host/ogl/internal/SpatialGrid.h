#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/IdHashMap.h"

#include <array>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zvr {

/// A map from unsigned ids to unsigned values (not UINT_MAX) whose memory is proportional to
/// the number of entries, whatever the ids: a direct array indexed by id while the ids stay
/// below twice the expected number of entries (plus 1,024), an open-addressing hash table once
/// one is larger. Find, set and erase are constant time (expected, when hashed); switching to
/// the hash table is a one-off pass over the array.
class IdTable {
public:
  static constexpr unsigned int absent = UINT_MAX;

  /// Forgets every entry and returns to the direct array.
  void clear();
  /// Expects about `count` entries: the direct array may cover ids up to 2 * count + 1024.
  void reserve(std::size_t count);
  /// The value of `id`, or `absent`.
  unsigned int find(unsigned int id) const {
    if (!hashed) return id < direct.size() ? direct[id] : absent;
    return findHashed(id);
  }
  /// Gives `id` the value `value` (which must not be `absent`).
  void set(unsigned int id, unsigned int value);
  /// Removes `id` (nothing when absent).
  void erase(unsigned int id);
  std::size_t size() const { return count; }
  /// Entries allocated (array cells or hash buckets), for tests and diagnostics.
  std::size_t capacity() const { return hashed ? buckets.slotCount() : direct.size(); }
  bool isHashed() const { return hashed; }

private:
  struct Bucket {
    std::uint32_t key = UINT32_MAX; // the hash table's empty key
    unsigned int value = absent;
  };
  std::size_t directLimit() const;
  unsigned int findHashed(unsigned int id) const;
  void setHashed(unsigned int id, unsigned int value);
  void toHashed();

  bool hashed = false;
  std::size_t count = 0;
  std::size_t expected = 0;
  std::vector<unsigned int> direct;  // value by id, `absent` for no entry
  IdHashMap<Bucket, 50> buckets;     // at most half full; every id but UINT_MAX (the table's empty key)
  unsigned int valueOfLargestId = absent; // the value of id UINT_MAX
};

/// A multi-level uniform grid of items (unsigned ids) over the scene's x-y plane.
///
/// Level l has square cells of side base * 2^l. A box goes to the finest level whose cells are
/// at least as large as the box, so it lies in at most 2 x 2 cells there; a segment goes to the
/// finest level whose cells are at least an eighth of its length, in the cells it crosses (at
/// most about 18). Items too large for the coarsest level, or with coordinates that are not
/// finite, are returned by every query. An item may have several parts (the segments of a polyline). Insertion and
/// removal cost the number of cells an item lies in, times the occupancy of those cells; a query
/// visits, on each non-empty level, the cells the query box meets.
///
/// Memory is proportional to the number of items (and the cells they lie in), not to their
/// largest id: each item has a slot, and an IdTable maps ids to slots.
class SpatialGrid {
public:
  /// Levels 0 to 62: cells of the base size up to 2^62 times it.
  static constexpr int levelCount = 63;

  /// An empty grid; `baseCell` must be positive and finite (1 is used otherwise).
  explicit SpatialGrid(float baseCell = 1.f);

  void clear(float baseCell);
  /// Expects about `count` items (any ids).
  void reserveItems(std::size_t count);

  /// Adds (or replaces) item `id` lying in `box` (x-y plane).
  void insertBox(unsigned int id, const BoundingBox& box);
  /// Adds (or replaces) item `id` as the polyline through `points`.
  void insertPolyline(unsigned int id, const std::vector<Coord>& points);
  /// Removes item `id` (nothing when absent).
  void remove(unsigned int id);
  bool contains(unsigned int id) const { return slotOf.find(id) != IdTable::absent; }
  std::size_t size() const { return slotOf.size(); }
  /// Per-item entries allocated (slots, id table entries, query marks), for tests and
  /// diagnostics: proportional to the largest number of items held since the last clear.
  std::size_t itemCapacity() const { return itemSlots.capacity() + slotOf.capacity() + stamps.capacity(); }

  /// Appends to `out` every item lying in a cell that meets `box`, each once (a superset of the
  /// items meeting it; the caller tests them exactly).
  void query(const BoundingBox& box, std::vector<unsigned int>& out);
  /// Makes the marks a query needs for the items held now, so that the next query allocates
  /// nothing: an index built on a worker thread leaves the first pick on the GUI thread cheap.
  void prepareQueries() {
    if (stamps.size() < itemSlots.size()) stamps.resize(itemSlots.size(), 0);
  }

private:
  struct Slot {
    unsigned int id = 0;
    bool everywhere = false;         // too large (or not finite) for any level: in every query
    std::vector<std::uint64_t> keys; // the cells the item lies in
  };
  std::uint64_t key(int level, std::int64_t ix, std::int64_t iy) const;
  std::int64_t cellIndex(float v, int level) const;
  void addToCell(std::uint64_t k, unsigned int slot, int level);
  void placeSegment(unsigned int slot, const Coord& a, const Coord& b);
  void placeEverywhere(unsigned int slot);
  /// Removes `id` if present, then gives it a free slot.
  unsigned int prepare(unsigned int id);

  float base;
  // Cells and the `everywhere` list hold slot numbers; itemSlots[s].id is the item's id.
  std::unordered_map<std::uint64_t, std::vector<unsigned int>> cells;
  std::vector<Slot> itemSlots;
  std::vector<unsigned int> freeSlots;
  IdTable slotOf;
  std::array<std::size_t, levelCount> levelCounts{}; // number of (item, cell) entries per level
  std::vector<unsigned int> everywhere;  // slots returned by every query
  std::vector<unsigned int> stamps;      // by slot
  unsigned int stamp = 0;
};

} // namespace zvr
