/*
 * Turns the results of a command into JSON text. Every document function creates its own
 * JsonWriter, writes the keys in a fixed order and returns Finish(), so no state passes from one
 * call to the next. AuthorJson and PlanJson share the detail and settings helpers, which keeps a
 * dry run's document in the shape of a real build's. Both work from what the caller hands them,
 * while ProbeJson opens the given files and ExtractJson lists the output folder again and reads
 * the track headers through ExtractedTracks. A missing message or reason is written as null,
 * whereas names, "tags", "lpcm", "iso" and "verify" are left out altogether.
 */
#include "app/json_report.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "audio/import.h"
#include "audio/tags.h"
#include "audio/wave.h"
#include "extract/engine.h"
#include "platform/endian.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "text/json.h"
#include "text/messages.h"

namespace brisalto::app {

namespace {

using text::JsonWriter;

// Works on the text of the path without following symbolic links: in /music, "a/../b.wav" becomes
// "/music/b.wav". When the current folder cannot be found the path comes back as given, so a
// message still names the file.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

// 1500 ms gives 1.5; the callers print three decimals, so the milliseconds survive.
double Seconds(int64_t ms) { return static_cast<double>(ms) / 1000.0; }

// Counts the names from 0, so 2 among "next", "endless", "stop", "repeat" gives "stop". A negative
// value or one past the list gives "unknown" instead of reading outside it, so a new setting value
// needs its name added at the matching position.
const char* Pick(int value, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* n : names)
    if (i++ == value) return n;
  return "unknown";
}

// The integer switches count as on only when they are exactly 1; any other value is written as
// false. Likewise every region value but 1 is reported as "2", and the note below makes the same
// test so that the two agree.
void WriteSettings(JsonWriter& j, const AuthoringSettings& s, const Project& project,
                   text::Language lang) {
  j.Key("settings").BeginObject();
  j.Key("play_mode").String(Pick(s.DC_TitleSeries, {"next", "endless", "stop", "repeat"}));
  j.Key("menu_key_next").Bool(s.DC_NoMenuMode == 1);
  j.Key("autoplay").Bool(s.DC_FirstPlayPgc == 1);
  j.Key("vts_attributes").Bool(s.DC_VtsAtr == 1);
  j.Key("region").String(s.DC_Region == 1 ? "all" : "2");
  // What the region means for the players, as the summary says it.
  j.Key("region_note")
      .String(
          text::Text(s.DC_Region == 1 ? text::Msg::CliRegionAll : text::Msg::CliRegion2Only, lang));
  j.Key("vobu_pointers").Bool(s.DC_VobuPointer == 1);
  j.Key("aspect").String(Pick(s.DC_Aspect, {"4:3", "16:9"}));
  j.Key("cell_ids").String(Pick(s.DC_CellIdCnt, {"vob", "cell", "auto"}));
  j.Key("resampler").String(Pick(s.RateConvType, {"1", "2", "hq"}));
  j.Key("subtitles").Bool(s.CaptionMode == 1);
  j.Key("subtitles_on").Bool(s.CaptionInitOn == 1);
  j.Key("subtitle_background").Int(s.BackColor());
  j.Key("stop_sequence").Bool(s.WinDvdMode == 1);
  j.Key("template");
  // The project may still hold a template path while the template is switched off; the path is
  // written only when it is in use.
  if (s.SmpEnable == 1)
    j.String(project.TemplatePath);
  else
    j.Null();
  j.Key("import").Bool(s.Import);
  j.Key("gapless").Bool(s.Gapless);
  j.Key("long").Bool(s.LongTracks);
  j.Key("lpcm").String(s.Format().Name());
  j.EndObject();
}

// There is no default case, so a compiler that checks switches can point out a new outcome without
// a name. Ignored, and any value outside the enumeration, reaches the last return.
const char* OutcomeName(BuildOutcome o) {
  switch (o) {
    case BuildOutcome::Done:
      return "done";
    case BuildOutcome::Cancelled:
      return "cancelled";
    case BuildOutcome::Failed:
      return "failed";
    case BuildOutcome::Stopped:
      return "stopped";
    case BuildOutcome::Ignored:
      break;
  }
  return "ignored";
}

// A text, or null when empty.
void TextKey(JsonWriter& j, const char* key, const std::string& text) {
  // Once the key is written a value has to follow, so both branches write one; a reader finds the
  // key whether or not there is a text.
  j.Key(key);
  if (text.empty())
    j.Null();
  else
    j.String(text);
}

void MessageKey(JsonWriter& j, const std::string& message) { TextKey(j, "message", message); }

// The conversions and the disc use.
void WriteDetail(JsonWriter& j, const AuthorDetail& detail) {
  j.Key("conversions").BeginArray();
  for (const TrackConversion& c : detail.conversions) {
    j.BeginObject();
    j.Key("track").String(c.track);
    j.Key("what").String(c.what);
    j.EndObject();
  }
  j.EndArray();
  j.Key("disc_use");
  // A size of 0 means that none is known. The return skips the rest of the function, so a key
  // added after "disc_use" would be lost in that case.
  if (detail.disc_bytes == 0) {
    j.Null();
    return;
  }
  const DiscUse use = DiscUseOf(detail.disc_bytes);
  j.BeginObject();
  j.Key("bytes").Int(static_cast<int64_t>(detail.disc_bytes));
  j.Key("percent_of_dvd5").Int(use.percent_of_dvd5);
  j.Key("fits").String(use.fits == DiscUse::Fits::Dvd5   ? "dvd5"
                       : use.fits == DiscUse::Fits::Dvd9 ? "dvd9"
                                                         : "none");
  j.EndObject();
}

void ReasonAndHints(JsonWriter& j, const AuthorDetail& detail) {
  TextKey(j, "reason", detail.reason);
  j.Key("hints").BeginArray();
  for (const std::string& h : detail.hints) j.String(h);
  j.EndArray();
}

}  // namespace

