#include "audio/temp_wave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/context.h"
#include "audio/resample.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The claimed copy is written through the descriptor that created it: whatever takes its
// name afterwards (here a link to a file elsewhere) is never written, and the clean-up
// of another start leaves the held copy alone.
TEST(TempWave, TheCopyIsWrittenThroughItsLockedExclusiveDescriptor) {
  TempDir dir;
  const std::string folder = dir / "prog/";
  fs::create_directory(folder);
  const std::string src = dir / "a441.wav";
  testing::WriteBytes(src,
                      testing::MakeWave(44100, 2, 16, testing::StereoSine(44100, 440, 0.5, 0.25)));
  Context ctx;
  audio::LoadRateConvTables(ctx.rate_conv);
  const std::string reference = dir / "reference.wav";
  ASSERT_EQ(audio::Resample441To48(ctx.converter(), src, reference), Code::Ok);

  const std::string victim = dir / "victim";
  testing::WriteText(victim, "untouched");
  {
    audio::TempWave temp;
    ASSERT_TRUE(audio::ClaimTempWave(ctx.io, folder, temp));
    EXPECT_EQ(temp.path, folder + "TMP1.WAV");
    audio::RemoveStaleTempWaves(folder);
    EXPECT_TRUE(fs::exists(temp.path)) << "a held copy is no stale one";

    fs::rename(temp.path, folder + "moved.wav");
    fs::create_symlink(victim, temp.path);
    ASSERT_EQ(audio::Resample441To48(ctx.converter(), src, temp.file), Code::Ok);
    EXPECT_EQ(testing::ReadBytes(folder + "moved.wav"), testing::ReadBytes(reference));
    EXPECT_EQ(testing::ReadBytes(victim).size(), 9u);
  }
  // The holder deletes its name on the way out (here the link, never its target).
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "TMP1.WAV")));
  EXPECT_EQ(testing::ReadBytes(victim).size(), 9u);

  // Once nobody holds it, the same clean-up takes a left-over copy.
  testing::WriteText(folder + "TMP1.WAV", "left over");
  audio::RemoveStaleTempWaves(folder);
  EXPECT_FALSE(fs::exists(folder + "TMP1.WAV"));
}

}  // namespace
}  // namespace brisalto
