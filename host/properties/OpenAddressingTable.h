#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvr::internal {

/// Keys that are 32-bit element ids; UINT32_MAX (the invalid id) marks an empty slot.
struct ElementIdKeys {
  using Key = std::uint32_t;
  static constexpr Key EMPTY = UINT32_MAX;
  static std::uint64_t mix(Key key) { return key; }
};

/// The probing shared by the host's hash tables: open addressing with linear probing over
/// slots that hold their key (a lookup reads one cache line of slots in the common case), and
/// backward-shift deletion (no tombstones, so a table that sees many erasures keeps short probe
/// runs and never needs a cleaning rehash). Measured against absl::flat_hash_map by
/// bench_id_hash_map, bench_container and bench_graph.
///
/// `Slot` is a struct with a `key` member of type `Keys::Key`, whose default value is
/// `Keys::EMPTY` (never a key), and any payload, value-initialised on insertion. `Keys` names the
/// key type, the reserved empty key and `mix(key)`, a 64-bit scramble taken before Fibonacci
/// hashing (the high bits of mix(key) * 2^64 / phi), so that consecutive or strided ids spread
/// over the table.
///
/// The load stays at most MaxLoadPercent / 100. The first table has FirstSlots slots; a table
/// grows fourfold while under QuadrupleBelow slots (a small table then allocates a few times
/// only), then doubles. Find, insert and erase take expected constant time; pointers to slots are
/// valid until the next insert, erase, reserve or clear. More precisely, an insert moves no slot
/// unless the table grows: generation() changes with every operation that may move or empty
/// slots (growth, erase, reset, clear), so that pointers taken while it stays the same stay
/// valid. Copies duplicate the slots as they are (no rehash).
template <class Slot, class Keys, unsigned MaxLoadPercent, std::size_t FirstSlots, std::size_t QuadrupleBelow>
class OpenAddressingTable {
  static_assert(MaxLoadPercent > 0 && MaxLoadPercent < 100, "an open-addressing table needs an empty slot");
  static_assert(FirstSlots >= 2 && (FirstSlots & (FirstSlots - 1)) == 0, "the slot count is a power of two");

public:
  using Key = typename Keys::Key;
  static constexpr Key EMPTY_KEY = Keys::EMPTY;
  static constexpr std::size_t FIRST_SLOTS = FirstSlots;
  static constexpr std::size_t QUADRUPLE_BELOW = QuadrupleBelow;

  /// The slot of `key`, or null.
  Slot* find(Key key) {
    if (used == 0) return nullptr;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
      Slot& s = cells[i];
      if (s.key == key) return &s;
      if (s.key == EMPTY_KEY) return nullptr;
    }
  }
  const Slot* find(Key key) const { return const_cast<OpenAddressingTable*>(this)->find(key); }

  /// The slot of `key` (not EMPTY_KEY), added with its payload value-initialised when absent;
  /// `inserted` (when given) tells which.
  Slot* insert(Key key, bool* inserted = nullptr) {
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

  /// The slot of `key`, which must be absent, added with its payload value-initialised: the
  /// probe looks for an empty slot only.
  Slot* insertAbsent(Key key) {
    if (used >= growAt) grow();
    Slot* s = emptySlotFor(key);
    *s = Slot();
    s->key = key;
    ++used;
    return s;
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
  bool eraseKey(Key key) {
    Slot* s = find(key);
    if (s == nullptr) return false;
    erase(s);
    return true;
  }

  /// Makes room for `count` keys in all, so that inserting up to that many rehashes nothing.
  void reserve(std::size_t count) {
    if (count <= growAt) return;
    std::size_t capacity = cells.empty() ? FirstSlots : cells.size();
    while (count * 100 > capacity * MaxLoadPercent) capacity *= 2;
    rehash(capacity);
  }

  /// Whether inserting a new key grows the table.
  bool full() const { return used >= growAt; }

  /// Forgets every key and gives the table empty slots, as many as it would grow to or as
  /// reserve(count) would give, whichever is more: for a caller that lists its keys faster than a
  /// walk over the slots (each one a branch on whether it is empty) and inserts them again with
  /// insertAbsent(). Linear in the new slots.
  void emptyForRefill(std::size_t count) {
    std::size_t capacity = cells.empty() ? FirstSlots : cells.size() * (cells.size() < QuadrupleBelow ? 4 : 2);
    while (count * 100 > capacity * MaxLoadPercent) capacity *= 2;
    std::vector<Slot>().swap(cells);
    allocate(capacity);
    used = 0;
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

  /// The slot where a lookup of `key` starts reading, or null when the table has no slots.
  const Slot* homeSlot(Key key) const { return cells.empty() ? nullptr : cells.data() + home(key); }

  /// Hints that `key` is about to be looked up (its home slot is fetched meanwhile).
  void prefetch(Key key) const {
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
  std::size_t home(Key key) const {
    return static_cast<std::size_t>((Keys::mix(key) * 0x9E3779B97F4A7C15ull) >> shift);
  }

  // Out of line and marked unlikely, so that the callers' insert stays small enough to inline.
  __attribute__((noinline, cold)) void grow() {
    rehash(cells.empty() ? FirstSlots : cells.size() * (cells.size() < QuadrupleBelow ? 4 : 2));
  }

  void rehash(std::size_t capacity) {
    std::vector<Slot> old;
    old.swap(cells);
    allocate(capacity);
    for (const Slot& s : old)
      if (s.key != EMPTY_KEY) *emptySlotFor(s.key) = s;
  }

  /// Empty slots, `capacity` of them (a power of two), in place of `cells` (left empty).
  void allocate(std::size_t capacity) {
    ++moves;
    cells.assign(capacity, Slot());
    growAt = capacity * MaxLoadPercent / 100;
    mask = capacity - 1;
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < capacity) ++bits;
    shift = 64 - bits;
  }

  Slot* emptySlotFor(Key key) {
    std::size_t i = home(key);
    while (cells[i].key != EMPTY_KEY) i = (i + 1) & mask;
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

} // namespace zvr::internal
