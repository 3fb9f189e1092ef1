// Covers on the screen: an album whose tracks find their pictures in every way there is (an
// image named like the track, a cover embedded in a FLAC file, the folder's cover image)
// and one track without any, authored with --pictures at 4:3, at 16:9 with subtitles and
// gapless. libdvdnav plays every chapter with its audio bit for bit; ffmpeg decodes each
// chapter's first picture, which shows its cover's colour in the frame at the cover's
// display aspect, black beside it. Images that cannot be used are refused, or skipped to
// the next source with a warning.
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::TempDir;
using Bytes = std::vector<uint8_t>;

Bytes Content(size_t frames, double freq, uint32_t seed) {
  Bytes b(frames * 4);
  uint32_t noise = seed;
  for (size_t i = 0; i < frames * 2; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const double tone = 8000.0 * std::sin(2 * M_PI * freq * static_cast<double>(i / 2) / 48000);
    const auto v = static_cast<int16_t>(std::lround(tone) + static_cast<int>(noise >> 21) - 1024);
    PutLe16(b.data(), 2 * i, static_cast<uint16_t>(v));
  }
  return b;
}

void WriteWave(const std::string& path, const Bytes& data) {
  std::vector<int16_t> samples(data.size() / 2);
  std::memcpy(samples.data(), data.data(), data.size());
  testing::WriteBytes(path, testing::MakeWave(48000, 2, 16, samples));
}

bool Ffmpeg(const std::string& args) {
  return RunCommand("ffmpeg -nostdin -loglevel error -y " + args) == 0;
}

// An image of one colour with grain in it (so that it takes many video packs).
bool Image(const std::string& path, const char* colour, int w, int h) {
  return Ffmpeg("-f lavfi -i " +
                Quote(std::string("color=c=") + colour + ":s=" + std::to_string(w) + "x" +
                      std::to_string(h) + ",noise=alls=30:allf=t") +
                " -frames:v 1 " + Quote(path));
}

bool IsNav(const uint8_t* p) { return GetBe32(p, 14) == 0x000001BB; }
Bytes Lpcm(const uint8_t* p) {
  if (GetBe32(p, 14) != 0x000001BD || p[23 + p[22]] != 0xA0) return {};
  const size_t header = 23 + p[22] + 7;
  const size_t end = 20 + GetBe16(p, 18);
  Bytes out;
  for (size_t i = header; i + 1 < end && i + 1 < 2048; i += 2) {
    out.push_back(p[i + 1]);
    out.push_back(p[i]);
  }
  return out;
}

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// ffmpeg's first frame of `vob` as 720 × 480 RGB.
Bytes FirstFrame(const std::string& vob, const std::string& png) {
  if (!Ffmpeg("-i " + Quote(vob) + " -frames:v 1 " + Quote(png))) return {};
  std::string out;
  TempDir tmp;
  const std::string raw = tmp / "frame.rgb";
  if (!Ffmpeg("-i " + Quote(png) + " -f rawvideo -pix_fmt rgb24 " + Quote(raw))) return {};
  Bytes b = testing::ReadBytes(raw);
  return b.size() == 720u * 480 * 3 ? b : Bytes{};
}

Rgb Mean(const Bytes& f, int x0, int y0, int x1, int y1) {
  Rgb m;
  double n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &f[(static_cast<size_t>(y) * 720 + x) * 3];
      m.r += p[0], m.g += p[1], m.b += p[2], n += 1;
    }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

bool Black(const Rgb& c) { return c.r < 12 && c.g < 12 && c.b < 12; }

// The picture's extent in the frame: the first and last columns (and rows) not black.
struct Extent {
  int x0 = 720, x1 = -1, y0 = 480, y1 = -1;
};
Extent Lit(const Bytes& f) {
  Extent e;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 720; ++x) {
      const uint8_t* p = &f[(static_cast<size_t>(y) * 720 + x) * 3];
      if (p[0] + p[1] + p[2] > 90) {
        e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
        e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
      }
    }
  return e;
}

struct AuthorRun {
  std::string options;
  bool wide;
};

class CoverPictures : public ::testing::TestWithParam<AuthorRun> {
 protected:
  static void SetUpTestSuite() {
    album_ = new Album;
    album_->Make();
  }
  static void TearDownTestSuite() {
    delete album_;
    album_ = nullptr;
  }
  void SetUp() override {
    if (!album_->made) GTEST_SKIP() << "album not made: " << album_->error;
  }

  struct Album {
    TempDir home, dir;
    std::vector<Bytes> tracks;
    std::vector<std::string> paths;
    bool made = false;
    std::string error;

