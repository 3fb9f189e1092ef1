#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/program_folder.h"
#include "support/test_support.h"

namespace brisalto::platform {
namespace {

using testing::TempDir;

TEST(MatchMask, DosStyleIgnoringCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"VTS_01_1.VOB", "*.vob", true},
      {"a.wav", "*.WAV", true},
      {"a.wave", "*.wav", false},
      {"Track001.wav", "Track???.wav", true},
      {"Track1000.wav", "Track???.wav", false},
      {"noext", "*.*", true},
      {"x.exe", "*.EXE", true},
      {"abc", "a*c", true},
      {"abd", "a*c", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(ListFolder, FiltersKindsAndHiddenEntries) {
  TempDir dir;
  testing::WriteText(dir / "b.wav", "x");
  testing::WriteText(dir / ".hidden.wav", "x");
  MakeDir(dir / "sub.wav");
  std::vector<DirEntry> e;
  ASSERT_TRUE(ListFolder(dir.path(), "*.wav", kListFiles, e));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].name, "b.wav");
  ASSERT_TRUE(ListFolder(dir.path(), "*.*", kListAll, e));
  EXPECT_EQ(e.size(), 3u);
  EXPECT_FALSE(ListFolder(dir / "missing", "*.*", kListAll, e));
  EXPECT_TRUE(AnyMatch(dir / "*.wav"));
  EXPECT_FALSE(AnyMatch(dir / "*.exe"));
  EXPECT_EQ(FileSize(dir / "b.wav").value(), 1u);
}

TEST(File, InjectedFaultsHitTheNthCall) {
  TempDir dir;
  Io io;
  File f;
  ASSERT_TRUE(f.Open(io, dir / "a", OpenMode::Write));
  io.InjectFault(IoOp::Write, 2, FaultKind::NoSpace);
  EXPECT_TRUE(f.Write("abcd", 4));
  EXPECT_FALSE(f.Write("efgh", 4));
  EXPECT_EQ(f.Error(), ENOSPC);
  io.InjectFault(IoOp::Write, 1, FaultKind::Short);
  EXPECT_FALSE(f.Write("ijkl", 4));  // half of it reaches the disk
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(testing::ReadBytes(dir / "a").size(), 6u);

  ASSERT_TRUE(f.Open(io, dir / "a", OpenMode::Read));
  io.InjectFault(IoOp::Read, 1, FaultKind::Eio);
  char buf[16];
  EXPECT_EQ(f.Read(buf, sizeof buf), -1);  // an error, never the end of the data
  EXPECT_EQ(f.Read(buf, sizeof buf), 6);
  EXPECT_EQ(f.Read(buf, sizeof buf), 0);
  io.InjectFault(IoOp::Close, 1);
  EXPECT_FALSE(f.Close());

  io.InjectFault(IoOp::Open, 1);
  EXPECT_FALSE(f.Open(io, dir / "a", OpenMode::Read));
  EXPECT_TRUE(f.Open(io, dir / "a", OpenMode::Read));
  EXPECT_FALSE(File().Open(io, dir / "a", OpenMode::CreateExclusive));
  EXPECT_FALSE(File().Open(io, dir.path(), OpenMode::Read));  // a folder is not a file
}

TEST(ProgramFolder, FollowsTheEnvironment) {
  TempDir dir;
  setenv("BRISALTO_HOME", (dir / "home").c_str(), 1);
  EXPECT_EQ(ProgramFolderPath(), dir / "home/");
  unsetenv("BRISALTO_HOME");
  setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  EXPECT_EQ(ProgramFolderPath(), dir / "xdg/brisalto/");
  EXPECT_TRUE(EnsureProgramFolder(ProgramFolderPath()));
  EXPECT_TRUE(IsDirectory(dir / "xdg/brisalto"));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace brisalto::platform
