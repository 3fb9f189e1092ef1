#include "vob/template_mux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "app/context.h"
#include "audio/resample.h"
#include "audio/wave.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "vob/template_builder.h"
#include "vob/template_pack.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {
namespace {

using brisalto::testing::FileExists;
using brisalto::testing::MakeWave;
using brisalto::testing::ReadBytes;
using brisalto::testing::TempDir;
using brisalto::testing::WriteBytes;
using testing::TemplateBuilder;

constexpr size_t kLpcmBytes = 2008;  // samples of a full LPCM pack with a 10-byte header

// The LPCM samples of a stream, whole groups of 4 only, turned back to WAVE byte order.
std::vector<uint8_t> AudioOf(const std::vector<uint8_t>& vob) {
  std::vector<uint8_t> out;
  for (size_t off = 0; off + kPackSize <= vob.size(); off += kPackSize) {
    tpl::LpcmPayload payload;
    if (tpl::ClassifyLpcm(vob.data() + off, payload) != tpl::Lpcm::Samples) continue;
    const uint8_t* s = vob.data() + off + payload.offset;
    for (size_t g = 0; g < payload.size / 4; ++g, s += 4)
      out.insert(out.end(), {s[1], s[0], s[3], s[2]});
  }
  return out;
}

std::vector<int16_t> Noise(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int16_t> v(count);
  for (int16_t& s : v) s = static_cast<int16_t>(rng());
  return v;
}

uint32_t Be32At(const std::vector<uint8_t>& v, size_t pack, size_t off) {
  return GetBe32(v.data(), pack * kPackSize + off);
}
uint16_t Be16At(const std::vector<uint8_t>& v, size_t pack, size_t off) {
  return GetBe16(v.data(), pack * kPackSize + off);
}

class TemplateMuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(out_);
    ctx_.project.ProgramFolder = dir_.path();
    ctx_.authoring.DC_CellIdCnt = 2;
  }

  std::string Template(const std::vector<uint8_t>& bytes,
                       const std::string& name = "VTS_01_1.VOB") {
    WriteBytes(dir_ / name, bytes);
    return dir_ / name;
  }

  // A 48 kHz track of `bytes` bytes of noise; its sample bytes in `data`.
  std::string Track(size_t bytes, const std::string& name = "t.wav", uint32_t seed = 1,
                    uint32_t rate = 48000) {
    std::vector<uint8_t> wav = MakeWave(rate, 2, 16, Noise(bytes / 2, seed));
    WriteBytes(dir_ / name, wav);
    data_[name].assign(wav.begin() + 44, wav.end());
    return dir_ / name;
  }

  // Multiplexes one title of `tracks` over `tpl` into a fresh output folder.
  // `progress` (a silent one when null) sees the run.
  Code Run(const std::string& tpl, const std::vector<std::string>& tracks,
           platform::Progress* progress = nullptr) {
    std::filesystem::remove_all(out_);
    std::filesystem::create_directory(out_);
    ctx_.project.entries.clear();
    ctx_.project.SRC_SrcFName.clear();
    ctx_.project.AddEntry(tracks, false);
    ctx_.project.TemplatePath = tpl;
    ctx_.project.OutputFolder = out_;
    FormTitles(ctx_.project, ctx_.build.titles);
    ctx_.build.layouts[0].Clear();
    ctx_.build.vobu.Clear();
    ctx_.build.tmap.Clear();
    ctx_.build.cursor.StartTitle();
    ctx_.build.cursor.TrackIndex = 0;
    ctx_.build.DoneSectors = 0;
    ctx_.build.EstimatedSectors = 1 << 30;
    EXPECT_EQ(ctx_.vob_writer.Start(ctx_.io, out_, 1), kVobOk);
    NoCaptions captions;
    platform::NullProgress silent;
    Code r = MuxTitleFromTemplate(ctx_.title_job(progress ? *progress : silent), 0, captions);
    ctx_.vob_writer.Abandon();
    return r;
  }

  // VTS_01_1.VOB, VTS_01_2.VOB, … as one stream.
  std::vector<uint8_t> Output() {
    std::vector<uint8_t> all;
    for (int m = 1; m <= 9 && FileExists(out_ + VobFileName(1, m)); ++m) {
      std::vector<uint8_t> f = ReadBytes(out_ + VobFileName(1, m));
      all.insert(all.end(), f.begin(), f.end());
    }
    return all;
  }

  const Cell& cell(int p) { return ctx_.build.layouts[0].cells[p]; }

  TempDir dir_;
  std::string out_ = dir_ / "out/";
  Context ctx_;
  std::map<std::string, std::vector<uint8_t>> data_;
};

// Three VOBUs with LPCM packs of 10-, 5- and 2-byte PES headers (2008, 2013 and 2016
// sample bytes), the third without video, and a fourth VOBU that only ends the third.
TemplateBuilder ThreeVobus() {
  TemplateBuilder b;
  for (uint32_t v = 0; v < 4; ++v) {
    b.Nav(v);
    if (v != 2) b.Video(28);
    b.Lpcm(10);
    b.Lpcm(5);
    b.Lpcm(2);
    b.Padding();
  }
  return b;
}
constexpr size_t kThreeVobusAudio = 2008 + 2012 + 2016;  // per VOBU, in whole groups

