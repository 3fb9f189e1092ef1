/*
 * Checks a DVD volume, on request against the project's source tracks, and puts the result into
 * words and JSON. VerifyVolume settles the path and hands verify::CheckVolume a SourceJudge where
 * the audio can be compared. The judge needs Accept first, which fills the title counts, then
 * BeginChapter and Audio for the chapters of a title, and EndTitle to turn what was gathered into
 * findings. A finding carries bare numbers whose meaning depends on its fault; FindingText and
 * PlaceText decode them for both the report's reader and the JSON.
 */
#include "app/verify.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/iso_image.h"
#include "audio/joined_stream.h"
#include "audio/temp_wave.h"
#include "platform/fs.h"
#include "text/json.h"
#include "text/messages.h"

namespace brisalto::app {

namespace {

using text::Fill;
using text::Msg;
using verify::Fault;
using verify::Finding;

// The project's tracks against the chapters: each chapter's audio is its track's 48 kHz
// samples, then at most the silence that completes a VOBU. In a gapless title the title
// is one stream of its tracks.
class SourceJudge final : public verify::AudioJudge {
 public:
  explicit SourceJudge(Context& ctx)
      : ctx_(ctx), conv_(ctx.converter()), opening_{conv_,
                                                    ctx.ExeDataEnable(),
                                                    ctx.authoring.Import,
                                                    ctx.project.ProgramFolder,
                                                    0,
                                                    0} {}

  // Besides comparing, this fills counts_, from which BeginChapter later works out the tracks.
  bool Accept(const std::vector<int>& chapters, std::vector<Finding>& findings) override {
    const bool formed = FormTitles(ctx_.project, counts_) == TitleFormResult::Ok;
    int volume_chapters = 0;
    for (int c : chapters) volume_chapters += c;
    // The title counts must agree before the loop may index DC_ListNum; `fits` in its condition
    // also ends it at the first mismatch.
    bool fits = formed && counts_.DC_TitleNum == static_cast<int>(chapters.size());
    for (size_t t = 0; fits && t < chapters.size(); ++t)
      fits = counts_.DC_ListNum[t] == chapters[t];
    // The two totals may be equal and the finding still right: chapters 3 + 2 against tracks 2 + 3
    // give 5 and 5.
    if (!fits)
      findings.push_back({Fault::InputsDiffer, volume_chapters, ctx_.project.TrackCount(), 0, {}});
    return fits;
  }

  void BeginChapter(int title, int chapter) override {
    // Gapless has no effect here while SmpEnable is 1; each chapter is then a unit of its own.
    const bool gapless = ctx_.authoring.Gapless && ctx_.authoring.SmpEnable != 1;
    if (gapless && chapter > 1) return;  // the title goes on as one stream
    Close();
    unit_ = Unit{};
    unit_.chapter = chapter;
    // Titles and chapters count from 1, tracks from 0. If title 2 begins at track 5, its chapter 3
    // is track 7; as a gapless title of 4 chapters it takes tracks 5 to 8 at once.
    const int first = counts_.FirstTrack(title - 1);
    const int n = gapless ? counts_.DC_ListNum[static_cast<size_t>(title - 1)] : 1;
    for (int k = 0; k < n; ++k) unit_.tracks.push_back(first + (gapless ? k : chapter - 1));
    unit_.open = true;
  }

  // The pieces of the volume and the refills of want_ need not be of one size, so each turn
  // compares the shorter of the two. With 2048 bytes given and 500 left in want_, 500 are
  // compared, want_ is refilled and the other 1548 follow.
  void Audio(const uint8_t* p, size_t n) override {
    if (!unit_.open) return;
    while (n > 0) {
      if (at_ == want_.size() && !Refill()) {
        // The source has ended, so the whole rest is tail. Its first nonzero byte is noted as a
        // frame counted from the unit's start, at 4 bytes a frame: 400 bytes before and an offset
        // of 6 give frame 101.
        unit_.tail += n;
        if (unit_.loud < 0) {
          const uint8_t* nz = std::find_if(p, p + n, [](uint8_t b) { return b != 0; });
          if (nz != p + n)
            unit_.loud = static_cast<int64_t>((unit_.bytes + static_cast<uint64_t>(nz - p)) / 4);
        }
        unit_.bytes += n;
        return;
      }
      const size_t k = std::min(n, want_.size() - at_);
      // Only the first difference is kept. Later bytes are still consumed, so that the length can
      // be judged at the end.
      if (unit_.differs < 0 && std::memcmp(p, want_.data() + at_, k) != 0) {
        // Needs no bound: memcmp has just found a difference within these k bytes.
        size_t i = 0;
        while (p[i] == want_[at_ + i]) ++i;
        unit_.differs = static_cast<int64_t>((unit_.bytes + i) / 4);
      }
      unit_.bytes += k;
      at_ += k;
      p += k;
      n -= k;
    }
  }

