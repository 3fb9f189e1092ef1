// FLAC files written through libsndfile, which is mapped when the first writer of the
// process is made, not at start-up. The samples arrive as the little-endian bytes of WAVE
// data (16 or 24 bits, interleaved) and keep every bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"

namespace brisalto::audio {

class FlacWriter {
 public:
  FlacWriter();
  ~FlacWriter();
  FlacWriter(const FlacWriter&) = delete;
  FlacWriter& operator=(const FlacWriter&) = delete;

  // Starts a FLAC stream of `bits` (16 or 24) at `rate` with `channels` in `file`, which
  // is open for writing at its start; written through it, so a write error stays one.
  // False when libsndfile cannot be loaded, lacks a FLAC encoder or refuses the format:
  // error() says why.
  bool Open(platform::File& file, int rate, int channels, int bits);
  bool IsOpen() const;
  // Whole sample frames of WAVE data bytes; a part frame is kept for the next call.
  bool Write(const uint8_t* bytes, size_t n);
  // Ends the stream (its STREAMINFO written at the head of the file); the file stays open.
  // False when the encoder or a write failed.
  bool Close();
  const std::string& error() const { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace brisalto::audio
