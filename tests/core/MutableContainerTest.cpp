#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/properties/MutableContainer.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zvr {
namespace {

const Color someColor(10, 20, 30, 40);

template <typename T> std::vector<unsigned int> indices(Iterator<unsigned int>* it) {
  std::vector<unsigned int> result;
  for (unsigned int i : iterate(it)) result.push_back(i);
  return result;
}

TEST(MutableContainer, NewContainerReadsDefaultEverywhere) {
  MutableContainer<bool> c;
  bool notDefault = true;
  EXPECT_FALSE(c.get(7));
  EXPECT_FALSE(c.get(7, notDefault));
  EXPECT_FALSE(notDefault);
  EXPECT_EQ(c.getState(), MutableContainer<bool>::VECT);
  EXPECT_EQ(c.getMaxIndex(), UINT_MAX);
  EXPECT_EQ(c.getMinIndex(), UINT_MAX);
  EXPECT_EQ(c.numberOfNonDefaultValues(), 0u);
  EXPECT_DOUBLE_EQ(c.getRatio(), 1.0 / 13.0);

  MutableContainer<Color> colors;
  EXPECT_EQ(colors.get(0), Color(0, 0, 0, 255));
  EXPECT_DOUBLE_EQ(colors.getRatio(), 0.25);
}

TEST(MutableContainer, WritingTheDefaultOnAnEmptyContainerChangesNothing) {
  MutableContainer<bool> c;
  c.set(5, false);
  EXPECT_EQ(c.getMaxIndex(), UINT_MAX);
  EXPECT_EQ(c.numberOfNonDefaultValues(), 0u);
  EXPECT_EQ(c.getState(), MutableContainer<bool>::VECT);
}

// One row per scenario: writes in order, then the expected representation.
struct StateCase {
  const char* name;
  std::vector<unsigned int> writes; // indices given `someColor` (Color) or true (bool)
  bool boolContainer;
  int state;
  unsigned int minIndex, maxIndex, count;
};
void PrintTo(const StateCase& row, std::ostream* os) { *os << row.name; }

class ContainerStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(ContainerStates, EndsInTheExpectedRepresentation) {
  const StateCase& row = GetParam();
  std::set<unsigned int> written(row.writes.begin(), row.writes.end());
  auto check = [&](auto& c, auto value, auto def) {
    for (unsigned int i : row.writes) c.set(i, value);
    EXPECT_EQ(int(c.getState()), row.state);
    EXPECT_EQ(c.getMinIndex(), row.minIndex);
    EXPECT_EQ(c.getMaxIndex(), row.maxIndex);
    EXPECT_EQ(c.numberOfNonDefaultValues(), row.count);
    for (unsigned int i = 0; i <= row.maxIndex + 2; ++i) {
      bool notDefault;
      EXPECT_EQ(c.get(i, notDefault), written.count(i) ? value : def) << "index " << i;
      EXPECT_EQ(notDefault, written.count(i) == 1) << "index " << i;
    }
  };
  if (row.boolContainer) {
    MutableContainer<bool> c;
    check(c, true, false);
  } else {
    MutableContainer<Color> c;
    check(c, someColor, Color(0, 0, 0, 255));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContainerStates,
    ::testing::Values(
        // Dense, with a gap that reads the default.
        StateCase{"ColorDownwards", {5, 3}, false, 0, 3, 5, 2},
        // A span of 101 against a limit of 101/13 switches to HASH before storing.
        StateCase{"BoolFarApart", {0, 100}, true, 1, 0, 100, 2},
        // A span of 10 is below the compression threshold of 11 indices.
        StateCase{"ColorShortSpanStaysDense", {0, 9}, false, 0, 0, 9, 2},
        // Limit 10.25 against a count of 1.
        StateCase{"ColorSpan41GoesSparse", {0, 40}, false, 1, 0, 40, 2},
        // Dense enough: 11 of 11 values.
        StateCase{"BoolDenseRun", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, 0, 0, 10, 11},
        // Writing the same index twice counts once.
        StateCase{"ColorRewrite", {4, 4}, false, 0, 4, 4, 1}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(MutableContainer, SparseReturnsToDenseOnlyAboveOneAndAHalfTimesTheLimit) {
  MutableContainer<Color> c;
  c.set(0, someColor);
  c.set(40, someColor);
  ASSERT_EQ(c.getState(), MutableContainer<Color>::HASH);
  // Limit 10.25 for the span 0..40; back to VECT once the count before a write exceeds 15.375.
  unsigned int next = 1;
  while (c.numberOfNonDefaultValues() < 16) {
    c.set(next++, someColor);
    EXPECT_EQ(c.getState(), MutableContainer<Color>::HASH) << "with " << c.numberOfNonDefaultValues() << " values";
  }
  c.set(next, someColor); // count before the write: 16
  EXPECT_EQ(c.getState(), MutableContainer<Color>::VECT);
  EXPECT_EQ(c.numberOfNonDefaultValues(), 17u);
  EXPECT_EQ(c.getMinIndex(), 0u);
  EXPECT_EQ(c.getMaxIndex(), 40u);
  for (unsigned int i = 0; i <= 40; ++i)
    EXPECT_EQ(c.get(i), (i <= next || i == 40) ? someColor : Color(0, 0, 0, 255)) << i;
}

// The sparse state returns to dense at the write where the count before it exceeds 1.5 times the
// limit (ratio times the span, the written index included), for every value type: rows whose
// bound is an exact integer catch an off-by-one in a cached threshold. Writes go either inside
// the range 0..last (the bound stays) or outwards above it (the bound moves with every write).
struct ReturnCase {
  const char* name;
  unsigned int last;      // the first two writes: 0 and `last`, which makes the container sparse
  bool outwards;          // then last + 1, last + 2, ... instead of 1, 2, ...
  unsigned int turnsAt;   // the index whose write finds the state dense again
  unsigned int countThen; // the count of values before that write
};
void PrintTo(const ReturnCase& row, std::ostream* os) { *os << row.name; }

class SparseToDense : public ::testing::TestWithParam<ReturnCase> {};

template <typename T> void checkReturnToDense(const ReturnCase& row, T value) {
  MutableContainer<T> c;
  c.set(0, value);
  c.set(row.last, value);
  ASSERT_EQ(c.getState(), MutableContainer<T>::HASH);
  for (unsigned int i = row.outwards ? row.last + 1 : 1;; ++i) {
    const unsigned int before = c.numberOfNonDefaultValues();
    c.set(i, value);
    if (i < row.turnsAt) {
      ASSERT_EQ(c.getState(), MutableContainer<T>::HASH) << "write at " << i << " with " << before << " values";
      continue;
    }
    EXPECT_EQ(c.getState(), MutableContainer<T>::VECT) << "write at " << i;
    EXPECT_EQ(before, row.countThen);
    break;
  }
  for (unsigned int i = 0; i <= row.turnsAt + 1; ++i) {
    const bool written = i == 0 || i == row.last || (row.outwards ? i > row.last && i <= row.turnsAt : i <= row.turnsAt);
    EXPECT_EQ(c.get(i), written ? value : T()) << "index " << i;
  }
}

TEST_P(SparseToDense, AtTheWriteThatExceedsTheBound) {
  const ReturnCase& row = GetParam();
  const std::string name = row.name;
  if (name.rfind("Color", 0) == 0) checkReturnToDense(row, someColor);
  else if (name.rfind("Vec3f", 0) == 0) checkReturnToDense(row, Vec3f(1, 2, 3));
  else if (name.rfind("Double", 0) == 0) checkReturnToDense(row, 2.5);
  else checkReturnToDense(row, true);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SparseToDense,
    ::testing::Values(
        // Color: 0.25 x 40 x 1.5 = 15 exactly: 15 values stay sparse, 16 do not.
        ReturnCase{"ColorInside", 39, false, 15, 16},
        // Vec3f: 0.5 x 40 x 1.5 = 30.
        ReturnCase{"Vec3fInside", 39, false, 30, 31},
        // double: 0.4 x 40 x 1.5 = 24.
        ReturnCase{"DoubleInside", 39, false, 24, 25},
        // bool: 1/13 x 104 x 1.5 = 12.
        ReturnCase{"BoolInside", 103, false, 12, 13},
        // Outwards the span grows with the count: Color at 62 (24 values, bound 23.625).
        ReturnCase{"ColorOutwards", 39, true, 62, 24},
        ReturnCase{"Vec3fOutwards", 39, true, 156, 118},
        ReturnCase{"BoolOutwards", 103, true, 116, 14}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

TEST(MutableContainer, ErasingKeepsTheRangeInBothStates) {
  MutableContainer<Color> dense;
  dense.set(3, someColor);
  dense.set(5, someColor);
  dense.set(5, Color(0, 0, 0, 255));
  EXPECT_EQ(dense.numberOfNonDefaultValues(), 1u);
  EXPECT_EQ(dense.getMaxIndex(), 5u);
  bool notDefault = true;
  dense.get(5, notDefault);
  EXPECT_FALSE(notDefault);

  MutableContainer<Color> sparse;
  sparse.set(0, someColor);
  sparse.set(40, someColor);
  sparse.set(40, Color(0, 0, 0, 255));
  EXPECT_EQ(sparse.getState(), MutableContainer<Color>::HASH);
  EXPECT_EQ(sparse.numberOfNonDefaultValues(), 1u);
  EXPECT_EQ(sparse.getMaxIndex(), 40u);
  EXPECT_EQ(sparse.get(40), Color(0, 0, 0, 255));
  // Erasing an index that holds nothing changes nothing.
  sparse.set(1000, Color(0, 0, 0, 255));
  EXPECT_EQ(sparse.numberOfNonDefaultValues(), 1u);
  EXPECT_EQ(sparse.getMaxIndex(), 40u);
}

TEST(MutableContainer, SetAllResetsWhateverTheState) {
  for (bool sparse : {false, true}) {
    MutableContainer<bool> c;
    c.set(0, true);
    c.set(sparse ? 500 : 3, true);
    ASSERT_EQ(c.getState(), sparse ? MutableContainer<bool>::HASH : MutableContainer<bool>::VECT);
    c.setAll(true);
    EXPECT_EQ(c.getState(), MutableContainer<bool>::VECT);
    EXPECT_EQ(c.numberOfNonDefaultValues(), 0u);
    EXPECT_EQ(c.getMaxIndex(), UINT_MAX);
    EXPECT_TRUE(c.get(0));
    EXPECT_TRUE(c.get(123456));
    // The old default now counts as a value of its own.
    c.set(2, false);
    bool notDefault = false;
    EXPECT_FALSE(c.get(2, notDefault));
    EXPECT_TRUE(notDefault);
  }
}

TEST(MutableContainer, FindAllListsNonDefaultIndices) {
  MutableContainer<Color> c;
  EXPECT_TRUE(indices<Color>(c.findAll(Color(0, 0, 0, 255), false)).empty());
  c.set(3, someColor);
  c.set(5, someColor);
  EXPECT_EQ(indices<Color>(c.findAll(Color(0, 0, 0, 255), false)), (std::vector<unsigned int>{3, 5}));
  // Equal-to search of a non-default value.
  EXPECT_EQ(indices<Color>(c.findAll(someColor, true)), (std::vector<unsigned int>{3, 5}));

  c.set(400, someColor); // sparse now
  ASSERT_EQ(c.getState(), MutableContainer<Color>::HASH);
  std::vector<unsigned int> found = indices<Color>(c.findAll(Color(0, 0, 0, 255), false));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<unsigned int>{3, 5, 400}));
}

TEST(MutableContainer, NextValueHandsOutTheValues) {
  MutableContainer<double> c;
  c.set(2, 1.5);
  c.set(4, 2.5);
  std::unique_ptr<IteratorValue> it(c.findAllValues(0.0, false));
  TypedValueContainer<double> value;
  ASSERT_TRUE(it->hasNext());
  EXPECT_EQ(it->nextValue(value), 2u);
  EXPECT_EQ(value.value, 1.5);
  EXPECT_EQ(it->nextValue(value), 4u);
  EXPECT_EQ(value.value, 2.5);
  EXPECT_FALSE(it->hasNext());
}

// All bits set is both the invalid id and the container's empty mark: a write there would make the
// container take index 5 for it afterwards.
TEST(MutableContainer, WritesToTheInvalidIndexAreRefused) {
  MutableContainer<int> c;
  test::MessageCapture messages;
  c.set(UINT_MAX, 9);
  EXPECT_EQ(messages.lines().size(), 1u);
  EXPECT_EQ(c.numberOfNonDefaultValues(), 0u);
  // The default too, although an empty container has nothing to erase.
  c.set(UINT_MAX, 0);
  EXPECT_EQ(messages.lines().size(), 2u);
  c.set(5, 1);
  EXPECT_EQ(c.get(5), 1);
  EXPECT_EQ(c.get(UINT_MAX), 0);
  EXPECT_EQ(c.numberOfNonDefaultValues(), 1u);
}

// Pointer-stored values: reads are references into the container, writes own their copies.
TEST(MutableContainer, PointerStoredValuesAreOwnedCopies) {
  MutableContainer<std::vector<Coord>> c;
  std::vector<Coord> bends{Coord(1, 2, 3), Coord(4, 5, 6)};
  c.set(1, bends);
  bends.clear();
  EXPECT_EQ(c.get(1).size(), 2u);
  EXPECT_TRUE(c.get(0).empty());
  const std::vector<Coord>& ref = c.get(1);
  EXPECT_EQ(&ref, &c.get(1)); // no copy on read
  c.set(1, std::vector<Coord>{Coord(7, 8, 9)});
  EXPECT_EQ(c.get(1), std::vector<Coord>{Coord(7, 8, 9)});
  c.set(1000, std::vector<Coord>{Coord()}); // goes sparse, copies move to the map
  EXPECT_EQ(c.getState(), MutableContainer<std::vector<Coord>>::HASH);
  EXPECT_EQ(c.get(1), std::vector<Coord>{Coord(7, 8, 9)});
  c.setAll(std::vector<Coord>{Coord(1, 1, 1)});
  EXPECT_EQ(c.get(1), std::vector<Coord>{Coord(1, 1, 1)});

  // Values read from the container and written back into it, as references into its storage.
  c.set(5, std::vector<Coord>{Coord(5, 5, 5)});
  c.set(6, c.get(5));
  c.set(5, c.get(5));
  c.setAll(c.get(6));
  EXPECT_EQ(c.get(123), std::vector<Coord>{Coord(5, 5, 5)});

  MutableContainer<std::string> strings;
  strings.set(3, "three");
  strings.set(3, "");
  strings.set(4, "four");
  EXPECT_EQ(strings.get(3), "");
  EXPECT_EQ(strings.get(4), "four");
}

// The dense and sparse states must read alike: compare with a plain map on random writes.
TEST(MutableContainer, MatchesAPlainMapOnRandomWrites) {
  std::mt19937 random(12345);
  for (int round = 0; round < 50; ++round) {
    MutableContainer<int> c;
    std::map<unsigned int, int> reference;
    const unsigned int span = 1 + random() % 2000;
    for (int step = 0; step < 300; ++step) {
      const unsigned int i = random() % span;
      const int value = int(random() % 4); // 0 is the default
      if (step % 97 == 96) {
        c.setAll(0);
        reference.clear();
        continue;
      }
      c.set(i, value);
      if (value == 0)
        reference.erase(i);
      else
        reference[i] = value;
      ASSERT_EQ(c.numberOfNonDefaultValues(), reference.size());
    }
    for (unsigned int i = 0; i < span; ++i) {
      bool notDefault;
      auto found = reference.find(i);
      ASSERT_EQ(c.get(i, notDefault), found == reference.end() ? 0 : found->second) << "round " << round << " index " << i;
      ASSERT_EQ(notDefault, found != reference.end());
    }
    std::vector<unsigned int> listed = indices<int>(c.findAll(0, false));
    std::sort(listed.begin(), listed.end());
    std::vector<unsigned int> expected;
    for (auto& entry : reference) expected.push_back(entry.first);
    ASSERT_EQ(listed, expected);
  }
}

// Heap-kept values (long strings, beyond the small-string buffer) through both states, erasures
// and setAll: the copies are recycled inside the container and must never be shared or lost.
TEST(MutableContainer, HeapKeptValuesMatchAPlainMapOnRandomWrites) {
  std::mt19937 random(777);
  for (int round = 0; round < 30; ++round) {
    MutableContainer<std::string> c;
    std::map<unsigned int, std::string> reference;
    std::string def;
    const unsigned int span = 1 + random() % 3000;
    for (int step = 0; step < 400; ++step) {
      const unsigned int i = random() % span;
      if (step % 151 == 150) {
        def = "default value long enough to live on the heap " + std::to_string(step);
        c.setAll(def);
        reference.clear();
        continue;
      }
      const bool erase = random() % 4 == 0;
      const std::string value = erase ? def : "value of index " + std::to_string(i) + " written at step " + std::to_string(step);
      if (random() % 5 == 0 && !reference.empty()) {
        // A value read from the container written back at another index.
        const unsigned int from = reference.begin()->first;
        c.set(i, c.get(from));
        reference[i] = reference[from];
      } else {
        c.set(i, value);
        if (erase)
          reference.erase(i);
        else
          reference[i] = value;
      }
      ASSERT_EQ(c.numberOfNonDefaultValues(), reference.size()) << "round " << round << " step " << step;
    }
    for (unsigned int i = 0; i < span; ++i) {
      auto found = reference.find(i);
      ASSERT_EQ(c.get(i), found == reference.end() ? def : found->second) << "round " << round << " index " << i;
    }
  }
}

// A container prepared for scattered writes starts sparse; the writes that follow must keep
// every value, and dense ones must still bring the dense state back.
TEST(MutableContainer, ReservedForSparseWritesKeepsEveryValue) {
  struct Row {
    unsigned int stride;
    int endState;
  };
  for (const Row& row : {Row{1, MutableContainer<Color>::VECT}, Row{1000, MutableContainer<Color>::HASH}}) {
    MutableContainer<Color> c;
    c.reserveSparse(100);
    EXPECT_EQ(c.getState(), MutableContainer<Color>::HASH);
    EXPECT_EQ(c.get(5), Color(0, 0, 0, 255));
    EXPECT_TRUE(indices<Color>(c.findAll(Color(0, 0, 0, 255), false)).empty());
    for (unsigned int i = 0; i < 100; ++i) c.set(i * row.stride, Color(i, 1, 2, 3));
    EXPECT_EQ(c.getState(), row.endState) << "stride " << row.stride;
    EXPECT_EQ(c.numberOfNonDefaultValues(), 100u);
    EXPECT_EQ(c.getMinIndex(), 0u);
    EXPECT_EQ(c.getMaxIndex(), 99 * row.stride);
    for (unsigned int i = 0; i < 100; ++i) {
      EXPECT_EQ(c.get(i * row.stride), Color(i, 1, 2, 3)) << "stride " << row.stride << " value " << i;
      EXPECT_EQ(c.get(i * row.stride + 1), row.stride == 1 && i < 99 ? Color(i + 1, 1, 2, 3) : Color(0, 0, 0, 255));
    }
  }
  // A container that holds values is left as it is.
  MutableContainer<Color> filled;
  filled.set(3, someColor);
  filled.reserveSparse(100);
  EXPECT_EQ(filled.getState(), MutableContainer<Color>::VECT);
  EXPECT_EQ(filled.get(3), someColor);
}

// What a reader sees of a container: its representation and its stored values in the order
// of findAll(default, false).
template <typename T> struct Snapshot {
  int state;
  unsigned int count, min, max;
  std::vector<std::pair<unsigned int, T>> values;
  bool operator==(const Snapshot& o) const {
    return state == o.state && count == o.count && min == o.min && max == o.max && values == o.values;
  }
};
template <typename T> Snapshot<T> snapshot(const MutableContainer<T>& c) {
  Snapshot<T> s{int(c.getState()), c.numberOfNonDefaultValues(), c.getMinIndex(), c.getMaxIndex(), {}};
  c.forEachStored([&s](unsigned int i, const T& v) { s.values.emplace_back(i, v); });
  return s;
}
template <typename T> void PrintTo(const Snapshot<T>& s, std::ostream* os) {
  *os << "state " << s.state << ", " << s.count << " values over " << s.min << ".." << s.max;
}

// A sparse write first looks at the entry after the one the previous write met: a refill in the
// first fill's order reads the entries in turn, any other order probes the index. Whatever the
// order, and after erasures that move entries under that guess, each write must reach its own
// index's value, and a refill of present indices must leave the listing order as it was.
struct RefillCase {
  const char* name;
  enum Order { SAME, REVERSED, SHUFFLED, EVERY_OTHER } order;
  unsigned int erased; // values erased between the fill and the refill (each moves the last entry)
};
void PrintTo(const RefillCase& row, std::ostream* os) { *os << row.name; }
class SparseRefill : public ::testing::TestWithParam<RefillCase> {};

TEST_P(SparseRefill, ReachesEachIndexAndKeepsTheOrder) {
  const RefillCase& row = GetParam();
  std::vector<unsigned int> ids;
  for (unsigned int k = 0; k < 300; ++k) ids.push_back(7 + k * 9973 % 200003);
  MutableContainer<Color> c;
  std::map<unsigned int, Color> reference;
  for (unsigned int i : ids) {
    c.set(i, Color(i % 251, 1, 2, 3));
    reference[i] = Color(i % 251, 1, 2, 3);
  }
  ASSERT_EQ(c.getState(), MutableContainer<Color>::HASH);
  for (unsigned int k = 0; k < row.erased; ++k) {
    const unsigned int i = ids[k * 7 % ids.size()];
    c.set(i, Color(0, 0, 0, 255));
    reference.erase(i);
  }
  const Snapshot<Color> before = snapshot(c);
  std::vector<unsigned int> refill = ids;
  if (row.order == RefillCase::REVERSED) std::reverse(refill.begin(), refill.end());
  if (row.order == RefillCase::SHUFFLED) std::shuffle(refill.begin(), refill.end(), std::mt19937(5));
  if (row.order == RefillCase::EVERY_OTHER)
    for (std::size_t k = 0; k < refill.size(); k += 2) refill[k] = refill[k] + 1; // absent ones between
  // First the same values (nothing may change), then new ones.
  for (unsigned int i : refill)
    if (reference.count(i) != 0) c.set(i, reference[i]);
  if (row.erased == 0 && row.order != RefillCase::EVERY_OTHER) {
    EXPECT_EQ(snapshot(c), before);
  }
  for (unsigned int i : refill) {
    c.set(i, Color(i % 241, 4, 5, 6));
    reference[i] = Color(i % 241, 4, 5, 6);
  }
  EXPECT_EQ(c.numberOfNonDefaultValues(), reference.size());
  for (unsigned int i : ids) {
    auto found = reference.find(i);
    ASSERT_EQ(c.get(i), found == reference.end() ? Color(0, 0, 0, 255) : found->second) << i;
    ASSERT_EQ(c.get(i + 1), reference.count(i + 1) != 0 ? reference[i + 1] : Color(0, 0, 0, 255)) << i + 1;
  }
  // The indices present before the refill keep their places in the listing.
  std::vector<unsigned int> listed = indices<Color>(c.findAll(Color(0, 0, 0, 255), false));
  std::vector<unsigned int> kept;
  for (unsigned int i : listed)
    if (std::any_of(before.values.begin(), before.values.end(), [i](const auto& v) { return v.first == i; }))
      kept.push_back(i);
  std::vector<unsigned int> beforeOrder;
  for (const auto& v : before.values) beforeOrder.push_back(v.first);
  EXPECT_EQ(kept, beforeOrder);
}

INSTANTIATE_TEST_SUITE_P(Orders, SparseRefill,
                         ::testing::Values(RefillCase{"SameOrder", RefillCase::SAME, 0},
                                           RefillCase{"Reversed", RefillCase::REVERSED, 0},
                                           RefillCase{"Shuffled", RefillCase::SHUFFLED, 0},
                                           RefillCase{"WithAbsentIndicesBetween", RefillCase::EVERY_OTHER, 0},
                                           RefillCase{"SameOrderAfterErasures", RefillCase::SAME, 40},
                                           RefillCase{"ShuffledAfterErasures", RefillCase::SHUFFLED, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// copyFrom() into a container that already holds values reuses its memory where it can: the
// copy must still be exactly the source, whatever the target held (more, fewer, dense, sparse),
// and stay independent of it.
TEST(MutableContainer, CopyIntoAFilledContainerIsExactlyTheSource) {
  auto filled = [](unsigned int count, unsigned int stride, unsigned int seed) {
    auto c = std::make_unique<MutableContainer<Color>>();
    for (unsigned int k = 0; k < count; ++k) c->set(seed + k * stride, Color(k % 251, seed % 251, 2, 3));
    return c;
  };
  struct Row {
    const char* name;
    unsigned int sourceCount, sourceStride, targetCount, targetStride;
  };
  for (const Row& row : {Row{"SparseIntoLargerSparse", 50, 1009, 2000, 613},
                         Row{"SparseIntoSmallerSparse", 2000, 613, 50, 1009},
                         Row{"SparseIntoDense", 500, 1009, 300, 1},
                         Row{"DenseIntoSparse", 300, 1, 500, 1009},
                         Row{"SparseIntoEmpty", 500, 1009, 0, 1}}) {
    auto source = filled(row.sourceCount, row.sourceStride, 3);
    auto target = filled(row.targetCount, row.targetStride, 5);
    target->copyFrom(*source);
    EXPECT_EQ(snapshot(*target), snapshot(*source)) << row.name;
    // Writes after the copy: each container alone.
    target->set(3, Color(9, 9, 9, 9));
    EXPECT_EQ(source->get(3), Color(0, 3, 2, 3)) << row.name;
    target->set(3 + 10 * row.sourceStride, Color(0, 0, 0, 255));
    EXPECT_EQ(target->numberOfNonDefaultValues(), source->numberOfNonDefaultValues() - 1) << row.name;
    // A later fill of the copy goes on from the source's state (the room of the target's own
    // fill was forgotten).
    EXPECT_FALSE(target->hasSparseRoom()) << row.name;
  }
}

// copyKeptFrom() must end exactly as reserveSparse() then the value-by-value writes of the kept
// indices: the same entries in the same order, the same range, or, where those writes would go
// dense, refuse and leave the container empty for them.
struct KeptCopyCase {
  const char* name;
  bool strings;               // values kept by pointer (std::string), else inline (Color)
  unsigned int count, stride; // the source's values: 3, 3 + stride, ...
  unsigned int keepEvery;     // every keepEvery-th stored index is kept (0: none)
  bool copied;                // false: the kept writes would take the dense state
};
void PrintTo(const KeptCopyCase& row, std::ostream* os) { *os << row.name; }
class KeptCopy : public ::testing::TestWithParam<KeptCopyCase> {};

template <typename T, typename MAKE> void checkKeptCopy(const KeptCopyCase& row, const T& def, MAKE make) {
  constexpr unsigned int FAR = 5000000;
  MutableContainer<T> source;
  source.setAll(def);
  for (unsigned int k = 0; k < row.count; ++k) source.set(3 + ((k * 7919) % row.count) * row.stride, make(k));
  // A far value that makes the source sparse even where its others are close together.
  source.set(FAR, make(row.count));
  ASSERT_EQ(source.getState(), MutableContainer<T>::HASH);
  // A predicate with a state of its own, as the copy's membership walk: each use starts afresh.
  auto keeper = [&row]() {
    return [&row, seen = 0u](unsigned int i) mutable {
      return i != FAR && row.keepEvery != 0 && seen++ % row.keepEvery == 0;
    };
  };

  MutableContainer<T> written;
  written.setAll(def);
  written.reserveSparse(source.numberOfNonDefaultValues());
  auto keepWritten = keeper();
  source.forEachStored([&](unsigned int i, const T& v) {
    if (keepWritten(i)) written.set(i, v);
  });
  MutableContainer<T> copied;
  copied.setAll(def);
  const bool done = copied.copyKeptFrom(source, keeper(), 64);
  EXPECT_EQ(done, row.copied);
  if (done) {
    EXPECT_EQ(snapshot(copied), snapshot(written));
    // Owned copies: a write to the copy leaves the source alone.
    if (copied.numberOfNonDefaultValues() != 0) {
      const unsigned int first = indices<T>(copied.findAll(def, false)).front();
      const T old = source.get(first);
      copied.set(first, make(row.count + 1));
      EXPECT_EQ(source.get(first), old);
    }
  } else {
    EXPECT_EQ(copied.getState(), MutableContainer<T>::VECT);
    EXPECT_EQ(copied.numberOfNonDefaultValues(), 0u);
    EXPECT_EQ(copied.getMaxIndex(), UINT_MAX);
    EXPECT_EQ(written.getState(), MutableContainer<T>::VECT); // the writes did go dense
  }
}

TEST_P(KeptCopy, EndsAsTheKeptWritesOrRefuses) {
  const KeptCopyCase& row = GetParam();
  if (row.strings)
    checkKeptCopy<std::string>(row, "default", [](unsigned int k) { return "value " + std::to_string(k); });
  else
    checkKeptCopy<Color>(row, Color(1, 2, 3, 4), [](unsigned int k) { return Color(k % 251, k % 241, 7, 8); });
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptCopy,
    ::testing::Values(KeptCopyCase{"AllScattered", false, 400, 997, 1, true},
                      KeptCopyCase{"HalfScattered", false, 400, 997, 2, true},
                      KeptCopyCase{"NoneKept", false, 400, 997, 0, true},
                      KeptCopyCase{"HalfScatteredByPointer", true, 400, 997, 2, true},
                      // Close together once the far value is dropped: the writes go dense.
                      KeptCopyCase{"AllCloseTogether", false, 400, 1, 1, false},
                      KeptCopyCase{"EveryThirdCloseTogether", false, 400, 1, 3, true},
                      KeptCopyCase{"EverySecondCloseTogether", false, 400, 1, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// copyKeptFrom() leaves alone a target that is not empty, or has another default, and a dense
// source.
TEST(MutableContainer, KeptCopyRefusesWhatItCannotCopyExactly) {
  MutableContainer<Color> sparse;
  sparse.set(5, someColor);
  sparse.set(90000, someColor);
  ASSERT_EQ(sparse.getState(), MutableContainer<Color>::HASH);
  auto all = [](unsigned int) { return true; };
  MutableContainer<Color> holding;
  holding.set(7, someColor);
  EXPECT_FALSE(holding.copyKeptFrom(sparse, all, 2));
  EXPECT_EQ(holding.get(7), someColor);
  EXPECT_EQ(holding.get(5), Color(0, 0, 0, 255));
  MutableContainer<Color> otherDefault;
  otherDefault.setAll(someColor);
  EXPECT_FALSE(otherDefault.copyKeptFrom(sparse, all, 2));
  EXPECT_EQ(otherDefault.numberOfNonDefaultValues(), 0u);
  MutableContainer<Color> dense, target;
  dense.set(1, someColor);
  EXPECT_FALSE(target.copyKeptFrom(dense, all, 2));
  EXPECT_FALSE(target.copyKeptFrom(target, all, 2));
  EXPECT_EQ(target.numberOfNonDefaultValues(), 0u);
}

// Dense blocks from 2 MiB on are mapped apart, rounded up to whole huge pages, which 12-byte
// values do not divide; growth at either end moves the values between blocks of both kinds, and
// a copy makes its block in one go.
TEST(MutableContainer, LargeDenseBlocksKeepEveryValue) {
  constexpr unsigned int middle = 150000, total = 300000; // 3.6 MB of positions
  auto expected = [](unsigned int i) { return Vec3f(float(i), 1.f, 2.f); };
  MutableContainer<Vec3f> c;
  for (unsigned int i = middle; i < total; ++i) c.set(i, expected(i));
  for (unsigned int i = middle; i-- > 0;) c.set(i, expected(i));
  ASSERT_EQ(c.getState(), MutableContainer<Vec3f>::VECT);
  ASSERT_EQ(c.numberOfNonDefaultValues(), total);
  MutableContainer<Vec3f> copy;
  copy.copyFrom(c);
  c.setAll(Vec3f(5.f, 5.f, 5.f));
  EXPECT_EQ(c.get(middle), Vec3f(5.f, 5.f, 5.f));
  for (unsigned int i = 0; i < total; ++i) ASSERT_EQ(copy.get(i), expected(i)) << i;
  EXPECT_EQ(copy.get(total), Vec3f());
  EXPECT_EQ(copy.getMinIndex(), 0u);
  EXPECT_EQ(copy.getMaxIndex(), total - 1);
}

// A container whose state has been corrupted, to reach the branches that report it.
class CorruptedContainer : public MutableContainer<bool> {
public:
  void corrupt() {
    saved = state;
    state = static_cast<State>(2);
    syncDense();
  }
  void repair() {
    state = saved;
    syncDense();
  }

private:
  State saved = VECT;
};

TEST(MutableContainer, UnexpectedStateIsReportedAndHarmless) {
  CorruptedContainer c;
  c.set(3, true);
  c.corrupt();
  test::MessageCapture messages;
  bool notDefault = true;
  EXPECT_FALSE(c.get(3));
  EXPECT_FALSE(c.get(3, notDefault));
  EXPECT_FALSE(notDefault);
  EXPECT_EQ(c.findAllValues(false, false), nullptr);
  c.set(3, false);
  ASSERT_FALSE(messages.lines().empty());
  for (const std::string& line : messages.lines()) {
    EXPECT_NE(line.find("zvr::MutableContainer<TYPE>::"), std::string::npos) << line;
    EXPECT_NE(line.find("[with TYPE = bool"), std::string::npos) << line;
    const std::string tail = " unexpected state value (serious bug)";
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  }
  EXPECT_TRUE(messages.contains("get(unsigned int, bool&) const"));
  c.repair();
  EXPECT_TRUE(c.get(3)); // the write during corruption left the storage untouched
}

} // namespace
} // namespace zvr