    void Make() {
      const std::string a = dir / "a/", b = dir / "b/";
      std::error_code ec;
      if (!std::filesystem::create_directories(a, ec) ||
          !std::filesystem::create_directories(b, ec)) {
        error = "folders";
        return;
      }
      const size_t frames[] = {150001, 96003, 120007, 70001};
      for (size_t i = 0; i < 4; ++i) tracks.push_back(Content(frames[i], 300 + 110 * i, 7 + i));
      paths = {a + "01 Red.wav", a + "02 Green.flac", a + "03 Blue.wav", b + "04 None.wav"};
      WriteWave(paths[0], tracks[0]);
      WriteWave(paths[2], tracks[2]);
      WriteWave(paths[3], tracks[3]);
      // A square red cover beside track 1, a green 3:2 one inside track 2's FLAC file, a
      // blue 2:3 portrait as the folder's cover; track 4's folder has none.
      const std::string green = dir / "green.png", wav2 = dir / "02.wav";
      WriteWave(wav2, tracks[1]);
      if (!Image(a + "01 Red.jpg", "red", 500, 500) || !Image(green, "green", 600, 400) ||
          !Image(a + "Cover.PNG", "blue", 400, 600) ||
          !Ffmpeg("-i " + Quote(wav2) + " -i " + Quote(green) +
                  " -map 0:a -map 1:v -c:a flac -c:v png -disposition:v attached_pic " +
                  Quote(paths[1]))) {
        error = "ffmpeg could not make the sources";
        return;
      }
      testing::WriteText(a + "01 Red.atr", "@START\n@TIME 0.1\nRED\n@TIME 3.0\n");
      made = true;
    }
    std::string Cli() const {
      return "BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI);
    }
  };
  static Album* album_;
};

CoverPictures::Album* CoverPictures::album_ = nullptr;

