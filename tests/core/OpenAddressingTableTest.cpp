// The probing core shared by the id tables, the sparse property storage and the root graph's
// pair index, in each of the configurations they run it in and in one whose keys share a few
// homes (runs of hundreds of slots that wrap around the table's end: the hard case for
// backward-shift deletion), against std::unordered_map as the oracle.

#include "host/properties/OpenAddressingTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using zvr::internal::ElementIdKeys;
using zvr::internal::OpenAddressingTable;

struct PairKeys { // as the pair index: 64-bit keys, all bits set reserved
  using Key = std::uint64_t;
  static constexpr Key EMPTY = ~Key(0);
  static std::uint64_t mix(Key key) { return key ^ (key >> 29); }
};

struct CrowdedKeys { // every key at one of five homes
  using Key = std::uint64_t;
  static constexpr Key EMPTY = ~Key(0);
  static std::uint64_t mix(Key key) { return key % 5; }
};

template <class Key> struct SlotOf {
  Key key = ~Key(0);
  std::uint32_t value = 0;
};

template <class K, unsigned Load, std::size_t First, std::size_t Quadruple> struct Config {
  using Keys = K;
  using Key = typename K::Key;
  using Slot = SlotOf<Key>;
  using Table = OpenAddressingTable<Slot, K, Load, First, Quadruple>;
  static constexpr unsigned LOAD = Load;
};

template <class C> class OpenAddressingTableTest : public ::testing::Test {};
using Configs = ::testing::Types<Config<ElementIdKeys, 70, 32, 1024>, // IdHashMap
                                 Config<ElementIdKeys, 50, 16, 0>,    // the sparse storage's index
                                 Config<PairKeys, 50, 16, 0>,         // the pair index
                                 Config<CrowdedKeys, 70, 16, 64>>;
TYPED_TEST_SUITE(OpenAddressingTableTest, Configs);

using Reference = std::unordered_map<std::uint64_t, std::uint32_t>;

/// A few hundred distinct keys of one of the shapes that stress a table: consecutive ids,
/// keys from the whole range (its ends included), multiples of a large power of two (whose
/// Fibonacci hashes crowd), and high halves only (as the pair keys of one source).
template <class Key> std::vector<Key> keySet(int shape, std::mt19937_64& rng) {
  const Key top = ~Key(0) - 1;
  std::vector<Key> keys;
  for (int i = 0; i < 700; ++i) switch (shape) {
    case 0: keys.push_back(Key(i)); break;
    case 1: keys.push_back(i == 0 ? 0 : i == 1 ? top : Key(rng() % top)); break;
    case 2: keys.push_back(Key(rng() % 4096) << (sizeof(Key) * 8 - 12)); break;
    default: keys.push_back(sizeof(Key) == 8 ? (Key(rng() % 64) << 32 | Key(7)) : Key(rng() % 64) << 16); break;
    }
  return keys;
}

template <class Table>
void expectSame(const Table& table, const Reference& reference, const std::vector<typename Table::Key>& keys,
                const std::string& where, unsigned load) {
  ASSERT_EQ(table.size(), reference.size()) << where;
  for (auto k : keys) {
    const auto found = reference.find(k);
    const auto* slot = table.find(k);
    if (found == reference.end()) {
      ASSERT_EQ(slot, nullptr) << where << ": key " << k;
    } else {
      ASSERT_NE(slot, nullptr) << where << ": key " << k;
      ASSERT_EQ(slot->value, found->second) << where << ": key " << k;
    }
  }
  std::size_t visited = 0;
  table.visitAll([&](const auto& slot) {
    ++visited;
    const auto found = reference.find(slot.key);
    ASSERT_NE(found, reference.end()) << where << ": visited key " << slot.key;
    ASSERT_EQ(found->second, slot.value) << where;
  });
  ASSERT_EQ(visited, reference.size()) << where << ": each key visited once";
  ASSERT_LE(table.size() * 100, table.slotCount() * load) << where;
}

/// One scenario: how often each operation comes up in a random sequence over a key set.
struct Mix {
  const char* name;
  unsigned insert, insertAbsent, eraseKey, eraseSlot, reserve, reset; // weights
};
const std::vector<Mix> mixes = {
    {"inserts only (growth and rehash)", 1, 0, 0, 0, 0, 0},
    {"inserts of absent keys", 0, 1, 0, 0, 0, 0},
    {"inserts and erasures in balance", 4, 1, 4, 1, 0, 0},
    {"mostly erasures", 2, 0, 6, 2, 0, 0},
    {"reserves and resets among the rest", 6, 1, 4, 1, 1, 1},
};

