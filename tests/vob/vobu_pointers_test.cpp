#include "vob/vobu_pointers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/context.h"
#include "mux_support.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob::test {
namespace {

constexpr uint8_t kSriFill = 0x5E;  // VOBU_SRI before the update, to see it rewritten

// The NAV packs of the title in its files, by VOBU, read back independently of the
// update: through the sector arithmetic of the title set.
std::vector<Pack> NavPacks(const Context& ctx, const std::string& dir, int t = 0) {
  std::vector<Pack> out;
  const int max = ctx.vob_writer.max_file_sectors();
  std::vector<std::vector<uint8_t>> files(10);
  for (int v = 0; v < ctx.build.vobu.VobuCount; ++v) {
    int s = ctx.build.vobu.VobuSector[v];
    int m = vob::VobWriter::FileOfSector(s, max);
    std::vector<uint8_t>& file = files.at(static_cast<size_t>(m));
    if (file.empty()) file = testing::ReadBytes(dir + VobFileName(t + 1, m));
    size_t off = static_cast<size_t>(vob::VobWriter::OffsetInFile(s, max)) * kPackSize;
    Pack p{};
    if (off + kPackSize <= file.size()) std::copy_n(file.begin() + off, kPackSize, p.begin());
    out.push_back(p);
  }
  return out;
}

// The pointers every NAV pack must carry, from the rules applied to the whole title
// with the NAV packs known within `reach` VOBUs each side (the ring of the update).
VobuSri Expected(const Context& ctx, const std::vector<uint32_t>& times, int j, int reach) {
  VobuLayoutView view;
  view.sector = ctx.build.vobu.VobuSector.data();
  view.cell = ctx.build.vobu.VobuCellNo.data();
  view.count = ctx.build.vobu.VobuCount;
  view.last_video = ctx.build.vobu.LastVideoVobu;
  view.time = times.data();
  view.time_slots = times.size();
  view.first_known = j < reach ? 0 : j - reach;
  view.last_known = j < reach ? 2 * reach - 1 : j + reach - 1;
  return ComputeVobuSri(view, j);
}

void ExpectPointers(const Pack& p, const VobuSri& s, int j) {
  SCOPED_TRACE(j);
  EXPECT_EQ(GetBe32(p.data(), nav::kVobuEa), s.vobu_ea);
  EXPECT_EQ(GetBe32(p.data(), sri::kNextVobu), s.next_vobu);
  EXPECT_EQ(GetBe32(p.data(), sri::kPrevVobu), s.prev_vobu);
  EXPECT_EQ(GetBe32(p.data(), sri::kNextVideo), s.next_video);
  EXPECT_EQ(GetBe32(p.data(), sri::kPrevVideo), s.prev_video);
  for (int k = 0; k < kSriDistances; ++k) {
    EXPECT_EQ(GetBe32(p.data(), sri::kFwdaFirst - 4 * k), s.fwda[k]) << "forward " << k;
    EXPECT_EQ(GetBe32(p.data(), sri::kBwdaFirst + 4 * k), s.bwda[k]) << "backward " << k;
  }
}

// Bytes the update may change: vobu_ea and VOBU_SRI.
bool Rewritable(size_t i) {
  return (i >= nav::kVobuEa && i < nav::kVobuEa + 4) || (i >= nav::kVobuSri && i < nav::kASynca);
}

class RecordingProgress : public platform::NullProgress {
 public:
  void Report(uint64_t done, uint64_t full, platform::BarColor color) override {
    ++reports;
    last_done = done;
    last_full = full;
    all_cyan &= color == platform::BarColor::Cyan;
  }
  int reports = 0;
  uint64_t last_done = 0, last_full = 0;
  bool all_cyan = true;
};

// A title made by the multiplexer: two tracks, a subtitle page that shifts the sectors,
// files split so that the second cell starts in VTS_01_2.VOB.
TEST_F(MuxTest, PointersOfAMultiplexedTitleFollowItsRealLayout) {
  ctx.vob_writer.set_max_file_sectors(300);
  AddEntry({PatternData(2008 * 400), PatternData(2008 * 500)});
  FakeCaptions captions;
  captions.tracks = {{{200000, 3}}, {}};
  ASSERT_EQ(Run(0, &captions), Code::Ok);
  const int second_cell = ctx.build.layouts[0].cells[1].StartIndex;
  int second_vobu = 0;
  while (ctx.build.vobu.VobuCellNo[second_vobu] != 2) ++second_vobu;
  ASSERT_GE(second_cell, 300) << "the second cell starts in VTS_01_2.VOB";
  ASSERT_EQ(ctx.build.vobu.VobuFileNo[second_vobu], 2);

  std::vector<Pack> before = NavPacks(ctx, dir.path());
  std::vector<uint8_t> file1 = Vob(1), file2 = Vob(2);
  RecordingProgress progress;
  ASSERT_EQ(UpdateVobuPointers(ctx.job(progress), ctx.build.vobu, ctx.project.OutputFolder,
                               ctx.vob_writer.max_file_sectors(), 0),
            PointersResult::Ok);
  std::vector<Pack> after = NavPacks(ctx, dir.path());

  std::vector<uint32_t> times;
  for (const Pack& p : after) times.push_back(ReadScrBase30(p.data()));
  const int n = ctx.build.vobu.VobuCount;
  for (int j = 0; j < n; ++j) {
    ExpectPointers(after[j], Expected(ctx, times, j, kNavRingReach), j);
    for (size_t i = 0; i < kPackSize; ++i) {
      if (Rewritable(i)) continue;
      ASSERT_EQ(after[j][i], before[j][i]) << "VOBU " << j << " byte " << i;
    }
  }
  // The first VOBU of the title and of the second cell: nothing before them.
  for (int j : {0, second_vobu}) {
    EXPECT_EQ(GetBe32(after[j].data(), sri::kPrevVobu), sri::kNone);
    EXPECT_EQ(GetBe32(after[j].data(), sri::kPrevVideo), sri::kNoVideo);
    for (int k = 0; k < kSriDistances; ++k)
      EXPECT_EQ(GetBe32(after[j].data(), sri::kBwdaFirst + 4 * k), sri::kNone);
  }
  // The last VOBU of the first cell: nothing after it within the cell.
  const Pack& last = after[second_vobu - 1];
  EXPECT_EQ(GetBe32(last.data(), sri::kNextVobu), sri::kNone);
  EXPECT_EQ(GetBe32(last.data(), sri::kNextVideo), sri::kNoVideo);
  for (int k = 0; k < kSriDistances; ++k)
    EXPECT_EQ(GetBe32(last.data(), sri::kFwdaFirst - 4 * k) & ~sri::kBit30, sri::kNone);
  // Inside a cell, VOBUs of 78,078 ticks: the 0.5 s entry is the VOBU itself, the 1.0 s
  // entry the next VOBU.
  const Pack& mid = after[2];
  EXPECT_EQ(GetBe32(mid.data(), sri::kFwdaFirst), 0x80000000u);
  EXPECT_EQ(GetBe32(mid.data(), sri::kFwdaFirst - 4),
            0x80000000u +
                static_cast<uint32_t>(ctx.build.vobu.VobuSector[3] - ctx.build.vobu.VobuSector[2]));
  // vobu_ea counts the subtitle packs of the VOBU they were inserted in.
  for (int j = 0; j < n; ++j)
    EXPECT_EQ(
        GetBe32(after[j].data(), nav::kVobuEa),
        static_cast<uint32_t>(ctx.build.vobu.VobuSector[j + 1] - ctx.build.vobu.VobuSector[j] - 1));

  // Only NAV packs are touched.
  std::vector<uint8_t> new1 = Vob(1), new2 = Vob(2);
  for (int i = 0; i < Packs(file1); ++i) {
    if (KindOf(PackAt(file1, i)) == PackKind::Nav) continue;
    ASSERT_TRUE(std::equal(PackAt(file1, i), PackAt(file1, i) + kPackSize, PackAt(new1, i)));
  }
  EXPECT_EQ(new2.size(), file2.size());

  EXPECT_EQ(progress.reports, n);
  EXPECT_EQ(progress.last_done, static_cast<uint64_t>(n));
  EXPECT_EQ(progress.last_full, static_cast<uint64_t>(n));
  EXPECT_TRUE(progress.all_cyan);
}

// A long title laid out directly: NAV pack and one more pack per VOBU, VOBUs `ticks`
// apart, cells of `cell_vobus` VOBUs, files of MaxVobFileSectors.
void WriteSyntheticTitle(Context& ctx, const std::string& dir, int vobus, uint32_t ticks,
                         int cell_vobus) {
  const int max = ctx.vob_writer.max_file_sectors();
  std::vector<std::vector<uint8_t>> files(1);
  ctx.build.vobu.Clear();
  int sector = 0;
  uint32_t time = 0;
  for (int v = 0; v < vobus; ++v) {
    if (v % cell_vobus == 0) time = 0;
    Pack nav = NavTemplateNext();
    WriteScr(nav.data(), time, 0);
    PutBe32(nav.data(), nav::kPciLbn, static_cast<uint32_t>(sector));
    std::fill(nav.begin() + nav::kVobuSri, nav.begin() + nav::kASynca, kSriFill);
    Pack other{};
    const uint8_t head[] = {0x00, 0x00, 0x01, 0xBA};
    std::copy(head, head + 4, other.begin());
    other[2000] = static_cast<uint8_t>(v);
    ctx.build.vobu.VobuSector[v] = sector;
    ctx.build.vobu.VobuCellNo[v] = static_cast<uint8_t>(1 + v / cell_vobus);
    for (const Pack* p : {&nav, &other}) {
      if (static_cast<int>(files.back().size() / kPackSize) == max) files.emplace_back();
      if (p == &nav) ctx.build.vobu.VobuFileNo[v] = static_cast<uint8_t>(files.size());
      files.back().insert(files.back().end(), p->begin(), p->end());
      ++sector;
    }
    time += ticks;
  }
  ctx.build.vobu.VobuCount = vobus;
  ctx.build.vobu.VobuSector[vobus] = sector;
  for (size_t m = 0; m < files.size(); ++m)
    testing::WriteBytes(dir + VobFileName(1, static_cast<int>(m + 1)), files[m]);
}

TEST_F(MuxTest, RingOfNavPacksCoversTitlesLongerThanItself) {
  // 2000 VOBUs across three files: the ring wraps twice and the reader runs ahead of the
  // writer into the next file.
  ctx.vob_writer.set_max_file_sectors(1500);
  struct Case {
    uint32_t ticks;
    int cell_vobus;
  } cases[] = {
      {78078, 2000},  // 120 s lie well inside the ring: the plain rules
      {78078, 700},   // cells that start inside the ring
      {100, 2000},    // everything within 120 s: the walks end where the ring ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    WriteSyntheticTitle(ctx, dir.path(), 2000, c.ticks, c.cell_vobus);
    ctx.build.vobu.LastVideoVobu = 1200;
    ctx.io = platform::Io{};
    ASSERT_EQ(UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                                 ctx.vob_writer.max_file_sectors(), 0),
              PointersResult::Ok);
    EXPECT_EQ(ctx.io.Calls(platform::IoOp::Read), 2000) << "one read per VOBU";
    EXPECT_EQ(ctx.io.Calls(platform::IoOp::Write), 2000) << "one write per VOBU";
    EXPECT_EQ(ctx.io.Calls(platform::IoOp::Open), 3);
    std::vector<Pack> after = NavPacks(ctx, dir.path());
    std::vector<uint32_t> times;
    for (const Pack& p : after) times.push_back(ReadScrBase30(p.data()));
    for (int j = 0; j < 2000; ++j) {
      ExpectPointers(after[j], Expected(ctx, times, j, kNavRingReach), j);
      if (HasFailure()) return;
    }
  }
}

