// The build with a template VOB: the path checks before anything is written, the probe
// ahead of the size estimate, the estimate from the template's byte count, and what the
// template means for the caption files, the title-set and the video-manager files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "app/author.h"
#include "platform/endian.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "text/messages.h"
#include "vob/template_builder.h"
#include "vob/template_probe.h"

namespace brisalto {
namespace {

using platform::Caption;
using testing::FileExists;
using testing::MakeWave;
using testing::ReadBytes;
using testing::StereoSine;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;
using text::Msg;

// An 8 MB template of one cell: VOBUs of a NAV pack, a video pack with a sequence
// header of `width` × `height` and eight LPCM packs.
std::vector<uint8_t> SyntheticTemplate(int width = 720, int height = 480) {
  vob::testing::TemplateBuilder b;
  for (uint32_t n = 0; b.bytes.size() < vob::kTemplateProbeBytes; ++n) {
    b.Nav(n);
    b.Video(28, width, height);
    for (int i = 0; i < 8; ++i) b.Lpcm();
  }
  b.bytes.resize(vob::kTemplateProbeBytes);
  return b.bytes;
}

class TemplateBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.project.ProgramFolder = dir.path();
    ctx.authoring.SmpEnable = 1;
    std::filesystem::create_directory(dir / "tpl");
  }

  std::string Track(const std::string& name, double seconds = 1.0) {
    const std::string path = dir / name;
    WriteBytes(path, MakeWave(48000, 2, 16, StereoSine(48000, 440, seconds, 0.4)));
    ctx.project.AddEntry({path}, false);
    return path;
  }

  // The one message the build showed; empty when it showed none or several.
  std::string OnlyMessage(Caption caption = Caption::Error) const {
    if (prompter.shown.size() != 1 || prompter.shown[0].caption != caption) return "";
    return prompter.shown[0].text;
  }

  // Builds over `tpl` into `out`, as the front ends set them in the project.
  app::BuildOutcome Build(const std::string& tpl, const std::string& out) {
    ctx.project.TemplatePath = tpl;
    ctx.project.OutputFolder = out;
    return app::Author(ctx, prompter, progress).outcome;
  }

  TempDir dir;
  Context ctx;
  platform::ScriptedPrompter prompter;
  platform::NullProgress progress;
};

