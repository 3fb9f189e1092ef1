// Every setting's built-in default and the settings file BRISALTO.DAT in the program
// folder: 1408 bytes, little-endian, tag "BRISALTO_0201HST" then one 1388-byte block.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/context.h"

namespace brisalto::app {

constexpr size_t kSettingsFileSize = 1408;
constexpr size_t kSettingsBlockOffset = 20;
constexpr size_t kSettingsBlockSize = 1388;
inline constexpr char kSettingsTag[] = "BRISALTO_0201HST";  // written without its zero

// File offsets of the fields.
namespace settings_layout {
constexpr size_t kTag = 0;
constexpr size_t kReserved = 16;  // the option flag word; files of older builds hold zero
// The subtitle language code (2 ASCII letters) in the first unused bytes of the block;
// zeros, as older builds leave them, stand for "ja", which is also written as zeros.
constexpr size_t kSubtitleLang = 20;
constexpr size_t kInputFolder = 24;
constexpr size_t kTemplatePath = 284;
constexpr size_t kOutputFolder = 544;
constexpr size_t kPlayerPath = 804;
constexpr size_t kSourceFolder = 1064;
constexpr size_t kIntegers = 1324;  // 20 × 4 bytes
constexpr size_t kIntegerCount = 20;
}  // namespace settings_layout

// Bits of the option flag word at offset 16. Unknown bits are ignored on reading and
// written as zero.
namespace settings_flags {
constexpr uint32_t kImport = 1u << 0;
constexpr uint32_t kGapless = 1u << 1;
constexpr uint32_t kLongTracks = 1u << 2;
// Bits 3–4: the LPCM format of the titles (LpcmChoice; 0 is 16-bit 48 kHz).
constexpr uint32_t kLpcmShift = 3;
constexpr uint32_t kLpcmMask = 3u << kLpcmShift;
constexpr uint32_t kPictures = 1u << 5;
// Bit 6: 20 bits in place of the 24 of bits 3–4 (24/48 → 20/48, 24/96 → 20/96); beside
// a 16-bit format it means nothing.
constexpr uint32_t kLpcm20 = 1u << 6;
// Bit 7: the disc menu (bit 8 stays free for a later choice of how it starts).
constexpr uint32_t kMenu = 1u << 7;
// Bit 9: the now-playing caption page (bit 10 stays free beside it).
constexpr uint32_t kNowPlaying = 1u << 9;
}  // namespace settings_flags

std::string SettingsFilePath(const std::string& program_folder);

// Every setting to its default. The drive root of the original defaults is the user's
// home folder here: ~/SAMPLE/VTS_01_1.VOB, ~/VIDEO_TS/, and the input and extraction
// folders are the home folder itself (the program folder holds no music); the player is
// the first usual
// audio player on PATH, else xdg-open (platform::DefaultPlayer).
void SetDefaults(Context& ctx, const std::string& home_folder);

enum class SettingsRead { Missing, Loaded, Deleted };

// Overlays the stored values on the settings. A file with another tag or shorter than
// 1408 bytes is deleted; the fields read in full before the short read stay.
SettingsRead ReadSettingsFile(Context& ctx, const std::string& path);

// Writes the file through a temporary one in the same folder that then replaces it, so
// that a reader beside it sees the old settings or the new ones, never a part. A failed
// write leaves the old file as it was; false then.
// A path that does not fit its 260-byte field (259 bytes and the zero) cannot be stored:
// a file with the field's default in its place would have the next run use another file
// under the same switches. Nothing is written then, and the old file stays; false.
bool WriteSettingsFile(Context& ctx, const std::string& path, const std::string& home_folder);

// The name of the first path setting that cannot be stored ("TemplatePath", …) and its
// value, or an empty name when every one fits.
std::pair<std::string, std::string> UnstorableSetting(const Context& ctx);

// Every stored setting by name with its value, in file order.
std::vector<std::pair<std::string, std::string>> SettingsList(const Context& ctx);

// Start-up of the program state: program folder, the multiplex schedule, defaults, the
// settings file.
// Returns false (with a reason) when the program folder cannot be created.
bool StartUp(Context& ctx, std::string* error);

}  // namespace brisalto::app
