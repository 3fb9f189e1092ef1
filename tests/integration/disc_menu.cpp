// The disc menu, judged by libdvdnav as a player walks it: first play opens the title
// menu with button 1 selected; each button of each page leads to the title or chapter its
// label names (JumpTT, JumpVTS_PTT), and the page buttons to the next and previous pages
// (30 tracks make five pages of six); the arrow keys move between the buttons; the menu
// key in a title opens its chapter menu, the title-menu key the title menu, the return key
// in a chapter menu the title menu again; the end of a
// title does what the play mode promises, a stop and the end of the disc returning to the
// title menu; a player without menus (dvdnav_title_play, as mpv) still plays title 1.
#include <dvdnav/dvdnav.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

constexpr int kTitle2Tracks = 30;

// What the player came to.
struct Where {
  enum Kind { Menu, Title, Stop, Error, Limit } kind = Limit;
  bool vmgm = false;  // a menu of the video manager (else of a title set)
  int title = 0, chapter = 0;
  int buttons = 0;  // in a menu
};

std::ostream& operator<<(std::ostream& os, const Where& w) {
  static const char* kinds[] = {"menu", "title", "stop", "error", "limit"};
  return os << kinds[w.kind] << (w.vmgm ? " vmgm" : "") << " t" << w.title << " c" << w.chapter
            << " buttons " << w.buttons;
}

class MenuNav {
 public:
  explicit MenuNav(const std::string& video_ts) {
    if (dvdnav_open(&nav_, video_ts.c_str()) != DVDNAV_STATUS_OK) nav_ = nullptr;
  }
  ~MenuNav() {
    if (nav_) dvdnav_close(nav_);
  }
  MenuNav(const MenuNav&) = delete;
  MenuNav& operator=(const MenuNav&) = delete;
  dvdnav_t* get() const { return nav_; }

  // Reads on to the next menu page waiting with its buttons, the next chapter entered in
  // a title, or the end.
  Where Settle(long limit = 400000) {
    uint8_t buf[DVD_VIDEO_LB_LEN];
    for (long blocks = 0; blocks < limit; ++blocks) {
      int event = 0, len = 0;
      if (dvdnav_get_next_block(nav_, buf, &event, &len) != DVDNAV_STATUS_OK) return {Where::Error};
      switch (event) {
        case DVDNAV_STOP:
          return {Where::Stop};
        case DVDNAV_STILL_FRAME: {
          const bool menu = dvdnav_is_domain_vmgm(nav_) == 1 || dvdnav_is_domain_vtsm(nav_) == 1;
          pci_t* pci = dvdnav_get_current_nav_pci(nav_);
          if (menu && pci && pci->hli.hl_gi.btn_ns > 0) {
            Where w{Where::Menu};
            w.vmgm = dvdnav_is_domain_vmgm(nav_) == 1;
            w.buttons = pci->hli.hl_gi.btn_ns;
            return w;
          }
          dvdnav_still_skip(nav_);
          break;
        }
        case DVDNAV_WAIT:
          dvdnav_wait_skip(nav_);
          break;
        case DVDNAV_CELL_CHANGE: {
          int32_t t = 0, part = 0;
          if (dvdnav_is_domain_vts(nav_) == 1 &&
              dvdnav_current_title_info(nav_, &t, &part) == DVDNAV_STATUS_OK && t > 0) {
            chapter_ = {Where::Title, false, t, part};
            return chapter_;
          }
          break;
        }
        default:
          break;
      }
    }
    return {Where::Limit};
  }

  // Plays on from a chapter to the first thing that is not the next chapter of the same
  // title: another title, a menu, the end.
  Where PlayOn(Where at) {
    for (int guard = 0; guard < 200; ++guard) {
      const Where w = Settle();
      if (w.kind != Where::Title || w.title != at.title || w.chapter != at.chapter + 1) return w;
      at = w;
    }
    return {Where::Limit};
  }