// An empty folder name, a folder that cannot be listed and a folder without volume files all give
// an empty list; the caller cannot tell them apart.
std::vector<WrittenFile> VolumeFiles(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  std::vector<WrittenFile> out;
  if (folder.empty() || !platform::ListFolder(folder, "*.*", platform::kListFiles, entries))
    return out;
  for (const platform::DirEntry& e : entries) {
    // A matching name is not enough: an entry the listing does not mark as a regular file is left
    // out.
    if (!e.regular) continue;
    if (platform::MatchMask(e.name, "*.IFO") || platform::MatchMask(e.name, "*.BUP") ||
        platform::MatchMask(e.name, "*.VOB"))
      out.push_back({e.name, e.size});
  }
  return out;
}

namespace {

// A track's names beside its chapter, each only when known.
void NameKeys(JsonWriter& j, const TrackNames& n) {
  // An unknown name leaves its key out instead of writing null, unlike TextKey.
  if (!n.title.empty()) j.Key("name").String(n.title);
  if (!n.artist.empty()) j.Key("artist").String(n.artist);
  if (!n.album.empty()) j.Key("album").String(n.album);
}

}  // namespace

std::string AuthorJson(const BuildReport& report, const AuthoringSettings& settings,
                       const Project& project, text::Language lang,
                       const std::vector<WrittenFile>& files, const std::string& message,
                       const IsoResult* iso, const StopDetail& detail, const VerifyReport* verify) {
  JsonWriter j;
  j.BeginObject();
  j.Key("command").String("author");
  j.Key("outcome").String(OutcomeName(report.outcome));
  MessageKey(j, message);
  ReasonAndHints(j, detail);
  j.Key("output_folder").String(report.output_folder);
  j.Key("titles").BeginArray();
  // The sum of the title sizes, not of the sizes in `files`, which are listed on their own below.
  int64_t total_bytes = 0;
  for (size_t t = 0; t < report.titles.size(); ++t) {
    const TitleReport& r = report.titles[t];
    int64_t title_ms = 0;
    // Added up in whole milliseconds and turned into seconds once, so no rounding builds up:
    // chapters of 1500 and 2250 ms give 3750, written as 3.750.
    for (const ChapterReport& c : r.chapter_times) title_ms += c.duration_ms;
    const auto bytes = static_cast<int64_t>(r.size_bytes);
    total_bytes += bytes;
    j.BeginObject();
    j.Key("title").Int(static_cast<int64_t>(t + 1));
    j.Key("lpcm").String(settings.Format().Name());
    j.Key("duration").Fixed(Seconds(title_ms), 3);
    j.Key("bytes").Int(bytes);
    j.Key("chapters").BeginArray();
    for (size_t c = 0; c < r.chapter_times.size(); ++c) {
      j.BeginObject();
      j.Key("chapter").Int(static_cast<int64_t>(c + 1));
      j.Key("start").Fixed(Seconds(r.chapter_times[c].start_ms), 3);
      j.Key("duration").Fixed(Seconds(r.chapter_times[c].duration_ms), 3);
      // The names may be fewer than the chapters; a chapter past their end is written without any.
      if (c < r.names.size()) NameKeys(j, r.names[c]);
      j.EndObject();
    }
    j.EndArray();
    j.Key("tracks").BeginArray();
    for (const std::string& path : r.tracks) j.String(path);
    j.EndArray();
    j.EndObject();
  }
  j.EndArray();
  j.Key("total_bytes").Int(total_bytes);
  j.Key("files").BeginArray();
  for (const WrittenFile& f : files) {
    j.BeginObject();
    j.Key("name").String(f.name);
    j.Key("bytes").Int(static_cast<int64_t>(f.bytes));
    j.EndObject();
  }
  j.EndArray();
  WriteDetail(j, detail);
  WriteSettings(j, settings, project, lang);
  // Without an image the key is absent, not null; the same holds for "verify" below.
  if (iso) {
    j.Key("iso").BeginObject();
    j.Key("path").String(iso->path);
    j.Key("written").Bool(iso->written);
    j.Key("bytes").Int(static_cast<int64_t>(iso->bytes));
    MessageKey(j, iso->message);
    j.EndObject();
  }
  if (verify) {
    j.Key("verify");
    WriteVerifyJson(j, *verify);
  }
  j.EndObject();
  return j.Finish();
}

