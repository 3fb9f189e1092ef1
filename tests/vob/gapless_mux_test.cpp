// Gapless titles: the tracks of a title multiplexed as one stream along one walk of the
// schedule, each track opening a seamless cell and a chapter at the VOBU boundary at or
// before its first sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "mux_support.h"
#include "vob/mux_title.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob::test {
namespace {

// The audio of the VOB in pack order, back in WAVE byte order.
std::vector<uint8_t> AudioOf(const std::vector<uint8_t>& vob) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at + kPackSize <= vob.size(); at += kPackSize) {
    const uint8_t* p = vob.data() + at;
    if (KindOf(p) != PackKind::Audio) continue;
    for (size_t i = lpcm::kPayload; i < kPackSize; i += 2) {
      out.push_back(p[i + 1]);
      out.push_back(p[i]);
    }
  }
  return out;
}

// Audio bytes of the VOB in the packs before pack `end`.
size_t AudioBefore(const std::vector<uint8_t>& vob, int end) {
  size_t n = 0;
  for (int i = 0; i < end; ++i)
    if (KindOf(vob.data() + static_cast<size_t>(i) * kPackSize) == PackKind::Audio)
      n += lpcm::kPayloadSize;
  return n;
}

class GaplessMux : public MuxTest {
 protected:
  void SetUp() override {
    MuxTest::SetUp();
    ctx.authoring.Gapless = true;
  }
  // Tracks of `sizes` bytes of distinct sample data, one title.
  std::vector<std::vector<uint8_t>> MakeTracks(const std::vector<size_t>& sizes) {
    std::vector<std::vector<uint8_t>> tracks;
    for (size_t i = 0; i < sizes.size(); ++i) {
      std::vector<uint8_t> d = PatternData(sizes[i] + 4096 * (i + 1));
      tracks.emplace_back(d.begin() + static_cast<long>(4096 * (i + 1)), d.end());
    }
    return tracks;
  }
};

