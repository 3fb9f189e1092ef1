/*
 * Gets and returns anonymous private memory, treating a size of zero as one byte on both sides.
 */
#include "platform/zeroed_allocator.h"

#include <sys/mman.h>

namespace brisalto::platform {

void* MapZeroedPages(size_t bytes) {
  // mmap rejects a length of zero.
  if (bytes == 0) bytes = 1;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void UnmapZeroedPages(void* p, size_t bytes) noexcept {
  if (p) ::munmap(p, bytes == 0 ? 1 : bytes);
}

}  // namespace brisalto::platform
