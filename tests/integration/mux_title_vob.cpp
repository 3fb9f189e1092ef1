// A title set made by the audio title multiplexer and the VOBU pointer update, judged by
// real consumers: ffprobe and ffmpeg read the program stream, libdvdread parses the NAV
// packs.
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/context.h"
#include "platform/endian.h"
#include "support/test_support.h"
#include "vob/caption_source.h"
#include "vob/mux_title.h"
#include "vob/pack.h"
#include "vob/schedule_gen.h"
#include "vob/vobu_pointers.h"
#include "vob/vobu_sri.h"

namespace brisalto {
namespace {

using testing::Quote;
using testing::RunCommand;

// Sample bytes no two packs share: a small linear congruential generator.
std::vector<uint8_t> NoiseData(size_t bytes, uint32_t seed) {
  // The seed wraps modulo 2^32, which unsigned arithmetic defines, so a given seed gives the same
  // bytes on each run. The top byte is taken because the low bits of such a generator repeat after
  // short periods.
  std::vector<uint8_t> d(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    seed = seed * 1664525u + 1013904223u;
    d[i] = static_cast<uint8_t>(seed >> 24);
  }
  return d;
}

// Gets a header from MakeWave with no samples, then patches the two sizes it could not know: the
// RIFF size at offset 4 (36 + data, the file less its first 8 bytes) and the data size at 40. This
// relies on a plain 44-byte header.
std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> v = testing::MakeWave(48000, 2, 16, {});
  PutLe32(v.data(), 4, static_cast<uint32_t>(36 + data.size()));
  PutLe32(v.data(), 40, static_cast<uint32_t>(data.size()));
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// Runs the multiplexer in process, without the command line. Build must come first in a test: it
// leaves the finished VOB in `dir` and the VOBU table in `ctx.build.vobu`, and the tests compare
// the two.
class MuxedTitle : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.project.OutputFolder = dir.path();
    ctx.project.ProgramFolder = dir.path();
    ctx.schedule.bytes = vob::GenerateSchedule(vob::kBuiltInSchedule);
    ctx.build.EstimatedSectors = 1 << 30;
  }

  // Multiplexes the tracks as title 1 and updates its VOBU pointers.
  void Build(const std::vector<std::vector<uint8_t>>& tracks) {
    // The ASSERT macros return from the function they stand in, which is why Build is void and
    // reports nothing to its caller.
    std::vector<std::string> paths;
    for (size_t i = 0; i < tracks.size(); ++i) {
      std::string path = dir / ("track" + std::to_string(i) + ".wav");
      testing::WriteBytes(path, WaveFile(tracks[i]));
      paths.push_back(path);
    }
    // All the paths go into one entry, so the tracks share title 1 and one VOB file instead of
    // getting a title each.
    ASSERT_TRUE(ctx.project.AddEntry(paths, false));
    ASSERT_EQ(FormTitles(ctx.project, ctx.build.titles), TitleFormResult::Ok);
    ctx.build.cursor.StartTitle();
    ASSERT_EQ(ctx.vob_writer.Start(ctx.io, ctx.project.OutputFolder, 1), vob::kVobOk);
    vob::NoCaptions none;
    ASSERT_EQ(vob::MuxTitle(ctx.title_job(), 0, none), Code::Ok);
    // The writer has to finish first: the pointer update is given the folder, not the writer, and
    // works on the files there.
    ASSERT_EQ(ctx.vob_writer.Finish(), vob::kVobOk);
    ASSERT_EQ(vob::UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                                      ctx.vob_writer.max_file_sectors(), 0),
              vob::PointersResult::Ok);
  }

  std::string vob_path() const { return dir / "VTS_01_1.VOB"; }

  testing::TempDir dir;
  Context ctx;
};

// ffprobe's streams as key=value maps.
std::vector<std::map<std::string, std::string>> ProbeStreams(const std::string& path) {
  // Keys seen before the first [STREAM] are dropped, and a line is split at its first '=', so a
  // value may hold further ones. The closing [/STREAM] has no '=' and is passed over.
  std::string out, err;
  int rc = RunCommand("ffprobe -v error -show_streams " + Quote(path), &out, &err);
  EXPECT_EQ(rc, 0) << err;
  std::vector<std::map<std::string, std::string>> streams;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "[STREAM]") {
      streams.emplace_back();
    } else if (!streams.empty() && line.find('=') != std::string::npos) {
      size_t eq = line.find('=');
      streams.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return streams;
}

