#include "platform/shared_library.h"

#include <dlfcn.h>

namespace brisalto::platform {

namespace {

std::string LastError() {
  const char* e = dlerror();
  return e ? e : "";
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname) {
  // RTLD_LOCAL: the library's symbols serve only the lookups made through this handle, so
  // nothing else in the process binds to them by accident.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) error_ = LastError();
}

SharedLibrary::~SharedLibrary() {
  // With RTLD_NODELETE this only drops the reference; the mapping stays for the next use.
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  dlerror();  // a null symbol is told from a failed lookup by the error state alone
  void* p = dlsym(handle_, name);
  if (!p) error_ = LastError();
  return p;
}

}  // namespace brisalto::platform
