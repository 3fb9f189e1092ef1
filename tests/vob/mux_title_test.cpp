#include "vob/mux_title.h"

#include <gtest/gtest.h>

#include "audio/resample.h"
#include "audio/wave.h"
#include "mux_support.h"
#include "support/doubles.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob::test {
namespace {

using testing::FileExists;

constexpr int kVobu0Packs = 91;  // NAV, 3 picture packs, 87 audio packs

// The 2008 sample bytes of audio pack `n` of `data` as they must appear in the pack:
// each 16-bit sample byte-swapped, zeros past the end of the data.
std::vector<uint8_t> ExpectedPayload(const std::vector<uint8_t>& data, size_t n) {
  std::vector<uint8_t> le(lpcm::kPayloadSize, 0);
  for (size_t i = 0; i < lpcm::kPayloadSize && n * 2008 + i < data.size(); ++i)
    le[i] = data[n * 2008 + i];
  std::vector<uint8_t> be(lpcm::kPayloadSize);
  for (size_t i = 0; i < lpcm::kPayloadSize; i += 2) {
    be[i] = le[i + 1];
    be[i + 1] = le[i];
  }
  return be;
}

std::vector<uint8_t> Payload(const uint8_t* pack) {
  return std::vector<uint8_t>(pack + lpcm::kPayload, pack + kPackSize);
}

// Checks every audio pack of a one-track title against the track data, and that the
// packs come in the schedule's order.
void ExpectTrackStream(const std::vector<uint8_t>& vob, const std::vector<uint8_t>& data,
                       int first_pack = 0, int end_pack = -1) {
  size_t n = 0;
  int packs = end_pack >= 0 ? end_pack : static_cast<int>(vob.size() / kPackSize);
  for (int i = first_pack; i < packs; ++i) {
    const uint8_t* p = vob.data() + static_cast<size_t>(i) * kPackSize;
    if (KindOf(p) != PackKind::Audio) continue;
    ASSERT_EQ(Payload(p), ExpectedPayload(data, n)) << "audio pack " << n;
    EXPECT_EQ(ReadPts(p, lpcm::kPts), AudioPts(static_cast<uint32_t>(n)));
    auto info = LpcmFrameInfo(static_cast<uint32_t>(n));
    EXPECT_TRUE(std::equal(info.begin(), info.end(), p + lpcm::kFrameInfo));
    EXPECT_EQ(p[21], n == 0 ? 0x81 : 0x80) << "first audio pack carries the P-STD extension";
    ++n;
  }
}

TEST_F(MuxTest, TrackOfExactlyVobuZeroIsNinetyOnePacks) {
  std::vector<uint8_t> data = PatternData(2008 * 87);
  AddEntry({data});
  ASSERT_EQ(Run(), Code::Ok);
  std::vector<uint8_t> vob = Vob(1);
  ASSERT_EQ(Packs(vob), kVobu0Packs);
  EXPECT_EQ(KindOf(PackAt(vob, 0)), PackKind::Nav);
  const std::array<Pack, 3> stills = StillPicturePacks();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(KindOf(PackAt(vob, i)), PackKind::Picture);
    // The still picture as the schedule carries it; only the SCR is the multiplexer's.
    const Pack& still = stills[i - 1];
    EXPECT_TRUE(std::equal(still.begin() + 10, still.end(), PackAt(vob, i) + 10));
    EXPECT_EQ(ReadScrBase(PackAt(vob, i)), kStillPackScr[i - 1] / 300);
  }
  for (int i = 4; i < kVobu0Packs; ++i) EXPECT_EQ(KindOf(PackAt(vob, i)), PackKind::Audio);
  ExpectTrackStream(vob, data);

