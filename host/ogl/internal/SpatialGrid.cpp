/*
 * Indexes boxes and polylines in a hash map of square cells on several levels of size, so that a
 * box query looks only near its area. Inserting gives the item a slot through `prepare`, turns its
 * shape into cell keys, and records each key both in the cell and in the slot; `remove` walks the
 * slot's keys to undo exactly that. `query` collects slots from the cells and turns them back into
 * ids, using one stamp per slot to report an item once. IdTable, which maps ids to slots, starts
 * as an array and moves to hashing when an id is too large for it.
 */
#include "host/ogl/internal/SpatialGrid.h"

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {
constexpr int maxLevel = SpatialGrid::levelCount - 1;
// Shifted by `coordLimit`, an index lies in 0 to 2^27 - 2, so two of them and a level up to 62 fit
// in 60 bits of a key.
constexpr std::int64_t coordLimit = (std::int64_t(1) << 26) - 1; // cell indices on 27 bits
constexpr int segmentCellsPerLength = 8;
} // namespace

// ---- IdTable --------------------------------------------------------------------------------

void IdTable::clear() {
  hashed = false;
  // `expected` is forgotten too, so a `reserve` has to come after `clear` to have effect.
  count = expected = 0;
  direct.clear();
  direct.shrink_to_fit();
  buckets.clear();
  valueOfLargestId = absent;
}

void IdTable::reserve(std::size_t n) {
  expected = std::max(expected, n);
  if (hashed) buckets.reserve(n);
}

// An empty table with nothing reserved gives 2 * 1 + 1024 = 1026, so ids up to 1025 stay in the
// array.
std::size_t IdTable::directLimit() const { return 2 * std::max(expected, count + 1) + 1024; }

unsigned int IdTable::findHashed(unsigned int id) const {
  if (id == UINT32_MAX) return valueOfLargestId;
  const Bucket* b = buckets.find(id);
  return b != nullptr ? b->value : absent;
}

void IdTable::set(unsigned int id, unsigned int value) {
  if (!hashed) {
    if (id < direct.size()) {
      if (direct[id] == absent) ++count;
      direct[id] = value;
      return;
    }
    const std::size_t limit = directLimit();
    if (std::size_t(id) < limit) {
      // Doubling keeps repeated growth cheap, and the limit caps it: with 11 cells, id 11 grows
      // the array to 22.
      direct.resize(std::min(limit, std::max(std::size_t(id) + 1, 2 * direct.size())), absent);
      direct[id] = value;
      ++count;
      return;
    }
    toHashed();
  }
  setHashed(id, value);
}

void IdTable::setHashed(unsigned int id, unsigned int value) {
  // UINT32_MAX marks an empty bucket, so this id has its value in a field of its own.
  if (id == UINT32_MAX) {
    if (valueOfLargestId == absent) ++count;
    valueOfLargestId = value;
    return;
  }
  bool inserted = false;
  buckets.insert(id, &inserted)->value = value;
  if (inserted) ++count;
}

void IdTable::erase(unsigned int id) {
  if (!hashed) {
    if (id < direct.size() && direct[id] != absent) {
      direct[id] = absent;
      --count;
    }
    return;
  }
  if (id == UINT32_MAX) {
    if (valueOfLargestId != absent) --count;
    valueOfLargestId = absent;
    return;
  }
  if (buckets.eraseKey(id)) --count;
}

void IdTable::toHashed() {
  std::vector<unsigned int> old;
  old.swap(direct);
  hashed = true;
  buckets.clear();
  buckets.reserve(std::max(expected, count + 1));
  // `setHashed` counts each entry again as it moves, so the count must start from zero.
  count = 0;
  for (std::size_t id = 0; id < old.size(); ++id)
    if (old[id] != absent) setHashed(unsigned(id), old[id]);
}

// ---- SpatialGrid ------------------------------------------------------------------------------

SpatialGrid::SpatialGrid(float baseCell) { clear(baseCell); }

void SpatialGrid::clear(float baseCell) {
  // Keys depend on the base size, so it changes only here, together with the emptying of the
  // cells.
  base = (baseCell > 0.f && std::isfinite(baseCell)) ? baseCell : 1.f;
  cells.clear();
  itemSlots.clear();
  itemSlots.shrink_to_fit();
  freeSlots.clear();
  slotOf.clear();
  levelCounts.fill(0);
  everywhere.clear();
  stamps.clear();
  stamps.shrink_to_fit();
  stamp = 0;
}

void SpatialGrid::reserveItems(std::size_t count) {
  itemSlots.reserve(count);
  slotOf.reserve(count);
  cells.reserve(count);
}

std::uint64_t SpatialGrid::key(int level, std::int64_t ix, std::int64_t iy) const {
  // The walk in `placeSegment` may step one cell past the limit; clamping keeps such an index from
  // spilling into the neighbouring bits.
  ix = std::min(std::max(ix, -coordLimit), coordLimit) + coordLimit;
  iy = std::min(std::max(iy, -coordLimit), coordLimit) + coordLimit;
  return (std::uint64_t(level) << 54) | (std::uint64_t(ix) << 27) | std::uint64_t(iy);
}