TEST_F(TemplateMuxTest, CopiesTheTemplateAndLaysTheTrackOverItsLpcm) {
  TemplateBuilder b = ThreeVobus();
  const std::string tpl = Template(b.bytes);
  const size_t audio = 2 * kThreeVobusAudio + 100;  // ends inside the third VOBU
  ASSERT_EQ(Run(tpl, {Track(audio)}), Code::Ok);

  std::vector<uint8_t> out = Output();
  ASSERT_EQ(out.size(), 17u * kPackSize);  // 6 + 6 + 5 packs
  std::vector<uint8_t> got = AudioOf(out);
  ASSERT_EQ(got.size(), 3 * kThreeVobusAudio);
  EXPECT_TRUE(std::equal(data_["t.wav"].begin(), data_["t.wav"].end(), got.begin()));
  EXPECT_TRUE(std::all_of(got.begin() + audio, got.end(), [](uint8_t x) { return x == 0; }));
  // The byte past the last whole group of the 2013-byte payload keeps the template's value.
  EXPECT_EQ(out[3 * kPackSize + 30 + 5 + 2012], testing::kTemplateSample);

  const size_t navs[] = {0, 6, 12};
  for (size_t i = 0; i < b.packs() && i < 17; ++i) {
    const uint8_t* t = b.pack(i);
    const uint8_t* o = out.data() + i * kPackSize;
    tpl::LpcmPayload payload;
    if (tpl::HasSystemHeader(t) || tpl::ClassifyLpcm(t, payload) != tpl::Lpcm::None) continue;
    EXPECT_TRUE(std::equal(t, t + kPackSize, o)) << "pack " << i << " is copied as it is";
  }
  for (size_t v = 0; v < 3; ++v) {
    const size_t n = navs[v];
    EXPECT_EQ(Be32At(out, n, nav::kPciLbn), n);
    EXPECT_EQ(Be32At(out, n, nav::kDsiLbn), n);
    EXPECT_EQ(Be16At(out, n, nav::kNavMark), 0x6CC6);
    EXPECT_EQ(Be16At(out, n, nav::kChapterMark), v == 0 ? 0x5AA5 : 0);
    EXPECT_EQ(Be32At(out, n, nav::kVobIdn), 0x00010001u);  // VOB 1, cell 1
    EXPECT_EQ(Be32At(out, n, nav::kPciCEltm), Be32At(b.bytes, n, nav::kPciCEltm));
    EXPECT_EQ(ctx_.build.vobu.VobuSector[v], static_cast<int>(n));
    EXPECT_EQ(ctx_.build.vobu.VobuFileNo[v], 1);
    EXPECT_EQ(ctx_.build.vobu.VobuCellNo[v], 1);
  }
  EXPECT_EQ(ctx_.build.vobu.VobuCount, 3);
  EXPECT_EQ(ctx_.build.vobu.VobuSector[3], 17);
  EXPECT_EQ(ctx_.build.vobu.LastVideoVobu, 1);
  const TitleLayout& l = ctx_.build.layouts[0];
  EXPECT_EQ(l.PrgNum, 1);
  EXPECT_EQ(cell(0).StartIndex, 0);
  EXPECT_EQ(cell(0).PrgTimeReset, 2);
  EXPECT_EQ(cell(0).PrgChapterFlg, 1);
  EXPECT_EQ(l.TotalSize, 17.0 * kPackSize);
  EXPECT_EQ(ctx_.vob_writer.sector(), 17);
  EXPECT_EQ(ctx_.build.cursor.LastNavSector, 12);
  EXPECT_EQ(ctx_.build.cursor.RunningTime.milliseconds, 16 * testing::kPackStep / 90);
  EXPECT_EQ(ctx_.build.cursor.TrackIndex, 1);
  EXPECT_EQ(ctx_.build.DoneSectors, 17);
}

