#pragma once

#include "host/core/DataSet.h"
#include "host/core/Iterator.h"
#include "host/properties/DenseSequence.h"
#include "host/properties/StoredType.h"
#include "host/properties/SparseTable.h"
#include "host/properties/ValuePool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace zvr {

/// An iterator over indices that can also hand out the value at each index.
class IteratorValue : public Iterator<unsigned int> {
public:
  IteratorValue() {}
  ~IteratorValue() override {}
  /// Writes the current value into `val` (a TypedValueContainer<T> of the container's value
  /// type), then returns the current index and advances as next() does.
  virtual unsigned int nextValue(DataMem& val) = 0;
};

/// Walks the dense state: the indices whose value is (`_equal` true) or is not (`_equal` false)
/// equal to `_value`, in increasing order. Linear in the covered range.
template <typename TYPE> class IteratorVect : public IteratorValue {
public:
  IteratorVect(const TYPE& value, bool equal, DenseSequence<typename StoredType<TYPE>::Value>* vData,
               unsigned int minIndex)
      : _value(value), _equal(equal), _pos(minIndex), vData(vData), it(vData->begin()) {
    skip();
  }
  bool hasNext() override { return _pos != UINT_MAX && it != vData->end(); }
  unsigned int next() override {
    unsigned int result = _pos;
    ++it;
    ++_pos;
    skip();
    return result;
  }
  unsigned int nextValue(DataMem& val) override {
    static_cast<TypedValueContainer<TYPE>&>(val).value = StoredType<TYPE>::get(*it);
    return next();
  }

private:
  void skip() {
    while (it != vData->end() && StoredType<TYPE>::equal(StoredType<TYPE>::get(*it), _value) != _equal) {
      ++it;
      ++_pos;
    }
  }

  const TYPE _value;
  bool _equal;
  unsigned int _pos;
  DenseSequence<typename StoredType<TYPE>::Value>* vData;
  typename DenseSequence<typename StoredType<TYPE>::Value>::const_iterator it;
};

/// Walks the sparse state in the table's (unspecified) order. Linear in the number of stored values.
template <typename TYPE> class IteratorHash : public IteratorValue {
public:
  typedef internal::SparseTable<typename StoredType<TYPE>::Value> Map;
  IteratorHash(const TYPE& value, bool equal, Map* hData) : _value(value), _equal(equal), hData(hData) { skip(); }
  bool hasNext() override { return pos < hData->size(); }
  unsigned int next() override {
    unsigned int result = hData->keyAt(pos);
    ++pos;
    skip();
    return result;
  }
  unsigned int nextValue(DataMem& val) override {
    static_cast<TypedValueContainer<TYPE>&>(val).value = StoredType<TYPE>::get(hData->valueAt(pos));
    return next();
  }

private:
  void skip() {
    while (pos < hData->size() && StoredType<TYPE>::equal(StoredType<TYPE>::get(hData->valueAt(pos)), _value) != _equal)
      ++pos;
  }

  const TYPE _value;
  bool _equal;
  Map* hData;
  std::size_t pos = 0;
};