TEST_F(MuxTest, PointerUpdateFailsOnEveryFileError) {
  ctx.vob_writer.set_max_file_sectors(1500);
  struct Case {
    platform::IoOp op;
    long nth;
  } cases[] = {
      {platform::IoOp::Open, 2},    // VTS_01_2.VOB
      {platform::IoOp::Read, 961},  // the first read after the ring is full
      {platform::IoOp::Seek, 5},     {platform::IoOp::Write, 1},
      {platform::IoOp::Write, 2000},  // the last write-back
      {platform::IoOp::Close, 1},     // closing VTS_01_1.VOB when the writer moves on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op) * 10000 + c.nth);
    WriteSyntheticTitle(ctx, dir.path(), 2000, 78078, 2000);
    ctx.io = platform::Io{};
    ctx.io.InjectFault(c.op, c.nth);
    EXPECT_EQ(UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                                 ctx.vob_writer.max_file_sectors(), 0),
              PointersResult::Failed);
  }

  // A missing file, and a table that does not point at a NAV pack.
  WriteSyntheticTitle(ctx, dir.path(), 2000, 78078, 2000);
  ctx.io = platform::Io{};
  ctx.build.vobu.VobuSector[5] += 1;
  EXPECT_EQ(UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                               ctx.vob_writer.max_file_sectors(), 0),
            PointersResult::Failed);
  WriteSyntheticTitle(ctx, dir.path(), 2000, 78078, 2000);
  ASSERT_EQ(std::remove((dir.path() + VobFileName(1, 3)).c_str()), 0);
  EXPECT_EQ(UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                               ctx.vob_writer.max_file_sectors(), 0),
            PointersResult::Failed);
}

TEST_F(MuxTest, WriteBackFailureKeepsWhatWasWrittenBefore) {
  WriteSyntheticTitle(ctx, dir.path(), 1000, 78078, 1000);
  ctx.io.InjectFault(platform::IoOp::Write, 11);
  EXPECT_EQ(UpdateVobuPointers(ctx.job(), ctx.build.vobu, ctx.project.OutputFolder,
                               ctx.vob_writer.max_file_sectors(), 0),
            PointersResult::Failed);
  std::vector<Pack> after = NavPacks(ctx, dir.path());
  EXPECT_NE(after[9][nav::kVobuSri], kSriFill) << "rewritten before the failure";
  EXPECT_EQ(after[10][nav::kVobuSri], kSriFill) << "the failed write-back";
  EXPECT_EQ(after[999][nav::kVobuSri], kSriFill);
}

}  // namespace
}  // namespace brisalto::vob::test
