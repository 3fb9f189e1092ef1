// Sample-rate conversion of whole 16-bit stereo WAVE files, 147 ↔ 160 frames per block,
// each output frame interpolated from four input frames with the TYPE-I or TYPE-II
// kernel (RateConvType).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/rate_conv_state.h"
#include "platform/file.h"
#include "platform/job.h"
#include "text/result_code.h"

namespace brisalto::audio {

// Fills the TYPE-I tables and arms the one-time TYPE-II computation; allocates the two
// work buffers. The converters call it themselves when it has not run yet.
void LoadRateConvTables(RateConvState& state);

// The rounding of every output sample: half away from zero, then clipped to 16 bits.
int16_t RoundToSample(double sum);

// The converters' result for a destination that cannot be created.
constexpr Code kConvCannotCreate = Code::ConvCannotCreate;

// RateConvType 2: libsoxr at its very-high-quality setting, dithered to 16 bits, in both
// directions. Any value other than 0 and 2 is TYPE-II.
constexpr int kRateConvHq = 2;

// What a conversion runs with: the job it reports to and is cancelled through, the
// tables and buffers, the kernel (RateConvType: 0 TYPE-I, 1 TYPE-II, 2 libsoxr) and the probe's
// length limit (ExeDataEnable).
struct RateConverter {
  platform::Job job;
  RateConvState& state;
  int type = 1;
  int exe_data_enable = 0;
};

// 44.1 → 48 kHz. 0 done; 1–5 the probe codes 10–14 minus 9; 4 also for a 48 kHz source;
// 6 destination cannot be created; 7 write error; 100 cancelled. A read error in the
// middle of the data gives 2.
Code Resample441To48(const RateConverter& conv, const std::string& src, const std::string& dst);
// The same into `dst`, a file already open for writing (and left open): the claimed
// temporary copy is written through the descriptor that created it.
Code Resample441To48(const RateConverter& conv, const std::string& src, platform::File& dst);

// 44.1 → 48 kHz with the TYPE-I or TYPE-II kernel over a stream that arrives in pieces:
// the history frame and the two frames each block looks ahead carried from one piece to the
// next, so that tracks joined into one stream convert as the one file they would make,
// block-rounded once, at its end.
class UpConverter {
 public:
  UpConverter(RateConvState& state, int type);
  // 16-bit stereo frames in WAVE byte order; the blocks that are complete with their
  // lookahead go out as 48 kHz frames, appended to `out`.
  void Put(const uint8_t* frames, size_t bytes, std::vector<uint8_t>& out);
  // The end of the stream: the last block completed with zero frames.
  void Finish(std::vector<uint8_t>& out) { Run(out, true); }
  // Starts the stream after `frame` (4 bytes) in place of silence: a stretch of a longer
  // stream, whose frame before it is the history of its first block.
  void StartAfter(const uint8_t* frame);

 private:
  void Run(std::vector<uint8_t>& out, bool last);
  RateConvState& s_;
  bool type2_;
  std::vector<uint8_t> in_;  // the history frame, then the frames not yet converted
};

// One stretch of a 44.1 → 48 kHz kernel conversion of `src`: output blocks `first` to
// first + count − 1 of the whole file's, written to `dst` at its current position. A block
// depends only on its own frames, the one before it and the two after it, so stretches
// converted apart (on several threads) make the bytes the whole conversion makes. For a
// source that holds all the data its header says. 0 done; 2 read error (or data ending
// early); 7 write error; 100 cancelled.
Code ConvertUpStretch(const RateConverter& conv, const std::string& src, uint64_t first,
                      uint64_t count, platform::File& dst);
// The output blocks of a 44.1 → 48 kHz conversion of `data_size` bytes.
inline uint64_t UpBlocks(uint64_t data_size) { return (data_size + 587) / 588; }

// 48 → 44.1 kHz from a canonical 44-byte-header file. 0 done; 1 cannot open; 2 shorter
// than 44 bytes (or a read error); 3 not canonical WAVE; 4 not PCM stereo 48 kHz;
// 6 cannot create; 7 write error; 100 cancelled.
Code Resample48To441(const RateConverter& conv, const std::string& src, const std::string& dst);

}  // namespace brisalto::audio