TEST_P(CoverPictures, EveryChapterPlaysBitExactAndShowsItsCoverAtItsAspect) {
  const AuthorRun& run = GetParam();
  TempDir out;
  const std::string video_ts = out / "VIDEO_TS/";
  std::string args;
  for (const std::string& p : album_->paths) args += " " + Quote(p);
  std::string err;
  ASSERT_EQ(RunCommand(album_->Cli() + " author --yes --import --pictures " + run.options + " -o " +
                           Quote(video_ts) + args,
                       nullptr, &err),
            0)
      << err;
  const bool gapless = run.options.find("--gapless") != std::string::npos;

  // libdvdnav plays the title from its start: every track's samples, in order.
  dvdnav_t* nav = nullptr;
  ASSERT_EQ(dvdnav_open(&nav, video_ts.c_str()), DVDNAV_STATUS_OK);
  ASSERT_EQ(dvdnav_title_play(nav, 1), DVDNAV_STATUS_OK);
  Bytes played;
  std::vector<uint8_t> buf(DVD_VIDEO_LB_LEN);
  int last_part = 0;
  bool stopped = false;
  for (long blocks = 0; blocks < 200000 && !stopped; ++blocks) {
    int event = 0, len = 0;
    ASSERT_EQ(dvdnav_get_next_block(nav, buf.data(), &event, &len), DVDNAV_STATUS_OK);
    if (event == DVDNAV_BLOCK_OK) {
      const Bytes a = Lpcm(buf.data());
      played.insert(played.end(), a.begin(), a.end());
      int title = 0, part = 0;
      if (dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK)
        last_part = std::max(last_part, part);
    } else if (event == DVDNAV_STOP) {
      stopped = true;
    } else if (event == DVDNAV_STILL_FRAME) {
      dvdnav_still_skip(nav);
    } else if (event == DVDNAV_WAIT) {
      dvdnav_wait_skip(nav);
    } else if (event == DVDNAV_VTS_CHANGE && last_part == 4) {
      stopped = true;  // back to the menu domain after the title
    }
  }
  dvdnav_close(nav);
  EXPECT_EQ(last_part, 4);
  size_t at = 0;
  for (size_t t = 0; t < 4; ++t) {
    const Bytes& want = album_->tracks[t];
    // Silence closes a track's last VOBU (not in a gapless title).
    while (!gapless && at < played.size() && played[at] == 0 && t > 0) ++at;
    ASSERT_LE(at + want.size(), played.size()) << "track " << t + 1;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), played.begin() + static_cast<long>(at)))
        << "track " << t + 1 << " at byte " << at;
    at += want.size();
  }

  // Each chapter's first VOBU, cut out at its NAV pack, decodes to its picture.
  const Bytes vob = testing::ReadBytes(video_ts + "VTS_01_1.VOB");
  std::vector<size_t> chapters;
  for (size_t s = 0; s * 2048 < vob.size(); ++s) {
    const uint8_t* p = vob.data() + s * 2048;
    if (IsNav(p) && GetBe16(p, 0x7F0) == 0x5AA5) chapters.push_back(s);
  }
  ASSERT_EQ(chapters.size(), 4u);
  chapters.push_back(vob.size() / 2048);
  struct Want {
    Rgb colour;
    double aspect;  // display width over height; 0: black
  };
  // A gapless title shows its first track's picture for the whole title.
  const Want wants[4] = {{{255, 0, 0}, 1.0},
                         gapless ? Want{{}, -1} : Want{{0, 128, 0}, 1.5},
                         gapless ? Want{{}, -1} : Want{{0, 0, 255}, 2.0 / 3.0},
                         gapless ? Want{{}, -1} : Want{{}, 0}};
  const std::string shots = std::getenv("BRISALTO_SHOTS") ? std::getenv("BRISALTO_SHOTS") : "";
  for (size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE("chapter " + std::to_string(c + 1));
    const Want& w = wants[c];
    const uint8_t* first_nav = vob.data() + chapters[c] * 2048;
    const bool picture_here = GetBe32(vob.data() + (chapters[c] + 1) * 2048, 14) == 0x000001E0;
    if (w.aspect < 0) {
      EXPECT_FALSE(picture_here) << "a gapless title's later chapters hold no picture";
      continue;
    }
    ASSERT_TRUE(picture_here);
    EXPECT_EQ(GetBe32(first_nav, 0x413) > 3, w.aspect > 0) << "vobu_1stref_ea";
    TempDir tmp;
    const std::string cut = tmp / "chapter.vob";
    testing::WriteBytes(cut, Bytes(vob.begin() + static_cast<long>(chapters[c] * 2048),
                                   vob.begin() + static_cast<long>(chapters[c + 1] * 2048)));
    const std::string png = shots.empty() ? tmp / "frame.png"
                                          : shots + "/" + (run.wide ? "wide" : "std") +
                                                (gapless ? "_gapless" : "") + "_ch" +
                                                std::to_string(c + 1) + ".png";
    const Bytes f = FirstFrame(cut, png);
    ASSERT_FALSE(f.empty()) << "ffmpeg decodes no picture";
    if (w.aspect == 0) {
      EXPECT_TRUE(Black(Mean(f, 0, 0, 720, 480)));
      continue;
    }
    const Rgb mid = Mean(f, 320, 200, 400, 280);
    EXPECT_NEAR(mid.r, w.colour.r, 40);
    EXPECT_NEAR(mid.g, w.colour.g, 40);
    EXPECT_NEAR(mid.b, w.colour.b, 40);
    // The lit part of the frame has the cover's display aspect: frame pixels of 8:9 on
    // 4:3, 32:27 on 16:9.
    const Extent e = Lit(f);
    ASSERT_LT(e.x0, e.x1);
    const double pixel = run.wide ? 32.0 / 27.0 : 8.0 / 9.0;
    const double shown = (e.x1 - e.x0 + 1) * pixel / (e.y1 - e.y0 + 1);
    EXPECT_NEAR(shown, w.aspect, 0.03 * w.aspect);
    EXPECT_TRUE(e.x0 <= 2 || e.y0 <= 2) << "fills the frame one way";
    // Centred: the black is as wide on either side (nothing of the picture spills into it).
    EXPECT_NEAR(e.x0, 719 - e.x1, 2);  // placed on even columns and lines
    EXPECT_NEAR(e.y0, 479 - e.y1, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, CoverPictures,
                         ::testing::Values(AuthorRun{"--aspect 4:3", false},
                                           AuthorRun{"--aspect 16:9 --subtitles", true},
                                           AuthorRun{"--aspect 4:3 --gapless", false}));

// The title set's PGC palette as ffmpeg's dvdsub decoder takes it (16 RGB entries, comma
// separated), read with libdvdread: a bare VOB carries none, and without it the decoder
// guesses grey levels by code order.
std::string PaletteOf(const std::string& video_ts) {
  dvd_reader_t* dvd = DVDOpen(video_ts.c_str());
  if (!dvd) return {};
  ifo_handle_t* vts = ifoOpen(dvd, 1);
  std::string out;
  if (vts && vts->vts_pgcit && vts->vts_pgcit->nr_of_pgci_srp > 0) {
    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
    for (uint32_t e : pgc->palette) {
      const double y = 1.164 * (static_cast<int>((e >> 16) & 0xFF) - 16);
      const int cr = static_cast<int>((e >> 8) & 0xFF) - 128, cb = static_cast<int>(e & 0xFF) - 128;
      auto clip = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
      char rgb[8];
      std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", clip(y + 1.596 * cr),
                    clip(y - 0.813 * cr - 0.391 * cb), clip(y + 2.018 * cb));
      out += (out.empty() ? "" : ",") + std::string(rgb);
    }
  }
  if (vts) ifoClose(vts);
  DVDClose(dvd);
  return out;
}