  // Each unit gives at most one finding, and the order of the tests matters. An unreadable source
  // comes first because Refill then yields nothing and the rest of the chapter was counted as
  // tail.
  void EndTitle(int, size_t vobu_audio_bytes, std::vector<Finding>& findings) override {
    Close();
    for (const Unit& u : done_) {
      if (!u.unreadable.empty()) {
        findings.push_back({Fault::SourceUnreadable, u.chapter, 0, 0, u.unreadable});
      } else if (u.differs >= 0) {
        findings.push_back({Fault::AudioDiffers, u.chapter, u.differs, 0, {}});
      } else if (u.short_by) {
        findings.push_back(
            {Fault::AudioShort, u.chapter, static_cast<int64_t>(u.bytes / 4), 0, {}});
      } else if (u.loud >= 0) {
        // The last number is the loud frame; the silent case below passes -1 there, and
        // FindingText chooses its message by that sign.
        findings.push_back(
            {Fault::AudioTail, u.chapter, static_cast<int64_t>(u.tail / 4), u.loud, {}});
      } else if (u.tail > 0 && u.tail >= vobu_audio_bytes) {
        // Silence shorter than one VOBU's audio is the permitted filling; a full VOBU of it or
        // more is reported. The test for a tail above zero keeps a VOBU size of 0 from reporting
        // every chapter.
        findings.push_back({Fault::AudioTail, u.chapter, static_cast<int64_t>(u.tail / 4), -1, {}});
      }
    }
    done_.clear();
  }

 private:
  // What is compared as one stream: a single chapter, or all tracks of a gapless title.
  struct Unit {
    bool open = false;
    int chapter = 0;
    std::vector<int> tracks;  // indices into SRC_SrcFName, still to be opened
    // Position in `tracks` of the next one to open; a joined stream sets it to the end at once.
    size_t next = 0;
    uint64_t bytes = 0;    // audio bytes of the volume so far
    uint64_t tail = 0;     // of them after the source's end
    int64_t differs = -1;  // the first sample frame that differs
    int64_t loud = -1;     // the first nonzero frame after the source
    // The volume's audio ended while the source still had some.
    bool short_by = false;
    std::string unreadable;
  };

  // The next source bytes into want_; false when the sources are all used up.
  bool Refill() {
    // Sized to the full buffer for reading, then cut to what was read, since Audio takes at_ ==
    // want_.size() as "all compared".
    want_.resize(64 * 1024);
    at_ = 0;
    // A gapless title of a single track has nothing to join and takes the plain way below.
    if (unit_.tracks.size() > 1 || joined_) return RefillJoined();
    for (;;) {
      if (remaining_ > 0) {
        const size_t k = static_cast<size_t>(std::min<uint64_t>(remaining_, want_.size()));
        const long long got = wave_.Read(want_.data(), k);
        // The wave's data size promised these bytes, so a short read counts as an unreadable
        // source, not as its end.
        if (got != static_cast<long long>(k)) {
          Unreadable();
          return false;
        }
        remaining_ -= k;
        want_.resize(k);
        return true;
      }
      // Also the way out after OpenNext has failed, as that sets `unreadable`. A track without
      // data bytes simply leads to another turn and the next track.
      if (unit_.next == unit_.tracks.size() || !unit_.unreadable.empty()) {
        want_.clear();
        return false;
      }
      OpenNext();
    }
  }