TEST_F(TemplateMuxTest, EveryTrackStartsAgainAtTheTemplatesFirstPack) {
  TemplateBuilder b = ThreeVobus();
  const std::string tpl = Template(b.bytes);
  // The second track fills two VOBUs exactly, so a silent third VOBU follows.
  const std::vector<std::string> tracks = {Track(100, "a.wav", 1),
                                           Track(2 * kThreeVobusAudio, "b.wav", 2)};
  struct Ids {
    int cell_id_cnt;
    uint32_t second_track_ids;  // vobu_vob_idn, reserved, vobu_c_idn
  } cases[] = {{2, 0x00020001}, {1, 0x00010002}, {0, 0x00020001}};
  for (const Ids& c : cases) {
    ctx_.authoring.DC_CellIdCnt = c.cell_id_cnt;
    ASSERT_EQ(Run(tpl, tracks), Code::Ok);
    std::vector<uint8_t> out = Output();
    ASSERT_EQ(out.size(), (6u + 17u) * kPackSize);
    EXPECT_EQ(ReadScrBase(out.data() + 6 * kPackSize), 0u);
    EXPECT_EQ(Be16At(out, 6, nav::kChapterMark), 0x5AA5);
    EXPECT_EQ(Be32At(out, 6, nav::kVobIdn), c.second_track_ids) << c.cell_id_cnt;
    EXPECT_EQ(ctx_.build.layouts[0].PrgNum, 2);
    EXPECT_EQ(cell(0).EndIndex, 0);
    EXPECT_EQ(cell(0).PackEndIndex, 5);
    EXPECT_EQ(cell(0).Time.milliseconds, 5 * testing::kPackStep / 90);
    EXPECT_EQ(cell(1).StartIndex, 6);
    EXPECT_EQ(cell(1).PrgTimeReset, 2);
    EXPECT_EQ(cell(1).PrgChapterFlg, 1);
    EXPECT_EQ(ctx_.build.vobu.VobuCount, 4);
    EXPECT_EQ(ctx_.build.vobu.VobuCellNo[1], 2);
    std::vector<uint8_t> got = AudioOf(out);
    std::vector<uint8_t> want(kThreeVobusAudio, 0);
    std::copy(data_["a.wav"].begin(), data_["a.wav"].end(), want.begin());
    want.insert(want.end(), data_["b.wav"].begin(), data_["b.wav"].end());
    want.resize(4 * kThreeVobusAudio, 0);
    EXPECT_EQ(got, want);
  }
}

// A multiplexer that sends the audio ahead leaves VOBUs without LPCM, the first one and
// in the middle: they are copied whole and the track's audio goes on in the next VOBU
// that carries LPCM.
TEST_F(TemplateMuxTest, CopiesVobusWithoutLpcmAndGoesOnInTheNext) {
  TemplateBuilder b;
  const int lpcm_packs[] = {0, 2, 0, 0, 2, 2, 0};
  for (uint32_t v = 0; v < std::size(lpcm_packs); ++v) b.Vobu(lpcm_packs[v], v);
  b.Nav(std::size(lpcm_packs));
  const std::string tpl = Template(b.bytes);
  const size_t audio = 4 * kLpcmBytes + 100;  // ends in the sixth VOBU
  const std::vector<std::string> tracks = {Track(audio, "a.wav", 1), Track(100, "b.wav", 2)};
  ASSERT_EQ(Run(tpl, tracks), Code::Ok);

  // The first track: VOBUs 1–6 (2 + 4 + 2 + 2 + 4 + 4 packs); the second: VOBUs 1–2.
  const std::vector<uint8_t> out = Output();
  ASSERT_EQ(out.size(), (18u + 6u) * kPackSize);
  std::vector<uint8_t> want = data_["a.wav"];
  want.resize(6 * kLpcmBytes, 0);
  want.insert(want.end(), data_["b.wav"].begin(), data_["b.wav"].end());
  want.resize(8 * kLpcmBytes, 0);
  EXPECT_EQ(AudioOf(out), want);

  const int navs[] = {0, 2, 6, 8, 10, 14, 18, 20};
  ASSERT_EQ(ctx_.build.vobu.VobuCount, 8);
  for (size_t v = 0; v < std::size(navs); ++v) {
    const size_t n = static_cast<size_t>(navs[v]);
    EXPECT_EQ(ctx_.build.vobu.VobuSector[v], navs[v]);
    EXPECT_EQ(Be32At(out, n, nav::kPciLbn), n) << v;
    EXPECT_EQ(Be16At(out, n, nav::kChapterMark), n == 0 || n == 18 ? 0x5AA5 : 0) << v;
    // Every pack but the NAV and LPCM packs comes as the template has it.
    const size_t from = n >= 18 ? n - 18 : n;
    for (size_t k = 1; from + k < b.packs() && n + k < out.size() / kPackSize; ++k) {
      const uint8_t* t = b.pack(from + k);
      tpl::LpcmPayload payload;
      if (tpl::HasSystemHeader(t)) break;
      if (tpl::ClassifyLpcm(t, payload) != tpl::Lpcm::None) continue;
      EXPECT_TRUE(std::equal(t, t + kPackSize, out.data() + (n + k) * kPackSize)) << n + k;
    }
  }
  EXPECT_EQ(ctx_.build.layouts[0].PrgNum, 2);
  EXPECT_EQ(cell(1).StartIndex, 18);
  EXPECT_EQ(ctx_.vob_writer.sector(), 24);
}

