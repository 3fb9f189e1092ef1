// Writing fields most significant bit first, as the MPEG syntax tables list them: the
// still picture's video stream, the subpicture's run-length nibbles, and the SCR and PTS
// fields of packs and PES packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace brisalto {

// A bit writer over one of two kinds of output: a growing vector, for coded data whose
// length is known only at its end, or a fixed span of bytes, for fields stamped into a
// pack. A byte belongs to the output from its first bit on; its bits not yet written read
// as zero, so the output is complete after every Put without a final flush.
class BitWriter {
 public:
  // The kind of output is named at each use, as a vector would convert to a span.
  // Appends to `out` (which must outlive the writer and not change beside it); the bytes
  // already there stay.
  static BitWriter Appending(std::vector<uint8_t>& out);
  // Overwrites `out` from its first byte and never writes past its end: a write that does
  // not fit, and every write after it, is dropped and Overflowed() turns true.
  static BitWriter Over(std::span<uint8_t> out);

  // The low `bits` bits of `value`; beyond 32 bits the ones above `value` are zero.
  void Put(uint32_t value, int bits);
  // A '1' marker bit between the pieces of a field.
  void Marker() { Put(1, 1); }
  // Zero bits up to the next byte boundary; nothing when already there.
  void Align();
  // `count` bytes of `value` (stuffing, padding), byte-aligned first.
  void Fill(uint8_t value, size_t count);
  // `bytes` as they are, byte-aligned first.
  void PutBytes(std::span<const uint8_t> bytes);

  bool Aligned() const { return fill_ == 0; }
  // Bits written by this writer.
  size_t BitCount() const { return fill_ == 0 ? bytes_ * 8 : (bytes_ - 1) * 8 + fill_; }
  bool Overflowed() const { return overflowed_; }
  // The bytes this writer began, a partly written last one included.
  std::span<const uint8_t> Bytes() const;

 private:
  BitWriter(std::vector<uint8_t>* vector, std::span<uint8_t> span);
  // False, and Overflowed() from then on, when a span has no room for `bits` more bits
  // (or `n` more bytes after alignment).
  bool Room(size_t bits);
  bool RoomForBytes(size_t n);
  uint8_t& Begin();  // starts the next byte as zero
  uint8_t& Last();

  std::vector<uint8_t>* vector_ = nullptr;
  std::span<uint8_t> span_;
  size_t start_ = 0;  // vector size when the writer began
  size_t bytes_ = 0;  // bytes begun
  int fill_ = 0;      // bits used in the last byte begun, 0 when it is complete
  bool overflowed_ = false;
};

}  // namespace brisalto