TEST_F(MuxedTitle, FfmpegSeesThePictureAndDecodesTheAudioBitForBit) {
  // Two chunks and a bit: about 5.4 seconds.
  std::vector<uint8_t> data = NoiseData(vob::kChunkBytes * 2 + 12345 * 4, 7);
  Build({data});

  // One picture and one audio stream (ffprobe may list the NAV packets as data too).
  std::map<std::string, std::string> v, a;
  int videos = 0, audios = 0;
  // Taken by non-const reference because operator[] inserts an empty value for a missing key. The
  // counts show whether a later stream has overwritten `v` or `a`.
  for (auto& st : ProbeStreams(vob_path())) {
    if (st["codec_type"] == "video") v = st, ++videos;
    if (st["codec_type"] == "audio") a = st, ++audios;
  }
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(audios, 1);
  EXPECT_EQ(v["codec_type"], "video");
  EXPECT_EQ(v["codec_name"], "mpeg2video");
  EXPECT_EQ(v["width"], "720");
  EXPECT_EQ(v["height"], "480");
  EXPECT_EQ(a["codec_type"], "audio");
  EXPECT_EQ(a["codec_name"], "pcm_dvd");
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], "2");

  // The audio: the WAVE samples, then only the silence that completes the last VOBU.
  std::string raw = dir / "audio.raw";
  std::string err;
  // DVD PCM is big-endian; asking for s16le puts the samples back in the WAVE file's byte order.
  // The raw format has no header, so the file's size is the sample byte count.
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -i " + Quote(vob_path()) +
                           " -map 0:a:0 -f s16le -acodec pcm_s16le " + Quote(raw),
                       nullptr, &err),
            0)
      << err;
  std::vector<uint8_t> decoded = testing::ReadBytes(raw);
  // Has to stop the test on failure, since std::equal below reads data.size() bytes of `decoded`.
  ASSERT_GE(decoded.size(), data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), decoded.begin())) << "the samples bit for bit";
  size_t tail = decoded.size() - data.size();
  EXPECT_TRUE(
      std::all_of(decoded.begin() + data.size(), decoded.end(), [](uint8_t b) { return b == 0; }));
  // 84 packs of 2008 bytes are 168,672 bytes, about 0.88 s at 192,000 bytes a second.
  EXPECT_LT(tail, 84u * 2008) << "less than one VOBU of silence";
  int audio_packs = 0;
  std::vector<uint8_t> vob = testing::ReadBytes(vob_path());
  // Byte 17 is the stream id after the 14-byte pack header (0xBD, private stream 1); byte 33 is
  // the substream id, 0xA0 for the first PCM stream. With 7 bytes of audio header from there,
  // samples start at 40, leaving 2048 - 40 = 2008.
  for (size_t off = 0; off + vob::kPackSize <= vob.size(); off += vob::kPackSize)
    if (vob[off + 17] == 0xBD && vob[off + 33] == 0xA0) ++audio_packs;
  EXPECT_EQ(decoded.size(), static_cast<size_t>(audio_packs) * 2008) << "no sample lost or added";

  // The first picture is black.
  std::string yuv = dir / "frame.yuv";
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -i " + Quote(vob_path()) +
                           " -map 0:v:0 -frames:v 1 -f rawvideo -pix_fmt yuv420p " + Quote(yuv),
                       nullptr, &err),
            0)
      << err;
  std::vector<uint8_t> frame = testing::ReadBytes(yuv);
  // In yuv420p a full luma plane is followed by two quarter-size chroma planes: 345,600 + 2 *
  // 86,400 = 518,400 bytes.
  ASSERT_EQ(frame.size(), 720u * 480 * 3 / 2);
  const size_t luma = 720 * 480;
  // Video-range black is luma 16 with both chroma planes at the neutral 128.
  EXPECT_TRUE(std::all_of(frame.begin(), frame.begin() + luma, [](uint8_t y) { return y == 16; }));
  EXPECT_TRUE(std::all_of(frame.begin() + luma, frame.end(), [](uint8_t c) { return c == 128; }));
}

