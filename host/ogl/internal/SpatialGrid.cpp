#include "host/ogl/internal/SpatialGrid.h"

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {
constexpr int maxLevel = 62;
constexpr std::int64_t coordLimit = (std::int64_t(1) << 26) - 1; // cell indices on 27 bits
constexpr int segmentCellsPerLength = 8;
} // namespace

SpatialGrid::SpatialGrid(float baseCell) { clear(baseCell); }

void SpatialGrid::clear(float baseCell) {
  base = (baseCell > 0.f && std::isfinite(baseCell)) ? baseCell : 1.f;
  cells.clear();
  items.clear();
  levelCounts.assign(maxLevel + 1, 0);
  everywhere.clear();
  itemCount = 0;
  stamps.clear();
  stamp = 0;
}

void SpatialGrid::reserveItems(std::size_t maxId) {
  if (items.size() < maxId) items.resize(maxId);
  cells.reserve(maxId);
}

std::uint64_t SpatialGrid::key(int level, std::int64_t ix, std::int64_t iy) const {
  ix = std::min(std::max(ix, -coordLimit), coordLimit) + coordLimit;
  iy = std::min(std::max(iy, -coordLimit), coordLimit) + coordLimit;
  return (std::uint64_t(level) << 54) | (std::uint64_t(ix) << 27) | std::uint64_t(iy);
}

std::int64_t SpatialGrid::cellIndex(float v, int level) const {
  const double c = std::ldexp(double(base), level);
  const double i = std::floor(double(v) / c);
  if (!(i > -double(coordLimit))) return -coordLimit; // also NaN
  if (i > double(coordLimit)) return coordLimit;
  return std::int64_t(i);
}

void SpatialGrid::addToCell(std::uint64_t k, unsigned int id, int level) {
  cells[k].push_back(id);
  ++levelCounts[level];
}

SpatialGrid::Slot& SpatialGrid::prepare(unsigned int id) {
  remove(id);
  if (id >= items.size()) items.resize(std::size_t(id) + 1);
  Slot& s = items[id];
  s.present = true;
  ++itemCount;
  return s;
}

void SpatialGrid::insertBox(unsigned int id, const BoundingBox& box) {
  Slot& slot = prepare(id);
  const float extent = std::max(box.width(), box.height());
  int level = 0;
  while (level < maxLevel && std::ldexp(double(base), level) < extent) ++level;
  const std::int64_t x0 = cellIndex(box[0][0], level), x1 = cellIndex(box[1][0], level);
  const std::int64_t y0 = cellIndex(box[0][1], level), y1 = cellIndex(box[1][1], level);
  if (!std::isfinite(extent) || (x1 - x0 + 1) * (y1 - y0 + 1) > 16) {
    placeEverywhere(id, slot);
    return;
  }
  for (std::int64_t ix = x0; ix <= x1; ++ix)
    for (std::int64_t iy = y0; iy <= y1; ++iy) {
      const std::uint64_t k = key(level, ix, iy);
      slot.keys.push_back(k);
      addToCell(k, id, level);
    }
}

void SpatialGrid::placeEverywhere(unsigned int id, Slot& slot) {
  if (slot.everywhere) return;
  slot.everywhere = true;
  everywhere.push_back(id);
}

void SpatialGrid::placeSegment(unsigned int id, const Coord& a, const Coord& b, Slot& slot) {
  const float length = std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1]));
  if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1]) ||
      !(std::ldexp(double(base), maxLevel) * segmentCellsPerLength >= length)) {
    placeEverywhere(id, slot);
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
  auto boundaryT = [](double p, double d, std::int64_t i, int s, double cell) {
    if (s == 0) return INFINITY;
    const double edge = (s > 0 ? double(i + 1) : double(i)) * cell;
    return float((edge - p) / d);
  };
  double tx = boundaryT(a[0], dx, ix, sx, c), ty = boundaryT(a[1], dy, iy, sy, c);
  const double stepX = sx ? c / std::abs(dx) : INFINITY, stepY = sy ? c / std::abs(dy) : INFINITY;
  auto add = [&](std::int64_t x, std::int64_t y) {
    const std::uint64_t k = key(level, x, y);
    if (std::find(slot.keys.begin(), slot.keys.end(), k) != slot.keys.end()) return;
    slot.keys.push_back(k);
    addToCell(k, id, level);
  };
  add(ix, iy);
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
  add(ex, ey);
}

void SpatialGrid::insertPolyline(unsigned int id, const std::vector<Coord>& points) {
  Slot& slot = prepare(id);
  if (points.size() == 1) placeSegment(id, points[0], points[0], slot);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) placeSegment(id, points[i], points[i + 1], slot);
}

void SpatialGrid::remove(unsigned int id) {
  if (id >= items.size() || !items[id].present) return;
  Slot& slot = items[id];
  for (std::uint64_t k : slot.keys) {
    auto it = cells.find(k);
    if (it == cells.end()) continue;
    std::vector<unsigned int>& v = it->second;
    auto pos = std::find(v.begin(), v.end(), id);
    if (pos != v.end()) {
      *pos = v.back();
      v.pop_back();
      --levelCounts[int(k >> 54)];
    }
    if (v.empty()) cells.erase(it);
  }
  if (slot.everywhere) {
    auto pos = std::find(everywhere.begin(), everywhere.end(), id);
    if (pos != everywhere.end()) {
      *pos = everywhere.back();
      everywhere.pop_back();
    }
    slot.everywhere = false;
  }
  slot.keys.clear();
  slot.keys.shrink_to_fit();
  slot.present = false;
  --itemCount;
}

void SpatialGrid::query(const BoundingBox& box, std::vector<unsigned int>& out) {
  if (!box.isValid()) return;
  if (stamps.size() < items.size()) stamps.resize(items.size(), 0);
  if (++stamp == 0) {
    std::fill(stamps.begin(), stamps.end(), 0);
    stamp = 1;
  }
  auto take = [&](const std::vector<unsigned int>& v) {
    for (unsigned int id : v)
      if (stamps[id] != stamp) {
        stamps[id] = stamp;
        out.push_back(id);
      }
  };
  take(everywhere);
  for (int level = 0; level <= maxLevel; ++level) {
    if (levelCounts[level] == 0) continue;
    const std::int64_t x0 = cellIndex(box[0][0], level), x1 = cellIndex(box[1][0], level);
    const std::int64_t y0 = cellIndex(box[0][1], level), y1 = cellIndex(box[1][1], level);
    const double range = double(x1 - x0 + 1) * double(y1 - y0 + 1);
    if (range > double(levelCounts[level])) {
      // A query far larger than this level's cells: look at the level's cells instead.
      for (const auto& entry : cells) {
        if (int(entry.first >> 54) != level) continue;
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
