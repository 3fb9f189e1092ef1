// An allocator for the large fixed tables of a build (cells, VOBU table, time map): the
// memory is mapped fresh from the kernel, whose pages read as zero until first written,
// and value-initialising an element writes nothing. A table of which a run uses only the first rows
// then costs only the pages of those rows, not a fault and a clear for every page of its capacity
// at every start. Only for tables sized once and never shrunk: an element is taken to be
// zero bytes when it is made without a value, which holds for fresh pages and not for a slot a
// shrink left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace brisalto::platform {

// Anonymous pages of at least `bytes` bytes, all zero and none touched yet; throws
// std::bad_alloc when none can be had. Unmapped with the same byte count.
void* MapZeroedPages(size_t bytes);
void UnmapZeroedPages(void* p, size_t bytes) noexcept;

template <class T>
class ZeroedAllocator {
 public:
  using value_type = T;
  // Only types whose zero bytes are their value-initialised state, with nothing to run.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(MapZeroedPages(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { UnmapZeroedPages(p, n * sizeof(T)); }

  // Value-initialisation: the element's bytes are already zero.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  void destroy(U*) noexcept {}

  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// A table of `T` sized once, zero-filled.
template <class T>
using ZeroedTable = std::vector<T, ZeroedAllocator<T>>;

}  // namespace brisalto::platform
