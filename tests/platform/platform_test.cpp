/*
 * Covers the file layer against a real temporary folder: name masks, folder listings, the File
 * class with its Io, and the choice of program folder. Faults are set on the Io object that a File
 * is opened with, so a failed open, read, write or close can be provoked at a chosen call without
 * a broken disk. The last test changes environment variables, which belong to the whole process,
 * and removes them again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // A folder whose name fits the mask, so only the filter on kinds can keep it out of the file
  // listing.
  MakeDir(dir / "sub.wav");
  std::vector<DirEntry> e;
  ASSERT_TRUE(ListFolder(dir.path(), "*.wav", kListFiles, e));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].name, "b.wav");
  // The same vector is passed again: 3 and not 4 entries shows that a listing replaces the old
  // contents. This one includes the hidden file and the folder.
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
  // The count starts at the injection: the first write after it works and the second fails.
  io.InjectFault(IoOp::Write, 2, FaultKind::NoSpace);
  EXPECT_TRUE(f.Write("abcd", 4));
  EXPECT_FALSE(f.Write("efgh", 4));
  EXPECT_EQ(f.Error(), ENOSPC);
  io.InjectFault(IoOp::Write, 1, FaultKind::Short);
  EXPECT_FALSE(f.Write("ijkl", 4));  // half of it reaches the disk
  EXPECT_TRUE(f.Close());
  // 4 bytes from the first write, none from the one without space, 2 from the short one.
  EXPECT_EQ(testing::ReadBytes(dir / "a").size(), 6u);

  ASSERT_TRUE(f.Open(io, dir / "a", OpenMode::Read));
  io.InjectFault(IoOp::Read, 1, FaultKind::Eio);
  char buf[16];
  EXPECT_EQ(f.Read(buf, sizeof buf), -1);  // an error, never the end of the data
  // The fault is used up by one call and moved nothing: the next read still gets all 6 bytes, and
  // only the one after it reports the end with 0.
  EXPECT_EQ(f.Read(buf, sizeof buf), 6);
  EXPECT_EQ(f.Read(buf, sizeof buf), 0);
  io.InjectFault(IoOp::Close, 1);
  EXPECT_FALSE(f.Close());

  io.InjectFault(IoOp::Open, 1);
  EXPECT_FALSE(f.Open(io, dir / "a", OpenMode::Read));
  EXPECT_TRUE(f.Open(io, dir / "a", OpenMode::Read));
  // The file exists by now, so an exclusive create has to fail.
  EXPECT_FALSE(File().Open(io, dir / "a", OpenMode::CreateExclusive));
  EXPECT_FALSE(File().Open(io, dir.path(), OpenMode::Read));  // a folder is not a file
}

// What an output name may already be when the program writes it: a link is refused, not
// followed, and so is anything but a regular file (a FIFO without a reader must not hold
// the open); the entry and whatever it points to stay as they were.
TEST(File, WriteOpensRefuseLinksAndSpecialFiles) {
  TempDir dir;
  Io io;
  testing::WriteText(dir / "outside", "keep");
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "link").c_str()), 0);
  // Creating through a dangling link would make its target, so the test later checks that
  // "nowhere" still does not exist.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string path;
    OpenMode mode;
  } cases[] = {
      {"link, write", dir / "link", OpenMode::Write},
      {"link, in place", dir / "link", OpenMode::ReadWrite},
      {"dangling link", dir / "dangling", OpenMode::Write},
      {"FIFO", dir / "fifo", OpenMode::Write},
      {"device", "/dev/null", OpenMode::Write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File f;
    EXPECT_FALSE(f.Open(io, c.path, c.mode));
    EXPECT_FALSE(f.IsOpen());
    // The reason must be readable from the File even though the open failed and nothing is open.
    EXPECT_NE(f.Error(), 0);
  }
  // Still the 4 bytes of "keep": a refused open must not have emptied the file behind the link.
  EXPECT_EQ(testing::ReadBytes(dir / "outside").size(), 4u);
  EXPECT_FALSE(testing::FileExists(dir / "nowhere"));

  // A regular file is still emptied and written, read-write opens still update in place.
  File f;
  // "keep" is emptied and becomes "ab"; the read-write open then replaces only the byte at offset
  // 1, giving "ac".
  ASSERT_TRUE(f.Open(io, dir / "outside", OpenMode::Write));
  EXPECT_TRUE(f.Write("ab", 2));
  EXPECT_TRUE(f.Close());
  ASSERT_TRUE(f.Open(io, dir / "outside", OpenMode::ReadWrite));
  EXPECT_TRUE(f.Seek(1) && f.Write("c", 1));
  EXPECT_TRUE(f.Close());
  const std::vector<uint8_t> expected = {'a', 'c'};
  EXPECT_EQ(testing::ReadBytes(dir / "outside"), expected);
}

TEST(ProgramFolder, FollowsTheEnvironment) {
  TempDir dir;
  setenv("BRISALTO_HOME", (dir / "home").c_str(), 1);
  // BRISALTO_HOME is the program folder itself, with a slash added; under XDG_DATA_HOME a brisalto
  // folder is appended.
  EXPECT_EQ(ProgramFolderPath(), dir / "home/");
  unsetenv("BRISALTO_HOME");
  setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  EXPECT_EQ(ProgramFolderPath(), dir / "xdg/brisalto/");
  // Neither xdg nor xdg/brisalto exists yet, so the parent has to be created too.
  EXPECT_TRUE(EnsureProgramFolder(ProgramFolderPath()));
  EXPECT_TRUE(IsDirectory(dir / "xdg/brisalto"));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace brisalto::platform
