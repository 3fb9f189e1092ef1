/*
 * Takes caption text from a file on disk to finished subtitle packs and checks the bytes that come
 * out. The fixture writes a caption file beside a made-up track name and adds that track to the
 * project, which source reads together with the settings, the canvas and the caption state.
 * StartTrack parses the track's file, NextPageStart gives the next page's start in 90 kHz ticks,
 * and TakeNextPage encodes that page, appends its packs and moves on.
 */
#include "subtitle/caption_packs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context.h"
#include "platform/endian.h"
#include "support/test_support.h"
#include "text/messages.h"
#include "text/sjis.h"

namespace brisalto::subtitle {
namespace {

class CaptionPacksTest : public ::testing::Test {
 protected:
  // A track beside its caption file (written in Shift-JIS from `utf8`, none when empty).
  void Track(const std::string& utf8) {
    // The number is the track's index, so the second call yields track1.wav, on which the last
    // test relies. The WAV file itself is not created.
    const std::string track =
        dir / ("track" + std::to_string(ctx.project.SRC_SrcFName.size()) + ".wav");
    ctx.project.SRC_SrcFName.push_back(track);
    if (!utf8.empty()) testing::WriteText(CaptionFilePath(track), text::Utf8ToCp932(utf8));
  }

  testing::TempDir dir;
  Context ctx;
  platform::TextCanvas canvas;
  CaptionState state;
  // Declared last because it is built from members above, which must exist first.
  CaptionPacks source{ctx.io, ctx.authoring, ctx.project.SRC_SrcFName, canvas, state};
};

TEST_F(CaptionPacksTest, PagesComeOutInTurnAsStampablePacks) {
  ctx.authoring.WinDvdMode = 1;
  ctx.authoring.CapBackColor = 0;
  Track(
      "@START\n@TIME 0\n字幕の一ページ目\n"
      "@TIME 2.5\n@FONT=\"IPAGothic\", 40\n@POS 100, 300\n@COLOR 3\n二ページ目\n");
  SetUpCaptionCanvas(canvas, state);
  EXPECT_TRUE(canvas.FontIsJapanese());
  ASSERT_EQ(source.StartTrack(0), vob::kCaptionOk)
      << source.Message(Code::CaptionInvalid, text::Language::Japanese);

  // Starts at 1 so that the 0 expected below must have been written by the call.
  uint32_t start = 1;
  ASSERT_TRUE(source.NextPageStart(start));
  EXPECT_EQ(start, 0u);
  std::vector<vob::Pack> packs(1);  // taken packs are appended
  ASSERT_EQ(source.TakeNextPage(packs), vob::kCaptionOk);
  ASSERT_GE(packs.size(), 2u);
  const EncodedPage& first = source.LastPage();
  EXPECT_GT(first.fields.size(), 952u);  // text was drawn
  const size_t d = first.fields.size();
  EXPECT_EQ(GetBe16(first.spu.data(), 0), d + 34);
  EXPECT_EQ(GetBe16(first.spu.data(), d + 6), d + 28);
  EXPECT_EQ(first.spu[d + 14], 0xF0);
  // The page stays up until the next one at 2.5 s: 225000 ticks in units of 1024 give 219.
  EXPECT_EQ(GetBe16(first.spu.data(), d + 28), 225000u >> 10);
  EXPECT_EQ(GetBe32(packs[1].data(), 14), 0x000001BDu);
  // Before the stream number come 14 bytes of pack header, 9 of PES header and 5 of time stamp.
  EXPECT_EQ(packs[1][28], 0x20);
  EXPECT_EQ(packs.size() - 1, first.packs.size());

  ASSERT_TRUE(source.NextPageStart(start));
  EXPECT_EQ(start, 225000u);
  ASSERT_EQ(source.TakeNextPage(packs), vob::kCaptionOk);
  // No page follows to set an end time, so a fixed value stands in its place.
  EXPECT_EQ(GetBe16(source.LastPage().spu.data(), source.LastPage().fields.size() + 28), 0x7FFF);
  EXPECT_EQ(canvas.FontFamily(), "IPAGothic");
  // The second page's blue text sits at its position.
  bool blue_at_pos = false;
  // Five characters of 40 pixels from (100, 300) span just this area of 200 by 40.
  for (int y = 300; y < 340 && !blue_at_pos; ++y)
    for (int x = 100; x < 300 && !blue_at_pos; ++x) blue_at_pos = canvas.PixelAt(x, y).b >= 128;
  EXPECT_TRUE(blue_at_pos);
  EXPECT_FALSE(source.NextPageStart(start));
}

TEST_F(CaptionPacksTest, TracksWithoutCaptionsOrWithCaptionsOffHaveNoPages) {
  Track("");
  Track("@START\n@TIME 1\nx\n");
  uint32_t start = 0;
  ASSERT_EQ(source.StartTrack(0), vob::kCaptionOk);
  EXPECT_FALSE(source.NextPageStart(start));
  ctx.authoring.CaptionMode = 0;
  ASSERT_EQ(source.StartTrack(1), vob::kCaptionOk);
  EXPECT_FALSE(source.NextPageStart(start));
  ctx.authoring.CaptionMode = 1;
  ASSERT_EQ(source.StartTrack(1), vob::kCaptionOk);
  EXPECT_TRUE(source.NextPageStart(start));
  EXPECT_EQ(start, 90000u);
  // A track index outside the project has no pages either.
  ASSERT_EQ(source.StartTrack(7), vob::kCaptionOk);
  EXPECT_FALSE(source.NextPageStart(start));
}

TEST_F(CaptionPacksTest, ErrorsCarryTheirMessages) {
  Track("@START\n@TIME 1\n@TIME 1.1\n");
  ASSERT_EQ(source.StartTrack(0), vob::kCaptionInvalid);
  const std::string msg = source.Message(vob::kCaptionInvalid, text::Language::Japanese);
  EXPECT_NE(msg.find("字幕ファイルの記述が正しくありません."), std::string::npos);
  EXPECT_NE(msg.find(text::Text(text::Msg::CapTimeTooClose, text::Language::Japanese)),
            std::string::npos)
      << msg;

  // A page filled with 47 lines of 144 vertical bars at the smallest size: about 90,000
  // bytes of run-length data.
  std::string dense = "@START\n@TIME 0\n@FONT=\"IPAGothic\", 10\n@POS 0, 0\n";
  for (int i = 0; i < 47; ++i) dense += std::string(144, '|') + "\n";
  Track(dense);
  // Parsing accepts the page; its size shows when TakeNextPage encodes it, and a refused page adds
  // no pack.
  ASSERT_EQ(source.StartTrack(1), vob::kCaptionOk)
      << source.Message(Code::CaptionInvalid, text::Language::Japanese);
  std::vector<vob::Pack> packs;
  EXPECT_EQ(source.TakeNextPage(packs), vob::kCaptionTooLarge);
  EXPECT_TRUE(packs.empty());
  EXPECT_EQ(
      source.Message(vob::kCaptionTooLarge, text::Language::Japanese),
      text::Fill(text::BuildResultMessage(40, text::Language::Japanese), {dir / "track1.atr"}));
}

}  // namespace
}  // namespace brisalto::subtitle
