#pragma once

#include "host/core/Iterator.h"

#include <utility>
#include <vector>

/// An iterator over its own copy of a vector: later changes of the vector it was made from do
/// not change what it yields. The caller of the query that returned it deletes it.
template <typename T> class StlVectorIterator : public zvr::Iterator<T> {
public:
  /// Copies `stlVector`; linear in its size.
  explicit StlVectorIterator(const std::vector<T>& stlVector) : stlVector(stlVector), curIdx(0) {}
  /// Takes over a vector made for the iterator (no copy).
  explicit StlVectorIterator(std::vector<T>&& stlVector) : stlVector(std::move(stlVector)), curIdx(0) {}
  ~StlVectorIterator() override {}

  /// The element at the current index, then moves on. Call only after hasNext() answered true:
  /// there is no check.
  T next() override { return stlVector[curIdx++]; }
  bool hasNext() override { return curIdx < stlVector.size(); }

private:
  std::vector<T> stlVector;
  unsigned int curIdx;
};