// Without the VOBU pointer update the template's search information, which points into
// the template's own layout, never reaches the title set: each NAV pack holds its true
// end address, next VOBU (none at a cell's end: a track's end, a template cell, a
// chapter mark), previous VOBU and picture VOBU and backward distances; everything
// ahead but the next VOBU says none. With the update on the template's values stay
// for it to rewrite, and nothing else differs.
TEST_F(TemplateMuxTest, WithoutThePointerUpdateNavPacksHoldOnlyTrueValues) {
  TemplateBuilder b;
  b.step = 12000;  // a VOBU of 4 packs lasts more than 0.5 s, no pack step makes a chapter
  b.Vobu(2, 0);
  b.Vobu(2, 1);
  b.Nav(2);  // no picture
  b.Lpcm();
  b.Lpcm();
  b.Nav(3);  // no LPCM
  b.Video(28);
  b.Vobu(2, 0);        // a template cell, the clock running on
  b.Vobu(2, 1, true);  // a chapter mark
  b.Vobu(2, 2);
  b.Vobu(2, 3);
  b.Nav(4);
  // The template's NAV packs point at their neighbours in the template.
  std::vector<size_t> navs;
  for (size_t i = 0; i < b.packs(); ++i)
    if (tpl::HasSystemHeader(b.pack(i))) navs.push_back(i);
  for (size_t v = 0; v + 1 < navs.size(); ++v) {
    uint8_t* p = b.pack(navs[v]);
    const auto next = static_cast<uint32_t>(navs[v + 1] - navs[v]);
    const auto prev = static_cast<uint32_t>(v > 0 ? navs[v] - navs[v - 1] : 0);
    PutBe32(p, nav::kVobuEa, next - 1);
    VobuSri sri;
    sri.next_vobu = sri.next_video = next | sri::kBit31;
    sri.prev_vobu = sri.prev_video = v > 0 ? prev | sri::kBit31 : sri::kNone;
    sri.fwda.fill(next | sri::kBit31);
    sri.bwda.fill(v > 0 ? prev | sri::kBit31 : sri::kNone);
    WriteVobuSri(sri, p);
  }
  const std::string tpl = Template(b.bytes);
  // The first track ends in the seventh VOBU, the second in the second.
  const std::vector<std::string> tracks = {Track(5 * 2 * kLpcmBytes + 100, "a.wav", 1),
                                           Track(2 * kLpcmBytes + 100, "b.wav", 2)};

  for (int split : {kMaxVobFileSectors, 5}) {
    SCOPED_TRACE(split);
    ctx_.vob_writer.set_max_file_sectors(split);
    ctx_.authoring.DC_VobuPointer = 1;
    ASSERT_EQ(Run(tpl, tracks), Code::Ok);
    const std::vector<uint8_t> predicted = Output();
    ctx_.authoring.DC_VobuPointer = 0;
    ASSERT_EQ(Run(tpl, tracks), Code::Ok);
    const std::vector<uint8_t> vob = Output();
    const VobuTable& vt = ctx_.build.vobu;
    ASSERT_EQ(vob.size(), predicted.size());
    ASSERT_EQ(vt.VobuCount, 9);
    ASSERT_EQ(static_cast<size_t>(vt.VobuSector[vt.VobuCount]) * kPackSize, vob.size());
    const std::vector<uint8_t> cells(vt.VobuCellNo.begin(), vt.VobuCellNo.begin() + 9);
    EXPECT_EQ(cells, (std::vector<uint8_t>{1, 1, 1, 1, 2, 3, 3, 4, 4}));

    std::vector<uint32_t> times;
    std::vector<bool> picture;
    for (int j = 0; j < vt.VobuCount; ++j) {
      const size_t nav = static_cast<size_t>(vt.VobuSector[j]);
      times.push_back(ReadScrBase(vob.data() + nav * kPackSize) & 0x3FFFFFFFu);
      bool video = false;
      for (size_t k = nav + 1; k < static_cast<size_t>(vt.VobuSector[j + 1]); ++k)
        video |= tpl::IsVideoPes(vob.data() + k * kPackSize);
      picture.push_back(video);
    }
    VobuLayoutView view;
    view.sector = vt.VobuSector.data();
    view.cell = vt.VobuCellNo.data();
    view.count = vt.VobuCount;
    view.last_video = vt.LastVideoVobu;
    view.time = times.data();
    view.time_slots = times.size();
    view.last_known = vt.VobuCount - 1;
    bool reaches = false;
    for (int j = 0; j < vt.VobuCount; ++j) {
      SCOPED_TRACE(j);
      const size_t nav = static_cast<size_t>(vt.VobuSector[j]);
      const VobuSri want = ComputeVobuSri(view, j);
      EXPECT_EQ(Be32At(vob, nav, nav::kVobuEa), want.vobu_ea);
      EXPECT_EQ(Be32At(vob, nav, sri::kNextVobu), want.next_vobu);
      EXPECT_EQ(Be32At(vob, nav, sri::kPrevVobu), want.prev_vobu);
      EXPECT_EQ(Be32At(vob, nav, sri::kNextVideo), sri::kNoVideo);
      uint32_t prev_video = sri::kNoVideo;
      for (int v = j - 1; v >= 0 && vt.VobuCellNo[v] == vt.VobuCellNo[j]; --v) {
        if (!picture[static_cast<size_t>(v)]) continue;
        prev_video = static_cast<uint32_t>(vt.VobuSector[j] - vt.VobuSector[v]) | sri::kBit31;
        break;
      }
      EXPECT_EQ(Be32At(vob, nav, sri::kPrevVideo), prev_video);
      for (int k = 0; k < kSriDistances; ++k) {
        EXPECT_EQ(Be32At(vob, nav, sri::kFwdaFirst - 4 * k), sri::kNone) << k;
        EXPECT_EQ(Be32At(vob, nav, sri::kBwdaFirst + 4 * k), want.bwda[k]) << k;
      }
      reaches |= want.bwda[0] != sri::kNone;
      if (HasFailure()) return;
    }
    EXPECT_TRUE(reaches) << "some backward distance points at a VOBU";

    // Only vobu_ea and VOBU_SRI differ from the build with the update.
    std::vector<uint8_t> masked = vob, masked_predicted = predicted;
    for (int j = 0; j < vt.VobuCount; ++j) {
      for (std::vector<uint8_t>* m : {&masked, &masked_predicted}) {
        uint8_t* p = m->data() + static_cast<size_t>(vt.VobuSector[j]) * kPackSize;
        std::fill(p + nav::kVobuEa, p + nav::kVobuEa + 4, 0);
        std::fill(p + nav::kVobuSri, p + nav::kASynca, 0);
      }
    }
    EXPECT_TRUE(masked == masked_predicted);
  }
  ctx_.vob_writer.set_max_file_sectors(kMaxVobFileSectors);
  ctx_.authoring.DC_VobuPointer = 1;
}