TEST_F(TemplateBuild, PathChecksStopBeforeAnythingIsWritten) {
  const std::string tpl = dir / "tpl/VTS_01_1.VOB";
  WriteBytes(tpl, SyntheticTemplate());
  Track("a.wav");
  // The same folder under other names: the build would otherwise delete the template.
  ASSERT_EQ(::symlink((dir / "tpl").c_str(), (dir / "link").c_str()), 0);
  struct Case {
    const char* what;
    std::string template_text, output_text;
    Msg message;
  } cases[] = {
      // Refused before the (equally relative) output folder is looked at.
      {"relative template", "tpl/VTS_01_1.VOB", "out", Msg::TemplateNotFullPath},
      {"missing template", dir / "tpl/VTS_02_1.VOB", dir / "out", Msg::TemplateMissing},
      {"output folder of the template", tpl, dir / "tpl", Msg::TemplateFolderIsOutput},
      {"output folder with a dot", tpl, dir / "tpl/.", Msg::TemplateFolderIsOutput},
      {"output folder through a link", tpl, dir / "link/", Msg::TemplateFolderIsOutput},
      {"template through ..", dir / "tpl/../tpl/VTS_01_1.VOB", dir / "tpl",
       Msg::TemplateFolderIsOutput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.shown.clear();
    prompter.answers = {true};  // deleting the earlier output would be accepted
    EXPECT_EQ(Build(c.template_text, c.output_text), app::BuildOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(), text::Text(c.message, text::Language::Japanese));
    EXPECT_TRUE(FileExists(tpl));
    EXPECT_FALSE(FileExists(dir / "out/VTS_01_1.VOB"));
    EXPECT_EQ(ctx.Busy, 0);
  }
  EXPECT_FALSE(FileExists(dir / "out")) << "the relative template is refused first";
}

// Paths of 300 bytes in Japanese names (3 bytes a character) are taken whole: the files
// at their first 259 bytes, one a template of another picture size, are never touched,
// and nothing is made at the output folder's.
TEST_F(TemplateBuild, LongPathsAreTakenWhole) {
  // `dir` + `head`, folders of 3-byte characters (a name takes at most 255 bytes), then
  // `tail`: `bytes` long in all.
  auto long_path = [&](const std::string& head, const std::string& tail, size_t bytes) {
    std::string p = dir / head;
    auto left = [&] { return bytes - tail.size() - p.size(); };
    for (int n = 0; left() > 0; ++n) {
      if (n % 20 == 19 && left() > 12) {
        p += "/";
      } else {
        p += left() >= 3 ? "雛" : "x";
      }
    }
    return p + tail;
  };
  const std::string tpl = long_path("tpl/", "/VTS_01_1.VOB", 300);
  ASSERT_EQ(tpl.size(), 300u);
  std::filesystem::create_directories(std::filesystem::path(tpl).parent_path());
  WriteBytes(tpl, SyntheticTemplate(720, 480));
  const std::string cut_tpl = tpl.substr(0, 259);
  ASSERT_NE(cut_tpl.back(), '/');
  const std::vector<uint8_t> decoy = SyntheticTemplate(352, 240);
  WriteBytes(cut_tpl, decoy);
  // The output folder's cut falls inside a character, as the first 259 bytes of a long
  // Japanese name in an edit box would.
  std::string out;
  for (size_t lead = 0; lead < 3 && (out.empty() || (out[259] & 0xC0) != 0x80); ++lead)
    out = long_path("out" + std::string(lead, 'x') + "/", "", 300);
  ASSERT_EQ(out.size(), 300u);
  ASSERT_EQ(out[259] & 0xC0, 0x80);
  const std::string cut_out = out.substr(0, 259);
  Track("a.wav");

  ASSERT_EQ(Build(tpl, out), app::BuildOutcome::Done) << prompter.shown.at(0).text;
  EXPECT_EQ(ctx.project.TemplatePath, tpl);
  EXPECT_EQ(ctx.project.OutputFolder, out + "/");
  const std::vector<uint8_t> vts = ReadBytes(out + "/VTS_01_0.IFO");
  ASSERT_GE(vts.size(), 2048u);
  EXPECT_EQ(vts[0x201], 0x00) << "720 × 480, the template named";
  EXPECT_EQ(ReadBytes(cut_tpl), decoy);
  EXPECT_FALSE(FileExists(cut_out));
}

// The template file itself among the *.VOB, *.IFO and *.BUP entries of the output folder,
// by a link or a hard link: deleting the earlier output would take it, or the name it is
// reached by, away.
TEST_F(TemplateBuild, ATemplateLinkedIntoTheOutputFolderIsRefusedAndKept) {
  namespace fs = std::filesystem;
  const std::string tpl = dir / "tpl/VTS_01_1.VOB";
  const std::string out = dir / "out/";
  WriteBytes(tpl, SyntheticTemplate());
  Track("a.wav");
  struct Case {
    const char* what;
    std::string template_text, entry;  // the entry is made in the output folder
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"symbolic link to the template", tpl, out + "VTS_01_1.VOB",
       [&](const std::string& e) { fs::create_symlink(tpl, e); }},
      {"hard link to the template", tpl, out + "old.bup",
       [&](const std::string& e) { fs::create_hard_link(tpl, e); }},
      // The template is a link whose target is old output.
      {"template linked to an entry", dir / "link.VOB", out + "VTS_02_1.VOB",
       [&](const std::string& e) {
         fs::copy_file(tpl, e);
         fs::create_symlink(e, dir / "link.VOB");
       }},
      {"template linked through a link of the folder", dir / "link.VOB", out + "X.IFO",
       [&](const std::string& e) {
         fs::create_symlink(tpl, e);
         fs::create_symlink(e, dir / "link.VOB");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::remove(dir / "link.VOB");
    fs::create_directory(out);
    c.make(c.entry);
    const std::vector<uint8_t> before = ReadBytes(c.template_text);
    prompter.shown.clear();
    prompter.answers = {true};
    EXPECT_EQ(Build(c.template_text, out), app::BuildOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(), text::Text(Msg::TemplateFolderIsOutput, text::Language::Japanese));
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.entry))) << "the entry stays";
    EXPECT_EQ(ReadBytes(c.template_text), before);
    EXPECT_EQ(ReadBytes(tpl), SyntheticTemplate());
  }
  // A VOB of the output folder that is only a copy of the template is old output as usual.
  fs::remove_all(out);
  fs::remove(dir / "link.VOB");
  fs::create_directory(out);
  fs::copy_file(tpl, out + "VTS_01_1.VOB");
  prompter.shown.clear();
  prompter.answers = {true};
  EXPECT_EQ(Build(tpl, out), app::BuildOutcome::Done);
  EXPECT_EQ(ReadBytes(tpl), SyntheticTemplate());
}

// Folder names that differ only in case name different folders: an output folder …/t
// beside the template's …/T is no reason to refuse.
TEST_F(TemplateBuild, AFolderNamedInOtherCaseIsAnotherFolder) {
  const std::string tpl = dir / "T/VTS_01_1.VOB";
  std::filesystem::create_directory(dir / "T");
  WriteBytes(tpl, SyntheticTemplate());
  Track("a.wav");
  ASSERT_EQ(Build(tpl, dir / "t"), app::BuildOutcome::Done) << prompter.shown.at(0).text;
  EXPECT_TRUE(FileExists(dir / "t/VTS_01_1.VOB"));
  EXPECT_EQ(ReadBytes(tpl), SyntheticTemplate());
}

