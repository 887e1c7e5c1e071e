#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zvr::internal {

/// Starts loading the cache line at `p` without waiting for it (a hint: never faults, changes
/// nothing). In assembly on x86, since GCC drops some __builtin_prefetch calls in branchy loops.
inline void readAhead(const void* p) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

/// The values of a sparse container: (index, value) entries in one array, and an
/// open-addressing index from key to position, with linear probing over 8-byte cells that hold
/// the key itself, so that a lookup costs one cache line in the common case (the
/// general-purpose maps measured slower here: a separate control array costs a second line).
/// Values written in order of index sit in that order, and a walk over all of them is a walk
/// over one array. Erasing moves the last entry into the freed place and closes the probe gap
/// by shifting (no tombstones). The key UINT32_MAX is reserved (the containers refuse it).
///
/// A write looks first at the entry after the one the previous write found or added: a refill
/// in the order of the first fill (the same elements listed again) then reads the entries in
/// sequence and never touches the index, whose cells sit at random places.
///
/// Copyable: a copy duplicates both arrays as they are (no rehash), which is the cheap way to
/// copy a whole container; a copy into a table of enough capacity reuses its memory. An empty
/// table holds no memory.
template <typename V> class SparseTable {
public:
  std::size_t size() const { return entries.size(); }
  /// Room for `n` entries without a reallocation or a rebuild of the index.
  void reserve(std::size_t n) {
    entries.reserve(n < MIN_ENTRIES ? MIN_ENTRIES : n);
    if (n * 2 > capacity()) rebuild(n);
  }
  /// Empties the table and releases its memory.
  void clear() {
    std::vector<Slot>().swap(cells);
    std::vector<Entry>().swap(entries);
    mask = 0;
    shift = 64;
    addLimit = 0;
    hint = 0;
  }
  V* find(unsigned int key) {
    if (cells.empty()) return nullptr;
    for (std::size_t s = home(key);; s = (s + 1) & mask) {
      if (cells[s].key == key) return &entries[cells[s].position].value;
      if (cells[s].key == EMPTY) return nullptr;
    }
  }
  const V* find(unsigned int key) const { return const_cast<SparseTable*>(this)->find(key); }
  /// Where find(key) starts reading (some address of this table when it is empty).
  const void* probeStart(unsigned int key) const {
    return cells.empty() ? static_cast<const void*>(this) : static_cast<const void*>(cells.data() + home(key));
  }
  /// Stores `value` under a key that is not present. Amortised constant time.
  void insertNew(unsigned int key, const V& value) {
    if (entries.size() >= addLimit) rebuild(entries.size() + 1);
    place(key, static_cast<std::uint32_t>(entries.size()));
    entries.push_back(Entry{key, value});
  }
  /// A write's first look: the value under `key` when it sits at the entry after the previous
  /// write's (the hint then moves on), else null, whether or not `key` is present. Constant
  /// time, one entry read.
  V* findHinted(unsigned int key) {
    // The bound also stops an empty table (hint 0, no entry).
    if (hint < entries.size() && entries[hint].key == key) return &entries[hint++].value;
    return nullptr;
  }
  /// The value under `key`, added (value-initialised, `added` true) when absent: a write past
  /// findHinted(), one probe of the index, the entry added at its end. Amortised constant time.
  V* probeOrAdd(unsigned int key, bool& added) {
    if (entries.size() >= addLimit) rebuild(entries.size() + 1);
    for (std::size_t s = home(key);; s = (s + 1) & mask) {
      if (cells[s].key == key) {
        added = false;
        hint = cells[s].position + std::size_t(1);
        return &entries[cells[s].position].value;
      }
      if (cells[s].key == EMPTY) {
        cells[s] = Slot{key, static_cast<std::uint32_t>(entries.size())};
        // Made in place: an entry built aside and copied in cost a stall on its reload.
        Entry& entry = entries.emplace_back();
        entry.key = key;
        added = true;
        hint = entries.size();
        return &entry.value;
      }
    }
  }
  /// Removes `key` when present, handing its value over to `removed`.
  bool erase(unsigned int key, V& removed) {
    if (cells.empty()) return false;
    std::size_t s = home(key);
    while (cells[s].key != key) {
      if (cells[s].key == EMPTY) return false;
      s = (s + 1) & mask;
    }
    const std::uint32_t position = cells[s].position;
    removeSlot(s);
    // The entry the hint points at may move; the hint stays a guess, checked before use.
    removed = entries[position].value;
    if (position + 1 != entries.size()) {
      entries[position] = entries.back();
      slotOf(entries[position].key).position = position;
    }
    entries.pop_back();
    return true;
  }
  // The entries, in no particular order, by position 0..size()-1.
  unsigned int keyAt(std::size_t position) const { return entries[position].key; }
  const V& valueAt(std::size_t position) const { return entries[position].value; }
  V& valueAt(std::size_t position) { return entries[position].value; }

private:
  static constexpr unsigned int EMPTY = 0xffffffffu;
  static constexpr std::size_t MIN_ENTRIES = 8;
  struct Slot {
    unsigned int key = EMPTY;
    std::uint32_t position = 0;
  };
  struct Entry {
    unsigned int key;
    V value; // a member, so that bools are not packed into bits
  };

  std::size_t capacity() const { return cells.size(); }
  std::size_t home(unsigned int key) const {
    // Fibonacci hashing: consecutive or strided ids spread over the whole table.
    return static_cast<std::size_t>((std::uint64_t(key) * 0x9E3779B97F4A7C15ull) >> shift);
  }
  void place(unsigned int key, std::uint32_t position) {
    std::size_t s = home(key);
    while (cells[s].key != EMPTY) s = (s + 1) & mask;
    cells[s] = Slot{key, position};
  }
  Slot& slotOf(unsigned int key) {
    std::size_t s = home(key);
    while (cells[s].key != key) s = (s + 1) & mask;
    return cells[s];
  }
  /// Empties slot `s` and moves back the entries of its probe run that would no longer be found.
  void removeSlot(std::size_t s) {
    std::size_t next = (s + 1) & mask;
    while (cells[next].key != EMPTY) {
      const std::size_t wanted = home(cells[next].key);
      // The entry at `next` may move into `s` when its home is not in (s, next] cyclically.
      const bool between = s <= next ? (s < wanted && wanted <= next) : (s < wanted || wanted <= next);
      if (!between) {
        cells[s] = cells[next];
        s = next;
      }
      next = (next + 1) & mask;
    }
    cells[s] = Slot();
  }
  /// A table of more than twice `n` cells (a power of two), filled from the entries.
  void rebuild(std::size_t n) {
    std::size_t size = 16;
    unsigned int bits = 4;
    while (size < 2 * n + 2) {
      size *= 2;
      ++bits;
    }
    cells.assign(size, Slot());
    mask = size - 1;
    shift = 64 - bits;
    addLimit = size / 2;
    // A small table starts with room for a few entries, not one: no regrowth for the first ones.
    if (entries.capacity() < MIN_ENTRIES) entries.reserve(MIN_ENTRIES);
    for (std::size_t k = 0; k < entries.size(); ++k) place(entries[k].key, static_cast<std::uint32_t>(k));
  }

  std::vector<Slot> cells;
  std::size_t mask = 0;
  unsigned int shift = 64;
  // An add keeps the index at most half full: it needs a rebuild from this many entries on
  // (0 while there is no index).
  std::size_t addLimit = 0;
  // Where findHinted() looks: the position after the entry the last write found or added.
  std::size_t hint = 0;
  std::vector<Entry> entries;
};

} // namespace zvr::internal
