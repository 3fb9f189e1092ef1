// One folder order for both front ends: a folder named on the command line (the session's
// inputs), a folder dropped on the window (and so one named on brisalto-gui's command
// line), and the input browser's file list give the same tracks in the same order.
#include "app/folder_tracks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/models/folder_browser.h"
#include "app/models/track_lists.h"
#include "app/session.h"
#include "platform/fs.h"
#include "platform/natural_order.h"
#include "support/test_support.h"

namespace brisalto::app {
namespace {

using testing::TempDir;

std::vector<std::string> Names(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const std::string& p : paths) names.push_back(platform::BaseName(p));
  return names;
}

TEST(FolderTracks, BothFrontEndsAndTheInputBrowserGiveOneOrder) {
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> tracks;
  } cases[] = {
      // Letters folded, the dot file left out, the extension in any case.
      {{"B.wav", "a.wav", ".h.wav", "c.WAV"}, {"a.wav", "B.wav", "c.WAV"}},
      // Digit runs by value.
      {{"Track1.wav", "Track2.wav", "Track10.wav"}, {"Track1.wav", "Track2.wav", "Track10.wav"}},
      {{"10 End.wav", "9 Ten.wav", "01 One.wav", "2 Two.wav"},
       {"01 One.wav", "2 Two.wav", "9 Ten.wav", "10 End.wav"}},
      // The companions other systems leave; a file without the extension; a folder so named.
      {{"._x.wav", "x.wav", "x.wave", "x.wav.txt", "dir.wav/"}, {"x.wav"}},
      {{"曲2.wav", "曲10.wav", "曲1.wav"}, {"曲1.wav", "曲2.wav", "曲10.wav"}},
  };
  for (const auto& c : cases) {
    TempDir home, dir;
    ::setenv("BRISALTO_HOME", home.path().c_str(), 1);
    const std::string folder = dir / "album";
    std::filesystem::create_directories(folder);
    for (const std::string& name : c.files) {
      if (name.back() == '/') {
        std::filesystem::create_directories(folder + "/" + name);
        continue;
      }
      testing::WriteBytes(folder + "/" + name,
                          testing::MakeWave(48000, 2, 16, std::vector<int16_t>(200, 100)));
    }
    const std::string what = c.files.front();

    std::vector<std::string> listed;
    ASSERT_TRUE(FolderTracks(folder, false, listed)) << what;
    EXPECT_EQ(Names(listed), c.tracks) << what;

    // The command line: a folder input is one entry.
    Session session;
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(session.AddInputs({{folder, false}}).ok()) << what;
    EXPECT_EQ(Names(session.project().SRC_SrcFName), c.tracks) << what;

    // The window: the folder dropped, or named on brisalto-gui's command line.
    Project project;
    platform::Io io;
    TrackLists lists(project, io, 0, text::Language::Japanese);
    lists.Drop({folder});
    EXPECT_EQ(Names(project.SRC_SrcFName), c.tracks) << what;

    // The input browser opened on the folder.
    FolderBrowser browser(BrowserKind::InputFiles, folder, dir.path(), text::Language::Japanese);
    EXPECT_EQ(browser.View().file_lines, c.tracks) << what;
    ::unsetenv("BRISALTO_HOME");
  }
}

TEST(FolderTracks, AnUnreadableFolderIsFalse) {
  TempDir dir;
  std::vector<std::string> out;
  EXPECT_FALSE(FolderTracks(dir / "missing", false, out));
  EXPECT_TRUE(out.empty());
}

TEST(NaturalOrder, DigitRunsByValueThenFoldedThenBytes) {
  // Each list is in order; every pair of it is compared both ways.
  const std::vector<std::vector<std::string>> orders = {
      {"a", "a0", "a1", "a2", "a10", "a11", "a100"},
      {"Track 2.wav", "track 10.wav", "Track 11.wav"},
      {"t01.wav", "t1.wav", "t001x", "t1x", "t02"},  // leading zeros: value first, then bytes
      {"A.wav", "a.wav", "B.wav", "b.wav"},          // letters folded, then upper case first
      {"a.wav", "a1.wav", "a_1.wav", "ab.wav"},      // "." and "_" as characters
      {"x9y", "x10", "x10y", "x999999999999999999999", "x1000000000000000000000"},
      {"/m/a/2.wav", "/m/a/10.wav", "/m/B/1.wav", "/m/b2/1.wav"},  // full paths
      {"z.wav", "\xc3\xa9.wav", "曲.wav"},  // other bytes as they are, after ASCII
  };
  for (const auto& order : orders) {
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_FALSE(platform::NaturalLess(order[i], order[i])) << order[i];
      for (size_t j = i + 1; j < order.size(); ++j) {
        EXPECT_TRUE(platform::NaturalLess(order[i], order[j])) << order[i] << " < " << order[j];
        EXPECT_FALSE(platform::NaturalLess(order[j], order[i])) << order[j] << " < " << order[i];
      }
    }
    std::vector<std::string> shuffled(order.rbegin(), order.rend());
    platform::SortNatural(shuffled);
    EXPECT_EQ(shuffled, order);
  }
}

}  // namespace
}  // namespace brisalto::app
