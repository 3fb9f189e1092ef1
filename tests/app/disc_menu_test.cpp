// The disc menu's pages before they are drawn: the entries' names, numbers, times and
// commands, six to a page, and each page's row of buttons.
#include "app/disc_menu.h"

#include <gtest/gtest.h>

#include "ifo/commands.h"
#include "ifo/video_manager_info.h"

namespace brisalto::app {
namespace {

TEST(DiscMenu, NamesAndTimes) {
  const struct {
    const char* path;
    const char* name;
  } names[] = {
      {"/m/Album/03 Song name.wav", "Song name"},
      {"/m/Album/03 - Song.flac", "Song"},
      {"/m/Album/12.Intro.wav", "Intro"},
      {"/m/Album/07_夏の歌.wav", "夏の歌"},
      {"/m/Album/1999 Party.wav", "1999 Party"},  // a year, not a track number
      {"/m/Album/42.wav", "42"},
      {"/m/Album/Song.v2.wav", "Song.v2"},
  };
  for (const auto& n : names) EXPECT_EQ(MenuTrackName(n.path), n.name) << n.path;
  EXPECT_EQ(MenuDuration(0), "0:00");
  EXPECT_EQ(MenuDuration(252'900), "4:12");
  EXPECT_EQ(MenuDuration(3'723'000), "1:02:03");

  Project project;
  project.SRC_SrcFName = {"/m/Blue/01 a.wav", "/m/Blue/02 b.wav", "/m/Red/01 c.wav"};
  TitleCounts titles;
  titles.DC_TitleNum = 2;
  titles.DC_ListNum[0] = 2;
  titles.DC_ListNum[1] = 1;
  EXPECT_EQ(MenuTitleName(project, titles, 0, text::Language::English), "Blue");
  EXPECT_EQ(MenuTitleName(project, titles, 1, text::Language::English), "Red");
  // Titles of one folder are told apart by number.
  project.SRC_SrcFName[2] = "/m/Blue/03 c.wav";
  EXPECT_EQ(MenuTitleName(project, titles, 1, text::Language::English), "Title 2");
  EXPECT_EQ(MenuTitleName(project, titles, 1, text::Language::Japanese), "タイトル2");
  // Names from the tags or a cue sheet come first.
  EXPECT_EQ(MenuChapterName(project, 0), "a");
  project.PartToSet(0).names = {"Morning Light", "Someone", "青いアルバム"};
  EXPECT_EQ(MenuChapterName(project, 0), "Morning Light");
  EXPECT_EQ(MenuTitleName(project, titles, 0, text::Language::English), "青いアルバム");
  EXPECT_EQ(MenuChapterName(project, 9), "");
}

TEST(DiscMenu, ThirtyEntriesMakeFivePagesLinkedByTheirRows) {
  std::vector<std::string> numbers, names, times;
  std::vector<subtitle::NavCommand> commands;
  for (int k = 1; k <= 30; ++k) {
    numbers.push_back(std::to_string(k));
    names.push_back("Song " + std::to_string(k));
    times.push_back("0:01");
    commands.push_back(ifo::cmd::JumpVtsPtt(static_cast<uint16_t>(k)));
  }
  const auto pages =
      PlanMenuPages("Blue", numbers, names, times, commands, 1, true, text::Language::English);
  ASSERT_EQ(pages.size(), 5u);
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(pages[p].page_label, std::to_string(p + 1) + " / 5");
    ASSERT_EQ(pages[p].entries.size(), 6u);
    EXPECT_EQ(pages[p].entries[0].name, "Song " + std::to_string(6 * p + 1));
    EXPECT_EQ(pages[p].entries[5].command, ifo::cmd::JumpVtsPtt(static_cast<uint16_t>(6 * p + 6)));
    std::vector<std::string> row;
    for (const auto& b : pages[p].row) row.push_back(b.label);
    std::vector<std::string> want;
    if (p > 0) want.push_back("◀ Previous");
    want.push_back("All titles");
    if (p < 4) want.push_back("Next ▶");
    EXPECT_EQ(row, want);
    if (p > 0) {
      EXPECT_EQ(pages[p].row.front().command, ifo::cmd::LinkPgc(static_cast<uint16_t>(p)));
    }
    if (p < 4) {
      EXPECT_EQ(pages[p].row.back().command, ifo::cmd::LinkPgc(static_cast<uint16_t>(p + 2)));
    }
  }
  // The title menu: pages from the video manager's PGC 2, no button to itself; one page
  // without a label or row.
  const auto title_menu = PlanMenuPages("Titles", {"1"}, {"Blue"}, {"0:07"}, {ifo::cmd::JumpTt(1)},
                                        ifo::kTitleMenuPgc, false, text::Language::English);
  ASSERT_EQ(title_menu.size(), 1u);
  EXPECT_TRUE(title_menu[0].row.empty());
  EXPECT_TRUE(title_menu[0].page_label.empty());
}

}  // namespace
}  // namespace brisalto::app
