/*
 * Checks the path from the tags in an audio file to the names of a track, and from an album name
 * to the volume identifier of a disc image. The first test builds small WAVE files in memory,
 * writes them to a temporary folder and reads their INFO entries back. It then has ffmpeg tag one
 * plain WAVE file in several formats and expects the same three names from each. The second test
 * needs no files: it compares identifiers made from album strings and from a project's tracks.
 */
#include "audio/tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/iso_image.h"
#include "platform/endian.h"
#include "support/test_support.h"
#include "text/sjis.h"

namespace brisalto::audio {
namespace {

using testing::Quote;
using testing::TempDir;

// A WAVE file with a LIST/INFO chunk after its data, of the given (id, text) entries.
std::vector<uint8_t> WaveWithInfo(const std::vector<std::pair<std::string, std::string>>& info) {
  std::vector<uint8_t> w = testing::MakeWave(48000, 2, 16, std::vector<int16_t>(960, 0));
  std::vector<uint8_t> list = {'I', 'N', 'F', 'O'};
  for (const auto& [id, text] : info) {
    list.insert(list.end(), id.begin(), id.end());
    uint8_t len[4];
    // The length counts the closing NUL but not the pad byte: "Song" is stored as length 5
    // followed by 6 bytes, so the next entry starts at an even offset.
    PutLe32(len, 0, static_cast<uint32_t>(text.size() + 1));
    list.insert(list.end(), len, len + 4);
    list.insert(list.end(), text.begin(), text.end());
    list.push_back(0);
    if ((text.size() + 1) & 1) list.push_back(0);
  }
  const uint8_t head[] = {'L', 'I', 'S', 'T'};
  w.insert(w.end(), head, head + 4);
  uint8_t len[4];
  // This size covers the INFO mark and the entries with their padding, but not the 8 bytes of LIST
  // id and length.
  PutLe32(len, 0, static_cast<uint32_t>(list.size()));
  w.insert(w.end(), len, len + 4);
  w.insert(w.end(), list.begin(), list.end());
  // Must come after the last insert, since the RIFF size has to take in the appended chunk.
  PutLe32(w.data(), 4, static_cast<uint32_t>(w.size() - 8));
  return w;
}

TEST(Tags, EachFormsTagsGiveTheTrackNames) {
  TempDir dir;
  const std::string wav = dir / "plain.wav";
  testing::WriteBytes(wav,
                      testing::MakeWave(48000, 2, 16, testing::StereoSine(48000, 440, 0.2, 0.3)));
  EXPECT_TRUE(ReadTagNames(wav).empty()) << "no tags, no names";

  // RIFF INFO, read here: UTF-8 and Shift-JIS text, a truncated list left alone.
  testing::WriteBytes(
      dir / "info.wav",
      WaveWithInfo({{"INAM", "Song"}, {"IART", "Band"}, {"IPRD", "Album"}, {"ISFT", "x"}}));
  EXPECT_EQ(ReadTagNames(dir / "info.wav"), (TrackNames{"Song", "Band", "Album"}));
  testing::WriteBytes(dir / "sjis.wav", WaveWithInfo({{"INAM", text::Utf8ToCp932("曲名")}}));
  EXPECT_EQ(ReadRiffInfo(dir / "sjis.wav").title, "曲名");
  std::vector<uint8_t> cut = WaveWithInfo({{"INAM", "Song"}});
  // Takes off the pad byte, the NUL and the "g", so the stated lengths run past the end of the
  // file; the title must come back empty, not as "Son".
  cut.resize(cut.size() - 3);
  testing::WriteBytes(dir / "cut.wav", cut);
  EXPECT_TRUE(ReadRiffInfo(dir / "cut.wav").empty());

  // Placed after the hand-built cases so that they run without ffmpeg too; everything below needs
  // the files it makes.
  if (testing::RunCommand("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    const char* file;
    const char* codec;  // ffmpeg's options for the form
  };
  const Case cases[] = {
      {"vorbis.flac", ""},  // FLAC's Vorbis comments
      {"vorbis.ogg", "-c:a libvorbis"},
      {"id3.mp3", ""},          // ID3v2
      {"mp4.m4a", "-c:a aac"},  // MP4 atoms
      {"info.ffmpeg.wav", ""},  // ffmpeg writes RIFF INFO
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = dir / c.file;
    ASSERT_EQ(testing::RunCommand("ffmpeg -nostdin -v error -y -i " + Quote(wav) + " " + c.codec +
                                  " -metadata title=\"Ein Lied\" -metadata artist=\"Die Band\""
                                  " -metadata album=\"Das Album\" " +
                                  Quote(out)),
              0);
    EXPECT_EQ(ReadTagNames(out), (TrackNames{"Ein Lied", "Die Band", "Das Album"}));
  }
  // A cue sheet's names stay; its file's tags only fill in what it left out.
  TrackNames from_sheet{"Track One", "", ""};
  // Reuses the FLAC file from the loop's first case, whose title "Ein Lied" must not replace
  // "Track One".
  FillFromTags(dir / "vorbis.flac", from_sheet);
  EXPECT_EQ(from_sheet, (TrackNames{"Track One", "Die Band", "Das Album"}));
}

TEST(Tags, TheAlbumNamesTheImage) {
  // Runs of other characters become one underscore, with none left at either end, and the result
  // is cut to 32 characters. In the last case the cut falls just after the underscore, which is
  // then dropped, leaving 31. With nothing usable left, the fixed name stands in.
  const std::pair<std::string, std::string> cases[] = {
      {"Live at Home", "LIVE_AT_HOME"},
      {"  Kind of Blue (Remastered) ", "KIND_OF_BLUE_REMASTERED"},
      {"ライブ 2024", "2024"},
      {"ライブ", "BRISALTO"},
      {"", "BRISALTO"},
      {"A very long album title that goes on and on", "A_VERY_LONG_ALBUM_TITLE_THAT_GOE"},
      {"Thirty one characters exactly_ x", "THIRTY_ONE_CHARACTERS_EXACTLY_X"},
      {"abcdefghijklmnopqrstuvwxyz01234 x", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
  };
  for (const auto& [album, id] : cases) {
    EXPECT_EQ(app::VolumeIdOf(album), id) << album;
    EXPECT_TRUE(app::ValidVolumeId(app::VolumeIdOf(album)));
  }
  Project p;
  // The first track has an empty album, so the name has to come from the second.
  p.AddEntry({"/a.wav", "/b.wav"}, {TrackPart{{}, {"x", "y", ""}}, TrackPart{{}, {"", "", "Live"}}},
             false);
  EXPECT_EQ(app::ProjectVolumeId(p), "LIVE");
  EXPECT_EQ(app::ProjectVolumeId(Project{}), "BRISALTO");
}

}  // namespace
}  // namespace brisalto::audio
