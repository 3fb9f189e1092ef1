// How players open and steer a volume of three titles, judged by libdvdnav in each play
// mode, with and without autoplay, gapless or not:
//  - the desktop player's opening (dvdnav_title_play(1), then dvdnav_menu_call for the
//    title menu) plays title 1 first and then what the play mode promises;
//  - the top-menu key pressed during title 1, once the first second is past, goes to
//    title 2; pressed at once (as that opening does) it lets title 1 play on;
//  - without autoplay the first-play PGC has no cells, nothing starts by itself, the
//    player waits at the still of the video manager's menu, and the menu key there starts
//    title 1;
//  - VLC itself, where it can run (as another user than root), plays the titles from 1.
#include <dvdnav/dvdnav.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

struct Mode {
  const char* options;
  std::vector<int> order;  // the titles started from title 1 on (0: playback stopped)
  bool menu;               // the top-menu key goes to the next title
  bool autoplay;
};

const std::vector<Mode>& Modes() {
  static const std::vector<Mode> modes = [] {
    std::vector<Mode> out;
    const struct {
      const char* play_mode;
      std::vector<int> order;
      bool menu;
    } base[] = {
        {"--play-mode next", {1, 2, 3, 0}, true},
        {"--play-mode endless", {1, 2, 3, 1}, true},
        {"--play-mode stop", {1, 0}, true},
        {"--play-mode repeat", {1, 1}, false},
        {"--play-mode next --no-menu-key-next", {1, 2, 3, 0}, false},
    };
    static std::vector<std::string> texts;
    texts.reserve(4 * std::size(base));
    for (const auto& b : base)
      for (const char* autoplay : {"--autoplay", "--no-autoplay"})
        for (const char* gapless : {"--no-gapless", "--gapless"}) {
          texts.push_back(std::string(b.play_mode) + " " + autoplay + " " + gapless);
          out.push_back(
              {texts.back().c_str(), b.order, b.menu, std::string(autoplay) == "--autoplay"});
        }
    return out;
  }();
  return modes;
}

// One navigator over a volume, stepping block by block.
class Nav {
 public:
  explicit Nav(const std::string& video_ts) {
    if (dvdnav_open(&nav_, video_ts.c_str()) != DVDNAV_STATUS_OK) nav_ = nullptr;
  }
  ~Nav() {
    if (nav_) dvdnav_close(nav_);
  }
  Nav(const Nav&) = delete;
  Nav& operator=(const Nav&) = delete;
  dvdnav_t* get() const { return nav_; }

  enum class Event { Title, Stop, WaitingStill, Error, Limit };
  // Reads on to the next start of a title (a cell change into cell 1 of a title) or the
  // end: the stop event, an endless still outside the titles, an error, or `limit`
  // blocks. `title` is the title started; `blocks` counts the blocks read on the way.
  Event Next(int& title, long& blocks, long limit = 100000) {
    blocks = 0;
    uint8_t buf[DVD_VIDEO_LB_LEN];
    while (blocks < limit) {
      int event = 0, len = 0;
      if (dvdnav_get_next_block(nav_, buf, &event, &len) != DVDNAV_STATUS_OK) return Event::Error;
      switch (event) {
        case DVDNAV_STOP:
          return Event::Stop;
        case DVDNAV_STILL_FRAME: {
          const auto* still = reinterpret_cast<dvdnav_still_event_t*>(buf);
          if (still->length == 0xFF && dvdnav_is_domain_vts(nav_) != 1) return Event::WaitingStill;
          dvdnav_still_skip(nav_);
          break;
        }
        case DVDNAV_WAIT:
          dvdnav_wait_skip(nav_);
          break;
        case DVDNAV_BLOCK_OK:
        case DVDNAV_NAV_PACKET:
          ++blocks;
          break;
        case DVDNAV_CELL_CHANGE: {
          const auto* cc = reinterpret_cast<dvdnav_cell_change_event_t*>(buf);
          int32_t t = 0, part = 0;
          dvdnav_current_title_info(nav_, &t, &part);
          if (t > 0 && cc->cellN == 1) {
            title = t;
            return Event::Title;
          }
          break;
        }
        default:
          break;
      }
    }
    return Event::Limit;
  }

