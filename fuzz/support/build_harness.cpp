#include "support/build_harness.h"

#include <cstdlib>

#include "app/author.h"
#include "ifo/title_set_info.h"
#include "ifo/video_manager_info.h"
#include "platform/endian.h"
#include "platform/fs.h"
#include "platform/text_canvas.h"
#include "subtitle/caption_packs.h"
#include "subtitle/captions.h"
#include "support/doubles.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"
#include "text/messages.h"
#include "vob/caption_source.h"
#include "vob/mux_title.h"
#include "vob/template_mux.h"
#include "vob/vobu_pointers.h"

namespace brisalto::fuzz {

Context& FreshContext() {
  static Context ctx;
  ctx.io = platform::Io{};
  ctx.project = Project{};
  ctx.authoring = AuthoringSettings{};
  ctx.extraction = ExtractionSettings{};
  ctx.InputFolder.clear();
  ctx.build.titles = TitleCounts{};
  ctx.build.cursor = MuxCursor{};
  ctx.vob_writer = vob::VobWriter{};
  ctx.build.EstimatedSectors = 0;
  ctx.build.DoneSectors = 0;
  ctx.caption_state = subtitle::CaptionState{};
  ctx.template_info = vob::TemplateInfo{};
  ctx.CancelRequested = 0;
  ctx.Busy = 0;
  ctx.schedule.bytes.clear();
  ctx.schedule.ExeDataEnable = 0;
  return ctx;
}

namespace {

// The track every input gets: a header and the first `audio_bytes` of one fixed sample
// sequence, made once and cut to length (building it sample by sample for every input
// was a fifth of a run).
const std::vector<uint8_t>& TrackWave(uint32_t rate, uint32_t audio_bytes) {
  static std::vector<uint8_t> data;  // the little-endian samples, grown on demand
  static std::vector<uint8_t> wave;
  const size_t n = audio_bytes / 2 * 2;
  for (size_t i = data.size() / 2; i < n / 2; ++i) {
    const auto v = static_cast<uint16_t>((i * 2654435761u) >> 16);
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
  }
  std::vector<uint8_t> header = testing::MakeWave(rate, 2, 16, {});
  PutLe32(header.data(), 4, static_cast<uint32_t>(n + 36));
  PutLe32(header.data(), 40, static_cast<uint32_t>(n));
  wave.assign(header.begin(), header.end());
  wave.insert(wave.end(), data.begin(), data.begin() + static_cast<long>(n));
  return wave;
}

}  // namespace

void PrepareProject(Context& ctx, platform::ScriptedPrompter& prompter, const TrackSetup& setup) {
  Scratch& scratch = Scratch::Get();
  ctx.project = Project{};
  ctx.project.ProgramFolder = scratch.Folder("prog");
  ctx.project.OutputFolder = scratch.Folder("out");
  prompter.answers.assign(8, true);
  const uint32_t rate = setup.rate441 ? 44100 : 48000;
  const std::vector<uint8_t>& wave = TrackWave(rate, setup.audio_bytes);
  const std::string in = scratch.Folder("in");
  for (int t = 0; t < setup.titles; ++t) {
    std::vector<std::string> paths;
    for (int i = 0; i < setup.tracks; ++i) {
      std::string base = in + "t" + std::to_string(t) + "_" + std::to_string(i);
      WriteFile(base + ".wav", wave);
      if (setup.captions) {
        static const char kCaptions[] = "@START\n@TIME 0\nA\n@TIME 0.3\n@POS 100,400\nBC\n";
        WriteFile(base + ".atr", reinterpret_cast<const uint8_t*>(kCaptions), sizeof kCaptions - 1);
      }
      paths.push_back(base + ".wav");
    }
    if (!ctx.project.AddEntry(paths, t > 0)) abort();
  }
  ctx.authoring.CaptionMode = setup.captions ? 1 : 0;
}

void CheckVobFiles(const Context& ctx, int title, bool done, bool faults) {
  uint64_t sectors = 0;
  for (int m = 1; m <= 9; ++m) {
    auto size = platform::FileSize(ctx.project.OutputFolder + VobFileName(title + 1, m));
    // The files are made one after another: none after the first missing one.
    if (!size) break;
    if (*size % 2048 != 0 && !faults) abort();
    sectors += *size / 2048;
  }
  if (done && sectors != static_cast<uint64_t>(ctx.build.vobu.VobuSector[ctx.build.vobu.VobuCount]))
    abort();
}

app::BuildOutcome BuildAndCheck(Context& ctx, platform::ScriptedPrompter& prompter) {
  const size_t before = prompter.shown.size();
  platform::NullProgress progress;
  const app::BuildOutcome o = app::Author(ctx, prompter, progress).outcome;
  if (ctx.Busy != 0) abort();
  if (o == app::BuildOutcome::Ignored) abort();
  // Every outcome but a declined question ends with one message.
  size_t messages = 0;
  for (size_t i = before; i < prompter.shown.size(); ++i)
    if (prompter.shown[i].caption != platform::Caption::Confirm) ++messages;
  if (o != app::BuildOutcome::Stopped && messages != 1) abort();
  const bool vmg = platform::FileSize(ctx.project.OutputFolder + "VIDEO_TS.IFO").has_value();
  if (o == app::BuildOutcome::Done) {
    if (!vmg || prompter.shown.back().text != text::Text(text::Msg::Finished, prompter.language()))
      abort();
  }
  if (o == app::BuildOutcome::Cancelled) abort();  // nobody cancels here
  if (o == app::BuildOutcome::Done && ctx.build.titles.DC_TitleNum == 1)
    CheckVobFiles(ctx, 0, true);
  return o;
}

namespace {

// Destroyed at exit, before the leak check, like the build's own canvas at its end.
platform::TextCanvas& Canvas() {
  static platform::TextCanvas canvas;
  return canvas;
}

void StartTitles(Context& ctx) {
  if (FormTitles(ctx.project, ctx.build.titles) != TitleFormResult::Ok) abort();
  for (int i = 0; i < kTitleSlots; ++i)
    ctx.build.titles.DC_ChapterNum[i] = ctx.build.titles.DC_ListNum[i];
  ctx.build.cursor.TrackIndex = 0;
  ctx.build.EstimatedSectors = 1 << 20;
  ctx.build.DoneSectors = 0;
}

// Every fuzzed track has the same caption file and the settings the encoder reads stay
// at their defaults, so page k of a track always encodes to the same subpicture packs.
// Rendering and run-length encoding a full-screen page was most of a run with captions:
// the pages are encoded once per process and replayed. The caption file is still parsed
// for every track (through the file layer, where a fault may hit it).
class ReplayedCaptions : public vob::CaptionSource {
 public:
  // The canvas is set up (font of `state` now, cleared) only before the first page that
  // is rendered for real; clearing it was a large part of a run too.
  ReplayedCaptions(subtitle::CaptionPacks& real, subtitle::CaptionState& state,
                   const AuthoringSettings& settings, platform::TextCanvas& canvas)
      : real_(real),
        state_(state),
        key_{settings.BackColor(), settings.WinDvdMode},
        canvas_(canvas),
        font_face_(state.CurrentFontFace),
        font_size_(state.CurrentFontSize) {}