TEST(NextTemplatePath, AdvancesOnlyADigitOneToEightBeforeTheVobExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/VTS_01_1.VOB", "/d/VTS_01_2.VOB"},
      {"/d/vts_01_8.vob", "/d/vts_01_9.vob"},
      {"/d/VTS_01_9.VOB", ""},
      {"/d/VTS_01_0.VOB", ""},
      {"/d/MOVIE.VOB", ""},
      {"1.VoB", "2.VoB"},
      {".VOB", ""},
      {"/d/VTS_01_1.VOBX", ""},
      {"/d/VTS_01_1.MPG", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NextTemplatePath(in), out) << in;
}

TEST_F(TemplateMuxTest, ReadsOnIntoTheNextNumberedTemplateFile) {
  TemplateBuilder b;
  b.FillTo(40 * 10 * kPackSize);
  const size_t audio = 30 * 8 * kLpcmBytes;  // 30 VOBUs of 8 LPCM packs, then a silent one
  const std::string track = Track(audio);
  // The reference: the whole template in one file of a name that never continues.
  ASSERT_EQ(Run(Template(b.bytes, "WHOLE.VOB"), {track}), Code::Ok);
  const std::vector<uint8_t> whole = Output();
  ASSERT_EQ(whole.size(), 31u * 10 * kPackSize);

  // Cut in the middle of a VOBU, and of any case.
  const size_t cut = 123 * kPackSize;
  const std::vector<uint8_t> first(b.bytes.begin(), b.bytes.begin() + cut);
  const std::vector<uint8_t> second(b.bytes.begin() + cut, b.bytes.end());
  Template(second, "vts_01_2.vob");
  ASSERT_EQ(Run(Template(first, "vts_01_1.vob"), {track}), Code::Ok);
  EXPECT_EQ(Output(), whole);

  // The same first part under a name without a digit ends with its own file.
  EXPECT_EQ(Run(Template(first, "MOVIE.VOB"), {track}), kMuxTemplateTooShort);
  // A first file that does not end on a pack boundary puts the next file's packs off the
  // pack grid.
  std::vector<uint8_t> ragged(first.begin(), first.end() - 100);
  EXPECT_EQ(Run(Template(ragged, "vts_01_1.vob"), {track}), kMuxTemplateBadFormat);
}

TEST_F(TemplateMuxTest, RefillsTheWindowAcrossALongTemplate) {
  TemplateBuilder b;
  b.FillTo(3 * kTemplateBufferBytes / 2);  // 12 MB: the window moves on twice or more
  const size_t vobus = b.packs() / 10 - 2;
  const std::string track = Track(vobus * 8 * kLpcmBytes - 4);
  ASSERT_EQ(Run(Template(b.bytes), {track}), Code::Ok);
  std::vector<uint8_t> out = Output();
  ASSERT_EQ(out.size(), vobus * 10 * kPackSize);
  size_t differing = 0;
  for (size_t i = 0; i < out.size() / kPackSize; ++i) {
    if (i % 10 == 1)
      differing += !std::equal(b.pack(i), b.pack(i) + kPackSize, out.data() + i * kPackSize);
    if (i % 10 == 0) {
      ASSERT_EQ(Be32At(out, i, nav::kPciLbn), i);
    }
  }
  EXPECT_EQ(differing, 0u) << "every video pack in its place";
  std::vector<uint8_t> got = AudioOf(out);
  got.resize(data_["t.wav"].size());
  EXPECT_EQ(got, data_["t.wav"]);
  EXPECT_EQ(ctx_.build.vobu.VobuCount, static_cast<int>(vobus));
}

struct CellCase {
  const char* what;
  std::function<void(TemplateBuilder&)> third_vobu_start;  // adjusts the SCR before it
  uint32_t third_celtm;
  bool third_mark;
  int prg_num;
  int reset, chapter;   // of the cell starting at the third VOBU
  uint32_t third_ids;   // vobu_vob_idn and vobu_c_idn there, DC_CellIdCnt 2
  uint32_t third_eltm;  // PCI c_eltm written there
};

