#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/properties/MutableContainer.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <map>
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