std::string PlanJson(const BuildPlan& plan, const std::string& output_folder,
                     const AuthoringSettings& settings, const Project& project, text::Language lang,
                     const AuthorDetail& detail) {
  JsonWriter j;
  j.BeginObject();
  j.Key("command").String("author");
  j.Key("outcome").String("dry-run");
  // The empty text makes "message" null, so the key is there as in a build's document.
  MessageKey(j, "");
  ReasonAndHints(j, detail);
  j.Key("output_folder").String(output_folder);
  j.Key("titles").BeginArray();
  // Counts the tracks across all titles and is not reset for a new one, because the project's
  // names are looked up by overall position. With titles of 3 and 2 tracks, the second title's
  // first track asks for index 3. The plan must therefore keep the project's track order.
  size_t track_index = 0;
  for (size_t t = 0; t < plan.titles.size(); ++t) {
    const TitlePlan& title = plan.titles[t];
    j.BeginObject();
    j.Key("title").Int(static_cast<int64_t>(t + 1));
    j.Key("lpcm").String(settings.Format().Name());
    j.Key("duration").Fixed(title.seconds, 3);
    // A DVD sector holds 2048 bytes, so 1000 sectors are written as 2048000.
    j.Key("bytes").Int(title.sectors * 2048);
    j.Key("chapters").BeginArray();
    // The start of the next chapter: the lengths of the tracks before it in this title. Tracks of
    // 180.5 and 200 seconds start at 0 and 180.5.
    double at = 0;
    for (size_t c = 0; c < title.tracks.size(); ++c) {
      j.BeginObject();
      j.Key("chapter").Int(static_cast<int64_t>(c + 1));
      j.Key("start").Fixed(at, 3);
      j.Key("duration").Fixed(title.tracks[c].seconds, 3);
      NameKeys(j, project.Names(track_index++));
      j.EndObject();
      at += title.tracks[c].seconds;
    }
    j.EndArray();
    j.Key("tracks").BeginArray();
    for (const TrackPlan& track : title.tracks) j.String(track.path);
    j.EndArray();
    j.EndObject();
  }
  j.EndArray();
  j.Key("total_bytes").Int(plan.sectors * 2048);
  j.Key("files").BeginArray();
  j.EndArray();
  WriteDetail(j, detail);
  WriteSettings(j, settings, project, lang);
  j.EndObject();
  return j.Finish();
}

