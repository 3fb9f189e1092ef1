/*
 * Picks the program folder from the environment, falling back to the password entry for the home
 * and then to "/", and creates missing levels from the top down.
 */
#include "platform/program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace brisalto::platform {

static std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return WithSlash(home);
  if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return WithSlash(pw->pw_dir);
  return "/";
}

std::string ProgramFolderPath() {
  if (const char* h = std::getenv("BRISALTO_HOME"); h && *h) return WithSlash(h);
  // A relative value is ignored, as the XDG specification asks.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/')
    return WithSlash(x) + "brisalto/";
  return HomeFolder() + ".local/share/brisalto/";
}

// For "/a/b/" the levels tried are "/a" and "/a/b"; an empty path succeeds with nothing created.
bool EnsureProgramFolder(const std::string& folder) {
  std::string path;
  for (size_t i = 0; i < folder.size(); ++i) {
    path += folder[i];
    if ((folder[i] == '/' && i > 0) || i + 1 == folder.size()) {
      std::string level = path;
      if (level.size() > 1 && level.back() == '/') level.pop_back();
      struct stat st;
      if (::stat(level.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return false;
        continue;
      }
      // EEXIST counts as success: another process may have made the level since the stat.
      if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace brisalto::platform
