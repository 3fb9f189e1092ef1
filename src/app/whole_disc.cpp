#include "app/whole_disc.h"

#include <algorithm>
#include <cstdio>

#include "platform/fs.h"
#include "platform/paths.h"

namespace brisalto::app {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// nn of "VTS_nn_0.IFO", or 0 for another name (01 to 99 only).
int TitleSetNumber(const std::string& name) {
  if (name.size() != 12 || !platform::MatchMask(name, "VTS_??_0.IFO")) return 0;
  if (!Digit(name[4]) || !Digit(name[5])) return 0;
  return (name[4] - '0') * 10 + (name[5] - '0');
}

// The VTS_nn_0.IFO files of `folder`, in number order.
bool TitleSetsIn(const std::string& folder, std::vector<DiscTitleSet>& out) {
  std::vector<platform::DirEntry> entries;
  if (!platform::ListFolder(folder, "VTS_??_0.IFO", platform::kListFiles | platform::kListHidden,
                            entries))
    return false;
  std::vector<DiscTitleSet> found;
  for (const platform::DirEntry& e : entries) {
    const int n = TitleSetNumber(e.name);
    // One file per number: a second spelling of the same number is left out.
    if (n == 0 || std::any_of(found.begin(), found.end(),
                              [&](const DiscTitleSet& t) { return t.number == n; }))
      continue;
    char sub[16];
    std::snprintf(sub, sizeof sub, "Title%02d", n);
    found.push_back({n, platform::EnsureTrailingSlash(folder) + e.name, sub, {}});
  }
  std::sort(found.begin(), found.end(),
            [](const DiscTitleSet& a, const DiscTitleSet& b) { return a.number < b.number; });
  if (found.empty()) return false;
  out = std::move(found);
  return true;
}

// The entry of `folder` named `name` in any case, as a full path; empty when none.
std::string Entry(const std::string& folder, const std::string& name, unsigned filter) {
  std::vector<platform::DirEntry> entries;
  if (!platform::ListFolder(folder, name, filter | platform::kListHidden, entries) ||
      entries.empty())
    return {};
  return platform::EnsureTrailingSlash(folder) + entries.front().name;
}

}  // namespace

bool IsTitleSetInfoName(const std::string& path) {
  return TitleSetNumber(platform::BaseName(path)) != 0;
}

bool FindDiscTitleSets(platform::Io& io, const std::string& path, std::vector<DiscTitleSet>& out,
                       DiscImage& image, extract::IsoRead* read) {
  out.clear();
  image = {};
  if (read) *read = extract::IsoRead::NotIso;
  if (platform::IsDirectory(path)) {
    if (TitleSetsIn(path, out)) return true;
    // The folder above the disc's VIDEO_TS folder, as a mounted disc's root.
    const std::string inner = Entry(path, "VIDEO_TS", platform::kListDirs);
    return !inner.empty() && TitleSetsIn(inner, out);
  }
  if (platform::MatchMask(platform::BaseName(path), "VIDEO_TS.IFO"))
    return TitleSetsIn(platform::DirName(path), out);
  // A disc image: the title sets its VIDEO_TS folder lists.
  if (!platform::FileSize(path)) return false;
  std::vector<extract::IsoFile> files;
  const extract::IsoRead r = extract::ListIsoVideoTs(io, path, files);
  if (read) *read = r;
  if (r != extract::IsoRead::Ok) return false;
  for (const extract::IsoFile& f : files) {
    const int n = TitleSetNumber(f.name);
    if (n == 0 ||
        std::any_of(out.begin(), out.end(), [&](const DiscTitleSet& t) { return t.number == n; }))
      continue;
    char sub[16];
    std::snprintf(sub, sizeof sub, "Title%02d", n);
    out.push_back({n, f.name, sub, path});
  }
  std::sort(out.begin(), out.end(),
            [](const DiscTitleSet& a, const DiscTitleSet& b) { return a.number < b.number; });
  if (out.empty()) {
    if (read) *read = extract::IsoRead::NoVideoTs;
    return false;
  }
  image.path = path;
  image.files = std::move(files);
  return true;
}

}  // namespace brisalto::app
