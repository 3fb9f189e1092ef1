/*
 * Builds the menu VOB files from a build's titles, tracks and cell times. Both menus start as
 * parallel lists of numbers, names, durations and button commands, which PlanMenuPages cuts into
 * pages and WritePages draws, encodes and packs into one file. They differ in the lists, the kind
 * of jump behind the buttons, the first PGC number and the button back to the title menu. The
 * canvas and the encoder exist once Ready has run, so each menu writer calls it before Background
 * or WritePages. An empty string returned from a writer means success, and `pages` counts only
 * then.
 */
#include "app/disc_menu.h"

#include <algorithm>
#include <cstdio>

#include "app/track_pictures.h"
#include "ifo/commands.h"
#include "ifo/title_set_info.h"
#include "ifo/video_manager_info.h"
#include "platform/fs.h"
#include "text/messages.h"
#include "vob/menu_vobu.h"

namespace brisalto::app {

using text::Msg;

namespace {

// Zero-pads to at least `width` digits: 7 gives "07" at width 2 and "007" at width 3.
std::string TwoDigits(int n, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*d", width, n);
  return b;
}

}  // namespace

std::string MenuTrackName(const std::string& path) {
  std::string name = platform::BaseName(path);
  const size_t dot = name.rfind('.');
  // A dot in first place is not taken for an extension, so ".wav" keeps its name instead of
  // becoming empty.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  size_t i = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  size_t j = i;
  while (j < name.size() && (name[j] == ' ' || name[j] == '-' || name[j] == '.' || name[j] == '_'))
    ++j;
  // Cuts only one to three digits that a separator follows, with something left after it. "03 -
  // Intro" has i = 2 and j = 5 and becomes "Intro"; "1999 Intro" has four digits, "99Intro" no
  // separator and "03 - " no rest, so these stay whole.
  if (i > 0 && i <= 3 && j > i && j < name.size()) name.erase(0, j);
  return name;
}

namespace {

std::string FolderName(const std::string& track) {
  std::string dir = platform::DirName(track);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The root folder has no name to show; the empty string makes MenuTitleName fall back to the
  // numbered title.
  return dir == "/" || dir.empty() ? std::string() : platform::BaseName(dir);
}

int64_t CellMs(const CellTime& d) {
  // 60LL lifts the sum to 64 bits from the first product on. 0 h 4 min 12 s 500 ms gives 252500.
  return ((d.hours * 60LL + d.minutes) * 60 + d.seconds) * 1000 + d.milliseconds;
}

}  // namespace

std::string MenuDuration(int64_t ms) {
  // A negative time counts as zero and the part of a second is dropped, not rounded: 252999 ms
  // shows as "4:12".
  const int64_t s = std::max<int64_t>(ms, 0) / 1000;
  char b[32];
  if (s >= 3600)
    std::snprintf(b, sizeof b, "%d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  else
    std::snprintf(b, sizeof b, "%d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
  return b;
}

std::vector<int64_t> ChapterDurations(const TitleLayout& l) {
  std::vector<int64_t> out;
  const int cells = std::clamp(l.PrgNum, 0, static_cast<int>(l.cells.size()) - 1);
  for (int c = 0; c < cells; ++c) {
    const Cell& cell = l.cells[static_cast<size_t>(c)];
    // The first cell opens a chapter even without the flag, so out.back() has an element to add
    // to. Cells of 60, 30 and 45 s flagged 1, 0, 1 give 90000 and 45000 ms.
    if (cell.PrgChapterFlg == 1 || out.empty()) out.push_back(0);
    out.back() += CellMs(cell.Time);
  }
  return out;
}

std::string MenuChapterName(const Project& project, size_t track) {
  if (track >= project.SRC_SrcFName.size()) return {};
  const std::string& title = project.Names(track).title;
  return title.empty() ? MenuTrackName(project.SRC_SrcFName[track]) : title;
}

std::string MenuTitleName(const Project& project, const TitleCounts& titles, int t,
                          text::Language lang) {
  const size_t first_track = static_cast<size_t>(titles.FirstTrack(t));
  if (first_track < project.SRC_SrcFName.size() && !project.Names(first_track).album.empty())
    return project.Names(first_track).album;
  // The folder name of a title's first track, empty when that track is out of range.
  auto folder_of = [&](int title) {
    const size_t first = static_cast<size_t>(titles.FirstTrack(title));
    return first < project.SRC_SrcFName.size() ? FolderName(project.SRC_SrcFName[first])
                                               : std::string();
  };
  const std::string name = folder_of(t);
  // A folder name serves only if it tells the titles apart. Every other title is compared, also
  // one that shows its album: two titles from "/m/Live" both count as shared and are numbered
  // instead. An empty name starts as shared, which skips the loop.
  bool shared = name.empty();
  for (int o = 0; o < titles.DC_TitleNum && !shared; ++o)
    if (o != t && folder_of(o) == name) shared = true;
  if (!shared) return name;
  return text::Fill(text::Text(Msg::MenuTitleN, lang), {std::to_string(t + 1)});
}

std::vector<subtitle::MenuPageText> PlanMenuPages(const std::string& heading,
                                                  const std::vector<std::string>& numbers,
                                                  const std::vector<std::string>& names,
                                                  const std::vector<std::string>& durations,
                                                  const std::vector<subtitle::NavCommand>& commands,
                                                  int first_page_pgc, bool all_titles,
                                                  text::Language lang) {
  std::vector<subtitle::MenuPageText> pages;
  const size_t n = names.size();
  // Rounds up, and gives one page even without entries. With 8 entries to a page, 17 names would
  // make (17 + 7) / 8 = 3 pages. The other lists are indexed like `names` and must be at least as
  // long.
  const size_t count =
      std::max<size_t>(1, (n + subtitle::kEntriesPerPage - 1) / subtitle::kEntriesPerPage);
  for (size_t p = 0; p < count; ++p) {
    subtitle::MenuPageText& page = pages.emplace_back();
    page.heading = heading;
    if (count > 1)
      page.page_label = text::Fill(text::Text(Msg::MenuPageOf, lang),
                                   {std::to_string(p + 1), std::to_string(count)});
    for (size_t i = p * subtitle::kEntriesPerPage; i < n && i < (p + 1) * subtitle::kEntriesPerPage;
         ++i)
      page.entries.push_back({numbers[i], names[i], durations[i], commands[i]});
    // The pages' PGCs must be numbered without gaps from first_page_pgc, since the page buttons
    // link to the number before and after. From 1 on, the second page is PGC 2 and links to 1 and
    // 3.
    const int pgc = first_page_pgc + static_cast<int>(p);
    if (p > 0)
      page.row.push_back({std::string(text::Text(Msg::MenuPreviousPage, lang)),
                          ifo::cmd::LinkPgc(static_cast<uint16_t>(pgc - 1))});
    if (all_titles)
      page.row.push_back({std::string(text::Text(Msg::MenuAllTitles, lang)),
                          ifo::cmd::JumpSsVmgmPgc(ifo::kTitleMenuPgc)});
    if (p + 1 < count)
      page.row.push_back({std::string(text::Text(Msg::MenuNextPage, lang)),
                          ifo::cmd::LinkPgc(static_cast<uint16_t>(pgc + 1))});
  }
  return pages;
}

// Settings and project are kept as references, so both must outlive this object.
DiscMenu::DiscMenu(const AuthoringSettings& settings, const Project& project, text::Language lang)
    : settings_(settings), project_(project), lang_(lang) {}
DiscMenu::~DiscMenu() = default;

bool DiscMenu::Ready() {
  // Created on the first call and kept for later menus, so one DiscMenu can write them all with
  // the same canvas and encoder.
  if (!canvas_) canvas_ = std::make_unique<platform::TextCanvas>();
  if (!encoder_) encoder_ = std::make_unique<vob::PictureEncoder>();
  return canvas_->Ready() && encoder_->available();
}

std::vector<uint8_t> DiscMenu::Background(int first_track) {
  std::vector<uint8_t> rgb;
  std::vector<PictureSource> sources;
  // The picture from the settings comes before those of the track, because the first source that
  // can be decoded wins. One that fails just passes the turn to the next.
  if (!settings_.PictureFile.empty()) sources.push_back({settings_.PictureFile});
  if (first_track >= 0 && static_cast<size_t>(first_track) < project_.SRC_SrcFName.size()) {
    std::vector<PictureSource> own =
        PictureSources(project_.SRC_SrcFName[static_cast<size_t>(first_track)]);
    sources.insert(sources.end(), own.begin(), own.end());
  }
  for (const PictureSource& src : sources)
    if (encoder_->RgbFromFile(src.path, vob::PictureAspect::Standard, src.embedded, rgb).ok())
      return rgb;
  // Drops whatever a failed attempt may have left: an empty result stands for no cover picture.
  rgb.clear();
  return rgb;
}

std::string DiscMenu::WritePages(platform::Io& io, const std::string& path,
                                 const std::vector<subtitle::MenuPageText>& texts,
                                 const std::vector<uint8_t>& background, ifo::MenuPages& pages) {
  pages = {};
  // Slots past the end of the menu palette repeat its first colour, so each slot has a defined
  // value.
  for (size_t e = 0; e < pages.palette.size(); ++e)
    pages.palette[e] =
        e < subtitle::kMenuPalette.size() ? subtitle::kMenuPalette[e] : subtitle::kMenuPalette[0];
  // The packs of all pages gather here and are written in one go, so a page that fails leaves the
  // file at `path` untouched.
  std::vector<vob::Pack> all;
  for (size_t p = 0; p < texts.size(); ++p) {
    subtitle::DrawnMenuPage drawn;
    if (!subtitle::DrawMenuPage(*canvas_, texts[p], background, drawn))
      return std::string(text::Text(Msg::PictureWhyEncode, lang_));
    // The picture gets the room the subpicture leaves, so the page must be drawn before the
    // encoder can be given its byte limit.
    const int room = vob::MaxMenuPicturePacks(static_cast<int>(drawn.subpicture.size()));
    const vob::EncodedPicture picture =
        encoder_->FromRgb(drawn.rgb.data(), subtitle::kMenuWidth, subtitle::kMenuHeight,
                          vob::PictureAspect::Standard, vob::MaxPictureStreamBytes(room));
    if (!picture.ok()) return std::string(text::Text(Msg::PictureWhyEncode, lang_));
    // One pack fills one sector, so the packs gathered so far are the page's start. Pages of 200
    // and 150 packs start at 0 and 200, and the closing entry after the loop is 350.
    const uint32_t sector = static_cast<uint32_t>(all.size());
    const std::vector<vob::Pack> packs = vob::MenuVobuPacks(
        picture.stream, drawn.subpicture, drawn.highlight, sector, static_cast<uint16_t>(p + 1), 1);
    if (packs.empty()) return std::string(text::Text(Msg::PictureWhyEncode, lang_));
    pages.sectors.push_back(sector);
    all.insert(all.end(), packs.begin(), packs.end());
  }
  // One entry more than there are pages: page p ends where entry p + 1 begins, the last page
  // included.
  pages.sectors.push_back(static_cast<uint32_t>(all.size()));
  if (!platform::WriteWholeFile(io, path, all.data(), all.size() * sizeof(vob::Pack))) {
    pages = {};
    return platform::BaseName(path);
  }
  return {};
}

std::string DiscMenu::WriteChapterMenu(platform::Io& io, const std::string& folder,
                                       const TitleCounts& titles, const TitleLayout& layout, int t,
                                       ifo::MenuPages& pages) {
  if (!Ready()) return std::string(text::Text(Msg::MenuNoLibraries, lang_));
  const std::vector<int64_t> chapters = ChapterDurations(layout);
  const int first = titles.FirstTrack(t);
  const int tracks = titles.DC_ListNum[static_cast<size_t>(t)];
  // From 100 chapters on all numbers take three digits, which keeps them equally long.
  const int width = chapters.size() >= 100 ? 3 : 2;
  std::vector<std::string> numbers, names, durations;
  std::vector<subtitle::NavCommand> commands;
  for (size_t k = 0; k < chapters.size(); ++k) {
    numbers.push_back(TwoDigits(static_cast<int>(k + 1), width));
    const size_t track = static_cast<size_t>(first) + k;
    // Chapters past the title's own track count get no name; otherwise they would show the names
    // of the next title's tracks.
    names.push_back(static_cast<int>(k) < tracks ? MenuChapterName(project_, track)
                                                 : std::string());
    durations.push_back(MenuDuration(chapters[k]));
    commands.push_back(ifo::cmd::JumpVtsPtt(static_cast<uint16_t>(k + 1)));
  }
  const std::vector<subtitle::MenuPageText> texts =
      PlanMenuPages(MenuTitleName(project_, titles, t, lang_), numbers, names, durations, commands,
                    1, true, lang_);
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_0.VOB", t + 1);
  // `folder` is joined as it stands and must end in "/". Title 0 goes to VTS_01_0.VOB, with the
  // pictures of its own first track behind the buttons.
  return WritePages(io, folder + name, texts, Background(first), pages);
}

std::string DiscMenu::WriteTitleMenu(platform::Io& io, const std::string& folder,
                                     const TitleCounts& titles,
                                     const std::vector<TitleLayout>& layouts,
                                     ifo::MenuPages& pages) {
  if (!Ready()) return std::string(text::Text(Msg::MenuNoLibraries, lang_));
  std::vector<std::string> numbers, names, durations;
  std::vector<subtitle::NavCommand> commands;
  // Stops at the shorter of the two counts, so each title listed has a layout to take its duration
  // from.
  const int T = std::min(titles.DC_TitleNum, static_cast<int>(layouts.size()));
  for (int t = 0; t < T; ++t) {
    numbers.push_back(std::to_string(t + 1));
    names.push_back(MenuTitleName(project_, titles, t, lang_));
    int64_t ms = 0;
    for (int64_t c : ChapterDurations(layouts[static_cast<size_t>(t)])) ms += c;
    durations.push_back(MenuDuration(ms));
    commands.push_back(ifo::cmd::JumpTt(static_cast<uint8_t>(t + 1)));
  }
  const std::vector<subtitle::MenuPageText> texts =
      PlanMenuPages(std::string(text::Text(Msg::MenuTitlesHeading, lang_)), numbers, names,
                    durations, commands, ifo::kTitleMenuPgc, false, lang_);
  return WritePages(io, folder + "VIDEO_TS.VOB", texts, Background(0), pages);
}

}  // namespace brisalto::app
