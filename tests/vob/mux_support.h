// Shared by the multiplexer and VOBU pointer tests: a small schedule in the real byte
// format with the real timing rules (audio PTS and target SCRs, NAV placement, 26-frame
// VOBUs), a fixture that lays out a project and runs MuxTitle on it, and pack readers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/context.h"
#include "platform/endian.h"
#include "support/test_support.h"
#include "vob/caption_source.h"
#include "vob/mux_title.h"
#include "vob/pack.h"
#include "vob/schedule.h"
#include "vob/schedule_gen.h"
#include "vob/still_picture.h"
#include "vob/vobu_pointers.h"

namespace brisalto::vob::test {

inline uint32_t AudioPts(uint32_t n) { return 5400 + 150 * ((2008 * n + 319) / 320); }
inline uint32_t VobuStartPtm(int v) { return v == 0 ? 5400 : 86481 + 78078 * (v - 1); }

// The program's schedule for `audio_packs` packs of audio: the VOBUs they fall into and,
// with OneVobuMore, the NAV entry after them (and one more VOBU).
inline std::vector<uint8_t> MakeSchedule(int audio_packs,
                                         ScheduleEnd end = ScheduleEnd::OneVobuMore) {
  return GenerateSchedule({static_cast<uint64_t>(audio_packs) * 2008, end});
}

// Where the schedule's packs fall: the stream position of every NAV pack and the VOBU
// of every audio pack.
struct PackLayout {
  std::vector<int> nav_pack;
  std::vector<int> audio_vobu;
  std::vector<std::vector<uint8_t>> nav_block;  // the 176 bytes of every NAV entry
  // Packs of a track of `audio` audio packs (at least 1): up to the next VOBU's NAV pack.
  int TrackPacks(int audio) const { return nav_pack[audio_vobu[audio - 1] + 1]; }
};

inline PackLayout LayoutOf(const std::vector<uint8_t>& schedule) {
  PackLayout s;
  ScheduleReader r(schedule);
  ScheduleEntry e;
  for (int pack = 0; r.Next(e); ++pack) {
    if (e.kind == EntryKind::FirstNav || e.kind == EntryKind::Nav) {
      s.nav_pack.push_back(pack);
      s.nav_block.emplace_back(e.nav_block, e.nav_block + nav::kScheduleBlockSize);
    }
    if (e.kind == EntryKind::Audio) s.audio_vobu.push_back(static_cast<int>(s.nav_pack.size()) - 1);
  }
  return s;
}

// WAVE file bytes with `data` as the sample data.
inline std::vector<uint8_t> WaveBytes(uint32_t rate, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> v = testing::MakeWave(rate, 2, 16, {});
  PutLe32(v.data(), 4, static_cast<uint32_t>(36 + data.size()));
  PutLe32(v.data(), 40, static_cast<uint32_t>(data.size()));
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// Sample bytes that differ from pack to pack: byte i is (i * 7 + i / 2008) & 0xFF.
inline std::vector<uint8_t> PatternData(size_t bytes) {
  std::vector<uint8_t> d(bytes);
  for (size_t i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>(i * 7 + i / 2008);
  return d;
}

// Caption pages handed in by the test: a start time and the number of packs per page.
class FakeCaptions : public CaptionSource {
 public:
  struct Page {
    uint32_t start;
    int packs;
  };
  std::vector<std::vector<Page>> tracks;  // pages per StartTrack call, in order
  int fail_start_at = -1;                 // StartTrack call that reports an invalid file
  int fail_page_at = -1;                  // TakeNextPage call that reports "too large"
  int starts = 0, takes = 0;

  Code StartTrack(int) override {
    int call = starts++;
    pages_ = call < static_cast<int>(tracks.size()) ? tracks[call] : std::vector<Page>{};
    next_ = 0;
    return call == fail_start_at ? kCaptionInvalid : kCaptionOk;
  }
  bool NextPageStart(uint32_t& start) const override {
    if (next_ >= pages_.size()) return false;
    start = pages_[next_].start;
    return true;
  }
  Code TakeNextPage(std::vector<Pack>& packs) override {
    int call = takes++;
    if (call == fail_page_at) return kCaptionTooLarge;
    for (int i = 0; i < pages_[next_].packs; ++i) packs.push_back(SubtitlePack(call, i));
    ++next_;
    return kCaptionOk;
  }
  // A subpicture pack, its SCR and PTS fields still zero.
  static Pack SubtitlePack(int page, int i) {
    Pack p{};
    const uint8_t head[] = {0x00, 0x00, 0x01, 0xBA, 0,    0,    0,    0,    0,    0,
                            0x00, 0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xBD, 0x07, 0xEC};
    std::memcpy(p.data(), head, sizeof head);
    PutBe16(p.data(), 100, static_cast<uint32_t>(i));
    p[102] = static_cast<uint8_t>(page);
    return p;
  }

 private:
  std::vector<Page> pages_;
  size_t next_ = 0;
};

enum class PackKind { Nav, Picture, Audio, Subtitle, Other };

inline PackKind KindOf(const uint8_t* p) {
  if (p[14] == 0 && p[15] == 0 && p[16] == 1) {
    if (p[17] == 0xBB) return PackKind::Nav;
    if (p[17] == 0xE0) return PackKind::Picture;
    if (p[17] == 0xBD) return p[33] == 0xA0 ? PackKind::Audio : PackKind::Subtitle;
  }
  return PackKind::Other;
}

class MuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.project.OutputFolder = dir.path();
    ctx.project.ProgramFolder = dir.path() + "prog/";
    ASSERT_EQ(::mkdir(ctx.project.ProgramFolder.c_str(), 0700), 0);
    ctx.schedule.bytes = MakeSchedule(1400);
    ctx.build.EstimatedSectors = 1 << 30;
  }

  // An empty project with the fixture's folders.
  void ResetProject() {
    ctx.project = Project{};
    ctx.project.OutputFolder = dir.path();
    ctx.project.ProgramFolder = dir.path() + "prog/";
  }

  // Adds a folder entry of WAVE tracks with the given sample data.
  void AddEntry(const std::vector<std::vector<uint8_t>>& tracks, bool title_start = false,
                uint32_t rate = 48000) {
    std::vector<std::string> paths;
    for (const auto& data : tracks) {
      std::string path = dir / ("track" + std::to_string(next_track_++) + ".wav");
      testing::WriteBytes(path, WaveBytes(rate, data));
      paths.push_back(path);
    }
    ASSERT_TRUE(ctx.project.AddEntry(paths, title_start));
  }

  // Runs MuxTitle for title t as the build driver would, and closes the last file.
  // `progress` (a silent one when null) sees the run.
  Code Run(int t = 0, CaptionSource* captions = nullptr, platform::Progress* progress = nullptr) {
    EXPECT_EQ(FormTitles(ctx.project, ctx.build.titles), TitleFormResult::Ok);
    ctx.build.cursor.StartTitle();
    ctx.build.cursor.TrackIndex = ctx.build.titles.FirstTrack(t);
    ctx.build.vobu.Clear();
    ctx.build.tmap.Clear();
    ctx.build.layouts[t].Clear();
    EXPECT_EQ(ctx.vob_writer.Start(ctx.io, ctx.project.OutputFolder, t + 1), kVobOk);
    NoCaptions none;
    platform::NullProgress silent;
    Code rc =
        MuxTitle(ctx.title_job(progress ? *progress : silent), t, captions ? *captions : none);
    if (rc == Code::Ok)
      EXPECT_EQ(ctx.vob_writer.Finish(), kVobOk);
    else
      ctx.vob_writer.Abandon();
    return rc;
  }

  // Runs the VOBU pointer update over title t as made: whether it left every byte of its
  // VOB files as the multiplexer wrote them.
  bool PointerUpdateChangesNothing(int t = 0) {
    std::vector<std::vector<uint8_t>> before;
    for (int m = 1; m <= ctx.vob_writer.file_no(); ++m) before.push_back(Vob(m, t));
    if (UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                           ctx.vob_writer.max_file_sectors(), t) != PointersResult::Ok)
      return false;
    for (int m = 1; m <= ctx.vob_writer.file_no(); ++m)
      if (Vob(m, t) != before[static_cast<size_t>(m - 1)]) return false;
    return true;
  }

  std::vector<uint8_t> Vob(int m, int t = 0) {
    return testing::ReadBytes(dir / VobFileName(t + 1, m));
  }
  static const uint8_t* PackAt(const std::vector<uint8_t>& vob, int i) {
    return vob.data() + static_cast<size_t>(i) * kPackSize;
  }
  static int Packs(const std::vector<uint8_t>& vob) {
    return static_cast<int>(vob.size() / kPackSize);
  }

  testing::TempDir dir;
  Context ctx;

 private:
  int next_track_ = 0;
};

}  // namespace brisalto::vob::test