  Code StartTrack(int track) override { return real_.StartTrack(track); }
  bool NextPageStart(uint32_t& start_ticks) const override {
    return real_.NextPageStart(start_ticks);
  }
  Code TakeNextPage(std::vector<vob::Pack>& packs) override {
    Cache& cache = Get();
    if (cache.key != key_) cache = Cache{key_, {}};
    subtitle::CaptionPages& pages = state_.result;
    const int page = pages.NextPage;
    if (page >= 0 && static_cast<size_t>(page) < cache.pages.size() &&
        !cache.pages[static_cast<size_t>(page)].empty()) {
      const auto& cached = cache.pages[static_cast<size_t>(page)];
      packs.insert(packs.end(), cached.begin(), cached.end());
      pages.NextPage = page + 1;
      return vob::kCaptionOk;
    }
    if (!canvas_ready_) {
      subtitle::CaptionState font;
      font.CurrentFontFace = font_face_;
      font.CurrentFontSize = font_size_;
      subtitle::SetUpCaptionCanvas(canvas_, font);
      canvas_ready_ = true;
    }
    const size_t before = packs.size();
    const Code r = real_.TakeNextPage(packs);
    if (r == vob::kCaptionOk && page >= 0 && page < subtitle::kMaxCaptionPages &&
        packs.size() > before) {
      if (cache.pages.size() <= static_cast<size_t>(page))
        cache.pages.resize(static_cast<size_t>(page) + 1);
      cache.pages[static_cast<size_t>(page)].assign(packs.begin() + static_cast<long>(before),
                                                    packs.end());
    }
    return r;
  }