TEST_F(GaplessMux, TracksFollowEachOtherAndEachOpensACellAtTheVobuOfItsFirstSample) {
  const PackLayout shape = LayoutOf(ctx.schedule.bytes);
  // The first audio pack of VOBU v, and the VOBU of audio pack k.
  const auto vstart = [&](int v) {
    return static_cast<size_t>(std::find(shape.audio_vobu.begin(), shape.audio_vobu.end(), v) -
                               shape.audio_vobu.begin());
  };
  const auto vobu_of = [&](size_t pack) { return shape.audio_vobu[pack]; };
  ASSERT_EQ(vstart(1), 87u);
  struct Case {
    const char* what;
    std::vector<size_t> sizes;
    // The VOBU whose NAV pack opens each track's cell: the one holding its first sample;
    // the one before when a later track starts in that VOBU too; the one after only where
    // neither is free.
    std::vector<int> cells;
  } cases[] = {
      {"odd lengths across chunks",
       {2008 * 150 + 100, 2008 * 95 + 1236, 2008 * 600 + 4},
       {0, vobu_of(150), vobu_of(245)}},
      {"a track ending on a VOBU boundary", {2008 * 87, 2008 * 90}, {0, 1}},
      {"a track shorter than the rest of its VOBU opens its cell a VOBU early",
       {2008 * (vstart(2) + 30), 2008 * (vstart(3) - vstart(2) - 35), 2008 * 90},
       {0, 1, 2}},
      {"a short track in the VOBU of the cell before: the next cell a VOBU late",
       {2008 * 100, 2008 * 10, 2008 * 90},
       {0, 1, 2}},
      {"an empty track", {2008 * 100, 0, 2008 * 50}, {0, 1, 2}},
      {"an empty last track", {2008 * 100, 0}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<size_t> starts;
    size_t at = 0;
    for (size_t size : c.sizes) {
      starts.push_back(at);
      at += size;
    }
    ResetProject();
    const auto tracks = MakeTracks(c.sizes);
    AddEntry(tracks);
    ASSERT_EQ(Run(), Code::Ok);
    const std::vector<uint8_t> vob = Vob(1);
    const TitleLayout& L = ctx.build.layouts[0];
    const VobuTable& vt = ctx.build.vobu;
    const int n = static_cast<int>(tracks.size());

    // The stream: the tracks back to back, no silence between them, then silence up to
    // a VOBU's end.
    std::vector<uint8_t> want;
    for (const auto& t : tracks) want.insert(want.end(), t.begin(), t.end());
    const std::vector<uint8_t> got = AudioOf(vob);
    ASSERT_GE(got.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(want.size()), got.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(AudioBefore(vob, Packs(vob)), got.size());

    // One cell and one chapter per track, at its VOBU boundary; the cells tile the title.
    ASSERT_EQ(L.PrgNum, n);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const Cell& cell = L.cells[static_cast<size_t>(i)];
      const uint8_t* nav = PackAt(vob, cell.StartIndex);
      ASSERT_EQ(KindOf(nav), PackKind::Nav);
      const int v =
          static_cast<int>(std::find(vt.VobuSector.begin(), vt.VobuSector.end(), cell.StartIndex) -
                           vt.VobuSector.begin());
      ASSERT_LT(v, vt.VobuCount);
      EXPECT_EQ(v, c.cells[static_cast<size_t>(i)]);
      const size_t start = starts[static_cast<size_t>(i)];
      if (v <= vobu_of(start / 2008)) {
        EXPECT_LE(AudioBefore(vob, cell.StartIndex), start);
      }
      EXPECT_EQ(cell.PrgChapterFlg, 1);
      EXPECT_EQ(cell.PrgTimeReset, i == 0 ? 2 : 0) << "seamless, no STC discontinuity";
      EXPECT_EQ(GetBe16(nav, nav::kChapterMark), 0x5AA5);
      EXPECT_EQ(BcdToFrames(ReadBcd(nav, nav::kPciCEltm)), 0u) << "cell elapsed time restarts";
      if (i > 0) {
        const Cell& prev = L.cells[static_cast<size_t>(i - 1)];
        EXPECT_EQ(prev.PackEndIndex, cell.StartIndex - 1);
        EXPECT_EQ(prev.EndIndex, vt.VobuSector[v - 1]);
        EXPECT_EQ(GetBe32(nav, nav::kVobu1stRefEa), 0u) << "no picture of its own";
        // A closed cell lasts from its NAV pack's clock to the next cell's.
        const int64_t ticks = static_cast<int64_t>(ReadScrBase(nav)) -
                              static_cast<int64_t>(ReadScrBase(PackAt(vob, prev.StartIndex)));
        EXPECT_EQ(prev.Time.seconds * 1000 + prev.Time.milliseconds, ticks / 90);
      }
      const int end = i + 1 < n ? L.cells[static_cast<size_t>(i + 1)].StartIndex : Packs(vob);
      for (int u = v; u < vt.VobuCount && vt.VobuSector[u] < end; ++u)
        EXPECT_EQ(vt.VobuCellNo[u], i + 1);
    }

    // One clock: SCRs rise over the whole title, only the first pack's is 0; the audio
    // packs' PTS and frame numbering run on.
    uint64_t prev_scr = 0;
    uint32_t audio = 0;
    for (int i = 0; i < Packs(vob); ++i) {
      const uint8_t* p = PackAt(vob, i);
      const uint64_t scr = static_cast<uint64_t>(ReadScrBase(p)) * 300 + ReadScrExt(p);
      if (i > 0) {
        EXPECT_GT(scr, prev_scr) << "pack " << i;
      }
      prev_scr = scr;
      if (KindOf(p) != PackKind::Audio) continue;
      EXPECT_EQ(ReadPts(p, lpcm::kPts), AudioPts(audio));
      const auto info = LpcmFrameInfo(audio);
      EXPECT_TRUE(std::equal(info.begin(), info.end(), p + lpcm::kFrameInfo));
      EXPECT_EQ(p[21], audio == 0 ? 0x81 : 0x80);
      ++audio;
    }
    for (int e = 0; e < ctx.build.tmap.TmapCount; ++e)
      EXPECT_EQ(ctx.build.tmap.entries[static_cast<size_t>(e)] & 0x80000000u, 0u);
    EXPECT_EQ(ctx.build.cursor.TrackIndex, n);
  }
}

TEST_F(GaplessMux, OneTrackIsTheSameTitleAsWithoutTheOption) {
  const auto tracks = MakeTracks({2008 * 300 + 44});
  AddEntry(tracks);
  ASSERT_EQ(Run(), Code::Ok);
  // A gapless title leaves its search information to the update pass.
  EXPECT_FALSE(ctx.build.VobuPointersFinal);
  ASSERT_EQ(UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                               ctx.vob_writer.max_file_sectors(), 0),
            PointersResult::Ok);
  const std::vector<uint8_t> on = Vob(1);
  const Cell on_cell = ctx.build.layouts[0].cells[0];
  ctx.authoring.Gapless = false;
  ASSERT_EQ(Run(), Code::Ok);
  EXPECT_TRUE(Vob(1) == on);
  const Cell& off_cell = ctx.build.layouts[0].cells[0];
  EXPECT_EQ(on_cell.Time.seconds, off_cell.Time.seconds);
  EXPECT_EQ(on_cell.Time.milliseconds, off_cell.Time.milliseconds);
}

