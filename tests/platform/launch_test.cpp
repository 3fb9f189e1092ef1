#include "platform/launch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace brisalto::platform {
namespace {

using brisalto::testing::TempDir;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

bool WaitFor(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// No child of this process is left, running or a zombie.
bool NoChildLeft() {
  int status;
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST(StartDetached, ArgumentsWithBlanksAndJapaneseArriveWhole) {
  TempDir dir;
  // touch makes one file per argument it gets: a split path would leave several.
  const std::string first = dir / "My Music/再生 テスト 01.wav";
  const std::string second = dir / "My Music/it's \"quoted\" $HOME; *.wav";
  std::filesystem::create_directories(dir / "My Music");
  ASSERT_TRUE(StartDetached("/usr/bin/touch", {first, second}));
  EXPECT_TRUE(NoChildLeft());
  ASSERT_TRUE(WaitFor(first));
  ASSERT_TRUE(WaitFor(second));
  EXPECT_EQ(Names(dir / "My Music"),
            (std::set<std::string>{"再生 テスト 01.wav", "it's \"quoted\" $HOME; *.wav"}));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"My Music"});
}

TEST(StartDetached, AProgramThatCannotBeStartedIsFalseAndLeavesNoChild) {
  TempDir dir;
  EXPECT_FALSE(StartDetached(dir / "no such player", {"x"}));
  EXPECT_FALSE(StartDetached("", {}));
  EXPECT_TRUE(NoChildLeft());
  // A name without a slash is looked up in PATH.
  EXPECT_TRUE(StartDetached("true", {}));
  EXPECT_TRUE(NoChildLeft());
}

TEST(StartDetached, ALongRunningProgramIsNotOurChild) {
  // The player goes on after the call returns; it is not this process's child, so it can
  // never become our zombie.
  TempDir dir;
  const std::string marker = dir / "done";
  ASSERT_TRUE(StartDetached("/bin/sh", {"-c", "sleep 0.3; : > \"$0\"", marker}));
  EXPECT_TRUE(NoChildLeft());
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_TRUE(WaitFor(marker));
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
}  // namespace brisalto::platform