/// One value of TYPE per unsigned index (a node or edge id), with a default for every index
/// that holds no value of its own.
///
/// Two representations, chosen as values are written:
/// - VECT: a double-ended sequence covering minIndex..maxIndex, one slot per index (defaults included);
///   constant-time reads and writes inside the range, growth by one slot per index at either end.
/// - HASH: only the non-default values, in a table with an open-addressing index (see
///   internal::SparseTable); memory proportional to their number.
/// Values kept by pointer (see StoredType) live in a pool owned by the container: storing one
/// costs no system allocation, and destroying the container frees a few blocks (plus one
/// destructor call per value for types that need it).
/// A write of a non-default value over a span of at least 11 indices switches to HASH when the
/// values are sparser than `ratio` (sizeof(Value) / (12 + sizeof(Value))) of the span, and back
/// to VECT when they are denser than 1.5 times that; setAll() always returns to an empty VECT.
/// Both tests cost an integer comparison on most writes: their bounds are kept per range, so a
/// sparse write is one probe of the table.
///
/// Not thread-safe; not copyable (it owns the copies of pointer-stored values).
template <typename TYPE> class MutableContainer {
public:
  typedef typename StoredType<TYPE>::Value StoredValue;
  typedef typename StoredType<TYPE>::ReturnedValue ReturnedValue;
  typedef typename StoredType<TYPE>::ReturnedConstValue ReturnedConstValue;
  // A fixed underlying type, so that any value (even an impossible one) is a valid State.
  enum State : int { VECT = 0, HASH = 1 };

  MutableContainer();
  ~MutableContainer();
  MutableContainer(const MutableContainer&) = delete;
  MutableContainer& operator=(const MutableContainer&) = delete;

  /// Forgets every value and makes `value` the default. Linear in the number of stored values.
  void setAll(const TYPE& value);
  /// Makes this container a copy of `other` (its default, its values and its representation)
  /// in one pass over `other`'s storage, without the per-value state decisions of set().
  /// Linear in the values of both containers.
  void copyFrom(const MutableContainer& other);
  /// On an empty VECT container with `other`'s default, in `other`'s HASH state: what
  /// reserveSparse(other's count) and then set(i, v) for every stored (i, v) of `other` with
  /// `keep(i)`, in forEachStored() order, would make, when those writes keep the sparse state:
  /// the kept entries in the same order, the index built once for about `room` of them. Calls
  /// `keep` once per stored index, in that order. Returns false when the writes would go dense
  /// (the container is then empty again, `keep` partly consumed) or the preconditions fail
  /// (nothing done). Linear in `other`'s values.
  template <typename KEEP> bool copyKeptFrom(const MutableContainer& other, KEEP keep, std::size_t room);
  /// Prepares an empty container for `n` scattered values: it goes sparse at once with room for
  /// them, so that the writes that follow cost no dense start, no conversion and no regrowth
  /// (set() still returns to the dense state if they turn out dense). Does nothing when the
  /// container holds values or is not in the VECT state. Linear in `n`.
  void reserveSparse(std::size_t n);
  /// The number of values the container expects at most (0: no idea): the room its table takes
  /// at once when it goes sparse, so that the writes that follow never regrow it. Changes no
  /// state decision. Kept until setAll() or copyFrom(). Constant time.
  void setSparseRoom(unsigned int n) {
    sparseRoom = n;
    sparseRoomKnown = true;
  }
  /// Whether setSparseRoom() has been called since the last setAll(). Constant time.
  bool hasSparseRoom() const { return sparseRoomKnown; }
  /// Whether `keep(i)` holds for every index `i` holding a value of its own; stops at the first
  /// that fails. Linear in the stored range (VECT) or values (HASH).
  template <typename PREDICATE> bool allStoredIndices(PREDICATE keep) const {
    if (state == VECT) {
      if (maxIndex == UINT_MAX) return true;
      unsigned int i = minIndex;
      for (const StoredValue& v : vData) {
        if (!isDefault(v) && !keep(i)) return false;
        ++i;
      }
      return true;
    }
    if (state == HASH) {
      for (std::size_t k = 0; k < hData.size(); ++k)
        if (!keep(hData.keyAt(k))) return false;
      return true;
    }
    return false;
  }
  /// In HASH, how many of the stored indices, taken in the order of forEachStored(), are the
  /// ids of the elements first..last at the same positions (a fill in that order stores them
  /// so); 0 in VECT. Linear in that number, no lookup.
  template <typename ELEMENT> std::size_t storedPrefixOf(const ELEMENT* first, const ELEMENT* last) const {
    if (state != HASH) return 0;
    const std::size_t n = std::min<std::size_t>(hData.size(), std::size_t(last - first));
    std::size_t k = 0;
    while (k < n && hData.keyAt(k) == first[k].id) ++k;
    return k;
  }
  /// Calls `visit(i, value)` for every index `i` holding a value of its own, in the order of
  /// findAll(getDefault(), false): increasing (VECT) or the table's (HASH). Reads the storage
  /// live, as that iterator does: `visit` may write into other containers, not into this one.
  /// Linear in the stored range (VECT) or values (HASH), with no allocation.
  template <typename VISIT> void forEachStored(VISIT visit) const {
    if (state == VECT) {
      if (maxIndex == UINT_MAX) return;
      for (std::size_t k = 0; k < vData.size(); ++k)
        if (!isDefault(vData[k])) visit(minIndex + static_cast<unsigned int>(k), StoredType<TYPE>::get(vData[k]));
    } else if (state == HASH) {
      for (std::size_t k = 0; k < hData.size(); ++k) visit(hData.keyAt(k), StoredType<TYPE>::get(hData.valueAt(k)));
    }
  }
  /// Gives index `i` the value (the default erases the index's own value). Amortised constant
  /// time, plus a one-off linear conversion when the representation switches. The index with all
  /// bits set (the invalid node or edge) is refused with a warning.
  void set(unsigned int i, const TYPE& value) {
    // Inline the common case: a non-default value over an index of the dense range, when the
    // density test of compress() keeps the dense state (denseKeepCount is that test's threshold
    // for the current range, so the check is one integer comparison).
    const unsigned int k = i - minIndex;
    if (k < denseSize && elementInserted >= denseKeepCount &&
        !StoredType<TYPE>::equal(value, StoredType<TYPE>::get(defaultValue))) {
      StoredValue& slot = denseData[k];
      if (!StoredType<TYPE>::isPointer && elementInserted == denseSize) {
        // Every slot of the range holds a value of its own: the count cannot change, so the
        // old value need not be read.
        assignValue(slot, value);
      } else if (isDefault(slot)) {
        slot = newValue(value);
        ++elementInserted;
      } else {
        assignValue(slot, value);
      }
      return;
    }
    // The sparse state's common case: a non-default value inside the stored range, when the
    // density test of compress() keeps the sparse state (sparseKeepCount is that test's bound for
    // the current range, 0 outside HASH): one probe of the table.
    if (elementInserted < sparseKeepCount && i >= minIndex && i <= maxIndex &&
        !StoredType<TYPE>::equal(value, StoredType<TYPE>::get(defaultValue))) {
      sparseStore(i, value);
      return;
    }
    // The default written where nothing is stored (a fill copying values that are all the
    // default, as edges without bends): nothing to erase, no state to decide.
    if (elementInserted == 0 && i != UINT_MAX && StoredType<TYPE>::equal(value, StoredType<TYPE>::get(defaultValue)))
      return;
    setOutsideDenseRange(i, value);
  }
  /// The value of index `i`. Constant time (expected, in HASH).
  ReturnedConstValue get(unsigned int i) const {
    // denseSize is 0 unless the state is VECT, and one unsigned comparison covers "empty",
    // "below minIndex" and "above maxIndex": a dense hit costs a compare and one indirection.
    const unsigned int k = i - minIndex;
    if (k < denseSize) return StoredType<TYPE>::get(denseData[k]);
    return getOutsideVect(i);
  }
  /// A hint that get(i) comes soon, for loops over scattered indices: starts loading the memory
  /// that read touches first (the dense slot, or the hash cell), so that several reads overlap.
  /// Changes nothing; constant time, no memory access waited for.
  void prefetch(unsigned int i) const {
    // In the states other than these two the table is empty: its own address is read ahead.
    const unsigned int k = i - minIndex;
    internal::readAhead(k < denseSize ? static_cast<const void*>(denseData + k) : hData.probeStart(i));
  }
  /// The value of index `i`; `notDefault` tells whether the index holds a value of its own.
  ReturnedConstValue get(unsigned int i, bool& notDefault) const;
  /// The default value.
  ReturnedConstValue getDefault() const { return StoredType<TYPE>::get(defaultValue); }

  /// The indices whose value equals (`equal` true) or differs from (`equal` false) `value`,
  /// as an IteratorValue the caller deletes; null after an internal error. With `equal` true and
  /// `value` the default, only the default-holding slots of the dense range are listed.
  IteratorValue* findAllValues(const TYPE& value, bool equal = true) const;
  /// findAllValues() seen as an index iterator; the caller deletes it.
  Iterator<unsigned int>* findAll(const TYPE& value, bool equal = true) const { return findAllValues(value, equal); }

  // Read-only views of the representation, for diagnostics and tests.
  State getState() const { return state; }
  unsigned int numberOfNonDefaultValues() const { return elementInserted; }
  unsigned int getMinIndex() const { return minIndex; }
  unsigned int getMaxIndex() const { return maxIndex; }
  double getRatio() const { return ratio; }

protected:
  /// get() in the states other than VECT; out of line so that the dense read stays small.
  /// Declared pure (it changes nothing the caller can see, bar a warning on a corrupted state) so
  /// that a loop of reads keeps the dense range's bounds in registers.
  __attribute__((noinline, pure)) ReturnedConstValue getOutsideVect(unsigned int i) const;
  /// set() in every case its inline part does not take.
  void setOutsideDenseRange(unsigned int i, const TYPE& value);
  /// Stores a non-default value in the HASH state, the state decision taken. Updates the range
  /// (and the bound that depends on it) when `i` lies outside it.
  void sparseSet(unsigned int i, const TYPE& value) {
    sparseStore(i, value);
    if (i > maxIndex || i < minIndex) {
      maxIndex = std::max(maxIndex, i);
      minIndex = std::min(minIndex, i);
      sparseKeepCount = sparseKeepCountFor(minIndex, maxIndex);
    }
  }
  /// The table write of sparseSet(), the range left to the caller. Inline only for the
  /// refill's case (the index found at the table's hint), so that a write costs no register
  /// saves; the probe is out of line.
  void sparseStore(unsigned int i, const TYPE& value) {
    if (StoredValue* slot = hData.findHinted(i)) {
      assignValue(*slot, value);
      return;
    }
    sparseStoreProbing(i, value);
  }
  __attribute__((noinline)) void sparseStoreProbing(unsigned int i, const TYPE& value) {
    bool added;
    StoredValue* slot = hData.probeOrAdd(i, added);
    if (added) {
      *slot = newValue(value);
      ++elementInserted;
    } else {
      assignValue(*slot, value);
    }
  }
  void vectset(unsigned int i, const TYPE& value);
  /// Widens the dense range to cover `i`, filling with the default.
  void placeInRange(unsigned int i);
  void vecttohash();
  void hashtovect();
  void compress(unsigned int min, unsigned int max, unsigned int nbElements);
  bool isDefault(const StoredValue& v) const {
    return StoredType<TYPE>::equal(StoredType<TYPE>::get(v), StoredType<TYPE>::get(defaultValue));
  }
  /// Reports a state other than VECT and HASH; `prettyFunction` is the caller's __PRETTY_FUNCTION__.
  /// Kept out of line so that the hot paths stay small enough to inline.
  __attribute__((noinline, cold)) static void warnUnexpectedState(const char* prettyFunction);

  typedef internal::SparseTable<StoredValue> HashMap;

  /// A stored copy of `value` (from the pool for pointer-kept types).
  StoredValue newValue(const TYPE& value) {
    if constexpr (StoredType<TYPE>::isPointer)
      return pool.create(value);
    else
      return StoredType<TYPE>::clone(value);
  }
  /// Releases a stored copy made by newValue().
  void freeValue(StoredValue v) {
    if constexpr (StoredType<TYPE>::isPointer) pool.destroy(v);
  }
  /// Overwrites an owned stored copy; `value` may be a reference into this container.
  void assignValue(StoredValue& slot, const TYPE& value) {
    if constexpr (StoredType<TYPE>::isPointer) {
      if (slot != &value) *slot = value;
    } else {
      slot = value;
    }
  }
  /// Releases every owned copy: a destructor call per value when the type needs one, then the
  /// pool's blocks at once.
  void releaseValues();

  // Both held by value: an empty one holds no memory, so a new or emptied container costs no
  // allocation until a value is stored. Only the one of the current state holds values.
  DenseSequence<StoredValue> vData;
  HashMap hData;
  unsigned int minIndex;
  unsigned int maxIndex;
  StoredValue defaultValue;
  State state;
  unsigned int elementInserted;
  double ratio;
  // A copy of the dense storage's start and length (0 when empty or not dense), refreshed by
  // syncDense() after every change of `vData`, so that a dense read costs one indirection.
  StoredValue* denseData = nullptr;
  unsigned int denseSize = 0;
  // The smallest count of values for which a write inside the current range keeps the dense
  // state (the test of compress()); UINT_MAX when empty.
  unsigned int denseKeepCount = UINT_MAX;
  // In HASH, a count below which a write inside the current range keeps the sparse state (the
  // test of compress(): its exact bound, or the quick one after a widening write, which is
  // lower); 0 in the other states.
  unsigned int sparseKeepCount = 0;
  // The room of setSparseRoom(), taken by vecttohash(); whether it was given since setAll().
  unsigned int sparseRoom = 0;
  bool sparseRoomKnown = false;
  internal::ValuePool<TYPE> pool;
  void syncDense() {
    if (state == VECT && maxIndex != UINT_MAX) {
      denseData = vData.begin();
      denseSize = static_cast<unsigned int>(vData.size());
    } else {
      denseData = nullptr;
      denseSize = 0;
    }
    syncKeepCount();
  }
  // Both bounds follow min/max and the state: recomputed when they change, never per write.
  void syncKeepCount() {
    sparseKeepCount = state == HASH ? sparseKeepCountFor(minIndex, maxIndex) : 0;
    if (state != VECT || maxIndex == UINT_MAX) {
      denseKeepCount = UINT_MAX;
    } else if (maxIndex - minIndex < 10) {
      denseKeepCount = 0;
    } else {
      // compress() keeps VECT when !(count < limit), i.e. count >= ceil(limit).
      const double limit = ratio * (double(maxIndex) - double(minIndex) + 1.0);
      double c = std::ceil(limit);
      denseKeepCount = c >= double(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(c);
    }
  }
  /// A cheaper bound than sparseKeepCountFor(), never above it: half of 1.5 * limit, in
  /// integers with a divisor known at compile time (the ratio is sizeof(StoredValue) over 12 plus
  /// that), so that the widening writes of a sparse fill cost no floating-point chain.
  static unsigned int quickSparseKeepCount(unsigned int min, unsigned int max) {
    if (max < min || max - min < 10) return UINT_MAX;
    constexpr std::uint64_t size = sizeof(StoredValue);
    const std::uint64_t span = std::uint64_t(max) - min + 1;
    return static_cast<unsigned int>(span * (3 * size) / (4 * (12 + size))) + 1;
  }
  /// In HASH with the range min..max, one more than the largest count of values for which
  /// compress() keeps the sparse state: it converts when count > 1.5 * limit, i.e. from
  /// floor(1.5 * limit) + 1 on (never for an empty or short range).
  unsigned int sparseKeepCountFor(unsigned int min, unsigned int max) const {
    if (max < min || max - min < 10) return UINT_MAX;
    const double limit = ratio * (double(max) - double(min) + 1.0) * 1.5;
    const double c = std::floor(limit) + 1.0;
    return c >= double(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(c);
  }
};

} // namespace zvr

#include "host/properties/MutableContainer.cxx"
