/*
 * Moves the settings between the Context and a binary file of fixed size, and sets the program up
 * from them. Three tables (integers, paths, flags) tie each member to its place in the file, and
 * reading, writing and listing walk the same tables, so a setting's place is stated once. The LPCM
 * format and the subtitle language are packed by hand beside them. StartUp runs the parts in an
 * order that matters: folder, schedule, defaults, file, then the long-tracks setting.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "app/schedule_load.h"
#include "platform/endian.h"
#include "platform/fs.h"
#include "platform/player.h"
#include "platform/program_folder.h"
#include "platform/replace_file.h"
#include "text/messages.h"

namespace brisalto::app {

namespace L = settings_layout;

namespace {

// The 20 integers in file order.
template <class C>
auto IntFields(C& ctx) {
  auto& a = ctx.authoring;
  auto& x = ctx.extraction;
  using Ptr = decltype(&a.DC_NoMenuMode);
  // The position in this array is the position in the file, 4 bytes each: SmpEnable, at index 13,
  // lies 52 bytes into the integers. Reordering entries would make existing files load into the
  // wrong settings.
  return std::array<Ptr, L::kIntegerCount>{
      &a.DC_NoMenuMode, &a.DC_TitleSeries,    &a.DC_FirstPlayPgc,  &a.DC_VtsAtr,
      &a.DC_Region,     &a.DC_VobuPointer,    &a.DC_Aspect,        &a.DC_CellIdCnt,
      &a.RateConvType,  &a.CaptionMode,       &a.CaptionInitOn,    &a.WinDvdMode,
      &a.CapBackColor,  &a.SmpEnable,         &x.SplitMode,        &x.Downsample441,
      &x.SilenceSplit,  &x.SilenceLevelIndex, &x.SilenceTimeIndex, &x.MinIntervalIndex};
}

// Paired by index with IntFields, so both lists must keep the same order.
constexpr const char* kIntNames[L::kIntegerCount] = {
    "DC_NoMenuMode", "DC_TitleSeries",    "DC_FirstPlayPgc",  "DC_VtsAtr",
    "DC_Region",     "DC_VobuPointer",    "DC_Aspect",        "DC_CellIdCnt",
    "RateConvType",  "CaptionMode",       "CaptionInitOn",    "WinDvdMode",
    "CapBackColor",  "SmpEnable",         "SplitMode",        "Downsample441",
    "SilenceSplit",  "SilenceLevelIndex", "SilenceTimeIndex", "MinIntervalIndex"};

template <class S>
struct PathField {
  const char* name;
  size_t offset;
  S* value;
};

// A template so that one table serves both a const Context (writing, listing) and a mutable one
// (reading, defaults). The double parentheses in decltype carry the constness of ctx over to S.
template <class C>
auto PathFields(C& ctx) {
  using S = std::remove_reference_t<decltype((ctx.InputFolder))>;
  return std::array<PathField<S>, 5>{
      {{"InputFolder", L::kInputFolder, &ctx.InputFolder},
       {"TemplatePath", L::kTemplatePath, &ctx.project.TemplatePath},
       {"OutputFolder", L::kOutputFolder, &ctx.project.OutputFolder},
       {"PlayerPath", L::kPlayerPath, &ctx.authoring.PlayerPath},
       {"SourceFolder", L::kSourceFolder, &ctx.extraction.SourceFolder}}};
}

template <class C>
auto FlagFields(C& ctx) {
  auto& a = ctx.authoring;
  using Ptr = decltype(&a.Import);
  // Value points to a const or a plain member, following the constness of the Context passed in.
  struct Flag {
    const char* name;
    uint32_t bit;
    Ptr value;
  };
  return std::array<Flag, 6>{{{"Import", settings_flags::kImport, &a.Import},
                              {"Gapless", settings_flags::kGapless, &a.Gapless},
                              {"LongTracks", settings_flags::kLongTracks, &a.LongTracks},
                              {"Pictures", settings_flags::kPictures, &a.Pictures},
                              {"Menu", settings_flags::kMenu, &a.Menu},
                              {"NowPlaying", settings_flags::kNowPlaying, &a.NowPlaying}}};
}

constexpr std::string_view kDefaultSubtitleLang = "ja";

// The stored subtitle language: zeros (an older file) and anything but a known code read
// as the default.
std::string StoredLanguage(const uint8_t* file) {
  // Built with an explicit length of 2, since the code has no terminator in the file.
  const std::string code(reinterpret_cast<const char*>(file + L::kSubtitleLang), 2);
  return IsLanguageCode(code) ? code : std::string(kDefaultSubtitleLang);
}

}  // namespace

// Joined without a separator, so the folder must end in a slash.
std::string SettingsFilePath(const std::string& program_folder) {
  return program_folder + "BRISALTO.DAT";
}

namespace {

// The defaults of the five path settings, in file order. The input and extraction
// browsers open in the home folder: the program folder holds only the settings file and
// the help, never music or discs.
std::array<std::string, 5> DefaultPaths(const std::string& home) {
  // Matched by index with PathFields, so the order must be the same. The home folder too must end
  // in a slash.
  return {home, home + "SAMPLE/VTS_01_1.VOB", home + "VIDEO_TS/", platform::DefaultPlayer(), home};
}

}  // namespace

void SetDefaults(Context& ctx, const std::string& home) {
  // The two structs are reset before the paths are set, because PlayerPath and SourceFolder lie
  // inside them and would be wiped again otherwise. The program folder and the project's tracks
  // are left alone.
  ctx.authoring = AuthoringSettings{};
  ctx.extraction = ExtractionSettings{};
  auto defaults = DefaultPaths(home);
  auto fields = PathFields(ctx);
  for (size_t i = 0; i < fields.size(); ++i) *fields[i].value = defaults[i];
}

// Overwrites only what the file supplies, so the caller sets the defaults first. A file with a
// wrong tag changes nothing, but one cut short in the block still gives its complete fields before
// it is deleted.
SettingsRead ReadSettingsFile(Context& ctx, const std::string& path) {
  platform::File f;
  if (!f.Open(ctx.io, path, platform::OpenMode::Read)) return SettingsRead::Missing;
  uint8_t file[kSettingsFileSize] = {};
  auto fail = [&]() {
    f.Close();
    platform::DeleteFile(path);
    return SettingsRead::Deleted;
  };
  if (f.Read(file, 16) != 16 || std::memcmp(file, kSettingsTag, 16) != 0) return fail();
  if (f.Read(file + L::kReserved, 4) != 4) return fail();
  uint32_t flags = GetLe32(file, L::kReserved);
  // Each flag is set or cleared, so a zero bit turns a setting off even where its default is on.
  for (const auto& fl : FlagFields(ctx)) *fl.value = (flags & fl.bit) != 0;
  ctx.authoring.Lpcm =
      static_cast<LpcmChoice>((flags & settings_flags::kLpcmMask) >> settings_flags::kLpcmShift);
  // The extra bit changes only the two 24-bit choices into their 20-bit forms; with any other
  // choice it has no effect.
  if ((flags & settings_flags::kLpcm20) != 0) {
    if (ctx.authoring.Lpcm == LpcmChoice::L24_48) ctx.authoring.Lpcm = LpcmChoice::L20_48;
    if (ctx.authoring.Lpcm == LpcmChoice::L24_96) ctx.authoring.Lpcm = LpcmChoice::L20_96;
  }
  long long got = f.Read(file + kSettingsBlockOffset, kSettingsBlockSize);
  // Counts the valid bytes from the start of the file, as the field offsets do. A failed read
  // counts as none, so no block field is taken.
  size_t end = kSettingsBlockOffset + static_cast<size_t>(got < 0 ? 0 : got);

  // Take every field that was read in full.
  for (const auto& p : PathFields(ctx)) {
    // A path only partly read keeps its earlier value.
    if (p.offset + kPathBytes > end) continue;
    const char* s = reinterpret_cast<const char*>(file + p.offset);
    size_t len = strnlen(s, kPathBytes);
    // A field without a terminator is not taken, as its end cannot be known.
    if (len < kPathBytes) *p.value = std::string(s, len);
  }
  auto ints = IntFields(ctx);
  for (size_t i = 0; i < ints.size(); ++i) {
    size_t off = L::kIntegers + 4 * i;
    // Offsets only rise, so the first integer past the end finishes the loop.
    if (off + 4 > end) break;
    *ints[i] = static_cast<int32_t>(GetLe32(file, off));
  }
  if (L::kSubtitleLang + 2 <= end) ctx.authoring.SubtitleLang = StoredLanguage(file);
  // Checked after the fields are taken, so a short file serves this one start and is then removed.
  if (got != static_cast<long long>(kSettingsBlockSize)) return fail();
  f.Close();
  return SettingsRead::Loaded;
}

namespace {

// A zero-terminated field of kPathBytes holds the path whole.
bool Storable(const std::string& v) {
  // Strictly less, to leave room for the terminator. A zero byte inside would make the path read
  // back shorter than it was.
  return v.size() < kPathBytes && v.find('\0') == std::string::npos;
}

}  // namespace

// Gives the first path that does not fit, with its name; an empty name means that all fit.
std::pair<std::string, std::string> UnstorableSetting(const Context& ctx) {
  for (const auto& p : PathFields(ctx))
    if (!Storable(*p.value)) return {p.name, *p.value};
  return {};
}

bool WriteSettingsFile(Context& ctx, const std::string& path, const std::string&) {
  // Must come before the copying below, which relies on each path being shorter than its field.
  // Nothing is written on refusal, so the old file stays.
  if (!UnstorableSetting(ctx).first.empty()) return false;
  // The zero fill supplies the terminators of the paths and the zeros that stand for the default
  // language.
  uint8_t file[kSettingsFileSize] = {};
  std::memcpy(file, kSettingsTag, 16);
  for (const auto& p : PathFields(ctx))
    std::memcpy(file + p.offset, p.value->data(), p.value->size());
  uint32_t flags = 0;
  for (const auto& fl : FlagFields(ctx))
    if (*fl.value) flags |= fl.bit;
  // The 20-bit formats are their 24-bit neighbours with bit 6.
  LpcmChoice lpcm = ctx.authoring.Lpcm;
  if (lpcm == LpcmChoice::L20_48 || lpcm == LpcmChoice::L20_96) {
    flags |= settings_flags::kLpcm20;
    // The reader undoes this: L20_96 is stored as L24_96 plus the extra bit and comes back as
    // L20_96.
    lpcm = lpcm == LpcmChoice::L20_48 ? LpcmChoice::L24_48 : LpcmChoice::L24_96;
  }
  flags |= (static_cast<uint32_t>(lpcm) << settings_flags::kLpcmShift) & settings_flags::kLpcmMask;
  PutLe32(file, L::kReserved, flags);
  // The default and any unknown code are left as zeros, which StoredLanguage reads back as the
  // default.
  if (ctx.authoring.SubtitleLang != kDefaultSubtitleLang &&
      IsLanguageCode(ctx.authoring.SubtitleLang))
    std::memcpy(file + L::kSubtitleLang, ctx.authoring.SubtitleLang.data(), 2);
  auto ints = IntFields(ctx);
  for (size_t i = 0; i < ints.size(); ++i)
    PutLe32(file, L::kIntegers + 4 * i, static_cast<uint32_t>(*ints[i]));

  // Tag, reserved word and block are back to back: the file is the whole buffer.
  return platform::ReplaceFile(ctx.io, path, file);
}

std::vector<std::pair<std::string, std::string>> SettingsList(const Context& ctx) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& p : PathFields(ctx)) out.emplace_back(p.name, *p.value);
  auto ints = IntFields(ctx);
  // Names come from kIntNames by index, while paths and flags carry their own.
  for (size_t i = 0; i < ints.size(); ++i) out.emplace_back(kIntNames[i], std::to_string(*ints[i]));
  for (const auto& fl : FlagFields(ctx)) out.emplace_back(fl.name, *fl.value ? "1" : "0");
  out.emplace_back("Lpcm", ctx.authoring.Format().Name());
  out.emplace_back("SubtitleLang", ctx.authoring.SubtitleLang);
  return out;
}

bool StartUp(Context& ctx, std::string* error) {
  std::string folder = platform::ProgramFolderPath();
  if (!platform::EnsureProgramFolder(folder)) {
    // The caller may pass null when it does not want the reason.
    if (error)
      *error = text::Fill(text::Text(text::Msg::ProgramFolderCannotCreate, ctx.language), {folder});
    return false;
  }
  // Must be set before ChooseSchedule, which looks for the schedule file in this folder.
  ctx.project.ProgramFolder = folder;
  ChooseSchedule(ctx);
  SetDefaults(ctx, platform::HomeFolder());
  // The result is not needed: with no file, or a deleted one, the defaults stand wherever nothing
  // was read.
  ReadSettingsFile(ctx, SettingsFilePath(folder));
  // Has to follow the reading, since LongTracks may have come from the file, and ChooseSchedule,
  // whose choice it may replace.
  UseLongTracksSetting(ctx);
  return true;
}

}  // namespace brisalto::app