  int Highlighted() {
    int32_t b = 0;
    dvdnav_get_current_highlight(nav_, &b);
    return b;
  }
  bool Select(int b) {
    return dvdnav_button_select(nav_, dvdnav_get_current_nav_pci(nav_), b) == DVDNAV_STATUS_OK;
  }
  bool Activate() {
    return dvdnav_button_activate(nav_, dvdnav_get_current_nav_pci(nav_)) == DVDNAV_STATUS_OK;
  }
  // The buttons' commands, to tell what each one does without pressing it.
  const btni_t& Button(int b) { return dvdnav_get_current_nav_pci(nav_)->hli.btnit[b - 1]; }

 private:
  dvdnav_t* nav_ = nullptr;
  Where chapter_;
};

class DiscMenu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    volumes_ = new Volumes;
    volumes_->Make();
  }
  static void TearDownTestSuite() {
    delete volumes_;
    volumes_ = nullptr;
  }
  void SetUp() override {
    if (!volumes_->made) GTEST_SKIP() << "authoring failed: " << volumes_->error;
  }

  struct Volumes {
    TempDir home, dir;
    std::string next, stop, endless, repeat, no_autoplay, plain;
    bool made = false;
    std::string error;

    void Track(const std::string& folder, const std::string& name, double seconds, int i) {
      std::filesystem::create_directories(dir / folder);
      testing::WriteBytes(
          dir / (folder + "/" + name),
          testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 300.0 + 7 * i, seconds, 0.3)));
    }
    bool Author(const std::string& out, const std::string& options) {
      const std::string inputs = Quote(dir / "Blue Album") + " -t " + Quote(dir / "夏のアルバム") +
                                 " -t " + Quote(dir / "Zed");
      std::string o;
      if (RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " " BRISALTO_CLI " author --yes -o " +
                         Quote(out) + " " + options + " " + inputs,
                     &o, &error) != 0) {
        error = options + ": " + error;
        return false;
      }
      return true;
    }
    void Make() {
      Track("Blue Album", "01 Morning Light.wav", 0.6, 0);
      Track("Blue Album", "02 Second Song.wav", 0.5, 1);
      Track("Blue Album", "03 Coda.wav", 0.5, 2);
      for (int i = 1; i <= kTitle2Tracks; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%02d 夏の歌 %d.wav", i, i);
        Track("夏のアルバム", name, 0.4, i);
      }
      Track("Zed", "Only.wav", 0.5, 40);
      next = dir / "next";
      stop = dir / "stop";
      endless = dir / "endless";
      repeat = dir / "repeat";
      no_autoplay = dir / "no_autoplay";
      plain = dir / "plain";
      made = Author(next, "--menu") && Author(stop, "--menu --play-mode stop") &&
             Author(endless, "--menu --play-mode endless") &&
             Author(repeat, "--menu --play-mode repeat") &&
             Author(no_autoplay, "--menu --no-autoplay") && Author(plain, "");
    }
  };

  static Volumes* volumes_;
};

DiscMenu::Volumes* DiscMenu::volumes_ = nullptr;

TEST_F(DiscMenu, FirstPlayOpensTheTitleMenuWithButtonOneSelected) {
  for (const std::string& v : {volumes_->next, volumes_->no_autoplay, volumes_->repeat}) {
    SCOPED_TRACE(v);
    MenuNav nav(v);
    ASSERT_NE(nav.get(), nullptr);
    const Where w = nav.Settle();
    ASSERT_EQ(w.kind, Where::Menu) << w;
    EXPECT_TRUE(w.vmgm);
    EXPECT_EQ(w.buttons, 3);  // three titles, one page
    EXPECT_EQ(nav.Highlighted(), 1);
  }
}

