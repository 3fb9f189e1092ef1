#include "extract/vtsi_reader.h"

#include <algorithm>
#include <cstring>

#include "ifo/fields.h"
#include "platform/endian.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "text/messages.h"

namespace brisalto::extract {

namespace {

// Walks the program maps. False on any format failure.
bool CollectChapterSectors(const ByteView& vtsi, std::vector<uint32_t>& sectors) {
  const uint8_t* d = vtsi.data();
  const uint64_t n = vtsi.size();
  if (!vtsi.Has(ifo::vtsi::kPgcitSector, 4)) return false;
  const uint64_t c = uint64_t{GetBe32(d, ifo::vtsi::kPgcitSector)} * ifo::kSectorSize;
  if (c + ifo::pgcit::kHeaderSize + ifo::pgci_srp::kSize > n) return false;
  const uint32_t chains = GetBe16(d, c + ifo::pgcit::kNrOfPgcs);
  for (uint32_t f = 0; f < chains; ++f) {
    const uint64_t search = c + ifo::pgcit::kHeaderSize + uint64_t{ifo::pgci_srp::kSize} * f;
    if (search + ifo::pgci_srp::kSize > n) return false;
    const uint64_t g = c + GetBe32(d, search + ifo::pgci_srp::kPgcStart);
    if (g + ifo::pgc::kHeaderSize > n) return false;
    const uint64_t pm = g + GetBe16(d, g + ifo::pgc::kProgramMapOffset);
    const uint64_t cp = g + GetBe16(d, g + ifo::pgc::kCellPlaybackOffset);
    const uint64_t cpos = g + GetBe16(d, g + ifo::pgc::kCellPositionOffset);
    if (pm > n || cp > n || cpos > n) return false;
    if (cp <= pm) return false;
    for (uint64_t at = pm; at < cp; ++at) {
      const uint32_t entry_cell = d[at];
      if (entry_cell == 0) continue;  // alignment after an odd number of programs
      const uint64_t cell = cp + uint64_t{entry_cell - 1} * ifo::cell_playback::kSize;
      // An entry cell whose playback entry lies past the bytes read is not a cell of
      // this chain.
      if (cell + ifo::cell_playback::kFirstVobuStart + 4 > n) return false;
      if (sectors.size() < kMaxChapterSectors)
        sectors.push_back(GetBe32(d, cell + ifo::cell_playback::kFirstVobuStart));
    }
  }
  return true;
}

// Any entry but a folder, by its exact name or else by the same name in another case
// (discs mounted without Joliet or Rock Ridge show lower-case names).
bool FindFile(const std::string& folder, const std::string& name, std::string& found) {
  std::string exact = folder + name;
  if (platform::FileSize(exact) && !platform::IsDirectory(exact)) {
    found = exact;
    return true;
  }
  if (name.find_first_of("*?") != std::string::npos) return false;
  std::vector<platform::DirEntry> entries;
  if (!platform::ListFolder(folder, name, platform::kListFiles | platform::kListHidden, entries))
    return false;
  if (entries.empty()) return false;
  found = folder + entries.front().name;
  return true;
}

}  // namespace

TitleSetRead ReadTitleSetInfo(platform::Io& io, const std::string& folder,
                              const std::string& ifo_name, ExtractionSources& out) {
  out.ChapterSectors.clear();
  out.InputFiles.clear();
  out.InputSpans.clear();
  const std::string dir = platform::EnsureTrailingSlash(folder);

  std::vector<uint8_t> buffer(kVtsiReadBytes, 0);
  long long got;
  {
    platform::File file;
    if (!file.Open(io, dir + ifo_name, platform::OpenMode::Read)) return TitleSetRead::CannotOpen;
    got = file.Read(buffer.data(), buffer.size());
    file.Close();
  }
  // A file that cannot be read is one that cannot be opened, never a short one.
  if (got < 0) return TitleSetRead::CannotOpen;
  if (TitleSetRead r =
          ReadChapterSectors(buffer.data(), static_cast<size_t>(got), out.ChapterSectors);
      r != TitleSetRead::Ok)
    return r;

  // The nn of VTS_nn_0.IFO names the VOB files.
  if (ifo_name.size() >= 6) {
    const std::string nn = ifo_name.substr(4, 2);
    for (unsigned i = 1; i <= kMaxTitleSetVobs; ++i) {
      std::string path;
      if (!FindFile(dir, "VTS_" + nn + "_" + std::to_string(i) + ".VOB", path)) break;
      out.InputFiles.push_back(path);
    }
  }
  if (out.InputFiles.empty()) {
    out.ChapterSectors.clear();
    return TitleSetRead::NoVob;
  }
  return TitleSetRead::Ok;
}

TitleSetRead ReadChapterSectors(const uint8_t* data, size_t size, std::vector<uint32_t>& out) {
  out.clear();
  ByteView vtsi(data, std::min(size, kVtsiReadBytes));
  static constexpr char kIdentifier[] = "DVDVIDEO-VTS";
  if (!vtsi.Has(ifo::vtsi::kIdentifier, ifo::vtsi::kIdentifierSize) ||
      std::memcmp(data + ifo::vtsi::kIdentifier, kIdentifier, ifo::vtsi::kIdentifierSize) != 0)
    return TitleSetRead::BadFormat;
  if (!CollectChapterSectors(vtsi, out)) {
    out.clear();
    return TitleSetRead::BadFormat;
  }
  return TitleSetRead::Ok;
}

std::string_view TitleSetReadMessage(TitleSetRead result, text::Language lang) {
  using text::Msg;
  switch (result) {
    case TitleSetRead::Ok:
      return "";
    case TitleSetRead::CannotOpen:
      return text::Text(Msg::VtsiCannotOpen, lang);
    case TitleSetRead::BadFormat:
      return text::Text(Msg::VtsiBadFormat, lang);
    case TitleSetRead::NoVob:
      return text::Text(Msg::VtsiNoVob, lang);
  }
  return "";
}

bool GatherInputFiles(platform::Io& io, platform::Prompter& prompter, int split_mode,
                      const std::vector<std::string>& selected, ExtractionSources& out) {
  out.InputFiles.clear();
  out.InputSpans.clear();
  out.ChapterSectors.clear();
  if (selected.empty()) {
    prompter.Show(platform::Caption::Error,
                  std::string(text::Text(text::Msg::NoFileSelected, prompter.language())));
    return false;
  }
  if (split_mode != kSplitChapters) {
    const size_t count = std::min(selected.size(), kMaxSelectedFiles);
    out.InputFiles.assign(selected.begin(), selected.begin() + static_cast<long>(count));
    return true;
  }
  const std::string& ifo = selected.front();
  TitleSetRead r = ReadTitleSetInfo(io, platform::DirName(ifo), platform::BaseName(ifo), out);
  if (r != TitleSetRead::Ok) {
    prompter.Show(platform::Caption::Error,
                  std::string(TitleSetReadMessage(r, prompter.language())));
    return false;
  }
  return true;
}

}  // namespace brisalto::extract
