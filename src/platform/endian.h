// Byte-order helpers for binary layouts. DVD structures are big-endian, WAVE files and
// the settings file little-endian. Every helper works at an offset into a byte buffer so
// that code reads like the layout tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisalto {

inline uint16_t GetBe16(const uint8_t* p, size_t off) {
  return static_cast<uint16_t>((p[off] << 8) | p[off + 1]);
}
inline uint32_t GetBe32(const uint8_t* p, size_t off) {
  return (static_cast<uint32_t>(p[off]) << 24) | (static_cast<uint32_t>(p[off + 1]) << 16) |
         (static_cast<uint32_t>(p[off + 2]) << 8) | p[off + 3];
}
inline void PutBe16(uint8_t* p, size_t off, uint32_t v) {
  p[off] = static_cast<uint8_t>(v >> 8);
  p[off + 1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, size_t off, uint32_t v) {
  p[off] = static_cast<uint8_t>(v >> 24);
  p[off + 1] = static_cast<uint8_t>(v >> 16);
  p[off + 2] = static_cast<uint8_t>(v >> 8);
  p[off + 3] = static_cast<uint8_t>(v);
}
inline uint16_t GetLe16(const uint8_t* p, size_t off) {
  return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
inline uint32_t GetLe32(const uint8_t* p, size_t off) {
  return p[off] | (static_cast<uint32_t>(p[off + 1]) << 8) |
         (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
}
inline void PutLe16(uint8_t* p, size_t off, uint32_t v) {
  p[off] = static_cast<uint8_t>(v);
  p[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, size_t off, uint32_t v) {
  p[off] = static_cast<uint8_t>(v);
  p[off + 1] = static_cast<uint8_t>(v >> 8);
  p[off + 2] = static_cast<uint8_t>(v >> 16);
  p[off + 3] = static_cast<uint8_t>(v >> 24);
}

// A bounds-checked view for parsers of outside input: every read states its offset and
// length, and nothing is read unless the bytes are there.
class ByteView {
 public:
  ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  bool Has(size_t off, size_t len) const { return off <= size_ && len <= size_ - off; }
  // Each getter returns false (leaving `out` alone) when the field lies outside the bytes.
  bool Be16(size_t off, uint32_t& out) const {
    if (!Has(off, 2)) return false;
    out = GetBe16(data_, off);
    return true;
  }
  bool Byte(size_t off, uint32_t& out) const {
    if (!Has(off, 1)) return false;
    out = data_[off];
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace brisalto