TEST_F(DiscMenu, EachTitleButtonPlaysItsTitleFromChapterOne) {
  for (int b = 1; b <= 3; ++b) {
    SCOPED_TRACE(b);
    MenuNav nav(volumes_->next);
    ASSERT_EQ(nav.Settle().kind, Where::Menu);
    ASSERT_TRUE(nav.Select(b));
    EXPECT_EQ(nav.Highlighted(), b);
    ASSERT_TRUE(nav.Activate());
    const Where w = nav.Settle();
    EXPECT_EQ(w.kind, Where::Title) << w;
    EXPECT_EQ(w.title, b);
    EXPECT_EQ(w.chapter, 1);
  }
}

TEST_F(DiscMenu, TheArrowKeysMoveBetweenTheButtons) {
  MenuNav nav(volumes_->next);
  ASSERT_EQ(nav.Settle().kind, Where::Menu);
  dvdnav_t* n = nav.get();
  auto pci = [&] { return dvdnav_get_current_nav_pci(n); };
  ASSERT_EQ(nav.Highlighted(), 1);
  dvdnav_lower_button_select(n, pci());
  EXPECT_EQ(nav.Highlighted(), 2);
  dvdnav_lower_button_select(n, pci());
  EXPECT_EQ(nav.Highlighted(), 3);
  dvdnav_lower_button_select(n, pci());  // wraps
  EXPECT_EQ(nav.Highlighted(), 1);
  dvdnav_upper_button_select(n, pci());
  EXPECT_EQ(nav.Highlighted(), 3);
  dvdnav_left_button_select(n, pci());  // no row on a one-page title menu: stays
  EXPECT_EQ(nav.Highlighted(), 3);

  // A chapter menu page: six entries, then "All titles" and "Next".
  ASSERT_TRUE(nav.Select(2));
  ASSERT_TRUE(nav.Activate());
  ASSERT_EQ(nav.Settle().kind, Where::Title);
  ASSERT_EQ(dvdnav_menu_call(n, DVD_MENU_Root), DVDNAV_STATUS_OK);
  const Where m = nav.Settle();
  ASSERT_EQ(m.kind, Where::Menu) << m;
  EXPECT_FALSE(m.vmgm);
  ASSERT_EQ(m.buttons, 8);
  EXPECT_EQ(nav.Highlighted(), 1);
  for (int b = 2; b <= 6; ++b) {
    dvdnav_lower_button_select(n, pci());
    EXPECT_EQ(nav.Highlighted(), b);
  }
  dvdnav_lower_button_select(n, pci());
  EXPECT_EQ(nav.Highlighted(), 7);  // "All titles"
  dvdnav_right_button_select(n, pci());
  EXPECT_EQ(nav.Highlighted(), 8);  // "Next"
  dvdnav_right_button_select(n, pci());
  EXPECT_EQ(nav.Highlighted(), 7);
  dvdnav_upper_button_select(n, pci());
  EXPECT_EQ(nav.Highlighted(), 6);
  dvdnav_right_button_select(n, pci());
  EXPECT_EQ(nav.Highlighted(), 8);
}

// Opens title 2's chapter menu and turns to page `page` (0-based) with its Next buttons.
Where ChapterMenuPage(MenuNav& nav, int page) {
  Where w = nav.Settle();
  if (w.kind != Where::Menu) return w;
  nav.Select(2);
  nav.Activate();
  w = nav.Settle();
  if (w.kind != Where::Title) return w;
  dvdnav_menu_call(nav.get(), DVD_MENU_Root);
  w = nav.Settle();
  for (int p = 0; p < page && w.kind == Where::Menu; ++p) {
    nav.Select(w.buttons);  // the last button: Next
    nav.Activate();
    w = nav.Settle();
  }
  return w;
}

