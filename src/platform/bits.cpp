/*
 * Packs fields into bytes by beginning each byte at zero and OR-ing pieces in from its high end.
 * Writes test for room before touching the output, so a field goes in whole or not at all; bytes_
 * and fill_ then mark where the next one lands.
 */
#include "platform/bits.h"

#include <algorithm>
#include <cstring>

namespace brisalto {

BitWriter::BitWriter(std::vector<uint8_t>* vector, std::span<uint8_t> span)
    : vector_(vector), span_(span), start_(vector != nullptr ? vector->size() : 0) {}

BitWriter BitWriter::Appending(std::vector<uint8_t>& out) { return BitWriter(&out, {}); }

BitWriter BitWriter::Over(std::span<uint8_t> out) { return BitWriter(nullptr, out); }

bool BitWriter::Room(size_t bits) {
  if (overflowed_ || vector_ != nullptr) return !overflowed_;
  // bytes_ counts the partly filled byte, so its unused bits are added back: 4 bytes with 2 begun
  // and fill_ 3 leave 16 + 5 = 21.
  const size_t free =
      (span_.size() - bytes_) * 8 + (fill_ == 0 ? 0 : 8 - static_cast<size_t>(fill_));
  if (bits > free) overflowed_ = true;
  return !overflowed_;
}

bool BitWriter::RoomForBytes(size_t n) {
  if (overflowed_ || vector_ != nullptr) return !overflowed_;
  if (n > span_.size() - bytes_) overflowed_ = true;
  return !overflowed_;
}

uint8_t& BitWriter::Begin() {
  ++bytes_;
  if (vector_ != nullptr) return vector_->emplace_back(0);
  // Put ORs into this byte, so whatever the span held must be cleared first.
  span_[bytes_ - 1] = 0;
  return span_[bytes_ - 1];
}

uint8_t& BitWriter::Last() {
  return vector_ != nullptr ? (*vector_)[start_ + bytes_ - 1] : span_[bytes_ - 1];
}

void BitWriter::Put(uint32_t value, int bits) {
  if (bits <= 0 || !Room(static_cast<size_t>(bits))) return;
  // At fill_ 6, Put(5, 3) places binary 10 in the last two bits, then begins a byte that becomes
  // 0x80.
  while (bits > 0) {
    uint8_t& b = fill_ == 0 ? Begin() : Last();
    const int take = std::min(bits, 8 - fill_);
    const int shift = bits - take;
    // Bits above the 32 of `value` are zero.
    const uint32_t chunk = shift >= 32 ? 0 : (value >> shift) & ((1u << take) - 1);
    b = static_cast<uint8_t>(b | (chunk << (8 - fill_ - take)));
    fill_ = (fill_ + take) % 8;
    bits -= take;
  }
}

// Begin already zeroed the unused bits, so resetting the fill level is enough.
void BitWriter::Align() { fill_ = 0; }

void BitWriter::Fill(uint8_t value, size_t count) {
  Align();
  if (count == 0 || !RoomForBytes(count)) return;
  if (vector_ != nullptr) {
    vector_->insert(vector_->end(), count, value);
  } else {
    std::fill_n(span_.begin() + static_cast<std::ptrdiff_t>(bytes_), count, value);
  }
  bytes_ += count;
}

void BitWriter::PutBytes(std::span<const uint8_t> bytes) {
  Align();
  if (bytes.empty() || !RoomForBytes(bytes.size())) return;
  if (vector_ != nullptr) {
    vector_->insert(vector_->end(), bytes.begin(), bytes.end());
  } else {
    std::memcpy(span_.data() + bytes_, bytes.data(), bytes.size());
  }
  bytes_ += bytes.size();
}

std::span<const uint8_t> BitWriter::Bytes() const {
  // A later write that makes the vector reallocate leaves this view dangling.
  if (vector_ != nullptr) return {vector_->data() + start_, bytes_};
  return span_.first(bytes_);
}

}  // namespace brisalto
