// Put before the program under test with LD_PRELOAD: a dlopen of a soname listed in
// BRISALTO_HIDE_LIBRARIES (names separated by ':') fails as it fails on a system where
// that library is not installed; every other dlopen goes to the dynamic linker.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  if (const char* hidden = std::getenv("BRISALTO_HIDE_LIBRARIES"); hidden && file) {
    const size_t n = std::strlen(file);
    for (const char* at = hidden; *at;) {
      const char* end = std::strchr(at, ':');
      const size_t len = end ? static_cast<size_t>(end - at) : std::strlen(at);
      if (len == n && std::strncmp(at, file, n) == 0) return nullptr;
      at += len + (end ? 1 : 0);
    }
  }
  using Open = void* (*)(const char*, int);
  auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  return next ? next(file, mode) : nullptr;
}