TEST_F(DiscMenu, EveryChapterButtonOfEveryPageLandsAtItsChapter) {
  constexpr int kPages = 5;
  for (int page = 0; page < kPages; ++page) {
    SCOPED_TRACE(page);
    for (int b = 1; b <= 6; ++b) {
      SCOPED_TRACE(b);
      MenuNav nav(volumes_->next);
      const Where m = ChapterMenuPage(nav, page);
      ASSERT_EQ(m.kind, Where::Menu) << m;
      ASSERT_FALSE(m.vmgm);
      // Six entries; the row: "All titles" and the page buttons there are.
      EXPECT_EQ(m.buttons, 6 + 1 + (page > 0) + (page + 1 < kPages));
      ASSERT_TRUE(nav.Select(b));
      EXPECT_EQ(nav.Highlighted(), b);
      ASSERT_TRUE(nav.Activate());
      const Where w = nav.Settle();
      EXPECT_EQ(w.kind, Where::Title) << w;
      EXPECT_EQ(w.title, 2);
      EXPECT_EQ(w.chapter, 6 * page + b);
      if (b == 6 && page == kPages - 1) {
        // The last chapter plays to the next title, as the play mode promises.
        const Where after = nav.PlayOn(w);
        EXPECT_EQ(after.kind, Where::Title) << after;
        EXPECT_EQ(after.title, 3);
        EXPECT_EQ(after.chapter, 1);
      }
    }
  }
}

TEST_F(DiscMenu, ThePageButtonsTurnThePagesAndAllTitlesReturnsToTheTitleMenu) {
  MenuNav nav(volumes_->next);
  Where m = ChapterMenuPage(nav, 4);  // the last page, reached with Next four times
  ASSERT_EQ(m.kind, Where::Menu) << m;
  EXPECT_EQ(m.buttons, 8);     // six entries, Previous, All titles
  ASSERT_TRUE(nav.Select(7));  // Previous
  ASSERT_TRUE(nav.Activate());
  m = nav.Settle();
  ASSERT_EQ(m.kind, Where::Menu);
  EXPECT_EQ(m.buttons, 9);
  EXPECT_EQ(nav.Highlighted(), 1);  // each page opens at its first button
  ASSERT_TRUE(nav.Select(1));
  ASSERT_TRUE(nav.Activate());
  EXPECT_EQ(nav.Settle().chapter, 19);  // page 4's first entry

  ASSERT_EQ(dvdnav_menu_call(nav.get(), DVD_MENU_Root), DVDNAV_STATUS_OK);
  m = nav.Settle();
  ASSERT_EQ(m.kind, Where::Menu);
  ASSERT_TRUE(nav.Select(7));  // All titles
  ASSERT_TRUE(nav.Activate());
  m = nav.Settle();
  EXPECT_EQ(m.kind, Where::Menu);
  EXPECT_TRUE(m.vmgm);
  EXPECT_EQ(m.buttons, 3);
}

TEST_F(DiscMenu, TheMenuKeysOpenTheMenusDuringPlayback) {
  MenuNav nav(volumes_->next);
  ASSERT_EQ(nav.Settle().kind, Where::Menu);
  ASSERT_TRUE(nav.Select(1));
  ASSERT_TRUE(nav.Activate());
  ASSERT_EQ(nav.Settle().kind, Where::Title);
  ASSERT_EQ(dvdnav_menu_call(nav.get(), DVD_MENU_Title), DVDNAV_STATUS_OK);
  Where m = nav.Settle();
  EXPECT_EQ(m.kind, Where::Menu);
  EXPECT_TRUE(m.vmgm);
  ASSERT_TRUE(nav.Select(3));
  ASSERT_TRUE(nav.Activate());
  ASSERT_EQ(nav.Settle().title, 3);
  ASSERT_EQ(dvdnav_menu_call(nav.get(), DVD_MENU_Root), DVDNAV_STATUS_OK);
  m = nav.Settle();
  EXPECT_EQ(m.kind, Where::Menu);
  EXPECT_FALSE(m.vmgm);
  EXPECT_EQ(m.buttons, 2);  // Only, All titles
  // The return key there goes back to the title menu (libdvdnav takes the jump once the
  // player lets go of the page's still).
  ASSERT_EQ(dvdnav_go_up(nav.get()), DVDNAV_STATUS_OK);
  dvdnav_still_skip(nav.get());
  m = nav.Settle();
  EXPECT_EQ(m.kind, Where::Menu);
  EXPECT_TRUE(m.vmgm);
  EXPECT_EQ(m.buttons, 3);
}

