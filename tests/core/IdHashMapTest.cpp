// The id hash table against std::unordered_map, at both loads its users run it at, on key sets
// that make long probe runs (the hard case for backward-shift deletion) and that wrap around the
// end of the table.

#include "host/core/IdHashMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

struct Cell {
  std::uint32_t key = UINT32_MAX;
  std::uint32_t value = 0;
};

template <class Map> void expectSame(Map& map, const std::unordered_map<std::uint32_t, std::uint32_t>& reference,
                                     const std::vector<std::uint32_t>& keys, const char* where) {
  ASSERT_EQ(map.size(), reference.size()) << where;
  for (std::uint32_t k : keys) {
    auto found = reference.find(k);
    const Cell* cell = map.find(k);
    if (found == reference.end()) {
      ASSERT_EQ(cell, nullptr) << where << ": key " << k;
    } else {
      ASSERT_NE(cell, nullptr) << where << ": key " << k;
      ASSERT_EQ(cell->value, found->second) << where << ": key " << k;
    }
  }
  size_t visited = 0;
  map.visitAll([&](const Cell& c) {
    ++visited;
    auto found = reference.find(c.key);
    ASSERT_NE(found, reference.end()) << where;
    ASSERT_EQ(found->second, c.value) << where;
  });
  ASSERT_EQ(visited, reference.size()) << where;
}

template <class Map> class IdHashMapTest : public ::testing::Test {};
using Loads = ::testing::Types<zvr::IdHashMap<Cell, 50>, zvr::IdHashMap<Cell, 70>>;
TYPED_TEST_SUITE(IdHashMapTest, Loads);

// Key sets: a few hundred distinct keys drawn from a small range (dense ids), from the whole range
// (0 and UINT32_MAX - 1 included), and multiples of a large power of two, whose Fibonacci hashes
// crowd into few homes.
std::vector<std::uint32_t> keySet(int kind, std::mt19937& rng) {
  std::vector<std::uint32_t> keys;
  for (int i = 0; i < 600; ++i) {
    switch (kind) {
    case 0: keys.push_back(std::uint32_t(rng() % 900)); break;
    case 1: keys.push_back(i == 0 ? 0u : i == 1 ? UINT32_MAX - 1 : std::uint32_t(rng() % (UINT32_MAX - 1))); break;
    default: keys.push_back(std::uint32_t(rng() % 4096) << 20); break;
    }
  }
  return keys;
}

TYPED_TEST(IdHashMapTest, insertFindEraseAsAMap) {
  std::mt19937 rng(2026);
  for (int kind = 0; kind < 3; ++kind)
    for (int round = 0; round < 20; ++round) {
      TypeParam map;
      std::unordered_map<std::uint32_t, std::uint32_t> reference;
      const std::vector<std::uint32_t> keys = keySet(kind, rng);
      for (int op = 0; op < 3000; ++op) {
        const std::uint32_t k = keys[rng() % keys.size()];
        const unsigned what = rng() % 10;
        if (what < 5) {
          bool inserted = false;
          Cell* c = map.insert(k, &inserted);
          ASSERT_EQ(inserted, reference.count(k) == 0);
          if (inserted) { ASSERT_EQ(c->value, 0u) << "a new slot's payload is value-initialised"; }
          c->value = std::uint32_t(op);
          reference[k] = std::uint32_t(op);
        } else if (what < 9) {
          ASSERT_EQ(map.eraseKey(k), reference.erase(k) == 1);
        } else if (Cell* c = map.find(k)) {
          map.erase(c);
          reference.erase(k);
        }
      }
      expectSame(map, reference, keys, "after the operations");
      ASSERT_LE(map.size() * 100, map.slotCount() * 70);
    }
}

// A slot pointer taken while generation() stays the same must still be the slot of its key
// (callers keep such pointers across inserts): random inserts, erases, reserves and resets on
// crowding key sets, checking every pointer still held after each operation.
TYPED_TEST(IdHashMapTest, pointersStayValidWhileTheGenerationStays) {
  std::mt19937 rng(7);
  for (int kind = 0; kind < 3; ++kind) {
    TypeParam map;
    const std::vector<std::uint32_t> keys = keySet(kind, rng);
    struct Held {
      std::uint32_t key;
      Cell* cell;
      size_t generation;
    };
    std::vector<Held> held;
    for (int op = 0; op < 4000; ++op) {
      const std::uint32_t k = keys[rng() % keys.size()];
      const unsigned what = rng() % 100;
      if (what < 70) {
        Cell* c = map.insert(k);
        held.push_back(Held{k, c, map.generation()});
      } else if (what < 95) {
        map.eraseKey(k);
      } else if (what < 98) {
        map.reserve(map.size() + rng() % 400);
      } else {
        map.reset();
      }
      for (const Held& h : held) {
        if (h.generation == map.generation()) {
          ASSERT_EQ(h.cell->key, h.key) << "kind " << kind << ", operation " << op;
        }
      }
      held.erase(std::remove_if(held.begin(), held.end(), [&](const Held& h) { return h.generation != map.generation(); }),
                 held.end());
    }
  }
}

TYPED_TEST(IdHashMapTest, reserveThenInsertKeepsTheSlots) {
  TypeParam map;
  map.reserve(5000);
  const size_t slots = map.slotCount();
  map.insert(7)->value = 1;
  const Cell* first = map.find(7);
  for (std::uint32_t k = 100; k < 100 + 4999; ++k) map.insert(k * 2654435761u)->value = k;
  EXPECT_EQ(map.slotCount(), slots);
  EXPECT_EQ(map.find(7), first); // nothing moved
  EXPECT_EQ(map.size(), 5000u);
}

TYPED_TEST(IdHashMapTest, clearFreesAndTheTableIsUsableAgain) {
  TypeParam map;
  for (std::uint32_t k = 0; k < 2000; ++k) map.insert(k);
  map.clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.bytes(), 0u);
  EXPECT_EQ(map.find(3), nullptr);
  map.insert(3)->value = 9;
  EXPECT_EQ(map.find(3)->value, 9u);
  map.prefetch(3); // a hint only
  // Emptied in place: the slots stay, nothing is found, and the table fills again.
  const size_t slots = map.slotCount();
  map.reset();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.slotCount(), slots);
  EXPECT_EQ(map.find(3), nullptr);
  map.insert(4)->value = 2;
  EXPECT_EQ(map.find(4)->value, 2u);
  EXPECT_EQ(map.find(3), nullptr);
}

} // namespace