  // One write for the chunk; the silent chunk that follows ends at once with no pack.
  EXPECT_EQ(ctx.io.Calls(platform::IoOp::Write), 1);
  EXPECT_EQ(ctx.build.vobu.VobuCount, 1);
  EXPECT_EQ(ctx.build.vobu.VobuSector[1], kVobu0Packs);
  EXPECT_EQ(ctx.build.vobu.LastVideoVobu, 0);
  EXPECT_EQ(ctx.build.layouts[0].PrgNum, 1);
  EXPECT_EQ(ctx.build.layouts[0].cells[0].StartIndex, 0);
  EXPECT_EQ(ctx.build.layouts[0].cells[0].PrgTimeReset, 2);
  EXPECT_EQ(ctx.build.layouts[0].cells[0].PrgChapterFlg, 1);
  EXPECT_EQ(ctx.build.layouts[0].TotalSize, kVobu0Packs * 2048.0);
  EXPECT_EQ(ctx.build.DoneSectors, kVobu0Packs);
  EXPECT_EQ(ctx.build.cursor.TrackIndex, 1);
  EXPECT_EQ(ctx.build.cursor.LastNavSector, 0);
  // The open cell runs to the SCR of its last pack.
  uint32_t last_scr = ReadScrBase(PackAt(vob, kVobu0Packs - 1));
  CellTime expect = CellTime::FromTicks(last_scr);
  EXPECT_EQ(ctx.build.cursor.RunningTime.seconds, expect.seconds);
  EXPECT_EQ(ctx.build.cursor.RunningTime.milliseconds, expect.milliseconds);
}

TEST_F(MuxTest, NavPackCarriesScheduleFieldsLbnMarksAndSchedulerBlock) {
  ctx.authoring.CaptionMode = 0;
  AddEntry({PatternData(2008 * 200)});
  ASSERT_EQ(Run(), Code::Ok);
  std::vector<uint8_t> vob = Vob(1);
  PackLayout shape = LayoutOf(ctx.schedule.bytes);
  ASSERT_GE(ctx.build.vobu.VobuCount, 3);
  for (int v = 0; v < ctx.build.vobu.VobuCount; ++v) {
    int s = ctx.build.vobu.VobuSector[v];
    EXPECT_EQ(s, shape.nav_pack[v]);
    const uint8_t* p = PackAt(vob, s);
    ASSERT_EQ(KindOf(p), PackKind::Nav);
    EXPECT_EQ(GetBe32(p, nav::kPciLbn), static_cast<uint32_t>(s));
    EXPECT_EQ(GetBe32(p, nav::kDsiLbn), static_cast<uint32_t>(s));
    EXPECT_EQ(GetBe32(p, nav::kVobuSPtm), VobuStartPtm(v));
    EXPECT_EQ(GetBe32(p, nav::kNvPckScr), ReadScrBase(p));
    EXPECT_EQ(GetBe32(p, nav::kVobuEa),
              static_cast<uint32_t>(shape.nav_pack[v + 1] - shape.nav_pack[v] - 1));
    BcdTime eltm = FramesToBcd((VobuStartPtm(v) - 5400) / 3003);
    EXPECT_TRUE(std::equal(eltm.begin(), eltm.end(), p + nav::kPciCEltm));
    EXPECT_TRUE(std::equal(eltm.begin(), eltm.end(), p + nav::kDsiCEltm));
    EXPECT_EQ(p[nav::kScheduleBlock], shape.nav_block[v][0]);
    EXPECT_TRUE(std::equal(shape.nav_block[v].begin() + (nav::kASynca - nav::kScheduleBlock),
                           shape.nav_block[v].end(), p + nav::kASynca))
        << "SYNCI as the schedule has it";
    EXPECT_EQ(GetBe16(p, nav::kNavMark), 0x6CC6);
    EXPECT_EQ(GetBe16(p, nav::kChapterMark), v == 0 ? 0x5AA5 : 0) << "only the chapter start";
    // Template bytes by position in the track.
    EXPECT_EQ(GetBe32(p, nav::kVobu1stRefEa), v == 0 ? 3u : 0u);
    EXPECT_EQ(GetBe32(p, nav::kVobuSeEPtm), v == 0 ? 8403u : 0u);
    EXPECT_EQ(ctx.build.vobu.VobuFileNo[v], 1);
    EXPECT_EQ(ctx.build.vobu.VobuCellNo[v], 1);
  }
}