// Captions over a cover: even with the opaque page background the track's picture stays
// in sight around the text, which is white inside a black outline (readable on a light
// cover too). ffmpeg overlays the first page on the picture with the disc's palette.
TEST(CoverCaptions, TheTextIsDrawnOverThePictureWithItsOutline) {
  TempDir home, dir, out;
  const std::string track = dir / "01 Song.wav";
  WriteWave(track, Content(48000 * 4, 440, 3));
  // A light grey 4:3 cover fills the 4:3 frame, so black near the text is its outline.
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i color=c=0xC8C8C8:s=640x480 -frames:v 1 " + Quote(dir / "01 Song.png")));
  testing::WriteText(dir / "01 Song.atr", "@START\n@TIME 0.1\nHELLO WORLD\n@TIME 3.0\n");
  const std::string video_ts = out / "VIDEO_TS/";
  std::string err;
  ASSERT_EQ(RunCommand("BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI) +
                           " author --yes --pictures --subtitles --subtitles-on "
                           "--subtitle-background 15 -o " +
                           Quote(video_ts) + " " + Quote(track),
                       nullptr, &err),
            0)
      << err;
  const std::string palette = PaletteOf(video_ts);
  ASSERT_FALSE(palette.empty());
  // The overlay's frames: the picture alone, then with the first page over it.
  const std::string shots = std::getenv("BRISALTO_SHOTS") ? std::getenv("BRISALTO_SHOTS") : "";
  const std::string png = shots.empty() ? out / "frame%d.png" : shots + "/caption_over_cover%d.png";
  ASSERT_TRUE(Ffmpeg("-palette " + palette + " -i " + Quote(video_ts + "VTS_01_1.VOB") +
                     " -filter_complex [0:v][0:s]overlay[v] -map [v] -frames:v 2 " + Quote(png)));
  const std::string second = png.substr(0, png.size() - 6) + "2.png";
  TempDir tmp;
  ASSERT_TRUE(
      Ffmpeg("-i " + Quote(second) + " -f rawvideo -pix_fmt rgb24 " + Quote(tmp / "f.rgb")));
  const Bytes f = testing::ReadBytes(tmp / "f.rgb");
  ASSERT_EQ(f.size(), 720u * 480 * 3);
  // Around the text (the page's upper left) white and black pixels; the picture's grey
  // everywhere else, never the page background's colour.
  int white = 0, black = 0, grey = 0, other = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 720; ++x) {
      const uint8_t* p = &f[(static_cast<size_t>(y) * 720 + x) * 3];
      const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
      const bool text_area = y < 120 && x < 360;
      if (hi - lo > 40) {
        ++other;
      } else if (text_area && lo > 230) {
        ++white;
      } else if (text_area && hi < 40) {
        ++black;
      } else if (std::abs(lo - 200) < 20 && std::abs(hi - 200) < 20) {
        ++grey;
      }
    }
  EXPECT_GT(white, 300) << "the text";
  EXPECT_GT(black, 300) << "its outline";
  EXPECT_GT(grey, 720 * 480 * 9 / 10) << "the picture around it";
  EXPECT_LT(other, 720 * 480 / 100) << "no coloured page background";
}