TEST_F(TemplateMuxTest, CellsStartAtChapterMarksClockJumpsAndTemplateCells) {
  const CellCase cases[] = {
      {"chapter mark", [](TemplateBuilder&) {}, 2, true, 2, 2, 1, 0x00020001, 0x000000C0},
      {"jump of 13,590 ticks", [](TemplateBuilder& b) { b.scr += 13590 - testing::kPackStep; }, 2,
       false, 2, 2, 1, 0x00020001, 0x000000C0},
      {"jump of 13,589 ticks", [](TemplateBuilder& b) { b.scr += 13589 - testing::kPackStep; }, 2,
       false, 1, 0, 0, 0x00010001, 0x000000C2},
      {"step backwards", [](TemplateBuilder& b) { b.scr -= 2 * testing::kPackStep; }, 2, false, 2,
       2, 1, 0x00020001, 0x000000C0},
      {"clock restarting at 0 with a new template cell",
       [](TemplateBuilder& b) {
         b.scr = 0;
         b.ext = 0;
       },
       0, false, 2, 1, 0, 0x00020001, 0x000000C0},
      {"new template cell, clock running on", [](TemplateBuilder&) {}, 0, false, 2, 0, 0,
       0x00010002, 0x000000C0},
  };
  for (const CellCase& c : cases) {
    TemplateBuilder b;
    b.ext = 17;
    for (uint32_t v = 0; v < 6; ++v) {
      if (v == 2) c.third_vobu_start(b);
      const uint32_t celtm = v < 2 ? v : (v == 2 ? c.third_celtm : c.third_celtm + v - 2);
      b.Vobu(2, celtm, v == 2 && c.third_mark);
    }
    ASSERT_EQ(Run(Template(b.bytes), {Track(4 * 2 * kLpcmBytes + 4)}), Code::Ok) << c.what;
    std::vector<uint8_t> out = Output();
    EXPECT_EQ(ctx_.build.layouts[0].PrgNum, c.prg_num) << c.what;
    EXPECT_EQ(Be32At(out, 8, nav::kVobIdn), c.third_ids) << c.what;
    EXPECT_EQ(Be32At(out, 8, nav::kPciCEltm), c.third_eltm) << c.what;
    EXPECT_EQ(Be32At(out, 8, nav::kDsiCEltm), c.third_eltm) << c.what;
    EXPECT_EQ(Be16At(out, 8, nav::kChapterMark), c.chapter ? 0x5AA5 : 0) << c.what;
    if (c.prg_num == 2) {
      EXPECT_EQ(cell(0).PackEndIndex, 7) << c.what;
      EXPECT_EQ(cell(0).EndIndex, 4) << c.what;
      EXPECT_EQ(cell(1).StartIndex, 8) << c.what;
      EXPECT_EQ(cell(1).PrgTimeReset, c.reset) << c.what;
      EXPECT_EQ(cell(1).PrgChapterFlg, c.chapter) << c.what;
      EXPECT_EQ(ctx_.build.vobu.VobuCellNo[2], 2) << c.what;
      // c_eltm of the next NAV pack is relative to the cell start.
      if (c.third_celtm != 0) {
        EXPECT_EQ(Be32At(out, 12, nav::kPciCEltm), 0x000000C1u) << c.what;
      }
    }
  }
}

TEST_F(TemplateMuxTest, TimeMapCountsClockStepsWithTheExtensionRule) {
  // A cell starting at SCR 1000.200 whose 22nd pack lies 270,000 ticks later, at an
  // extension below or at the cell start's: 269,999 or 270,000 ticks of running time.
  for (uint32_t ext : {199u, 200u}) {
    TemplateBuilder b;
    b.step = 0;
    b.scr = 1000;
    b.ext = 200;
    b.Nav(0);
    for (uint32_t i = 1; i <= 20; ++i) {
      b.scr = 1000 + 13000 * i;  // steps below a clock jump
      b.Lpcm();
    }
    b.scr = 1000 + 270000;
    b.ext = ext;
    b.Lpcm();  // sector 21
    b.Nav(1);  // sector 22, the same clock: no jump, no cell
    b.Lpcm();
    b.Nav(2);
    ASSERT_EQ(Run(Template(b.bytes), {Track(21 * kLpcmBytes + 4)}), Code::Ok);
    EXPECT_EQ(ctx_.build.layouts[0].PrgNum, 1);
    EXPECT_EQ(ctx_.build.tmap.TmapCount, ext == 200 ? 1 : 0) << ext;
    if (ext == 200) {
      EXPECT_EQ(ctx_.build.tmap.entries[0], 22u);
    }
    EXPECT_EQ(ctx_.build.cursor.RunningTime.seconds, ext == 200 ? 3 : 2);
    EXPECT_EQ(ctx_.build.cursor.RunningTime.milliseconds, ext == 200 ? 0 : 999);
  }
}