TEST_F(DiscMenu, TheEndOfATitleDoesWhatThePlayModePromises) {
  struct Case {
    const std::string* volume;
    int title;
    Where::Kind then;
    int next_title;  // with Title
    bool vmgm;       // with Menu
  };
  const Case cases[] = {
      {&volumes_->next, 1, Where::Title, 2, false},
      {&volumes_->next, 3, Where::Menu, 0, true},  // the end of the disc: the title menu
      {&volumes_->stop, 1, Where::Menu, 0, true},
      {&volumes_->stop, 3, Where::Menu, 0, true},
      {&volumes_->endless, 3, Where::Title, 1, false},
      {&volumes_->repeat, 1, Where::Title, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.volume + " title " + std::to_string(c.title));
    MenuNav nav(*c.volume);
    ASSERT_EQ(nav.Settle().kind, Where::Menu);
    ASSERT_TRUE(nav.Select(c.title));
    ASSERT_TRUE(nav.Activate());
    const Where start = nav.Settle();
    ASSERT_EQ(start.title, c.title);
    const Where after = nav.PlayOn(start);
    EXPECT_EQ(after.kind, c.then) << after;
    if (c.then == Where::Title) {
      EXPECT_EQ(after.title, c.next_title);
      EXPECT_EQ(after.chapter, 1);
    } else {
      EXPECT_EQ(after.vmgm, c.vmgm);
    }
  }
}

TEST_F(DiscMenu, APlayerWithoutMenusStillPlaysTitleOneAndTheDesktopOpeningShowsTheMenu) {
  // mpv: the title picked before any block is read.
  MenuNav mpv(volumes_->next);
  ASSERT_EQ(dvdnav_title_play(mpv.get(), 1), DVDNAV_STATUS_OK);
  Where w = mpv.Settle();
  EXPECT_EQ(w.kind, Where::Title) << w;
  EXPECT_EQ(w.title, 1);
  EXPECT_EQ(w.chapter, 1);
  // VLC: title 1, then the title menu at once.
  MenuNav vlc(volumes_->next);
  ASSERT_EQ(dvdnav_title_play(vlc.get(), 1), DVDNAV_STATUS_OK);
  ASSERT_EQ(dvdnav_menu_call(vlc.get(), DVD_MENU_Title), DVDNAV_STATUS_OK);
  w = vlc.Settle();
  EXPECT_EQ(w.kind, Where::Menu) << w;
  EXPECT_TRUE(w.vmgm);
}

