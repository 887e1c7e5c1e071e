#pragma once

// The plainest open-addressing map a benchmark's baseline can use: key and value side by side
// in one power-of-two array, linear probing from a Fibonacci hash, at most half full, the
// all-ones key marking an empty cell; no erase (the benchmarks that use it never erase).
// Written apart from the host's tables on purpose, so that it measures the idea and not them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvr::bench {

template <class Key, class Value> class PlainProbingMap {
public:
  static constexpr Key EMPTY = ~Key(0);

  void reserve(std::size_t n) {
    if (2 * n > cells.size()) rehash(n);
  }
  /// The value of `key`, value-initialised when it is new.
  Value& operator[](Key key) {
    if (2 * (used + 1) > cells.size()) rehash(used + 1);
    std::size_t i = home(key);
    while (cells[i].key != key) {
      if (cells[i].key == EMPTY) {
        cells[i].key = key;
        ++used;
        return cells[i].value;
      }
      i = (i + 1) & mask;
    }
    return cells[i].value;
  }
  const Value* find(Key key) const {
    if (used == 0) return nullptr;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
      if (cells[i].key == key) return &cells[i].value;
      if (cells[i].key == EMPTY) return nullptr;
    }
  }
  std::size_t size() const { return used; }

private:
  struct Cell {
    Key key = EMPTY;
    Value value{};
  };
  std::size_t home(Key key) const {
    return std::size_t((std::uint64_t(key ^ (std::uint64_t(key) >> 32)) * 0x9E3779B97F4A7C15ull) >> shift);
  }
  void rehash(std::size_t n) {
    std::size_t size = 16;
    unsigned bits = 4;
    while (size < 2 * n) size *= 2, ++bits;
    std::vector<Cell> old(size);
    old.swap(cells);
    mask = size - 1;
    shift = 64 - bits;
    for (const Cell& c : old)
      if (c.key != EMPTY) {
        std::size_t i = home(c.key);
        while (cells[i].key != EMPTY) i = (i + 1) & mask;
        cells[i] = c;
      }
  }

  std::vector<Cell> cells;
  std::size_t mask = 0;
  unsigned shift = 64;
  std::size_t used = 0;
};

} // namespace zvr::bench
