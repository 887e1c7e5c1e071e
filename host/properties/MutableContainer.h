#pragma once

#include "host/core/DataSet.h"
#include "host/core/Iterator.h"
#include "host/properties/DenseSequence.h"
#include "host/properties/StoredType.h"

#include <climits>
#include <unordered_map>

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

/// Walks the sparse state in the map's (unspecified) order. Linear in the number of stored values.
template <typename TYPE> class IteratorHash : public IteratorValue {
public:
  typedef std::unordered_map<unsigned int, typename StoredType<TYPE>::Value> Map;
  IteratorHash(const TYPE& value, bool equal, Map* hData)
      : _value(value), _equal(equal), hData(hData), it(hData->begin()) {
    skip();
  }
  bool hasNext() override { return it != hData->end(); }
  unsigned int next() override {
    unsigned int result = it->first;
    ++it;
    skip();
    return result;
  }
  unsigned int nextValue(DataMem& val) override {
    static_cast<TypedValueContainer<TYPE>&>(val).value = StoredType<TYPE>::get(it->second);
    return next();
  }

private:
  void skip() {
    while (it != hData->end() && StoredType<TYPE>::equal(StoredType<TYPE>::get(it->second), _value) != _equal)
      ++it;
  }

  const TYPE _value;
  bool _equal;
  Map* hData;
  typename Map::const_iterator it;
};

/// One value of TYPE per unsigned index (a node or edge id), with a default for every index
/// that holds no value of its own.
///
/// Two representations, chosen as values are written:
/// - VECT: a double-ended sequence covering minIndex..maxIndex, one slot per index (defaults included);
///   constant-time reads and writes inside the range, growth by one slot per index at either end.
/// - HASH: a hash map holding only the non-default values; memory proportional to their number.
/// A write of a non-default value over a span of at least 11 indices switches to HASH when the
/// values are sparser than `ratio` (sizeof(Value) / (12 + sizeof(Value))) of the span, and back
/// to VECT when they are denser than 1.5 times that; setAll() always returns to an empty VECT.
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
  /// Gives index `i` the value (the default erases the index's own value). Amortised constant
  /// time, plus a one-off linear conversion when the representation switches. The index with all
  /// bits set (the invalid node or edge) is refused with a warning.
  void set(unsigned int i, const TYPE& value) {
    // Inline the common case: a non-default value over an index of the dense range, when the
    // density test of compress() keeps the dense state (the same test, on the same numbers).
    const unsigned int k = i - minIndex;
    if (k < denseSize && !compressing && !StoredType<TYPE>::equal(value, StoredType<TYPE>::get(defaultValue)) &&
        (maxIndex - minIndex < 10 || !(double(elementInserted) < ratio * (double(maxIndex) - double(minIndex) + 1.0)))) {
      StoredValue copy = StoredType<TYPE>::clone(value);
      StoredValue& slot = denseData[k];
      if (isDefault(slot))
        ++elementInserted;
      else
        StoredType<TYPE>::destroy(slot);
      slot = copy;
      return;
    }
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
  __attribute__((noinline)) ReturnedConstValue getOutsideVect(unsigned int i) const;
  /// set() in every case its inline part does not take.
  void setOutsideDenseRange(unsigned int i, const TYPE& value);
  void vectset(unsigned int i, StoredValue value);
  void vecttohash();
  void hashtovect();
  void compress(unsigned int min, unsigned int max, unsigned int nbElements);
  bool isDefault(const StoredValue& v) const {
    return StoredType<TYPE>::equal(StoredType<TYPE>::get(v), StoredType<TYPE>::get(defaultValue));
  }
  /// Reports a state other than VECT and HASH; `prettyFunction` is the caller's __PRETTY_FUNCTION__.
  /// Kept out of line so that the hot paths stay small enough to inline.
  __attribute__((noinline, cold)) static void warnUnexpectedState(const char* prettyFunction);

  DenseSequence<StoredValue>* vData;
  std::unordered_map<unsigned int, StoredValue>* hData;
  unsigned int minIndex;
  unsigned int maxIndex;
  StoredValue defaultValue;
  State state;
  unsigned int elementInserted;
  double ratio;
  bool compressing;
  // A copy of the dense storage's start and length (0 when empty or not dense), refreshed by
  // syncDense() after every change of `vData`, so that a dense read costs one indirection.
  StoredValue* denseData = nullptr;
  unsigned int denseSize = 0;
  void syncDense() {
    if (state == VECT && vData != nullptr && maxIndex != UINT_MAX) {
      denseData = vData->begin();
      denseSize = static_cast<unsigned int>(vData->size());
    } else {
      denseData = nullptr;
      denseSize = 0;
    }
  }
};

} // namespace zvr

#include "host/properties/MutableContainer.cxx"