TEST_F(TemplateBuild, TheProbeRunsBeforeTheEstimateAndFailsWithItsMessage) {
  // The track is no WAVE file: only the estimate would notice, after the probe.
  const std::string bad = dir / "bad.wav";
  WriteText(bad, "not a wave file");
  ctx.project.AddEntry({bad}, false);

  std::vector<uint8_t> short_one = SyntheticTemplate();
  short_one.pop_back();
  std::vector<uint8_t> not_packs = SyntheticTemplate();
  not_packs[2048 * 5 + 3] = 0xBB;
  std::vector<uint8_t> no_picture = SyntheticTemplate();
  for (size_t off = 0; off < no_picture.size(); off += 2048) no_picture[off + 28 + 3] = 0;
  vob::testing::TemplateBuilder silent;
  while (silent.bytes.size() < vob::kTemplateProbeBytes) {
    silent.Nav();
    silent.Video(28);
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    vob::ProbeResult probe_result;
  } cases[] = {
      {"one byte short of 8 MB", short_one, vob::ProbeResult::TooShort},
      {"not a pack stream", not_packs, vob::ProbeResult::BadFormat},
      {"no sequence header", no_picture, vob::ProbeResult::NoPictureSize},
      {"no LPCM", silent.bytes, vob::ProbeResult::NoLpcm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tpl = dir / "tpl/VTS_01_1.VOB";
    WriteBytes(tpl, c.bytes);
    prompter.shown.clear();
    EXPECT_EQ(Build(tpl, dir / "out"), app::BuildOutcome::Failed);
    EXPECT_EQ(OnlyMessage(), text::TemplateProbeMessage(static_cast<int>(c.probe_result),
                                                        text::Language::Japanese));
    EXPECT_FALSE(FileExists(dir / "out/VTS_01_1.VOB"));
  }
  // A template that cannot be opened at all.
  ::unlink((dir / "tpl/VTS_01_1.VOB").c_str());
  std::filesystem::create_directory(dir / "tpl/VTS_01_1.VOB");
  prompter.shown.clear();
  EXPECT_EQ(Build(dir / "tpl/VTS_01_1.VOB", dir / "out"), app::BuildOutcome::Failed);
  EXPECT_EQ(OnlyMessage(),
            text::TemplateProbeMessage(static_cast<int>(vob::ProbeResult::CannotOpen),
                                       text::Language::Japanese));
}

TEST_F(TemplateBuild, TemplateSetsEstimatePictureSizeAndLeavesSubtitlesOut) {
  const std::string tpl = dir / "tpl/VTS_01_1.VOB";
  WriteBytes(tpl, SyntheticTemplate(352, 240));
  const std::string track = Track("a.wav", 1.5);
  // A caption file with an error: with a template it is never read.
  WriteText(dir / "a.atr", "@START\n@WAIT 3\n");
  ASSERT_EQ(ctx.authoring.CaptionMode, 1);

  ASSERT_EQ(Build(tpl, dir / "out"), app::BuildOutcome::Done) << prompter.shown.at(0).text;
  EXPECT_EQ(OnlyMessage(Caption::Info), text::Text(Msg::Finished, text::Language::Japanese));

  // 4096 packs of which eight in ten carry 2008 sample bytes.
  const int64_t b = ctx.template_info.ByteCount;
  EXPECT_EQ(b, 3276 * 2008);
  const double size = static_cast<double>(std::filesystem::file_size(track));
  EXPECT_EQ(ctx.build.EstimatedSectors, static_cast<int64_t>(size * 8388608.0 / b / 2048.0));

  const std::vector<uint8_t> vts = ReadBytes(dir / "out/VTS_01_0.IFO");
  ASSERT_GE(vts.size(), 2048u);
  EXPECT_EQ(vts[0x201], 0x18) << "352 × 240";
  EXPECT_EQ(GetBe16(vts.data(), 0x254), 0) << "no subpicture stream";
  // The video manager counts the subtitles as not in use: first play only jumps.
  const std::vector<uint8_t> vmg = ReadBytes(dir / "out/VIDEO_TS.IFO");
  ASSERT_GE(vmg.size(), 2048u);
  EXPECT_EQ(GetBe16(vmg.data(), 0x400 + 0xEC), 1);
  EXPECT_EQ(GetBe32(vmg.data(), 0x080), 0x04FBu);
  EXPECT_EQ(ctx.build.titles.DC_ChapterNum[0], 1);
}

TEST(TrackEstimate, FactorsFollowTheTemplateByteCount) {
  const int64_t b = 1000000;
  struct Case {
    uint64_t size;
    bool is_48k, with_template;
    int64_t b;
    double factor;
  } cases[] = {
      {10000000, true, false, 0, 1.03478},
      {10000000, false, false, 0, 1.12629},
      {10000000, true, true, b, 8388608.0 / b},
      {10000000, false, true, b, 8388608.0 / b * 1.08843537414966},
      {10000000, true, true, 0, 1.03478},
      {10000000, false, true, 0, 1.12629},
      // Only the low 32 bits of the size count.
      {(uint64_t{1} << 32) + 10000000, true, true, b, 8388608.0 / b},
  };
  for (const Case& c : cases) {
    const double expected = std::trunc(10000000.0 * c.factor / 2048.0);
    EXPECT_EQ(app::TrackEstimateSectors(c.size, c.is_48k, c.with_template, c.b),
              static_cast<int64_t>(expected))
        << c.size << " " << c.is_48k << " " << c.with_template << " " << c.b;
  }
}

}  // namespace
}  // namespace brisalto
