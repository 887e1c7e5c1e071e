// Template code of MutableContainer, included at the end of MutableContainer.h.
#include "host/properties/FunctionSignature.h"

#include <QDebug>
#include <QtGlobal>

#include <algorithm>

namespace zvr {

// Ownership: in VECT a slot holds either `defaultValue` itself (shared, never released through
// the slot) or an owned copy of a value that differs from the default; in HASH every entry is an
// owned copy of a non-default value. The default changes only through setAll(), which empties
// the storage first, so "differs from the default" identifies the owned slots. Owned copies of
// pointer-kept values come from `pool`; the default is a copy of its own.

template <typename TYPE>
MutableContainer<TYPE>::MutableContainer()
    : vData(), hData(), minIndex(UINT_MAX), maxIndex(UINT_MAX),
      defaultValue(StoredType<TYPE>::clone(StoredType<TYPE>::defaultValue())), state(VECT), elementInserted(0),
      ratio(double(sizeof(StoredValue)) / (12.0 + double(sizeof(StoredValue)))) {}

template <typename TYPE> MutableContainer<TYPE>::~MutableContainer() {
  switch (state) {
  case VECT:
  case HASH:
    releaseValues();
    break;
  default:
    warnUnexpectedState(__PRETTY_FUNCTION__);
    break;
  }
  StoredType<TYPE>::destroy(defaultValue);
}

template <typename TYPE> void MutableContainer<TYPE>::releaseValues() {
  if constexpr (StoredType<TYPE>::isPointer) {
    if (!internal::ValuePool<TYPE>::trivialRelease) {
      if (state == VECT) {
        for (StoredValue& v : vData)
          if (!isDefault(v)) v->~TYPE();
      } else if (state == HASH) {
        for (std::size_t k = 0; k < hData.size(); ++k) hData.valueAt(k)->~TYPE();
      }
    }
    pool.clear();
  }
}

template <typename TYPE> void MutableContainer<TYPE>::warnUnexpectedState(const char* prettyFunction) {
  qWarning() << internal::functionSignature(prettyFunction).c_str() << "unexpected state value (serious bug)";
}

template <typename TYPE> void MutableContainer<TYPE>::setAll(const TYPE& value) {
  // Copied first: `value` may be a reference to one of the values released below.
  StoredValue newDefault = StoredType<TYPE>::clone(value);
  switch (state) {
  case VECT:
    releaseValues();
    vData.clear();
    break;
  case HASH:
    releaseValues();
    hData.clear();
    break;
  default:
    StoredType<TYPE>::destroy(newDefault);
    warnUnexpectedState(__PRETTY_FUNCTION__);
    return;
  }
  StoredType<TYPE>::destroy(defaultValue);
  defaultValue = newDefault;
  state = VECT;
  minIndex = UINT_MAX;
  maxIndex = UINT_MAX;
  elementInserted = 0;
  sparseRoom = 0;
  sparseRoomKnown = false;
  syncDense();
}

template <typename TYPE> void MutableContainer<TYPE>::copyFrom(const MutableContainer& other) {
  if (this == &other) return;
  if (other.state != VECT && other.state != HASH) {
    warnUnexpectedState(__PRETTY_FUNCTION__);
    return;
  }
  if constexpr (!StoredType<TYPE>::isPointer) {
    if (other.state == HASH && (state == VECT || state == HASH)) {
      // Values kept in the table own nothing: its arrays are overwritten in place, in the
      // memory this table holds when that is enough (a refill copied again into the same
      // property allocates nothing).
      vData.clear();
      hData = other.hData;
      defaultValue = other.defaultValue;
      state = HASH;
      minIndex = other.minIndex;
      maxIndex = other.maxIndex;
      elementInserted = other.elementInserted;
      ratio = other.ratio;
      sparseRoom = 0;
      sparseRoomKnown = false;
      syncDense();
      return;
    }
  }
  setAll(StoredType<TYPE>::get(other.defaultValue)); // an empty VECT with the same default
  if (other.state == VECT) {
    if (other.maxIndex != UINT_MAX) {
      vData.growBack(other.vData.size(), defaultValue);
      StoredValue* out = vData.begin();
      for (const StoredValue& v : other.vData) {
        // Default slots keep this container's own default (see the ownership note above).
        if (!other.isDefault(v)) *out = newValue(StoredType<TYPE>::get(v));
        ++out;
      }
    }
  } else {
    // The table as it is (index included, no rehash); pointer-kept values then get copies of
    // their own.
    vData.clear();
    hData = other.hData;
    if constexpr (StoredType<TYPE>::isPointer)
      for (std::size_t k = 0; k < hData.size(); ++k) hData.valueAt(k) = newValue(*hData.valueAt(k));
  }
  state = other.state;
  minIndex = other.minIndex;
  maxIndex = other.maxIndex;
  elementInserted = other.elementInserted;
  ratio = other.ratio;
  syncDense();
}

template <typename TYPE>
template <typename KEEP>
bool MutableContainer<TYPE>::copyKeptFrom(const MutableContainer& other, KEEP keep, std::size_t room) {
  if (this == &other || other.state != HASH || state != VECT || elementInserted != 0 ||
      !StoredType<TYPE>::equal(getDefault(), other.getDefault()))
    return false;
  vData.clear();
  hData.clear();
  hData.reserve(std::min(room, other.hData.size()));
  // The range reserveSparse() starts from, and the bound of compress() for it (none while empty).
  unsigned int low = UINT_MAX, high = 0, bound = UINT_MAX;
  for (std::size_t k = 0; k < other.hData.size(); ++k) {
    const unsigned int i = other.hData.keyAt(k);
    if (!keep(i)) continue;
    if (i < low || i > high) {
      low = std::min(low, i);
      high = std::max(high, i);
      bound = sparseKeepCountFor(low, high);
    }
    if (hData.size() >= bound) {
      // The write of set() would convert to VECT here: the caller writes value by value.
      state = HASH;
      releaseValues();
      hData.clear();
      state = VECT;
      return false;
    }
    hData.insertNew(i, newValue(StoredType<TYPE>::get(other.hData.valueAt(k))));
  }
  state = HASH;
  minIndex = low;
  maxIndex = high;
  elementInserted = static_cast<unsigned int>(hData.size());
  syncDense();
  return true;
}

template <typename TYPE> void MutableContainer<TYPE>::reserveSparse(std::size_t n) {
  if (state != VECT || elementInserted != 0) return;
  vData.clear();
  hData.clear();
  hData.reserve(n);
  // What vecttohash() makes of an empty range: the sparse range starts empty.
  minIndex = UINT_MAX;
  maxIndex = 0;
  state = HASH;
  syncDense();
}

// set(): the inline part in the header handles in-range dense writes that keep the state.
template <typename TYPE> void MutableContainer<TYPE>::setOutsideDenseRange(unsigned int i, const TYPE& value) {
  if (i == UINT_MAX) {
    // All bits set is the id of no element and the container's "empty" mark: storing it would
    // corrupt the range, so the write is refused.
    qWarning() << internal::functionSignature(__PRETTY_FUNCTION__).c_str() << "ignored a write to the invalid index";
    return;
  }
  const bool toDefault = StoredType<TYPE>::equal(value, StoredType<TYPE>::get(defaultValue));

  if (!toDefault && state == HASH) {
    // A write that widens the sparse range (ids written in increasing order widen it every
    // time), or one past a cached quick bound: compress()'s test for the new range, taken once,
    // in integers unless the count comes near the bound.
    const unsigned int min = std::min(i, minIndex), max = std::max(i, maxIndex);
    unsigned int keep = quickSparseKeepCount(min, max);
    if (elementInserted >= keep) keep = sparseKeepCountFor(min, max);
    if (elementInserted < keep) {
      sparseStore(i, value);
      minIndex = min;
      maxIndex = max;
      sparseKeepCount = keep;
      return;
    }
  }
  if (!toDefault) compress(std::min(i, minIndex), std::max(i, maxIndex), elementInserted);

  if (toDefault) {
    switch (state) {
    case VECT:
      if (maxIndex != UINT_MAX && i >= minIndex && i <= maxIndex) {
        StoredValue& slot = vData[i - minIndex];
        if (!isDefault(slot)) {
          freeValue(slot);
          slot = defaultValue;
          --elementInserted;
        }
      }
      break;
    case HASH: {
      StoredValue removed;
      if (hData.erase(i, removed)) {
        freeValue(removed);
        --elementInserted;
      }
      break;
    }
    default:
      warnUnexpectedState(__PRETTY_FUNCTION__);
      break;
    }
    return;
  }

  switch (state) {
  case VECT:
    vectset(i, value);
    return;
  case HASH:
    sparseSet(i, value);
    return;
  default:
    warnUnexpectedState(__PRETTY_FUNCTION__);
    return;
  }
}

template <typename TYPE> void MutableContainer<TYPE>::vectset(unsigned int i, const TYPE& value) {
  if (minIndex == UINT_MAX) {
    minIndex = maxIndex = i;
    vData.push_back(newValue(value));
    ++elementInserted;
    syncDense();
    return;
  }
  placeInRange(i);
  StoredValue& slot = vData[i - minIndex];
  if (isDefault(slot)) {
    slot = newValue(value);
    ++elementInserted;
  } else {
    assignValue(slot, value);
  }
}

template <typename TYPE> void MutableContainer<TYPE>::placeInRange(unsigned int i) {
  if (i > maxIndex) {
    vData.growBack(i - maxIndex, defaultValue);
    maxIndex = i;
    syncDense();
  }
  if (i < minIndex) {
    vData.growFront(minIndex - i, defaultValue);
    minIndex = i;
    syncDense();
  }
}

template <typename TYPE>
void MutableContainer<TYPE>::compress(unsigned int min, unsigned int max, unsigned int nbElements) {
  if (max == UINT_MAX || (max - min) < 10) return;
  const double limitValue = ratio * (double(max) - double(min) + 1.0);
  switch (state) {
  case VECT:
    if (double(nbElements) < limitValue) vecttohash();
    break;
  case HASH:
    if (double(nbElements) > limitValue * 1.5) hashtovect();
    break;
  default:
    warnUnexpectedState(__PRETTY_FUNCTION__);
    break;
  }
}

template <typename TYPE> void MutableContainer<TYPE>::vecttohash() {
  hData.clear();
  hData.reserve(std::max(elementInserted, sparseRoom));
  unsigned int newMax = 0;
  unsigned int newMin = UINT_MAX;
  elementInserted = 0;
  if (maxIndex != UINT_MAX) {
    for (unsigned int i = minIndex; i <= maxIndex; ++i) {
      StoredValue& slot = vData[i - minIndex];
      if (!isDefault(slot)) {
        hData.insertNew(i, slot); // the entry takes over the slot's copy
        ++elementInserted;
        newMax = std::max(newMax, i);
        newMin = std::min(newMin, i);
      }
    }
  }
  maxIndex = newMax;
  minIndex = newMin;
  vData.clear();
  state = HASH;
  syncDense();
}

template <typename TYPE> void MutableContainer<TYPE>::hashtovect() {
  HashMap map;
  std::swap(map, hData);
  vData.clear();
  state = VECT;
  elementInserted = static_cast<unsigned int>(map.size());
  if (map.size() == 0) {
    minIndex = maxIndex = UINT_MAX;
  } else {
    // The range first, then one block for it: no regrowth while the entries are placed.
    unsigned int low = UINT_MAX, high = 0;
    for (std::size_t k = 0; k < map.size(); ++k) {
      low = std::min(low, map.keyAt(k));
      high = std::max(high, map.keyAt(k));
    }
    minIndex = low;
    maxIndex = high;
    vData.growBack(std::size_t(high - low) + 1, defaultValue);
    // The slots take over the entries' copies.
    for (std::size_t k = 0; k < map.size(); ++k) vData[map.keyAt(k) - low] = map.valueAt(k);
  }
  syncDense();
}

// get(): the dense state is read inline in the header; this answers the other states.
template <typename TYPE>
typename MutableContainer<TYPE>::ReturnedConstValue MutableContainer<TYPE>::getOutsideVect(unsigned int i) const {
  if (maxIndex == UINT_MAX) return StoredType<TYPE>::get(defaultValue);
  switch (state) {
  case VECT: // get() has answered the indices inside the range
    return StoredType<TYPE>::get(defaultValue);
  case HASH: {
    const StoredValue* found = hData.find(i);
    return StoredType<TYPE>::get(found != nullptr ? *found : defaultValue);
  }
  default:
    warnUnexpectedState(__PRETTY_FUNCTION__);
    return StoredType<TYPE>::get(defaultValue);
  }
}

template <typename TYPE>
typename MutableContainer<TYPE>::ReturnedConstValue MutableContainer<TYPE>::get(unsigned int i,
                                                                                 bool& notDefault) const {
  notDefault = false;
  if (maxIndex == UINT_MAX) return StoredType<TYPE>::get(defaultValue);
  switch (state) {
  case VECT: {
    if (i > maxIndex || i < minIndex) return StoredType<TYPE>::get(defaultValue);
    const StoredValue& slot = vData[i - minIndex];
    notDefault = !isDefault(slot);
    return StoredType<TYPE>::get(slot);
  }
  case HASH: {
    if (const StoredValue* found = hData.find(i)) {
      notDefault = true;
      return StoredType<TYPE>::get(*found);
    }
    return StoredType<TYPE>::get(defaultValue);
  }
  default:
    warnUnexpectedState(__PRETTY_FUNCTION__);
    return StoredType<TYPE>::get(defaultValue);
  }
}

template <typename TYPE> IteratorValue* MutableContainer<TYPE>::findAllValues(const TYPE& value, bool equal) const {
  switch (state) {
  case VECT:
    return new IteratorVect<TYPE>(value, equal, const_cast<DenseSequence<StoredValue>*>(&vData), minIndex);
  case HASH:
    return new IteratorHash<TYPE>(value, equal, const_cast<HashMap*>(&hData));
  default:
    warnUnexpectedState(__PRETTY_FUNCTION__);
    return nullptr;
  }
}

} // namespace zvr