 private:
  struct Key {
    int back_color;
    int stop_sequence;
    bool operator==(const Key&) const = default;
  };
  struct Cache {
    Key key{-1, -1};
    std::vector<std::vector<vob::Pack>> pages;
  };
  static Cache& Get() {
    static Cache cache;
    return cache;
  }

  subtitle::CaptionPacks& real_;
  subtitle::CaptionState& state_;
  const Key key_;
  platform::TextCanvas& canvas_;
  const std::string font_face_;
  const int font_size_;
  bool canvas_ready_ = false;
};

// The harness's numbers of a title set's result: 0, the result code, or -1, -2, -3.
int Number(const app::TitleResult& r) {
  switch (r.failure) {
    case app::TitleFailure::None:
      return 0;
    case app::TitleFailure::Coded:
      return ToInt(r.code);
    case app::TitleFailure::VobCannotCreate:
      return -1;
    case app::TitleFailure::InfoCannotCreate:
      return -2;
    case app::TitleFailure::PointersFailed:
      return -3;
  }
  abort();
}

int MuxOneTitle(Context& ctx, int t, vob::CaptionSource& captions, bool faults) {
  platform::NullProgress progress;
  const app::TitleResult r = app::WriteTitleVobs(ctx, t, captions, progress);
  CheckVobFiles(ctx, t, r.ok(), faults);
  return Number(r.ok() ? app::FinishTitleSet(ctx, t, progress) : r);
}

}  // namespace

int RunOneTitle(Context& ctx, bool faults, int title) {
  StartTitles(ctx);
  ctx.build.cursor.TrackIndex = ctx.build.titles.FirstTrack(title);
  subtitle::CaptionPacks captions(ctx.io, ctx.authoring, ctx.project.SRC_SrcFName, Canvas(),
                                  ctx.caption_state);
  if (ctx.authoring.CaptionMode == 1) subtitle::SetUpCaptionCanvas(Canvas(), ctx.caption_state);
  return MuxOneTitle(ctx, title, captions, faults);
}

int RunTitles(Context& ctx, bool faults) {
  StartTitles(ctx);
  std::string message;
  if (subtitle::CheckAllCaptions(ctx.io, ctx.authoring, ctx.project, ctx.build.titles,
                                 ctx.build.cursor.TrackIndex, ctx.caption_state,
                                 text::Language::Japanese, message) != 0)
    return 30;
  ctx.build.cursor.TrackIndex = 0;
  subtitle::CaptionPacks real(ctx.io, ctx.authoring, ctx.project.SRC_SrcFName, Canvas(),
                              ctx.caption_state);
  ReplayedCaptions captions(real, ctx.caption_state, ctx.authoring, Canvas());
  for (int t = 0; t < ctx.build.titles.DC_TitleNum; ++t) {
    int r = MuxOneTitle(ctx, t, captions, faults);
    if (r != 0) return r;
  }
  if (ifo::WriteVideoManagerInfo(ctx.io, ctx.project.OutputFolder, ctx.authoring, ctx.build.titles,
                                 ctx.build.layouts) != ifo::InfoWrite::Ok)
    return -4;
  return 0;
}

}  // namespace brisalto::fuzz
