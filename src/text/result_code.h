// The result codes of a build: one number space shared by the rate converter, the WAVE
// probe, the multiplexers, the template and the captions, each code mapped to its one
// fixed message by text::BuildResultMessage. The numbers are the ones users quote from
// the messages and tests pin; the modules' own constants are named after these.
#pragma once

namespace brisalto {

enum class Code : int {
  Ok = 0,
  // The sample-rate converter (its source probed as a WAVE file).
  ConvInputMissing = 1,
  ConvReadError = 2,
  ConvNotWave = 3,
  ConvNotPcm = 4,  // not PCM stereo at the rate the direction converts from
  ConvTooLarge = 5,
  ConvCannotCreate = 6,
  ConvWriteError = 7,
  // The WAVE probe.
  WaveCannotOpen = 10,
  WaveTooShort = 11,  // also a read error
  WaveNotWave = 12,
  WaveBadFormat = 13,
  WaveTooLarge = 14,
  // Output and limits.
  CannotCreate = 15,
  WriteError = 16,
  TooLarge = 17,
  TooManyCells = 18,
  // The template.
  TemplateCannotOpen = 20,
  TemplateNoLpcm = 22,
  TemplateBadFormat = 23,
  TemplateTooShort = 24,
  // Captions.
  CaptionInvalid = 30,
  CaptionTooLarge = 40,
  Cancelled = 100,
};

constexpr int ToInt(Code c) { return static_cast<int>(c); }

// The converter's code for a probe code 10–14 of its source: 1–5.
constexpr int ConvCodeOfProbe(int probe) { return probe - (ToInt(Code::WaveCannotOpen) - 1); }

}  // namespace brisalto