// An image that cannot be used: named with --picture it refuses the build before any
// VOB file, with the file and the reason; found beside a track it is skipped, with a
// warning line, for the next source (here the folder's cover).
TEST(CoverPictureFaults, RefusedOrSkippedWithTheReason) {
  TempDir home, dir;
  const std::string cli = "BRISALTO_HOME=" + Quote(home.path()) + " " + Quote(BRISALTO_CLI);
  const std::string good = dir / "good.jpg";
  ASSERT_TRUE(Image(good, "orange", 300, 300));
  const Bytes whole = testing::ReadBytes(good);
  struct Case {
    const char* name;
    const char* reason;  // empty: the image is used, and shows its colour
    Rgb colour;
  };
  const std::string gif = dir / "anim.gif", deep = dir / "deep.png", huge = dir / "huge.png";
  ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=160x120:d=1:r=5 " + Quote(gif)));
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i color=c=blue:s=300x200 -frames:v 1 -pix_fmt rgb48be " + Quote(deep)));
  // WebP still and animated; a CMYK JPEG (Adobe's inverted form, as ImageMagick writes it).
  ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=purple:s=300x300 -frames:v 1 -c:v libwebp " +
                     Quote(dir / "still.webp")));
  ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=160x120:d=1:r=5 -c:v libwebp_anim -loop 0 " +
                     Quote(dir / "anim.webp")));
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i color=c=0x3070C0:s=300x300 -frames:v 1 " + Quote(dir / "rgb.png")));
  ASSERT_EQ(RunCommand("\"$(command -v convert-im6.q16 || command -v convert)\" " +
                       Quote(dir / "rgb.png") + " -colorspace CMYK " + Quote(dir / "cmyk.jpg")),
            0)
      << "ImageMagick makes the CMYK JPEG";
  ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=gray:s=9000x600 -frames:v 1 " + Quote(huge)));
  testing::WriteBytes(dir / "cut.jpg", Bytes(whole.begin(), whole.begin() + whole.size() / 3));
  testing::WriteText(dir / "text.jpg", "not a picture\n");
  testing::WriteBytes(dir / "empty.png", Bytes{});
  const Case cases[] = {{"cut.jpg", "it is damaged or cut short", {}},
                        {"text.jpg", "it is not an image", {}},
                        {"empty.png", "it is not an image", {}},
                        {"anim.gif", "it is an animation", {}},
                        {"anim.webp", "it is an animation", {}},
                        {"huge.png", "it is too large: up to 64 MiB and 8192 pixels a side", {}},
                        {"missing.jpg", "it cannot be opened", {}},
                        {"deep.png", "", {0, 0, 255}},
                        {"still.webp", "", {128, 0, 128}},
                        {"cmyk.jpg", "", {48, 112, 192}}};
  std::vector<int16_t> tone(48000 * 2, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    const std::string track = work / "01 Song.wav";
    testing::WriteBytes(track, testing::MakeWave(48000, 2, 16, tone));
    const std::string image = dir / c.name;
    std::string out, err;
    const int rc = RunCommand(cli + " author --yes --lang en --picture " + Quote(image) + " -o " +
                                  Quote(work / "VIDEO_TS/") + " " + Quote(track),
                              &out, &err);
    if (*c.reason == 0) {
      EXPECT_EQ(rc, 0) << err;
      const Bytes f = FirstFrame(work / "VIDEO_TS/VTS_01_1.VOB", work / "used.png");
      ASSERT_FALSE(f.empty());
      const Rgb mid = Mean(f, 320, 200, 400, 280);
      EXPECT_NEAR(mid.r, c.colour.r, 12);
      EXPECT_NEAR(mid.g, c.colour.g, 12);
      EXPECT_NEAR(mid.b, c.colour.b, 12);
      continue;
    }
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find(image + " cannot be the still picture (" + c.reason + ")."),
              std::string::npos)
        << err;
    EXPECT_FALSE(testing::FileExists(work / "VIDEO_TS/VTS_01_1.VOB"));

    // The same image named like the track (a GIF is no such name): skipped for the
    // folder's cover.
    if (std::string(c.name) == "missing.jpg" || std::string(c.name) == "anim.gif") continue;
    const std::string ext = std::string(c.name).substr(std::string(c.name).rfind('.'));
    testing::WriteBytes(work / ("01 Song" + ext), testing::ReadBytes(image));
    testing::WriteBytes(work / "folder.jpg", whole);
    ASSERT_EQ(RunCommand(cli + " author --yes --lang en --pictures -o " +
                             Quote(work / "VIDEO_TS2/") + " " + Quote(track),
                         &out, &err),
              0)
        << err;
    EXPECT_NE(err.find("The picture of " + work / ("01 Song" + ext) + " is not used (" + c.reason +
                       "); the next one is tried."),
              std::string::npos)
        << err;
    const Bytes vob = testing::ReadBytes(work / "VIDEO_TS2/VTS_01_1.VOB");
    ASSERT_GT(vob.size(), 2048u * 8);
    EXPECT_GT(GetBe32(vob.data(), 0x413), 0u);
    const Bytes f = FirstFrame(work / "VIDEO_TS2/VTS_01_1.VOB", work / "f.png");
    ASSERT_FALSE(f.empty());
    const Rgb mid = Mean(f, 320, 200, 400, 280);
    EXPECT_GT(mid.r, 180) << "the folder's orange cover";
  }
}

}  // namespace
}  // namespace brisalto