// The outcome is "done" even when files are refused; the verdicts stand with the files and in
// `all_accepted`. An empty list of files leaves `all_accepted` true.
std::string ProbeJson(platform::Io& io, int exe_data_enable, const std::vector<std::string>& files,
                      bool* all_accepted, text::Language lang, const LpcmFormat& format) {
  JsonWriter j;
  bool all = true;
  j.BeginObject();
  j.Key("command").String("probe");
  j.Key("outcome").String("done");
  j.Key("files").BeginArray();
  for (const std::string& path : files) {
    platform::File stream;
    audio::WaveInfo info;
    const int code = audio::OpenWave(io, exe_data_enable, path, stream, info);
    // Only the code and the header fields in `info` are needed from here on; the later checks are
    // given the path, not this stream.
    stream.Close();
    const bool accepted = code == audio::kWave441 || code == audio::kWave48;
    j.BeginObject();
    j.Key("path").String(path);
    j.Key("code").Int(code);
    j.Key("accepted").Bool(accepted);
    MessageKey(j, accepted ? std::string()
                           : text::WaveAddMessage(code, exe_data_enable, FullPath(path), lang));
    // The names its tags give, when it has any.
    if (const TrackNames tags = audio::ReadTagNames(path); !tags.empty()) {
      j.Key("tags").BeginObject();
      NameKeys(j, tags);
      j.EndObject();
    }
    // What the probe found wrong in the form or the chunks of a refused file.
    const audio::Refusal why = accepted ? audio::Refusal{} : audio::FindRefusal(io, path);
    TextKey(j, "reason", why.found ? why.What(lang) : std::string());
    // A refused format still shows what the file declares; other refusals have no header.
    const bool has_format =
        accepted || code == audio::kWaveBadFormat || code == audio::kWaveTooLarge;
    j.Key("format");
    if (has_format) {
      j.BeginObject();
      j.Key("tag").Int(info.FormatTag());
      j.Key("rate").Int(info.SampleRate());
      j.Key("channels").Int(info.Channels());
      j.Key("bits").Int(info.BitsPerSample());
      j.Key("data_bytes").Int(info.DataSize());
      j.EndObject();
    } else {
      j.Null();
    }
    // Every consumer reads the data as 16-bit stereo frames.
    j.Key("duration");
    // Four bytes make one frame: 1764000 bytes at 44100 Hz are 1764000 / 176400 = 10.000 seconds.
    // A refused file gets null, even where its header was shown above.
    if (accepted)
      j.Fixed(static_cast<double>(info.DataSize()) / (4.0 * info.SampleRate()), 3);
    else
      j.Null();
    // The verdict that counts for the run. For the default format it is the one above; for another
    // format the check below replaces it, so a file with "accepted" false at the top can still be
    // taken.
    bool taken = accepted;
    if (!format.IsDefault()) {
      // Titles in another format take any form libsndfile reads: the file's account in it.
      audio::FormatProbe p;
      const int c = audio::CheckTrackInFormat(io, exe_data_enable, true, path, format, nullptr, &p);
      taken = c == audio::kWave441 || c == audio::kWave48;
      j.Key("lpcm").BeginObject();
      j.Key("format").String(format.Name());
      j.Key("code").Int(c);
      j.Key("accepted").Bool(taken);
      MessageKey(j, taken ? std::string()
                          : audio::WaveAddMessageInFormat(c, exe_data_enable, FullPath(path),
                                                          format, lang));
      j.Key("stream_bytes").Int(static_cast<int64_t>(p.data_bytes));
      // A refused file is given 0 sectors, not an estimate.
      j.Key("sectors").Int(taken ? FormatEstimateSectors(p.data_bytes, format) : 0);
      j.EndObject();
    }
    // One refused file settles the result, but the loop goes on so that every file gets its entry.
    all = all && taken;
    j.EndObject();
  }
  j.EndArray();
  j.EndObject();
  if (all_accepted) *all_accepted = all;
  return j.Finish();
}

