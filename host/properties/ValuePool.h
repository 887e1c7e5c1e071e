#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace zvr::internal {

/// Storage for the heap-kept values of one container: objects are carved from a few large
/// blocks and recycled through a free list, so that storing a value costs no call to the
/// system allocator and releasing the whole pool costs one free per block, not one per value.
/// Addresses are stable until the object is destroyed. Not thread-safe.
template <typename T> class ValuePool {
public:
  ValuePool() = default;
  ValuePool(const ValuePool&) = delete;
  ValuePool& operator=(const ValuePool&) = delete;
  /// Releases the blocks; the owner has destroyed the live objects first (see destroyAll()).
  ~ValuePool() = default;

  /// A new copy of `value`. Amortised constant time.
  T* create(const T& value) {
    Slot* slot = freeList;
    if (slot != nullptr)
      freeList = slot->next;
    else
      slot = carve();
    return new (static_cast<void*>(slot->bytes)) T(value);
  }
  /// Destroys an object of this pool and keeps its place for the next create().
  void destroy(T* object) {
    object->~T();
    Slot* slot = reinterpret_cast<Slot*>(object);
    slot->next = freeList;
    freeList = slot;
  }
  /// Whether releasing the pool without destroying each object leaks nothing.
  static constexpr bool trivialRelease = std::is_trivially_destructible<T>::value;
  /// Frees every block at once. The live objects must have been destroyed, unless trivialRelease.
  void clear() {
    blocks.clear();
    freeList = nullptr;
    next = end = nullptr;
    nextBlockSize = FIRST_BLOCK;
  }

private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  static constexpr std::size_t FIRST_BLOCK = 16;
  static constexpr std::size_t LARGEST_BLOCK = 1u << 16;

  Slot* carve() {
    if (next == end) {
      // Blocks double up to a bound, so a small property wastes little and a large one needs
      // a handful of blocks per million values.
      blocks.emplace_back(new Slot[nextBlockSize]);
      next = blocks.back().get();
      end = next + nextBlockSize;
      if (nextBlockSize < LARGEST_BLOCK) nextBlockSize *= 2;
    }
    return next++;
  }

  std::vector<std::unique_ptr<Slot[]>> blocks;
  Slot* freeList = nullptr;
  Slot* next = nullptr;
  Slot* end = nullptr;
  std::size_t nextBlockSize = FIRST_BLOCK;
};

} // namespace zvr::internal
