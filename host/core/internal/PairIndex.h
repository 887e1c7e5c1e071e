#pragma once

#include "host/core/Node.h"
#include "host/properties/OpenAddressingTable.h"

#include <cstdint>

namespace zvr {
namespace internal {

/// A map from a node pair (packed in 64 bits) to an edge, over the shared open-addressing core
/// (OpenAddressingTable): 16-byte slots holding the key, so that a lookup reads one cache line in
/// the common case. At most half full; erasing shifts the probe run back (no tombstones). The key
/// with all bits set is reserved (the pair of invalid nodes).
class PairIndex {
public:
  edge* find(std::uint64_t key) {
    Slot* s = table.find(key);
    return s != nullptr ? &s->value : nullptr;
  }
  const edge* find(std::uint64_t key) const { return const_cast<PairIndex*>(this)->find(key); }
  /// Stores (key, value) unless the key is present.
  void insertIfAbsent(std::uint64_t key, edge value) {
    bool inserted;
    Slot* s = table.insert(key, &inserted);
    if (inserted) s->value = value;
  }
  /// Stores (key, value), replacing the value of a present key.
  void assign(std::uint64_t key, edge value) { table.insert(key)->value = value; }
  void erase(std::uint64_t key) { table.eraseKey(key); }

private:
  struct PairKeys {
    using Key = std::uint64_t;
    static constexpr Key EMPTY = ~std::uint64_t(0);
    // The source sits in the high half: fold it onto the low bits before the multiplication.
    static std::uint64_t mix(Key key) { return key ^ (key >> 29); }
  };
  struct Slot {
    std::uint64_t key = PairKeys::EMPTY;
    edge value;
  };
  OpenAddressingTable<Slot, PairKeys, 50, 16, 0> table;
};

} // namespace internal
} // namespace zvr
