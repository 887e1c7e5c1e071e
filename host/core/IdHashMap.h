#pragma once

#include "host/properties/OpenAddressingTable.h"

#include <cstddef>
#include <cstdint>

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
/// Hashing is Fibonacci hashing of the id (the high bits of id * 2^64 / phi). The probing is
/// that of internal::OpenAddressingTable, which every table of the host shares.
template <class Slot, unsigned MaxLoadPercent = 70>
class IdHashMap : public internal::OpenAddressingTable<Slot, internal::ElementIdKeys, MaxLoadPercent, 32, 1024> {
  using Table = internal::OpenAddressingTable<Slot, internal::ElementIdKeys, MaxLoadPercent, 32, 1024>;

public:
  static constexpr std::uint32_t EMPTY_KEY = Table::EMPTY_KEY;
  static constexpr std::size_t SMALL_TABLE = Table::QUADRUPLE_BELOW;
  static constexpr std::size_t FIRST_TABLE = Table::FIRST_SLOTS;
};

} // namespace zvr
