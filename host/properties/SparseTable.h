#pragma once

#include "host/properties/OpenAddressingTable.h"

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

/// The values of a sparse container: (index, value) entries in one array, and an index from key
/// to position over the shared open-addressing core (OpenAddressingTable: linear probing over
/// 8-byte slots that hold the key itself). The index stays at most half full. absl's flat map as
/// the index measured faster on scattered reads but slower on shuffled writes, fills and copies
/// (bench_container), which the overlays live on. Values written in order of index sit
/// in that order, and a walk over all of them is a walk over one array. Erasing moves the last
/// entry into the freed place and closes the probe gap by shifting (no tombstones). The key
/// UINT32_MAX is reserved (the containers refuse it).
///
/// A write looks first at the entry after the one the previous write found or added: a refill
/// in the order of the first fill (the same elements listed again) then reads the entries in
/// sequence and never touches the index, whose slots sit at random places.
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
    if (n * 2 > index.slotCount()) rebuildIndex(n);
  }
  /// Empties the table and releases its memory.
  void clear() {
    index.clear();
    std::vector<Entry>().swap(entries);
    hint = 0;
  }
  V* find(unsigned int key) {
    const Slot* s = index.find(key);
    return s != nullptr ? &entries[s->position].value : nullptr;
  }
  const V* find(unsigned int key) const { return const_cast<SparseTable*>(this)->find(key); }
  /// Where find(key) starts reading (some address of this table when it is empty).
  const void* probeStart(unsigned int key) const {
    const Slot* s = index.homeSlot(key);
    return s != nullptr ? static_cast<const void*>(s) : static_cast<const void*>(this);
  }
  /// Stores `value` under a key that is not present. Amortised constant time.
  void insertNew(unsigned int key, const V& value) {
    if (index.full()) rebuildIndex(entries.size() + 1);
    index.insertAbsent(key)->position = static_cast<std::uint32_t>(entries.size());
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
    if (index.full()) rebuildIndex(entries.size() + 1);
    Slot* s = index.insert(key, &added);
    if (!added) {
      hint = s->position + std::size_t(1);
      return &entries[s->position].value;
    }
    s->position = static_cast<std::uint32_t>(entries.size());
    // Made in place: an entry built aside and copied in cost a stall on its reload.
    Entry& entry = entries.emplace_back();
    entry.key = key;
    hint = entries.size();
    return &entry.value;
  }
  /// Removes `key` when present, handing its value over to `removed`.
  bool erase(unsigned int key, V& removed) {
    Slot* s = index.find(key);
    if (s == nullptr) return false;
    const std::uint32_t position = s->position;
    index.erase(s);
    // The entry the hint points at may move; the hint stays a guess, checked before use.
    removed = entries[position].value;
    if (position + 1 != entries.size()) {
      entries[position] = entries.back();
      index.find(entries[position].key)->position = position;
    }
    entries.pop_back();
    return true;
  }
  // The entries, in no particular order, by position 0..size()-1.
  unsigned int keyAt(std::size_t position) const { return entries[position].key; }
  const V& valueAt(std::size_t position) const { return entries[position].value; }
  V& valueAt(std::size_t position) { return entries[position].value; }

private:
  static constexpr std::size_t MIN_ENTRIES = 8;
  struct Slot {
    unsigned int key = ElementIdKeys::EMPTY;
    std::uint32_t position = 0;
  };
  struct Entry {
    unsigned int key;
    V value; // a member, so that bools are not packed into bits
  };

  /// An index of room for `n` entries in all, filled from the entries: a walk over them (all in
  /// use) is cheaper than over the old slots, half of them empty.
  __attribute__((noinline, cold)) void rebuildIndex(std::size_t n) {
    index.emptyForRefill(n);
    // A small table starts with room for a few entries, not one: no regrowth for the first ones.
    if (entries.capacity() < MIN_ENTRIES) entries.reserve(MIN_ENTRIES);
    for (std::size_t k = 0; k < entries.size(); ++k)
      index.insertAbsent(entries[k].key)->position = static_cast<std::uint32_t>(k);
  }

  OpenAddressingTable<Slot, ElementIdKeys, 50, 16, 0> index;
  // Where findHinted() looks: the position after the entry the last write found or added.
  std::size_t hint = 0;
  std::vector<Entry> entries;
};

} // namespace zvr::internal
