// Writes the seed corpus of every fuzz target into DIR/<target>/: small valid inputs
// made with the program's own writers (a built volume, the schedule generator, the
// settings writer) and the test builders, each behind the target's option bytes.
//   make_seeds DIR
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/author.h"
#include "app/settings_file.h"
#include "extract/iso_builder.h"
#include "extract/pack_builder.h"
#include "extract/vtsi_builder.h"
#include "platform/endian.h"
#include "platform/fs.h"
#include "support/build_harness.h"
#include "support/doubles.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"
#include "text/sjis.h"
#include "vob/schedule_gen.h"
#include "vob/template_builder.h"

using namespace brisalto;
using Bytes = std::vector<uint8_t>;

namespace {

// Root of the corpus. It must be set before the first Seed call, which joins it with "/" and the
// target's name; main fills it from its only argument.
std::string g_dir;

// Joins `options` and `payload` into one file, with nothing between them to mark the border. The
// number of option bytes must therefore equal what the target takes from the front: one too few
// and the first payload byte is read as an option. A name used twice for a target keeps only the
// later seed, since WriteFile truncates.
void Seed(const std::string& target, const std::string& name, const Bytes& options,
          const Bytes& payload) {
  std::filesystem::create_directories(g_dir + "/" + target);
  Bytes all = options;
  all.insert(all.end(), payload.begin(), payload.end());
  fuzz::WriteFile(g_dir + "/" + target + "/" + name, all);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Fills all channels from one running counter, so 64 stereo frames take 128 values. The cast wraps
// the ramp into both signs: i = 33 gives 32241, i = 34 gives 33218, which is stored as -32318.
Bytes Wave(uint32_t rate, size_t frames, uint16_t channels = 2, uint16_t bits = 16) {
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 977);
  return testing::MakeWave(rate, channels, bits, s);
}

void WaveSeeds() {
  const std::string t = "wave_probe_fuzz";
  Seed(t, "48k", {0, 0}, Wave(48000, 64));
  Seed(t, "441k", {0, 0}, Wave(44100, 600));
  Seed(t, "441k-type2", {8, 0}, Wave(44100, 300));
  Seed(t, "mono", {0, 0}, Wave(48000, 16, 1));
  Seed(t, "8bit", {0, 0}, Wave(48000, 16, 2, 8));
  Seed(t, "48k-at-limit", {2, 0}, Wave(48000, 16));
  Seed(t, "48k-past-limit", {5, 0}, Wave(48000, 16));
  Seed(t, "441k-4gib", {6, 0}, Wave(44100, 16));
  Seed(t, "48k-read-fault", {0, 6}, Wave(48000, 64));
  // A longer format chunk, then a "fact" chunk before the data.
  Bytes w = Wave(48000, 32);
  // The first 36 bytes are the RIFF header (12), the chunk header (8) and a 16-byte format body;
  // the data chunk starts right behind them. Setting the format size at offset 16 to 18 needs
  // exactly the two zero bytes pushed below, or a chunk walk would land in the wrong place.
  Bytes ext(w.begin(), w.begin() + 36);
  PutLe32(ext.data(), 16, 18);
  ext.push_back(0);
  ext.push_back(0);
  // A chunk with a 4-byte body holding 32, the frame count of `w`. It puts the data chunk at
  // offset 36 + 2 + 12 = 50 instead of 36, so a reader has to walk the chunks to find it.
  const uint8_t fact[] = {'f', 'a', 'c', 't', 4, 0, 0, 0, 32, 0, 0, 0};
  ext.insert(ext.end(), fact, fact + sizeof fact);
  ext.insert(ext.end(), w.begin() + 36, w.end());
  Seed(t, "fmt18-fact", {0, 0}, ext);
  // Ends right after the format chunk, so there is no data chunk at all.
  Seed(t, "head-only", {0, 0}, Bytes(w.begin(), w.begin() + 36));
}

void CueSeeds() {
  const std::string t = "cue_sheet_fuzz";
  // Two tracks share the first file and the third has its own. Track 2 also has a pregap: from
  // 03:58:70 to 04:00:00 is 80 frames, at 75 frames to the second.
  Seed(t, "album", {},
       Text("REM GENRE Live\r\nPERFORMER \"Band\"\r\nTITLE \"Live\"\r\nFILE \"a.flac\" WAVE\r\n"
            "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
            "  TRACK 02 AUDIO\r\n    INDEX 00 03:58:70\r\n    INDEX 01 04:00:00\r\n"
            "FILE \"b.wav\" WAVE\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:00:00\r\n"));
  // Frame numbers run from 0 to 74, so the 75 here is one past the range.
  Seed(t, "errors", {}, Text("FILE a.wav WAVE\nTRACK 1 AUDIO\nINDEX 01 00:00:75\n"));
}

void CaptionSeeds() {
  const std::string t = "caption_parser_fuzz";
  bool ok = false;
  const std::string sjis = text::Utf8ToCp932(
      "前置き\n@START\n@FONT=\"ＭＳ ゴシック\",24,4,1\n@COLOR 2\n@TIME 1.5\n字幕の一行目\n\n"
      "@POS 100, 400\n@TIME 2.0\n二ページ目\n@DIFF 3,1\n",
      &ok);
  Seed(t, "statements", {0}, Text(sjis));
  // Option byte 3 goes with CRLF line ends, trailing spaces, a bare "@" and text after @END.
  Seed(
      t, "diff", {3},
      Text("@START\r\n@TIME 1\r\nA\r\nB\r\n@TIME 2\r\n@DIFF 2,3,1\r\n@ADJUST -0.5\r\n@TIME 3.25\r\n"
           "@@ note\r\n@\r\nC   \r\n@END\r\nafter\r\n"));
  Seed(t, "errors", {0}, Text("@START\n@TIME 1\nA\n@TIME 1.2\n"));
  Seed(t, "font-errors", {1}, Text("@START\n@TIME 5\n@FONT \"x\",9\n"));
  Seed(t, "unknown", {7}, Text("@START\n@TIME 0\n@BOGUS\n"));
  // A line of 300 characters, then a doubled carriage return before the line feed, and a last line
  // without any line end.
  Seed(t, "long-line", {200}, Text("@START\n@TIME 0\n" + std::string(300, 'x') + "\r\r\nend"));
  Seed(t, "no-start", {0}, Text("@TIME 1\nA\n"));

  // Caption files saved in UTF-8, with and without the byte-order mark.
  const std::string u = "caption_text_fuzz";
  Seed(u, "utf8", {},
       Text("前置き\n@START\n@FONT=\"ＭＳ ゴシック\",24\n@TIME 1.5\n字幕の一行目\n"));
  // The "@" also ends the last hex escape. A hex digit straight after \xBF would be taken into the
  // escape and change the mark.
  Seed(u, "bom", {}, Text("\xEF\xBB\xBF@START\r\n@TIME 1\r\nｱｲｳ〜①\r\n@END é\r\n"));
  // "é" has no code in Shift-JIS, so this text cannot be carried over to that encoding unchanged.
  Seed(u, "not-shift-jis", {},
       Text("Café\n@START\n@TIME 1\n字幕\nRésumé " + std::string(300, 'x')));
  Seed(u, "shift-jis", {}, Text(sjis));
}

// Timed lyrics: option byte 0 bit 0 chooses SRT, bits 1-2 the place, bits 3-7 the size.
void LyricsSeeds() {
  const std::string t = "lyrics_parser_fuzz";
  Seed(t, "lrc", {0, 0},
       Text("[ti:Morning]\n[ar:Someone]\n[offset:+250]\n[00:12.50]First line\n"
            "[00:17.00][01:17.00]Twice, Café\n[00:20.00]\n"));
  // 2 | 8 * 13 is 106: bit 0 clear for LRC, place 1 in bits 1-2, size 13 in bits 3-7.
  Seed(t, "lrc-words", {2 | 8 * 13, 0},
       Text("\xEF\xBB\xBF[00:01.00]<00:01.00>Sung <00:01.60>word <00:02.10>by word\r\n"
            "[00:03.5]<00:03.70>Второй\r\n[00:03.50]two at one time\r\n"));
  Seed(t, "lrc-bad", {0, 0}, Text("[00:01.00]ok\n[0x:12]bad\n"));
  // Given as bytes because Text takes a std::string, and one made from a literal would stop at the
  // first zero, which in UTF-16 follows each ASCII character.
  Seed(t, "lrc-utf16", {6, 100}, {0xFF, 0xFE, '[', 0,   '0', 0,    '0',  0,    ':',  0,    '0',
                                  0,    '1',  0,   ']', 0,   0x2D, 0xD5, 0x5C, 0xAE, '\n', 0});
  Seed(t, "srt", {1, 0},
       Text("1\n00:00:00,700 --> 00:00:02,300\n<i>Первая</i>\n{\\an8}second line\n\n"
            "2\r\n00:00:02,400 --> 00:00:05,500 X1:10\r\n두 번째\r\n"));
  // The arrow has one dash too few.
  Seed(t, "srt-bad", {1, 0}, Text("1\n00:00:01,000 -> 00:00:02,000\nx\n"));
  Seed(t, "srt-arabic", {3, 0}, Text("1\n00:00:01,000 --> 00:00:02,000\nمرحبا 123\n"));
}

void SettingsSeeds() {
  const std::string t = "settings_file_fuzz";
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  Context ctx;
  ctx.project.ProgramFolder = scratch.Folder("seed-prog");
  app::SetDefaults(ctx, "/home/user/");
  const std::string path = scratch / "seed.dat";
  if (!app::WriteSettingsFile(ctx, path, "/home/user/")) abort();
  // Read now because the second write below goes to the same path; "short" and "read-fault" still
  // need the default bytes.
  Bytes defaults = testing::ReadBytes(path);
  Seed(t, "defaults", {0}, defaults);
  ctx.authoring.DC_CellIdCnt = 2;
  ctx.extraction.SplitMode = 2;
  ctx.extraction.SilenceLevelIndex = 99;
  ctx.project.OutputFolder = "/tmp/出力/";
  if (!app::WriteSettingsFile(ctx, path, "/home/user/")) abort();
  Seed(t, "changed", {0}, testing::ReadBytes(path));
  // Needs a settings file of at least 700 bytes; with a shorter one the end iterator would lie
  // outside the buffer.
  Seed(t, "short", {0}, Bytes(defaults.begin(), defaults.begin() + 700));
  Seed(t, "read-fault", {6}, defaults);
}

void ScheduleSeeds() {
  const std::string t = "schedule_fuzz";
  // The length is in audio bytes, counted in packs of 2008: 12 * 2008 = 24096. The seeds up to
  // "too-short" share this schedule and differ only in their option bytes.
  const Bytes s = vob::GenerateSchedule({12 * 2008, vob::ScheduleEnd::OneVobuMore});
  Seed(t, "12-packs", {0, 20, 0, 0}, s);
  Seed(t, "two-tracks-cells", {64 | 16, 8, 0, 0}, s);
  Seed(t, "split-files", {0, 24, 40, 0}, s);
  Seed(t, "441k-captions", {2 | 32, 12, 0, 0}, s);
  Seed(t, "two-titles", {128 | 8, 4, 0, 0}, s);
  // Two short tracks of one gapless title with captions: the second waits for VOBU 1.
  Seed(t, "gapless-two-tracks", {64 | 24 | 32, 20, 0, 0}, s);
  Seed(t, "too-short", {4, 60, 0, 0}, s);
  const Bytes e = vob::GenerateSchedule({3 * 2008, vob::ScheduleEnd::AtAudioEnd});
  Seed(t, "at-audio-end", {4, 6, 0, 0}, e);
  Seed(t, "write-fault", {0, 12, 0, 12}, e);
}

// Builds `vobus` VOBUs, with the last argument true for the first one only, then padding and one
// more navigation pack, so the template does not end on the last VOBU's own packs.
Bytes Template(int vobus, int audio, bool restart) {
  vob::testing::TemplateBuilder b;
  for (int v = 0; v < vobus; ++v) {
    // Both clock fields go back to 0 halfway. With four VOBUs that is before v = 2, while the v *
    // 26 argument carries on at 52.
    if (restart && v == vobus / 2) b.scr = 0, b.ext = 0;
    b.Vobu(audio, static_cast<uint32_t>(v * 26), v == 0);
  }
  b.Padding();
  b.Nav();
  return b.bytes;
}

void TemplateSeeds() {
  const Bytes small = Template(3, 4, false);
  Seed("template_probe_fuzz", "three-vobus", {0, 0}, small);
  Seed("template_probe_fuzz", "once", {2, 0}, small);
  Seed("template_probe_fuzz", "short", {1, 0}, small);
  // Put together pack by pack, unlike Template's output: two video packs, then two LPCM packs, and
  // no padding or closing navigation pack.
  vob::testing::TemplateBuilder b;
  b.Nav();
  b.Video(0);
  b.Video(600);
  b.Lpcm(16);
  b.Lpcm(10, 1500, 0xA1);
  Seed("template_probe_fuzz", "late-sequence", {0, 0}, b.bytes);

  const std::string t = "template_mux_fuzz";
  const Bytes tpl = Template(4, 4, true);
  Seed(t, "one-track", {0, 6, 0, 0, 0, 0}, tpl);
  Seed(t, "continued", {16, 10, 0x50, 0x00, 0, 0}, tpl);
  Seed(t, "cells-split", {4 | 8, 12, 0, 0, 9, 0}, tpl);
  Seed(t, "441k", {1 | 2, 5, 0, 0, 0, 0}, tpl);
  Seed(t, "too-long", {0, 40, 0, 0, 0, 0}, tpl);
}

// A small volume built by the program: its IFO for the reader, its VOB for the
// extraction.
void VolumeSeeds() {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  Context ctx;
  // Set on a Context of its own, since FreshContext would empty the schedule. It covers 200 packs
  // of audio, well above the 2 * 12 packs of the two tracks below.
  ctx.schedule.bytes = vob::GenerateSchedule({200 * 2008, vob::ScheduleEnd::OneVobuMore});
  platform::ScriptedPrompter prompter;
  fuzz::TrackSetup setup;
  setup.tracks = 2;
  setup.audio_bytes = 12 * 2008;
  fuzz::PrepareProject(ctx, prompter, setup);
  platform::NullProgress progress;
  if (app::Author(ctx, prompter, progress).outcome != app::BuildOutcome::Done) {
    std::fprintf(stderr, "make_seeds: the seed volume was not built\n");
    // exit still runs the destructors of static objects, so the scratch folder is removed; abort
    // would leave it behind.
    exit(1);
  }
  // Both files are copied into memory before Clear deletes the output folder; everything below
  // works from these copies.
  const Bytes ifo = testing::ReadBytes(ctx.project.OutputFolder + "VTS_01_0.IFO");
  const Bytes vob = testing::ReadBytes(ctx.project.OutputFolder + "VTS_01_1.VOB");
  scratch.Clear();

  const std::string t = "title_set_info_fuzz";
  Seed(t, "built", {1, 0}, ifo);
  Seed(t, "built-two-vobs", {3, 0}, ifo);
  // 0x81 is the option byte of "built" with the top bit added, over the same IFO.
  Seed(t, "built-lower-case", {0x81, 0}, ifo);
  Seed(t, "chains", {1, 0}, testing::MakeVtsi({{{1, 2, 0}, {10, 20}}, {{2, 1, 1}, {30, 40, 50}}}));

  const std::string x = "extraction_fuzz";
  // Flags, time index, interval index, chapter count, two sector bytes per chapter,
  // the second file's start, the fault.
  Seed(x, "cells", {0, 0, 0, 0, 0, 0, 0}, vob);
  // The option length grows with the chapter count: 4 bytes, 2 per chapter, 2 for the second
  // file's start and 1 for the fault. No chapters make 7 bytes, the two here make 11.
  Seed(x, "chapters", {1, 0, 0, 2, 0, 0, 0, 40, 0, 0, 0}, vob);
  Seed(x, "silence-two-files", {2 | 8 | 32 | 64, 0, 0, 0, 0, 30, 0}, vob);
  Seed(x, "downsample", {4 | 16, 0, 0, 0, 0, 0, 0}, Bytes(vob.begin(), vob.begin() + 30 * 2048));
  testing::Sectors s;
  s.push_back(testing::NavPack(1000, 0));
  s.push_back(testing::LpcmPack(1100, testing::PackSamples(0)));
  s.push_back(testing::NavPack(2000, 0));
  s.push_back(testing::Ac3Pack(2100));
  // The clock leaps from 2100 to 900000, so the packs after this one do not follow on from those
  // before.
  s.push_back(testing::NavPack(900000, 5));
  s.push_back(testing::LpcmPack(900100, testing::PackSamples(3000)));
  testing::LpcmOptions o;
  o.format = 0x11;
  s.push_back(testing::LpcmPack(900200, testing::PackSamples(3000), o));
  s.push_back(testing::VideoPack(900300));
  Bytes built;
  for (const auto& p : s) built.insert(built.end(), p.begin(), p.end());
  built.push_back(0xAB);  // a partial sector at the end
  Seed(x, "packs-yes", {2 | 16 | 8, 0x80, 0x7F, 0, 0, 0, 0}, built);
  Seed(x, "packs-no", {0, 9, 3, 0, 0, 0, 0}, built);
  // Coded streams: AC-3 and MPEG audio beside LPCM, chosen by number or auto (bits 3-6 of
  // the chapter count byte).
  testing::Sectors c;
  // Two MPEG-1 Layer II headers in filler. They state 224 kbit/s at 48 kHz, which makes a frame
  // 144 * 224000 / 48000 = 672 bytes, hence the second header at 672. At 1344, where a third would
  // be due, there is only filler.
  std::vector<uint8_t> frames(1800, 0x33);
  frames[0] = 0xFF, frames[1] = 0xFD, frames[2] = 0xB4, frames[3] = 0x04;
  frames[672] = 0xFF, frames[673] = 0xFD, frames[674] = 0xB4, frames[675] = 0x04;
  c.push_back(testing::NavPack(1000, 0));
  c.push_back(testing::CodedPack(1100, 0x80, std::vector<uint8_t>(1500, 0x0B), 1, 1));
  c.push_back(testing::MpegAudioPack(1200, 0xC0, frames));
  c.push_back(testing::LpcmPack(1300, testing::PackSamples(500)));
  c.push_back(testing::NavPack(2000, 0));
  // The earlier 0x80 pack ends in 0x0B and this one starts with 0x77, so the AC-3 sync word 0B 77
  // occurs only across the border between the two packs.
  c.push_back(testing::CodedPack(2100, 0x80, std::vector<uint8_t>(1500, 0x77), 1, 200));
  c.push_back(testing::MpegAudioPack(2200, 0xC0, frames));
  c.push_back(testing::CodedPack(2300, 0x89, std::vector<uint8_t>(900, 0x7F), 0, 0));
  c.push_back(testing::NavPack(3000, 0));
  c.push_back(testing::CodedPack(3100, 0x80, std::vector<uint8_t>(1500, 0x0B), 0, 0));
  Bytes coded;
  for (const auto& p : c) coded.insert(coded.end(), p.begin(), p.end());
  // The stream number is shifted past the low three bits, which stay 0 for no chapters; 15 << 3
  // below is the automatic choice.
  Seed(x, "stream-1-ac3", {16, 0, 0, 1 << 3, 0, 0, 0}, coded);
  Seed(x, "stream-2-mpeg", {16, 0, 0, 2 << 3, 0, 0, 0}, coded);
  Seed(x, "stream-4-dts-silence", {2 | 8, 0, 0, 4 << 3, 0, 0, 0}, coded);
  Seed(x, "stream-auto-downsample", {4 | 16, 0, 0, 15 << 3, 0, 0, 0}, coded);
  Seed(x, "flac-cells", {0, 0, 0, 0x80, 0, 0, 0}, vob);

  // The built volume as a disc image, and one whose names are in lower case.
  const std::string i = "iso_source_fuzz";
  // Dividing by 4096 before multiplying by 2048 keeps the cut on a sector border: 5 sectors are
  // split into 2 and 3. Plain size / 2 would cut the third sector in two.
  const auto half = vob.begin() + static_cast<long>(vob.size() / 4096 * 2048);
  const Bytes image = testing::MakeIso({{"VIDEO_TS.IFO;1", Bytes(2048, 0)},
                                        {"VTS_01_0.IFO;1", ifo},
                                        {"VTS_01_1.VOB;1", Bytes(vob.begin(), half)},
                                        {"VTS_01_2.VOB;1", Bytes(half, vob.end())}});
  Seed(i, "built", {1, 0}, image);
  Seed(i, "built-flac", {3, 0}, image);
  // These names lack the ";1" version suffix as well, and the folder name is in lower case too.
  Seed(i, "lower-case", {0, 0},
       testing::MakeIso({{"vts_01_0.ifo", ifo}, {"vts_01_1.vob", Bytes(2048, 0)}}, "video_ts"));
  Seed(i, "read-fault", {1, 6}, image);
  // 0x80 | 15 << 3 is 248, since the shift binds tighter: the bit used by "flac-cells" plus the
  // automatic stream.
  Seed(x, "flac-downsample", {4 | 16, 0, 0, 0x80 | 15 << 3, 0, 0, 0}, built);
}

}  // namespace