TEST_F(TemplateMuxTest, FailuresGiveTheirCodes) {
  struct Case {
    const char* what;
    std::function<void(TemplateBuilder&)> build;
    size_t track_bytes;
    Code code;
  } cases[] = {
      {"a track longer than the template",
       [](TemplateBuilder& b) {
         for (int v = 0; v < 4; ++v) b.Vobu(2, v);
       },
       8 * kLpcmBytes, kMuxTemplateTooShort},
      {"a first pack that is no NAV pack",
       [](TemplateBuilder& b) {
         b.Video(28);
         b.Vobu(2);
         b.Nav();
       },
       100, kMuxTemplateBadFormat},
      {"a pack without a start code",
       [](TemplateBuilder& b) {
         b.Vobu(2);
         b.Nav();
         b.pack(2)[2] = 0x02;
       },
       100, kMuxTemplateBadFormat},
      {"an absurd LPCM PES length",
       [](TemplateBuilder& b) {
         b.Vobu(1);
         b.Lpcm(10, 0xFFFF);
         b.Nav();
       },
       100, kMuxTemplateBadFormat},
      {"an LPCM PES shorter than its headers",
       [](TemplateBuilder& b) {
         b.Vobu(1);
         b.Lpcm(255, 30);
         b.Nav();
       },
       100, kMuxTemplateBadFormat},
      {"a truncated last pack",
       [](TemplateBuilder& b) {
         b.Vobu(2);
         b.Vobu(2);
         b.bytes.resize(b.bytes.size() - 1000);
       },
       3 * kLpcmBytes, kMuxTemplateTooShort},
      {"a short template whose VOBU has no LPCM",
       [](TemplateBuilder& b) {
         b.Vobu(0);
         b.Vobu(2);
       },
       100, kMuxTemplateTooShort},
      {"a template that ends in VOBUs without LPCM",
       [](TemplateBuilder& b) {
         b.Vobu(2);
         for (int v = 0; v < 5; ++v) b.Vobu(0);
       },
       3 * kLpcmBytes, kMuxTemplateTooShort},
      {"a VOBU longer than the template window",
       [](TemplateBuilder& b) {
         b.Vobu(static_cast<int>(kTemplateBufferBytes / kPackSize));
         b.Vobu(2);
         b.Nav();
       },
       100, kMuxTemplateNoLpcm},
  };
  for (const Case& c : cases) {
    TemplateBuilder b;
    c.build(b);
    EXPECT_EQ(Run(Template(b.bytes), {Track(c.track_bytes)}), c.code) << c.what;
  }
  TemplateBuilder b = ThreeVobus();
  EXPECT_EQ(Run(dir_ / "none.VOB", {Track(100)}), kMuxTemplateCannotOpen);
  EXPECT_EQ(Run(Template(b.bytes), {dir_ / "none.wav"}), Code::WaveCannotOpen);
}

// Damage anywhere in a template gives a result code and never a read or write outside
// the buffers (this runs under the sanitizers too).
TEST_F(TemplateMuxTest, DamagedTemplatesGiveAResultCode) {
  TemplateBuilder b;
  b.FillTo(60 * 10 * kPackSize);
  const std::string track = Track(50 * 8 * kLpcmBytes);
  std::mt19937 rng(11);
  for (int round = 0; round < 25; ++round) {
    std::vector<uint8_t> bytes = b.bytes;
    for (int i = 0; i < 40; ++i) {
      size_t off = rng() % bytes.size();
      if (rng() % 2) off = off / kPackSize * kPackSize + rng() % 24;  // the headers mostly
      bytes[off] = static_cast<uint8_t>(rng());
    }
    if (round % 5 == 0) bytes.resize(rng() % bytes.size());
    Code r = Run(Template(bytes), {track});
    EXPECT_TRUE(r == Code::Ok || r == kMuxTooManyCells || r == kMuxTemplateNoLpcm ||
                r == kMuxTemplateBadFormat || r == kMuxTemplateTooShort)
        << ToInt(r);
  }
}

TEST_F(TemplateMuxTest, StopsAtTheTwoHundredFiftySixthCell) {
  TemplateBuilder b;
  for (int v = 0; v < 258; ++v) {
    b.Nav(v, true);
    b.Lpcm();
  }
  const std::string tpl = Template(b.bytes);
  ASSERT_EQ(Run(tpl, {Track(255 * kLpcmBytes - 4)}), Code::Ok);
  EXPECT_EQ(ctx_.build.layouts[0].PrgNum, 255);
  EXPECT_EQ(Run(tpl, {Track(256 * kLpcmBytes - 4)}), kMuxTooManyCells);
}

