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

}  // namespace brisalto::platform
