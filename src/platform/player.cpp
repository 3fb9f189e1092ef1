#include "platform/player.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fs.h"

namespace brisalto::platform {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ProcessPath() {
  const char* path = std::getenv("PATH");
  // execvp's own fallback when PATH is unset.
  return path ? path : "/bin:/usr/bin";
}

// The path with every symbolic link resolved; empty when it names nothing.
std::string Resolved(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

std::string FindProgram(const std::string& name, const std::string& search_path) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  size_t start = 0;
  while (start <= search_path.size()) {
    size_t end = search_path.find(':', start);
    if (end == std::string::npos) end = search_path.size();
    // An empty entry is the current folder. Built piecewise: GCC 12 at -O3 reports a
    // false overlap (-Werror=restrict) for assigning a literal and for literal + string.
    std::string candidate(end > start ? std::string_view(search_path).substr(start, end - start)
                                      : std::string_view("."));
    candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

std::string DefaultPlayer(const std::string& search_path) {
  for (std::string_view name : kUsualPlayers) {
    std::string found = FindProgram(std::string(name), search_path);
    // A player named like a usual one that is only a link to this program does not count.
    if (!found.empty() && !IsThisProgram(found, search_path)) return found;
  }
  std::string opener = FindProgram(std::string(kDesktopOpener), search_path);
  return opener.empty() ? "/usr/bin/" + std::string(kDesktopOpener) : opener;
}

std::string DefaultPlayer() { return DefaultPlayer(ProcessPath()); }

bool IsThisProgram(const std::string& player, const std::string& search_path) {
  const std::string found = FindProgram(player, search_path);
  if (found.empty()) return false;
  const std::string real = Resolved(found);
  if (real.empty()) return false;
  const std::string name = BaseName(real);
  if (name == "brisalto-gui" || name == "brisalto") return true;
  return SameFile(real, "/proc/self/exe");
}

bool IsThisProgram(const std::string& player) { return IsThisProgram(player, ProcessPath()); }

std::vector<std::string> PlayerArguments(const std::string& player, const std::string& track) {
  if (BaseName(player) == "mpv") return {"--player-operation-mode=pseudo-gui", "--", track};
  return {track};
}

}  // namespace brisalto::platform