// LOGO.BMP files: the full picture, 16 colours used, and rows cut short.
void LogoSeeds() {
  // Makes an 8-bit, 320 x 200 BMP: 54 bytes of headers, `entries` palette entries of 4 bytes, then
  // the pixels. `colours_used` only goes into the header, so it can differ from `entries`. 320 is
  // a multiple of 4, so rows need no padding and a full picture is 64000 bytes.
  auto bmp = [](uint32_t colours_used, size_t entries, size_t pixel_bytes) {
    Bytes b(54 + 4 * entries + pixel_bytes);
    b[0] = 'B';
    b[1] = 'M';
    PutLe32(b.data(), 2, static_cast<uint32_t>(b.size()));
    PutLe32(b.data(), 10, static_cast<uint32_t>(54 + 4 * entries));
    PutLe32(b.data(), 14, 40);
    PutLe32(b.data(), 18, 320);
    PutLe32(b.data(), 22, 200);
    PutLe16(b.data(), 26, 1);
    PutLe16(b.data(), 28, 8);
    PutLe32(b.data(), 46, colours_used);
    // Covers palette and pixels alike; the values wrap at 256.
    for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 13);
    return b;
  };
  // A colour count of 0 means the full 256 for an 8-bit BMP, which matches the 256 entries
  // written.
  Seed("logo_bmp_fuzz", "full", {0}, bmp(0, 256, 64000));
  // The pixel pattern runs through all byte values, so many pixels point past the 16 palette
  // entries.
  Seed("logo_bmp_fuzz", "sixteen-colours", {0}, bmp(16, 16, 64000));
  // 700 pixel bytes are two whole rows and 60 bytes of the third.
  Seed("logo_bmp_fuzz", "short-rows", {0}, bmp(256, 256, 700));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  g_dir = argv[1];
  // Deletes the given folder with everything in it, so seeds that are no longer written do not
  // linger. DIR must hold nothing else worth keeping.
  std::filesystem::remove_all(g_dir);
  WaveSeeds();
  CaptionSeeds();
  CueSeeds();
  LyricsSeeds();
  SettingsSeeds();
  ScheduleSeeds();
  TemplateSeeds();
  VolumeSeeds();
  LogoSeeds();
  std::printf("make_seeds: seed corpus in %s\n", g_dir.c_str());
  return 0;
}
