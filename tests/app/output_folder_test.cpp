/*
 * Checks how PrepareOutputFolder clears what an earlier build left in a folder: it goes on without
 * a question if nothing is there, asks before deleting, and stops on a no or on something it
 * cannot delete. The scripted prompter plays the user, with answers supplying the replies and
 * shown collecting the dialogs, so a silent stop can be told from one with an error.
 */
#include "app/output_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "text/messages.h"

namespace brisalto::app {
namespace {

using platform::Caption;
using testing::TempDir;

TEST(PrepareOutputFolder, ContinuesWhenNothingOldIsThere) {
  TempDir dir;
  testing::WriteText(dir / "notes.txt", "x");
  platform::ScriptedPrompter p;
  EXPECT_EQ(PrepareOutputFolder(dir.path(), p), Prepare::Continue);
  EXPECT_TRUE(p.shown.empty());
}

TEST(PrepareOutputFolder, AsksAndStopsSilentlyOnNo) {
  TempDir dir;
  testing::WriteText(dir / "old.vob", "x");
  platform::ScriptedPrompter p;
  p.answers = {false};
  EXPECT_EQ(PrepareOutputFolder(dir.path(), p), Prepare::Stop);
  // Just the question: a no ends the run without an error dialog.
  ASSERT_EQ(p.shown.size(), 1u);
  EXPECT_EQ(p.shown[0].caption, Caption::Confirm);
  EXPECT_EQ(p.shown[0].text,
            text::Text(text::Msg::DeleteOldOutputQuestion, text::Language::Japanese));
  EXPECT_TRUE(testing::FileExists(dir / "old.vob"));
}

TEST(PrepareOutputFolder, DeletesEveryCaseOfTheThreeExtensions) {
  TempDir dir;
  // Lower, upper and mixed case must all match. x.Bup is also made read-only below, which must not
  // keep it from being deleted.
  for (const char* n : {"old.vob", "VTS_01_0.IFO", "x.Bup", "keep.wav"})
    testing::WriteText(dir / n, "x");
  ::chmod((dir / "x.Bup").c_str(), 0444);
  platform::ScriptedPrompter p;
  p.answers = {true};
  EXPECT_EQ(PrepareOutputFolder(dir.path(), p), Prepare::Continue);
  EXPECT_FALSE(testing::FileExists(dir / "old.vob"));
  EXPECT_FALSE(testing::FileExists(dir / "VTS_01_0.IFO"));
  EXPECT_FALSE(testing::FileExists(dir / "x.Bup"));
  EXPECT_TRUE(testing::FileExists(dir / "keep.wav"));
}

// Old output that is a link: the link goes, the read-only file behind it keeps its mode
// and its bytes.
TEST(PrepareOutputFolder, DeletesLinksWithoutTouchingTheirTargets) {
  TempDir dir, outside;
  testing::WriteText(outside / "precious", "x");
  ::chmod((outside / "precious").c_str(), 0444);
  ASSERT_EQ(::symlink((outside / "precious").c_str(), (dir / "VTS_01_1.VOB").c_str()), 0);
  // Called on the link directly as well: it reports success, and the mode check below shows that
  // the target stayed read-only.
  EXPECT_TRUE(platform::ClearReadOnly(dir / "VTS_01_1.VOB"));
  platform::ScriptedPrompter p;
  p.answers = {true};
  EXPECT_EQ(PrepareOutputFolder(dir.path(), p), Prepare::Continue);
  struct stat st;
  // lstat looks at the link itself, so a failure here means the link is gone; stat would follow it
  // to the target.
  EXPECT_NE(::lstat((dir / "VTS_01_1.VOB").c_str(), &st), 0);
  ASSERT_EQ(::stat((outside / "precious").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(testing::ReadBytes(outside / "precious").size(), 1u);
}

TEST(PrepareOutputFolder, StopsAtAFolderNamedLikeOutput) {
  TempDir dir;
  platform::MakeDir(dir / "X.IFO");
  platform::ScriptedPrompter p;
  p.answers = {true};
  EXPECT_EQ(PrepareOutputFolder(dir.path(), p), Prepare::Stop);
  // The question comes first and is answered yes; the error follows when the deletion meets the
  // folder.
  ASSERT_EQ(p.shown.size(), 2u);
  EXPECT_EQ(p.shown[1].caption, Caption::Error);
  EXPECT_EQ(p.shown[1].text, dir / "X.IFO" + " はフォルダです. 削除できません.");
}

}  // namespace
}  // namespace brisalto::app
