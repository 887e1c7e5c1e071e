#pragma once

#include "host/core/Node.h"

#include <cstdint>
#include <vector>

namespace zvr {
namespace internal {

/// A map from a node pair (packed in 64 bits) to an edge: open addressing with linear probing
/// over 16-byte cells holding the key, so that a lookup reads one cache line in the common case
/// (a map with a separate control array reads two). At most half full; erasing shifts the probe
/// run back (no tombstones). The key with all bits set is reserved (the pair of invalid nodes).
class PairIndex {
public:
  edge* find(std::uint64_t key) {
    if (cells.empty()) return nullptr;
    for (std::size_t s = home(key);; s = (s + 1) & mask) {
      if (cells[s].key == key) return &cells[s].value;
      if (cells[s].key == EMPTY) return nullptr;
    }
  }
  const edge* find(std::uint64_t key) const { return const_cast<PairIndex*>(this)->find(key); }
  /// Stores (key, value) unless the key is present.
  void insertIfAbsent(std::uint64_t key, edge value) {
    if (find(key) != nullptr) return;
    if ((count + 1) * 2 > cells.size()) rebuild(count + 1);
    std::size_t s = home(key);
    while (cells[s].key != EMPTY) s = (s + 1) & mask;
    cells[s] = Slot{key, value};
    ++count;
  }
  /// Stores (key, value), replacing the value of a present key.
  void assign(std::uint64_t key, edge value) {
    if (edge* found = find(key))
      *found = value;
    else
      insertIfAbsent(key, value);
  }
  void erase(std::uint64_t key) {
    if (cells.empty()) return;
    std::size_t s = home(key);
    while (cells[s].key != key) {
      if (cells[s].key == EMPTY) return;
      s = (s + 1) & mask;
    }
    std::size_t next = (s + 1) & mask;
    while (cells[next].key != EMPTY) {
      const std::size_t wanted = home(cells[next].key);
      // The entry at `next` may move into `s` unless its home lies in (s, next] cyclically.
      const bool between = s <= next ? (s < wanted && wanted <= next) : (s < wanted || wanted <= next);
      if (!between) {
        cells[s] = cells[next];
        s = next;
      }
      next = (next + 1) & mask;
    }
    cells[s] = Slot();
    --count;
  }

private:
  static constexpr std::uint64_t EMPTY = ~std::uint64_t(0);
  struct Slot {
    std::uint64_t key = EMPTY;
    edge value;
  };
  std::size_t home(std::uint64_t key) const {
    return static_cast<std::size_t>(((key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull) >> shift);
  }
  void rebuild(std::size_t n) {
    std::vector<Slot> old;
    old.swap(cells);
    std::size_t size = 16;
    unsigned int bits = 4;
    while (size < 2 * n + 2) {
      size *= 2;
      ++bits;
    }
    cells.assign(size, Slot());
    mask = size - 1;
    shift = 64 - bits;
    for (const Slot& slot : old)
      if (slot.key != EMPTY) {
        std::size_t s = home(slot.key);
        while (cells[s].key != EMPTY) s = (s + 1) & mask;
        cells[s] = slot;
      }
  }

  std::vector<Slot> cells;
  std::size_t mask = 0;
  unsigned int shift = 64;
  std::size_t count = 0;
};

} // namespace internal
} // namespace zvr