TYPED_TEST(OpenAddressingTableTest, behavesAsAMapUnderEveryMixOfOperations) {
  using Key = typename TypeParam::Key;
  std::mt19937_64 rng(2027);
  for (const Mix& mix : mixes)
    for (int shape = 0; shape < 4; ++shape) {
      typename TypeParam::Table table;
      Reference reference;
      const std::vector<Key> keys = keySet<Key>(shape, rng);
      const unsigned total = mix.insert + mix.insertAbsent + mix.eraseKey + mix.eraseSlot + mix.reserve + mix.reset;
      const std::string where = std::string(mix.name) + ", key shape " + std::to_string(shape);
      for (std::uint32_t op = 1; op <= 4000; ++op) {
        const Key k = keys[rng() % keys.size()];
        unsigned what = unsigned(rng() % total);
        if (what < mix.insert) {
          bool inserted = false;
          auto* slot = table.insert(k, &inserted);
          ASSERT_EQ(inserted, reference.count(k) == 0) << where;
          ASSERT_EQ(slot->key, k) << where;
          if (inserted) {
            ASSERT_EQ(slot->value, 0u) << where << ": a new slot's payload is value-initialised";
          }
          slot->value = op;
          reference[k] = op;
        } else if ((what -= mix.insert) < mix.insertAbsent) {
          if (reference.count(k) == 0) {
            auto* slot = table.insertAbsent(k);
            ASSERT_EQ(slot->value, 0u) << where;
            slot->value = op;
            reference[k] = op;
          }
        } else if ((what -= mix.insertAbsent) < mix.eraseKey) {
          ASSERT_EQ(table.eraseKey(k), reference.erase(k) == 1) << where;
        } else if ((what -= mix.eraseKey) < mix.eraseSlot) {
          if (auto* slot = table.find(k)) {
            table.erase(slot);
            reference.erase(k);
          }
        } else if ((what -= mix.eraseSlot) < mix.reserve) {
          table.reserve(table.size() + rng() % 500);
        } else {
          table.reset();
          reference.clear();
        }
        if (op % 500 == 0) expectSame(table, reference, keys, where + ", operation " + std::to_string(op), TypeParam::LOAD);
      }
    }
}

// Without tombstones, erasures leave nothing behind: rounds of filling a table and emptying it
// again keep its size and find every key of the round.
TYPED_TEST(OpenAddressingTableTest, fillAndEmptyRoundsNeitherGrowNorLoseKeys) {
  using Key = typename TypeParam::Key;
  std::mt19937_64 rng(5);
  for (int shape = 0; shape < 4; ++shape) {
    typename TypeParam::Table table;
    const std::vector<Key> keys = keySet<Key>(shape, rng);
    std::size_t slots = 0;
    for (int round = 0; round < 6; ++round) {
      Reference reference;
      for (std::size_t i = round; i < keys.size(); i += 2) {
        table.insert(keys[i])->value = std::uint32_t(i);
        reference[keys[i]] = std::uint32_t(i);
      }
      expectSame(table, reference, keys, "filled, round " + std::to_string(round), TypeParam::LOAD);
      if (round == 0) slots = table.slotCount();
      EXPECT_EQ(table.slotCount(), slots) << "round " << round;
      for (std::size_t i = keys.size(); i-- > 0;) table.eraseKey(keys[i]);
      expectSame(table, Reference(), keys, "emptied, round " + std::to_string(round), TypeParam::LOAD);
    }
  }
}

// The growth policy: the first table, fourfold while small, twofold after; reserve() makes room
// for as many keys as asked with no move afterwards; clear() frees, reset() keeps the slots.
TYPED_TEST(OpenAddressingTableTest, growsByItsPolicyAndReserveAvoidsMoves) {
  using Table = typename TypeParam::Table;
  Table table;
  EXPECT_EQ(table.slotCount(), 0u);
  EXPECT_EQ(table.find(1), nullptr);
  EXPECT_EQ(table.homeSlot(1), nullptr);
  table.insert(1);
  EXPECT_EQ(table.slotCount(), Table::FIRST_SLOTS);
  std::size_t previous = table.slotCount();
  for (typename Table::Key k = 2; table.size() < 5000; ++k) {
    table.insert(k * 3);
    if (table.slotCount() != previous) {
      EXPECT_EQ(table.slotCount(), previous * (previous < Table::QUADRUPLE_BELOW ? 4 : 2)) << "at " << table.size();
      previous = table.slotCount();
    }
  }
  EXPECT_NE(table.homeSlot(3), nullptr);

  Table reserved;
  reserved.reserve(3000);
  const std::size_t slots = reserved.slotCount();
  const std::size_t generation = reserved.generation();
  auto* first = reserved.insert(1);
  for (typename Table::Key k = 2; k <= 3000; ++k) reserved.insert(k * 7919);
  EXPECT_EQ(reserved.slotCount(), slots);
  EXPECT_EQ(reserved.generation(), generation) << "no slot moved";
  EXPECT_EQ(reserved.find(1), first);

  const Table copy = reserved; // slots duplicated as they are
  EXPECT_EQ(copy.size(), reserved.size());
  EXPECT_NE(copy.find(2 * 7919), nullptr);

  // Emptied for a refill by the caller: the next size up (or room for the count asked), no key.
  Table refilled = copy;
  EXPECT_FALSE(refilled.full());
  refilled.emptyForRefill(10);
  EXPECT_EQ(refilled.slotCount(), slots * (slots < Table::QUADRUPLE_BELOW ? 4 : 2));
  EXPECT_EQ(refilled.size(), 0u);
  EXPECT_EQ(refilled.find(2 * 7919), nullptr);
  refilled.insertAbsent(2 * 7919)->value = 5;
  EXPECT_EQ(refilled.find(2 * 7919)->value, 5u);
  Table empty;
  EXPECT_TRUE(empty.full()) << "a table without slots grows at its first insert";
  empty.emptyForRefill(1000);
  EXPECT_GE(empty.slotCount() * TypeParam::LOAD, 1000u * 100);
  EXPECT_FALSE(empty.full());

  reserved.reset();
  EXPECT_EQ(reserved.size(), 0u);
  EXPECT_EQ(reserved.slotCount(), slots);
  EXPECT_EQ(reserved.find(1), nullptr);
  reserved.clear();
  EXPECT_EQ(reserved.bytes(), 0u);
  EXPECT_EQ(reserved.find(1), nullptr);
  reserved.insert(4)->value = 2;
  EXPECT_EQ(reserved.find(4)->value, 2u);
  EXPECT_EQ(copy.size(), 3000u) << "the copy is independent";
}

} // namespace