TEST_F(TemplateMuxTest, SplitsTheOutputAndRefusesATenthFile) {
  TemplateBuilder b;
  for (int v = 0; v < 9; ++v) b.Vobu(2, v);  // VOBUs of 4 packs
  const std::string tpl = Template(b.bytes);
  ctx_.vob_writer.set_max_file_sectors(3);
  // 6 VOBUs = 24 packs: eight full files and an empty ninth.
  ASSERT_EQ(Run(tpl, {Track(6 * 2 * kLpcmBytes - 4)}), Code::Ok);
  for (int m = 1; m <= 8; ++m)
    EXPECT_EQ(ReadBytes(out_ + VobFileName(1, m)).size(), 3u * kPackSize);
  EXPECT_TRUE(ReadBytes(out_ + VobFileName(1, 9)).empty());
  for (int v = 0; v < 6; ++v) EXPECT_EQ(ctx_.build.vobu.VobuFileNo[v], 1 + 4 * v / 3) << v;
  std::vector<uint8_t> split = Output();

  ctx_.vob_writer.set_max_file_sectors(kMaxVobFileSectors);
  ASSERT_EQ(Run(tpl, {Track(6 * 2 * kLpcmBytes - 4)}), Code::Ok);
  EXPECT_EQ(Output(), split);

  ctx_.vob_writer.set_max_file_sectors(3);
  EXPECT_EQ(Run(tpl, {Track(7 * 2 * kLpcmBytes - 4)}), kVobTooLarge);
  ctx_.vob_writer.set_max_file_sectors(kMaxVobFileSectors);
}

TEST_F(TemplateMuxTest, OutputFailuresAndCancel) {
  TemplateBuilder b;
  for (int v = 0; v < 5; ++v) b.Vobu(2, v);
  const std::string tpl = Template(b.bytes);
  const std::string track = Track(3 * 2 * kLpcmBytes);

  ctx_.io.InjectFault(platform::IoOp::Write, 1, platform::FaultKind::NoSpace);
  EXPECT_EQ(Run(tpl, {track}), kVobWriteError);
  ctx_.io.ClearFaults();

  // The second VOB file's name is taken by a folder.
  ctx_.vob_writer.set_max_file_sectors(5);
  struct FolderInTheWay : platform::NullProgress {
    std::string path;
    void Pump() override { std::filesystem::create_directory(path); }
  } in_the_way;
  in_the_way.path = out_ + VobFileName(1, 2);
  EXPECT_EQ(Run(tpl, {track}, &in_the_way), kVobCannotCreate);
  ctx_.vob_writer.set_max_file_sectors(kMaxVobFileSectors);

  platform::CancelAfterPumps cancel(ctx_.CancelRequested, 2);
  EXPECT_EQ(Run(tpl, {track}, &cancel), kMuxCancelled);
  EXPECT_EQ(ReadBytes(out_ + VobFileName(1, 1)).size(), 4u * kPackSize) << "the first VOBU";
  ctx_.CancelRequested = 0;
}

// A read error in the template or the track, wherever it comes, is never taken for the
// end of the data.
TEST_F(TemplateMuxTest, ReadErrorsAreNeverTheEndOfTheData) {
  TemplateBuilder b;
  b.FillTo(30 * 10 * kPackSize);
  const std::string tpl = Template(b.bytes);
  const std::string track = Track(5 * 8 * kLpcmBytes);
  const long before = ctx_.io.Calls(platform::IoOp::Read);
  ASSERT_EQ(Run(tpl, {track}), Code::Ok);
  const long reads = ctx_.io.Calls(platform::IoOp::Read) - before;
  ASSERT_GT(reads, 3);
  for (long n = 1; n <= reads; ++n) {
    ctx_.io.InjectFault(platform::IoOp::Read, n);
    Code r = Run(tpl, {track});
    ctx_.io.ClearFaults();
    EXPECT_TRUE(r == kMuxTemplateCannotOpen || (ToInt(r) >= 10 && ToInt(r) <= 14))
        << "read " << n << ": " << ToInt(r);
  }
}

TEST_F(TemplateMuxTest, ConvertsA441kHzTrackThroughAFreshTemporaryFile) {
  TemplateBuilder b;
  b.FillTo(40 * 10 * kPackSize);
  const std::string tpl = Template(b.bytes);
  const std::string track = Track(44100 * 4 / 5, "cd.wav", 3, 44100);  // 0.2 s
  // Another run's TMP1.WAV is left alone; this one takes TMP2.WAV and removes it.
  WriteBytes(dir_ / "TMP1.WAV", {'k', 'e', 'e', 'p'});
  struct SeeTemp : platform::NullProgress {
    std::string path;
    bool seen = false;
    void Pump() override { seen = seen || FileExists(path); }
  } see;
  see.path = dir_ / "TMP2.WAV";
  ASSERT_EQ(Run(tpl, {track}, &see), Code::Ok);
  EXPECT_TRUE(see.seen);
  EXPECT_FALSE(FileExists(dir_ / "TMP2.WAV"));
  EXPECT_EQ(ReadBytes(dir_ / "TMP1.WAV"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

  Context ref;
  ASSERT_EQ(audio::Resample441To48(ref.converter(), track, dir_ / "ref.wav"), Code::Ok);
  std::vector<uint8_t> want = ReadBytes(dir_ / "ref.wav");
  want.erase(want.begin(), want.begin() + 44);
  std::vector<uint8_t> got = AudioOf(Output());
  ASSERT_GE(got.size(), want.size());
  got.resize(want.size());
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace brisalto::vob