  // The titles started from here on, 0 for a stop, until `count` entries.
  std::vector<int> Order(size_t count) {
    std::vector<int> order;
    while (order.size() < count) {
      int title = 0;
      long blocks = 0;
      const Event e = Next(title, blocks);
      if (e == Event::Title) {
        order.push_back(title);
        continue;
      }
      if (e == Event::Stop) order.push_back(0);
      break;
    }
    return order;
  }

 private:
  dvdnav_t* nav_ = nullptr;
};

class PlayerOpen : public ::testing::Test {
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
    std::vector<std::string> video_ts;  // by entry of Modes()
    bool made = false;
    std::string error;

    void Make() {
      std::string inputs;
      const double seconds[] = {1.2, 0.6, 0.7, 0.9};
      for (int i = 0; i < 4; ++i) {
        const std::string path = dir / ("t" + std::to_string(i) + ".wav");
        testing::WriteBytes(
            path, testing::MakeWave(48000, 2, 16,
                                    testing::StereoSine(48000, 300.0 + 110 * i, seconds[i], 0.3)));
        inputs += (i == 1 || i == 3 ? " -t " : " ") + Quote(path);
      }
      for (size_t m = 0; m < Modes().size(); ++m) {
        video_ts.push_back(dir / ("v" + std::to_string(m)));
        std::string out;
        if (RunCommand("BRISALTO_HOME=" + Quote(home.path()) +
                           " " BRISALTO_CLI " author --yes -o " + Quote(video_ts.back()) + " " +
                           Modes()[m].options + inputs,
                       &out, &error) != 0) {
          error = std::string(Modes()[m].options) + ": " + error;
          return;
        }
      }
      made = true;
    }
  };

  static Volumes* volumes_;
};

PlayerOpen::Volumes* PlayerOpen::volumes_ = nullptr;

TEST_F(PlayerOpen, TheDesktopPlayersOpeningPlaysTitleOneFirstThenWhatThePlayModePromises) {
  for (size_t m = 0; m < Modes().size(); ++m) {
    const Mode& mode = Modes()[m];
    SCOPED_TRACE(mode.options);
    Nav nav(volumes_->video_ts[m]);
    ASSERT_NE(nav.get(), nullptr);
    ASSERT_EQ(dvdnav_title_play(nav.get(), 1), DVDNAV_STATUS_OK);
    // Refused where there is no title menu; playback goes on either way.
    EXPECT_EQ(dvdnav_menu_call(nav.get(), DVD_MENU_Title) == DVDNAV_STATUS_OK, mode.menu);
    int title = 0;
    long blocks = 0;
    ASSERT_EQ(nav.Next(title, blocks), Nav::Event::Title);
    EXPECT_EQ(title, 1);
    // Title 1 plays whole: the next start or stop comes after as many blocks as a
    // walk from title 1 without the menu call reads.
    int after = 0;
    long in_title_1 = 0;
    const Nav::Event end = nav.Next(after, in_title_1);
    Nav plain(volumes_->video_ts[m]);
    ASSERT_EQ(dvdnav_title_play(plain.get(), 1), DVDNAV_STATUS_OK);
    int t = 0;
    long b = 0, whole = 0;
    ASSERT_EQ(plain.Next(t, b), Nav::Event::Title);
    plain.Next(t, whole);
    EXPECT_EQ(in_title_1, whole);
    std::vector<int> order = {1};
    if (end == Nav::Event::Title) {
      order.push_back(after);
      for (int rest : nav.Order(mode.order.size() - 2)) order.push_back(rest);
    } else if (end == Nav::Event::Stop) {
      order.push_back(0);
    }
    EXPECT_EQ(order, mode.order);
  }
}