  // A gapless title: its tracks as the build joins and converts them, one stream.
  bool RefillJoined() {
    if (!joined_) {
      joined_ = std::make_unique<audio::JoinedStream>(conv_, ctx_.authoring.Import);
      std::vector<std::string> paths;
      std::vector<TrackSpan> spans;
      for (int index : unit_.tracks) {
        paths.push_back(ctx_.project.SRC_SrcFName[static_cast<size_t>(index)]);
        spans.push_back(ctx_.project.Span(static_cast<size_t>(index)));
      }
      // Marks all tracks as opened, so that Close judges the rest by joined_->Left().
      unit_.next = unit_.tracks.size();
      // A failure anywhere in the joined stream is reported under its first track's path.
      path_ = paths.front();
      if (joined_->Open(paths, spans) != Code::Ok) {
        Unreadable();
        return false;
      }
    }
    size_t got = 0;
    if (joined_->Read(want_.data(), want_.size(), got) != Code::Ok) {
      Unreadable();
      return false;
    }
    want_.resize(got);
    // Zero bytes without an error is the end of the joined sources; want_ is then empty.
    return got > 0;
  }

  void OpenNext() {
    const int index = unit_.tracks[unit_.next++];
    wave_ = platform::File{};
    // Held as a field so that whatever the opening puts there lasts as long as wave_ is read.
    temp_ = std::make_unique<audio::TempWave>();
    audio::WaveInfo info;
    const std::string& path = ctx_.project.SRC_SrcFName[static_cast<size_t>(index)];
    if (audio::OpenTrackAt48k(opening_, path, *temp_, wave_, info,
                              ctx_.project.Span(static_cast<size_t>(index))) != Code::Ok) {
      // Uses this track's own path: path_ is set only after a successful opening and may still
      // name the track before.
      unit_.unreadable = path;
      remaining_ = 0;
      return;
    }
    remaining_ = info.DataSize();
    path_ = path;
  }

  // Empties the buffer too, so that Audio does not compare against bytes that were never read.
  void Unreadable() {
    unit_.unreadable = path_;
    remaining_ = 0;
    want_.clear();
    at_ = 0;
  }

  // Both BeginChapter and EndTitle call this; with no unit open it does nothing.
  void Close() {
    if (!unit_.open) return;
    // The source has a rest in any of four places: the open file, the buffer, the tracks not yet
    // opened or the joined stream. A chapter that brought no audio at all is short as well,
    // because its track was never opened.
    if (unit_.unreadable.empty() &&
        (remaining_ > 0 || at_ < want_.size() || unit_.next < unit_.tracks.size() ||
         (joined_ && joined_->Left() > 0)))
      unit_.short_by = true;
    unit_.open = false;
    done_.push_back(unit_);
    wave_ = platform::File{};
    temp_.reset();
    joined_.reset();
    want_.clear();
    at_ = 0;
    remaining_ = 0;
  }