TEST_F(DiscMenu, VerifyWalksEveryButtonAndFindsOneThatLeadsElsewhere) {
  const std::string cli = "BRISALTO_HOME=" + Quote(volumes_->home.path()) + " " BRISALTO_CLI;
  for (const auto& [volume, options] :
       {std::pair{volumes_->next, ""}, std::pair{volumes_->stop, " --play-mode stop"},
        std::pair{volumes_->repeat, " --play-mode repeat"}}) {
    std::string out, err;
    EXPECT_EQ(RunCommand(cli + " verify --json --menu" + options + " " + Quote(volume), &out, &err),
              0)
        << out << err;
    EXPECT_NE(out.find("\"menus\""), std::string::npos);
  }
  // Without --menu the volume does not keep the promises of one without a menu.
  EXPECT_EQ(RunCommand(cli + " verify " + Quote(volumes_->next)), 1);

  // Page 1, button 2 of title 2's chapter menu sent to chapter 5.
  TempDir copy;
  std::filesystem::copy(volumes_->next, copy / "v", std::filesystem::copy_options::recursive);
  std::vector<uint8_t> vob = testing::ReadBytes(copy / "v/VTS_02_0.VOB");
  constexpr size_t kButton2Command = 0x8D + 46 + 18 + 10;
  ASSERT_GT(vob.size(), kButton2Command + 3);
  ASSERT_EQ(vob[kButton2Command + 1], 0x05);  // JumpVTS_PTT
  ASSERT_EQ(vob[kButton2Command + 3], 2);
  vob[kButton2Command + 3] = 5;
  testing::WriteBytes(copy / "v/VTS_02_0.VOB", vob);
  std::string out;
  EXPECT_EQ(RunCommand(cli + " verify --json --menu " + Quote(copy / "v"), &out), 1);
  EXPECT_NE(out.find("\"menu-button\""), std::string::npos) << out;
  EXPECT_NE(out.find("title 2, chapter 5"), std::string::npos) << out;
}

// VLC (as nobody when run as root) opens the disc at the title menu, button 1
// highlighted, and the remote's activate key there plays title 1.
TEST_F(DiscMenu, VlcOpensTheTitleMenuAndPlaysThePickedTitle) {
  if (RunCommand("command -v cvlc >/dev/null") != 0) GTEST_SKIP() << "VLC is not installed";
  std::string as_user;
  if (::geteuid() == 0) {
    if (RunCommand("command -v runuser >/dev/null") != 0) GTEST_SKIP() << "no runuser";
    as_user = "runuser -u nobody -- ";
  }
  namespace fs = std::filesystem;
  TempDir copy;
  const std::string volume = copy / "VIDEO_TS";
  fs::copy(volumes_->next, volume);
  fs::permissions(copy.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  for (const auto& e : fs::directory_iterator(volume))
    fs::permissions(e.path(), fs::perms::others_read | fs::perms::group_read,
                    fs::perm_options::add);
  fs::permissions(volume, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  std::string out, log;
  // The remote: the rc interface's keys on VLC's standard input (the group takes the
  // redirections, so the pipe reaches VLC).
  RunCommand("{ (sleep 6; echo 'key key-nav-activate'; sleep 5; echo quit) | timeout 40 " +
                 as_user + "cvlc -vv --intf rc --vout dummy --aout dummy " +
                 Quote("dvd://" + volume) + "; }",
             &out, &log);
  if (log.find("dvdnav demux") == std::string::npos) GTEST_SKIP() << "VLC did not run:\n" << log;
  // The domains VLC reports, with the title set of each: 4 the video manager's menus, 2 a
  // title.
  std::vector<std::pair<int, int>> domains;
  const std::regex entry("vtsN=([0-9]+)[^\n]*\n[^\n]*domain=([0-9]+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), entry); it != std::sregex_iterator();
       ++it)
    domains.emplace_back(std::stoi((*it)[2].str()), std::stoi((*it)[1].str()));
  ASSERT_FALSE(domains.empty()) << log;
  EXPECT_EQ(domains.front().first, 4);
  EXPECT_NE(log.find("buttonN=1"), std::string::npos);
  const auto title =
      std::find_if(domains.begin(), domains.end(), [](const auto& d) { return d.first == 2; });
  ASSERT_NE(title, domains.end()) << "no title played after the menu";
  EXPECT_EQ(title->second, 1);
}

TEST_F(DiscMenu, AVolumeWithoutTheMenuHasNoMenuFiles) {
  EXPECT_FALSE(testing::FileExists(volumes_->plain + "/VTS_01_0.VOB"));
  EXPECT_FALSE(testing::FileExists(volumes_->plain + "/VIDEO_TS.VOB"));
  EXPECT_TRUE(testing::FileExists(volumes_->next + "/VTS_02_0.VOB"));
}

}  // namespace
}  // namespace brisalto