TEST_F(PlayerOpen, TheMenuKeyDuringTitleOneGoesToTitleTwoOnceTheFirstSecondIsPast) {
  // Every volume's navigator into title 1 at once, so that one wait covers them all.
  std::vector<std::unique_ptr<Nav>> navs;
  for (size_t m = 0; m < Modes().size(); ++m) {
    const Mode& mode = Modes()[m];
    SCOPED_TRACE(mode.options);
    navs.push_back(std::make_unique<Nav>(volumes_->video_ts[m]));
    Nav& nav = *navs.back();
    ASSERT_NE(nav.get(), nullptr);
    // With autoplay first play starts title 1; without it the viewer picks it.
    if (!mode.autoplay) {
      ASSERT_EQ(dvdnav_title_play(nav.get(), 1), DVDNAV_STATUS_OK);
    }
    int title = 0;
    long blocks = 0;
    ASSERT_EQ(nav.Next(title, blocks), Nav::Event::Title);
    ASSERT_EQ(title, 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (size_t m = 0; m < Modes().size(); ++m) {
    const Mode& mode = Modes()[m];
    SCOPED_TRACE(mode.options);
    Nav& nav = *navs[m];
    EXPECT_EQ(dvdnav_menu_call(nav.get(), DVD_MENU_Title) == DVDNAV_STATUS_OK, mode.menu);
    int title = 0;
    long blocks = 0;
    const Nav::Event e = nav.Next(title, blocks);
    if (mode.menu) {
      ASSERT_EQ(e, Nav::Event::Title);
      EXPECT_EQ(title, 2);
      EXPECT_EQ(blocks, 0) << "title 1 went on before title 2 started";
    } else {
      // No menu: title 1 plays on to what follows it.
      EXPECT_GT(blocks, 0);
    }
  }
}

TEST_F(PlayerOpen, WithoutAutoplayNothingStartsTheStillWaitsAndTheMenuKeyStartsTitleOne) {
  for (size_t m = 0; m < Modes().size(); ++m) {
    const Mode& mode = Modes()[m];
    if (mode.autoplay) continue;
    SCOPED_TRACE(mode.options);
    // The first-play PGC carries commands only: no programs, no cells.
    const std::vector<uint8_t> ifo = testing::ReadBytes(volumes_->video_ts[m] + "/VIDEO_TS.IFO");
    ASSERT_GE(ifo.size(), 2048u);
    const uint32_t first_play = GetBe32(ifo.data(), 0x84);
    ASSERT_EQ(first_play, 0x400u);
    EXPECT_EQ(ifo[first_play + 2], 0) << "programs";
    EXPECT_EQ(ifo[first_play + 3], 0) << "cells";
    EXPECT_EQ(GetBe16(ifo.data(), first_play + 0xE8), 0) << "cell playback table";

    Nav nav(volumes_->video_ts[m]);
    int title = 0;
    long blocks = 0;
    ASSERT_EQ(nav.Next(title, blocks), Nav::Event::WaitingStill);
    const bool called = dvdnav_menu_call(nav.get(), DVD_MENU_Title) == DVDNAV_STATUS_OK;
    if (!mode.menu) {
      EXPECT_FALSE(called);
      continue;
    }
    EXPECT_TRUE(called) << dvdnav_err_to_string(nav.get());
    EXPECT_EQ(nav.Next(title, blocks), Nav::Event::Title);
    EXPECT_EQ(title, 1);
    // From there on, what the play mode promises.
    std::vector<int> order = {1};
    for (int rest : nav.Order(mode.order.size() - 1)) order.push_back(rest);
    EXPECT_EQ(order, mode.order);
  }
}

// VLC opens the volume of the next mode (three titles) and plays it through: the title
// sets it enters, in order, as its libdvdnav demuxer logs them.
TEST_F(PlayerOpen, VlcPlaysTheTitlesFromTitleOne) {
  if (RunCommand("command -v cvlc >/dev/null") != 0) GTEST_SKIP() << "VLC is not installed";
  // VLC refuses to run as root: then it runs as nobody, on a copy nobody can read.
  std::string as_user;
  if (::geteuid() == 0) {
    if (RunCommand("command -v runuser >/dev/null") != 0) GTEST_SKIP() << "no runuser";
    as_user = "runuser -u nobody -- ";
  }
  TempDir copy;
  const std::string volume = copy / "VIDEO_TS";
  std::filesystem::copy(volumes_->video_ts[0], volume);
  namespace fs = std::filesystem;
  fs::permissions(copy.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  for (const auto& e : fs::directory_iterator(volume))
    fs::permissions(e.path(), fs::perms::others_read | fs::perms::group_read,
                    fs::perm_options::add);
  fs::permissions(volume, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  std::string out, log;
  RunCommand("timeout 60 " + as_user +
                 "cvlc -vv --intf dummy --vout dummy --aout dummy --play-and-exit " +
                 Quote("dvd://" + volume),
             &out, &log);
  if (log.find("dvdnav demux") == std::string::npos) GTEST_SKIP() << "VLC did not run:\n" << log;
  std::vector<int> entered;
  const std::regex vts("vtsN=([0-9]+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), vts); it != std::sregex_iterator();
       ++it)
    entered.push_back(std::stoi((*it)[1].str()));
  EXPECT_EQ(entered, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace brisalto
