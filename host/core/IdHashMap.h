#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvr {

/// An open-addressing hash table (linear probing, backward-shift deletion) of small slots keyed
/// by a 32-bit element id. `Slot` is a struct with a `std::uint32_t key` member whose default
/// value is IdHashMap::EMPTY_KEY (UINT32_MAX, the invalid id, never a key) and any payload,
/// value-initialised on insertion.
///
/// The load stays at most MaxLoadPercent / 100. Tables grow fourfold while under SMALL_TABLE
/// slots, so that a small table allocates a few times only, then double, which keeps a large
/// table's load between half the maximum and the maximum. Find, insert and erase take expected
/// constant time; pointers to slots are valid until the next insert, erase, reserve or clear.
/// More precisely, an insert moves no slot unless the table grows: generation() changes with
/// every operation that may move or empty slots (growth, erase, reset, clear), so that pointers
/// taken while it stays the same stay valid.
/// Hashing is Fibonacci hashing of the id (the high bits of id * 2^64 / phi).
template <class Slot, unsigned MaxLoadPercent = 70> class IdHashMap {
  static_assert(MaxLoadPercent > 0 && MaxLoadPercent < 100, "an open-addressing table needs an empty slot");

public:
  static constexpr std::uint32_t EMPTY_KEY = UINT32_MAX;
  static constexpr std::size_t SMALL_TABLE = 1024;
  static constexpr std::size_t FIRST_TABLE = 32;

  /// The slot of `key`, or null.
  Slot* find(std::uint32_t key) {
    if (used == 0) return nullptr;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
      Slot& s = cells[i];
      if (s.key == key) return &s;
      if (s.key == EMPTY_KEY) return nullptr;
    }
  }
  const Slot* find(std::uint32_t key) const { return const_cast<IdHashMap*>(this)->find(key); }

  /// The slot of `key` (not EMPTY_KEY), added with its payload value-initialised when absent;
  /// `inserted` (when given) tells which.
  Slot* insert(std::uint32_t key, bool* inserted = nullptr) {
    if (used >= growAt) grow();
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
      Slot& s = cells[i];
      if (s.key == key) {
        if (inserted) *inserted = false;
        return &s;
      }
      if (s.key == EMPTY_KEY) {
        s = Slot();
        s.key = key;
        ++used;
        if (inserted) *inserted = true;
        return &s;
      }
    }
  }

  /// Removes the slot `s` (a slot of this table, from find or insert).
  void erase(Slot* s) {
    std::size_t i = static_cast<std::size_t>(s - cells.data());
    for (std::size_t j = (i + 1) & mask; cells[j].key != EMPTY_KEY; j = (j + 1) & mask) {
      // The entry at j may fill the hole at i unless its home lies cyclically in (i, j].
      const std::size_t k = home(cells[j].key);
      const bool stays = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
      if (stays) continue;
      cells[i] = cells[j];
      i = j;
    }
    cells[i] = Slot();
    --used;
    ++moves;
  }

  /// Removes `key`; false when it was absent.
  bool eraseKey(std::uint32_t key) {
    Slot* s = find(key);
    if (s == nullptr) return false;
    erase(s);
    return true;
  }

  /// Makes room for `count` keys in all, so that inserting up to that many rehashes nothing.
  void reserve(std::size_t count) {
    if (count <= growAt) return;
    std::size_t capacity = cells.empty() ? FIRST_TABLE : cells.size();
    while (count * 100 > capacity * MaxLoadPercent) capacity *= 2;
    rehash(capacity);
  }

  /// Empties the table and keeps its slots for what comes next. Linear in the slots.
  void reset() {
    if (used == 0) return;
    for (Slot& s : cells) s = Slot();
    used = 0;
    ++moves;
  }

  /// Empties the table and frees its memory.
  void clear() {
    std::vector<Slot>().swap(cells);
    used = 0;
    growAt = 0;
    mask = 0;
    shift = 64;
    ++moves;
  }

  /// Hints that `key` is about to be looked up (its home slot is fetched meanwhile).
  void prefetch(std::uint32_t key) const {
    if (!cells.empty()) __builtin_prefetch(&cells[home(key)]);
  }

  std::size_t size() const { return used; }
  /// Changes when slots may have moved or been emptied (see above).
  std::size_t generation() const { return moves; }
  /// Slots allocated (a power of two, or 0).
  std::size_t slotCount() const { return cells.size(); }
  std::size_t bytes() const { return cells.capacity() * sizeof(Slot); }

  /// Calls f(slot) for every slot in use, in table order (which depends on the hashing, not on
  /// the order of insertion). f may change payloads, not keys.
  template <class F> void visitAll(F f) {
    for (Slot& s : cells)
      if (s.key != EMPTY_KEY) f(s);
  }
  template <class F> void visitAll(F f) const {
    for (const Slot& s : cells)
      if (s.key != EMPTY_KEY) f(s);
  }

private:
  std::size_t home(std::uint32_t key) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift);
  }

  // Out of line and marked unlikely, so that the callers' insert stays small enough to inline.
  __attribute__((noinline, cold)) void grow() { rehash(cells.empty() ? FIRST_TABLE : cells.size() * (cells.size() < SMALL_TABLE ? 4 : 2)); }

  void rehash(std::size_t capacity) {
    ++moves;
    std::vector<Slot> old;
    old.swap(cells);
    cells.assign(capacity, Slot());
    growAt = capacity * MaxLoadPercent / 100;
    mask = capacity - 1;
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < capacity) ++bits;
    shift = 64 - bits;
    used = 0;
    for (Slot& s : old)
      if (s.key != EMPTY_KEY) *insertFresh(s.key) = s;
  }

  Slot* insertFresh(std::uint32_t key) {
    std::size_t i = home(key);
    while (cells[i].key != EMPTY_KEY) i = (i + 1) & mask;
    ++used;
    return &cells[i];
  }

  std::vector<Slot> cells;
  std::size_t mask = 0;
  unsigned shift = 64;
  std::size_t used = 0;
  // The most keys the table holds before it grows (its load then reaches MaxLoadPercent), kept
  // so that an insert tests it without a division by the slot size.
  std::size_t growAt = 0;
  std::size_t moves = 0;
};

} // namespace zvr