TEST_F(GaplessMux, CellsAreNumberedAsCellsOfOneVobUnlessEveryVobComesFirst) {
  struct Case {
    int cell_id_cnt;
    bool own_vob;  // cell j in VOB j + 1 (else all in VOB 1 as cells 1, 2, …)
  } cases[] = {{0, true}, {1, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell_id_cnt);
    ResetProject();
    ctx.authoring.DC_CellIdCnt = c.cell_id_cnt;
    AddEntry(MakeTracks({2008 * 120, 2008 * 130, 2008 * 10}));
    ASSERT_EQ(Run(), Code::Ok);
    const std::vector<uint8_t> vob = Vob(1);
    const VobuTable& vt = ctx.build.vobu;
    const TitleLayout& L = ctx.build.layouts[0];
    ASSERT_EQ(L.PrgNum, 3);
    for (int v = 0; v < vt.VobuCount; ++v) {
      const int j = vt.VobuCellNo[v] - 1;
      const Cell& cell = L.cells[static_cast<size_t>(j)];
      EXPECT_EQ(cell.VobId, c.own_vob ? j + 1 : 1);
      EXPECT_EQ(cell.CellId, c.own_vob ? 1 : j + 1);
      const uint8_t* nav = PackAt(vob, vt.VobuSector[v]);
      EXPECT_EQ(GetBe16(nav, nav::kVobIdn), static_cast<uint32_t>(cell.VobId)) << v;
      EXPECT_EQ(nav[nav::kCellIdn], cell.CellId) << v;
    }
  }
}

