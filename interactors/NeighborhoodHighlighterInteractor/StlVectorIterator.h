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

/// An iterator that reads a list in place, with no copy, until its owner detaches it (just before
/// the list changes or goes): it then copies what it has not yielded yet and goes on from the
/// copy, so that it still yields the list as it was when the iterator was made. The owner keeps
/// the live iterators in a registry (a linked list through the iterators: no allocation) that each
/// iterator leaves when deleted.
template <typename T> class ListIterator : public zvr::Iterator<T> {
public:
  class Registry {
  public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry() { detachAll(); }
    /// Every live iterator copies what it has left and leaves the registry. Linear in what they
    /// have left; constant when none is live (the usual case).
    void detachAll() {
      while (first != nullptr) first->detach();
    }

  private:
    friend class ListIterator;
    ListIterator* first = nullptr;
  };

  /// Reads `list` in place; `registry` (the list owner's) must live until the owner detaches.
  ListIterator(const std::vector<T>& list, Registry& registry)
      : current(list.data()), end(list.data() + list.size()), registry(&registry), following(registry.first) {
    if (following != nullptr) following->preceding = this;
    registry.first = this;
  }
  ~ListIterator() override { leave(); }
  ListIterator(const ListIterator&) = delete;
  ListIterator& operator=(const ListIterator&) = delete;

  /// Call only after hasNext() answered true: there is no check.
  T next() override { return *current++; }
  bool hasNext() override { return current != end; }

private:
  void detach() {
    own.assign(current, end);
    current = own.data();
    end = current + own.size();
    leave();
  }
  void leave() {
    if (registry == nullptr) return;
    if (preceding != nullptr)
      preceding->following = following;
    else
      registry->first = following;
    if (following != nullptr) following->preceding = preceding;
    registry = nullptr;
    preceding = following = nullptr;
  }

  const T* current;
  const T* end;
  Registry* registry;
  ListIterator* following;
  ListIterator* preceding = nullptr;
  std::vector<T> own; // what was left when detached
};
