// The WAVE file probe and reader: every WAVE file that enters the program passes
// through OpenWave.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/endian.h"
#include "platform/file.h"
#include "text/language.h"
#include "text/result_code.h"

namespace brisalto::audio {

// Probe results (shared with the build's result codes).
constexpr int kWave441 = 0;  // accepted, 44.1 kHz
constexpr int kWave48 = 1;   // accepted, 48 kHz
constexpr int kWaveCannotOpen = ToInt(Code::WaveCannotOpen);
constexpr int kWaveTooShort = ToInt(Code::WaveTooShort);
constexpr int kWaveNotWave = ToInt(Code::WaveNotWave);
constexpr int kWaveBadFormat = ToInt(Code::WaveBadFormat);
constexpr int kWaveTooLarge = ToInt(Code::WaveTooLarge);

// The 44-byte canonical WAVE header image.
struct WaveInfo {
  std::array<uint8_t, 44> bytes{};

  uint16_t FormatTag() const { return GetLe16(bytes.data(), 20); }
  uint16_t Channels() const { return GetLe16(bytes.data(), 22); }
  uint32_t SampleRate() const { return GetLe32(bytes.data(), 24); }
  uint16_t BitsPerSample() const { return GetLe16(bytes.data(), 34); }
  uint32_t DataSize() const { return GetLe32(bytes.data(), 40); }

  // The header of a 16-bit stereo PCM file the program writes.
  static WaveInfo Canonical(uint32_t rate, uint32_t data_size);
};

// MaxWaveSeconds as a byte limit on the whole file, for the rate and ExeDataEnable.
uint64_t WaveSizeLimit(bool is_48k, int exe_data_enable);

// Whose length limit the probe applies. A file of the user's is held to the limit of its
// own rate. The 48 kHz copy of a 44.1 kHz track was judged by its source's limit before
// the conversion: a source at that limit gives a copy of exactly 1230 s (10830 s) of
// 48 kHz audio, which the schedule covers, in a file 44 bytes longer than a 48 kHz track
// may be; only the 32-bit sizes of its header still bound the copy.
enum class LengthLimit { OwnRate, JudgedAtSource };

// Probes `path`. With kWave441 or kWave48 `stream` is open at the first sample byte and
// `info` holds the header; with any other code no stream is open (with 13 or 14 bytes
// 0–35 of `info` still hold the head of the file). A read error anywhere in the header
// gives 11, never 13.
int OpenWave(platform::Io& io, int exe_data_enable, const std::string& path, platform::File& stream,
             WaveInfo& info, LengthLimit limit = LengthLimit::OwnRate);
// The bytes of sample data the header's DataSize promises beyond the end of the file: a
// file cut short, whose readers stop where the data ends. 0 for a whole file and for one
// the probe refuses.
uint64_t MissingDataBytes(platform::Io& io, int exe_data_enable, const std::string& path);
// The probe's code for `path`, and in `warning` the CutShortWarning line (empty for a
// whole file or a refused one).
int ProbeCutShort(platform::Io& io, int exe_data_enable, const std::string& path,
                  text::Language lang, std::string& warning);
// The one warning line about such a file (its path, the missing bytes and seconds), or
// empty for a whole file.
std::string CutShortWarning(platform::Io& io, int exe_data_enable, const std::string& path,
                            text::Language lang);
// OpenWave, closing the stream: only the code.
int CheckWave(platform::Io& io, int exe_data_enable, const std::string& path);

}  // namespace brisalto::audio
