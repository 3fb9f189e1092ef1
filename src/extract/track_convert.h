// What becomes of an extracted LPCM track after its samples are gathered: the WAVE header
// of its format, its down-conversion to 44.1 kHz in any format, and its FLAC copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/resample.h"
#include "extract/sector.h"
#include "platform/file.h"
#include "text/result_code.h"

namespace brisalto::extract {

// The WAVE header of a track of format `f` holding `data` sample bytes: the canonical 44
// bytes for PCM of 16 bits with one or two channels; WAVE_FORMAT_EXTENSIBLE (68 bytes,
// valid bits and channel mask) for wider samples or more channels.
std::vector<uint8_t> WaveTrackHeader(const LpcmTrackFormat& f, uint32_t data);

// The format and where the samples lie in a WAVE track the extraction wrote (either
// header above); false for anything else.
struct WaveTrackLayout {
  LpcmTrackFormat format;
  uint64_t data_offset = 0;
  uint64_t data_bytes = 0;
};
bool ReadWaveTrackLayout(platform::File& f, WaveTrackLayout& layout);

// How a conversion of a track ended: the converter's code (Ok, ConvInputMissing,
// ConvReadError, ConvNotWave, ConvCannotCreate, ConvWriteError, Cancelled) or, with
// ConvNotPcm, a library that could not do it, `why` saying which and why.
struct TrackConversion {
  Code code = Code::Ok;
  std::string why;
};

// 48 or 96 kHz to 44.1 kHz for a WAVE track of any format the extraction writes, with
// libsoxr at its very-high-quality setting: `src` to `dst` in the same sample width and
// channels (16 bits dithered as the other conversions are, 24 bits rounded).
TrackConversion DownsampleWideTrack(const audio::RateConverter& conv, const std::string& src,
                                    const std::string& dst);

// A FLAC copy of the WAVE track `src` at `dst` (created, never through a link), every
// bit of its samples kept.
TrackConversion EncodeFlacTrack(const platform::Job& job, const std::string& src,
                                const std::string& dst);

}  // namespace brisalto::extract