  Context& ctx_;
  // Must stay declared before opening_, which is initialised from it; members are built in the
  // order of declaration.
  audio::RateConverter conv_;
  audio::TrackOpening opening_;
  TitleCounts counts_;
  Unit unit_;
  std::vector<Unit> done_;
  platform::File wave_;
  std::unique_ptr<audio::TempWave> temp_;
  std::unique_ptr<audio::JoinedStream> joined_;  // a gapless title's stream
  // The source being read, for Unreadable to name.
  std::string path_;
  // Data bytes of wave_ not yet read into want_.
  uint64_t remaining_ = 0;
  std::vector<uint8_t> want_;
  // How many bytes of want_ have been compared.
  size_t at_ = 0;
};

std::string Number(int64_t n) { return std::to_string(n); }

// Number 0 is the volume's own file; 3 gives "VTS_03_0.IFO".
std::string InfoFile(int ts) {
  if (ts == 0) return "VIDEO_TS.IFO";
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", ts);
  return name;
}

// A sample frame at 48 kHz as m:ss.mmm.
std::string FrameTime(int64_t frame) {
  // Fractions of a millisecond are cut off: frame 7203600 is 150075 ms, shown as "2:30.075".
  // Minutes are not split into hours.
  const int64_t ms = frame * 1000 / 48000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return buf;
}

// Zero means here that nothing starts, where FollowerText would word it as a stop.
std::string Started(int title, text::Language lang) {
  return title == 0 ? std::string(Text(Msg::VerNothingStarts, lang)) : FollowerText(title, lang);
}

// Names for the JSON that stay the same in every language, unlike the text written beside them.
const char* FaultName(Fault f) {
  // Without a default label, a compiler that checks switches over enums can point out a fault
  // added without a name.
  switch (f) {
    case Fault::CannotOpen:
      return "cannot-open";
    case Fault::IfoUnreadable:
      return "ifo-unreadable";
    case Fault::BupDiffers:
      return "bup-differs";
    case Fault::BupUnreadable:
      return "bup-unreadable";
    case Fault::NoTitles:
      return "no-titles";
    case Fault::CellOutsideVobs:
      return "cell-outside-vobs";
    case Fault::CellMisordered:
      return "cell-misordered";
    case Fault::NavMissing:
      return "nav-missing";
    case Fault::NavOwnSector:
      return "nav-own-sector";
    case Fault::NavVobuEnd:
      return "nav-vobu-end";
    case Fault::NavNextVobu:
      return "nav-next-vobu";
    case Fault::LastVobuStart:
      return "last-vobu-start";
    case Fault::ReadError:
      return "read-error";
    case Fault::InputsDiffer:
      return "inputs-differ";
    case Fault::AudioDiffers:
      return "audio-differs";
    case Fault::AudioShort:
      return "audio-short";
    case Fault::AudioTail:
      return "audio-tail";
    case Fault::SourceUnreadable:
      return "source-unreadable";
    case Fault::FirstPlay:
      return "first-play";
    case Fault::PlayerOpen:
      return "player-open";
    case Fault::CellOrder:
      return "cell-order";
    case Fault::Follower:
      return "follower";
    case Fault::NavError:
      return "libdvdnav-error";
    case Fault::MenuButtons:
      return "menu-buttons";
    case Fault::MenuButton:
      return "menu-button";
    case Fault::Cancelled:
      return "cancelled";
  }
  return "";
}

// Writes the array alone; the caller has to write its key first.
void Findings(text::JsonWriter& w, const std::vector<Finding>& findings, text::Language lang) {
  w.BeginArray();
  for (const Finding& f : findings) {
    w.BeginObject();
    w.Key("fault").String(FaultName(f.fault));
    w.Key("text").String(FindingText(f, lang));
    w.EndObject();
  }
  w.EndArray();
}

// What follows, in the document: "stop" (`none` for what starts playback), a title
// number, "no-end" or "failed".
void Follower(text::JsonWriter& w, int follower, const char* none = "stop") {
  // The value is a JSON number for a title and a string otherwise, so readers must expect both
  // types.
  if (follower > 0)
    w.Int(follower);
  else if (follower == 0)
    w.String(none);
  else if (follower == verify::kTitleMenu)
    w.String("title-menu");
  else
    w.String(follower == verify::kNeverEnds ? "no-end" : "failed");
}

}  // namespace

VerifyReport VerifyVolume(Context& ctx, const std::string& volume, bool with_sources) {
  BusyGuard guard(ctx);
  VerifyReport report;
  report.volume = volume;
  report.lang = ctx.language;
  // A folder is opened as its VIDEO_TS, so that the parent of one works as well.
  std::string path = volume;
  if (platform::IsDirectory(volume)) {
    // When no such folder is found the path stays as given, and so does one that is no folder. The
    // report keeps the caller's spelling either way.
    const std::string found = FindVolumeFolder(volume);
    if (!found.empty()) path = found;
  }
  // The expectations come from the current settings, not from the volume.
  const verify::Expectation expect{ctx.authoring.DC_TitleSeries, ctx.authoring.DC_FirstPlayPgc == 1,
                                   ctx.authoring.Menu};
  const verify::DvdLibraries libs;
  std::optional<SourceJudge> judge;
  // The judge holds chapters against their tracks as 16-bit 48 kHz samples: the chapters
  // of a title in another LPCM format are walked without it, and the report says their
  // audio was not compared, where each would otherwise end "after 0 samples".
  if (with_sources && ctx.project.TrackCount() > 0 && ctx.authoring.Lpcm == LpcmChoice::L16_48)
    judge.emplace(ctx);
  report.check =
      verify::CheckVolume(libs, path, expect, judge ? &*judge : nullptr, ctx.CancelRequested);
  // Taken from the check, not from `with_sources`: even when asked for, there is no judge for a
  // project without tracks or in another LPCM format.
  report.compared = report.check.audio_judged;
  return report;
}

std::string FollowerText(int follower, text::Language lang) {
  if (follower > 0) return Fill(Text(Msg::VerTitleN, lang), {Number(follower)});
  if (follower == verify::kTitleMenu) return std::string(Text(Msg::VerTitleMenuName, lang));
  if (follower == 0) return std::string(Text(Msg::VerStop, lang));
  return std::string(
      Text(follower == verify::kNeverEnds ? Msg::VerNeverEnds : Msg::VerWalkFailed, lang));
}

std::string MenuText(int title, text::Language lang) {
  return title == 0 ? std::string(Text(Msg::VerTitleMenuName, lang))
                    : Fill(Text(Msg::VerChapterMenuName, lang), {Number(title)});
}

// Decodes a place packed into one number. Positive is title × 1000 + chapter, so 2005 is title 2,
// chapter 5. From -1000 down it is a menu page, and the values between, 0 included, are those of
// FollowerText.
std::string PlaceText(int place, text::Language lang) {
  if (place > 0)
    return Fill(Text(Msg::VerChapterPlace, lang), {Number(place / 1000), Number(place % 1000)});
  if (place <= -1000) {
    const int p = -place;
    // The title menu has no 100000 added: -1003 is its page 3, while -102004 is page 4 of the menu
    // of title 2.
    const int title = p >= 100000 ? (p - 100000) / 1000 : 0;
    const int page = p % 1000;
    // Page 0 names a menu without a page number, as -102000 does for title 2.
    if (page == 0) return Fill(Text(Msg::VerOtherMenuPage, lang), {MenuText(title, lang)});
    return Fill(Text(Msg::VerMenuPage, lang), {MenuText(title, lang), Number(page)});
  }
  return FollowerText(place, lang);
}

std::string FindingText(const Finding& f, text::Language lang) {
  // The views may point into temporaries such as the result of InfoFile; these live until the end
  // of the full expression that calls this, by which time the text is filled in.
  const auto fill = [&](Msg m, std::initializer_list<std::string_view> args) {
    return Fill(Text(m, lang), args);
  };
  const std::string a = Number(f.a), b = Number(f.b), c = Number(f.c);
  switch (f.fault) {
    case Fault::CannotOpen:
      return fill(Msg::VerCannotOpen, {f.text});
    case Fault::IfoUnreadable:
      return fill(Msg::VerIfoUnreadable, {InfoFile(static_cast<int>(f.a))});
    case Fault::BupDiffers:
      return fill(Msg::VerBupDiffers, {InfoFile(static_cast<int>(f.a)), b});
    case Fault::BupUnreadable:
      return fill(Msg::VerBupUnreadable, {InfoFile(static_cast<int>(f.a))});
    case Fault::NoTitles:
      return std::string(Text(Msg::VerNoTitles, lang));
    case Fault::CellOutsideVobs:
      return fill(Msg::VerCellOutsideVobs, {a, b, c});
    case Fault::CellMisordered:
      return fill(Msg::VerCellMisordered, {a});
    case Fault::NavMissing:
      return fill(Msg::VerNavMissing, {a, b});
    case Fault::NavOwnSector:
      return fill(Msg::VerNavOwnSector, {a, b, c});
    case Fault::NavVobuEnd:
      return fill(Msg::VerNavVobuEnd, {a, b, c});
    case Fault::NavNextVobu:
      return fill(Msg::VerNavNextVobu, {a, b, c});
    case Fault::LastVobuStart:
      return fill(Msg::VerLastVobuStart, {a, b, c});
    case Fault::ReadError:
      return fill(Msg::VerReadError, {a});
    case Fault::InputsDiffer:
      return fill(Msg::VerInputsDiffer, {a, b});
    case Fault::AudioDiffers:
      // The frame is given twice, as a number and as a time.
      return fill(Msg::VerAudioDiffers, {a, b, FrameTime(f.b)});
    case Fault::AudioShort:
      return fill(Msg::VerAudioShort, {a, b});
    case Fault::AudioTail:
      return f.c >= 0 ? fill(Msg::VerAudioTailLoud, {a, c}) : fill(Msg::VerAudioTail, {a, b});
    case Fault::SourceUnreadable:
      return fill(Msg::VerSourceUnreadable, {a, f.text});
    case Fault::FirstPlay:
      return fill(Msg::VerFirstPlayWrong,
                  {Started(static_cast<int>(f.a), lang), Started(static_cast<int>(f.b), lang)});
    case Fault::PlayerOpen:
      return fill(Msg::VerPlayerOpenWrong, {Started(static_cast<int>(f.a), lang)});
    case Fault::CellOrder:
      // Zero in the first number selects the message about missing cells, which needs only the
      // second.
      return f.a == 0 ? fill(Msg::VerCellsMissing, {b}) : fill(Msg::VerCellOrder, {a, b});
    case Fault::Follower:
      return fill(Msg::VerFollower, {FollowerText(static_cast<int>(f.a), lang),
                                     FollowerText(static_cast<int>(f.b), lang)});
    case Fault::NavError:
      return fill(Msg::VerNavError, {f.text});
    case Fault::MenuButtons:
      return fill(Msg::VerMenuButtons, {a, b, c});
    case Fault::MenuButton: {
      // The three numbers are taken, so the expected place travels as decimal digits in `text`. If
      // that holds no number, from_chars leaves the 0, which PlaceText words as a stop.
      int expected = 0;
      std::from_chars(f.text.data(), f.text.data() + f.text.size(), expected);
      return fill(Msg::VerMenuWrong,
                  {a, b, PlaceText(static_cast<int>(f.c), lang), PlaceText(expected, lang)});
    }
    case Fault::Cancelled:
      return std::string(Text(Msg::VerCancelled, lang));
  }
  return {};
}

namespace {

// Shared by both public writers; `command` adds the key that only the stand-alone document
// carries.
void WriteReport(text::JsonWriter& w, const VerifyReport& report, bool command) {
  const verify::VolumeCheck& v = report.check;
  const text::Language lang = report.lang;
  w.BeginObject();
  if (command) w.Key("command").String("verify");
  w.Key("volume").String(report.volume);
  w.Key("ok").Bool(report.ok());
  if (!v.missing_library.empty()) w.Key("missing_library").String(v.missing_library);
  w.Key("sources_compared").Bool(report.compared);
  // The two starting points are written only after a walk, so a missing key means "not tried" and
  // "none" means that nothing started.
  if (v.walked) {
    w.Key("first_play");
    Follower(w, v.first_play, "none");
    w.Key("player_open");
    Follower(w, v.player_open, "none");
  }
  if (!v.menus.empty()) {
    w.Key("menus").BeginArray();
    for (const verify::MenuCheck& m : v.menus) {
      w.BeginObject();
      w.Key("title").Int(m.title);  // 0: the title menu
      w.Key("pages").Int(m.pages);
      w.Key("buttons").Int(m.buttons);
      // Speaks for this menu's own findings only; the "ok" at the top comes from the whole report.
      w.Key("ok").Bool(m.findings.empty());
      w.Key("findings");
      Findings(w, m.findings, lang);
      w.EndObject();
    }
    w.EndArray();
  }
  // Findings held by the volume itself; those of menus and titles stand in their own objects.
  w.Key("findings");
  Findings(w, v.findings, lang);
  // Written even when empty, whereas "menus" is left out then.
  w.Key("titles").BeginArray();
  for (const verify::TitleCheck& t : v.titles) {
    w.BeginObject();
    w.Key("title").Int(t.title);
    w.Key("chapters").Int(t.chapters);
    w.Key("cells").Int(t.cells);
    w.Key("seconds").Fixed(t.seconds, 3);
    w.Key("follows");
    Follower(w, t.follower);
    w.Key("promised");
    Follower(w, t.promised);
    w.Key("ok").Bool(t.findings.empty());
    w.Key("findings");
    Findings(w, t.findings, lang);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

}  // namespace

std::string VerifyJson(const VerifyReport& report) {
  text::JsonWriter w;
  WriteReport(w, report, true);
  return w.Finish();
}

// Adds one object to a document the caller has begun and must finish.
void WriteVerifyJson(text::JsonWriter& w, const VerifyReport& report) {
  WriteReport(w, report, false);
}

}  // namespace brisalto::app
