// The disc menu of a build: the title menu (VIDEO_TS.VOB) listing the titles, and each
// title set's chapter menu (VTS_tt_0.VOB) listing its tracks, as pages of buttons drawn
// over the title's cover picture or a dark background. Each page is drawn, encoded and
// written here; the information files take the pages' sectors from what is returned.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ifo/tables.h"
#include "platform/file.h"
#include "platform/text_canvas.h"
#include "project/build_state.h"
#include "project/project.h"
#include "project/settings.h"
#include "subtitle/menu_page.h"
#include "text/language.h"
#include "vob/cover_picture.h"

namespace brisalto::app {

// A track's name in its chapter menu: the file name without the extension, and without a
// leading track number ("03 ", "03 - ", "03. ", "03_"), which the menu writes in a column
// of its own.
std::string MenuTrackName(const std::string& path);

// "4:12", or "1:02:03" from an hour on.
std::string MenuDuration(int64_t ms);

// What each chapter of a title lasts, from its cells (a chapter runs from a cell that
// starts one to the next).
std::vector<int64_t> ChapterDurations(const TitleLayout& layout);

// The name of track `track` in its chapter menu: its title from its tags or cue sheet,
// else MenuTrackName of its file.
std::string MenuChapterName(const Project& project, size_t track);

// The name of title t in the title menu: its first track's album (tags, cue sheet), else
// its folder when the titles' folders differ, else "Title N".
std::string MenuTitleName(const Project& project, const TitleCounts& titles, int t,
                          text::Language lang);

// The pages of a menu before they are drawn: `names` and `durations` the entries, each
// entry's command from `entry_command(i)`, `page_pgc(p)` the PGC number of page p (for the
// page buttons); with `all_titles`, a button to the title menu on every page.
std::vector<subtitle::MenuPageText> PlanMenuPages(const std::string& heading,
                                                  const std::vector<std::string>& numbers,
                                                  const std::vector<std::string>& names,
                                                  const std::vector<std::string>& durations,
                                                  const std::vector<subtitle::NavCommand>& commands,
                                                  int first_page_pgc, bool all_titles,
                                                  text::Language lang);

class DiscMenu {
 public:
  DiscMenu(const AuthoringSettings& settings, const Project& project, text::Language lang);
  ~DiscMenu();

  // Draws and writes title t's chapter menu into `folder` + VTS_tt_0.VOB; `pages` gets
  // its sectors and palette. An empty string, or why it could not be made.
  std::string WriteChapterMenu(platform::Io& io, const std::string& folder,
                               const TitleCounts& titles, const TitleLayout& layout, int t,
                               ifo::MenuPages& pages);
  // The title menu into VIDEO_TS.VOB.
  std::string WriteTitleMenu(platform::Io& io, const std::string& folder, const TitleCounts& titles,
                             const std::vector<TitleLayout>& layouts, ifo::MenuPages& pages);

 private:
  std::string WritePages(platform::Io& io, const std::string& path,
                         const std::vector<subtitle::MenuPageText>& texts,
                         const std::vector<uint8_t>& background, ifo::MenuPages& pages);
  std::vector<uint8_t> Background(int first_track);
  // The fonts and FFmpeg's libraries are there (loaded on the first call).
 public:
  bool Ready();
  // Why the last menu could not be made.
  const std::string& last_error() const { return last_error_; }
  void set_last_error(std::string e) { last_error_ = std::move(e); }

 private:
  std::string last_error_;

  const AuthoringSettings& settings_;
  const Project& project_;
  text::Language lang_;
  std::unique_ptr<platform::TextCanvas> canvas_;
  std::unique_ptr<vob::PictureEncoder> encoder_;
};

}  // namespace brisalto::app
