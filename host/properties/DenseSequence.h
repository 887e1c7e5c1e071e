#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace zvr {

/// A double-ended sequence in one contiguous block: growth at either end is amortised
/// constant time per element, and indexing is a single indirection (a std::deque costs a
/// second one per access). Holds trivially copyable values only (the container's stored
/// values: small values or pointers).
template <typename T> class DenseSequence {
  static_assert(std::is_trivially_copyable<T>::value, "DenseSequence holds trivially copyable values");

public:
  typedef const T* const_iterator;
  typedef T* iterator;

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  T& operator[](std::size_t i) { return storage[first + i]; }
  const T& operator[](std::size_t i) const { return storage[first + i]; }
  iterator begin() { return storage.get() + first; }
  iterator end() { return storage.get() + first + count; }
  const_iterator begin() const { return storage.get() + first; }
  const_iterator end() const { return storage.get() + first + count; }

  void push_back(const T& value) { growBack(1, value); }
  /// Appends `n` copies of `value`.
  void growBack(std::size_t n, const T& value) {
    if (first + count + n > capacity) relocate(first, std::max(n, count));
    std::fill(end(), end() + n, value);
    count += n;
  }
  /// Prepends `n` copies of `value`.
  void growFront(std::size_t n, const T& value) {
    if (first < n) relocate(std::max(n, count), capacity - first - count);
    first -= n;
    count += n;
    std::fill(begin(), begin() + n, value);
  }
  /// Removes every element and releases the block.
  void clear() {
    storage.reset();
    capacity = first = count = 0;
  }

private:
  /// Moves the elements into a new block with `front` free slots before them and `back` after.
  void relocate(std::size_t front, std::size_t back) {
    const std::size_t newCapacity = front + count + back;
    std::unique_ptr<T[]> bigger(new T[newCapacity]);
    std::copy(begin(), end(), bigger.get() + front);
    storage.swap(bigger);
    capacity = newCapacity;
    first = front;
  }

  std::unique_ptr<T[]> storage;
  std::size_t capacity = 0;
  std::size_t first = 0; // index in `storage` of element 0
  std::size_t count = 0;
};

} // namespace zvr
