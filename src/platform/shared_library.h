// A shared library mapped on first use of the feature that needs it, so that the commands
// which never decode FLAC, resample with libsoxr or draw a caption page start without
// mapping those libraries and everything they pull in.
//
// The library is opened with RTLD_NODELETE: once mapped it stays mapped for the rest of
// the process, so the next object that opens it (the next track's importer, the next
// title's resampler) finds it loaded and only looks its functions up again.
#pragma once

#include <string>
#include <type_traits>

namespace brisalto::platform {

class SharedLibrary {
 public:
  // Opens `soname` (a name such as "libsndfile.so.1", searched as the dynamic linker
  // searches); ok() tells whether it could be loaded.
  explicit SharedLibrary(const char* soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return handle_ != nullptr; }
  // The dynamic linker's reason for the last failure (open or lookup), for diagnostics.
  const std::string& error() const { return error_; }

  // Looks up the function `name` and stores it in `fn`, typed as the library's header
  // declares it; false (and `fn` null) when the library is not loaded or lacks it.
  template <class F>
  bool Bind(F*& fn, const char* name) {
    static_assert(std::is_function_v<F>, "Bind looks up functions only");
    fn = reinterpret_cast<F*>(Symbol(name));
    return fn != nullptr;
  }

 private:
  void* Symbol(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};

// A library opened with its functions bound all or none: `Functions` is a table of
// function pointers declared with BRISALTO_LIBRARY_FUNCTIONS. When the library cannot be
// mapped or lacks one function, every pointer stays null and `loaded` is false, so a
// feature never runs on half a library.
template <class Functions>
struct BoundLibrary {
  explicit BoundLibrary(const char* soname) : lib(soname) {
    loaded = lib.ok() && fn.BindAll(lib);
    if (!loaded) fn = {};
  }
  BoundLibrary(const BoundLibrary&) = delete;
  BoundLibrary& operator=(const BoundLibrary&) = delete;
  bool ok() const { return loaded; }

  SharedLibrary lib;
  Functions fn;
  bool loaded = false;
};

}  // namespace brisalto::platform

// Declares the table `Name` of the functions the X-list `LIST` names, each typed as the
// library's header declares it, with BindAll looking each up (false at the first one the
// library lacks).
#define BRISALTO_LIBRARY_FUNCTIONS(Name, LIST)               \
  struct Name {                                              \
    LIST(BRISALTO_LIBRARY_POINTER_)                          \
    bool BindAll(::brisalto::platform::SharedLibrary& lib) { \
      bool all = true;                                       \
      LIST(BRISALTO_LIBRARY_BIND_)                           \
      return all;                                            \
    }                                                        \
  }
#define BRISALTO_LIBRARY_POINTER_(name) decltype(&::name) name = nullptr;
#define BRISALTO_LIBRARY_BIND_(name) all = all && lib.Bind(this->name, #name);
