#include "platform/player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brisalto::platform {
namespace {

namespace fs = std::filesystem;
using brisalto::testing::TempDir;

// `folder/name` as an executable script (or a plain file when not `executable`).
std::string Program(const std::string& folder, const std::string& name, bool executable = true) {
  fs::create_directories(folder);
  const std::string path = folder + "/" + name;
  brisalto::testing::WriteText(path, "#!/bin/sh\n");
  fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
  return path;
}

TEST(DefaultPlayer, FirstUsualPlayerInOrderOfPreferenceThenTheOpener) {
  const struct {
    const char* what;
    // Programs made in folders a and b, as "folder/name", "!" in front for one without
    // an execute bit, "@" for a link to a program named brisalto-gui.
    std::vector<std::string> programs;
    std::string expected;  // relative to the temporary folder, or a full path
  } cases[] = {
      {"nothing at all", {}, "/usr/bin/xdg-open"},
      {"the opener only", {"b/xdg-open"}, "b/xdg-open"},
      {"a player before the opener", {"a/xdg-open", "b/totem"}, "b/totem"},
      {"preference over folder order", {"a/mpv", "b/vlc"}, "b/vlc"},
      {"first folder for one name", {"a/vlc", "b/vlc"}, "a/vlc"},
      {"not executable", {"!a/vlc", "b/audacious"}, "b/audacious"},
      {"a link to this program", {"@a/vlc", "b/xdg-open"}, "b/xdg-open"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Program(dir / "self", "brisalto-gui");
    for (std::string p : c.programs) {
      const char mark = p[0];
      if (mark == '!' || mark == '@') p = p.substr(1);
      const std::string folder = dir / fs::path(p).parent_path().string();
      const std::string name = fs::path(p).filename().string();
      if (mark == '@') {
        fs::create_directories(folder);
        fs::create_symlink(dir / "self/brisalto-gui", folder + "/" + name);
      } else {
        Program(folder, name, mark != '!');
      }
    }
    const std::string expected = c.expected[0] == '/' ? c.expected : dir / c.expected;
    // Folders that do not exist and an empty entry are passed over.
    EXPECT_EQ(DefaultPlayer(dir / "none:" + dir / "a:" + dir / "b"), expected) << c.what;
  }
}

TEST(IsThisProgram, ResolvesNamesAndLinksToTheProgram) {
  TempDir dir;
  Program(dir / "bin", "brisalto-gui");
  Program(dir / "bin", "brisalto");
  Program(dir / "bin", "brisalto-gui.sh");
  Program(dir / "bin", "vlc");
  fs::create_symlink(dir / "bin/brisalto-gui", dir / "bin/player");
  fs::create_symlink(dir / "bin/vlc", dir / "bin/brisalto-player");
  const std::string search = dir / "bin";
  const struct {
    std::string player;
    bool self;
  } cases[] = {
      {dir / "bin/brisalto-gui", true},
      {"brisalto-gui", true},  // looked up in the search path
      {"brisalto", true},
      {dir / "bin/player", true},  // a link to it
      {"/proc/self/exe", true},    // the running program under any name
      {dir / "bin/brisalto-gui.sh", false},
      {dir / "bin/brisalto-player", false},  // named like it, but a link to another
      {dir / "bin/vlc", false},
      {"vlc", false},
      {dir / "bin/missing", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsThisProgram(c.player, search), c.self) << c.player;
}

TEST(PlayerArguments, TheTrackAloneButMpvAsksForItsWindow) {
  EXPECT_EQ(PlayerArguments("/usr/bin/vlc", "/m/a b.wav"), std::vector<std::string>{"/m/a b.wav"});
  EXPECT_EQ(PlayerArguments("/usr/bin/xdg-open", "-x.wav"), std::vector<std::string>{"-x.wav"});
  EXPECT_EQ(PlayerArguments("/usr/local/bin/mpv", "-x.wav"),
            (std::vector<std::string>{"--player-operation-mode=pseudo-gui", "--", "-x.wav"}));
}

}  // namespace
}  // namespace brisalto::platform
