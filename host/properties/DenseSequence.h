#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zvr {

namespace internal {

/// Memory blocks of DenseSequence. A large block (from LARGE_BLOCK bytes on, Linux only) is
/// mapped on its own, 2 MiB-aligned, its length a multiple of 2 MiB, and the whole huge pages of
/// the request are advised for huge pages: random reads over a property of a million elements
/// then rarely miss the TLB, where they missed it on almost every read. Smaller blocks come from
/// the heap. The caller keeps the usable length, which release() needs.
struct DenseBlocks {
  static constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
  static constexpr std::size_t LARGE_BLOCK = HUGE_PAGE;

  /// A block of at least `bytes` bytes (> 0); `usable` receives its length (the rounded-up
  /// length for a large block). Throws std::bad_alloc when the system has no memory.
  static void* allocate(std::size_t bytes, std::size_t& usable) {
#if defined(__linux__)
    if (bytes >= LARGE_BLOCK) {
      const std::size_t length = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
      // One huge page more than needed, then the unaligned ends are given back.
      void* mapped = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
      const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~std::uintptr_t(HUGE_PAGE - 1);
      if (aligned != start) munmap(mapped, aligned - start);
      const std::uintptr_t tail = aligned + length;
      const std::uintptr_t mappedEnd = start + length + HUGE_PAGE;
      if (mappedEnd != tail) munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
      void* block = reinterpret_cast<void*>(aligned);
      // Advice only: without huge pages the block works as any other. The huge pages the request
      // fills; a tail it only starts stays on small pages, so that it costs only what is touched.
      madvise(block, bytes & ~(HUGE_PAGE - 1), MADV_HUGEPAGE);
      usable = length;
      return block;
    }
#endif
    void* block = std::malloc(bytes);
    if (block == nullptr) throw std::bad_alloc();
    usable = bytes;
    return block;
  }
  /// Releases a block of allocate(); `usable` is the length it gave.
  static void release(void* block, std::size_t usable) {
    if (block == nullptr) return;
#if defined(__linux__)
    if (usable >= LARGE_BLOCK) {
      munmap(block, usable);
      return;
    }
#endif
    std::free(block);
  }
};

} // namespace internal

/// A double-ended sequence in one contiguous block: growth at either end is amortised
/// constant time per element, and indexing is a single indirection (a std::deque costs a
/// second one per access). Holds trivially copyable values only (the container's stored
/// values: small values or pointers). Blocks of 2 MiB and more sit on huge pages where the
/// system offers them (see internal::DenseBlocks).
template <typename T> class DenseSequence {
  static_assert(std::is_trivially_copyable<T>::value, "DenseSequence holds trivially copyable values");

public:
  typedef const T* const_iterator;
  typedef T* iterator;

  DenseSequence() = default;
  DenseSequence(const DenseSequence&) = delete;
  DenseSequence& operator=(const DenseSequence&) = delete;
  ~DenseSequence() { clear(); }

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  T& operator[](std::size_t i) { return storage[first + i]; }
  const T& operator[](std::size_t i) const { return storage[first + i]; }
  iterator begin() { return storage + first; }
  iterator end() { return storage + first + count; }
  const_iterator begin() const { return storage + first; }
  const_iterator end() const { return storage + first + count; }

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
    internal::DenseBlocks::release(storage, blockBytes);
    storage = nullptr;
    blockBytes = capacity = first = count = 0;
  }

private:
  /// Moves the elements into a new block with at least `front` free slots before them and
  /// `back` after (more after when the block is rounded up).
  void relocate(std::size_t front, std::size_t back) {
    const std::size_t wanted = front + count + back;
    std::size_t usable = 0;
    T* bigger = static_cast<T*>(internal::DenseBlocks::allocate(wanted * sizeof(T), usable));
    // The elements are trivially copyable: the block's bytes become them by copying.
    std::copy(begin(), end(), bigger + front);
    internal::DenseBlocks::release(storage, blockBytes);
    storage = bigger;
    blockBytes = usable;
    capacity = usable / sizeof(T);
    first = front;
  }

  T* storage = nullptr;
  std::size_t blockBytes = 0; // what allocate() gave, for release()
  std::size_t capacity = 0;
  std::size_t first = 0; // index in `storage` of element 0
  std::size_t count = 0;
};

} // namespace zvr