TEST_F(MuxedTitle, LibdvdreadReadsBackTheNavPacks) {
  // Four seconds, then three seconds and 999 bytes: the second track ends inside a 4-byte sample
  // frame.
  Build({NoiseData(192000 * 4, 1), NoiseData(192000 * 3 + 999, 2)});
  std::vector<uint8_t> vob = testing::ReadBytes(vob_path());
  const VobuTable& vt = ctx.build.vobu;
  ASSERT_GT(vt.VobuCount, 8);
  // The table holds one entry more than there are VOBUs, the end of the file, so VobuSector[j + 1]
  // below is valid for the last VOBU too.
  ASSERT_EQ(static_cast<size_t>(vt.VobuSector[vt.VobuCount]) * vob::kPackSize, vob.size());

  std::vector<uint32_t> times;
  for (int j = 0; j < vt.VobuCount; ++j)
    times.push_back(vob::ReadScrBase30(vob.data() + static_cast<size_t>(vt.VobuSector[j]) * 2048));
  // The view only points into `vt` and `times`, so both must stay unchanged while it is used.
  // Clock values come from the file itself, and all of them are marked known.
  vob::VobuLayoutView view;
  view.sector = vt.VobuSector.data();
  view.cell = vt.VobuCellNo.data();
  view.count = vt.VobuCount;
  view.last_video = vt.LastVideoVobu;
  view.time = times.data();
  view.time_slots = times.size();
  view.first_known = 0;
  view.last_known = vt.VobuCount - 1;

  for (int j = 0; j < vt.VobuCount; ++j) {
    SCOPED_TRACE(j);
    uint8_t* p = vob.data() + static_cast<size_t>(vt.VobuSector[j]) * vob::kPackSize;
    pci_t pci;
    dsi_t dsi;
    // Both offsets lie just past the substream id byte of their packet, where libdvdread's parsers
    // expect the data to begin.
    navRead_PCI(&pci, p + 0x2D);
    navRead_DSI(&dsi, p + 0x407);
    const uint32_t s = static_cast<uint32_t>(vt.VobuSector[j]);
    EXPECT_EQ(pci.pci_gi.nv_pck_lbn, s);
    EXPECT_EQ(dsi.dsi_gi.nv_pck_lbn, s);
    // The end address is relative to the NAV pack and names the last sector: a VOBU at 100 with
    // the next at 150 gives 49.
    EXPECT_EQ(dsi.dsi_gi.vobu_ea, static_cast<uint32_t>(vt.VobuSector[j + 1]) - s - 1);
    EXPECT_EQ(dsi.dsi_gi.nv_pck_scr, vob::ReadScrBase(p));
    // Cell numbering by VOB (DC_CellIdCnt 2): one VOB per track, one cell in each.
    EXPECT_EQ(dsi.dsi_gi.vobu_vob_idn, vt.VobuCellNo[j]);
    EXPECT_EQ(dsi.dsi_gi.vobu_c_idn, 1);

    vob::VobuSri want = vob::ComputeVobuSri(view, j);
    EXPECT_EQ(dsi.vobu_sri.next_vobu, want.next_vobu);
    EXPECT_EQ(dsi.vobu_sri.prev_vobu, want.prev_vobu);
    EXPECT_EQ(dsi.vobu_sri.next_video, want.next_video);
    EXPECT_EQ(dsi.vobu_sri.prev_video, want.prev_video);
    for (int k = 0; k < vob::kSriDistances; ++k) {
      // On disc the forward table runs from 120 s down to 0.5 s.
      EXPECT_EQ(dsi.vobu_sri.fwda[vob::kSriDistances - 1 - k], want.fwda[k]) << k;
      // The backward table runs from near to far on disc as well, so its index is not reversed.
      EXPECT_EQ(dsi.vobu_sri.bwda[k], want.bwda[k]) << k;
    }
    // One wrong VOBU tends to mean many, so the test ends after reporting all mismatches of the
    // first.
    if (HasFailure()) return;
  }
  // The cell boundary as a player sees it.
  int second = 0;
  while (vt.VobuCellNo[second] != 2) ++second;
  // `second` is now the first VOBU of cell 2, and the one before it the last of cell 1. Neither
  // may point across the boundary, although their sectors adjoin in the file.
  dsi_t dsi;
  navRead_DSI(&dsi, vob.data() + static_cast<size_t>(vt.VobuSector[second - 1]) * 2048 + 0x407);
  EXPECT_EQ(dsi.vobu_sri.next_vobu, vob::sri::kNone);
  navRead_DSI(&dsi, vob.data() + static_cast<size_t>(vt.VobuSector[second]) * 2048 + 0x407);
  EXPECT_EQ(dsi.vobu_sri.prev_vobu, vob::sri::kNone);
  // The low six bits hold the frame count in BCD; the top two, masked off, hold the frame rate
  // code.
  EXPECT_EQ(dsi.dsi_gi.c_eltm.frame_u & 0x3F, 0) << "the second cell's clock starts at 0";
}

}  // namespace
}  // namespace brisalto