std::int64_t SpatialGrid::cellIndex(float v, int level) const {
  const double c = std::ldexp(double(base), level);
  // Floor, not truncation, keeps cells equal in size across zero: with cells of side 4, -3 gives
  // -1 and 3 gives 0. Coordinates beyond the limit share the outermost cell, for items and queries
  // alike, so they still meet.
  const double i = std::floor(double(v) / c);
  if (!(i > -double(coordLimit))) return -coordLimit; // also NaN
  if (i > double(coordLimit)) return coordLimit;
  return std::int64_t(i);
}

void SpatialGrid::addToCell(std::uint64_t k, unsigned int slot, int level) {
  cells[k].push_back(slot);
  ++levelCounts[level];
}

unsigned int SpatialGrid::prepare(unsigned int id) {
  // Replacing an item starts by removing its old cells; the slot just freed is the one taken again
  // below.
  remove(id);
  unsigned int s;
  if (!freeSlots.empty()) {
    s = freeSlots.back();
    freeSlots.pop_back();
  } else {
    s = unsigned(itemSlots.size());
    itemSlots.emplace_back();
  }
  itemSlots[s].id = id;
  slotOf.set(id, s);
  return s;
}

void SpatialGrid::insertBox(unsigned int id, const BoundingBox& box) {
  const unsigned int s = prepare(id);
  const float extent = std::max(box.width(), box.height());
  int level = 0;
  while (level < maxLevel && std::ldexp(double(base), level) < extent) ++level;
  const std::int64_t x0 = cellIndex(box[0][0], level), x1 = cellIndex(box[1][0], level);
  const std::int64_t y0 = cellIndex(box[0][1], level), y1 = cellIndex(box[1][1], level);
  // Counts the cells with both ends included. Usually this is at most 4; it exceeds 16 when even
  // the coarsest level is much too fine for the box.
  if (!std::isfinite(extent) || (x1 - x0 + 1) * (y1 - y0 + 1) > 16) {
    placeEverywhere(s);
    return;
  }
  itemSlots[s].keys.reserve(std::size_t((x1 - x0 + 1) * (y1 - y0 + 1)));
  for (std::int64_t ix = x0; ix <= x1; ++ix)
    for (std::int64_t iy = y0; iy <= y1; ++iy) {
      const std::uint64_t k = key(level, ix, iy);
      itemSlots[s].keys.push_back(k);
      addToCell(k, s, level);
    }
}

void SpatialGrid::placeEverywhere(unsigned int s) {
  // Several segments of one polyline may come here, but the slot must be listed once, as `remove`
  // takes out one entry.
  if (itemSlots[s].everywhere) return;
  itemSlots[s].everywhere = true;
  everywhere.push_back(s);
}

void SpatialGrid::placeSegment(unsigned int s, const Coord& a, const Coord& b) {
  // The longer axis extent, not the Euclidean length. With base 1, a length of 20 goes to level 2,
  // since 2 * 8 < 20 <= 4 * 8.
  const float length = std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1]));
  if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1]) ||
      !(std::ldexp(double(base), maxLevel) * segmentCellsPerLength >= length)) {
    placeEverywhere(s);
    return;
  }
  int level = 0;
  while (level < maxLevel && std::ldexp(double(base), level) * segmentCellsPerLength < length) ++level;
  const double c = std::ldexp(double(base), level);
  // Walk the cells the segment crosses (Amanatides and Woo), corners included by also adding
  // the neighbour cell crossed when both axes step at once.
  std::int64_t ix = cellIndex(a[0], level), iy = cellIndex(a[1], level);
  const std::int64_t ex = cellIndex(b[0], level), ey = cellIndex(b[1], level);
  const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1];
  const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
  // The fraction of the segment at which it first leaves cell `i` on one axis: from 2.5 with d =
  // 10 and cells of 4, (4 - 2.5) / 10 = 0.15. An axis without movement gives infinity, so it never
  // takes the next step.
  auto boundaryT = [](double p, double d, std::int64_t i, int s, double cell) {
    if (s == 0) return INFINITY;
    const double edge = (s > 0 ? double(i + 1) : double(i)) * cell;
    return float((edge - p) / d);
  };
  double tx = boundaryT(a[0], dx, ix, sx, c), ty = boundaryT(a[1], dy, iy, sy, c);
  const double stepX = sx ? c / std::abs(dx) : INFINITY, stepY = sy ? c / std::abs(dy) : INFINITY;
  std::vector<std::uint64_t>& keys = itemSlots[s].keys;
  // The cells of a walk without diagonal steps: one allocation in the common case.
  keys.reserve(keys.size() + std::size_t(std::abs(ex - ix) + std::abs(ey - iy) + 1));
  auto add = [&](std::int64_t x, std::int64_t y) {
    const std::uint64_t k = key(level, x, y);
    // The keys cover all segments of the item, and consecutive ones share a cell at their common
    // point. A key stored twice would put the slot in the cell twice.
    if (std::find(keys.begin(), keys.end(), k) != keys.end()) return;
    keys.push_back(k);
    addToCell(k, s, level);
  };
  add(ix, iy);
  // At most 8 cells long on each axis, a segment needs about 16 steps; 40 bounds the loop should
  // rounding carry the walk past the end cell.
  int guard = 4 * segmentCellsPerLength + 8;
  while ((ix != ex || iy != ey) && guard-- > 0) {
    if (tx < ty) {
      ix += sx;
      tx += stepX;
    } else if (ty < tx) {
      iy += sy;
      ty += stepY;
    } else {
      add(ix + sx, iy);
      add(ix, iy + sy);
      ix += sx;
      iy += sy;
      tx += stepX;
      ty += stepY;
    }
    add(ix, iy);
  }
  // Covers a walk that ended by the guard; otherwise the cell is already there and nothing is
  // added.
  add(ex, ey);
}