namespace {

// A track name the extraction writes: "Track", digits, and the extension of a WAVE, FLAC
// or coded-stream track.
bool IsExtractedTrackName(const std::string& name) {
  // The dot must stand at index 8 or later, which asks for at least three digits: "Track001.wav"
  // passes, "Track01.wav" does not. This also keeps the digit range below valid. Because the last
  // dot is taken, "Track001.old.wav" fails on the dot among the digits. Upper-case extensions do
  // not match.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < 8 || name.compare(0, 5, "Track") != 0) return false;
  if (!std::all_of(name.begin() + 5, name.begin() + static_cast<long>(dot),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const std::string ext = name.substr(dot + 1);
  return ext == "wav" || ext == "flac" || ext == "ac3" || ext == "dts" || ext == "mp2";
}

// The rate and length a finished track's header gives: a WAVE file's fmt and data chunks
// (the canonical and the extensible header), a FLAC file's STREAMINFO. False for anything
// else (a coded stream, a header of zeros).
bool TrackLength(const uint8_t* b, size_t n, uint32_t& rate, double& seconds) {
  // The 42 bytes are the marker (4), the block header (4) and STREAMINFO (34). The mask drops the
  // last-block flag, leaving block type 0 for STREAMINFO.
  if (n >= 42 && std::memcmp(b, "fLaC", 4) == 0 && (b[4] & 0x7F) == 0) {
    const uint8_t* si = b + 8;
    // The rate is 20 bits long: bytes 10 and 11 and the upper half of byte 12. For 44100 (0xAC44)
    // these are 0x0A, 0xC4 and 4.
    rate = (uint32_t{si[10]} << 12) | (uint32_t{si[11]} << 4) | (si[12] >> 4);
    // The frame count is 36 bits long: the lower half of byte 13 above the four bytes that follow.
    const uint64_t frames = (uint64_t{si[13] & 0x0Fu} << 32) | GetBe32(si, 14);
    if (rate == 0) return false;
    seconds = static_cast<double>(frames) / rate;
    return true;
  }
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return false;
  uint32_t block = 0;
  rate = 0;
  // Walks the chunks by their sizes, within the bytes read. With a 16-byte fmt chunk at 12 the
  // data chunk is found at 12 + 8 + 16 = 36, with a 40-byte one at 60. If no data chunk header
  // lies within `n`, the result is false.
  for (size_t at = 12; at + 8 <= n;) {
    const uint32_t size = GetLe32(b, at + 4);
    if (std::memcmp(b + at, "fmt ", 4) == 0 && at + 8 + 16 <= n) {
      // The chunk's body starts at `at` + 8; the rate is 4 bytes into it and the block size 12.
      rate = GetLe32(b, at + 12);
      block = GetLe16(b, at + 20);
    } else if (std::memcmp(b + at, "data", 4) == 0) {
      // The fmt chunk must come before the data; without it, or with zeros in it, the division
      // below would have no meaning.
      if (rate == 0 || block == 0) return false;
      // The leading 1.0 makes the product a double, so it cannot overflow 32 bits. With 6-byte
      // blocks at 96000 Hz, 5760000 bytes give 10 seconds.
      seconds = static_cast<double>(size) / (1.0 * block * rate);
      return true;
    }
    at += 8 + static_cast<size_t>(size);
  }
  return false;
}

}  // namespace

std::vector<ExtractedTrack> ExtractedTracks(platform::Io& io, const std::string& output_folder,
                                            const std::string& subfolder) {
  std::vector<ExtractedTrack> out;
  std::vector<platform::DirEntry> entries;
  // Serves both to find the files and to report them, so a listed name can be followed from the
  // output folder.
  const std::string prefix = subfolder.empty() ? "" : platform::EnsureTrailingSlash(subfolder);
  const std::string folder = platform::EnsureTrailingSlash(output_folder) + prefix;
  if (output_folder.empty() ||
      !platform::ListFolder(folder, "Track*", platform::kListFiles, entries))
    return out;
  for (const platform::DirEntry& e : entries) {
    if (!e.regular || !IsExtractedTrackName(e.name)) continue;
    platform::File f;
    // Enough for a FLAC file's 42 bytes and for a WAVE file whose data chunk header starts at 60
    // and ends at 68.
    uint8_t head[96] = {};
    // Stays -1 when the file cannot be opened; the track is then still listed with its size, but
    // with rate 0.
    long long got = -1;
    if (f.Open(io, folder + e.name, platform::OpenMode::Read)) got = f.Read(head, sizeof head);
    f.Close();
    ExtractedTrack t;
    t.name = prefix + e.name;
    t.bytes = e.size;
    // Kept apart from the track because TrackLength may set the rate and still return false, as
    // when it meets a fmt chunk but no data chunk; the track's own rate must then stay 0.
    uint32_t rate = 0;
    double seconds = 0;
    if (got > 0 && TrackLength(head, static_cast<size_t>(got), rate, seconds)) {
      t.rate = rate;
      t.seconds = seconds;
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::string ExtractJson(platform::Io& io, extract::ExtractResult code,
                        const std::string& output_folder, const std::string& message,
                        bool cancelled, const std::vector<std::string>& subfolders) {
  JsonWriter j;
  j.BeginObject();
  j.Key("command").String("extract");
  // The engine's cancel code alone does not give "cancelled": when `cancelled` is false it falls
  // through to "failed".
  j.Key("outcome").String(code == extract::ExtractResult::Done                     ? "done"
                          : code == extract::ExtractResult::NotRun                 ? "stopped"
                          : code == extract::ExtractResult::Cancelled && cancelled ? "cancelled"
                                                                                   : "failed");
  j.Key("code").Int(static_cast<int>(code));
  MessageKey(j, message);
  j.Key("reason").Null();
  j.Key("output_folder").String(output_folder);
  j.Key("tracks").BeginArray();
  // A run that never began wrote nothing: the folder's old tracks are not its own.
  if (code != extract::ExtractResult::NotRun) {
    const std::vector<std::string> own = {""};
    // Without subfolders the one empty name stands for the output folder itself. When subfolders
    // are given, tracks lying directly in the output folder are not listed.
    for (const std::string& sub : subfolders.empty() ? own : subfolders) {
      for (const ExtractedTrack& t : ExtractedTracks(io, output_folder, sub)) {
        j.BeginObject();
        j.Key("name").String(t.name);
        j.Key("bytes").Int(static_cast<int64_t>(t.bytes));
        j.Key("rate");
        // Rate 0 marks a header that gave no length, so the rate and the duration become null
        // together.
        t.rate ? j.Int(t.rate) : j.Null();
        j.Key("duration");
        t.rate ? j.Fixed(t.seconds, 3) : j.Null();
        j.EndObject();
      }
    }
  }
  j.EndArray();
  j.EndObject();
  return j.Finish();
}

// Needs neither settings nor files, so it can answer before anything has been opened.
std::string UsageJson(const std::string& command, const std::string& message) {
  JsonWriter j;
  j.BeginObject();
  j.Key("command").String(command);
  j.Key("outcome").String("stopped");
  MessageKey(j, message);
  j.Key("reason").Null();
  j.EndObject();
  return j.Finish();
}

}  // namespace brisalto::app