TEST_F(MuxTest, OneByteTrackIsOneSoundingByteThenSilenceToTheEndOfVobuZero) {
  AddEntry({{0x7B}});
  ASSERT_EQ(Run(), Code::Ok);
  std::vector<uint8_t> vob = Vob(1);
  ASSERT_EQ(Packs(vob), kVobu0Packs);
  std::vector<uint8_t> first = Payload(PackAt(vob, 4));
  EXPECT_EQ(first[0], 0x00);
  EXPECT_EQ(first[1], 0x7B) << "the byte is the low half of a little-endian sample";
  EXPECT_TRUE(std::all_of(first.begin() + 2, first.end(), [](uint8_t b) { return b == 0; }));
  for (int i = 5; i < kVobu0Packs; ++i) {
    std::vector<uint8_t> pl = Payload(PackAt(vob, i));
    EXPECT_TRUE(std::all_of(pl.begin(), pl.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(MuxTest, EmptyTracksStillBecomeOneSilentVobuEachSoEveryChapterHasACell) {
  AddEntry({{}, {}});
  ASSERT_EQ(Run(), Code::Ok);
  std::vector<uint8_t> vob = Vob(1);
  ASSERT_EQ(Packs(vob), 2 * kVobu0Packs);
  EXPECT_EQ(ctx.build.layouts[0].PrgNum, 2);
  EXPECT_EQ(ctx.build.vobu.VobuCount, 2);
  EXPECT_EQ(ctx.build.layouts[0].cells[1].StartIndex, kVobu0Packs);
  ExpectTrackStream(vob, {}, 0, kVobu0Packs);
  ExpectTrackStream(vob, {}, kVobu0Packs);
}

// The track lengths that decide where a track ends: within a chunk, at a chunk's end,
// across chunks.
TEST_F(MuxTest, TrackEndsAtTheVobuBoundaryAfterItsAudio) {
  PackLayout shape = LayoutOf(ctx.schedule.bytes);
  struct Case {
    size_t bytes;
    int writes;  // one per chunk that produced packs
  } cases[] = {
      {2008 * 87 - 1, 1},       // VOBU 0 to its last byte: the silent chunk has no pack
      {2008 * 100 + 5, 2},      // a short chunk of 101 packs, then silence to VOBU 2
      {kChunkBytes, 2},         // one full chunk, then a silent chunk up to the next NAV
      {kChunkBytes * 2, 3},     // a multiple of the chunk size
      {kChunkBytes + 2008, 3},  // one pack into the second chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ResetProject();
    ctx.io = platform::Io{};
    std::vector<uint8_t> data = PatternData(c.bytes);
    AddEntry({data});
    ASSERT_EQ(Run(), Code::Ok);
    std::vector<uint8_t> vob = Vob(1);
    int audio = static_cast<int>((c.bytes + 2007) / 2008);
    EXPECT_EQ(Packs(vob), shape.TrackPacks(audio));
    EXPECT_EQ(ctx.io.Calls(platform::IoOp::Write), c.writes);
    EXPECT_EQ(ctx.build.layouts[0].TotalSize, Packs(vob) * 2048.0);
    ExpectTrackStream(vob, data);
  }
}

// With the VOBU pointer update on, a title whose packs the schedule alone places leaves
// the multiplexer with its final VOBU search information: the update pass run over it
// changes no byte. A track that does not keep to its planned layout (a WAVE shorter than
// its header says), or one with caption pages, leaves the title to the update pass.
TEST_F(MuxTest, PlannedTracksLeaveTheirNavPacksFinal) {
  const size_t vobu = 2008 * 87;  // about the audio of one VOBU
  struct Case {
    const char* name;
    std::vector<size_t> tracks;  // sample bytes of each track of the title
    uint32_t rate = 48000;
    int split = kMaxVobFileSectors;              // VOB file size limit in sectors
    size_t short_by = 0;                         // bytes cut off the last track's file
    bool captions = false;                       // caption pages in the first track
    bool final_pointers = true;                  // the multiplexer wrote the search information
    ScheduleEnd end = ScheduleEnd::OneVobuMore;  // of a schedule for the longest track
  } cases[] = {
      // Beyond the farthest search distance (120 s), and tracks of no and one byte.
      {"long_and_tiny", {vobu * 150, 0, 1, vobu * 3 + 5}},
      {"split_files", {vobu * 4, vobu * 2}, 48000, 200},
      {"converted", {vobu * 3, 4410 * 4}, 44100},
      // The last track ends where the schedule does.
      {"schedule_end",
       {vobu, vobu * 6},
       48000,
       kMaxVobFileSectors,
       0,
       false,
       true,
       ScheduleEnd::AtAudioEnd},
      {"short_file", {vobu * 5, vobu * 3}, 48000, kMaxVobFileSectors, vobu, false, false},
      {"captions", {vobu * 3, vobu * 2}, 48000, kMaxVobFileSectors, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProject();
    const size_t longest = *std::max_element(c.tracks.begin(), c.tracks.end());
    ctx.schedule.bytes = MakeSchedule(static_cast<int>((longest + 2007) / 2008), c.end);
    ctx.vob_writer.set_max_file_sectors(c.split);
    std::vector<std::vector<uint8_t>> tracks;
    for (size_t bytes : c.tracks) tracks.push_back(PatternData(bytes));
    AddEntry(tracks, false, c.rate);
    if (c.short_by) {
      const std::string last = ctx.project.SRC_SrcFName.back();
      std::vector<uint8_t> bytes = testing::ReadBytes(last);
      bytes.resize(bytes.size() - c.short_by);
      testing::WriteBytes(last, bytes);
    }
    FakeCaptions captions;
    if (c.captions) captions.tracks = {{{0, 1}}};
    ASSERT_EQ(Run(0, &captions), Code::Ok);
    EXPECT_EQ(ctx.build.VobuPointersFinal, c.final_pointers);
    if (c.final_pointers) {
      EXPECT_TRUE(PointerUpdateChangesNothing());
    }
  }
}

TEST_F(MuxTest, SecondTrackRestartsTheClockAsANewCellAndChapter) {
  struct Case {
    int cell_id_cnt;
    uint16_t vob_idn, c_idn;  // of the second track's NAV packs
  } cases[] = {{1, 1, 2}, {2, 2, 1}, {0, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell_id_cnt);
    ResetProject();
    ctx.authoring.DC_CellIdCnt = c.cell_id_cnt;
    std::vector<uint8_t> a = PatternData(2008 * 87), b = PatternData(2008 * 90);
    AddEntry({a, b});
    ASSERT_EQ(Run(), Code::Ok);
    std::vector<uint8_t> vob = Vob(1);
    PackLayout shape = LayoutOf(ctx.schedule.bytes);
    const int second = kVobu0Packs;
    ASSERT_EQ(Packs(vob), second + shape.TrackPacks(90));
    const uint8_t* nav = PackAt(vob, second);
    ASSERT_EQ(KindOf(nav), PackKind::Nav);
    const uint8_t scr0[] = {0x44, 0x00, 0x04, 0x00, 0x04, 0x01};
    EXPECT_TRUE(std::equal(scr0, scr0 + 6, nav + 4));
    EXPECT_EQ(GetBe16(nav, nav::kChapterMark), 0x5AA5);
    EXPECT_EQ(GetBe16(nav, nav::kVobIdn), c.vob_idn);
    EXPECT_EQ(nav[nav::kCellIdn], c.c_idn);
    EXPECT_EQ(GetBe16(PackAt(vob, 0), nav::kVobIdn), 1);
    EXPECT_EQ(PackAt(vob, 0)[nav::kCellIdn], 1);
    EXPECT_EQ(GetBe32(nav, nav::kVobu1stRefEa), 3u) << "first-VOBU template again";

    const TitleLayout& L = ctx.build.layouts[0];
    ASSERT_EQ(L.PrgNum, 2);
    EXPECT_EQ(L.cells[0].EndIndex, 0);
    EXPECT_EQ(L.cells[0].PackEndIndex, second - 1);
    CellTime t0 = CellTime::FromTicks(ReadScrBase(PackAt(vob, second - 1)));
    EXPECT_EQ(L.cells[0].Time.milliseconds, t0.milliseconds);
    EXPECT_EQ(L.cells[0].Time.seconds, t0.seconds);
    EXPECT_EQ(L.cells[1].StartIndex, second);
    EXPECT_EQ(L.cells[1].PrgTimeReset, 2);
    EXPECT_EQ(L.cells[1].PrgChapterFlg, 1);
    EXPECT_EQ(ctx.build.vobu.VobuCellNo[1], 2);
    EXPECT_EQ(ctx.build.vobu.VobuSector[1], second);
    EXPECT_EQ(ctx.build.vobu.VobuSector[ctx.build.vobu.VobuCount], Packs(vob));
    EXPECT_EQ(ctx.build.vobu.LastVideoVobu, 1) << "the second track's first VOBU has the picture";
    EXPECT_EQ(ctx.build.cursor.TrackIndex, 2);
    ExpectTrackStream(vob, a, 0, second);
    ExpectTrackStream(vob, b, second);
  }
}

// The time map, judged from the written stream: an entry at the first NAV pack at which
// the SCR advance since the title start, summed per cell, has reached 3 s more.
TEST_F(MuxTest, TimeMapTakesAnEntryEveryThreeSecondsOfClockMarkingCellStarts) {
  std::vector<uint8_t> a = PatternData(2008 * 500), b = PatternData(2008 * 700);
  AddEntry({a, b});
  ASSERT_EQ(Run(), Code::Ok);
  std::vector<uint8_t> vob = Vob(1);
  std::vector<uint32_t> expect;
  int64_t acc = 0, prev = 0;
  bool new_cell = false;
  for (int i = 0; i < Packs(vob); ++i) {
    const uint8_t* p = PackAt(vob, i);
    if (KindOf(p) == PackKind::Nav) {
      if (GetBe16(p, nav::kChapterMark) == 0x5AA5) prev = 0, new_cell = true;
      if (acc >= 270000) {
        expect.push_back(static_cast<uint32_t>(i) |
                         (new_cell && !expect.empty() ? 0x80000000u : 0));
        new_cell = false;
        acc -= 270000;
      }
    }
    acc += ReadScrBase(p) - prev;
    prev = ReadScrBase(p);
  }
  ASSERT_GE(expect.size(), 3u);
  ASSERT_EQ(ctx.build.tmap.TmapCount, static_cast<int>(expect.size()));
  bool marked = false;
  for (size_t i = 0; i < expect.size(); ++i) {
    EXPECT_EQ(ctx.build.tmap.entries[i], expect[i]) << i;
    marked |= (expect[i] & 0x80000000u) != 0;
  }
  EXPECT_TRUE(marked) << "the second track's first entry carries bit 31";
}

TEST_F(MuxTest, FileSplitInTheMiddleOfAChunk) {
  std::vector<uint8_t> data = PatternData(2008 * 400);
  AddEntry({data});
  ASSERT_EQ(Run(), Code::Ok);
  std::vector<uint8_t> whole = Vob(1);

  ctx.vob_writer.set_max_file_sectors(150);
  ctx.io = platform::Io{};
  ASSERT_EQ(Run(), Code::Ok);
  std::vector<uint8_t> f1 = Vob(1), f2 = Vob(2), f3 = Vob(3);
  EXPECT_EQ(Packs(f1), 150);
  EXPECT_EQ(Packs(f2), 150);
  std::vector<uint8_t> joined = f1;
  joined.insert(joined.end(), f2.begin(), f2.end());
  joined.insert(joined.end(), f3.begin(), f3.end());
  EXPECT_EQ(joined, whole) << "a split changes no byte of the stream";
  EXPECT_EQ(ctx.build.layouts[0].TotalSize, whole.size() * 1.0);
  // A write at each split, one at the end of the chunk, one for the silent chunk.
  EXPECT_EQ(ctx.io.Calls(platform::IoOp::Write), 4);
  for (int v = 0; v < ctx.build.vobu.VobuCount; ++v)
    EXPECT_EQ(ctx.build.vobu.VobuFileNo[v], 1 + ctx.build.vobu.VobuSector[v] / 150) << v;
  EXPECT_EQ(ctx.vob_writer.file_no(), 3);
  EXPECT_EQ(ctx.vob_writer.file_sectors(), Packs(f3));
}

// Without the VOBU pointer update nothing rewrites the NAV packs later, so the
// multiplexer writes only what is true: the real end address of every VOBU (subtitle
// packs counted), the real next VOBU or "none" at a track's end, the previous VOBUs and
// backward distances it has written, and "none" for what lies ahead. That holds when the
// NAV pack has already left for the file (a chunk written, a part of many subtitle packs
// written, a file split inside the VOBU); every other byte is as with the update.
TEST_F(MuxTest, WithoutThePointerUpdateNavPacksHoldOnlyTrueValues) {
  using Pages = std::vector<std::vector<FakeCaptions::Page>>;
  struct Case {
    const char* name;
    int split;
    Pages pages;
  } cases[] = {
      {"plain", kMaxVobFileSectors, {}},
      {"subtitles and splits", 400, {{{20000, 3}, {200000, 2}, {AudioPts(500), 1100}}, {{0, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProject();
    AddEntry({PatternData(2008 * 600), PatternData(2008 * 250)});
    ctx.vob_writer.set_max_file_sectors(c.split);
    auto build = [&](int pointers) {
      ctx.authoring.DC_VobuPointer = pointers;
      FakeCaptions captions;
      captions.tracks = c.pages;
      EXPECT_EQ(Run(0, &captions), Code::Ok);
      std::vector<uint8_t> all;
      for (int m = 1; m <= ctx.vob_writer.file_no(); ++m) {
        std::vector<uint8_t> f = Vob(m);
        all.insert(all.end(), f.begin(), f.end());
      }
      return all;
    };
    const std::vector<uint8_t> predicted = build(1);
    const std::vector<uint8_t> vob = build(0);
    const VobuTable& vt = ctx.build.vobu;
    ASSERT_EQ(vob.size(), predicted.size());
    ASSERT_EQ(static_cast<size_t>(vt.VobuSector[vt.VobuCount]) * kPackSize, vob.size());

    std::vector<uint32_t> times;
    for (int j = 0; j < vt.VobuCount; ++j)
      times.push_back(ReadScrBase30(PackAt(vob, vt.VobuSector[j])));
    VobuLayoutView view;
    view.sector = vt.VobuSector.data();
    view.cell = vt.VobuCellNo.data();
    view.count = vt.VobuCount;
    view.last_video = vt.LastVideoVobu;
    view.time = times.data();
    view.time_slots = times.size();
    view.last_known = vt.VobuCount - 1;
    int cell_first = 0;
    bool differs = false;
    for (int j = 0; j < vt.VobuCount; ++j) {
      SCOPED_TRACE(j);
      const uint8_t* p = PackAt(vob, vt.VobuSector[j]);
      const VobuSri want = ComputeVobuSri(view, j);
      if (j > 0 && vt.VobuCellNo[j] != vt.VobuCellNo[j - 1]) cell_first = j;
      EXPECT_EQ(GetBe32(p, nav::kVobuEa), want.vobu_ea);
      EXPECT_EQ(GetBe32(p, sri::kNextVobu), want.next_vobu);
      EXPECT_EQ(GetBe32(p, sri::kPrevVobu), want.prev_vobu);
      EXPECT_EQ(GetBe32(p, sri::kNextVideo), sri::kNoVideo);
      const uint32_t picture =
          static_cast<uint32_t>(vt.VobuSector[j] - vt.VobuSector[cell_first]) | sri::kBit31;
      EXPECT_EQ(GetBe32(p, sri::kPrevVideo), j == cell_first ? sri::kNoVideo : picture);
      for (int k = 0; k < kSriDistances; ++k) {
        EXPECT_EQ(GetBe32(p, sri::kFwdaFirst - 4 * k), sri::kNone) << k;
        EXPECT_EQ(GetBe32(p, sri::kBwdaFirst + 4 * k), want.bwda[k]) << k;
      }
      differs |=
          GetBe32(p, nav::kVobuEa) != GetBe32(PackAt(predicted, vt.VobuSector[j]), nav::kVobuEa);
      if (HasFailure()) return;
    }
    EXPECT_EQ(differs, !c.pages.empty()) << "subtitle packs lengthen their VOBUs";

    // Only vobu_ea and VOBU_SRI differ from what the update would start from.
    std::vector<uint8_t> masked = vob, masked_predicted = predicted;
    for (int j = 0; j < vt.VobuCount; ++j) {
      for (std::vector<uint8_t>* b : {&masked, &masked_predicted}) {
        uint8_t* p = b->data() + static_cast<size_t>(vt.VobuSector[j]) * kPackSize;
        std::fill(p + nav::kVobuEa, p + nav::kVobuEa + 4, 0);
        std::fill(p + nav::kVobuSri, p + nav::kASynca, 0);
      }
    }
    EXPECT_TRUE(masked == masked_predicted);
  }
}

TEST_F(MuxTest, TenthVobFileStopsTheTitleWithOutputTooLarge) {
  ctx.vob_writer.set_max_file_sectors(40);
  AddEntry({PatternData(2008 * 400)});
  EXPECT_EQ(Run(), kVobTooLarge);
  for (int m = 1; m <= 9; ++m) EXPECT_EQ(Packs(Vob(m)), 40) << m;
  EXPECT_FALSE(FileExists(dir / "VTS_01_10.VOB"));
}

TEST_F(MuxTest, CaptionPageIsEmittedAfterTheAudioPackWhoseTimeHasPassed) {
  struct Case {
    uint32_t start;
    int after_audio;  // index of the audio pack the page follows
  } cases[] = {
      {0, 0},                  // PTS 5400 > 0: right after the first audio pack
      {6450, 2},               // audio pack 1 has PTS 6450, not later: the page waits
      {AudioPts(86) - 1, 86},  // after the chunk's last pack: emitted in the next chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ResetProject();
    ctx.build.DoneSectors = 0;
    AddEntry({PatternData(2008 * 87)});
    FakeCaptions captions;
    captions.tracks = {{{c.start, 2}}};
    ASSERT_EQ(Run(0, &captions), Code::Ok);
    std::vector<uint8_t> vob = Vob(1);
    ASSERT_EQ(Packs(vob), kVobu0Packs + 2);
    const int audio_at = 4 + c.after_audio;
    const uint8_t* audio = PackAt(vob, audio_at);
    ASSERT_EQ(KindOf(audio), PackKind::Audio);
    for (int i = 0; i < 2; ++i) {
      const uint8_t* sp = PackAt(vob, audio_at + 1 + i);
      ASSERT_EQ(KindOf(sp), PackKind::Subtitle);
      EXPECT_EQ(sp[101], i);
      EXPECT_TRUE(std::equal(audio + 4, audio + 11, sp + 4)) << "SCR of the audio pack";
      if (i == 0)
        EXPECT_TRUE(std::equal(audio + 23, audio + 28, sp + 23)) << "PTS of the audio pack";
      else
        EXPECT_EQ(sp[23], 0) << "only the first pack gets the PTS";
    }
    EXPECT_EQ(ctx.build.DoneSectors, kVobu0Packs) << "subtitle packs are not in the estimate";
    EXPECT_EQ(ctx.build.vobu.VobuSector[1], kVobu0Packs + 2);
    EXPECT_EQ(ctx.build.layouts[0].TotalSize, (kVobu0Packs + 2) * 2048.0);
  }
}

TEST_F(MuxTest, ManySubtitlePacksAreWrittenInPartsInOrder) {
  AddEntry({PatternData(2008 * 87)});
  FakeCaptions captions;
  captions.tracks = {{{0, 1500}}};
  ASSERT_EQ(Run(0, &captions), Code::Ok);
  std::vector<uint8_t> vob = Vob(1);
  ASSERT_EQ(Packs(vob), kVobu0Packs + 1500);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(GetBe16(PackAt(vob, 5 + i), 100), i) << i;
  EXPECT_EQ(KindOf(PackAt(vob, 5 + 1500)), PackKind::Audio);
  EXPECT_EQ(ctx.io.Calls(platform::IoOp::Write), 2) << "a part of 1024 packs, then the rest";
  EXPECT_EQ(ctx.build.layouts[0].TotalSize, Packs(vob) * 2048.0);
}

TEST_F(MuxTest, CaptionFailuresEndTheTitle) {
  AddEntry({PatternData(2008 * 87), PatternData(2008 * 87)});
  FakeCaptions bad_file;
  bad_file.fail_start_at = 1;
  EXPECT_EQ(Run(0, &bad_file), kCaptionInvalid);
  EXPECT_EQ(ctx.build.cursor.TrackIndex, 1);

  FakeCaptions too_large;
  too_large.tracks = {{{0, 1}}};
  too_large.fail_page_at = 0;
  EXPECT_EQ(Run(0, &too_large), kCaptionTooLarge);
}

TEST_F(MuxTest, CaptionModeDecidesTheSynci) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ctx.authoring.CaptionMode = mode;
    ResetProject();
    AddEntry({PatternData(2008 * 120)});
    ASSERT_EQ(Run(), Code::Ok);
    std::vector<uint8_t> vob = Vob(1);
    for (int v = 0; v < 2; ++v) {
      const uint8_t* p = PackAt(vob, ctx.build.vobu.VobuSector[v]);
      if (mode == 0) {
        const std::vector<uint8_t> block = LayoutOf(ctx.schedule.bytes).nav_block[v];
        EXPECT_EQ(GetBe16(p, nav::kASynca),
                  GetBe16(block.data(), nav::kASynca - nav::kScheduleBlock))
            << "the schedule's A_SYNCA[0]";
        if (v == 0) {
          EXPECT_EQ(GetBe16(p, nav::kASynca), 4);
        }
      } else {
        for (size_t i = nav::kASynca; i < nav::kASynca + nav::kSynciSize; ++i) {
          if (i >= nav::kSpSynca && i < nav::kSpSynca + 4) continue;
          ASSERT_EQ(p[i], 0) << i;
        }
        EXPECT_EQ(GetBe32(p, nav::kSpSynca), 0x7FFFFFFFu);
      }
    }
    EXPECT_TRUE(ctx.build.VobuPointersFinal);
    EXPECT_TRUE(PointerUpdateChangesNothing()) << "VOBU_SRI is left to the search information";
  }
}

TEST_F(MuxTest, FailuresGiveTheirResultCodes) {
  AddEntry({PatternData(2008 * 300)});

  ctx.io = platform::Io{};
  ctx.io.InjectFault(platform::IoOp::Write, 1);
  EXPECT_EQ(Run(), kVobWriteError);

  ctx.io = platform::Io{};
  ctx.io.InjectFault(platform::IoOp::Read, 3);  // header reads are 1 and 2, then the chunk
  EXPECT_EQ(Run(), Code::WaveTooShort) << "a read error is no end of data";

  ctx.io = platform::Io{};
  ctx.vob_writer.set_max_file_sectors(100);
  ctx.io.InjectFault(platform::IoOp::Open, 3);  // VTS_01_1.VOB, the track, VTS_01_2.VOB
  EXPECT_EQ(Run(), kVobCannotCreate);
  ctx.vob_writer.set_max_file_sectors(kMaxVobFileSectors);

  ctx.io = platform::Io{};
  platform::CancelAfterPumps cancel(ctx.CancelRequested, 1);
  EXPECT_EQ(Run(0, nullptr, &cancel), kMuxCancelled);
  ctx.CancelRequested = 0;

  ctx.project.SRC_SrcFName[0] = dir / "missing.wav";
  EXPECT_EQ(Run(), Code::WaveCannotOpen);
}

TEST_F(MuxTest, ScheduleTooShortForTheTrackFailsInsteadOfReadingPastIt) {
  // VOBU 0 only, and no NAV entry after it.
  ctx.schedule.bytes = MakeSchedule(87, ScheduleEnd::AtAudioEnd);
  AddEntry({PatternData(2008 * 88)});
  EXPECT_EQ(Run(), Code::WaveTooLarge);

  ResetProject();
  AddEntry({PatternData(2008 * 87)});
  EXPECT_EQ(Run(), Code::Ok) << "the audio fits: the schedule's end closes the VOBU";
  EXPECT_EQ(Packs(Vob(1)), kVobu0Packs);

  ctx.schedule.bytes.resize(150);  // not even the first NAV entry
  EXPECT_EQ(Run(), Code::WaveTooLarge);
}

TEST_F(MuxTest, Track441IsConvertedThroughAnExclusiveTemporaryFile) {
  std::vector<int16_t> samples = testing::StereoSine(44100, 440, 0.5, 0.5);
  std::string src = dir / "cd.wav";
  testing::WriteBytes(src, testing::MakeWave(44100, 2, 16, samples));
  // The reference: the converted file multiplexed as a 48 kHz track.
  std::string converted = dir / "converted.wav";
  ASSERT_EQ(audio::Resample441To48(ctx.converter(), src, converted), Code::Ok);
  ctx.project.AddEntry({converted}, false);
  ASSERT_EQ(Run(), Code::Ok);
  std::vector<uint8_t> reference = Vob(1);

  // Another running copy holds TMP1.WAV.
  const std::string tmp1 = ctx.project.ProgramFolder + "TMP1.WAV";
  testing::WriteText(tmp1, "in use");
  ResetProject();
  ctx.project.AddEntry({src}, false);
  ASSERT_EQ(Run(), Code::Ok);
  EXPECT_EQ(Vob(1), reference);
  EXPECT_EQ(testing::ReadBytes(tmp1), std::vector<uint8_t>({'i', 'n', ' ', 'u', 's', 'e'}));
  EXPECT_FALSE(FileExists(ctx.project.ProgramFolder + "TMP2.WAV")) << "deleted after use";

  // A failed conversion leaves no temporary file behind either.
  ctx.io = platform::Io{};
  ctx.io.InjectFault(platform::IoOp::Write, 2);  // the converter's first data write
  EXPECT_EQ(Run(), Code::ConvWriteError);
  EXPECT_FALSE(FileExists(ctx.project.ProgramFolder + "TMP2.WAV"));

  // No temporary file can be made.
  ctx.project.ProgramFolder = dir / "no-such-folder/";
  EXPECT_EQ(Run(), Code::ConvCannotCreate);
}

}  // namespace
}  // namespace brisalto::vob::test