void SpatialGrid::insertPolyline(unsigned int id, const std::vector<Coord>& points) {
  const unsigned int s = prepare(id);
  // A single point becomes a segment of length zero in one level 0 cell. With no points the item
  // is contained, but no query returns it.
  if (points.size() == 1) placeSegment(s, points[0], points[0]);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) placeSegment(s, points[i], points[i + 1]);
}

void SpatialGrid::remove(unsigned int id) {
  const unsigned int s = slotOf.find(id);
  if (s == IdTable::absent) return;
  Slot& slot = itemSlots[s];
  for (std::uint64_t k : slot.keys) {
    auto it = cells.find(k);
    if (it == cells.end()) continue;
    std::vector<unsigned int>& v = it->second;
    auto pos = std::find(v.begin(), v.end(), s);
    if (pos != v.end()) {
      *pos = v.back();
      v.pop_back();
      --levelCounts[int(k >> 54)];
    }
    // Dropping empty cells keeps the map as small as the occupied area.
    if (v.empty()) cells.erase(it);
  }
  if (slot.everywhere) {
    auto pos = std::find(everywhere.begin(), everywhere.end(), s);
    if (pos != everywhere.end()) {
      *pos = everywhere.back();
      everywhere.pop_back();
    }
    slot.everywhere = false;
  }
  // The slot must go back without keys, because `prepare` hands it out without resetting it.
  slot.keys.clear();
  slot.keys.shrink_to_fit();
  slotOf.erase(id);
  freeSlots.push_back(s);
}

void SpatialGrid::query(const BoundingBox& box, std::vector<unsigned int>& out) {
  if (!box.isValid()) return;
  prepareQueries();
  // Raising the stamp unmarks all slots at once. When it wraps to 0, the value of fresh marks, old
  // marks are wiped so that none can match a later stamp.
  if (++stamp == 0) {
    std::fill(stamps.begin(), stamps.end(), 0);
    stamp = 1;
  }
  auto take = [&](const std::vector<unsigned int>& v) {
    for (unsigned int s : v)
      if (stamps[s] != stamp) {
        stamps[s] = stamp;
        out.push_back(itemSlots[s].id);
      }
  };
  take(everywhere);
  for (int level = 0; level <= maxLevel; ++level) {
    if (levelCounts[level] == 0) continue;
    const std::int64_t x0 = cellIndex(box[0][0], level), x1 = cellIndex(box[1][0], level);
    const std::int64_t y0 = cellIndex(box[0][1], level), y1 = cellIndex(box[1][1], level);
    const double range = double(x1 - x0 + 1) * double(y1 - y0 + 1);
    // For example, a box over 100 x 100 cells of a level with 10 entries would cost 10,000
    // lookups. The scan instead passes over the cells of all levels and skips the others.
    if (range > double(levelCounts[level])) {
      // A query far larger than this level's cells: look at the level's cells instead.
      for (const auto& entry : cells) {
        if (int(entry.first >> 54) != level) continue;
        // Undoes the packing of `key`: 27 bits are masked out and the shift by `coordLimit` is
        // taken back.
        const std::int64_t ix = std::int64_t((entry.first >> 27) & ((std::uint64_t(1) << 27) - 1)) - coordLimit;
        const std::int64_t iy = std::int64_t(entry.first & ((std::uint64_t(1) << 27) - 1)) - coordLimit;
        if (ix >= x0 && ix <= x1 && iy >= y0 && iy <= y1) take(entry.second);
      }
      continue;
    }
    for (std::int64_t ix = x0; ix <= x1; ++ix)
      for (std::int64_t iy = y0; iy <= y1; ++iy) {
        auto it = cells.find(key(level, ix, iy));
        if (it != cells.end()) take(it->second);
      }
  }
}

} // namespace zvr
