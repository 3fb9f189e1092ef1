/*
 * Checks that a track's number, names and path make one label, and that the label makes two
 * caption pages: its line at time 0, then an empty page at kNowPlayingTicks.
 */
#include <gtest/gtest.h>

#include <string>

#include "subtitle/captions.h"
#include "text/utf8.h"

namespace brisalto::subtitle {
namespace {

TEST(NowPlaying, TheLabelAndItsPages) {
  struct Case {
    int number;
    TrackNames names;
    std::string path;
    std::string label;
  };
  // Without a title the file name stands in, less its extension; the leading dot of ".hidden"
  // starts no extension, so that name stays whole.
  const Case cases[] = {
      {1, {"Song", "Band", "Album"}, "/m/01.flac", "01. Song — Band"},
      {12, {"Song", "", ""}, "/m/12.flac", "12. Song"},
      {3, {"", "Band", ""}, "/m/03 Intro.wav", "03. 03 Intro — Band"},
      {4, {}, "/m/.hidden", "04. .hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(NowPlayingLabel(c.number, c.names, c.path), c.label);

  CaptionPages pages;
  NowPlayingPages("01. Song — Band", pages);
  ASSERT_EQ(pages.PageCount(), 2);
  EXPECT_TRUE(pages.Utf8);
  EXPECT_EQ(pages.pages[0].Time, 0u);
  EXPECT_TRUE(pages.pages[0].Centred);
  ASSERT_EQ(pages.LinesOf(0).size(), 1u);
  EXPECT_EQ(pages.LinesOf(0)[0].Text, "01. Song — Band");
  EXPECT_EQ(pages.pages[1].Time, kNowPlayingTicks);
  EXPECT_TRUE(pages.LinesOf(1).empty());

  // A long label is cut with "…" within the columns, never inside a character; control
  // characters go.
  NowPlayingPages("01. " + std::string(60, 'x') + "\n", pages);
  EXPECT_LE(text::DisplayWidth(pages.LinesOf(0)[0].Text), kNowPlayingColumns);
  // "…" takes three bytes in UTF-8, hence the last three.
  EXPECT_EQ(pages.LinesOf(0)[0].Text.substr(pages.LinesOf(0)[0].Text.size() - 3), "…");
  NowPlayingPages("01. " + std::string(30, 'x') + "曲名曲名曲名曲名", pages);
  const std::string& cut = pages.LinesOf(0)[0].Text;
  EXPECT_LE(text::DisplayWidth(cut), kNowPlayingColumns);
  EXPECT_EQ(text::Utf8ToUtf32(cut).find(U'\uFFFD'), std::u32string::npos);
  NowPlayingPages("01.\tA\x01", pages);
  EXPECT_EQ(pages.LinesOf(0)[0].Text, "01.A");
}

}  // namespace
}  // namespace brisalto::subtitle