// Without the pointer update each NAV pack leaves with its VOBU's end and its
// neighbours within the cell: a seamless cell boundary ends the search like any other.
TEST_F(GaplessMux, WithoutThePointerUpdateTheSearchStopsAtEveryCellBoundary) {
  ctx.authoring.DC_VobuPointer = 0;
  AddEntry(MakeTracks({2008 * 200 + 8, 2008 * 180 + 400, 2008 * 90}));
  ASSERT_EQ(Run(), Code::Ok);
  const std::vector<uint8_t> vob = Vob(1);
  const VobuTable& vt = ctx.build.vobu;
  ASSERT_EQ(ctx.build.layouts[0].PrgNum, 3);
  for (int j = 0; j < vt.VobuCount; ++j) {
    SCOPED_TRACE(j);
    const uint8_t* p = PackAt(vob, vt.VobuSector[j]);
    const auto d = [&](int a, int b) {
      return static_cast<uint32_t>(vt.VobuSector[b] - vt.VobuSector[a]) | sri::kBit31;
    };
    const bool next_in_cell = j + 1 < vt.VobuCount && vt.VobuCellNo[j + 1] == vt.VobuCellNo[j];
    const bool prev_in_cell = j > 0 && vt.VobuCellNo[j - 1] == vt.VobuCellNo[j];
    EXPECT_EQ(GetBe32(p, nav::kVobuEa),
              static_cast<uint32_t>(vt.VobuSector[j + 1] - vt.VobuSector[j] - 1));
    EXPECT_EQ(GetBe32(p, sri::kNextVobu), next_in_cell ? d(j, j + 1) : sri::kNone);
    EXPECT_EQ(GetBe32(p, sri::kPrevVobu), prev_in_cell ? d(j - 1, j) : sri::kNone);
    if (vt.VobuCellNo[j] > 1) {
      EXPECT_EQ(GetBe32(p, sri::kPrevVideo), sri::kNoVideo) << "no picture in a later cell";
    }
  }
}

TEST_F(GaplessMux, CaptionPagesAreTimedFromTheirTracksFirstSample) {
  const std::vector<size_t> sizes = {2008 * 150 + 100, 2008 * 95 + 1236, 2008 * 200};
  AddEntry(MakeTracks(sizes));
  FakeCaptions captions;
  // Every track: a page at its start and one 0.5 s into it.
  for (int i = 0; i < 3; ++i) captions.tracks.push_back({{0, 1}, {45000, 1}});
  ASSERT_EQ(Run(0, &captions), Code::Ok);
  EXPECT_EQ(captions.starts, 3);
  const std::vector<uint8_t> vob = Vob(1);

  // Each page follows the first audio pack, from the one holding its track's first
  // sample on, whose time is past the page's time counted from that sample.
  int page = 0;
  size_t start = 0;
  uint32_t audio = 0;  // audio packs so far
  for (int i = 0; i < Packs(vob); ++i) {
    const uint8_t* p = PackAt(vob, i);
    if (KindOf(p) == PackKind::Audio) ++audio;
    if (KindOf(p) != PackKind::Subtitle) continue;
    ASSERT_EQ(KindOf(PackAt(vob, i - 1)), PackKind::Audio) << "page " << page;
    EXPECT_EQ(ReadPts(p, lpcm::kPts), ReadPts(PackAt(vob, i - 1), lpcm::kPts));
    const size_t track = static_cast<size_t>(page / 2);
    if (page % 2 == 0 && track > 0) start += sizes[track - 1];
    const uint64_t due = (page % 2 ? 45000 : 0) + start / 4 * 90000 / 48000;
    uint32_t m = static_cast<uint32_t>(start / 2008);
    while (AudioPts(m) <= due) ++m;
    EXPECT_EQ(audio - 1, m) << "page " << page;
    ++page;
  }
  EXPECT_EQ(page, 6);
}

TEST_F(GaplessMux, DataMissingFromATrackIsAReadError) {
  const auto tracks = MakeTracks({2008 * 120, 2008 * 130});
  AddEntry(tracks);
  // The second file ends 1000 bytes before the data its header declares.
  const std::string second = dir / "track1.wav";
  std::vector<uint8_t> bytes = testing::ReadBytes(second);
  bytes.resize(bytes.size() - 1000);
  testing::WriteBytes(second, bytes);
  EXPECT_EQ(Run(), Code::WaveTooShort);

  // A track that cannot be opened gives the probe's code.
  ResetProject();
  AddEntry(MakeTracks({2008 * 120, 2008 * 130}));
  ASSERT_EQ(::unlink((dir / "track3.wav").c_str()), 0);
  EXPECT_EQ(Run(), Code::WaveCannotOpen);
}

}  // namespace
}  // namespace brisalto::vob::test
